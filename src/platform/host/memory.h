// The platform allocator. Every allocation failure, also one inside the
// standard library, ends the program through the out-of-memory hook.
#pragma once

#include <cstddef>

void* mem_alloc(size_t size);
void* mem_calloc(size_t count, size_t size);
char* mem_strdup(const char* text);
void mem_free(void* p);

// Installs the hook for operator new as well; called once at start-up.
void mem_install_hook();
// The hook: "PalMemFail: Out of memory !" on the error stream, status 99.
[[noreturn]] void mem_out_of_memory();
