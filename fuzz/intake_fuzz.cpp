// Receiver bytes through everything a sentence meets: the receive queue,
// the intake's line assembly, the checksum, every decoder (NMEA, TAIP and
// the sky model of modern receivers), the jump filter, the readouts, the
// recording and the refresh of the view the input chooses, live or played
// back from a log. The logs are streams in memory and the context lives
// from one input to the next, reset rather than rebuilt, so that an input
// costs what its sentences cost.
//
// Seeds: intake
// Dictionary: nmea
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "map/pcx_fixture.h"
#include "platform/host/keys.h"
#include "platform/screen/screen.h"
#include "platform/ui/screen_helpers.h"
#include "receiver/intake.h"
#include "receiver/nmea_checksum.h"
#include "receiver/source_queues.h"
#include "shell/readouts.h"
#include "shell/record/app_context.h"
#include "shell/record/settings.h"
#include "shell/tracking.h"
#include "shell/views.h"

namespace {

constexpr int VIEW_COUNT = 6;

// A live receiver that gives the input in chunks of a chosen size, then hangs up.
struct ChunkedReceiver {
    std::string bytes;
    // Index of the next byte to give; once it reaches the end of the bytes, the next read hangs
    // up.
    size_t at = 0;
    // Must be at least 1, or reads would return 0 for ever and the hang-up would never come.
    size_t chunk = 1;
};

// Gives the least of the room, the chunk and what is left, so sentences arrive split at odd
// places. Ten bytes in chunks of 4 come as 4, 4 and 2, then -1 with the reason.
long chunked_read(void* state, void* buffer, size_t size, std::string* reason)
{
    auto* r = static_cast<ChunkedReceiver*>(state);
    if (r->at >= r->bytes.size()) {
        if (reason) *reason = "hung up";
        return -1;
    }
    size_t n = std::min({size, r->chunk, r->bytes.size() - r->at});
    memcpy(buffer, r->bytes.data() + r->at, n);
    r->at += n;
    return static_cast<long>(n);
}
// Reports everything as written, so whatever is sent to the receiver is dropped without an error.
size_t swallow_write(void*, const void*, size_t size) { return size; }

AppContext* context()
{
    static AppContext* ctx = [] {
        auto* c = new AppContext;
        gfx_init(1);
        screen_metrics_take(c);
        c->settings.mapFile = fuzz_file("area.pcx");
        write_area_map(c->settings.mapFile);
        c->settings.initFile = "";
        c->settings.masterWaypointsFile = fuzz_file("master.way");
        c->settings.userWaypointsFile = fuzz_file("user.way");
        c->settings.logFile = fuzz_file("record.log");
        register_all_views(c);
        view_select(c, 0);
        return c;
    }();
    return ctx;
}

// A log the intake writes, held in memory; its text is read once it is closed.
struct MemoryLog {
    char* text = nullptr;
    size_t size = 0;
    FILE* open() { return open_memstream(&text, &size); }
    ~MemoryLog() { free(text); }
};

// Looks for the end mark inside the array only, where strlen would run past an unterminated text.
bool terminated(const char* text, size_t size) { return memchr(text, '\0', size) != nullptr; }

void check_state(const AppContext* ctx)
{
    const GpsFix& f = ctx->fix;
    FUZZ_CHECK(terminated(f.latitudeText, sizeof f.latitudeText));
    FUZZ_CHECK(terminated(f.longitudeText, sizeof f.longitudeText));
    FUZZ_CHECK(terminated(f.speedText, sizeof f.speedText));
    FUZZ_CHECK(terminated(f.altitudeText, sizeof f.altitudeText));
    FUZZ_CHECK(terminated(f.timeText, sizeof f.timeText));
    // Strictly below the end, so there is still room for one more character or the terminator.
    FUZZ_CHECK(ctx->line.write >= ctx->line.buffer && ctx->line.write < ctx->line.end);
    const SkyModel& sky = ctx->sky;
    FUZZ_CHECK(sky.inViewCount >= 0 && sky.inViewCount <= SKY_CAPACITY);
    for (int i = 0; i < sky.inViewCount; ++i) {
        const SkySatellite& s = sky.inView[i];
        FUZZ_CHECK(s.system < SKY_SYSTEMS);
        // The angles are checked only for a satellite marked as placed.
        if (s.placed) FUZZ_CHECK(s.elevation <= 90 && s.azimuth <= 360);
    }
    for (const SkyUsedList& used : sky.used) FUZZ_CHECK(used.count <= SKY_USED_MAX);
}

// The checksum against the plain definition, and the sentence text built on it.
void check_checksum(const std::string& body)
{
    // For the body "AB" this is 0x41 ^ 0x42 = 0x03, and the sentence text must be "$AB*03". The
    // tail's four bytes just hold the star, two digits and the terminator.
    uint8_t x = 0;
    for (char c : body) x ^= static_cast<uint8_t>(c);
    FUZZ_CHECK(nmea_checksum(body) == x);
    char tail[4];
    snprintf(tail, sizeof tail, "*%02X", x);
    const std::string text = nmea_sentence_text(body);
    FUZZ_CHECK(text == "$" + body + tail);
}

std::vector<std::string> text_lines(const char* text, size_t size)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < size) {
        const char* lf = static_cast<const char*>(memchr(text + start, '\n', size - start));
        const size_t end = lf ? static_cast<size_t>(lf - text) : size;
        lines.emplace_back(text + start, end - start);
        start = end + 1;
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AppContext* ctx = context();
    FuzzBytes in{data, size};
    const uint8_t mode = in.take();
    const uint8_t units = in.take();
    const int view = in.take() % VIEW_COUNT;
    const bool playback = mode & 0x80;
    ctx->fix = GpsFix{};
    ctx->sky = SkyModel{};
    ctx->decoded = DecoderReports{};
    ctx->line.write = ctx->line.buffer;
    ctx->line.end = ctx->line.buffer + sizeof ctx->line.buffer;
    ctx->line.overflow = false;
    ctx->logs.playbackLastTime = 0;
    ctx->settings.flags = static_cast<int16_t>(mode & 0x7F);
    ctx->settings.speedUnit = units % 3;
    ctx->settings.distanceUnit = (units / 3) % 3;
    ctx->settings.altitudeUnit = (units / 9) % 2;
    ctx->settings.timeScale = 32767;
    std::string bytes = in.rest();
    check_checksum(bytes.substr(0, 82));

    MemoryLog raw, record;
    ctx->logs.raw = raw.open();
    ctx->logs.rawName = "raw.log";
    if (!playback) ctx->logs.record = record.open();
    FUZZ_CHECK(ctx->logs.raw && (playback || ctx->logs.record));
    view_select(ctx, view);

    ChunkedReceiver receiver{bytes, 0, static_cast<size_t>(1 + units % 97)};
    if (playback) {
        ctx->logs.playback = fmemopen(bytes.data(), bytes.size(), "r");
        FUZZ_CHECK(ctx->logs.playback);
        tracking_toggle(ctx);
    } else {
        ReceiverSource source;
        source.name = "fuzz";
        source.state = &receiver;
        source.descriptor = [](void*) { return -1; };
        source.read = chunked_read;
        source.write = swallow_write;
        source.close = [](void*) {};
        ctx->receiver.queues = queues_open_source(source);
        ctx->running = 1;
    }

    const size_t limit = 4 * bytes.size() + 64;
    for (size_t step = 0; step < limit && ctx->receiver.queues; ++step) {
        // Playback paces its fixes by the log's times; a waiting key ends the wait.
        if (playback && !key_ready()) key_queue_push(KEY_SPACE);
        tracking_intake(ctx);
        check_state(ctx);
        if (!playback && queues_source_gone(ctx->receiver.queues, nullptr) &&
            !queues_line_waiting(ctx->receiver.queues, INTAKE_TERMINATORS) && receiver.at >= bytes.size() &&
            queues_received_count(ctx->receiver.queues) == 0)
            break;
    }
    // The last fix's pacing, too, ends at a waiting key rather than after
    // the log's gap in real time.
    if (!key_ready()) key_queue_push(KEY_SPACE);
    readouts_update(ctx);
    if (ctx->currentView->refresh) ctx->currentView->refresh(ctx);
    check_state(ctx);
    key_queue_clear();

    if (ctx->logs.raw) {
        fclose(ctx->logs.raw);
        ctx->logs.raw = nullptr;
        // Whatever the intake logged raw, it took from the receiver as it came.
        for (const std::string& line : text_lines(raw.text, raw.size))
            FUZZ_CHECK(bytes.find(line) != std::string::npos);
    }
    if (ctx->receiver.queues) tracking_toggle(ctx);
    if (ctx->receiver.queues) {
        queues_close(ctx->receiver.queues);
        ctx->receiver.queues = nullptr;
    }
    if (ctx->logs.playback) {
        fclose(ctx->logs.playback);
        ctx->logs.playback = nullptr;
    }
    if (ctx->logs.record) {
        fclose(ctx->logs.record);
        ctx->logs.record = nullptr;
    }
    ctx->running = 0;
    return 0;
}
