// What the tools write to: rovan-gpx export, rovan-mapmake's map (and its
// index) and its GeoTIFF export write through a symbolic link and refuse a
// device, a FIFO and a read-only file, leaving each as it was; a made map
// and its index are replaced together or not at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "map/map_index.h"
#include "map/pcx_file.h"
#include "map/pcx_fixture.h"
#include "support/small_disk.h"
#include "support/tool_run.h"
#include "tools/raster_fixture.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> names_in(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class OutputRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        write_file(dir.file("points.way"), "-3330.5000 -15112.2500 12.0 Harbour mouth\n");
        ASSERT_TRUE(save_raster(drawn_marks(120, 80, {{60, 40}}, 3), dir.file("area.tif")));
        ASSERT_EQ(run_tool(ROVAN_MAPMAKE_BINARY, {"-q", dir.file("area.tif"), dir.file("made.pcx")}).status, 0);
    }
    // The writers, each writing to `out`.
    struct Writer {
        const char* legend;
        std::function<ProgramResult(const std::string& out)> run;
        const char* begins;   // what the file written starts with
    };
    std::vector<Writer> writers()
    {
        return {
            {"rovan-gpx export",
             [this](const std::string& out) { return run_tool(ROVAN_GPX_BINARY, {"export", dir.file("points.way"), out}); },
             "<?xml"},
            {"rovan-mapmake",
             [this](const std::string& out) { return run_tool(ROVAN_MAPMAKE_BINARY, {"-q", dir.file("area.tif"), out}); },
             "\x0a"},
            {"rovan-mapmake --export",
             [this](const std::string& out) {
                 return run_tool(ROVAN_MAPMAKE_BINARY, {"--export", dir.file("made.pcx"), out});
             },
             "II*"},
        };
    }
    TempDir dir;
};

TEST_F(OutputRules, ADeviceAFifoAndAReadOnlyFileAreRefusedAndKept)
{
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0644), 0);
    write_file(dir.file("kept"), "not to be replaced\n");
    ASSERT_EQ(chmod(dir.file("kept").c_str(), 0444), 0);
    // The full device (1, 7) made here: a writer that replaced it would
    // replace only the test's own node, never the host's /dev/full. Where
    // no node can be made (not root), a link to the host's stands in: such
    // a user cannot replace a node in /dev.
    if (mknod(dir.file("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
        ASSERT_NE(geteuid(), 0u);
        ASSERT_EQ(symlink("/dev/full", dir.file("full").c_str()), 0);
    }
    // A link to a device is refused as the device is.
    ASSERT_EQ(symlink("full", dir.file("to-full").c_str()), 0);
    struct Case {
        std::string out;
        std::string reason;
    } cases[] = {
        {dir.file("full"), "full: it is a device, not a file to write"},
        {dir.file("to-full"), "to-full: it is a device, not a file to write"},
        {dir.file("fifo"), "fifo: it is a FIFO, not a file to write"},
        {dir.file("kept"), "kept: the file is read-only"},
    };
    const auto before = names_in(dir.path);
    for (const Writer& w : writers())
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(w.legend) + " to " + c.out);
            ProgramResult r = w.run(c.out);
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
            struct stat st;
            ASSERT_EQ(stat(dir.file("full").c_str(), &st), 0);
            EXPECT_TRUE(S_ISCHR(st.st_mode));
            ASSERT_EQ(lstat(dir.file("fifo").c_str(), &st), 0);
            EXPECT_TRUE(S_ISFIFO(st.st_mode));
            EXPECT_EQ(read_file(dir.file("kept")), "not to be replaced\n");
            EXPECT_TRUE(fs::is_symlink(dir.file("to-full")));
            // Nothing made beside them: no temporary, no index.
            EXPECT_EQ(names_in(dir.path), before);
        }
}

TEST_F(OutputRules, ALinkIsWrittenThroughAndStays)
{
    fs::create_directory(dir.file("real"));
    for (const Writer& w : writers()) {
        SCOPED_TRACE(w.legend);
        write_file(dir.file("real/target"), "old contents\n");
        fs::remove(dir.file("out.pcx"));
        ASSERT_EQ(symlink("real/target", dir.file("out.pcx").c_str()), 0);
        ProgramResult r = w.run(dir.file("out.pcx"));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(fs::is_symlink(dir.file("out.pcx")));
        EXPECT_EQ(read_file(dir.file("real/target")).rfind(w.begins, 0), 0u);
    }
    // A made map's index is named after the map as the user names it.
    EXPECT_EQ(fs::file_size(dir.file("out.ind")) % 4, 0u);
    EXPECT_GT(fs::file_size(dir.file("out.ind")), 0u);
}

// A disk with room for the new map but not for its index: the old map and
// index stay as they were, nothing is left beside them, and the error says
// which file did not fit.
TEST_F(OutputRules, AMapWhoseIndexDoesNotFitLeavesTheOldMapAndIndex)
{
    // A tall, narrow map: little to encode per row, four bytes of index each.
    ASSERT_TRUE(save_raster(drawn_marks(16, 4000, {}, 0), dir.file("tall.tif")));
    const std::vector<std::string> args = {"-q", "--width", "16", "--height", "6000", dir.file("tall.tif")};
    std::vector<std::string> probe = args;
    probe.push_back(dir.file("probe.pcx"));
    ASSERT_EQ(run_tool(ROVAN_MAPMAKE_BINARY, probe).status, 0);
    const auto mapSize = fs::file_size(dir.file("probe.pcx"));
    ASSERT_GT(fs::file_size(dir.file("probe.ind")), mapSize + 4096) << "the index must need more room than the map";

    SmallDisk disk(dir.file("disk"));
    if (!disk.mounted) GTEST_SKIP() << "no file system can be mounted here";
    const std::string old = bytes_text(pcx_file(64, 10, map_pattern)), oldIndex = "old index";
    write_file(disk.folder + "/area.pcx", old);
    write_file(disk.folder + "/area.ind", oldIndex);
    disk.fill();
    // Room for the map's pages and no more.
    const auto pages = (mapSize + 4095) / 4096;
    fs::resize_file(disk.folder + "/filler", fs::file_size(disk.folder + "/filler") - pages * 4096);

    std::vector<std::string> make = args;
    make.push_back(disk.folder + "/area.pcx");
    ProgramResult r = run_tool(ROVAN_MAPMAKE_BINARY, make);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("area.ind: No space left on device"), std::string::npos) << r.err;
    EXPECT_EQ(read_file(disk.folder + "/area.pcx"), old);
    EXPECT_EQ(read_file(disk.folder + "/area.ind"), oldIndex);
    EXPECT_EQ(names_in(disk.folder), (std::vector<std::string>{"area.ind", "area.pcx", "filler"}));
}

}  // namespace
