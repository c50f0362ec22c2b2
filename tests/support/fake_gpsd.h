// A gpsd of the test's own on loopback: it greets a client as gpsd does,
// answers its watch for NMEA and then runs the test's `serve` on the
// connection until the test ends. One client at a time.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

struct FakeGpsd {
    int listener = -1;
    int port = 0;
    std::atomic<bool> stop{false};
    std::atomic<bool> watched{false};   // a client asked for NMEA
    std::atomic<size_t> sent{0};        // bytes sent after the watch
    std::function<void(FakeGpsd*, int)> serve;
    std::thread thread;

    explicit FakeGpsd(std::function<void(FakeGpsd*, int)> serving);
    ~FakeGpsd();
    bool send_text(int client, const std::string& text);
    void run();
};
