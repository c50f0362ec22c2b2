// The graphics cursor: a 16 x 16 sprite that is never drawn into the
// framebuffer, only composited over it when the screen is shown or captured,
// so moving it never disturbs what the program drew.
#include "platform/screen/screen.h"

#include <cstring>

namespace {
// A cross-hair with its hot spot on pixel (7, 7): black arms with a white
// halo, so it reads on a white screen and on a black map alike, and a
// transparent centre that leaves the position's own pixel visible.
constexpr CursorShape crosshair_shape()
{
    CursorShape s;
    s.hotX = 7;
    s.hotY = 7;
    for (int row = 0; row < 16; ++row) s.screenMask[row] = 0xFFFF;
    auto paint = [&s](int x, int y, bool black) {
        uint16_t bit = static_cast<uint16_t>(0x8000 >> x);
        s.screenMask[y] = static_cast<uint16_t>(s.screenMask[y] & ~bit);
        if (black) s.cursorMask[y] = static_cast<uint16_t>(s.cursorMask[y] | bit);
        else s.cursorMask[y] = static_cast<uint16_t>(s.cursorMask[y] & ~bit);
    };
    // Halo first, the arms over it.
    for (int i = 0; i <= 14; ++i) {
        if (i >= 6 && i <= 8) continue;
        for (int d = -1; d <= 1; ++d) {
            paint(7 + d, i, false);
            paint(i, 7 + d, false);
        }
    }
    for (int i = 1; i <= 13; ++i) {
        if (i >= 6 && i <= 8) continue;
        paint(7, i, true);
        paint(i, 7, true);
    }
    return s;
}

constexpr CursorShape DEFAULT_SHAPE = crosshair_shape();

// The palmtop has one graphics cursor; this is its state.
struct CursorState {
    CursorShape shape;
    bool defined = false;   // a shape has been installed since the last reset
    bool visible = false;
    int x = 0, y = 0;       // top-left corner of the cell
};
// The one screen has one graphics cursor, driven through calls that take no
// handle: this is its state.
CursorState cursor;

// The service installs its own shape before anything needs one.
void ensure_shape()
{
    if (cursor.defined) return;
    cursor.shape = DEFAULT_SHAPE;
    cursor.defined = true;
}
}  // namespace

void gfx_cursor_reset() { cursor = CursorState{}; }

void gfx_cursor_service(int code, const CursorShape* shape, int x, int y)
{
    switch (code) {
    case CURSOR_DEFINE:
        // A definition without a shape keeps whatever is installed.
        ensure_shape();
        if (shape) cursor.shape = *shape;
        break;
    case CURSOR_INIT:
        cursor.shape = DEFAULT_SHAPE;
        cursor.defined = true;
        break;
    case CURSOR_MOVE:
        cursor.x = x;
        cursor.y = y;
        break;
    case CURSOR_SETUP: ensure_shape(); break;
    case CURSOR_SHOW:
        ensure_shape();
        cursor.visible = true;
        break;
    case CURSOR_HIDE: cursor.visible = false; break;
    default: break;   // e.g. the state 0 given back before any cursor call
    }
}

bool gfx_cursor_visible() { return cursor.visible; }

std::vector<uint8_t> gfx_composited()
{
    const uint8_t* fb = gfx_framebuffer();
    std::vector<uint8_t> shown(fb, fb + SCREEN_WIDTH * SCREEN_HEIGHT);
    if (!cursor.visible) return shown;
    for (int row = 0; row < 16; ++row) {
        long long y = static_cast<long long>(cursor.y) + row;   // any int position is safe
        if (y < 0 || y >= SCREEN_HEIGHT) continue;
        for (int col = 0; col < 16; ++col) {
            long long x = static_cast<long long>(cursor.x) + col;
            if (x < 0 || x >= SCREEN_WIDTH) continue;
            uint16_t bit = static_cast<uint16_t>(0x8000 >> col);
            uint8_t& p = shown[static_cast<size_t>(y * SCREEN_WIDTH + x)];
            if (!(cursor.shape.screenMask[row] & bit)) p = 0;
            if (cursor.shape.cursorMask[row] & bit) p ^= 1;
        }
    }
    return shown;
}
