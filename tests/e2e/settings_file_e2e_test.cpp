// The settings file as the real binary reads and writes it: files it must
// leave alone, links, byte-order marks, values that must read back as they
// were, and where the file lives by default.
#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/cfg_store.h"
#include "platform/host/host_internal.h"
#include "platform/host/keys.h"
#include "platform/screen/screen.h"
#include "platform/ui/ui.h"
#include "support/program_run.h"
#include "support/scripted_run.h"

namespace {

ProgramResult run_script(const TempDir& dir, const std::string& script, std::vector<std::string> extra = {},
                         std::vector<std::string> env = {})
{
    ProgramRun run = headless_run(dir, KEEP_SETTINGS, script, extra);
    run.env = env;
    run.workDir = dir.path;
    return run_rovan(run);
}

// The message box as the program's own kit draws it, on an empty screen.
Picture expected_box(const TempDir& dir, const char* title, const std::string& text)
{
    gfx_init(1);
    std::vector<KeyScriptEntry> script(2);
    script[0].kind = KeyScriptEntry::Kind::Screenshot;
    script[0].path = dir.file("expected.png");
    script[1].key = KEY_ENTER;
    key_script_begin(script);
    msg_box(title, text.c_str(), "Ok");
    key_script_stop();
    return read_png(dir.file("expected.png"));
}

// Where the box drew on the empty screen, the program's screen must match.
::testing::AssertionResult box_shown(const Picture& shot, const Picture& box)
{
    if (shot.width != SCREEN_WIDTH || box.width != SCREEN_WIDTH) return ::testing::AssertionFailure() << "no screenshot";
    int x0 = SCREEN_WIDTH, y0 = SCREEN_HEIGHT, x1 = -1, y1 = -1;
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            if (box.at(x, y)) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    if (x1 < 0) return ::testing::AssertionFailure() << "the expected box is empty";
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (shot.at(x, y) != box.at(x, y)) return ::testing::AssertionFailure() << "pixel " << x << "," << y;
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(SettingsFileE2E, AReadOnlyFileIsKeptAndTheFailureShown)
{
    TempDir dir;
    const std::string original = "[misc]\nTimeScale=3\n";
    write_file(dir.file("rovan.cfg"), original);
    ASSERT_EQ(chmod(dir.file("rovan.cfg").c_str(), 0444), 0);
    // Quit from the menu; the box that follows is pictured and then closed.
    ProgramResult result = run_script(dir, "Alt+F10\nq\nscreenshot:" + dir.file("box.png") + "\nEnter\n");
    EXPECT_EQ(result.status, 0);
    const std::string reason = dir.file("rovan.cfg") + ": the file is read-only";
    EXPECT_NE(result.err.find("rovan: can't save settings to " + reason + "\n"), std::string::npos) << result.err;
    EXPECT_EQ(read_file(dir.file("rovan.cfg")), original);
    struct stat st;
    ASSERT_EQ(stat(dir.file("rovan.cfg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_TRUE(box_shown(read_png(dir.file("box.png")), expected_box(dir, "Error", "Can't save settings|" + reason)));
}

TEST(SettingsFileE2E, ALinkToAMissingFileAndAByteOrderMark)
{
    TempDir dir;
    ASSERT_EQ(mkdir(dir.file("kept").c_str(), 0755), 0);
    ASSERT_EQ(symlink("kept/settings.cfg", dir.file("rovan.cfg").c_str()), 0);
    ASSERT_EQ(run_script(dir, "").status, 0);
    struct stat st;
    ASSERT_EQ(lstat(dir.file("rovan.cfg").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_NE(read_file(dir.file("kept/settings.cfg")).find("[comm]\n"), std::string::npos);

    // A file saved by an editor that puts a byte-order mark first.
    write_file(dir.file("kept/settings.cfg"), "\xEF\xBB\xBF[misc]\nTimeScale=3\n");
    ASSERT_EQ(run_script(dir, "").status, 0);
    std::vector<std::string> lines = read_lines(dir.file("kept/settings.cfg"));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "[misc]");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "[misc]"), 1);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "TimeScale=3"), lines.end());
}

TEST(SettingsFileE2E, AFirstRunOrAFileThatNamesNoZoneTakesTheHostsTimeZone)
{
    struct Zone {
        const char* tz;
        const char* line;
    };
    const Zone zones[] = {{"TZ=UTC0", "TimezoneMin=0"}, {"TZ=XXX-1", "TimezoneMin=60"}, {"TZ=XXX+8", "TimezoneMin=-480"}};
    for (const Zone& zone : zones) {
        SCOPED_TRACE(zone.tz);
        // No file, and a hand-written one that names no zone.
        for (const char* text : {"", "[comm]\n"}) {
            TempDir dir;
            if (*text) write_file(dir.file("rovan.cfg"), text);
            ASSERT_EQ(run_script(dir, "", {}, {zone.tz}).status, 0);
            std::vector<std::string> lines = read_lines(dir.file("rovan.cfg"));
            EXPECT_NE(std::find(lines.begin(), lines.end(), zone.line), lines.end()) << read_file(dir.file("rovan.cfg"));
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("TimezoneMin=", 0) == 0; }), 1);
        }
    }
}

TEST(SettingsFileE2E, AKeyLineNeverComesBackAsASection)
{
    TempDir dir;
    write_file(dir.file("rovan.cfg"), "[misc]\n[k =' v]'\nLogInterval=5\n");
    // Two runs: the second reads what the first wrote.
    ASSERT_EQ(run_script(dir, "").status, 0);
    ASSERT_EQ(run_script(dir, "").status, 0);
    CfgStore store;
    ASSERT_TRUE(cfg_read(&store, dir.file("rovan.cfg")));
    EXPECT_EQ(cfg_get_string(&store, "misc", "[k").value_or("<none>"), " v]") << read_file(dir.file("rovan.cfg"));
    EXPECT_EQ(cfg_get_int(&store, "misc", "LogInterval", -1), 5);
}
