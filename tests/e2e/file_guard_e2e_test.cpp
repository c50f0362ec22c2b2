// Files named by mistake, through the real binary: a raw output log named
// on the command line is written only when it is new, empty or an earlier
// raw log, and never when it is a file the program reads; a settings file
// that is a device, a FIFO or a file of endless lines is refused at once.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sys/stat.h>

#include "map/pcx_fixture.h"
#include "support/program_run.h"

namespace {

// Each run gets an empty key script, so nothing is typed and the program has to end by itself. An
// empty config means rovan.cfg in dir, which the fresh log test never writes. The extra arguments
// go last, where a bare path names the raw output log.
ProgramResult run_with(const TempDir& dir, std::vector<std::string> extra, const std::string& config = "")
{
    write_file(dir.file("keys.txt"), "");
    ProgramRun run;
    run.args = {"--headless", "--config", config.empty() ? dir.file("rovan.cfg") : config, "--keys",
                dir.file("keys.txt")};
    run.args.insert(run.args.end(), extra.begin(), extra.end());
    run.workDir = dir.path;
    // Bounds a run that blocks, as opening a FIFO without a writer can.
    run.timeoutSeconds = 20;
    return run_rovan(run);
}

}  // namespace

// Each row must be refused with status 1, a message giving the path and the reason, and the file
// unchanged. Rows in elsewhere are judged by their contents. The others are refused for their role
// even when the contents would pass: chart.pcx is empty and rovan.log starts like a sentence. In
// notes.txt a $GPGGA on the third line is not enough, and binary.log needs its explicit length of
// 6, since a plain literal would stop at the first NUL.
TEST(FileGuardE2E, ARawLogNamedByMistakeIsKeptByteForByte)
{
    TempDir dir;
    const std::string settings = "[misc]\nTimeScale=3\n";
    write_file(dir.file("rovan.cfg"), settings);
    std::filesystem::create_directory(dir.file("elsewhere"));
    struct Case {
        const char* name;
        std::string contents;
        const char* reason;
    } cases[] = {
        {"user.way", "Harbour mouth      3330.5000S 15112.2500E 12.0\n", "the user waypoint file"},
        {"elsewhere/precious.way", "Harbour mouth      3330.5000S 15112.2500E 12.0\n", "something other than a raw log"},
        {"elsewhere/chart.pcx", bytes_text(pcx_file(64, 10, map_pattern)), "something other than a raw log"},
        {"chart.pcx", "", "a map of the map folder"},
        {"rovan.cfg", settings, "the settings file"},
        {"rovan.log", "$GPGGA,1\n", "the log file"},
        {"elsewhere/notes.txt", "a line\nanother\n$GPGGA later\n", "something other than a raw log"},
        {"elsewhere/binary.log", std::string("$GP\0\0\n", 6), "something other than a raw log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // rovan.cfg is written once before the loop, so a change made by an earlier run is not
        // covered up here.
        if (std::string(c.name) != "rovan.cfg") write_file(dir.file(c.name), c.contents);
        ProgramResult r = run_with(dir, {dir.file(c.name)});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(dir.file(c.name) + ": "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("Fatal error: Can't open output log"), std::string::npos) << r.err;
        EXPECT_EQ(read_file(dir.file(c.name)), c.contents);
        EXPECT_EQ(read_file(dir.file("rovan.cfg")), settings);   // not written back either
    }
}

// Every row must be accepted and end up empty, so old sentences are cut away and not appended to.
TEST(FileGuardE2E, ANewAnEmptyOrAnEarlierRawLogIsAFreshLog)
{
    TempDir dir;
    const std::pair<const char*, std::string> cases[] = {
        {"new.log", ""},
        {"empty.log", ""},
        {"nmea.log", "$GPGGA,193221.00,2037.72792,N,08704.08478,W,1,04,1.7,-30.40,M,-13.9,M,,*7D\n"},
        // Begun in the middle of a sentence the receiver was sending.
        {"joined.log", "72792,N,08704.08478,W*7D\n$GPRMC,1\n"},
        {"taip.log", ">RPV15714+3739438-1220384601512612;ID=1234\n"},
        {"ais.log", "  !AIVDM,1,1,,A,13u?etPv2;0n:dDPwUM1U1Cb069D,0*23\n"},
    };
    for (const auto& [name, contents] : cases) {
        SCOPED_TRACE(name);
        // new.log stays absent so that the run itself has to create it; its contents entry is not
        // used.
        if (std::string(name) != "new.log") write_file(dir.file(name), contents);
        ProgramResult r = run_with(dir, {dir.file(name)});
        EXPECT_EQ(r.status, 0) << r.err;
        ASSERT_TRUE(std::filesystem::exists(dir.file(name)));
        EXPECT_EQ(read_file(dir.file(name)), "");   // nothing was received
    }
}

TEST(FileGuardE2E, ASettingsFileThatIsNoFileIsRefusedAtOnce)
{
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("fifo.cfg").c_str(), 0644), 0);
    // The second line is 4 + 70000 = 70004 bytes, past the limit of 65536 that the message names.
    write_file(dir.file("endless.cfg"), "[misc]\nMap=" + std::string(70000, 'x') + "\n");
    const std::string endless = read_file(dir.file("endless.cfg"));
    const std::pair<std::string, const char*> cases[] = {
        {"/dev/zero", "not a plain file"},
        {dir.file("fifo.cfg"), "not a plain file"},
        {dir.file("endless.cfg"), "line 2 is longer than 65536 bytes"},
    };
    for (const auto& [config, reason] : cases) {
        SCOPED_TRACE(config);
        // A steady clock, so a change of the system time can't alter the measured span. Reading
        // /dev/zero to its end would never finish, so a quick exit shows the refusal came first.
        const auto start = std::chrono::steady_clock::now();
        ProgramResult r = run_with(dir, {}, config);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("can't read settings from " + config + ": "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(reason), std::string::npos) << r.err;
        EXPECT_LT(took, std::chrono::seconds(1));
    }
    // A refused settings file must not be saved over either: the long file keeps its bytes, and
    // the FIFO is still a FIFO, not a plain file put in its place.
    EXPECT_EQ(read_file(dir.file("endless.cfg")), endless);
    struct stat st;
    ASSERT_EQ(stat(dir.file("fifo.cfg").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}
