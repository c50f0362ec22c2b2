// Waypoint files: loading and searching give what a plain line-by-line
// reading of the file gives, also where lines cross the loader's block
// boundaries, and lines appended to any file read back after it. The input
// chooses the block: most inputs take small ones, so that a text of a few
// kilobytes crosses several ends without a megabyte of padding before it;
// one in eight takes the program's own block of 1 MiB.
//
// Seeds: waypoints
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "nav/waypoint_file.h"

namespace {

constexpr size_t PADDING_LINE = 100;

bool blank(char c) { return c == ' ' || c == '\t'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The name: after three blank-separated fields and any "@tag" tokens.
size_t name_offset(std::string_view line)
{
    size_t p = 0;
    auto blanks = [&] {
        while (p < line.size() && blank(line[p])) ++p;
    };
    auto field = [&] {
        while (p < line.size() && !blank(line[p])) ++p;
    };
    blanks();
    for (int i = 0; i < 3; ++i) {
        field();
        blanks();
    }
    while (p < line.size() && line[p] == '@') {
        field();
        blanks();
    }
    return p;
}

// Whether text holds needle (lower case) in any case.
bool holds_folded(std::string_view text, std::string_view needle)
{
    for (size_t at = 0; at + needle.size() <= text.size(); ++at) {
        size_t i = 0;
        while (i < needle.size() && lower(text[at + i]) == needle[i]) ++i;
        if (i == needle.size()) return true;
    }
    return false;
}

// The file as the format describes it: LF ends a line, a CR before it is
// dropped, a line is read 199 characters at a time, text after a NUL is not
// part of the line, '#' starts a comment.
std::vector<WaypointLine> model(std::string_view text)
{
    std::vector<WaypointLine> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t lf = text.find('\n', start);
        size_t end = lf == std::string_view::npos ? text.size() : lf;
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        size_t at = 0;
        do {
            std::string_view piece = line.substr(at, WAYPOINT_LINE_MAX);
            at += WAYPOINT_LINE_MAX;
            if (size_t nul = piece.find('\0'); nul != std::string_view::npos) piece = piece.substr(0, nul);
            if (!piece.empty() && piece[0] == '#') continue;
            out.push_back(WaypointLine{std::string(piece), name_offset(piece)});
        } while (at < line.size());
        start = end + 1;
    }
    return out;
}

// A search keeps the lines whose name holds the text in any case.
std::vector<WaypointLine> model_search(const std::vector<WaypointLine>& lines, const std::string& search)
{
    std::vector<WaypointLine> out;
    if (search.size() > WAYPOINT_LINE_MAX) return out;
    std::string needle = search;
    for (char& c : needle) c = lower(c);
    for (const WaypointLine& line : lines)
        if (holds_folded(std::string_view(line.line).substr(line.nameOffset), needle)) out.push_back(line);
    return out;
}

// Loads the file as the program does and checks it against the model;
// gives the list, for the caller to free.
WaypointLineList check_load(const std::string& path, size_t block, const std::vector<WaypointLine>& expected,
                            const char* search)
{
    WaypointLineList list;
    const int count = block == WAYPOINT_READ_BLOCK ? load_waypoint_file(&list, path.c_str(), search)
                                                   : load_waypoint_file_in_blocks(&list, path.c_str(), search, block);
    FUZZ_CHECK(count == static_cast<int>(list.entries.size()));
    FUZZ_CHECK(list.entries.size() == expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        FUZZ_CHECK(list.entries[i].line == expected[i].line);
        FUZZ_CHECK(list.entries[i].nameOffset == expected[i].nameOffset);
    }
    return list;
}

// Whether the file holds text, byte for byte; read a block at a time, since
// the file may be a megabyte.
bool file_holds(const std::string& path, std::string_view text)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    char block[1 << 16];
    size_t at = 0;
    bool same = true;
    for (size_t n; same && (n = fread(block, 1, sizeof block, f)) > 0; at += n)
        same = n <= text.size() - at && memcmp(block, text.data() + at, n) == 0;
    fclose(f);
    return same && at == text.size();
}

// Comment lines that bring the text after them to `at` bytes before the
// end of the first block: whole lines of 100 bytes, then one of the 2 to 101
// left. The whole lines are made once; an input takes as many as it needs.
void pad_to_boundary(size_t block, size_t at, std::string* file)
{
    static const std::string lines = [] {
        std::string text;
        while (text.size() < WAYPOINT_READ_BLOCK) text += "#" + std::string(PADDING_LINE - 2, '-') + "\n";
        return text;
    }();
    // A line of padding holds at least '#' and its line end.
    const size_t want = block - std::min(at, block - 2);
    const size_t whole = want > PADDING_LINE + 1 ? (want - (PADDING_LINE + 1) + PADDING_LINE - 1) / PADDING_LINE : 0;
    file->assign(lines, 0, whole * PADDING_LINE);
    *file += '#';
    file->append(want - file->size(), '=');
    file->back() = '\n';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzBytes in{data, size};
    const size_t searchLength = in.take() % 32;
    // Bit 0: the text starts `at` bytes before the first block's end; bit 1:
    // lines are appended; bits 2-4: the block, 1 KiB to 64 KiB or (7) the
    // program's own.
    const uint8_t flags = in.take();
    const unsigned blockCode = (flags >> 2) & 7;
    const size_t block = blockCode == 7 ? WAYPOINT_READ_BLOCK : WAYPOINT_READ_BLOCK_MIN << blockCode;
    const size_t at = (in.take() | (in.take() << 8)) % 1024;
    std::string search;
    while (search.size() < searchLength && in.size) search += static_cast<char>(in.take());
    // A search text is typed: it holds no NUL.
    search = search.substr(0, search.find('\0'));
    // One buffer for every input: a file across the program's block is 1 MiB.
    static std::string text;
    text.clear();
    if (flags & 1) {
        pad_to_boundary(block, at, &text);
        FUZZ_CHECK(text.size() == block - std::min(at, block - 2));
    }
    const size_t padding = text.size();
    text.append(reinterpret_cast<const char*>(in.data), in.size);

    const std::string path = fuzz_file("master.way");
    fuzz_write(path, text);
    // The padding is whole comment lines, which the format leaves out: the
    // model reads what follows it.
    std::vector<WaypointLine> expected = model(std::string_view(text).substr(padding));
    WaypointLineList all = check_load(path, block, expected, nullptr);
    free_waypoint_list(&all);
    WaypointLineList found = check_load(path, block, model_search(expected, search), search.c_str());
    free_waypoint_list(&found);

    if (flags & 2) {
        // Lines written as the program writes them, with a name from the input.
        std::string name = search;
        for (char& c : name)
            if (c == '\n' || c == '\r' || c == '\0') c = '_';
        const std::vector<std::string> lines = {
            waypoint_line_format(3330.5, -15112.25, 12.0, ("A" + name).c_str()),
            waypoint_line_format(-100.0, 200.0, -5.0, "B"),
        };
        std::string error;
        FUZZ_CHECK(waypoint_lines_append(path.c_str(), lines, &error));
        std::string added;
        for (const std::string& line : lines) added += line + "\n";
        if (!text.empty() && text.back() != '\n') text += '\n';
        text += added;
        FUZZ_CHECK(file_holds(path, text));
        // The file's old lines read as they did (a last one without its line
        // end read as if it had one), then the new ones.
        for (WaypointLine& line : model(added)) expected.push_back(std::move(line));
        WaypointLineList list = check_load(path, block, expected, nullptr);
        FUZZ_CHECK(list.entries.size() >= 2);
        FUZZ_CHECK(std::string(waypoint_line_name(list.entries.back())) == "B");
        free_waypoint_list(&list);
    }
    return 0;
}
