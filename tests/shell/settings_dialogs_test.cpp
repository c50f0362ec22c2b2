// The settings dialogs in the program's own process, where a run on the
// headless screen shows what they draw and which flags they raise.
#include <algorithm>
#include <memory>
#include <string>

#include "platform/ui/screen_helpers.h"
#include "platform/ui_test_support.h"
#include "shell/record/app_context.h"
#include "shell/settings_dialogs.h"

namespace {

class SettingsDialogs : public UiScreenTest {
protected:
    std::unique_ptr<AppContext> ctx = std::make_unique<AppContext>();

    void SetUp() override
    {
        UiScreenTest::SetUp();
        // The dialogs put back the labels they found; an earlier test's may point at freed texts.
        fkey_labels_set(FkeyLabels{});
    }

    // Whether some text drawn while logging ends with this text.
    static bool drawn(const std::string& text)
    {
        const std::vector<std::string>& log = gfx_log();
        return std::any_of(log.begin(), log.end(), [&](const std::string& line) {
            return line.rfind("text ", 0) == 0 && line.size() >= text.size() &&
                   line.compare(line.size() - text.size(), text.size(), text) == 0;
        });
    }
};

TEST_F(SettingsDialogs, MiscShowsTheProximityInTheChosenUnit)
{
    struct Case {
        int distanceUnit;
        const char* label;
        const char* shown;
    } cases[] = {
        {0, "Waypoint proximity (in SM) ", "1.0002"},
        {1, "Waypoint proximity (in NM) ", "0.8690"},
        {2, "Waypoint proximity (in KM) ", "1.6093"},
        {9, "Waypoint proximity (in SM) ", "1.0002"},   // a hand-edited index uses the first unit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distanceUnit);
        ctx->settings.distanceUnit = static_cast<int16_t>(c.distanceUnit);
        gfx_log_clear();
        gfx_log_enable(true);
        keys({KEY_ESC});
        misc_dialog(ctx.get());
        gfx_log_enable(false);
        EXPECT_TRUE(drawn(c.label));
        EXPECT_TRUE(drawn(c.shown));
        EXPECT_FLOAT_EQ(ctx->settings.proximity, 1609.34f);
    }
}

TEST_F(SettingsDialogs, FilesAndMapTellTheMapOnlyWhenAccepted)
{
    struct Case {
        const char* legend;
        void (*dialog)(AppContext*);
        std::vector<int> keys;
        int16_t waypointsChanged, proximityArmed;
    } cases[] = {
        {"Files, F10", files_dialog, {KEY_F10}, 1, 1},
        {"Files, Esc", files_dialog, {KEY_ESC}, 0, 0},
        // No browser from a button: F10 still reaches the Files dialog.
        {"Files, Control-B on Cancel", files_dialog, {KEY_SHIFT_TAB, KEY_CTRL_B, KEY_F10}, 1, 1},
        {"Map, F10", map_settings_dialog, {KEY_F10}, 1, 0},
        {"Map, F9", map_settings_dialog, {KEY_F9}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        ctx = std::make_unique<AppContext>();
        for (int k : c.keys) key_queue_push(k);
        c.dialog(ctx.get());
        EXPECT_EQ(ctx->waypointsChanged, c.waypointsChanged);
        EXPECT_EQ(ctx->proximityArmed, c.proximityArmed);
    }
}

TEST_F(SettingsDialogs, UnitsOpensAHandEditedIndexAsTheFirstUnit)
{
    ctx->settings.distanceUnit = 5;
    ctx->settings.speedUnit = -1;
    ctx->settings.altitudeUnit = 1;
    keys({KEY_ESC});
    units_dialog(ctx.get());
    EXPECT_EQ(ctx->settings.distanceUnit, 5);   // cancelled: kept as it was

    keys({KEY_F10});
    units_dialog(ctx.get());
    EXPECT_EQ(ctx->settings.distanceUnit, 0);
    EXPECT_EQ(ctx->settings.speedUnit, 0);
    EXPECT_EQ(ctx->settings.altitudeUnit, 1);
}

}  // namespace
