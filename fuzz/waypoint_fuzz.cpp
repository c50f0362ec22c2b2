// Waypoint files: loading and searching give what a plain line-by-line
// reading of the file gives, also where a line crosses the loader's 1 MiB
// block boundary, and lines appended to any file read back after it.
//
// Seeds: waypoints
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "nav/waypoint_file.h"

namespace {

constexpr size_t BLOCK = 1 << 20;

bool blank(char c) { return c == ' ' || c == '\t'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The name: after three blank-separated fields and any "@tag" tokens.
size_t name_offset(const std::string& line)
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

bool holds_folded(const std::string& text, const std::string& needle)
{
    std::string a, b;
    for (char c : text) a += lower(c);
    for (char c : needle) b += lower(c);
    return a.find(b) != std::string::npos;
}

// The file as the format describes it: LF ends a line, a CR before it is
// dropped, a line is read 199 characters at a time, text after a NUL is not
// part of the line, '#' starts a comment; a search keeps the lines whose
// name holds the text in any case.
std::vector<WaypointLine> model(const std::string& text, const std::string* search)
{
    std::vector<WaypointLine> out;
    if (search && search->size() > WAYPOINT_LINE_MAX) return out;
    size_t start = 0;
    while (start < text.size()) {
        size_t lf = text.find('\n', start);
        size_t end = lf == std::string::npos ? text.size() : lf;
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t at = 0;
        do {
            std::string piece = line.substr(at, WAYPOINT_LINE_MAX);
            at += WAYPOINT_LINE_MAX;
            if (size_t nul = piece.find('\0'); nul != std::string::npos) piece.resize(nul);
            if (!piece.empty() && piece[0] == '#') continue;
            const size_t name = name_offset(piece);
            if (search && !holds_folded(piece.substr(name), *search)) continue;
            out.push_back(WaypointLine{piece, name});
        } while (at < line.size());
        start = end + 1;
    }
    return out;
}

void check_load(const std::string& path, const std::string& text, const std::string* search)
{
    WaypointLineList list;
    const int count = load_waypoint_file(&list, path.c_str(), search ? search->c_str() : nullptr);
    const std::vector<WaypointLine> expected = model(text, search);
    FUZZ_CHECK(count == static_cast<int>(list.entries.size()));
    FUZZ_CHECK(list.entries.size() == expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        FUZZ_CHECK(list.entries[i].line == expected[i].line);
        FUZZ_CHECK(list.entries[i].nameOffset == expected[i].nameOffset);
    }
    free_waypoint_list(&list);
}

// Comment lines that bring the text after them to `at` bytes before the
// block boundary.
std::string padding_to_boundary(size_t at)
{
    std::string pad;
    const size_t want = BLOCK - at;
    // Whole comment lines of 100 bytes, then one of the 2 to 101 left.
    while (want - pad.size() > 101) pad += "#" + std::string(98, '-') + "\n";
    pad += "#" + std::string(want - pad.size() - 2, '=') + "\n";
    return pad;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzBytes in{data, size};
    const size_t searchLength = in.take() % 32;
    const uint8_t flags = in.take();
    const size_t at = (in.take() | (in.take() << 8)) % 1024;
    std::string search;
    while (search.size() < searchLength && in.size) search += static_cast<char>(in.take());
    std::string text = in.rest();
    // A search text is typed: it holds no NUL.
    search = search.substr(0, search.find('\0'));
    if (flags & 1) text = padding_to_boundary(at) + text;

    const std::string path = fuzz_file("master.way");
    fuzz_write(path, text);
    check_load(path, text, nullptr);
    check_load(path, text, &search);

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
        std::string appended = text;
        if (!appended.empty() && appended.back() != '\n') appended += '\n';
        for (const std::string& line : lines) appended += line + "\n";
        FUZZ_CHECK(fuzz_read(path) == appended);
        check_load(path, appended, nullptr);
        WaypointLineList list;
        load_waypoint_file(&list, path.c_str(), nullptr);
        FUZZ_CHECK(list.entries.size() >= 2);
        FUZZ_CHECK(std::string(waypoint_line_name(list.entries.back())) == "B");
        free_waypoint_list(&list);
    }
    return 0;
}
