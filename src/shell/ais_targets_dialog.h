// Tracking > AIS Targets (key a): the vessels AIS reports, by closest point
// of approach or by range, with their range, bearing, CPA and TCPA from our
// fix; Show puts the Map view's cursor on the chosen one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "receiver/ais_targets.h"

struct AppContext;

struct AisTargetRow {
    uint32_t mmsi = 0;
    std::string text;
};

// The list's rows from our position and motion (null: no fix, so no range
// or CPA), by CPA (vessels closing first, the nearest approach first, then
// the others by range) or by range.
std::vector<AisTargetRow> ais_target_rows(const AisTargets& targets, const Motion* own, bool byCpa, uint32_t nowMs);

void ais_targets_dialog(AppContext* ctx);
