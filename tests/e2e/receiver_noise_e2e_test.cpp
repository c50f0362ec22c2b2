// The real binary, headless, tracking a receiver that sends 10 MB of random
// bytes as fast as the line takes them: the program keeps its memory, a key
// due while the noise arrives is answered within 100 ms, and a sentence that
// follows the noise is still taken.
//
// The key's answer is read from the files the key script leaves: a
// screenshot just before a half-second wait marks when the wait began, and
// one just after the key is written once the key was dealt with. Both times
// are the files' own, so how busy the test itself is does not count; the
// wait may begin a little after the first file closes, so the answer time
// read is never shorter than the real one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/screen/screen.h"
#include "support/fake_receiver.h"
#include "support/held_start.h"
#include "support/screen_check.h"
#include "support/scripted_run.h"

namespace {

constexpr size_t NOISE_BYTES = 10 * 1024 * 1024;
constexpr int KEY_DUE_MS = 500;   // the key script's wait between the mark and the key

// Resident memory of a process in kB, or -1.
long resident_kb(int pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

struct Noise {
    FakeReceiver receiver;
    std::string rawLog, fix, answered;
    long earlyKb = -1, lateKb = -1;
    bool opened = false, fixTaken = false, answeredInNoise = false;
};

}  // namespace

TEST(ReceiverNoiseE2E, TenMegabytesOfRandomBytesKeepTheMemoryAKeyIsAnsweredAndTheNextSentenceIsTaken)
{
    TempDir dir;
    Noise noise;
    ASSERT_FALSE(noise.receiver.device.empty());
    fcntl(noise.receiver.master, F_SETFD, FD_CLOEXEC);
    fcntl(noise.receiver.slave, F_SETFD, FD_CLOEXEC);
    noise.rawLog = dir.file("raw.log");
    noise.fix = trimmed(nmea_sentence("GPRMC,090530,A,4807.0380,N,01131.0000,E,10.0,84.4,211226,3.1,W"));
    noise.answered = dir.file("answered.png");
    const std::string mark = dir.file("mark.png");
    // Start, the mark, and the Satellites view's key due while the noise arrives.
    ProgramRun run = headless_run(dir, "[comm]\nCom1Device=" + noise.receiver.device + "\n",
                                  "F9\nscreenshot:" + mark + "\nwait:" + std::to_string(KEY_DUE_MS / 1000.0) +
                                         "\nF4\nscreenshot:" + noise.answered + "\nwait:120\n",
                                  {noise.rawLog});
    // The sanitizer holds freed memory back for a while; that is no growth of the program's.
    run.env = {"ASAN_OPTIONS=quarantine_size_mb=0"};
    run.data = &noise;
    run.whileRunning = [](int pid, void* data) {
        auto* n = static_cast<Noise*>(data);
        // Opened once the line speed is the configured one.
        for (int i = 0; i < 1000 && !n->opened; ++i) {
            struct termios tio {};
            n->opened = tcgetattr(n->receiver.slave, &tio) == 0 && cfgetospeed(&tio) == B4800;
            if (!n->opened) usleep(10 * 1000);
        }
        std::mt19937 random(13);
        std::string chunk(64 * 1024, '\0');
        // The noise goes on until the key is answered, so the key always
        // meets it (within four times the amount, for a program that never answers).
        for (size_t sent = 0; n->opened && (sent < NOISE_BYTES || (!n->answeredInNoise && sent < 4 * NOISE_BYTES));
             sent += chunk.size()) {
            for (char& c : chunk) c = static_cast<char>(random());
            send_all(n->receiver, chunk);
            if (sent == 1024 * 1024) n->earlyKb = resident_kb(pid);
            n->answeredInNoise = n->answeredInNoise || std::filesystem::exists(n->answered);
        }
        n->lateKb = resident_kb(pid);
        // The noise's last line may lack its end: a line end closes it first.
        send_all(n->receiver, "\r\n" + n->fix + "\r\n");
        for (int i = 0; i < 3000 && !n->fixTaken; ++i) {
            std::ifstream raw(n->rawLog, std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
            n->fixTaken = text.size() > n->fix.size() && text.compare(text.size() - n->fix.size() - 1, std::string::npos,
                                                                       n->fix + "\n") == 0;
            if (!n->fixTaken) usleep(10 * 1000);
        }
        kill(pid, SIGTERM);
    };
    ProgramResult result = run_rovan(run);
    EXPECT_EQ(result.status, 1) << result.err;
    ASSERT_TRUE(noise.opened);
    EXPECT_TRUE(noise.fixTaken) << "the sentence after the noise is not the raw log's last line";
    ASSERT_TRUE(noise.answeredInNoise) << "the key due during the noise was not answered";
    const Picture shot = read_png(noise.answered);
    ASSERT_EQ(shot.width, SCREEN_WIDTH);
    EXPECT_TRUE(title_begins_with(shot, "ROVAN 1.7 - Satellites"));
    const auto waited = std::filesystem::last_write_time(noise.answered) - std::filesystem::last_write_time(mark);
    const long answerMs = std::chrono::duration_cast<std::chrono::milliseconds>(waited).count() - KEY_DUE_MS;
    RecordProperty("answer_ms", static_cast<int>(answerMs));
    EXPECT_LE(answerMs, 100) << "the key was answered " << answerMs << " ms after it was due";
    ASSERT_GT(noise.earlyKb, 0);
    // The noise passes through: what it leaves behind does not grow with it.
    EXPECT_LT(noise.lateKb - noise.earlyKb, 4096) << noise.earlyKb << " kB after 1 MB, " << noise.lateKb
                                                  << " kB after 10 MB";
}
