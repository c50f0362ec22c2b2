// The sentence intake: receiver bytes (or played-back log lines) become
// sentences, each checked, decoded, filtered, recorded and displayed.
#pragma once

struct AppContext;

// One non-blocking step: handles at most one complete line.
void intake_step(AppContext* ctx);

// The characters that complete a line: a line feed, or the '<' that ends TAIP messages.
constexpr const char* INTAKE_TERMINATORS = "\n<";
