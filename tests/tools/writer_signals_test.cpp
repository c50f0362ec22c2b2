// Temporary files of the writers: rovan-mapmake and rovan-gpx export,
// interrupted (Ctrl+C), asked to end or hung up on while they write, remove
// their temporary file and end by the signal; one a kill leaves is removed
// by the next write of the same file, and only such a one is.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/files/cfg_store.h"
#include "support/program_run.h"
#include "tools/raster_fixture.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> temporaries_in(const std::string& folder, const std::string& name)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string n = entry.path().filename().string();
        if (n.rfind("." + name + ".", 0) == 0) found.push_back(n);
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Signals the writer once a temporary file of its own appears, so the
// signal lands while the file is written.
struct KillWhileWriting {
    std::string folder, name;
    int signal = SIGTERM;
    std::vector<std::string> before;   // temporaries an earlier run left
    bool seen = false;
};

void kill_once_writing(int pid, void* data)
{
    auto* k = static_cast<KillWhileWriting*>(data);
    const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    inotify_add_watch(watch, k->folder.c_str(), IN_CREATE);
    auto appeared = [&] {
        for (const std::string& t : temporaries_in(k->folder, k->name))
            if (std::find(k->before.begin(), k->before.end(), t) == k->before.end()) return true;
        return false;
    };
    // Until the file appears or the writer is gone; a look at the folder
    // after each event.
    // A writer that has ended is not reaped here: that is the runner's.
    auto running = [pid] {
        siginfo_t info{};
        return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
    };
    while (!(k->seen = appeared()) && running()) {
        pollfd p{watch, POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char events[4096];
            while (read(watch, events, sizeof events) > 0) {
            }
        }
    }
    close(watch);
    kill(pid, k->signal);
}

struct Writer {
    const char* legend;
    std::string program;
    std::vector<std::string> args;   // the last one is the file written
};

// Runs of one writer and one signal, one after another on the same file.
std::string signal_runs(const Writer& w, int signal, int runs, const TempDir& dir, int* seenCount)
{
    const std::string out = w.args.back();
    const std::string folder = fs::path(out).parent_path().string(), name = fs::path(out).filename().string();
    std::string faults;
    for (int i = 0; i < runs; ++i) {
        KillWhileWriting k{folder, name, signal, temporaries_in(folder, name), false};
        ProgramRun run;
        run.program = w.program;
        run.args = w.args;
        run.workDir = dir.path;
        run.timeoutSeconds = 30;
        // Two warping threads: still a map written by several, without the
        // eight series' runs each starting one a core on a busy machine.
        run.env = {"GDAL_NUM_THREADS=2"};
        run.whileRunning = kill_once_writing;
        run.data = &k;
        const ProgramResult r = run_rovan(run);
        *seenCount += k.seen;
        const std::vector<std::string> left = temporaries_in(folder, name);
        const std::string at = std::string(w.legend) + " run " + std::to_string(i) + " signal " +
                               std::to_string(signal) + " status " + std::to_string(r.status) + ": ";
        // Ended by the signal, or done before it came.
        if (r.status != 128 + signal && r.status != 0) faults += at + "ended with " + r.err + "\n";
        if (signal != SIGKILL && !left.empty()) faults += at + "left " + left.front() + "\n";
        // A kill leaves at most its own: the one before it was removed.
        if (signal == SIGKILL && left.size() > 1) faults += at + std::to_string(left.size()) + " left\n";
    }
    return faults;
}

class WriterSignals : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Large enough that the writing lasts: a dithered map of 8 MB, a
        // GPX file of 4 MB.
        DrawnRaster ramp = drawn_marks(256, 128, {}, 0);
        for (int y = 0; y < ramp.height; ++y)
            for (int x = 0; x < ramp.width; ++x) ramp.at(x, y) = static_cast<uint8_t>(x);
        ASSERT_TRUE(save_raster(ramp, dir.file("ramp.tif")));
        std::string points;
        for (int i = 0; i < 40000; ++i) {
            char line[96];
            snprintf(line, sizeof line, "-33%02d.%04d -151%02d.%04d 12.0 Point %d\n", i % 60, i % 10000,
                     (i / 60) % 60, (i * 7) % 10000, i);
            points += line;
        }
        write_file(dir.file("points.way"), points);
    }
    TempDir dir;
};

}  // namespace

TEST_F(WriterSignals, NoTemporaryIsLeftAfterASignalAndAKillsIsRemovedByTheNextRun)
{
    const Writer writers[] = {
        {"rovan-mapmake", ROVAN_MAPMAKE_BINARY,
         {"-q", "--tone", "dither", "--width", "8000", dir.file("ramp.tif"), dir.file("maps/ramp.pcx")}},
        {"rovan-gpx export", ROVAN_GPX_BINARY, {"export", dir.file("points.way"), dir.file("gpx/points.gpx")}},
    };
    fs::create_directory(dir.file("maps"));
    fs::create_directory(dir.file("gpx"));
    constexpr int RUNS = 50;
    struct Series {
        const Writer* writer;
        int signal;
        std::string faults;
        int seen = 0;
    };
    std::vector<Series> series;
    for (const Writer& w : writers)
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) series.push_back({&w, s, "", 0});
    // A series a folder: the SIGKILL series shares the file with no other.
    std::vector<std::thread> threads;
    std::vector<std::unique_ptr<TempDir>> folders;
    for (Series& s : series) {
        folders.push_back(std::make_unique<TempDir>());
        threads.emplace_back([&s, &folder = *folders.back(), this] {
            Writer w = *s.writer;
            w.args.back() = folder.file(fs::path(w.args.back()).filename().string());
            s.faults = signal_runs(w, s.signal, RUNS, dir, &s.seen);
            // A run to its end removes what the last kill left.
            ProgramRun run;
            run.program = w.program;
            run.args = w.args;
            const ProgramResult r = run_rovan(run);
            if (r.status != 0) s.faults += "the last run failed: " + r.err;
            const std::string name = fs::path(w.args.back()).filename().string();
            for (const std::string& t : temporaries_in(folder.path, name)) s.faults += "left after the last run: " + t;
        });
    }
    for (std::thread& t : threads) t.join();
    for (const Series& s : series) {
        SCOPED_TRACE(std::string(s.writer->legend) + " signal " + std::to_string(s.signal));
        EXPECT_EQ(s.faults, "");
        // The signal came while the file was written in most runs.
        EXPECT_GT(s.seen, RUNS / 2);
    }
}

// A temporary is taken for one a killed run left only when it is named as
// this program names them for this file, is a regular file of the user's
// and no live writer holds it.
TEST(StaleTemporaries, OnlyALeftoverOfThisFilesOwnNamingIsRemoved)
{
    TempDir dir;
    const std::string cfg = dir.file("rovan.cfg");
    write_file(cfg, "[misc]\nTimeScale=3\n");
    const struct {
        const char* name;
        bool removed;
    } cases[] = {
        {".rovan.cfg.Ab12Cd", true},   {".rovan.cfg.Ab12C", false},   {".rovan.cfg.Ab12Cde", false},
        {".rovan.cfg.Ab-2Cd", false},  {".other.cfg.Ab12Cd", false},  {"rovan.cfg.Ab12Cd", false},
        {".rovan.cfg.Xy34Zw", false},   // another user's
        {".rovan.cfg.Live01", false},   // held by a live writer
    };
    for (const auto& c : cases) write_file(dir.file(c.name), "left\n");
    ASSERT_EQ(chown(dir.file(".rovan.cfg.Xy34Zw").c_str(), 4321, 4321), 0);
    ASSERT_EQ(mkfifo(dir.file(".rovan.cfg.Fifo01").c_str(), 0644), 0);
    ASSERT_EQ(symlink("rovan.cfg", dir.file(".rovan.cfg.Link01").c_str()), 0);
    const int live = open(dir.file(".rovan.cfg.Live01").c_str(), O_RDONLY);
    ASSERT_GE(live, 0);
    ASSERT_EQ(flock(live, LOCK_EX), 0);

    CfgStore store;
    ASSERT_TRUE(cfg_read(&store, cfg));
    std::string error;
    ASSERT_TRUE(cfg_write(&store, &error)) << error;
    close(live);
    for (const auto& c : cases) EXPECT_EQ(fs::exists(dir.file(c.name)), !c.removed) << c.name;
    EXPECT_TRUE(fs::exists(dir.file(".rovan.cfg.Fifo01")));
    EXPECT_TRUE(fs::is_symlink(dir.file(".rovan.cfg.Link01")));
    EXPECT_EQ(read_file(cfg), "[misc]\nTimeScale=3\n");
}
