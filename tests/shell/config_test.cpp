/*
 * Checks how the settings are found, read, defaulted and written back, using real files in a
 * throwaway folder. The fixture points the user's configuration folders into that folder, so each
 * test works through config_load, looks at or changes ctx.settings, and mostly ends in config_save
 * and a comparison of the file's text. Several tests load the saved file into a second context to
 * prove the round trip. Tests that depend on the time zone set TZ and call tzset before loading,
 * because the default zone is taken from the host.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <fstream>
#include <sstream>
#include <string>

#include "shell/config.h"
#include "shell/record/app_context.h"
#include "support/program_run.h"

namespace {

// Sets an environment variable for one test and puts the old value back.
struct ScopedEnv {
    // The old value is copied before setenv, which may invalidate the pointer getenv returned. The
    // name is kept only as a pointer, so it must outlive the object; the tests pass literals.
    ScopedEnv(const char* name, const std::string& value) : name(name)
    {
        if (const char* old = getenv(name)) saved = old, had = true;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (had) setenv(name, saved.c_str(), 1);
        else unsetenv(name);
        tzset();   // in case it was TZ
    }
    const char* name;
    std::string saved;
    // Tells a variable that was unset from one that was empty, so the destructor can remove it
    // instead of leaving it empty.
    bool had = false;
};

class ConfigFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so this has to be a writable array.
        char name[] = "/tmp/rovan-config-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
        // The default settings file is the user's: never the real one here.
        xdg.emplace("XDG_CONFIG_HOME", dir + "/xdg");
        // HOME moves too, because by the XDG convention the configuration folder falls back to one
        // under HOME. Neither folder is created here; UserFolderByDefault relies on that.
        home.emplace("HOME", dir + "/home");
    }
    void TearDown() override
    {
        xdg.reset();
        home.reset();
        std::string command = "rm -rf '" + dir + "'";
        ASSERT_EQ(system(command.c_str()), 0);
    }
    std::string put(const std::string& name, const std::string& text)
    {
        std::string path = dir + "/" + name;
        write_file(path, text);
        return path;
    }
    static std::string contents(const std::string& path) { return read_file(path); }
    // Loads the settings of a program in the test folder whose file holds text.
    void load(const std::string& text)
    {
        // With no override given, the file is found because it lies beside the program's path. No
        // program has to exist there.
        put("rovan.cfg", text);
        config_load(dir + "/rovan", "", &ctx);
    }
    void save()
    {
        std::string error;
        // A failed ASSERT in a helper ends only the helper, so the test goes on after it and may
        // report further failures.
        ASSERT_TRUE(config_save(&ctx, &error)) << error;
    }
    std::string dir;
    AppContext ctx;
    // Optional so that SetUp can build them once dir is known and TearDown can restore the
    // environment at a chosen moment. They are built in place: a copied ScopedEnv would restore
    // its variable twice.
    std::optional<ScopedEnv> xdg, home;
};

TEST_F(ConfigFileTest, FirstRunWritesEveryDefault)
{
    // A first run takes the host's zone (here eight hours west) as its own.
    ScopedEnv zone("TZ", "XXX+8");
    tzset();
    config_load(dir + "/rovan", dir + "/rovan.cfg", &ctx);
    const Settings& s = ctx.settings;
    EXPECT_EQ(s.flags, 1);
    // POSIX counts TZ offsets westward, so +8 means eight hours behind UTC: -8 * 60 = -480.
    EXPECT_EQ(s.timezoneMinutes, -480);
    EXPECT_EQ(s.logInterval, 10);
    EXPECT_EQ(s.proximity, 1609.34f);
    EXPECT_EQ(s.serialControl, 10);
    EXPECT_EQ(s.mapFile, dir + "/map.pcx");
    EXPECT_EQ(s.cursorFile, "");
    EXPECT_EQ(s.com2Device, "/dev/ttyACM0");
    EXPECT_TRUE(s.gotoWaypoint.name.empty());
    save();
    // The whole text is compared, which pins the order of sections and keys and the number formats
    // as well as the values. WayLoc and WayName are absent because no goto waypoint is set.
    EXPECT_EQ(contents(dir + "/rovan.cfg"),
              "[main]\n"
              "LastLoc=0.0000 0.0000\n"
              "WayProximity=1609.3400\n"
              "Flags=1\n"
              "TimezoneMin=-480\n"
              "[units]\n"
              "Speed=0\n"
              "Distance=0\n"
              "Altitude=0\n"
              "[misc]\n"
              "LogInterval=10\n"
              "TimeScale=1\n"
              "NumTrails=0\n"
              "ScrollDist=0\n"
              "WaypointFilter=\n"
              "[files]\n"
              "MasterWaypoints=" + dir + "/master.way\n"
              "UserWaypoints=" + dir + "/user.way\n"
              "Map=" + dir + "/map.pcx\n"
              "Log=" + dir + "/rovan.log\n"
              "Init=" + dir + "/rovan.ini\n"
              "Cursor=\n"
              "WaypointList=" + dir + "/list.way\n"
              "[comm]\n"
              "Control=10\n"
              "Interface=0\n"
              "Com1Device=/dev/ttyUSB0\n"
              "Com2Device=/dev/ttyACM0\n"
              "[display]\n"
              "Colours=0\n"
              "Ink=000000\n"
              "Paper=FFFFFF\n"
              "[ais]\n"
              "VectorMinutes=6\n");
    EXPECT_TRUE(ctx.configStore.entries.empty()) << "the store is freed after the save";
}

TEST_F(ConfigFileTest, RewriteKeepsTheUsersLines)
{
    // The file names no zone, so the host's (eight hours west) is saved.
    ScopedEnv zone("TZ", "XXX+8");
    tzset();
    load("; my settings\r\n"
         "[main]\r\n"
         "LastLoc=3330.5000 -15112.2500\r\n"
         "WayLoc=1.0 2.0 3.0\r\n"
         "WayName=  'Home'  \r\n"
         "Flags=0x21\r\n"
         "\r\n"
         "[units]\r\n"
         "Speed = 2 ; comment\r\n"
         "[misc]\r\n"
         "Colour=3\r\n"
         "[files]\r\n"
         "Map='/maps/area.pcx'\r\n"
         "[comm]\r\n"
         "Com1Device=/dev/ttyS0\r\n");
    const Settings& s = ctx.settings;
    // Locations in the file are degrees and minutes run together, in memory plain minutes: 3330.5
    // is 33 * 60 + 30.5 = 2010.5, and -15112.25 is -(151 * 60 + 12.25) = -9072.25.
    EXPECT_EQ(s.lastLatitude, 2010.5f);
    EXPECT_EQ(s.lastLongitude, -9072.25f);
    EXPECT_EQ(s.gotoWaypoint.name, "Home");
    EXPECT_EQ(s.flags, 33);
    EXPECT_EQ(s.speedUnit, 2);
    EXPECT_EQ(s.mapFile, "/maps/area.pcx");
    EXPECT_EQ(s.logFile, dir + "/rovan.log");
    EXPECT_EQ(s.com1Device, "/dev/ttyS0");

    // With no goto waypoint the file's WayLoc and WayName stay as they are.
    ctx.settings.gotoWaypoint = Waypoint{};
    save();
    // Comment lines, blank lines, unknown keys such as Colour and the order of the user's keys
    // survive. Line ends become plain newlines, 0x21 becomes 33, and the quotes and the comment
    // after Speed go. Missing keys join the end of their own section, ahead of its blank line, and
    // missing sections follow at the end.
    EXPECT_EQ(contents(dir + "/rovan.cfg"),
              "; my settings\n"
              "[main]\n"
              "LastLoc=3330.5000 -15112.2500\n"
              "WayLoc=1.0 2.0 3.0\n"
              "WayName=Home\n"
              "Flags=33\n"
              "WayProximity=1609.3400\n"
              "TimezoneMin=-480\n"
              "\n"
              "[units]\n"
              "Speed=2\n"
              "Distance=0\n"
              "Altitude=0\n"
              "[misc]\n"
              "Colour=3\n"
              "LogInterval=10\n"
              "TimeScale=1\n"
              "NumTrails=0\n"
              "ScrollDist=0\n"
              "WaypointFilter=\n"
              "[files]\n"
              "Map=/maps/area.pcx\n"
              "MasterWaypoints=" + dir + "/master.way\n"
              "UserWaypoints=" + dir + "/user.way\n"
              "Log=" + dir + "/rovan.log\n"
              "Init=" + dir + "/rovan.ini\n"
              "Cursor=\n"
              "WaypointList=" + dir + "/list.way\n"
              "[comm]\n"
              "Com1Device=/dev/ttyS0\n"
              "Control=10\n"
              "Interface=0\n"
              "Com2Device=/dev/ttyACM0\n"
              "[display]\n"
              "Colours=0\n"
              "Ink=000000\n"
              "Paper=FFFFFF\n"
              "[ais]\n"
              "VectorMinutes=6\n");
}

TEST_F(ConfigFileTest, NumbersAndLocationsAsRead)
{
    struct Case {
        const char* text;
        int flags;
        int control, interface;
        float latitude, longitude, proximity;
    };
    // Numbers may be hexadecimal or octal, so 010 is 8. Flags without a number gives the default
    // 1, but an empty value gives 0. Control and Interface keep only the low byte: 0x10B is 267,
    // less 256 is 11, and -1 is 255. A location stops at the first part that is no number, so "x
    // 100" gives 0 for both. Section names are case-sensitive, so [Main] is not seen.
    const Case cases[] = {
        {"[main]\nFlags=0x21\n", 33, 10, 0, 0, 0, 1609.34f},
        {"[main]\nFlags=010\n", 8, 10, 0, 0, 0, 1609.34f},
        {"[main]\nFlags=abc\n", 1, 10, 0, 0, 0, 1609.34f},
        {"[main]\nFlags=\n", 0, 10, 0, 0, 0, 1609.34f},
        {"[comm]\nControl=0x10B\nInterface=-1\n", 1, 11, 255, 0, 0, 1609.34f},
        {"[main]\nLastLoc=3330.5\nWayProximity=abc\n", 1, 10, 0, 2010.5f, 0, 0},
        {"[main]\nLastLoc=x 100\nWayProximity=250.5 m\n", 1, 10, 0, 0, 0, 250.5f},
        {"[Main]\nFlags=2\n", 1, 10, 0, 0, 0, 1609.34f},
        {"[main]\nLastLoc=nan -inf\n", 1, 10, 0, 0, 0, 1609.34f},
    };
    for (const Case& c : cases) {
        // Starts each row from a fresh context, so a value from the row before cannot pass for a
        // default.
        ctx = AppContext{};
        load(c.text);
        const Settings& s = ctx.settings;
        EXPECT_EQ(s.flags, c.flags) << c.text;
        EXPECT_EQ(s.serialControl, c.control) << c.text;
        EXPECT_EQ(s.serialInterface, c.interface) << c.text;
        EXPECT_EQ(s.lastLatitude, c.latitude) << c.text;
        EXPECT_EQ(s.lastLongitude, c.longitude) << c.text;
        EXPECT_EQ(s.proximity, c.proximity) << c.text;
    }
    // A goto waypoint's hand-edited nan or inf reads as 0, as in a waypoint file.
    ctx = AppContext{};
    load("[main]\nWayLoc=nan 15112.25 -inf\nWayName=Broken\n");
    EXPECT_EQ(ctx.settings.gotoWaypoint.latitude, 0.0f);
    EXPECT_EQ(ctx.settings.gotoWaypoint.longitude, 9072.25f);
    EXPECT_EQ(ctx.settings.gotoWaypoint.altitude, 0.0f);
}

TEST_F(ConfigFileTest, GotoWaypointFollowsLastLoc)
{
    config_load(dir + "/rovan", dir + "/rovan.cfg", &ctx);
    ctx.settings.gotoWaypoint = Waypoint{"Summit", -2010.5f, 9072.25f, 123.0f};
    // 200 lies above the range of a signed byte, so this shows the value is written unsigned.
    ctx.settings.serialControl = 200;
    save();
    std::string text = contents(dir + "/rovan.cfg");
    // Only the text ahead of Flags is compared: the waypoint's two lines must stand between
    // LastLoc and WayProximity, with the altitude to one decimal.
    EXPECT_EQ(text.substr(0, text.find("Flags=")),
              "[main]\n"
              "LastLoc=0.0000 0.0000\n"
              "WayLoc=-3330.5000 15112.2500 123.0\n"
              "WayName=Summit\n"
              "WayProximity=1609.3400\n");
    EXPECT_NE(text.find("Control=200\n"), std::string::npos);

    AppContext again;
    config_load(dir + "/rovan", dir + "/rovan.cfg", &again);
    EXPECT_EQ(again.settings.gotoWaypoint.name, "Summit");
    EXPECT_EQ(again.settings.gotoWaypoint.latitude, -2010.5f);
    EXPECT_EQ(again.settings.gotoWaypoint.longitude, 9072.25f);
    EXPECT_EQ(again.settings.gotoWaypoint.altitude, 123.0f);
}

TEST_F(ConfigFileTest, LongFileNamesReadBackAsSaved)
{
    // A name as long as the Files dialog takes makes a line longer than 255.
    config_load(dir + "/rovan", dir + "/rovan.cfg", &ctx);
    // "Map=", the slash and the 250 letters make exactly 255 characters, so a reader that cut
    // lines there would leave "/area.pcx" as a line of its own. The second save below would then
    // write that piece out.
    const std::string longName = "/" + std::string(250, 'm') + "/area.pcx";
    ctx.settings.mapFile = longName;
    ctx.settings.waypointFilter = std::string(300, 'f');
    save();

    AppContext again;
    config_load(dir + "/rovan", dir + "/rovan.cfg", &again);
    EXPECT_EQ(again.settings.mapFile, longName);
    EXPECT_EQ(again.settings.waypointFilter, std::string(300, 'f'));
    std::string error;
    ASSERT_TRUE(config_save(&again, &error)) << error;
    EXPECT_EQ(contents(dir + "/rovan.cfg").find("\n/area.pcx\n"), std::string::npos) << "no stray piece of a cut line";
}

TEST_F(ConfigFileTest, OverrideNamesTheFileAndItsFolder)
{
    put("mine.cfg", "[misc]\nTimeScale=4\n");
    config_load("/usr/bin/rovan", dir + "/mine.cfg", &ctx);
    EXPECT_EQ(ctx.settings.timeScale, 4);
    // The data files default to the folder of the named settings file, not to the program's
    // /usr/bin.
    EXPECT_EQ(ctx.settings.userWaypointsFile, dir + "/user.way");
    save();
    EXPECT_NE(contents(dir + "/mine.cfg").find("TimeScale=4\n"), std::string::npos);

    // A file name without a folder is taken from the current folder, so that
    // browsing in the file picker cannot move it or the data files.
    ctx = AppContext{};
    config_load("/usr/bin/rovan", "plain.cfg", &ctx);
    EXPECT_EQ(ctx.settings.mapFile, std::filesystem::current_path().string() + "/map.pcx");
    // Frees the store without saving, so no plain.cfg is left in the current folder.
    cfg_free(&ctx.configStore);
}

TEST_F(ConfigFileTest, UnwritableFileGivesPathAndReason)
{
    std::string path = dir + "/missing/rovan.cfg";
    // Loading from a folder that does not exist is no error and simply gives the defaults. The
    // save reports it, since the folder of a named file is not created.
    config_load(dir + "/rovan", path, &ctx);
    std::string error;
    EXPECT_FALSE(config_save(&ctx, &error));
    EXPECT_EQ(error, path + ": No such file or directory");
}

TEST_F(ConfigFileTest, UserFolderByDefault)
{
    // Nothing beside the program: the user's folder, made at the save.
    config_load(dir + "/rovan", "", &ctx);
    EXPECT_EQ(ctx.settings.mapFile, dir + "/xdg/rovan/map.pcx");
    save();
    // The save had to create both xdg and rovan below it, as the fixture makes neither.
    EXPECT_NE(contents(dir + "/xdg/rovan/rovan.cfg").find("[comm]\n"), std::string::npos);
}

TEST_F(ConfigFileTest, TextOrDefault)
{
    cfg_open(&ctx.configStore, dir + "/x.cfg");
    // A key set to nothing counts as the user's choice and stays empty. Only an absent key gets
    // the default name, joined to the folder if there is one and bare if not.
    cfg_set_string(&ctx.configStore, "files", "Map", "");
    EXPECT_EQ(config_text_or_default(&ctx.configStore, "files", "Map", "map.pcx", dir), "");
    EXPECT_EQ(config_text_or_default(&ctx.configStore, "files", "Log", "rovan.log", dir), dir + "/rovan.log");
    EXPECT_EQ(config_text_or_default(&ctx.configStore, "files", "Log", "rovan.log", std::nullopt), "rovan.log");
    cfg_free(&ctx.configStore);
}

}  // namespace
