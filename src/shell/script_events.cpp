/*
 * Tells whether the event a key script waits for has come about, by testing the application record
 * as it stands at the call and changing nothing in it.
 */
#include "shell/script_events.h"

#include <strings.h>

#include "shell/record/app_context.h"

bool script_event_reached(void* shell, const ScriptEvent& event)
{
    const AppContext* ctx = static_cast<const AppContext*>(shell);
    switch (event.kind) {
    case ScriptEvent::Kind::Fix:
        // A position has been decoded: the fix starts at 0, 0.
        return ctx->fix.latitude != 0 || ctx->fix.longitude != 0;
    case ScriptEvent::Kind::Lines:
        // At least, not exactly: the count may pass the wanted number between two tests.
        return ctx->line.handled >= event.count;
    case ScriptEvent::Kind::View:
        return ctx->currentView && strcasecmp(ctx->currentView->title, event.name.c_str()) == 0;
    case ScriptEvent::Kind::Stopped:
        return !ctx->running;
    case ScriptEvent::Kind::Alarm: {
        const int shown = alarm_shown(ctx->watch.alarms, ctx->watch.lastWent);
        if (event.name.empty()) return shown >= 0;
        // A named alarm counts while it sounds, even when another one is the alarm shown.
        for (int kind = 0; kind < ALARM_KINDS; ++kind)
            if (ctx->watch.alarms.alarms[kind].sounding && event.name == alarm_name(static_cast<AlarmKind>(kind)))
                return true;
        return false;
    }
    case ScriptEvent::Kind::Quiet:
        return !alarm_sounding(ctx->watch.alarms);
    case ScriptEvent::Kind::File:
        break;   // the platform's own
    }
    return false;
}
