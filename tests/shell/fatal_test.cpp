/*
 * Checks the names given to signals and their subcodes, and what the fatal handlers print and
 * return. Those handlers end the process, so in_child runs each one in a forked child and collects
 * its output through a pipe.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "shell/fatal.h"

TEST(Fatal, SignalAndSubcodeNames)
{
    struct Case {
        HostSignal signal;
        HostSubcode subcode;
        const char* name;
        const char* sub;
    };
    const Case cases[] = {
        {HostSignal::Interrupt, HostSubcode::Unknown, "SIGINT", "UNKNOWN"},
        {HostSignal::Termination, HostSubcode::DivideByZero, "SIGTERM", "UNKNOWN"},   // only three signals carry one
        {HostSignal::Abort, HostSubcode::Unknown, "SIGABRT", "UNKNOWN"},
        {HostSignal::FloatingPoint, HostSubcode::IntOverflow, "SIGFPE", "FPE_INTOVFLOW"},
        {HostSignal::FloatingPoint, HostSubcode::IntDivideByZero, "SIGFPE", "FPE_INTDIV0"},
        {HostSignal::FloatingPoint, HostSubcode::Invalid, "SIGFPE", "FPE_INVALID"},
        {HostSignal::FloatingPoint, HostSubcode::DivideByZero, "SIGFPE", "FPE_ZERODIVIDE"},
        {HostSignal::SegmentViolation, HostSubcode::Overflow, "SIGSEGV", "FPE_OVERFLOW"},
        {HostSignal::IllegalInstruction, HostSubcode::Underflow, "SIGILL", "FPE_UNDERFLOW"},
        {HostSignal::SegmentViolation, HostSubcode::Unknown, "SIGSEGV", "UNKNOWN"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(signal_name(c.signal), c.name);
        EXPECT_STREQ(subcode_name(c.signal, c.subcode), c.sub) << c.name;
    }
}

namespace {
// Runs an ending function in a child and gives back its standard output and status.
std::pair<std::string, int> in_child(void (*ending)())
{
    int fds[2];
    if (pipe(fds) != 0) return {"", -1};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        // Captureless lambdas convert to this plain function pointer.
        ending();
        // Reached only if the ending function returns; 99 then differs from the expected status 1.
        // _exit keeps the child from running the test program's own exit handlers.
        _exit(99);
    }
    // While the parent holds a write end open, the read loop would never see the end of the
    // output.
    close(fds[1]);
    std::string out;
    char buf[256];
    // Reading comes before waitpid, since a child blocked on a full pipe would never exit.
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // -1 stands for a child that was killed by a signal.
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}
}  // namespace

TEST(Fatal, HandlersPrintAndEndWithStatus1)
{
    auto sig = in_child([] { fatal_signal(HostSignal::FloatingPoint, HostSubcode::DivideByZero); });
    EXPECT_EQ(sig.first, "signal SIGFPE (FPE_ZERODIVIDE)\n");
    EXPECT_EQ(sig.second, 1);
    auto math = in_child([] { fatal_math_error({1, "acos", 2.0, 0.5}); });
    EXPECT_EQ(math.first, "math error in acos(2.000000, 0.500000), type 1\n");
    EXPECT_EQ(math.second, 1);
}
