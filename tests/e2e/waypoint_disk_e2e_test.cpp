// The real binary, headless, saving a waypoint (F8) into a folder on a full
// disk, and into one made read-only while the program runs (a small disk of
// the test's own): the waypoints already in the file stay as they were, and
// an "Error" box names the file and the reason.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "support/screen_check.h"
#include "support/scripted_run.h"
#include "support/small_disk.h"

namespace {

// Exactly one page of the file system, so that the new line needs another.
std::string page_of_waypoints()
{
    std::string text;
    for (int i = 0; text.size() < 4000; ++i) text += "-3330.5000 -15112.2500 10.0 Quay " + std::to_string(100 + i) + "\n";
    const std::string last = "-3352.0000 -15112.0000 5.0 Home ";
    text += last + std::string(4096 - text.size() - last.size() - 1, 'x') + "\n";
    return text;
}

// Starts in the Location view at the last location; F8 saves it under a name.
ProgramResult save_waypoint(const TempDir& dir, const std::string& userFile, void (*whileRunning)(int, void*),
                            void* data)
{
    ProgramRun run = headless_run(dir, "[files]\nUserWaypoints=" + userFile + "\n",
                                  "screenshot:" + dir.file("started.png") + "\nwait-until:file=" + dir.file("changed") + "\nF8\ntext:Lost\nF10\n" +
                                         "screenshot:" + dir.file("box.png") + "\nEnter\nAlt+F10\nq\n");
    run.workDir = dir.path;
    run.whileRunning = whileRunning;
    run.data = data;
    // Without a change to make, nothing is waited for.
    if (!whileRunning) write_file(dir.file("changed"), "");
    return run_rovan(run);
}

}  // namespace

TEST(WaypointDiskE2E, AFullDiskKeepsTheFileAndSaysSo)
{
    TempDir dir;
    SmallDisk disk(dir.file("disk"));
    if (!disk.mounted) GTEST_SKIP() << "no file system can be mounted here: " << strerror(errno);
    const std::string userFile = disk.folder + "/user.way";
    const std::string held = page_of_waypoints();
    write_file(userFile, held);
    disk.fill();

    ProgramResult result = save_waypoint(dir, userFile, nullptr, nullptr);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(read_file(userFile), held);
    EXPECT_TRUE(shows_message_box(read_png(dir.file("box.png")), "Error",
                                  "Can't save the waypoint|" + userFile + ": " + strerror(ENOSPC)));
}

TEST(WaypointDiskE2E, AFolderMadeReadOnlyWhileRunningKeepsTheFileAndSaysSo)
{
    TempDir dir;
    SmallDisk disk(dir.file("disk"));
    if (!disk.mounted) GTEST_SKIP() << "no file system can be mounted here: " << strerror(errno);
    const std::string userFile = disk.folder + "/user.way";
    const std::string held = "-3330.5000 -15112.2500 10.0 Harbour Bridge\n";
    write_file(userFile, held);

    struct Change {
        const SmallDisk* disk;
        std::string started, changed;
        bool done = false;
    } change{&disk, dir.file("started.png"), dir.file("changed")};
    // Once the program shows its first screen, the folder becomes read-only.
    ProgramResult result = save_waypoint(
        dir, userFile,
        [](int, void* data) {
            auto* c = static_cast<Change*>(data);
            wait_for_file(c->started, 10000);
            c->done = c->disk->make_read_only();
            write_file(c->changed, "");
        },
        &change);
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_TRUE(change.done) << strerror(errno);
    EXPECT_EQ(read_file(userFile), held);
    EXPECT_TRUE(shows_message_box(read_png(dir.file("box.png")), "Error",
                                  "Can't save the waypoint|" + userFile + ": " + strerror(EROFS)));
}
