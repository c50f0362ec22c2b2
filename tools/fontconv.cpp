// Converts Debian console fonts (PSF1/PSF2, gzip) into the program's three
// code page 437 bitmap fonts with exact cells, as C++ tables.
//
//   fontconv OUT.cpp ID:WIDTHxHEIGHT:SOURCE.psf.gz ...
//
// A source narrower than half the cell is doubled horizontally (the palmtop's
// pixels are tall, so doubled width reads naturally); rows are cropped to the
// ones the printable ASCII glyphs use, or padded, to fit the cell height; a
// glyph that would lose ink to the crop but fits the cell is moved inside.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

const uint16_t CP437[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

struct Psf {
    int width = 0, height = 0, count = 0, bytesPerRow = 0;
    std::vector<uint8_t> glyphs;
    std::map<uint32_t, int> byCodePoint;
    bool pixel(int glyph, int x, int y) const
    {
        const uint8_t* row = &glyphs[(static_cast<size_t>(glyph) * height + y) * bytesPerRow];
        return (row[x / 8] >> (7 - x % 8)) & 1;
    }
};

[[noreturn]] void fail(const std::string& why)
{
    fprintf(stderr, "fontconv: %s\n", why.c_str());
    exit(1);
}

std::vector<uint8_t> read_gz(const std::string& path)
{
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) fail("can't open " + path + " (is console-setup-linux installed?)");
    std::vector<uint8_t> data;
    uint8_t buf[65536];
    for (int n; (n = gzread(f, buf, sizeof buf)) > 0;) data.insert(data.end(), buf, buf + n);
    gzclose(f);
    return data;
}

uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// One UTF-8 code point at p, advancing p.
uint32_t utf8(const uint8_t*& p, const uint8_t* end)
{
    uint32_t c = *p++;
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    c &= more == 3 ? 0x07 : more == 2 ? 0x0F : more == 1 ? 0x1F : 0x7F;
    while (more-- && p < end) c = c << 6 | (*p++ & 0x3F);
    return c;
}

Psf load_psf(const std::string& path)
{
    std::vector<uint8_t> d = read_gz(path);
    Psf psf;
    size_t tableAt = 0;
    bool psf2 = d.size() > 32 && le32(&d[0]) == 0x864AB572;
    if (psf2) {
        uint32_t headerSize = le32(&d[8]), flags = le32(&d[12]);
        psf.count = static_cast<int>(le32(&d[16]));
        uint32_t charSize = le32(&d[20]);
        psf.height = static_cast<int>(le32(&d[24]));
        psf.width = static_cast<int>(le32(&d[28]));
        psf.bytesPerRow = (psf.width + 7) / 8;
        psf.glyphs.assign(d.begin() + headerSize, d.begin() + headerSize + charSize * psf.count);
        tableAt = headerSize + charSize * psf.count;
        if (flags & 1) {
            const uint8_t* p = d.data() + tableAt;
            const uint8_t* end = d.data() + d.size();
            for (int g = 0; g < psf.count && p < end; ++g) {
                bool inSequence = false;
                while (p < end && *p != 0xFF) {
                    if (*p == 0xFE) {
                        inSequence = true;
                        ++p;
                        continue;
                    }
                    uint32_t cp = utf8(p, end);
                    if (!inSequence) psf.byCodePoint.emplace(cp, g);
                }
                ++p;
            }
        }
    } else if (d.size() > 4 && d[0] == 0x36 && d[1] == 0x04) {
        int mode = d[2];
        psf.height = d[3];
        psf.width = 8;
        psf.bytesPerRow = 1;
        psf.count = (mode & 1) ? 512 : 256;
        psf.glyphs.assign(d.begin() + 4, d.begin() + 4 + psf.height * psf.count);
        tableAt = 4 + static_cast<size_t>(psf.height) * psf.count;
        if (mode & 6) {
            for (int g = 0; g < psf.count && tableAt + 1 < d.size(); ++g) {
                bool inSequence = false;
                for (;;) {
                    uint16_t v = static_cast<uint16_t>(d[tableAt] | d[tableAt + 1] << 8);
                    tableAt += 2;
                    if (v == 0xFFFF) break;
                    if (v == 0xFFFE) inSequence = true;
                    else if (!inSequence) psf.byCodePoint.emplace(v, g);
                }
            }
        }
    } else {
        fail(path + " is not a PSF font");
    }
    if (psf.byCodePoint.empty())
        for (int g = 0; g < psf.count && g < 256; ++g) psf.byCodePoint.emplace(CP437[g], g);
    return psf;
}

struct Target {
    int id, width, height;
    std::string source;
};

Target parse_target(const std::string& arg)
{
    Target t;
    size_t a = arg.find(':'), b = arg.find(':', a + 1);
    if (a == std::string::npos || b == std::string::npos) fail("bad argument " + arg);
    t.id = static_cast<int>(strtol(arg.substr(0, a).c_str(), nullptr, 0));
    if (sscanf(arg.substr(a + 1, b - a - 1).c_str(), "%dx%d", &t.width, &t.height) != 2) fail("bad cell in " + arg);
    t.source = arg.substr(b + 1);
    return t;
}

// Rows to move the crop window for one glyph whose ink lies partly outside
// it but would fit: the degree sign, quotes and accents sit above the capitals
// and would otherwise lose their tops (a degree sign cut to a "v"). Shades,
// boxes and blocks are left alone: they must keep touching the cell edges.
int glyph_nudge(const Psf& psf, int glyph, int code, int top, int height)
{
    if (code >= 0xB0 && code <= 0xDF) return 0;
    int first = psf.height, last = -1;
    for (int y = 0; y < psf.height; ++y)
        for (int x = 0; x < psf.width; ++x)
            if (psf.pixel(glyph, x, y)) {
                first = std::min(first, y);
                last = std::max(last, y);
            }
    if (last < 0 || last - first + 1 > height) return 0;
    if (first < top) return first - top;
    if (last > top + height - 1) return last - (top + height - 1);
    return 0;
}

// The glyph rows of one converted font: height rows of 16 bits, MSB leftmost.
std::vector<uint16_t> convert(const Target& t, const Psf& psf)
{
    int scale = psf.width * 2 <= t.width ? 2 : 1;
    if (psf.width * scale > t.width) fail(t.source + " is wider than its cell");
    int left = (t.width - psf.width * scale) / 2;

    // The rows that printable ASCII uses decide the crop.
    int first = psf.height, last = -1;
    for (uint32_t cp = 0x21; cp < 0x7F; ++cp) {
        auto it = psf.byCodePoint.find(cp);
        if (it == psf.byCodePoint.end()) continue;
        for (int y = 0; y < psf.height; ++y)
            for (int x = 0; x < psf.width; ++x)
                if (psf.pixel(it->second, x, y)) {
                    first = std::min(first, y);
                    last = std::max(last, y);
                }
    }
    int used = last - first + 1;
    int top;   // source row drawn on cell row 0
    if (psf.height <= t.height) top = -(t.height - psf.height) / 2;
    else if (used <= t.height) top = first - (t.height - used) / 2;
    else top = first + (used - t.height);   // cut the tallest tops, keep descenders
    top = std::max(top, std::min(0, psf.height - t.height));
    fprintf(stderr, "fontconv: %s -> %dx%d (source %dx%d, rows %d..%d used, from row %d, x%d)\n", t.source.c_str(),
            t.width, t.height, psf.width, psf.height, first, last, top, scale);

    std::vector<uint16_t> rows(static_cast<size_t>(256) * t.height, 0);
    for (int c = 0; c < 256; ++c) {
        auto it = psf.byCodePoint.find(CP437[c]);
        if (c == 0 || it == psf.byCodePoint.end()) continue;
        int from = top + glyph_nudge(psf, it->second, c, top, t.height);
        for (int y = 0; y < t.height; ++y) {
            int sy = y + from;
            if (sy < 0 || sy >= psf.height) continue;
            uint16_t bits = 0;
            for (int x = 0; x < psf.width; ++x)
                if (psf.pixel(it->second, x, sy))
                    for (int s = 0; s < scale; ++s) bits |= static_cast<uint16_t>(0x8000 >> (left + x * scale + s));
            // Shades, boxes and blocks reach the sides of a cell wider than
            // their source, so that lines and blocks join from cell to cell.
            if (c >= 0xB0 && c <= 0xDF) {
                if (psf.pixel(it->second, 0, sy))
                    for (int x = 0; x < left; ++x) bits |= static_cast<uint16_t>(0x8000 >> x);
                if (psf.pixel(it->second, psf.width - 1, sy))
                    for (int x = left + psf.width * scale; x < t.width; ++x) bits |= static_cast<uint16_t>(0x8000 >> x);
            }
            rows[static_cast<size_t>(c) * t.height + y] = bits;
        }
    }
    return rows;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) fail("usage: fontconv OUT.cpp ID:WxH:SOURCE.psf.gz ...");
    std::string out = "// Generated by tools/fontconv from Debian's console fonts. Do not edit.\n"
                      "#include \"platform/screen/fonts.h\"\n\nnamespace {\n";
    std::string faces;
    for (int i = 2; i < argc; ++i) {
        Target t = parse_target(argv[i]);
        std::vector<uint16_t> rows = convert(t, load_psf(t.source));
        int bytesPerRow = t.width <= 8 ? 1 : 2;
        char name[32];
        snprintf(name, sizeof name, "GLYPHS_%04X", t.id);
        out += std::string("const uint8_t ") + name + "[] = {";
        for (size_t r = 0; r < rows.size(); ++r) {
            if (r % 12 == 0) out += "\n   ";
            char byte[16];
            if (bytesPerRow == 1) snprintf(byte, sizeof byte, " 0x%02X,", rows[r] >> 8);
            else snprintf(byte, sizeof byte, " 0x%02X,0x%02X,", rows[r] >> 8, rows[r] & 0xFF);
            out += byte;
        }
        out += "\n};\n";
        char face[128];
        snprintf(face, sizeof face, "    {0x%04X, %d, %d, %d, %s},\n", t.id, t.width, t.height, bytesPerRow, name);
        faces += face;
    }
    out += "const FontFace FACES[] = {\n" + faces + "};\n}  // namespace\n\n"
           "const FontFace& font_face(int id)\n{\n"
           "    for (const FontFace& f : FACES)\n        if (f.id == id) return f;\n"
           "    return FACES[0];\n}\n";
    FILE* f = fopen(argv[1], "w");
    if (!f || fputs(out.c_str(), f) < 0 || fclose(f) != 0) fail(std::string("can't write ") + argv[1]);
    return 0;
}
