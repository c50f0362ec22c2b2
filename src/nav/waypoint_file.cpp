#include "nav/waypoint_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>

#include "nav/coordinates.h"
#include "platform/stdio_file.h"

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
    StdioFile file(path ? std::fopen(path, "rb") : nullptr);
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

void waypoint_line_parse(const char* line, Waypoint* out)
{
    double number[3];
    waypoint_line_numbers(line, number);
    out->latitude = nmea_to_minutes(static_cast<float>(number[0]));
    out->longitude = nmea_to_minutes(static_cast<float>(number[1]));
    out->altitude = static_cast<float>(number[2]);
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

std::string waypoint_line_format(double latitude, double longitude, double altitude, const char* nameAndTags)
{
    char numbers[128];
    std::snprintf(numbers, sizeof numbers, "%.4f %.4f %.1f ", latitude, longitude, altitude);
    return numbers + std::string(nameAndTags ? nameAndTags : "");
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
