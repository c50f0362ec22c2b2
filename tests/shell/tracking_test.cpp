#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "platform/host/keys.h"
#include "platform/screen/screen.h"
#include "platform/ui/screen_helpers.h"
#include "shell/record/app_context.h"
#include "shell/tracking.h"
#include "support/fake_receiver.h"
#include "support/program_run.h"

namespace {
int16_t draw_nothing(AppContext*) { return 1; }
void refresh_nothing(AppContext*) {}

struct TrackingTest : ::testing::Test {
    void SetUp() override
    {
        gfx_init(1);
        key_queue_clear();
        view.draw = draw_nothing;
        view.refresh = refresh_nothing;
        ctx.views = ctx.currentView = &view;
    }
    // The bar labels live outside the fixture, so they are blanked here to keep them from reaching
    // the next test.
    void TearDown() override { fkey_labels_set(FkeyLabels{}); }
    std::string bar_label(int slot) const { return fkey_labels_current()[slot] ? fkey_labels_current()[slot] : ""; }
    AppContext ctx;
    View view = {};
};
}  // namespace

// A missing device starts a look for the receiver (tests/shell/receiver_finder_test.cpp);
// one that is there but cannot be used is the user's to mend.
TEST_F(TrackingTest, ADeviceThatCannotBeUsedIsReportedAndTrackingStaysStopped)
{
    TempDir dir;
    const std::string notALine = dir.file("not-a-serial-line");
    write_file(notALine, "");
    ctx.settings.com1Device = notALine;
    gfx_log_enable(true);
    gfx_log_clear();
    tracking_toggle(&ctx);
    gfx_log_enable(false);
    EXPECT_EQ(ctx.running, 0);
    EXPECT_EQ(ctx.receiver.queues, nullptr);
    EXPECT_EQ(ctx.receiver.finder, nullptr);
    EXPECT_EQ(bar_label(8), "Start");
    std::string all;
    for (const std::string& line : gfx_log()) all += line + "\n";
    EXPECT_NE(all.find("Can't open serial port"), std::string::npos);
    EXPECT_NE(all.find(notALine + ":"), std::string::npos) << all;
}

TEST_F(TrackingTest, StartAndStopKeepTheLastPositionOnlyWithATime)
{
    FakeReceiver receiver;
    ctx.settings.serialInterface = 1;   // Com2
    ctx.settings.com2Device = receiver.device;
    ctx.settings.initFile = "";
    ctx.fix.acceptedLatitude = 100;
    tracking_toggle(&ctx);
    ASSERT_EQ(ctx.running, 1);
    ASSERT_NE(ctx.receiver.queues, nullptr);
    EXPECT_EQ(ctx.fix.acceptedLatitude, 0.0f);   // the jump filter starts afresh
    EXPECT_EQ(bar_label(8), "Stop");

    ctx.fix.latitude = 2010.5f;
    ctx.fix.longitude = -9072.25f;
    ctx.decoded.astralSeen = ctx.decoded.skySetComplete = 1;
    tracking_toggle(&ctx);   // a fix time of 00:00:00: nothing received, the last location stays
    EXPECT_EQ(ctx.receiver.queues, nullptr);
    EXPECT_EQ(ctx.settings.lastLatitude, 0.0f);
    EXPECT_EQ(ctx.decoded.astralSeen, 0);
    EXPECT_EQ(ctx.decoded.skySetComplete, 0);

    tracking_toggle(&ctx);
    ctx.fix.second = 1;
    tracking_toggle(&ctx);
    EXPECT_EQ(ctx.settings.lastLatitude, 2010.5f);
    EXPECT_EQ(ctx.settings.lastLongitude, -9072.25f);
    EXPECT_EQ(bar_label(8), "Start");
}

namespace {
// The text lines the last message box drew: their left edge and text, top to bottom.
struct BoxLine {
    int x;
    std::string text;
};
std::vector<BoxLine> box_lines()
{
    std::vector<BoxLine> lines;
    for (const std::string& entry : gfx_log()) {
        int x = 0, y = 0;
        char font[16], color[8], rule[8];
        int used = 0;
        if (sscanf(entry.c_str(), "text %d %d %15s %7s %7s %n", &x, &y, font, color, rule, &used) < 5) continue;
        // Not the title (white on black) and not the button.
        if (std::string(font) != "10x11" || std::string(color) != "c1") continue;
        lines.push_back({x, entry.substr(static_cast<size_t>(used))});
    }
    if (!lines.empty() && lines.back().text == "Ok") lines.pop_back();
    return lines;
}
}  // namespace

// A stable by-id name of 120 characters: the Error box takes it over lines,
// whole, and the reason after it shows; a name too long for three lines
// keeps both ends and the reason.
TEST_F(TrackingTest, TheErrorBoxShowsALongDeviceNameAndItsReason)
{
    TempDir dir;
    const std::string folder = dir.file("serial");
    mkdir(folder.c_str(), 0755);
    const std::string reason = strerror(ENOTTY);
    struct Case {
        const char* legend;
        size_t length;
        bool whole;
    } cases[] = {{"120 characters", 120, true}, {"too long for three lines", 400, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        // A folder of its own holds the long case's name: no file name is that long.
        const std::string inner = folder + (c.whole ? "" : "/by-" + std::string(150, 'i'));
        mkdir(inner.c_str(), 0755);
        std::string path = inner + "/usb-u-blox_AG_-_www.u-blox.com_u-blox_GNSS_receiver_";
        while (path.size() < c.length - 5) path += "0";
        path += "-if00";
        ASSERT_EQ(path.size(), c.length);
        write_file(path, "");   // there, but not a serial line
        ctx.settings.com1Device = path;
        gfx_log_enable(true);
        gfx_log_clear();
        key_queue_push(KEY_ENTER);
        tracking_toggle(&ctx);
        const std::vector<BoxLine> lines = box_lines();
        gfx_log_enable(false);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0].text, "Can't open serial port");
        std::string shown;
        for (size_t i = 1; i < lines.size(); ++i) {
            shown += lines[i].text;
            EXPECT_LE(lines[i].x + 10 * static_cast<int>(lines[i].text.size()), 640) << lines[i].text;
        }
        EXPECT_LE(lines.size(), 1u + 3u);
        // Broken at a blank, the blank is not drawn.
        const std::string whole = path + ": " + reason;
        if (c.whole) {
            EXPECT_TRUE(shown == whole || shown == path + ":" + reason) << shown;
        } else {
            EXPECT_NE(shown.find("..."), std::string::npos) << shown;
            EXPECT_EQ(shown.rfind(path.substr(0, 20), 0), 0u) << shown;
            EXPECT_NE(shown.find("-if00:"), std::string::npos) << shown;
            EXPECT_NE(shown.find(reason.substr(reason.size() - 6)), std::string::npos) << shown;
        }
    }
}
