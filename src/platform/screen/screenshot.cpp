// Screenshots of the screen as shown (cursor included): PNG for people and
// the headless --screenshot option, PBM for golden screens in tests.
#include "platform/screen/screen.h"

#include <png.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "platform/screen/levels.h"

namespace {
void set_error(std::string* error, const std::string& why)
{
    if (error) *error = why;
}

// Closes the file and reports a write that failed on the way, e.g. a full
// disk that only shows when the buffer is flushed. A failed file is removed
// so that no truncated screenshot is left looking like a good one.
bool finish_file(FILE* f, const std::string& path, bool ok, std::string* error, const std::string& why)
{
    int savedErrno = 0;
    if (ok && (fflush(f) != 0 || ferror(f))) {
        ok = false;
        savedErrno = errno;
    }
    if (fclose(f) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        set_error(error, !why.empty() ? why : std::strerror(savedErrno ? savedErrno : EIO));
        // Only a plain file is ours to remove: never a device such as
        // /dev/full, nor the target of a link.
        struct stat st;
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) std::remove(path.c_str());
    }
    return ok;
}

struct PngErrorSink {
    char message[256] = "";
    int savedErrno = 0;
};

void png_fail(png_structp png, png_const_charp message)
{
    auto* sink = static_cast<PngErrorSink*>(png_get_error_ptr(png));
    sink->savedErrno = errno;
    std::snprintf(sink->message, sizeof sink->message, "%s", message);
    png_longjmp(png, 1);
}

void png_warn(png_structp, png_const_charp) {}

// The libpng calls, apart from everything with a destructor: libpng leaves
// by longjmp on an error. Rows are packed one bit a pixel: 1 white in grey,
// else an index into the two colours of `levels` (0 paper, 1 ink).
bool write_png_rows(FILE* f, const uint8_t* packed, const ScreenLevels* levels, PngErrorSink* sink)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, sink, png_fail, png_warn);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, SCREEN_WIDTH, SCREEN_HEIGHT, 1, levels ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[2] = {};
    if (levels) {
        const uint32_t colours[2] = {levels->paper, levels->ink};
        for (int i = 0; i < 2; ++i)
            palette[i] = {static_cast<png_byte>(colours[i] >> 16), static_cast<png_byte>(colours[i] >> 8),
                          static_cast<png_byte>(colours[i])};
        png_set_PLTE(png, info, palette, 2);
    }
    png_write_info(png, info);
    for (int y = 0; y < SCREEN_HEIGHT; ++y) png_write_row(png, packed + y * (SCREEN_WIDTH / 8));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The screen as shown packed eight pixels a byte, leftmost in the high bit;
// `setMeansBlack` chooses PBM's sense (1 black) or grey PNG's (1 white).
std::vector<uint8_t> pack_shown(bool setMeansBlack)
{
    std::vector<uint8_t> shown = gfx_composited();
    std::vector<uint8_t> packed(SCREEN_WIDTH / 8 * SCREEN_HEIGHT, 0);
    for (size_t i = 0; i < shown.size(); ++i)
        if ((shown[i] != 0) == setMeansBlack) packed[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
    return packed;
}

FILE* open_for_writing(const std::string& path, std::string* error)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) set_error(error, std::strerror(errno));
    return f;
}

// The next header token of a PBM file, skipping white space and comments.
bool pbm_token(FILE* f, std::string* token)
{
    token->clear();
    int c;
    for (;;) {
        c = std::fgetc(f);
        if (c == '#')
            while (c != '\n' && c != EOF) c = std::fgetc(f);
        if (c == EOF) return false;
        if (!std::isspace(c)) break;
    }
    while (c != EOF && !std::isspace(c) && c != '#') {
        token->push_back(static_cast<char>(c));
        c = std::fgetc(f);
    }
    if (c == '#') std::ungetc(c, f);
    return true;
}

bool pbm_number(FILE* f, int* value)
{
    std::string token;
    if (!pbm_token(f, &token) || token.empty() || token.size() > 6) return false;
    for (char ch : token)
        if (ch < '0' || ch > '9') return false;
    *value = std::stoi(token);
    return *value > 0;
}
}  // namespace

bool gfx_write_png(const std::string& path, std::string* error)
{
    const bool inLevels = gfx_screenshots_use_levels();
    const ScreenLevels levels = gfx_levels();
    std::vector<uint8_t> packed = pack_shown(inLevels);
    FILE* f = open_for_writing(path, error);
    if (!f) return false;
    PngErrorSink sink;
    bool ok = write_png_rows(f, packed.data(), inLevels ? &levels : nullptr, &sink);
    std::string why;
    if (!ok) why = sink.savedErrno ? std::strerror(sink.savedErrno) : (sink.message[0] ? sink.message : "libpng failed");
    return finish_file(f, path, ok, error, why);
}

bool gfx_write_pbm(const std::string& path, std::string* error)
{
    std::vector<uint8_t> packed = pack_shown(true);
    FILE* f = open_for_writing(path, error);
    if (!f) return false;
    bool ok = std::fprintf(f, "P4\n%d %d\n", SCREEN_WIDTH, SCREEN_HEIGHT) > 0 &&
              std::fwrite(packed.data(), 1, packed.size(), f) == packed.size();
    return finish_file(f, path, ok, error, ok ? "" : std::strerror(errno));
}

bool gfx_read_pbm(const std::string& path, int* width, int* height, std::vector<uint8_t>* pixels, std::string* error)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        set_error(error, std::strerror(errno));
        return false;
    }
    std::string magic;
    int w = 0, h = 0;
    bool ok = pbm_token(f, &magic) && (magic == "P1" || magic == "P4") && pbm_number(f, &w) && pbm_number(f, &h);
    if (!ok) set_error(error, "not a PBM bitmap");
    std::vector<uint8_t> out;
    if (ok) {
        out.assign(static_cast<size_t>(w) * h, 0);
        if (magic == "P4") {
            // Exactly one white-space byte ends the header of a binary bitmap;
            // pbm_token has consumed it after the height.
            size_t stride = (static_cast<size_t>(w) + 7) / 8;
            std::vector<uint8_t> row(stride);
            for (int y = 0; ok && y < h; ++y) {
                ok = std::fread(row.data(), 1, stride, f) == stride;
                for (int x = 0; ok && x < w; ++x) out[static_cast<size_t>(y) * w + x] = (row[x / 8] >> (7 - x % 8)) & 1;
            }
        } else {
            for (size_t i = 0; ok && i < out.size();) {
                int c = std::fgetc(f);
                if (c == '0' || c == '1') out[i++] = static_cast<uint8_t>(c - '0');
                else if (c == '#')
                    while (c != '\n' && c != EOF) c = std::fgetc(f);
                else if (c == EOF || !std::isspace(c)) ok = false;
            }
        }
        if (!ok) set_error(error, "bitmap data ends early or is not 0 and 1");
    }
    std::fclose(f);
    if (!ok) return false;
    *width = w;
    *height = h;
    *pixels = std::move(out);
    return true;
}
