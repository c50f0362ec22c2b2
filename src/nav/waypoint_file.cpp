#include "nav/waypoint_file.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>

#include "nav/coordinates.h"
#include "platform/files/file_checks.h"
#include "platform/files/stdio_file.h"

namespace {

constexpr size_t LINE_PIECE = WAYPOINT_LINE_MAX;
static_assert(WAYPOINT_READ_BLOCK >= WAYPOINT_READ_BLOCK_MIN);
// What a block leaves for the next is less than two pieces and a search
// text; the smallest block must hold more.
static_assert(WAYPOINT_READ_BLOCK_MIN > 2 * (LINE_PIECE + 2));

// A cut that fails leaves nothing better to do: the write's own failure is
// what the caller reports.
void cut_back(int result) { static_cast<void>(result); }

bool is_blank(char c) { return c == ' ' || c == '\t'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

const char* skip_blanks(const char* p, const char* end)
{
    while (p < end && is_blank(*p)) ++p;
    return p;
}
const char* skip_field(const char* p, const char* end)
{
    while (p < end && !is_blank(*p)) ++p;
    return p;
}

// The name follows the three numbers and any "@tag" tokens.
const char* find_name(const char* p, const char* end)
{
    p = skip_blanks(p, end);
    for (int field = 0; field < 3; ++field) p = skip_blanks(skip_field(p, end), end);
    while (p < end && *p == '@') p = skip_blanks(skip_field(p, end), end);
    return p;
}

// Whether text holds needle (already lower case), ignoring the case of text.
bool contains_folded(const char* text, const char* end, const std::string& needle)
{
    size_t n = needle.size();
    if (n == 0) return true;
    if (static_cast<size_t>(end - text) < n) return false;
    const char first = needle[0];
    for (const char* last = end - n; text <= last; ++text) {
        if (lower(*text) != first) continue;
        size_t i = 1;
        while (i < n && lower(text[i]) == needle[i]) ++i;
        if (i == n) return true;
    }
    return false;
}

// Where needle (lower case, not empty) next occurs in data[from, n) in any
// case, or n. Compares the needle's first and last characters sixteen places
// at a time, so most of a big file is passed over without a look at its lines.
size_t find_folded(const char* data, size_t from, size_t n, const std::string& needle)
{
    using Lanes = uint8_t __attribute__((vector_size(16)));
    constexpr size_t WIDTH = sizeof(Lanes);
    const size_t k = needle.size();
    if (n < k) return n;
    auto letter = [](char c) { return c >= 'a' && c <= 'z'; };
    // Setting bit 5 makes an upper-case letter lower case; on anything else
    // the comparison stays exact.
    const uint8_t first = static_cast<uint8_t>(needle[0]), last = static_cast<uint8_t>(needle[k - 1]);
    const uint8_t foldFirst = letter(needle[0]) ? 0x20 : 0, foldLast = letter(needle[k - 1]) ? 0x20 : 0;
    auto matches_at = [&](size_t at) {
        for (size_t i = 0; i < k; ++i)
            if (lower(data[at + i]) != needle[i]) return false;
        return true;
    };
    size_t at = from;
    for (; at + k - 1 + WIDTH <= n; at += WIDTH) {
        Lanes a, b;
        std::memcpy(&a, data + at, WIDTH);
        std::memcpy(&b, data + at + k - 1, WIDTH);
        auto hit = ((a | foldFirst) == first) & ((b | foldLast) == last);
        uint64_t halves[2];
        std::memcpy(halves, &hit, sizeof halves);
        if (!(halves[0] | halves[1])) continue;
        for (size_t lane = 0; lane < WIDTH; ++lane)
            if (hit[lane] && matches_at(at + lane)) return at + lane;
    }
    for (; at + k <= n; ++at)
        if (matches_at(at)) return at;
    return n;
}

// One load: where entries go and what they must contain.
struct Loader {
    WaypointLineList* list;
    bool searching;
    std::string needle;   // lower case

    // One line as the program sees it: at most LINE_PIECE characters, no line end.
    void take_piece(const char* begin, const char* end)
    {
        // Text after a NUL byte is not part of the line.
        if (const void* nul = std::memchr(begin, '\0', end - begin)) end = static_cast<const char*>(nul);
        if (begin < end && *begin == '#') return;
        const char* name = find_name(begin, end);
        if (searching && !contains_folded(name, end, needle)) return;
        list->entries.push_back(WaypointLine{std::string(begin, end), static_cast<size_t>(name - begin)});
    }

    // A whole line without its LF; a CR before the line end is dropped.
    void take_line(const char* begin, const char* end)
    {
        if (end > begin && end[-1] == '\r') --end;
        do {
            const char* pieceEnd = end - begin > static_cast<ptrdiff_t>(LINE_PIECE) ? begin + LINE_PIECE : end;
            take_piece(begin, pieceEnd);
            begin = pieceEnd;
        } while (begin < end);
    }

    // Takes the lines of data[0, n) and returns where the unfinished rest
    // begins (always the start of a line or of a line's next piece).
    size_t take_block(const char* data, size_t n, bool atEnd)
    {
        size_t pos = 0;
        while (pos < n) {
            if (searching && !needle.empty()) {
                // Only lines that hold the search text anywhere can match, so
                // jump to the next occurrence and take just its line.
                size_t at = find_folded(data, pos, n, needle);
                if (at == n) return skip_unmatched(data, n, pos, atEnd);
                if (const void* lf = memrchr(data + pos, '\n', at - pos))
                    pos = static_cast<const char*>(lf) - data + 1;
            }
            const void* found = std::memchr(data + pos, '\n', n - pos);
            if (!found && !atEnd) {
                // More than one piece of content without a line end: the first
                // piece is a line whatever follows.
                if (n - pos < LINE_PIECE + 2) return pos;
                take_piece(data + pos, data + pos + LINE_PIECE);
                pos += LINE_PIECE;
                continue;
            }
            size_t end = found ? static_cast<const char*>(found) - data : n;
            take_line(data + pos, data + end);
            pos = found ? end + 1 : n;
        }
        return pos;
    }

    // No occurrence of the search text from pos on: everything up to the
    // last unfinished line is done; of that line only its last pieces could
    // still hold one once more data comes.
    size_t skip_unmatched(const char* data, size_t n, size_t pos, bool atEnd)
    {
        if (atEnd) return n;
        if (const void* lf = memrchr(data + pos, '\n', n - pos)) pos = static_cast<const char*>(lf) - data + 1;
        while (n - pos >= LINE_PIECE + 2 + needle.size()) pos += LINE_PIECE;
        return pos;
    }
};

}  // namespace

int load_waypoint_file(WaypointLineList* list, const char* path, const char* search)
{
    return load_waypoint_file_in_blocks(list, path, search, WAYPOINT_READ_BLOCK);
}

int load_waypoint_file_in_blocks(WaypointLineList* list, const char* path, const char* search, size_t blockSize)
{
    const size_t block = std::max(blockSize, WAYPOINT_READ_BLOCK_MIN);
    StdioFile file(path ? file_open_regular(path, "rb") : nullptr);
    if (!file) return static_cast<int>(list->entries.size());

    Loader loader{list, search != nullptr, search ? search : ""};
    for (char& c : loader.needle) c = lower(c);
    // No line piece is long enough to hold such a text.
    if (loader.needle.size() > LINE_PIECE) return static_cast<int>(list->entries.size());

    // Left unset: a small file fills a few bytes of the block, and setting
    // the whole megabyte first cost more than reading the file.
    std::unique_ptr<char[]> data(new char[block]);
    size_t held = 0;   // unfinished rest of the previous block, at the front
    bool atEnd = false;
    while (!atEnd) {
        size_t got = std::fread(data.get() + held, 1, block - held, file.get());
        // A read error ends the file like its end does.
        atEnd = got < block - held;
        size_t n = held + got;
        size_t used = loader.take_block(data.get(), n, atEnd);
        held = n - used;
        std::memmove(data.get(), data.get() + used, held);
    }
    return static_cast<int>(list->entries.size());
}

void free_waypoint_list(WaypointLineList* list)
{
    // Give the memory back, not just the entries.
    std::vector<WaypointLine>().swap(list->entries);
}

const char* waypoint_line_name(const WaypointLine& entry) { return entry.line.c_str() + entry.nameOffset; }

const char* waypoint_list_name(const WaypointLineList* list, int index)
{
    if (index < 0 || static_cast<size_t>(index) >= list->entries.size()) return "";
    return waypoint_line_name(list->entries[static_cast<size_t>(index)]);
}

void waypoint_line_numbers(const char* line, double out[3])
{
    std::string copy = line;
    char* p = copy.data();
    for (int i = 0; i < 3; ++i) {
        out[i] = 0;
        while (is_blank(*p)) ++p;
        if (!*p) continue;
        char* token = p;
        while (*p && !is_blank(*p)) ++p;
        if (*p) *p++ = '\0';
        out[i] = std::strtod(token, nullptr);
    }
}

namespace {

// A decimal number as a person or a program writes one: a sign, digits with
// a point, an exponent. strtod would also take hexadecimal, "inf" and "nan".
bool is_decimal(const std::string& token)
{
    size_t i = token.size() && (token[0] == '+' || token[0] == '-') ? 1 : 0;
    size_t digits = 0;
    auto run = [&] {
        size_t start = i;
        while (i < token.size() && token[i] >= '0' && token[i] <= '9') ++i;
        return i - start;
    };
    digits += run();
    if (i < token.size() && token[i] == '.') {
        ++i;
        digits += run();
    }
    if (!digits) return false;
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        if (i < token.size() && (token[i] == '+' || token[i] == '-')) ++i;
        if (!run()) return false;
    }
    return i == token.size();
}

}  // namespace

bool waypoint_line_position(const char* line, double out[3], std::string* reason)
{
    struct Field {
        const char* what;
        double limit;   // degrees
    } const fields[2] = {{"latitude", 90}, {"longitude", 180}};
    const char* p = line;
    for (int i = 0; i < 3; ++i) {
        out[i] = 0;
        while (is_blank(*p)) ++p;
        const char* start = p;
        while (*p && !is_blank(*p)) ++p;
        if (p == start) continue;
        std::string token(start, p);
        if (i == 2) {
            // The altitude is no part of the place: it reads exactly as the
            // program reads it (one that is no number is 0), so "3330.5
            // 15112.25 Sydney Park" is the place named Park, as shown.
            out[i] = std::strtod(token.c_str(), nullptr);
            if (!std::isfinite(out[i]) || std::fabs(out[i]) > FLT_MAX) out[i] = 0;
            continue;
        }
        const Field& f = fields[i];
        std::string shown = token.size() > 24 ? token.substr(0, 24) + "..." : token;
        if (!is_decimal(token)) {
            *reason = std::string(f.what) + " " + shown + " is not a number";
            return false;
        }
        out[i] = std::strtod(token.c_str(), nullptr);
        const double value = nmea_to_degrees(out[i]);
        if (!std::isfinite(value) || std::fabs(value) > f.limit) {
            *reason = std::string(f.what) + " " + shown + " is beyond " +
                      std::to_string(static_cast<int>(f.limit)) + " degrees";
            return false;
        }
    }
    return true;
}

void waypoint_line_parse(const char* line, Waypoint* out)
{
    double number[3];
    waypoint_line_numbers(line, number);
    // nan and inf, and a number no float holds (1e39), are no numbers of a
    // place: they read as 0, as any field that is not a number does, so a
    // waypoint always has a position to navigate to.
    auto field = [](double v) { return std::isfinite(v) && std::fabs(v) <= FLT_MAX ? static_cast<float>(v) : 0.0f; };
    out->latitude = nmea_to_minutes(field(number[0]));
    out->longitude = nmea_to_minutes(field(number[1]));
    out->altitude = field(number[2]);
}

std::vector<std::string> waypoint_line_tags(const WaypointLine& entry)
{
    const char* begin = entry.line.c_str();
    const char* end = begin + entry.nameOffset;
    const char* p = skip_blanks(begin, end);
    for (int field = 0; field < 3; ++field) p = skip_blanks(skip_field(p, end), end);
    std::vector<std::string> tags;
    while (p < end && *p == '@') {
        const char* tagEnd = skip_field(p, end);
        tags.emplace_back(p + 1, tagEnd);
        p = skip_blanks(tagEnd, end);
    }
    return tags;
}

void waypoint_set_from_line(const WaypointLine& entry, Waypoint* out)
{
    out->name = waypoint_line_name(entry);
    waypoint_line_parse(entry.line.c_str(), out);
}

WaypointLine waypoint_line_of(std::string line)
{
    const size_t name = static_cast<size_t>(find_name(line.data(), line.data() + line.size()) - line.data());
    return WaypointLine{std::move(line), name};
}

bool waypoint_file_lines(const std::string& path, std::vector<WaypointFileLine>* out, std::string* error)
{
    return waypoint_file_each_line(
        path, [](void* lines, WaypointFileLine& line) { static_cast<std::vector<WaypointFileLine>*>(lines)->push_back(std::move(line)); },
        out, error);
}

bool waypoint_file_each_line(const std::string& path, void (*each)(void* context, WaypointFileLine& line),
                             void* context, std::string* error)
{
    StdioFile file(input_file_open(path, error));
    if (!file) return false;
    // No search runs over these lines: the stream's own block size will do.
    std::vector<char> block(1 << 16);
    WaypointFileLine line{1, false, {}};
    auto finish = [&] {
        std::string& t = line.text;
        if (!t.empty() && t.back() == '\r') t.pop_back();
        line.tooLong = line.tooLong || t.size() > WAYPOINT_LINE_MAX;
        // A long comment is still a comment to whoever wrote it.
        if (t.empty() || t[0] != '#') {
            if (line.tooLong) t.clear();
            if (size_t nul = t.find('\0'); nul != std::string::npos) t.erase(nul);
            each(context, line);
        }
        line = WaypointFileLine{line.number + 1, false, {}};
    };
    size_t got;
    while ((got = std::fread(block.data(), 1, block.size(), file.get())) > 0) {
        for (const char *p = block.data(), *end = p + got; p < end;) {
            const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
            const char* stop = lf ? lf : end;
            // Only as much of a line is kept as tells it is too long (a CR
            // before its line end included).
            const size_t room = WAYPOINT_LINE_MAX + 2 > line.text.size() ? WAYPOINT_LINE_MAX + 2 - line.text.size() : 0;
            line.text.append(p, std::min(room, static_cast<size_t>(stop - p)));
            if (line.text.size() > WAYPOINT_LINE_MAX + 1) line.tooLong = true;
            p = lf ? lf + 1 : end;
            if (lf) finish();
        }
    }
    if (std::ferror(file.get())) {
        *error = std::strerror(errno ? errno : EIO);
        return false;
    }
    if (!line.text.empty() || line.tooLong) finish();
    return true;
}

std::string waypoint_line_format(double latitude, double longitude, double altitude, const char* nameAndTags)
{
    // As "%.4f %.4f %.1f " writes them, in a fraction of printf's time: an
    // import writes a line a waypoint.
    char numbers[3 * 330];
    char* p = numbers;
    const double values[] = {latitude, longitude, altitude};
    const int decimals[] = {4, 4, 1};
    for (int i = 0; i < 3; ++i) {
        p = std::to_chars(p, numbers + sizeof numbers - 1, values[i], std::chars_format::fixed, decimals[i]).ptr;
        *p++ = ' ';
    }
    std::string line(numbers, p);
    return line += nameAndTags ? nameAndTags : "";
}

bool waypoint_lines_append(const char* path, const std::vector<std::string>& lines, std::string* error)
{
    int failure = 0;
    auto failed = [&failure] {
        if (!failure) failure = errno ? errno : EIO;
    };
    errno = 0;
    StdioFile file(std::fopen(path, "a+"));
    if (!file) {
        *error = std::strerror(errno ? errno : EIO);
        return false;
    }
    FILE* f = file.get();
    std::string text;
    off_t held = 0;
    // A file whose last line has no line end would swallow the first new line.
    if (std::fseek(f, -1, SEEK_END) == 0) {
        held = ftello(f) + 1;
        if (std::fgetc(f) != '\n') text = "\n";
    }
    std::fseek(f, 0, SEEK_END);
    for (const std::string& line : lines) text += line + "\n";
    errno = 0;   // an empty file refuses the seek, which is no failure
    if (std::fwrite(text.data(), 1, text.size(), f) != text.size()) failed();
    if (std::fflush(f) != 0) failed();
    // What the file held stays as it was: whatever part of the new lines
    // got in is cut off again.
    if (failure) cut_back(ftruncate(fileno(f), held));
    if (std::fclose(file.release()) != 0) {
        failed();
        cut_back(truncate(path, held));
    }
    if (failure) *error = std::strerror(failure);
    return failure == 0;
}
