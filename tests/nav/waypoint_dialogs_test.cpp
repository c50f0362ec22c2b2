// The waypoint dialogs driven by keys: searching the user and master files,
// saving the fix, the distance box, the route list with its distances, moving
// the position to a waypoint, and route following at arrival.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "nav/coordinates.h"
#include "platform/host/keys.h"
#include "platform/screen/screen.h"
#include "platform/ui/screen_helpers.h"
#include "shell/main_menu.h"
#include "shell/readouts.h"
#include "shell/record/app_context.h"
#include "shell/route_following.h"
#include "support/program_run.h"
#include "views/waypoint_dialog_parts.h"
#include "views/waypoint_dialogs.h"

namespace {

// Counts the calls of the fixture view's draw function. It outlives a test, so SetUp and the tests
// that check redraws set it to 0 before the action they measure.
int drawsSeen = 0;
// Stands in for a view's draw function: it ignores the context and draws nothing, so a redraw
// shows up as a count and adds no text of its own to the screen log.
int16_t counting_draw(AppContext*)
{
    ++drawsSeen;
    return 1;
}
void no_refresh(AppContext*) {}

// Harbour Bridge in the user file and Bridgewater in the master file both
// hold "ridge"; the route P, Q, R runs due north with legs of 10 and 5
// statute miles (8.6898 and 4.3449 minutes of arc).
const char* USER_FILE =
    "# my places\n"
    "-3330.5000 -15112.2500 10.0 Harbour Bridge\n"
    "-3352.0000 -15112.0000 5.0 Home\n";
// With one "ridge" name in each file, a search for it must find 2 matches, and their order tells
// which file was read first. The tag "@town" is not part of the name Bridgewater.
const char* MASTER_FILE =
    "-3742.0000 -14458.0000 31.0 @town Bridgewater\n"
    "-3352.0000 -15112.0000 58.0 Sydney\n"
    "-3749.0000 -14458.0000 31.0 Melbourne\n";
// Coordinates are written as degrees times 100 plus minutes, so 0013.0347 is 13.0347 minutes
// north, the sum of both legs. All three entries share a longitude, which makes each distance a
// plain difference of latitudes.
const char* ROUTE_FILE =
    "0000.0000 -15000.0000 0.0 P\n"
    "0008.6898 -15000.0000 0.0 Q\n"
    "0013.0347 -15000.0000 0.0 R\n";

// Gives each test its own three waypoint files and a context whose one view counts its redraws.
// The dialogs read their input from the key queue, so a test queues the whole key sequence first,
// then calls the dialog, then checks its result and the logged text.
class WaypointDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        gfx_init(0);
        key_queue_clear();
        // The log is emptied before it is switched on, so a test starts without text from earlier
        // drawing.
        gfx_log_clear();
        gfx_log_enable(true);
        write_file(dir.file("user.way"), USER_FILE);
        write_file(dir.file("master.way"), MASTER_FILE);
        write_file(dir.file("list.way"), ROUTE_FILE);
        Settings& s = ctx->settings;
        s.userWaypointsFile = dir.file("user.way");
        s.masterWaypointsFile = dir.file("master.way");
        s.waypointListFile = dir.file("list.way");
        std::strcpy(view.title, "Probe");
        view.draw = counting_draw;
        view.refresh = no_refresh;
        // The one view is both the head of the view list and the current view, so a redraw of the
        // current view ends in counting_draw.
        ctx->currentView = ctx->views = &view;
        drawsSeen = 0;
    }
    void TearDown() override
    {
        // The log switch and the key queue belong to the process and not to the fixture. Left as
        // they are, they would carry over into the next test.
        gfx_log_enable(false);
        key_queue_clear();
        // A redraw put this fixture's view label on the bar; it goes with the fixture.
        fkey_labels_set(FkeyLabels{});
    }
    // Appends the codes behind what is already queued, so calls of keys and type can be mixed and
    // are played back in the order they were made.
    static void keys(std::initializer_list<int> codes)
    {
        for (int k : codes) key_queue_push(k);
    }
    // Queues one key per character, translated by key_code_for_char, since the queue holds key
    // codes and not characters.
    static void type(const std::string& text)
    {
        for (char c : text) key_queue_push(key_code_for_char(c));
    }
    // Whether some text drawn since the last clear is exactly `text`.
    static bool shown(const std::string& text)
    {
        for (const std::string& line : gfx_log()) {
            // Looking backwards from position 0 can match at the very start alone, so this is a
            // test for the prefix "text "; other log entries are passed over.
            if (line.rfind("text ", 0) != 0) continue;
            // "text X Y FONT cC rR TEXT": the text follows the sixth blank.
            size_t at = 0;
            // The first round finds the blank after "text", the next five those after X, Y, the
            // font, the colour and the "rR" field. What follows is compared whole, leading blanks
            // included, which lets a test ask for " Sydney". The loop must stop at npos, because
            // npos + 1 wraps to 0 and the search would begin again at the start of the line.
            for (int i = 0; i < 6 && at != std::string::npos; ++i) at = line.find(' ', at + 1);
            if (at != std::string::npos && line.substr(at + 1) == text) return true;
        }
        return false;
    }
    // Takes the position in the numeric form of the files and stores it in minutes of arc: -3330.5
    // is 33 degrees 30.5 minutes south, so -(33 * 60 + 30.5) = -2010.5. The altitude keeps its
    // former value.
    void set_goto(const char* name, float nmeaLatitude, float nmeaLongitude)
    {
        Waypoint& w = ctx->settings.gotoWaypoint;
        w.name = name;
        w.latitude = nmea_to_minutes(nmeaLatitude);
        w.longitude = nmea_to_minutes(nmeaLongitude);
    }
    TempDir dir;
    std::unique_ptr<AppContext> ctx = std::make_unique<AppContext>();
    // Value-initialised, so the members SetUp does not fill in start from their defaults.
    View view{};
};

// ---- Search ------------------------------------------------------------------

TEST_F(WaypointDialogs, SearchChoosesAmongMatchesOfBothFiles)
{
    // Each row types a text, plays its keys and names the waypoint expected afterwards. In the
    // first row one F10 starts the search and the second takes the entry selected in the list,
    // which is the user file's match. "RIDGE" finds the same names as "ridge", since case does not
    // count.
    struct Case {
        const char* legend;
        const char* text;
        std::vector<int> keys;   // after the text
        bool chosen;
        const char* name;
    } cases[] = {
        {"F10 twice takes the user file's match", "ridge", {KEY_F10, KEY_F10}, true, "Harbour Bridge"},
        {"the master file's match comes second", "ridge", {KEY_F10, KEY_DOWN, KEY_F10}, true, "Bridgewater"},
        {"Enter reaches Ok, Ok searches", "RIDGE", {KEY_ENTER, KEY_ENTER, KEY_F10}, true, "Harbour Bridge"},
        {"Esc in the list chooses nothing", "ridge", {KEY_F10, KEY_ESC}, false, "old"},
        {"F9 in the list chooses nothing", "ridge", {KEY_F10, KEY_F9}, false, "old"},
        {"the Cancel button does not search", "ridge", {KEY_TAB, KEY_TAB, KEY_SPACE}, false, "old"},
        {"Esc does not search", "ridge", {KEY_ESC}, false, "old"},
        {"F9 does not search", "ridge", {KEY_F9}, false, "old"},
        {"an empty text does not search", "", {KEY_F10}, false, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        // A case may end with keys still queued if a dialog closes early. Cleared here, they
        // cannot drive the next case.
        key_queue_clear();
        gfx_log_clear();
        type(c.text);
        for (int k : c.keys) key_queue_push(k);
        Waypoint out;
        // A preset name shows that a cancelled dialog leaves the caller's waypoint alone: it must
        // still be "old".
        out.name = "old";
        EXPECT_EQ(select_waypoint_dialog(ctx.get(), &out), c.chosen);
        EXPECT_EQ(out.name, c.name);
        // A search is expected unless the text is empty or the first key already leads away from
        // it: Esc and F9 close the dialog, and Tab starts the walk to Cancel. A row that cancels
        // in the list has still searched. Indexing keys[0] needs at least one key in every row.
        bool searched = std::string(c.text) != "" && c.keys[0] != KEY_ESC && c.keys[0] != KEY_F9 && c.keys[0] != KEY_TAB;
        // The heading repeats the text as it was typed, so the "RIDGE" row must show 'RIDGE' and
        // not a lowered form.
        EXPECT_EQ(shown(std::string("Searching for waypoints containing '") + c.text + "'"), searched);
        EXPECT_EQ(shown("2 matches"), searched);
        EXPECT_FALSE(shown("Search failed"));
    }
}

TEST_F(WaypointDialogs, SearchListsUserMatchesFirstAndTakesTheWholeEntry)
{
    type("ridge");
    keys({KEY_F10, KEY_F10});
    Waypoint out;
    ASSERT_TRUE(select_waypoint_dialog(ctx.get(), &out));
    EXPECT_FLOAT_EQ(out.latitude, nmea_to_minutes(-3330.5f));
    EXPECT_FLOAT_EQ(out.longitude, nmea_to_minutes(-15112.25f));
    EXPECT_FLOAT_EQ(out.altitude, 10.0f);
    // Both names in the list, the user file's above; the tag is not shown.
    int harbour = -1, bridgewater = -1;
    for (size_t i = 0; i < gfx_log().size(); ++i) {
        const std::string& line = gfx_log()[i];
        // The line number of the first drawing is kept, as a list may draw an entry again when the
        // selection changes.
        if (harbour < 0 && line.ends_with(" Harbour Bridge")) harbour = static_cast<int>(i);
        if (bridgewater < 0 && line.ends_with(" Bridgewater")) bridgewater = static_cast<int>(i);
    }
    // These stop the test if a name was never drawn; -1 used as an index below would become a huge
    // unsigned number.
    ASSERT_GE(harbour, 0);
    ASSERT_GE(bridgewater, 0);
    // "text " fills positions 0 to 4, so the blank found from position 5 on is the one behind X,
    // and stoi reads Y up to the next blank. A smaller Y is higher on the screen.
    auto y_of = [](const std::string& line) { return std::stoi(line.substr(line.find(' ', 5) + 1)); };
    EXPECT_LT(y_of(gfx_log()[harbour]), y_of(gfx_log()[bridgewater]));
    // The dialogs give the function keys back.
    EXPECT_EQ(fkey_labels_current()[9], nullptr);
}

TEST_F(WaypointDialogs, SearchWithoutMatchShowsTheLoweredText)
{
    // The capital letter tells the two messages apart: the heading keeps 'Zebra' as typed, while
    // the failure text names the lowered 'zebra'.
    type("Zebra");
    keys({KEY_F10});
    Waypoint out;
    EXPECT_FALSE(select_waypoint_dialog(ctx.get(), &out));
    // The waypoint was never filled, so a failed search must leave its name empty.
    EXPECT_TRUE(out.name.empty());
    EXPECT_TRUE(shown("Searching for waypoints containing 'Zebra'"));
    EXPECT_TRUE(shown("Search failed"));
    EXPECT_TRUE(shown("Couldn't find match for 'zebra'."));
}

// ---- Save --------------------------------------------------------------------

TEST_F(WaypointDialogs, SaveAppendsTheFixWithItsName)
{
    ctx->fix.latitude = nmea_to_minutes(-3330.5f);
    ctx->fix.longitude = nmea_to_minutes(-15112.25f);
    // The file takes altitudes with one decimal, so 10.04 is saved as 10.0.
    ctx->fix.altitude = 10.04f;
    // The focus starts on the name. Tab moves on to the latitude and two more reach the altitude;
    // backwards from the name, one step is Cancel and two are Ok. That is how each row's keys lead
    // to the field or button its legend speaks of.
    struct Case {
        const char* legend;
        std::vector<int> keys;
        std::string typed;   // typed into the field the keys lead to
        bool saved;
        // Null means that the file must stay empty.
        const char* line;
    } cases[] = {
        {"F10 saves", {}, "Harbour Bridge", true, "-3330.5000 -15112.2500 10.0 Harbour Bridge"},
        {"the Ok button saves, the name may be empty", {KEY_SHIFT_TAB, KEY_SHIFT_TAB}, "", true,
         "-3330.5000 -15112.2500 10.0 "},
        {"an unparsable latitude is 0", {KEY_TAB}, "north", true, "0.0000 -15112.2500 10.0 "},
        {"an altitude that is not a number is 0", {KEY_TAB, KEY_TAB, KEY_TAB}, "high", true,
         "-3330.5000 -15112.2500 0.0 "},
        {"Esc writes nothing", {KEY_ESC}, "", false, nullptr},
        {"F9 writes nothing", {KEY_F9}, "", false, nullptr},
        {"Cancel writes nothing", {KEY_SHIFT_TAB}, "", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        // Emptied for each case, so the file afterwards holds the line of this case or nothing.
        write_file(dir.file("user.way"), "");
        key_queue_clear();
        for (int k : c.keys) key_queue_push(k);
        type(c.typed);
        // Ok and Cancel are buttons: Space pushes the focused one.
        bool onButton = !c.keys.empty() && c.keys[0] == KEY_SHIFT_TAB;
        // After Esc or F9 the dialog is already closed and this last key stays unread; the clear
        // at the top of the loop removes it.
        key_queue_push(onButton ? KEY_SPACE : KEY_F10);
        // The counter must go up by one for a saved waypoint and stay at 0 otherwise, so it starts
        // from 0 in each case.
        ctx->waypointsChanged = 0;
        EXPECT_EQ(waypoint_save_dialog(ctx.get(), &ctx->fix), c.saved);
        EXPECT_EQ(read_file(dir.file("user.way")), c.line ? std::string(c.line) + "\n" : "");
        EXPECT_EQ(ctx->waypointsChanged, c.saved ? 1 : 0);
    }
}

TEST_F(WaypointDialogs, SaveShowsTheFixInTheFields)
{
    ctx->fix.latitude = nmea_to_minutes(-3330.5f);
    ctx->fix.longitude = nmea_to_minutes(-15112.25f);
    ctx->fix.altitude = 10.04f;
    // Esc is queued in advance: the fields are drawn first, then the key closes the dialog, and
    // the log still holds what was shown.
    keys({KEY_ESC});
    waypoint_save_dialog(ctx.get(), &ctx->fix);
    EXPECT_TRUE(shown("Save Waypoint"));
    // The second argument is 1 for the latitude and 0 for the longitude, so each is formatted as
    // its own kind of coordinate.
    EXPECT_TRUE(shown(format_coordinate(ctx->fix.latitude, 1)));
    EXPECT_TRUE(shown(format_coordinate(ctx->fix.longitude, 0)));
    EXPECT_TRUE(shown("10.0"));
}

TEST_F(WaypointDialogs, SaveThatCannotWriteSaysSo)
{
    // The folder "missing" does not exist, so the file cannot be created. The dialog must then
    // report failure although Ok was given, and must not count a change.
    ctx->settings.userWaypointsFile = dir.file("missing/user.way");
    type("Lost");
    keys({KEY_F10});
    EXPECT_FALSE(waypoint_save_dialog(ctx.get(), &ctx->fix));
    EXPECT_TRUE(shown("Error"));
    EXPECT_EQ(ctx->waypointsChanged, 0);
}

// ---- Great Circle Distance ---------------------------------------------------

TEST_F(WaypointDialogs, DistanceLinesAreCentredWithinTheLongerName)
{
    // The bar separates the lines of the box. The longer name sets the width, and the shorter name
    // and "to" are indented by half the difference, rounded down: Sydney beside Melbourne gets (9
    // - 6) / 2 = 1 blank and "to" gets (9 - 2) / 2 = 3. Names shorter than "to", even empty ones,
    // give no indent. The distances are free values, since this function formats and does not
    // compute them.
    struct Case {
        const char *a, *b;
        float distance;
        const char* text;
    } cases[] = {
        {"Sydney", "Melbourne", 382.41f, " Sydney|   to|Melbourne| 382.4 SM"},
        {"Melbourne", "Sydney", 382.41f, "Melbourne|   to| Sydney| 382.4 SM"},
        {"A", "B", 0.0f, "A|to|B|0.0 SM"},
        {"", "", 7.0f, "|to||7.0 SM"},
        {"Harbour Bridge", "Home", 12345.6f, "Harbour Bridge|      to|     Home| 12345.6 SM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " to " + c.b);
        EXPECT_EQ(great_circle_distance_text(c.a, c.b, c.distance, "SM"), c.text);
    }
}

TEST_F(WaypointDialogs, DistanceBoxAfterTwoSearches)
{
    ctx->settings.distanceUnit = 1;   // nautical miles
    // Two rounds of the same dialog: each text is followed by one F10 to search and one to take
    // the single match.
    type("sydney");
    keys({KEY_F10, KEY_F10});
    type("melb");
    keys({KEY_F10, KEY_F10});
    EXPECT_TRUE(great_circle_distance_dialog(ctx.get()));
    EXPECT_TRUE(shown("Great Circle Distance"));
    for (const char* line : {" Sydney", "   to", "Melbourne", " 384.7 NM"}) EXPECT_TRUE(shown(line)) << line;

    // The first half has already logged the title, so without this the check that no box appears
    // would fail.
    gfx_log_clear();
    type("sydney");
    // Esc gives up the second search. The dialog still returns true, but no distance is shown.
    keys({KEY_F10, KEY_F10, KEY_ESC});
    EXPECT_TRUE(great_circle_distance_dialog(ctx.get()));
    EXPECT_FALSE(shown("Great Circle Distance"));
}

// ---- Route list --------------------------------------------------------------

TEST_F(WaypointDialogs, RouteListShowsTheDistanceToTheLastEntry)
{
    // The label gives the way from the selected entry along the remaining legs: 10 + 5 = 15.0 at
    // P, 5.0 at Q and 0.0 at R. The log keeps all that was drawn, so a row can ask for each label
    // its keys pass through.
    struct Case {
        const char* legend;
        std::vector<int> keys;
        std::vector<const char*> labels;   // shown along the way
        const char* chosen;                // null: nothing chosen
    } cases[] = {
        {"F10 takes the first entry", {KEY_F10}, {"Distance to last waypoint: 15.0 SM"}, "P"},
        {"the label follows the selection",
         {KEY_DOWN, KEY_DOWN, KEY_ENTER},
         {"Distance to last waypoint: 15.0 SM", "Distance to last waypoint: 5.0 SM",
          "Distance to last waypoint: 0.0 SM"},
         "R"},
        {"Enter on the list chooses", {KEY_DOWN, KEY_ENTER}, {"Distance to last waypoint: 5.0 SM"}, "Q"},
        {"Esc chooses nothing", {KEY_END, KEY_ESC}, {"Distance to last waypoint: 0.0 SM"}, nullptr},
        {"F9 chooses nothing", {KEY_F9}, {"Select initial waypoint"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        key_queue_clear();
        gfx_log_clear();
        for (int k : c.keys) key_queue_push(k);
        // A known target and cleared flags come first, so a choice shows as a new name with both
        // flags at 1, and a cancelled list as "old" with both at 0.
        set_goto("old", 1.0f, 2.0f);
        ctx->proximityArmed = 0;
        ctx->gotoChanged = 0;
        // True is returned whether or not an entry was chosen; the outcome is read from the goto
        // waypoint and the flags.
        EXPECT_TRUE(waypoint_list_dialog(ctx.get()));
        EXPECT_TRUE(shown("Select initial waypoint"));
        for (const char* label : c.labels) EXPECT_TRUE(shown(label)) << label;
        EXPECT_EQ(ctx->settings.gotoWaypoint.name, c.chosen ? c.chosen : "old");
        EXPECT_EQ(ctx->proximityArmed, c.chosen ? 1 : 0);
        EXPECT_EQ(ctx->gotoChanged, c.chosen ? 1 : 0);
        EXPECT_EQ(fkey_labels_current()[9], nullptr);
    }
    // The last row chose nothing, so the latitude given to set_goto must still be there; 1.0 in
    // numeric form is also 1 minute.
    EXPECT_FLOAT_EQ(ctx->settings.gotoWaypoint.latitude, 1.0f);
}

TEST_F(WaypointDialogs, RouteListTakesThePositionOfTheChosenEntry)
{
    keys({KEY_DOWN, KEY_F10});
    waypoint_list_dialog(ctx.get());
    EXPECT_EQ(ctx->settings.gotoWaypoint.name, "Q");
    EXPECT_FLOAT_EQ(ctx->settings.gotoWaypoint.latitude, nmea_to_minutes(8.6898f));
    EXPECT_FLOAT_EQ(ctx->settings.gotoWaypoint.longitude, nmea_to_minutes(-15000.0f));
}

TEST_F(WaypointDialogs, RouteListWithoutEntriesSaysSo)
{
    // Null stands for a missing file. The cast gives both list elements the same type, which the
    // loop over a braced list needs.
    for (const char* content : {static_cast<const char*>(nullptr), "# only a comment\n"}) {
        SCOPED_TRACE(content ? "comments only" : "missing file");
        gfx_log_clear();
        // SetUp wrote a route with three entries, so it has to go before either case can be tried.
        std::remove(dir.file("list.way").c_str());
        if (content) write_file(dir.file("list.way"), content);
        ctx->gotoChanged = 0;
        EXPECT_TRUE(waypoint_list_dialog(ctx.get()));
        EXPECT_TRUE(shown("No waypoints found in waypoint list file."));
        EXPECT_FALSE(shown("Select initial waypoint"));
        EXPECT_EQ(ctx->gotoChanged, 0);
    }
}

// ---- Goto --------------------------------------------------------------------

TEST_F(WaypointDialogs, GotoPutsAFreshFixAtTheWaypoint)
{
    // Values from an earlier fix, which must not survive the jump: speed, hour, course and time
    // text all have to be back at their empty state, while newData is 1.
    ctx->fix.speed = 12;
    ctx->fix.hour = 9;
    ctx->fix.trueCourse = 45;
    std::strcpy(ctx->fix.timeText, "09:00:00");
    type("home");
    keys({KEY_F10, KEY_F10});
    ASSERT_TRUE(goto_waypoint(ctx.get()));
    EXPECT_FLOAT_EQ(ctx->fix.latitude, nmea_to_minutes(-3352.0f));
    EXPECT_FLOAT_EQ(ctx->fix.longitude, nmea_to_minutes(-15112.0f));
    EXPECT_EQ(ctx->fix.newData, 1);
    EXPECT_EQ(ctx->fix.speed, 0);
    EXPECT_EQ(ctx->fix.hour, 0);
    EXPECT_EQ(ctx->fix.trueCourse, 0);
    EXPECT_STREQ(ctx->fix.timeText, "");

    // A cancelled search must leave the fix as it is, so the speed set here has to remain.
    ctx->fix.speed = 12;
    type("home");
    keys({KEY_ESC});
    EXPECT_FALSE(goto_waypoint(ctx.get()));
    EXPECT_EQ(ctx->fix.speed, 12);
}

// ---- Pick from the menu ------------------------------------------------------

TEST_F(WaypointDialogs, PickArmsRouteFollowingEvenWhenCancelled)
{
    // The cancelled run comes first, while the goto waypoint has not yet been set, which is why
    // its name is expected to be empty.
    for (bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "chosen");
        key_queue_clear();
        // The two letters walk the menu to the search dialog, and the keys queued behind them are
        // then read by that dialog.
        keys({key_code_for_char('w'), key_code_for_char('p')});
        type("ridge");
        if (cancel) keys({KEY_ESC});
        else keys({KEY_F10, KEY_DOWN, KEY_F10});
        ctx->proximityArmed = 0;
        ctx->gotoChanged = 0;
        drawsSeen = 0;
        menu_main(ctx.get());
        // Both flags and the single redraw are expected in either run, so they do not depend on
        // whether a waypoint was chosen.
        EXPECT_EQ(ctx->proximityArmed, 1);
        EXPECT_EQ(ctx->gotoChanged, 1);
        EXPECT_EQ(drawsSeen, 1);
        EXPECT_EQ(ctx->settings.gotoWaypoint.name, cancel ? "" : "Bridgewater");
    }
}

// ---- Route following ---------------------------------------------------------

TEST_F(WaypointDialogs, ArrivalMovesAlongTheRoute)
{
    // The proximity of 1609.34 metres is one statute mile, about 0.87 minutes of latitude. A fix
    // at 8.0 is 0.69 minutes, some 1280 metres, short of Q and counts as arrived; one at 7.0 is
    // some 3130 metres away and does not. In the last row A and C share a position and the goto
    // waypoint is C: the entry is looked up by position, A is found first, and so B follows and
    // not D.
    struct Case {
        const char* legend;
        const char* route;                // null: no route file
        const char* gotoName;
        float gotoLatitude;               // numeric form; the longitude is -15000
        float fixLatitude;
        float proximity;                  // metres
        int armed;
        const char* next;                 // goto name afterwards
        int armedAfter, changed, redrawn;
    } cases[] = {
        {"Q reached: R is next", ROUTE_FILE, "Q", 8.6898f, 8.6898f, 1609.34f, 1, "R", 1, 1, 1},
        {"inside the proximity, not on it", ROUTE_FILE, "Q", 8.6898f, 8.0f, 1609.34f, 1, "R", 1, 1, 1},
        {"outside the proximity", ROUTE_FILE, "Q", 8.6898f, 7.0f, 1609.34f, 1, "Q", 1, 0, 0},
        {"R, the last entry, ends route following", ROUTE_FILE, "R", 13.0347f, 13.0347f, 1609.34f, 1, "R", 0, 0, 0},
        {"a goto waypoint not on the route ends it", ROUTE_FILE, "X", 30.0f, 30.0f, 1609.34f, 1, "X", 0, 0, 0},
        {"no route file ends it", nullptr, "Q", 8.6898f, 8.6898f, 1609.34f, 1, "Q", 0, 0, 0},
        {"not armed: nothing happens", ROUTE_FILE, "Q", 8.6898f, 8.6898f, 1609.34f, 0, "Q", 0, 0, 0},
        {"proximity 0 never advances", ROUTE_FILE, "Q", 8.6898f, 8.6898f, 0.0f, 1, "Q", 1, 0, 0},
        {"no goto waypoint: nothing happens", ROUTE_FILE, "", 8.6898f, 8.6898f, 1609.34f, 1, "", 1, 0, 0},
        {"the first of two equal positions wins",
         "1000.0000 -15000.0000 0.0 A\n0008.6898 -15000.0000 0.0 B\n1000.0000 -15000.0000 0.0 C\n"
         "0020.0000 -15000.0000 0.0 D\n",
         "C", 1000.0f, 1000.0f, 1609.34f, 1, "B", 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        // Removed in every case, so that a null route means no file and not the one left by the
        // case before.
        std::remove(dir.file("list.way").c_str());
        if (c.route) write_file(dir.file("list.way"), c.route);
        // The fix below gets the same longitude, so the distance to the waypoint depends on the
        // two latitudes alone.
        set_goto(c.gotoName, c.gotoLatitude, -15000.0f);
        ctx->fix.latitude = nmea_to_minutes(c.fixLatitude);
        ctx->fix.longitude = nmea_to_minutes(-15000.0f);
        ctx->settings.proximity = c.proximity;
        ctx->proximityArmed = static_cast<int16_t>(c.armed);
        ctx->gotoChanged = 0;
        drawsSeen = 0;
        // The arrival test runs with every fix the readouts take.
        readouts_update(ctx.get());
        EXPECT_EQ(ctx->settings.gotoWaypoint.name, c.next);
        EXPECT_EQ(ctx->proximityArmed, c.armedAfter);
        EXPECT_EQ(ctx->gotoChanged, c.changed);
        EXPECT_EQ(drawsSeen, c.redrawn);
    }
}

TEST_F(WaypointDialogs, AdvanceTakesTheNextEntryWhole)
{
    // Calls the step itself, without a fix or an arrival test. The position is that of the first
    // entry, so the second must be taken over with its name and both coordinates.
    set_goto("P", 0.0f, -15000.0f);
    EXPECT_TRUE(advance_along_list(ctx.get()));
    const Waypoint& w = ctx->settings.gotoWaypoint;
    EXPECT_EQ(w.name, "Q");
    EXPECT_FLOAT_EQ(w.latitude, nmea_to_minutes(8.6898f));
    EXPECT_FLOAT_EQ(w.longitude, nmea_to_minutes(-15000.0f));
}

}  // namespace
