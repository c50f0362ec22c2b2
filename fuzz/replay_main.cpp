// Replays files through a fuzz target's entry, for the test run: every seed
// and every saved reproducer of the target, so that a finding once fixed
// stays fixed. Arguments are files or folders (read recursively); a folder
// that does not exist is skipped.
//
// With --interrupted first, every file is replayed many times under a fast
// interval timer whose handler does nothing, installed as libFuzzer installs
// its timeout alarm (no SA_RESTART): a target that takes an interrupted
// system call for an answer fails here at once, not once in minutes of
// fuzzing.
#include <signal.h>
#include <sys/time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void interrupt_often()
{
    struct sigaction action{};
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    const itimerval every{{0, 50}, {0, 50}};
    setitimer(ITIMER_REAL, &every, nullptr);
}

}  // namespace

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    int first = 1;
    int rounds = 1;
    if (argc > 1 && std::string(argv[1]) == "--interrupted") {
        first = 2;
        rounds = 200;
        interrupt_often();
    }
    std::vector<fs::path> files;
    for (int i = first; i < argc; ++i) {
        std::error_code ec;
        const fs::path arg(argv[i]);
        if (fs::is_directory(arg, ec)) {
            for (const auto& entry : fs::recursive_directory_iterator(arg, ec))
                if (entry.is_regular_file()) files.push_back(entry.path());
        } else if (fs::is_regular_file(arg, ec)) {
            files.push_back(arg);
        }
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        fprintf(stderr, "replay %s\n", file.c_str());
        for (int round = 0; round < rounds; ++round)
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    printf("%zu inputs replayed\n", files.size());
    return files.empty() ? 1 : 0;
}
