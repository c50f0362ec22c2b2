// The shell's answers to a key script's wait-until: lines, read from the
// application record.
#pragma once

#include "platform/host/host.h"

// shell is the AppContext.
bool script_event_reached(void* shell, const ScriptEvent& event);
