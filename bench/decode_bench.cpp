// Decoding speed as users meet it, beside gpsd's gpsdecode as a whole
// process on the same bytes (read from a file, its fastest case), in the
// same round, five rounds interleaved:
//   memory   the receive queue, intake, checksum, decoders, jump filter and
//            readouts fed from memory (the decode loop alone);
//   pty      the same loop as the main loop runs it (wait on the source's
//            descriptor while no whole line is queued, then one intake
//            step), over the real serial source opened on a pseudo-terminal
//            that a writer fills as fast as it takes bytes;
//   program  the real program, headless and tracking from that
//            pseudo-terminal, from the first byte written to its exit, on
//            its start-up screen: the Location view and the fix summary.
// Each of memory and pty runs once with nothing on the screen to draw (a
// view that shows no fix, the fix summary off) and once with the Location
// view and the fix summary drawn for every fix. Three inputs, as receivers
// write them: every capture of the test data repeated to about 300,000
// lines, the modern multi-constellation capture telit-pls83-w repeated as
// far, and rovan-sim's four-constellation stream (--gnss) over the demo
// voyage, repeated as far. Every run counts the lines that reached the
// checksum and fails unless that is the input's line count (the program's
// run ends by its key script once that many lines were handled, and fails
// if they are not within its time).
//
//   decode_bench [ROUNDS [INPUT [PATH]]]
//
// INPUT (all, modern, sim) and PATH (a run's name, e.g. "tcp source,
// nothing drawn") pick one input or one run, to profile it alone.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench_input.h"
#include "platform/host/host.h"
#include "platform/screen/screen.h"
#include "platform/ui/screen_helpers.h"
#include "receiver/intake.h"
#include "receiver/source_queues.h"
#include "shell/record/app_context.h"
#include "shell/tracking.h"
#include "shell/views.h"

namespace {
using Clock = std::chrono::steady_clock;

constexpr long ABOUT_LINES = 300000;
constexpr const char* MODERN_CAPTURE = "telit-pls83-w.log";

struct Input {
    std::string name;
    BenchInput text;
    long terminators = 0;   // the lines as the intake ends them: at '\n' or '<'
    std::string file;       // the same bytes on disk, for gpsdecode
};

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

[[noreturn]] void fail(const std::string& why)
{
    fprintf(stderr, "decode_bench: %s\n", why.c_str());
    exit(1);
}

// ---- In process -------------------------------------------------------------

// A receiver that has everything at once: each read takes as much as the
// receive queue has room for, then it is gone.
struct MemoryReceiver {
    const std::string* bytes;
    size_t at = 0;
};

long memory_read(void* state, void* buffer, size_t size, std::string* reason)
{
    auto* r = static_cast<MemoryReceiver*>(state);
    if (r->at >= r->bytes->size()) {
        *reason = "end of input";
        return -1;
    }
    const size_t n = std::min(size, r->bytes->size() - r->at);
    memcpy(buffer, r->bytes->data() + r->at, n);
    r->at += n;
    return static_cast<long>(n);
}
int no_descriptor(void*) { return -1; }
void no_close(void*) {}

AppContext ctx;

void context_start()
{
    if (!gfx_init(1)) fail("no headless screen");
    // The screen's metrics, as the program takes them at start.
    screen_metrics_take(&ctx);
    ctx.line.write = ctx.line.buffer;
    ctx.line.end = ctx.line.buffer + sizeof ctx.line.buffer;
    ctx.proximityArmed = 1;
    register_all_views(&ctx);
    view_select(&ctx, 0);
    if (strcmp(ctx.currentView->title, "Location") != 0)
        fail(std::string("the first view is ") + ctx.currentView->title + ", not Location");
}

// A view that shows nothing of the fix.
int16_t draw_nothing(AppContext*) { return 1; }
void refresh_nothing(AppContext*) {}
View hiddenView = [] {
    View v = {};
    strcpy(v.title, "nothing shown");
    v.draw = draw_nothing;
    v.refresh = refresh_nothing;
    return v;
}();

void screen_choose(bool shown)
{
    ctx.currentView = shown ? ctx.views : &hiddenView;
    ctx.fixSummaryOn = shown ? 1 : 0;
    ctx.running = 1;
    ctx.fix = GpsFix{};
    ctx.line.handled = 0;
    ctx.line.write = ctx.line.buffer;
}

// One pass over the input from memory; the seconds it took.
double memory_pass(const Input& input, bool shown)
{
    screen_choose(shown);
    MemoryReceiver receiver{&input.text.bytes};
    ReceiverSource source;
    source.kind = SourceKind::Serial;
    source.name = "memory";
    source.state = &receiver;
    source.descriptor = no_descriptor;
    source.read = memory_read;
    source.close = no_close;
    const auto start = Clock::now();
    ctx.receiver.queues = queues_open_source(source);
    for (;;) {
        const long before = ctx.line.handled;
        tracking_intake(&ctx);
        if (ctx.line.handled == before && queues_source_gone(ctx.receiver.queues, nullptr) &&
            queues_received_count(ctx.receiver.queues) == 0)
            break;
    }
    const double took = seconds_since(start);
    queues_close(ctx.receiver.queues);
    ctx.receiver.queues = nullptr;
    if (ctx.line.handled != input.terminators)
        fail("memory: " + std::to_string(ctx.line.handled) + " lines reached the checksum of the " +
             std::to_string(input.terminators) + " in the input");
    return took;
}

// ---- Through a pseudo-terminal ---------------------------------------------

struct Pty {
    int master = -1, slave = -1;
    std::string name;
    Pty()
    {
        char path[128];
        termios raw{};
        cfmakeraw(&raw);
        cfsetspeed(&raw, B9600);
        if (openpty(&master, &slave, path, &raw, nullptr) != 0) fail("no pseudo-terminal");
        name = path;
    }
    ~Pty()
    {
        close(master);
        if (slave >= 0) close(slave);
    }
};

// Writes all the bytes into the master as fast as it takes them.
void write_all(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = write(fd, bytes.data() + done, std::min<size_t>(65536, bytes.size() - done));
        if (put > 0) done += static_cast<size_t>(put);
        else if (errno != EINTR && errno != EAGAIN) fail(std::string("pty write: ") + strerror(errno));
    }
}

// A TCP server on loopback that gives one client the input and closes.
struct Server {
    int listener = -1;
    int port = 0;
    Server()
    {
        listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(listener, 1) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            fail(std::string("no loopback server: ") + strerror(errno));
        port = ntohs(address.sin_port);
    }
    ~Server() { close(listener); }
    std::string device() const { return "tcp://127.0.0.1:" + std::to_string(port); }
    int accept_one(int timeoutMs) const
    {
        pollfd p{listener, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) != 1) fail("no client came to the loopback server");
        return accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    }
};

void send_and_close(int fd, const std::string* bytes)
{
    write_all(fd, *bytes);
    close(fd);
}

// The main loop's receiver part: wait on the source's descriptor while no
// whole line is queued, then one intake step.
void receiver_loop(const Input& input)
{
    while (ctx.line.handled < input.terminators) {
        SourceQueues* port = ctx.receiver.queues;
        if (!queues_line_waiting(port, INTAKE_TERMINATORS) && host_wait(queues_fd(port), 2000) == WaitResult::Timeout)
            break;
        tracking_intake(&ctx);
    }
}

void check_handled(const char* path, const Input& input)
{
    if (ctx.line.handled != input.terminators)
        fail(std::string(path) + ": " + std::to_string(ctx.line.handled) + " lines reached the checksum of the " +
             std::to_string(input.terminators) + " in the input");
}

// The real serial source on a pseudo-terminal; the seconds from the first
// byte written to the last line handled.
double pty_pass(const Input& input, bool shown)
{
    screen_choose(shown);
    Pty pty;
    std::string reason;
    ctx.receiver.queues = queues_open(pty.name.c_str(), serial_line_from_control(0x0F), &reason);
    if (!ctx.receiver.queues) fail("can't open " + pty.name + ": " + reason);
    const auto start = Clock::now();
    std::thread writer(write_all, pty.master, std::cref(input.text.bytes));
    receiver_loop(input);
    const double took = seconds_since(start);
    writer.join();
    queues_close(ctx.receiver.queues);
    ctx.receiver.queues = nullptr;
    check_handled("pty", input);
    return took;
}

// The real TCP source on a loopback server; from the connection to the
// last line handled.
double tcp_pass(const Input& input, bool shown)
{
    screen_choose(shown);
    Server server;
    std::string reason;
    ctx.receiver.queues = queues_open(server.device().c_str(), SerialLine{}, &reason);
    if (!ctx.receiver.queues) fail("can't open " + server.device() + ": " + reason);
    // The connection is made at the first read, as at Start.
    char none;
    queues_read_line(ctx.receiver.queues, &none, 0, INTAKE_TERMINATORS);
    const int client = server.accept_one(10000);
    const auto start = Clock::now();
    std::thread writer(send_and_close, client, &input.text.bytes);
    receiver_loop(input);
    const double took = seconds_since(start);
    writer.join();
    queues_close(ctx.receiver.queues);
    ctx.receiver.queues = nullptr;
    check_handled("tcp", input);
    return took;
}

// The bytes alone through a pseudo-terminal, read as the receive queue
// reads them (at most its size at a time): what the line itself allows.
double pty_alone_pass(const Input& input)
{
    Pty pty;
    const auto start = Clock::now();
    std::thread writer(write_all, pty.master, std::cref(input.text.bytes));
    size_t got = 0;
    char buffer[QUEUE_RECEIVE_SIZE];
    while (got < input.text.bytes.size()) {
        const ssize_t n = read(pty.slave, buffer, sizeof buffer);
        if (n > 0) got += static_cast<size_t>(n);
        else if (n < 0 && errno != EINTR) fail(std::string("pty read: ") + strerror(errno));
    }
    const double took = seconds_since(start);
    writer.join();
    return took;
}

// The real program, headless, on its start-up screen (the Location view,
// the fix summary on), its receiver a pseudo-terminal or a loopback TCP
// server: from the first byte written to its exit.
double program_pass(const Input& input, bool overTcp)
{
    Pty pty;
    Server server;
    char dirTemplate[] = "/tmp/rovan-decode-bench-XXXXXX";
    if (!mkdtemp(dirTemplate)) fail("no temporary folder");
    const std::string dir = dirTemplate;
    // The init file tells when the program has the line open and flushed:
    // it sends it right after.
    std::ofstream(dir + "/bench.ini") << "$PBENCH\r\n";
    std::ofstream(dir + "/rovan.cfg") << "[files]\nInit=" << dir << "/bench.ini\n[comm]\nCom1Device="
                                      << (overTcp ? server.device() : pty.name) << "\nControl=15\n";
    std::ofstream(dir + "/keys.txt") << "F9\nwait-until:lines=" << input.terminators << ",timeout=120\n";
    const pid_t pid = fork();
    if (pid == 0) {
        close(pty.master);
        close(pty.slave);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        setenv("HOME", dir.c_str(), 1);
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        const std::string config = dir + "/rovan.cfg", keys = dir + "/keys.txt";
        execl(ROVAN_BENCH_BINARY, "rovan", "--headless", "--config", config.c_str(), "--keys", keys.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pty.slave);
    pty.slave = -1;
    int fd = pty.master;
    if (overTcp) {
        fd = server.accept_one(30000);
    } else {
        // Until the program opens its end the master reads as hung up.
        char sent[64];
        const auto opening = Clock::now();
        while (read(pty.master, sent, sizeof sent) <= 0) {
            if (seconds_since(opening) > 30) fail("the program never opened " + pty.name);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    const auto start = Clock::now();
    std::thread writer(write_all, fd, std::cref(input.text.bytes));
    int status = 0;
    waitpid(pid, &status, 0);
    const double took = seconds_since(start);
    writer.join();
    if (overTcp) close(fd);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail("the program did not handle the " + std::to_string(input.terminators) + " lines (status " +
             std::to_string(status) + ")");
    return took;
}

// ---- The anchor -------------------------------------------------------------

double gpsdecode_pass(const Input& input)
{
    const auto start = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        int in = open(input.file.c_str(), O_RDONLY), out = open("/dev/null", O_WRONLY);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        execlp("gpsdecode", "gpsdecode", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double took = seconds_since(start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("gpsdecode failed (Debian package gpsd-clients)");
    return took;
}

// ---- Inputs -----------------------------------------------------------------

BenchInput simulator_stream()
{
    const std::string sim = std::filesystem::path(ROVAN_BENCH_BINARY).parent_path() / "rovan-sim";
    const std::string route = std::string(ROVAN_BENCH_CAPTURES) + "/../../../tools/demo/list.way";
    const std::string command = sim + " --gnss --start 2025-06-01T12:00:00 " + route;
    FILE* out = popen(command.c_str(), "r");
    if (!out) fail("can't run " + command);
    BenchInput once;
    char buf[65536];
    for (size_t n; (n = fread(buf, 1, sizeof buf, out)) > 0;) once.bytes.append(buf, n);
    if (pclose(out) != 0 || once.bytes.empty()) fail(command + " failed");
    once.lines = static_cast<long>(std::count(once.bytes.begin(), once.bytes.end(), '\n'));
    return once;
}

Input make_input(const std::string& name)
{
    Input input;
    input.name = name;
    const BenchInput once = name == "sim"      ? simulator_stream()
                            : name == "modern" ? bench_captures(ROVAN_BENCH_CAPTURES, MODERN_CAPTURE)
                                               : bench_captures(ROVAN_BENCH_CAPTURES);
    input.text = bench_repeated(once, ABOUT_LINES);
    if (input.text.lines == 0) fail("no input for " + name + " in " + ROVAN_BENCH_CAPTURES);
    input.terminators = static_cast<long>(std::count(input.text.bytes.begin(), input.text.bytes.end(), '\n') +
                                          std::count(input.text.bytes.begin(), input.text.bytes.end(), '<'));
    char path[] = "/tmp/rovan-decode-bench-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0 || write(fd, input.text.bytes.data(), input.text.bytes.size()) !=
                      static_cast<ssize_t>(input.text.bytes.size()))
        fail(std::string("can't write ") + path);
    close(fd);
    input.file = path;
    return input;
}

struct Figure {
    std::vector<double> ratios, linesPerSecond;
};

void print_figure(const Input& input, const char* what, const Figure& f)
{
    std::vector<double> r = f.ratios, l = f.linesPerSecond;
    std::sort(r.begin(), r.end());
    std::sort(l.begin(), l.end());
    printf("%-7s %-40s %10.0f %7.2fx  (%5.2f-%5.2fx)\n", input.name.c_str(), what, l[l.size() / 2], r[r.size() / 2],
           r.front(), r.back());
}
}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    context_start();
    std::vector<Input> inputs;
    const std::string onlyInput = argc > 2 ? argv[2] : "", onlyPath = argc > 3 ? argv[3] : "";
    for (const char* name : {"all", "modern", "sim"})
        if (onlyInput.empty() || onlyInput == name) inputs.push_back(make_input(name));
    if (inputs.empty()) fail("no input named " + onlyInput + " (all, modern, sim)");

    const char* runs[] = {"memory, nothing drawn",
                          "memory, Location view and summary",
                          "tcp source, nothing drawn",
                          "tcp source, Location view and summary",
                          "program over tcp (Location view, summary)",
                          "pty source, nothing drawn",
                          "program over pty (Location view, summary)",
                          "pty alone: the bytes read, no decoding"};
    std::map<std::string, std::map<std::string, Figure>> figures;
    std::map<std::string, std::vector<double>> anchor;
    for (int round = 0; round < rounds; ++round) {
        for (const Input& input : inputs) {
            const double theirs = gpsdecode_pass(input);
            anchor[input.name].push_back(input.terminators / theirs);
            const std::function<double()> passes[] = {
                [&] { return memory_pass(input, false); }, [&] { return memory_pass(input, true); },
                [&] { return tcp_pass(input, false); },    [&] { return tcp_pass(input, true); },
                [&] { return program_pass(input, true); }, [&] { return pty_pass(input, false); },
                [&] { return program_pass(input, false); }, [&] { return pty_alone_pass(input); }};
            for (size_t i = 0; i < std::size(runs); ++i) {
                if (!onlyPath.empty() && onlyPath != runs[i]) continue;
                const double ours = passes[i]();
                Figure& f = figures[input.name][runs[i]];
                f.ratios.push_back(theirs / ours);
                f.linesPerSecond.push_back(input.terminators / ours);
            }
        }
    }
    printf("%-7s %-40s %10s %8s  %s\n", "input", "path, screen", "lines/s", "ratio", "(range)");
    for (const Input& input : inputs) {
        std::vector<double> a = anchor[input.name];
        std::sort(a.begin(), a.end());
        printf("%-7s %-40s %10.0f   (%ld lines)\n", input.name.c_str(), "gpsdecode, from a file", a[a.size() / 2],
               input.terminators);
        for (const char* run : runs)
            if (onlyPath.empty() || onlyPath == run) print_figure(input, run, figures[input.name][run]);
        unlink(input.file.c_str());
    }
    printf("(medians of %d interleaved rounds; ratio = gpsdecode's time / rovan's in the same round;\n"
           " goals: at least 12x with nothing drawn, 10x drawn; minmea has no Debian package and is left out)\n",
           rounds);
    return 0;
}
