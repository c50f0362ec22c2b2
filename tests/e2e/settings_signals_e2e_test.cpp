// The settings file survives any end of the program: a termination request,
// an interrupt, a hang-up or a kill at any moment of a run that saves it
// leaves either the file as it was or the whole new one, and the orderly
// ends leave no temporary file beside it.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/program_run.h"

namespace {

const std::string OLD_SETTINGS = "; kept by hand\n[misc]\nTimeScale=3\n";

struct SignalAt {
    int signal;
    int delayUs;
};

void signal_after_delay(int pid, void* data)
{
    const auto* at = static_cast<const SignalAt*>(data);
    usleep(static_cast<useconds_t>(at->delayUs));
    kill(pid, at->signal);
}

ProgramRun saving_run(const TempDir& dir)
{
    ProgramRun run;
    // The script ends at once: the program saves and quits as soon as it is up.
    run.args = {"--headless", "--config", dir.file("rovan.cfg"), "--keys", dir.file("keys.txt")};
    run.timeoutSeconds = 30;
    return run;
}

// The saved file names the data files in its own folder.
std::string with_folder_named(std::string text, const std::string& folder)
{
    for (size_t at; (at = text.find(folder)) != std::string::npos;) text.replace(at, folder.size(), "DIR");
    return text;
}

void prepare(const TempDir& dir)
{
    write_file(dir.file("rovan.cfg"), OLD_SETTINGS);
    write_file(dir.file("keys.txt"), "F1\n");
}

}  // namespace

TEST(SettingsSignalsE2E, TheFileIsTheOldOrTheNewOneWhateverEndsTheRun)
{
    // The file a run that ends by itself writes.
    TempDir reference;
    prepare(reference);
    ASSERT_EQ(run_rovan(saving_run(reference)).status, 0);
    const std::string saved = with_folder_named(read_file(reference.file("rovan.cfg")), reference.path);
    ASSERT_NE(saved, OLD_SETTINGS);

    constexpr int RUNS = 200;
    const int signals[] = {SIGTERM, SIGINT, SIGHUP, SIGKILL};
    std::vector<SignalAt> plan;
    std::mt19937 random(20240613);
    for (int i = 0; i < RUNS; ++i)
        plan.push_back({signals[i % 4], static_cast<int>(std::uniform_int_distribution<>(0, 150000)(random))});

    std::mutex lock;
    std::vector<std::string> faults;
    std::atomic<int> next{0};
    auto worker = [&] {
        for (int i; (i = next++) < RUNS;) {
            TempDir dir;
            prepare(dir);
            ProgramRun run = saving_run(dir);
            run.whileRunning = signal_after_delay;
            run.data = &plan[static_cast<size_t>(i)];
            const ProgramResult result = run_rovan(run);
            const std::string now = with_folder_named(read_file(dir.file("rovan.cfg")), dir.path);
            std::string fault;
            if (now != OLD_SETTINGS && now != saved) fault = "torn settings file:\n" + now;
            // Only a kill may leave the temporary file of an unfinished save.
            if (plan[static_cast<size_t>(i)].signal != SIGKILL)
                for (const auto& entry : std::filesystem::directory_iterator(dir.path)) {
                    const std::string name = entry.path().filename().string();
                    if (name != "rovan.cfg" && name != "keys.txt") fault += "left behind: " + name + "\n";
                }
            if (!fault.empty()) {
                std::lock_guard<std::mutex> hold(lock);
                faults.push_back("run " + std::to_string(i) + " signal " +
                                 std::to_string(plan[static_cast<size_t>(i)].signal) + " status " +
                                 std::to_string(result.status) + ": " + fault);
            }
        }
    };
    std::vector<std::thread> workers;
    const unsigned parallel = std::max(4u, std::thread::hardware_concurrency());
    for (unsigned t = 0; t < parallel; ++t) workers.emplace_back(worker);
    for (std::thread& t : workers) t.join();
    for (const std::string& f : faults) ADD_FAILURE() << f;
}
