// Signals. Ctrl+C, a termination request and a hang-up (the terminal or the
// SSH session closed) are only recorded (and wake any
// wait through a self-pipe): the orderly end then runs on the program's own
// flow. Faults cannot wait: their hook runs in the handler, once.
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "platform/files/file_replace.h"
#include "platform/host/host_internal.h"

namespace {

// In the order they are installed.
constexpr int kHandledSignals[] = {SIGABRT, SIGFPE, SIGILL, SIGINT, SIGSEGV, SIGTERM, SIGHUP};

// Signals that ask the program to end: recorded, and acted on by the loop.
bool is_request(int signo) { return signo == SIGINT || signo == SIGTERM || signo == SIGHUP; }

// What the handlers and the loop share. A signal handler is called with no
// data of its own, so it can reach only a static: this is the one.
struct SignalState {
    HostSignalHook signalHook = nullptr;
    int wakePipe[2] = {-1, -1};
    volatile sig_atomic_t pendingSignal = 0;
    volatile sig_atomic_t inFault = 0;
    bool installed = false;
    std::array<struct sigaction, std::size(kHandledSignals)> previousActions{};
    // A stack overflow is a segment violation too; its handler needs a stack
    // of its own to run on.
    alignas(16) char faultStack[64 * 1024];
};
SignalState signals;

void on_signal(int signo, siginfo_t* info, void*)
{
    if (is_request(signo)) {
        const int savedErrno = errno;
        signals.pendingSignal = signo;
        if (signals.wakePipe[1] >= 0) {
            const char byte = 's';
            ssize_t ignored = write(signals.wakePipe[1], &byte, 1);
            (void)ignored;
        }
        errno = savedErrno;
        return;
    }
    // A second fault while the orderly end runs: give up at once. A file
    // being written when the fault struck is no file to keep.
    file_replace_remove_temporaries();
    if (signals.inFault) _exit(1);
    signals.inFault = 1;
    if (signals.signalHook)
        signals.signalHook(host_signal_for(signo), host_subcode_for(signo, info ? info->si_code : 0));
    // Returning would run the faulting instruction again.
    _exit(1);
}

void open_wake_pipe()
{
    if (signals.wakePipe[0] >= 0) return;
    if (pipe(signals.wakePipe) != 0) {
        signals.wakePipe[0] = signals.wakePipe[1] = -1;
        return;
    }
    for (int fd : signals.wakePipe) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
}

}  // namespace

HostSignal host_signal_for(int signo)
{
    switch (signo) {
    case SIGABRT: return HostSignal::Abort;
    case SIGFPE: return HostSignal::FloatingPoint;
    case SIGILL: return HostSignal::IllegalInstruction;
    case SIGINT: return HostSignal::Interrupt;
    case SIGSEGV: return HostSignal::SegmentViolation;
    case SIGHUP: return HostSignal::Hangup;
    default: return HostSignal::Termination;
    }
}

HostSubcode host_subcode_for(int signo, int siCode)
{
    // Only the arithmetic faults carry a sub-code with a meaning to report.
    if (signo != SIGFPE) return HostSubcode::Unknown;
    switch (siCode) {
    case FPE_INTOVF: return HostSubcode::IntOverflow;
    case FPE_INTDIV: return HostSubcode::IntDivideByZero;
    case FPE_FLTINV: return HostSubcode::Invalid;
    case FPE_FLTDIV: return HostSubcode::DivideByZero;
    case FPE_FLTOVF: return HostSubcode::Overflow;
    case FPE_FLTUND: return HostSubcode::Underflow;
    default: return HostSubcode::Unknown;
    }
}

void host_install_signals(HostSignalHook hook)
{
    open_wake_pipe();
    signals.signalHook = hook;
    signals.inFault = 0;

    stack_t altStack{};
    altStack.ss_sp = signals.faultStack;
    altStack.ss_size = sizeof signals.faultStack;
    sigaltstack(&altStack, nullptr);

    for (size_t i = 0; i < std::size(kHandledSignals); ++i) {
        const int signo = kHandledSignals[i];
        struct sigaction action {};
        action.sa_sigaction = on_signal;
        sigemptyset(&action.sa_mask);
        if (is_request(signo))
            action.sa_flags = SA_SIGINFO | SA_RESTART;
        else
            // NODEFER lets a fault inside the hook reach the re-entry guard
            // instead of killing the process with the signal.
            action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
        sigaction(signo, &action, signals.installed ? nullptr : &signals.previousActions[i]);
    }
    // A reader of the fix summaries that goes away must not end the program
    // before it has saved its settings: the write fails instead.
    signal(SIGPIPE, SIG_IGN);
    signals.installed = true;
}

void host_uninstall_signals()
{
    if (!signals.installed) return;
    for (size_t i = 0; i < std::size(kHandledSignals); ++i)
        sigaction(kHandledSignals[i], &signals.previousActions[i], nullptr);
    signals.installed = false;
    signals.signalHook = nullptr;
    signals.pendingSignal = 0;
    signal_drain_wake();
}

int signal_wake_fd() { return signals.wakePipe[0]; }

void signal_drain_wake()
{
    if (signals.wakePipe[0] < 0) return;
    char buffer[64];
    while (read(signals.wakePipe[0], buffer, sizeof buffer) > 0) {
    }
}

bool signal_pending() { return signals.pendingSignal != 0; }

void host_check_signals()
{
    // The handler records the signal before it writes the wake-up byte: with
    // none recorded the pipe is empty, and the loop's every pass need not ask.
    const int signo = signals.pendingSignal;
    if (signo == 0) return;
    signal_drain_wake();
    signals.pendingSignal = 0;
    if (signals.signalHook) signals.signalHook(host_signal_for(signo), HostSubcode::Unknown);
}
