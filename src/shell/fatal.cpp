/*
 * Ends the process when it cannot go on. fatal_exit closes the screen and the host, then leaves
 * with the caller's status. The signal and maths handlers instead run the orderly shutdown on the
 * record that fatal_handlers_install stored, print the cause and leave with status 1. Before that
 * call the record is null and they skip the shutdown.
 */
#include "shell/fatal.h"

#include <cstdio>
#include <cstdlib>

#include "platform/screen/screen.h"
#include "shell/app.h"

namespace {
// The record the fatal handlers end with. They run from a signal hook, which
// is called with no data of its own, so the record is reached from here.
AppContext* fatalContext = nullptr;

struct SignalName {
    HostSignal signal;
    const char* name;
};
const SignalName SIGNAL_NAMES[] = {
    {HostSignal::Abort, "SIGABRT"},
    {HostSignal::FloatingPoint, "SIGFPE"},
    {HostSignal::IllegalInstruction, "SIGILL"},
    {HostSignal::Interrupt, "SIGINT"},
    {HostSignal::SegmentViolation, "SIGSEGV"},
    {HostSignal::Termination, "SIGTERM"},
    {HostSignal::Hangup, "SIGHUP"},
};

struct SubcodeName {
    HostSubcode subcode;
    const char* name;
};
const SubcodeName SUBCODE_NAMES[] = {
    {HostSubcode::IntOverflow, "FPE_INTOVFLOW"},  {HostSubcode::IntDivideByZero, "FPE_INTDIV0"},
    {HostSubcode::Invalid, "FPE_INVALID"},        {HostSubcode::DivideByZero, "FPE_ZERODIVIDE"},
    {HostSubcode::Overflow, "FPE_OVERFLOW"},      {HostSubcode::Underflow, "FPE_UNDERFLOW"},
};
}  // namespace

void fatal_exit(const char* message, int status)
{
    gfx_shutdown(1);
    host_stop();
    fprintf(stderr, "Fatal error: %s\n", message);
    exit(status);
}

const char* signal_name(HostSignal signal)
{
    for (const auto& entry : SIGNAL_NAMES)
        if (entry.signal == signal) return entry.name;
    return "UNKNOWN";
}

const char* subcode_name(HostSignal signal, HostSubcode subcode)
{
    // Other signals give UNKNOWN whatever their subcode: FloatingPoint with IntDivideByZero gives
    // FPE_INTDIV0, Termination with the same subcode does not.
    bool hasSubcode = signal == HostSignal::FloatingPoint || signal == HostSignal::SegmentViolation ||
                      signal == HostSignal::IllegalInstruction;
    if (hasSubcode)
        for (const auto& entry : SUBCODE_NAMES)
            if (entry.subcode == subcode) return entry.name;
    return "UNKNOWN";
}

void fatal_signal(HostSignal signal, HostSubcode subcode)
{
    // The 0 makes shutdown return; non-zero would end the process with status 0 before the signal
    // is printed.
    if (fatalContext) shutdown(fatalContext, 0);
    printf("signal %s (%s)\n", signal_name(signal), subcode_name(signal, subcode));
    // _Exit does not flush stdio buffers, so without this the line could be lost.
    fflush(stdout);
    _Exit(1);
}

void fatal_math_error(const MathError& error)
{
    if (fatalContext) shutdown(fatalContext, 0);
    printf("math error in %s(%f, %f), type %d\n", error.name, error.arg1, error.arg2, error.type);
    fflush(stdout);
    _Exit(1);
}

void fatal_handlers_install(AppContext* ctx)
{
    // Set before the hook is installed, so a signal arriving at once finds the record.
    fatalContext = ctx;
    host_install_signals(fatal_signal);
}
