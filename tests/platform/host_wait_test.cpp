/*
 * Checks what ends the host's wait (receiver bytes, a key, the timeout or a signal) and how
 * signals reach the installed hook. An interrupt or termination is only noted in the handler;
 * host_wait then returns Signal, and host_check_signals or key_read runs the hook from ordinary
 * code. A fault runs the hook inside the handler and ends the process with status 1, so those
 * tests run in a child process. The fixture clears the key queue and the handlers, since both
 * outlast a test.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/host/host.h"
#include "platform/host/host_internal.h"
#include "platform/host/keys.h"

namespace {

HostSignal lastSignal{};
HostSubcode lastSubcode{};
int hookCalls = 0;
void record_signal(HostSignal signal, HostSubcode subcode)
{
    lastSignal = signal;
    lastSubcode = subcode;
    ++hookCalls;
}

class HostWait : public testing::Test {
protected:
    // A pipe plays the receiver: the tests wait on the read end, and a byte written to the other
    // end makes it readable.
    int fds[2] = {-1, -1};
    void SetUp() override
    {
        host_stop();
        key_queue_clear();
        hookCalls = 0;
        ASSERT_EQ(pipe(fds), 0);
    }
    void TearDown() override
    {
        host_uninstall_signals();
        key_queue_clear();
        close(fds[0]);
        close(fds[1]);
    }
};

TEST_F(HostWait, WakesForTheReceiverAKeyOrTheTimeout)
{
    EXPECT_EQ(host_wait(fds[0], 20), WaitResult::Timeout);
    ASSERT_EQ(write(fds[1], "$", 1), 1);
    EXPECT_EQ(host_wait(fds[0], 10000), WaitResult::Receiver);
    // The "$" is never read, so the pipe stays readable; the next wait passes -1 for the receiver,
    // and only the key can end it.
    key_queue_push(KEY_F1);
    EXPECT_EQ(host_wait(-1, 10000), WaitResult::Key);
}

TEST_F(HostWait, InterruptEndsTheWaitAndTheHookRunsOnTheLoop)
{
    host_install_signals(record_signal);
    // raise returns after the handler has run, so a count still at zero proves that the handler
    // did not call the hook.
    std::raise(SIGINT);
    EXPECT_EQ(hookCalls, 0);   // only recorded in the handler
    EXPECT_EQ(host_wait(fds[0], 10000), WaitResult::Signal);
    host_check_signals();
    EXPECT_EQ(hookCalls, 1);
    EXPECT_EQ(lastSignal, HostSignal::Interrupt);
    EXPECT_EQ(lastSubcode, HostSubcode::Unknown);
    // One signal gives one hook call: the second check finds nothing pending, and the wait below
    // times out because the wake-up is used up too.
    host_check_signals();
    EXPECT_EQ(hookCalls, 1);
    EXPECT_EQ(host_wait(fds[0], 10), WaitResult::Timeout);
}

TEST_F(HostWait, TerminationFromAnotherProcessWakesASleepingWait)
{
    host_install_signals(record_signal);
    // Taken before the fork, as getpid in the child would give the child's own number.
    const pid_t self = getpid();
    const pid_t child = fork();
    if (child == 0) {
        // Gives the parent time to fall asleep in a wait that has no timeout.
        usleep(100 * 1000);
        kill(self, SIGTERM);
        // _exit keeps the child from going on with the rest of the test program.
        _exit(0);
    }
    EXPECT_EQ(host_wait(fds[0], -1), WaitResult::Signal);
    host_check_signals();
    EXPECT_EQ(lastSignal, HostSignal::Termination);
    int status = 0;
    waitpid(child, &status, 0);
}

TEST_F(HostWait, BlockingKeyReadNoticesAnInterrupt)
{
    host_install_signals(record_signal);
    key_queue_push(KEY_ENTER);
    std::raise(SIGINT);
    EXPECT_EQ(key_read(), KEY_ENTER);   // the hook here returns; the shell's ends the program
    EXPECT_EQ(hookCalls, 1);
}

TEST(HostSignals, FaultSubcodesByMeaning)
{
    struct Case {
        int signo, code;
        HostSubcode expected;
    };
    const Case cases[] = {
        {SIGFPE, FPE_INTOVF, HostSubcode::IntOverflow},  {SIGFPE, FPE_INTDIV, HostSubcode::IntDivideByZero},
        {SIGFPE, FPE_FLTINV, HostSubcode::Invalid},      {SIGFPE, FPE_FLTDIV, HostSubcode::DivideByZero},
        {SIGFPE, FPE_FLTOVF, HostSubcode::Overflow},     {SIGFPE, FPE_FLTUND, HostSubcode::Underflow},
        {SIGFPE, FPE_FLTRES, HostSubcode::Unknown},      {SIGFPE, SI_USER, HostSubcode::Unknown},
        // SEGV_MAPERR shares its number with FPE_INTDIV, not its meaning.
        {SIGSEGV, SEGV_MAPERR, HostSubcode::Unknown},    {SIGILL, ILL_ILLOPC, HostSubcode::Unknown},
        {SIGINT, SI_USER, HostSubcode::Unknown},
    };
    // The signal number has to be looked at before the code, since codes of different signals
    // share numbers.
    for (const Case& c : cases) EXPECT_EQ(host_subcode_for(c.signo, c.code), c.expected) << c.signo << " " << c.code;
}

void print_and_return(HostSignal signal, HostSubcode subcode)
{
    std::fprintf(stderr, "hook %d %d\n", static_cast<int>(signal), static_cast<int>(subcode));
}

void fault_again(HostSignal, HostSubcode)
{
    std::fprintf(stderr, "first fault\n");
    // The second fault must end the process here; the "$" in the expected text fails the test if
    // "survived" is printed.
    std::raise(SIGSEGV);
    std::fprintf(stderr, "survived\n");
}

// A SIGFPE with the sub-code a real division by zero gives, on any machine.
void raise_fpe(int code)
{
    siginfo_t info{};
    info.si_signo = SIGFPE;
    info.si_code = code;
    // A plain raise would carry a code that names no arithmetic fault, so the signal is queued
    // with its own siginfo. The kernel lets a process send such a code only to itself.
    syscall(SYS_rt_tgsigqueueinfo, getpid(), gettid(), SIGFPE, &info);
}

TEST(HostSignalsDeathTest, FaultRunsTheHookInTheHandlerThenEnds)
{
    EXPECT_EXIT(
        {
            host_install_signals(print_and_return);
            raise_fpe(FPE_FLTDIV);
        },
        testing::ExitedWithCode(1), "hook 1 4");
    // The hook prints enum values as numbers, so reordering HostSignal or HostSubcode breaks these
    // texts: 4 is the segmentation fault and 0 the unknown sub-code.
    EXPECT_EXIT(
        {
            host_install_signals(print_and_return);
            std::raise(SIGSEGV);
        },
        testing::ExitedWithCode(1), "hook 4 0");
}

TEST(HostSignalsDeathTest, FaultInsideTheHookEndsAtOnce)
{
    EXPECT_EXIT(
        {
            host_install_signals(fault_again);
            std::raise(SIGABRT);
        },
        testing::ExitedWithCode(1), "first fault\n$");
}

}  // namespace
