// The pointer queue and the mapping of window pixels and taps to screen
// clicks. Each pointer event remembers how many keys were queued before it,
// so that keys and pointer events are taken in the order they came.
#include "platform/host/pointer.h"

#include <algorithm>
#include <cstdlib>
#include <deque>

#include "platform/host/host_internal.h"
#include "platform/host/keys.h"
#include "platform/screen/screen.h"

namespace {
struct QueuedPointer {
    PointerEvent event;
    uint64_t keysBefore;   // keys pushed before this event
};
// The one pointer's events, pushed by the backends and the key script and
// taken by the loop through calls that take no handle.
std::deque<QueuedPointer> pointerQueue;
}  // namespace

void pointer_queue_push(const PointerEvent& event)
{
    pointerQueue.push_back({event, key_queue_pushed()});
}

void pointer_queue_clear() { pointerQueue.clear(); }

bool pointer_queue_waiting() { return !pointerQueue.empty(); }

bool pointer_due(PointerEvent* out)
{
    if (pointerQueue.empty() || pointerQueue.front().keysBefore > key_queue_taken()) return false;
    if (out) *out = pointerQueue.front().event;
    return true;
}

void pointer_drop_due()
{
    while (!pointerQueue.empty() && pointerQueue.front().keysBefore <= key_queue_taken()) pointerQueue.pop_front();
}

void pointer_pop() { pointerQueue.pop_front(); }

InputEvent input_read()
{
    for (;;) {
        const InputEvent in = input_read_unwatched();
        if (!input_watch_takes()) return in;
    }
}

InputEvent input_read_unwatched()
{
    for (;;) {
        host_check_signals();
        InputEvent in;
        if (key_ready()) {
            if (pointer_due(&in.pointer)) {
                pointer_pop();
                in.isPointer = true;
            } else {
                in.key = key_read_untaken();
            }
            return in;
        }
        // No source can give anything any more: key_read ends it as it ends a key loop.
        if (key_script_exhausted() || (host_backend() == HostBackend::None && !key_script_active())) {
            in.key = key_read_untaken();
            return in;
        }
        if (host_wait(-1, input_watch_wait_ms()) == WaitResult::Timeout) input_watch_idle();
    }
}

ScreenPlacement screen_placement(int outWidth, int outHeight)
{
    ScreenPlacement p;
    p.scale = std::max(1, std::min(outWidth / SCREEN_WIDTH, outHeight / SCREEN_HEIGHT));
    p.x = (outWidth - SCREEN_WIDTH * p.scale) / 2;
    p.y = (outHeight - SCREEN_HEIGHT * p.scale) / 2;
    return p;
}

bool screen_point_at(const ScreenPlacement& placement, double windowX, double windowY, int* x, int* y)
{
    const double sx = (windowX - placement.x) / placement.scale;
    const double sy = (windowY - placement.y) / placement.scale;
    if (sx < 0 || sy < 0 || sx >= SCREEN_WIDTH || sy >= SCREEN_HEIGHT) return false;
    *x = static_cast<int>(sx);
    *y = static_cast<int>(sy);
    return true;
}

PointerKind tap_kind(TapMemory* memory, int64_t nowMs, int x, int y)
{
    const bool second = memory->lastMs >= 0 && nowMs - memory->lastMs <= DOUBLE_TAP_MS &&
                        std::abs(x - memory->lastX) <= DOUBLE_TAP_PIXELS &&
                        std::abs(y - memory->lastY) <= DOUBLE_TAP_PIXELS;
    // A third tap starts a new pair, as a third click does.
    memory->lastMs = second ? -1 : nowMs;
    memory->lastX = x;
    memory->lastY = y;
    return second ? PointerKind::DoubleClick : PointerKind::Click;
}
