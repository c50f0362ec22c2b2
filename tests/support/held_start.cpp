/*
 * Keeps the program blocked in writing its initialisation file by leaving the receiver's side
 * unread. The file's exact size is the measure: the first bytes show that writing has begun, and
 * the full count shows that the program got through it.
 */
#include "support/held_start.h"

#include <unistd.h>

std::string held_init_file(const TempDir& dir)
{
    std::string init;
    init.reserve(HELD_INIT_BYTES);
    while (init.size() < HELD_INIT_BYTES) init += "$PXXX,init\r\n";
    // Cuts the last line: 21845 lines of 12 bytes make 262140, and 4 bytes of the next fill the
    // 262144.
    init.resize(HELD_INIT_BYTES);
    const std::string path = dir.file("held.ini");
    write_file(path, init);
    return path;
}

bool send_while_held_in_start(const FakeReceiver& receiver, const std::string& text)
{
    std::string first = receiver.receive(1, 20000);
    if (first.empty()) return false;
    send_all(receiver, text);
    // The first receive may have taken more than the one byte asked for, so only the remainder is
    // awaited.
    return first.size() + receiver.receive(HELD_INIT_BYTES - first.size(), 20000).size() == HELD_INIT_BYTES;
}

std::vector<std::string> wait_for_lines(const std::string& path, size_t count, int timeoutMs)
{
    std::vector<std::string> lines = read_lines(path);
    for (int waited = 0; lines.size() < count && waited < timeoutMs; waited += 20) {
        usleep(20 * 1000);
        lines = read_lines(path);
    }
    return lines;
}

void send_all(const FakeReceiver& receiver, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(receiver.master, text.data() + done, text.size() - done);
        if (n > 0) done += static_cast<size_t>(n);
        else usleep(1000);
    }
}

void feed_while_held_in_start(int, void* data)
{
    auto* f = static_cast<HeldFeed*>(data);
    f->held = send_while_held_in_start(*f->receiver, f->text);
    // Written for either outcome, so a script waiting for the file goes on after a short transfer
    // too.
    if (!f->doneFile.empty()) write_file(f->doneFile, f->held ? "whole\n" : "short\n");
}

std::string held_drained(const std::string& doneFile) { return "wait-until:file=" + doneFile + "\n"; }
