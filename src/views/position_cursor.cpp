// The position marker. The graphics cursor keeps its own copy of a defined
// shape, so a shifted copy is built, defined and dropped at once; this
// module only remembers which shape is current and whether the cursor holds
// a shifted copy, so that the plain shape is defined again once, when the
// position moves away from the edge.
#include "views/position_cursor.h"

#include <cstdio>

#include "platform/files/file_checks.h"
#include "platform/ui/screen_helpers.h"
#include "shell/record/app_context.h"

namespace {
constexpr int ICON_WIDTH = 44;
constexpr int ICON_HEIGHT = 32;
constexpr size_t ICON_HEADER = 8;
constexpr size_t ICON_ROW_BYTES = (ICON_WIDTH + 7) / 8;

// Screen mask and cursor mask of rows 0 to 14; row 15 is transparent. A
// disc 15 pixels across: black rim, black upper-left and lower-right
// quarters, a transparent centre pixel.
constexpr uint16_t BUILTIN_ROWS[15][2] = {
    {0xFC7F, 0x0380}, {0xF01F, 0x0F60}, {0xC007, 0x3F18}, {0xC007, 0x3F08}, {0x8003, 0x7F04},
    {0x8003, 0x7F04}, {0x0001, 0xFF02}, {0x0101, 0xFEFE}, {0x0001, 0x81FE}, {0x8003, 0x41FC},
    {0x8003, 0x41FC}, {0xC007, 0x21F8}, {0xC007, 0x31F8}, {0xF01F, 0x0DE0}, {0xFC7F, 0x0380},
};

// What was defined in the screen's one graphics cursor this run. The cursor
// service cannot be read back, and the shape it holds outlives any view's
// visit, so this mirrors that single cursor rather than a view's record.
struct CursorModule {
    CursorShape current;
    bool haveCurrent = false;
    bool shifted = false;       // the cursor holds a shifted copy
    bool initialised = false;   // the cursor service was set up in this run
};
CursorModule module;

CursorShape transparent_shape()
{
    CursorShape s;
    s.hotX = 7;
    s.hotY = 7;
    for (uint16_t& row : s.screenMask) row = 0xFFFF;
    return s;
}

uint16_t word_le(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

bool read_whole_file(const std::string& path, std::vector<uint8_t>* out)
{
    FILE* f = file_open_regular(path, "rb");
    if (!f) return false;
    uint8_t buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out->insert(out->end(), buf, buf + n);
    bool ok = !ferror(f);
    fclose(f);
    return ok;
}

// The shift along one axis that keeps the cell [c, c + 15] within
// [low, high]; c is moved to the edge it crossed.
int edge_shift(int32_t* c, int32_t low, int32_t high)
{
    if (*c < low) {
        int shift = static_cast<int>(*c - low);
        *c = low;
        return shift;
    }
    if (*c + 15 > high) {
        int shift = static_cast<int>(*c + 15 - high);
        *c -= shift;
        return shift;
    }
    return 0;
}
}  // namespace

CursorShape cursor_builtin_shape()
{
    CursorShape s = transparent_shape();
    for (int row = 0; row < 15; ++row) {
        s.screenMask[row] = BUILTIN_ROWS[row][0];
        s.cursorMask[row] = BUILTIN_ROWS[row][1];
    }
    return s;
}

bool cursor_shape_from_icon(const std::vector<uint8_t>& file, CursorShape* shape)
{
    if (file.size() < ICON_HEADER + ICON_HEIGHT * ICON_ROW_BYTES) return false;
    if (word_le(file, 4) != ICON_WIDTH || word_le(file, 6) != ICON_HEIGHT) return false;
    *shape = transparent_shape();
    // The icon's first 16 rows are the screen mask, the next 16 the cursor mask.
    auto row_bits = [&](int row) {
        const size_t at = ICON_HEADER + static_cast<size_t>(row) * ICON_ROW_BYTES;
        return static_cast<uint16_t>(file[at] << 8 | file[at + 1]);
    };
    for (int row = 0; row < 16; ++row) {
        shape->screenMask[row] = row_bits(row);
        shape->cursorMask[row] = row_bits(16 + row);
    }
    return true;
}

void cursor_setup(AppContext* ctx)
{
    if (!module.initialised) {
        cursor_state_set(CURSOR_DEFINE);   // the service installs its own shape first
        module.initialised = true;
    }
    module.current = cursor_builtin_shape();
    const std::string& icon = ctx->settings.cursorFile;
    std::vector<uint8_t> file;
    CursorShape loaded;
    if (!icon.empty() && read_whole_file(icon, &file) && cursor_shape_from_icon(file, &loaded)) module.current = loaded;
    module.haveCurrent = true;
    gfx_cursor_service(CURSOR_DEFINE, &module.current);
    module.shifted = false;
    cursor_state_set(CURSOR_SETUP);
    cursor_state_set(CURSOR_SHOW);
    cursor_move(0, 0);
}

CursorShape cursor_shifted_shape(const CursorShape& shape, int dx, int dy)
{
    CursorShape s = transparent_shape();
    for (int row = 0; row < 16; ++row) {
        int from = row - dy;
        if (from < 0 || from > 15 || dx > 15 || dx < -15) continue;   // shifted out of the cell
        uint32_t screen = shape.screenMask[from], cursor = shape.cursorMask[from];
        if (dx > 0) {
            screen = (screen >> dx) | (0xFFFFu << (16 - dx));
            cursor >>= dx;
        } else if (dx < 0) {
            screen = (screen << -dx) | ((1u << -dx) - 1);
            cursor <<= -dx;
        }
        s.screenMask[row] = static_cast<uint16_t>(screen);
        s.cursorMask[row] = static_cast<uint16_t>(cursor);
    }
    return s;
}

void cursor_define_shifted(const CursorShape& shape, int dx, int dy)
{
    CursorShape copy = cursor_shifted_shape(shape, dx, dy);
    int saved = cursor_state_set(CURSOR_HIDE);
    gfx_cursor_service(CURSOR_DEFINE, &copy);
    cursor_state_set(saved);
}

void cursor_place(const MapPlacement& p, const MapWindow& w)
{
    if (!module.haveCurrent) {
        module.current = cursor_builtin_shape();
        module.haveCurrent = true;
    }
    int32_t cx = p.x - p.originX + w.x - 7;
    int32_t cy = p.y - p.originY + w.y - 7;
    int dx = edge_shift(&cx, w.x, w.x + w.width - 1);
    int dy = edge_shift(&cy, w.y, w.y + w.height - 1);
    if (dx != 0 || dy != 0) {
        cursor_define_shifted(module.current, dx, dy);
        module.shifted = true;
    } else if (module.shifted) {
        int saved = cursor_state_set(CURSOR_HIDE);
        gfx_cursor_service(CURSOR_DEFINE, &module.current);
        cursor_state_set(saved);
        module.shifted = false;
    }
    cursor_move(static_cast<int>(cx), static_cast<int>(cy));
}
