/*
 * Plays the server side of a gpsd connection on a thread of its own. The constructor binds a
 * loopback socket and starts that thread, which takes clients in turn: greeting, wait for the
 * watch request, then the test's callback on the open connection. The atomics are what the two
 * threads share: `stop` ends the loops, `watched` and `sent` tell the test how far a client has
 * come.
 */
#include "support/fake_gpsd.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

FakeGpsd::FakeGpsd(std::function<void(FakeGpsd*, int)> serving) : serve(std::move(serving))
{
    listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The address asks for port 0, so the kernel picks a free one and getsockname reads it back.
    // On failure `port` stays 0 and no thread starts.
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 4) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    port = ntohs(address.sin_port);
    thread = std::thread([this] { run(); });
}

FakeGpsd::~FakeGpsd()
{
    stop = true;
    // Wakes a thread blocked in accept4, which then returns an error and ends run(). The
    // descriptor is closed only after the join, so the thread never uses a closed one.
    shutdown(listener, SHUT_RDWR);
    if (thread.joinable()) thread.join();
    close(listener);
}

bool FakeGpsd::send_text(int client, const std::string& text)
{
    size_t done = 0;
    while (done < text.size() && !stop) {
        const ssize_t n = send(client, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
        if (watched) sent += static_cast<size_t>(n);
    }
    return done == text.size();
}

void FakeGpsd::run()
{
    while (!stop) {
        const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return;
        timeval tick{0, 100 * 1000};   // the test's end is seen while waiting for the watch
        setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &tick, sizeof tick);
        send_text(client, "{\"class\":\"VERSION\",\"release\":\"3.22\",\"rev\":\"3.22\",\"proto_major\":3,"
                          "\"proto_minor\":14}\n");
        std::string asked;
        char bytes[512];
        // The request may arrive in pieces, so they are gathered. A receive timeout gives a
        // negative count and merely leads to another look at `stop`.
        while (!stop && asked.find("?WATCH=") == std::string::npos) {
            const ssize_t n = recv(client, bytes, sizeof bytes, 0);
            if (n == 0) break;
            if (n > 0) asked.append(bytes, static_cast<size_t>(n));
        }
        if (asked.find("\"nmea\":true") != std::string::npos) {
            send_text(client, "{\"class\":\"DEVICES\",\"devices\":[{\"class\":\"DEVICE\",\"path\":\"/dev/ttyUSB0\"}]}\n"
                              "{\"class\":\"WATCH\",\"enable\":true,\"json\":false,\"nmea\":true}\n");
            // Set after the greeting and the two reports, so `sent` counts from the first byte
            // `serve` sends.
            watched = true;
            serve(this, client);
        }
        close(client);
    }
}
