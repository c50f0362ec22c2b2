// How the program ends when it must: start-up failures, signals and math errors.
#pragma once

#include "platform/host/host.h"

struct AppContext;

// Back to text mode, "Fatal error: MESSAGE" on the error stream, exit with status.
[[noreturn]] void fatal_exit(const char* message, int status);

// Installs the handlers for the six signals; they end the run through ctx.
void fatal_handlers_install(AppContext* ctx);

// The orderly end, then "signal NAME (SUBCODE)" on standard output, status 1.
[[noreturn]] void fatal_signal(HostSignal signal, HostSubcode subcode);

// A math-library error: the kind numbered as the math library does (1 domain,
// 2 singularity, 3 overflow, 4 underflow, 5 total and 6 partial loss of
// significance), the function's name and its two arguments.
struct MathError {
    int type;
    const char* name;
    double arg1, arg2;
};
// The orderly end, then "math error in NAME(A, B), type N", status 1.
[[noreturn]] void fatal_math_error(const MathError& error);

const char* signal_name(HostSignal signal);
const char* subcode_name(HostSignal signal, HostSubcode subcode);
