// Location view: the plain read-out of the fix in the numbers font:
// latitude, longitude, altitude, speed, true course, UTC time, date and
// magnetic variation, each under its label.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "nav/magnetic_model.h"
#include "platform/host/memory.h"
#include "platform/screen/screen.h"
#include "platform/ui/screen_helpers.h"
#include "shell/record/app_context.h"
#include "views/views_register.h"

namespace {
// The small font's row beneath the last readouts (row 8 of the numbers
// grid ends at 159), above the status line.
constexpr int NOTE_Y = 163;

// Column, row and text; each label stands one row above its value. The null text marks the end of
// the list.
const TextGridEntry LABELS[] = {
    {6, 1, "Latitude"}, {25, 1, "Longitude"}, {4, 4, "Altitude"}, {20, 4, "Speed"}, {32, 4, "Course"},
    {6, 7, "Time"},     {20, 7, "Date"},      {31, 7, "Mag Var"},  {0, 0, nullptr},
};

// A readout's text and the numbers it was made from: most sentences of a
// receiver repeat the course, the time and the date of the one before.
struct ReadoutText {
    bool made;
    int32_t from[3];
    char text[32];
};

// The view's own state; the record lives in the view's privateData (zeroed).
struct LocationState {
    VariationOrigin noteOrigin;   // what the line beneath the readouts says now
    ReadoutText course, time, date, variation;
    char timeFrom[sizeof GpsFix::timeText];   // the fix's time text the time readout was made from
};

// True when the readout must be made again from these numbers.
bool remake(ReadoutText* r, int32_t a, int32_t b = 0, int32_t c = 0)
{
    if (r->made && r->from[0] == a && r->from[1] == b && r->from[2] == c) return false;
    r->made = true;
    r->from[0] = a;
    r->from[1] = b;
    r->from[2] = c;
    return true;
}

int32_t bits_of(float value)
{
    int32_t bits;
    memcpy(&bits, &value, sizeof bits);
    return bits;
}

LocationState* state_of(AppContext* ctx) { return static_cast<LocationState*>(ctx->currentView->privateData); }

// Beneath the readouts: what the mark means, or why there is no variation.
// Blank for a receiver's own variation, so its screen is as it always was.
void variation_note(const GpsFix& fix)
{
    char note[SCREEN_WIDTH / 8 + 1];
    if (fix.variationOrigin == VariationOrigin::Model) {
        snprintf(note, sizeof note, "%-*s", static_cast<int>(sizeof note - 1),
                 "* Mag Var computed by the World Magnetic Model: the receiver sends none");
    } else if (fix.variationOrigin == VariationOrigin::OutsideModel) {
        snprintf(note, sizeof note, "Mag Var unknown: none sent, and the World Magnetic Model holds %04d-%04d only",
                 static_cast<int>(magnetic_model_first_year()) % 10000,
                 static_cast<int>(magnetic_model_last_year()) % 10000);
    } else {
        snprintf(note, sizeof note, "%-*s", static_cast<int>(sizeof note - 1), "");
    }
    gfx_font(FONT_SMALL);
    gfx_text(0, NOTE_Y, note);
    text_grid_font(FONT_NUMBERS);
}

int16_t location_draw(AppContext* ctx)
{
    text_grid_list(FONT_NUMBERS, LABELS);
    // A drawn view has no note yet: a receiver's own variation needs none.
    state_of(ctx)->noteOrigin = VariationOrigin::Receiver;
    return 1;
}

void location_refresh(AppContext* ctx)
{
    const GpsFix& fix = ctx->fix;
    if (!fix.newData) return;
    text_grid_font(FONT_NUMBERS);
    text_grid_put(3, 2, fix.latitudeText);
    text_grid_put(22, 2, fix.longitudeText);
    text_grid_put(1, 5, fix.altitudeText);
    text_grid_put(17, 5, fix.speedText);
    LocationState* state = state_of(ctx);
    if (remake(&state->course, fix.trueCourse)) snprintf(state->course.text, sizeof state->course.text, "%3d TRUE", fix.trueCourse);
    text_grid_put(30, 5, state->course.text);
    if (!state->time.made || memcmp(state->timeFrom, fix.timeText, sizeof state->timeFrom) != 0) {
        snprintf(state->time.text, sizeof state->time.text, "%s UTC", fix.timeText);
        memcpy(state->timeFrom, fix.timeText, sizeof state->timeFrom);
        state->time.made = true;
    }
    text_grid_put(2, 8, state->time.text);
    if (remake(&state->date, fix.month, fix.day, fix.year))
        snprintf(state->date.text, sizeof state->date.text, "%02d/%02d/%04d", fix.month, fix.day, fix.year);
    text_grid_put(17, 8, state->date.text);
    // A variation of the model's is marked; outside the model's years there
    // is none, and the line beneath says why.
    if (remake(&state->variation, bits_of(fix.magneticVariation), static_cast<int32_t>(fix.variationOrigin))) {
        char* text = state->variation.text;
        if (fix.variationOrigin == VariationOrigin::OutsideModel)
            snprintf(text, sizeof state->variation.text, "Unknown");
        else
            snprintf(text, sizeof state->variation.text, "%4.1f %c", std::fabs(fix.magneticVariation),
                     fix.magneticVariation >= 0 ? 'W' : 'E');
    }
    text_grid_put(32, 8, state->variation.text);
    // The line changes only with where the variation comes from: a receiver
    // sending many sentences a second does not pay for it.
    if (fix.variationOrigin != state->noteOrigin) {
        // The mark after the variation; "Unknown" covers its cell itself.
        if (fix.variationOrigin != VariationOrigin::OutsideModel)
            text_grid_put(38, 8, fix.variationOrigin == VariationOrigin::Model ? "*" : " ");
        variation_note(fix);
        state->noteOrigin = fix.variationOrigin;
    }
}
}  // namespace

int16_t location_view_register(AppContext*, View* view)
{
    strcpy(view->shortName, "Locate");
    strcpy(view->title, "Location");
    strcpy(view->menuLabel, "&Location");
    view->draw = location_draw;
    view->refresh = location_refresh;
    view->privateData = mem_calloc(1, sizeof(LocationState));
    return VIEW_SHOWS_READOUTS;
}
