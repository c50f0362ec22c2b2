/*
 * Ranks the vessels AIS reports against our own position and motion, shows them in a modal list
 * and can put the Map view's cursor on one. Each pass of the dialog's loop takes a fresh fix and
 * clock reading, drops expired targets and has ais_target_rows build the text rows. The sort
 * button starts another pass with the order flipped; other results leave the loop. A row's place
 * in the list is its index in the row vector, which leads back to the target through its MMSI.
 */
#include "shell/ais_targets_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "map/map_projection.h"
#include "nav/coordinates.h"
#include "platform/host/host.h"
#include "platform/ui/ui.h"
#include "shell/record/app_context.h"
#include "shell/settings_dialog_kit.h"
#include "shell/views.h"
#include "views/map_cursor_mode.h"
#include "views/map_view.h"

namespace {

// These values index the item table and are compared with the dialog's result, so they must follow
// the table's order.
enum { TARGETS_SHOW = 0, TARGETS_SORT = 1, TARGETS_CLOSE = 2, TARGETS_LIST = 3 };

// The list heading is spaced for the field widths printed in ais_target_rows; change both
// together.
const DialogItemSpec kTargetItems[] = {
    {ItemKind::Button, 150, 122, 60, 25, "Show"},
    {ItemKind::Button, 230, 122, 100, 25, "By range"},
    {ItemKind::Button, 350, 122, 70, 25, "Close"},
    {ItemKind::ListBox, 10, 14, 560, 100, "Name              Range Brg      CPA  TCPA"},
};

// Points into targets.list, so it holds only while that list is unchanged. Without known, e is
// just a filler.
struct Ranked {
    const AisTarget* target;
    bool known;
    Encounter e;
};

// The view whose short name is given, by its place in the list.
int view_index(const AppContext* ctx, const char* name)
{
    int i = 0;
    for (const View* v = ctx->views; v; v = v->next, ++i)
        if (strcmp(v->shortName, name) == 0) return i;
    return -1;
}

}  // namespace

std::vector<AisTargetRow> ais_target_rows(const AisTargets& targets, const Motion* own, bool byCpa, uint32_t nowMs)
{
    std::vector<Ranked> ranked;
    for (const AisTarget& t : targets.list) {
        Ranked r{&t, false, {}};
        double lat = 0, lon = 0;
        if (own && ais_target_now(t, nowMs, &lat, &lon)) {
            r.known = true;
            // A target that sends no speed is taken as lying still.
            r.e = encounter(*own, Motion{lat, lon, t.hasSpeed ? t.motion.speed : 0, t.hasCourse ? t.motion.course : 0});
        }
        ranked.push_back(r);
    }
    auto closing = [](const Ranked& r) { return r.known && r.e.tcpa > 0; };
    // Unplaced targets go last, in list order. With A closing (CPA 0.5, range 8), B closing (CPA
    // 2, range 3) and C opening (range 1), CPA order gives A, B, C and range order C, B, A.
    std::stable_sort(ranked.begin(), ranked.end(), [&](const Ranked& a, const Ranked& b) {
        if (a.known != b.known) return a.known;
        if (byCpa && closing(a) != closing(b)) return closing(a);
        if (byCpa && closing(a)) return a.e.cpa < b.e.cpa;
        return a.e.range < b.e.range;
    });
    std::vector<AisTargetRow> rows;
    for (const Ranked& r : ranked) {
        char name[21];
        snprintf(name, sizeof name, "%s", r.target->name.empty() ? std::to_string(r.target->mmsi).c_str() : r.target->name.c_str());
        char text[96];
        if (!r.known)
            snprintf(text, sizeof text, "%-14.14s    --      --     --     --", name);
        else if (r.e.tcpa == 0)
            // No motion between us: the distance stays as it is.
            snprintf(text, sizeof text, "%-14.14s %5.1f NM %03d %5.2f NM    --", name, r.e.range,
                     static_cast<int>(std::lround(r.e.bearing)) % 360, r.e.cpa);
        else if (r.e.tcpa > 0)
            snprintf(text, sizeof text, "%-14.14s %5.1f NM %03d %5.2f NM %4.0f min", name, r.e.range,
                     static_cast<int>(std::lround(r.e.bearing)) % 360, r.e.cpa, std::round(r.e.tcpa));
        else
            snprintf(text, sizeof text, "%-14.14s %5.1f NM %03d  opening", name, r.e.range,
                     static_cast<int>(std::lround(r.e.bearing)) % 360);
        rows.push_back({r.target->mmsi, text});
    }
    return rows;
}

void ais_targets_dialog(AppContext* ctx)
{
    bool byCpa = true;
    for (;;) {
        Motion own;
        const bool fixed = ctx->fix.hasPosition;
        if (fixed) {
            // The fix's angles are minutes, west positive; its speed in the chosen unit.
            own.latitude = ctx->fix.latitude / 60.0;
            // A stored longitude of 75 minutes west becomes -1.25 degrees.
            own.longitude = -ctx->fix.longitude / 60.0;
            // Dividing by the unit's factor undoes the scaling of the displayed speed.
            own.speed = ctx->fix.speed / speed_unit(ctx->settings.speedUnit).factor;
            own.course = ctx->fix.trueCourse;
        }
        const uint32_t now = static_cast<uint32_t>(host_monotonic_ms());
        ais_targets_expire(&ctx->aisTargets, now);
        const std::vector<AisTargetRow> rows = ais_target_rows(ctx->aisTargets, fixed ? &own : nullptr, byCpa, now);

        DialogItemSpec items[std::size(kTargetItems)];
        std::copy(std::begin(kTargetItems), std::end(kTargetItems), items);
        // The label names the order a press switches to, not the current one.
        items[TARGETS_SORT].label = byCpa ? "By range" : "By CPA";
        Dialog d;
        dlg_init(&d, 580, 154, items, static_cast<int>(std::size(items)), TARGETS_LIST);
        for (const AisTargetRow& row : rows) list_append(&d, TARGETS_LIST, row.text);
        DialogSpec setup = settings_dialog_spec(&d, rows.empty() ? "AIS targets: none" : "AIS targets");
        const int result = dialog_run_modal(&setup);
        // Read before dlg_close, while the dialog still holds its selection.
        const int chosen = d.items[TARGETS_LIST].selected;
        dlg_close(&d);
        if (result == TARGETS_SORT) {
            byCpa = !byCpa;
            continue;
        }
        if (!settings_accepted(result) || chosen < 0 || chosen >= static_cast<int>(rows.size())) return;
        // Show: the Map view's cursor on the target, where it is now.
        const AisTarget* t = ais_target_find(&ctx->aisTargets, rows[static_cast<size_t>(chosen)].mmsi);
        double lat = 0, lon = 0;
        const int map = view_index(ctx, "Map");
        // view_select comes last, so a lost target or an absent Map view leaves the current view
        // alone.
        if (!t || !ais_target_now(*t, now, &lat, &lon) || map < 0 || !view_select(ctx, map)) return;
        map_move_mode_enter(ctx);
        MapViewState* s = map_view_state(ctx);
        if (!s->cursorMode) return;
        // Back to minutes, west positive: -1.25 degrees becomes 75.
        const MapPixel at = map_to_pixel(s->cursor.info.calibration, static_cast<float>(lat * 60.0), static_cast<float>(-lon * 60.0));
        cursor_jump_to(ctx, at.x, at.y);
        return;
    }
}
