// The real binary, headless: key scripts, screenshots, the settings file
// and the ways the program ends.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "map/pcx_fixture.h"
#include "platform/screen/screen.h"
#include "platform/ui/ui.h"
#include "support/fake_receiver.h"
#include "support/held_start.h"
#include "support/scripted_run.h"

namespace {

ProgramResult run_script(const TempDir& dir, const std::string& script, std::vector<std::string> extra = {},
                         std::vector<std::string> env = {})
{
    ProgramRun run = headless_run(dir, KEEP_SETTINGS, script, {"--clock", "2026-12-21T09:05:30"});
    run.env = env;
    run.args.insert(run.args.end(), extra.begin(), extra.end());
    run.workDir = dir.path;
    return run_rovan(run);
}

// Rows y0..y1 of a screenshot equal the same rows of the in-process screen.
::testing::AssertionResult rows_match(const Picture& shot, int y0, int y1)
{
    // The size is checked first so that the loop, which runs over the screen's own width, stays
    // inside the screenshot. Both y0 and y1 are included: 0 to 9 compares ten rows.
    if (shot.width != SCREEN_WIDTH || shot.height != SCREEN_HEIGHT)
        return ::testing::AssertionFailure() << "screenshot is " << shot.width << "x" << shot.height;
    for (int y = y0; y <= y1; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            if (shot.at(x, y) != gfx_pixel(x, y))
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " differs";
    return ::testing::AssertionSuccess();
}

// What the title line must look like, drawn here with the same kit.
void draw_expected_title(const std::string& view, const std::string& status = "")
{
    gfx_init(1);
    gfx_fill_rect(0, 0, SCREEN_WIDTH - 1, 9, COLOR_BLACK);
    gfx_color(COLOR_WHITE);
    gfx_rule_set(RULE_TEXT);
    gfx_font(FONT_SMALL);
    std::string left = "ROVAN 1.7 - " + view + "  Sats: 0 " + status;
    gfx_text(0, 1, left.c_str());
    std::string clock = " 12/21/26  9:05 am";
    gfx_text(638 - 8 * static_cast<int>(clock.size()), 1, clock.c_str());
}

}  // namespace

TEST(Headless, ViewKeysSpaceAndQuit)
{
    TempDir dir;
    // views[i] is the view expected after keys[i]. The two Space presses start from Location, so
    // they must lead to Navigate and then Map.
    const char* views[] = {"Navigate", "Map", "Satellites", "Monitor", "Location", "Navigate", "Map"};
    std::string script = "# each view, then Space twice, then Quit from the menu\n";
    const char* keys[] = {"F2", "F3", "F4", "F5", "F1", "Space", "Space"};
    // Each key is followed at once by its own screenshot, so shot i shows the screen that key i
    // led to.
    for (int i = 0; i < 7; ++i) script += std::string(keys[i]) + "\nscreenshot:" + dir.file("shot" + std::to_string(i) + ".png") + "\n";
    script += "Alt+F10\nq\n";
    // With a goto waypoint the Navigate view can be shown and is in the cycle,
    // and with a calibrated map the Map view.
    std::string mapFile = dir.file("area.pcx");
    ASSERT_TRUE(write_area_map(mapFile));
    write_file(dir.file("rovan.cfg"),
               "[main]\nWayName=Ridge\nWayLoc=3330.0000 -15112.0000 10.0\n[files]\nMap=" + mapFile + "\n");
    ProgramResult result = run_script(dir, script);
    ASSERT_EQ(result.status, 0) << result.err;

    // The two bars differ only in the sixth and seventh labels: Move and Calib appear on the Map
    // view and are blank on the others.
    const char* location[] = {"Locate", "Nav", "Map", "Sat", "Monitor", "", "", "SaveWay", "Start", ""};
    const char* map[] = {"Locate", "Nav", "Map", "Sat", "Monitor", "Move", "Calib", "SaveWay", "Start", ""};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(views[i]);
        Picture shot = read_png(dir.file("shot" + std::to_string(i) + ".png"));
        // The Map view names its map at the end of the title line.
        draw_expected_title(views[i], std::string(views[i]) == "Map" ? "area" : "");
        EXPECT_TRUE(rows_match(shot, 0, 9));
        // Draws over the bottom of the same in-process screen that holds the title. Only the title
        // and key rows are compared; the view between them is not.
        fkey_bar_draw(std::string(views[i]) == "Map" ? map : location);
        EXPECT_TRUE(rows_match(shot, 190, 199));
    }
}

TEST(Headless, FirstRunWritesTheDefaultSettings)
{
    TempDir dir;
    // The host's zone, eight hours west, becomes TimezoneMin.
    ASSERT_EQ(run_script(dir, "", {}, {"TZ=XXX+8"}).status, 0);
    const std::string d = dir.path;
    std::vector<std::string> expected = {
        "[main]", "LastLoc=0.0000 0.0000", "WayProximity=1609.3400", "Flags=1", "TimezoneMin=-480",
        "[units]", "Speed=0", "Distance=0", "Altitude=0",
        "[misc]", "LogInterval=10", "TimeScale=1", "NumTrails=0", "ScrollDist=0", "WaypointFilter=",
        "[files]", "MasterWaypoints=" + d + "/master.way", "UserWaypoints=" + d + "/user.way",
        "Map=" + d + "/map.pcx", "Log=" + d + "/rovan.log", "Init=" + d + "/rovan.ini", "Cursor=",
        "WaypointList=" + d + "/list.way",
        "[comm]", "Control=10", "Interface=0", "Com1Device=/dev/ttyUSB0", "Com2Device=/dev/ttyACM0",
        "[display]", "Colours=0", "Ink=000000", "Paper=FFFFFF",
        "[ais]", "VectorMinutes=6",
    };
    EXPECT_EQ(read_lines(dir.file("rovan.cfg")), expected);
}

TEST(Headless, HandEditedSettingsSurviveARun)
{
    TempDir dir;
    write_file(dir.file("rovan.cfg"),
               "; my settings\r\n"
               "[main]\r\n"
               "Flags = 0x21\r\n"
               "\r\n"
               "[units]\n"
               "Speed = 2 ; comment\n"
               "[misc]\n"
               "Colour=3\n"
               "WaypointFilter='ridge'\n"
               "   ; indented comment\n");
    ASSERT_EQ(run_script(dir, "").status, 0);
    std::vector<std::string> lines = read_lines(dir.file("rovan.cfg"));
    // Guards the indexing below. The file written above has ten lines, and none of them may get
    // lost.
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(lines[0], "; my settings");
    EXPECT_EQ(lines[1], "[main]");
    // The value is read as hexadecimal and written back in decimal: 0x21 is 2 * 16 + 1 = 33. The
    // spaces around the equals sign go.
    EXPECT_EQ(lines[2], "Flags=33");
    auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_TRUE(has("Speed=2"));
    // Colour is not among the settings the program writes by default, yet it must be kept.
    EXPECT_TRUE(has("Colour=3"));
    EXPECT_TRUE(has("WaypointFilter=ridge"));
    EXPECT_TRUE(has("; indented comment"));
    EXPECT_TRUE(has(""));   // the blank line between sections
    // has() compares whole lines, so this rules out an empty WayName entry, which a run without a
    // goto waypoint must not add.
    EXPECT_FALSE(has("WayName="));
}

// Runs a copy of the program with only the given environment besides PATH.
static int run_copy(const std::string& program, const std::vector<std::string>& env)
{
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        // Drops the tester's own HOME and XDG_CONFIG_HOME, which would otherwise decide where the
        // settings go.
        clearenv();
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        // putenv keeps the pointer it is given instead of copying the text, so each entry gets a
        // copy of its own that lasts until execl replaces the process.
        for (const std::string& e : env) putenv(strdup(e.c_str()));
        execl(program.c_str(), "rovan", "--headless", static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit ends the child without running the exit handlers or
        // flushing the output buffers it inherited from the test process.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A program killed by a signal has no exit status; 128 stands for that and fails the callers'
    // check for 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

TEST(Headless, SettingsInTheUsersFolderUnlessBesideTheProgram)
{
    TempDir dir;
    std::filesystem::create_directory(dir.file("bin"));
    const std::string program = dir.file("bin/rovan");
    std::filesystem::copy_file(ROVAN_BINARY, program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    struct Case {
        const char* legend;
        std::vector<std::string> env;
        std::string folder;   // where the settings and the default data files go
    };
    const Case cases[] = {
        {"home", {"HOME=" + dir.file("home")}, dir.file("home/.config/rovan")},
        {"XDG_CONFIG_HOME", {"HOME=" + dir.file("home"), "XDG_CONFIG_HOME=" + dir.file("xdg")}, dir.file("xdg/rovan")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        ASSERT_EQ(run_copy(program, c.env), 0);
        std::vector<std::string> lines = read_lines(c.folder + "/rovan.cfg");
        ASSERT_EQ(lines.size(), 34u);
        EXPECT_EQ(lines[16], "MasterWaypoints=" + c.folder + "/master.way");
        EXPECT_FALSE(std::filesystem::exists(dir.file("bin/rovan.cfg"))) << "nothing in the program's folder";
    }
    // A portable install: a settings file already beside the program is used.
    write_file(dir.file("bin/rovan.cfg"), "[misc]\nTimeScale=3\n");
    std::filesystem::remove_all(dir.file("xdg"));
    ASSERT_EQ(run_copy(program, cases[1].env), 0);
    std::vector<std::string> lines = read_lines(dir.file("bin/rovan.cfg"));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "[misc]");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "MasterWaypoints=" + dir.file("bin/master.way")), lines.end());
    EXPECT_FALSE(std::filesystem::exists(dir.file("xdg")));
}

TEST(Headless, InterruptSavesSettingsAndSaysSo)
{
    TempDir dir;
    std::string started = dir.file("started.png");
    // The wait is the run's whole length: the test ends the run itself.
    ProgramRun run = headless_run(dir, KEEP_SETTINGS, "screenshot:" + started + "\nwait:30\n");
    run.data = &started;
    run.whileRunning = [](int pid, void* data) {
        // Interrupted once the script runs, so the program is fully started.
        const std::string& marker = *static_cast<std::string*>(data);
        wait_for_file(marker, 30000);
        kill(pid, SIGINT);
    };
    ProgramResult result = run_rovan(run);
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(result.out, "signal SIGINT (UNKNOWN)\n");
    EXPECT_EQ(read_lines(dir.file("rovan.cfg")).size(), 34u);
}

TEST(Headless, InterruptWhileTrackingKeepsTheLastPosition)
{
    TempDir dir;
    FakeReceiver receiver;
    ASSERT_FALSE(receiver.device.empty());
    struct Tracking {
        FakeReceiver* receiver;
        std::string rawLog;
    } tracking{&receiver, dir.file("raw.log")};
    ProgramRun run = headless_run(dir, "[comm]\nCom1Device=" + receiver.device + "\n",
                                  "F9\nwait:30\n",   // ended by the test's interrupt
                                  {tracking.rawLog});
    run.data = &tracking;
    run.whileRunning = [](int pid, void* data) {
        auto* t = static_cast<Tracking*>(data);
        if (!t->receiver->wait_opened()) return;   // the script's F9 opens the port
        t->receiver->send({nmea_sentence("GPRMC,090530,A,3330.5000,S,15112.2500,E,0.0,0.0,211226,012.5,E")}, 0);
        // The raw log has the line before it is decoded, in the same step
        // that the interrupt waits for.
        wait_for_lines(t->rawLog, 1, 5000);
        kill(pid, SIGINT);
    };
    ProgramResult result = run_rovan(run);
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(result.out, "signal SIGINT (UNKNOWN)\n");
    std::vector<std::string> lines = read_lines(dir.file("rovan.cfg"));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "LastLoc=-3330.5000 -15112.2500"), lines.end())
        << read_file(dir.file("rovan.cfg"));
}

TEST(Headless, RawLogThatCannotBeCreatedIsFatal)
{
    TempDir dir;
    // The folder "missing" is never created, so the log cannot be opened.
    ProgramResult result = run_script(dir, "", {dir.file("missing/raw.log")});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("Fatal error: Can't open output log\n"), std::string::npos) << result.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("rovan.cfg")));   // not written back
}

TEST(Headless, BadCommandLineIsRefused)
{
    ProgramRun run;
    run.args = {"--no-such-option"};
    ProgramResult result = run_rovan(run);
    // Status 2 sets a refused command line apart from the 1 of a fatal error or a signal.
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("unknown option --no-such-option"), std::string::npos);
}

TEST(Headless, AnUnreadableSettingsFileIsNotOverwritten)
{
    TempDir dir;
    // A folder in the file's place cannot be read as settings.
    std::filesystem::create_directory(dir.file("rovan.cfg"));
    // With a file inside, the folder cannot be removed by a plain rmdir either, so it can't
    // quietly make way for a settings file.
    write_file(dir.file("rovan.cfg/keep"), "x");
    ProgramResult result = run_script(dir, "");
    // Failing to save is reported on the error output but does not change the exit status.
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.err.find("rovan: can't save settings to " + dir.file("rovan.cfg") + ": "), std::string::npos)
        << result.err;
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("rovan.cfg")));
}

TEST(Headless, ARelativeSettingsPathIsTakenFromTheStartingFolder)
{
    TempDir dir;
    write_file(dir.file("keys.txt"), "");
    ProgramRun run;
    run.args = {"--headless", "--config", "rovan.cfg", "--keys", "keys.txt"};
    run.workDir = dir.path;
    ASSERT_EQ(run_rovan(run).status, 0);
    std::vector<std::string> lines = read_lines(dir.file("rovan.cfg"));
    ASSERT_EQ(lines.size(), 34u);
    EXPECT_EQ(lines[16], "MasterWaypoints=" + dir.path + "/master.way");
}

TEST(Headless, MenuKeysAndAnF10WithoutMore)
{
    TempDir dir;
    auto shot = [&](const char* name) { return "screenshot:" + dir.file(name) + "\n"; };
    // F10 with no "More..." on the bar changes nothing; the Menu key and
    // Alt+F10 open the same menu, which Esc leaves.
    std::string script = shot("location.png") + "F10\n" + shot("f10.png") + "Menu\n" + shot("menu.png") + "Esc\n" +
                         shot("left.png") + "Alt+F10\n" + shot("alt.png") + "Esc\n";
    ProgramResult result = run_script(dir, script);
    ASSERT_EQ(result.status, 0) << result.err;
    auto pixels = [&](const char* name) { return read_png(dir.file(name)).pixels; };
    const auto location = pixels("location.png");
    // Without this, screenshots that all came back empty would count as equal below.
    ASSERT_FALSE(location.empty());
    EXPECT_EQ(pixels("f10.png"), location);
    EXPECT_NE(pixels("menu.png"), location);
    EXPECT_EQ(pixels("alt.png"), pixels("menu.png"));
    EXPECT_EQ(pixels("left.png"), location);
}

TEST(Headless, AReaderOfTheSummariesGoingAwayStillLetsTheSettingsBeSaved)
{
    TempDir dir;
    // A played-back log gives fix summary lines to print.
    std::string log;
    for (int s = 10; s < 40; ++s) log += "$GPGGA,1200" + std::to_string(s) + ",3330.0000,S,15112.0000,E,1,05,1.0,10.0,M,,\n";
    write_file(dir.file("drive.log"), log);
    write_file(dir.file("rovan.cfg"), "[misc]\nTimeScale=1000\n[files]\nLog=" + dir.file("drive.log") + "\n");
    // The first wait is real time, for the pipe's reader to end first; the
    // playback's end stops tracking.
    write_file(dir.file("keys.txt"), "wait:0.5\nAlt+F10\nt\np\nF9\nwait-until:stopped\n");
    std::string command = std::string(ROVAN_BINARY) + " --headless --print-summary --config " + dir.file("rovan.cfg") +
                          " --keys " + dir.file("keys.txt") + " | true";
    // The pipe's reader is gone before the first line: the program must still end in order.
    EXPECT_EQ(system(command.c_str()), 0);
    EXPECT_NE(read_file(dir.file("rovan.cfg")).find("LastLoc=-3330.0000 -15112.0000"), std::string::npos)
        << read_file(dir.file("rovan.cfg"));
}
