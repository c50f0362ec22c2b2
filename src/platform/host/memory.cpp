/*
 * Turns a failed allocation into process exit, so callers need no null test; mem_free releases
 * what the others return.
 */
#include "platform/host/memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unistd.h>

void mem_out_of_memory()
{
    static const char message[] = "PalMemFail: Out of memory !\n";
    // write(2) needs no memory, unlike a buffered stream.
    ssize_t ignored = write(STDERR_FILENO, message, sizeof message - 1);
    (void)ignored;
    // Skips exit handlers and stream flushing, which might allocate again.
    _exit(99);
}

void* mem_alloc(size_t size)
{
    // malloc(0) may return null, which the check below would take for exhaustion.
    void* p = std::malloc(size ? size : 1);
    if (!p) mem_out_of_memory();
    return p;
}

void* mem_calloc(size_t count, size_t size)
{
    void* p = std::calloc(count ? count : 1, size ? size : 1);
    if (!p) mem_out_of_memory();
    return p;
}

char* mem_strdup(const char* text)
{
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(mem_alloc(n));
    std::memcpy(copy, text, n);
    return copy;
}

void mem_free(void* p) { std::free(p); }

// operator new retries whenever its handler returns, so this one must not.
void mem_install_hook() { std::set_new_handler(mem_out_of_memory); }
