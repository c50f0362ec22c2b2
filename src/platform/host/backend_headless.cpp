// The headless key source: a key script, one entry a line.
//
//   F2                     a key by name (keys.h)
//   text:Home port         each character typed, blanks included (UTF-8)
//   wait:1.5               no key for that many seconds; the program runs on
//   screenshot:shot.png    the screen as shown, once everything before is handled
//   click:X,Y              a click (a tap) on screen pixel X,Y
//   dblclick:X,Y           a double click there: a click, then the second press
//   wheel:up, wheel:down   one step of the wheel where the pointer last clicked
//   stay                   the script ends here, the program does not: in a
//                          window the user's keys go on, headless it runs
//                          until a signal ends it
//   # comment              ignored, like blank lines
//
// Lines are handed out one key at a time, only when the key queue is empty,
// so a screenshot shows the screen after the keys before it were dealt with.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/screen/cp437.h"
#include "platform/host/host_internal.h"
#include "platform/host/keys.h"
#include "platform/screen/screen.h"

namespace {

struct ScriptState {
    bool active = false;
    std::vector<KeyScriptEntry> entries;
    size_t next = 0;
    int64_t waitUntil = -1;
};
// The run has one key script, advanced from the loop's calls that take no
// handle (key_ready, the sleep): this is its one instance.
ScriptState script;

bool starts_with(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

std::string trimmed(const std::string& text)
{
    const char* blanks = " \t";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Decimal seconds, not negative, to whole milliseconds.
bool parse_seconds(const std::string& text, int64_t* ms)
{
    const std::string value = trimmed(text);
    if (value.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double seconds = std::strtod(value.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(seconds) || seconds < 0 || seconds > 1e9) return false;
    *ms = static_cast<int64_t>(std::llround(seconds * 1000.0));
    return true;
}

// "X,Y" of a screen pixel.
bool parse_point(const std::string& text, int* x, int* y)
{
    int used = 0;
    const std::string value = trimmed(text);
    if (std::sscanf(value.c_str(), "%d ,%d%n", x, y, &used) != 2 || used != static_cast<int>(value.size()))
        return false;
    return *x >= 0 && *x < SCREEN_WIDTH && *y >= 0 && *y < SCREEN_HEIGHT;
}

}  // namespace

bool key_script_parse(const std::string& text, const std::string& name,
                      std::vector<KeyScriptEntry>* out, std::string* error)
{
    out->clear();
    std::istringstream lines(text);
    std::string raw;
    int lineNo = 0;
    // The wheel turns where the pointer is: where it last clicked, at first the middle.
    PointerEvent at{PointerKind::Click, SCREEN_WIDTH / 2, SCREEN_HEIGHT / 2};
    auto fail = [&](const std::string& why) {
        if (error) *error = name + ":" + std::to_string(lineNo) + ": " + why;
        out->clear();
        return false;
    };
    while (std::getline(lines, raw)) {
        ++lineNo;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const std::string line = trimmed(raw);
        if (line.empty() || line[0] == '#') continue;

        KeyScriptEntry entry;
        entry.line = lineNo;
        if (starts_with(line, "text:")) {
            // The words are taken as written after the colon, blanks included.
            // The script is UTF-8; what lies beyond ASCII is typed as the
            // window types it, in code page 437 where the code page has it.
            const std::string words = raw.substr(raw.find("text:") + 5);
            for (char32_t c : utf8_characters(words)) {
                entry.kind = KeyScriptEntry::Kind::Key;
                entry.key = c < 0x80 ? key_code_for_char(static_cast<char>(c)) : key_code_for_unicode(c);
                if (entry.key != 0) out->push_back(entry);
            }
        } else if (starts_with(line, "wait:")) {
            entry.kind = KeyScriptEntry::Kind::Wait;
            if (!parse_seconds(line.substr(5), &entry.waitMs))
                return fail("bad wait \"" + line.substr(5) + "\" (seconds expected)");
            out->push_back(entry);
        } else if (starts_with(line, "screenshot:")) {
            entry.kind = KeyScriptEntry::Kind::Screenshot;
            entry.path = trimmed(line.substr(11));
            if (entry.path.empty()) return fail("screenshot needs a file name");
            // The file picker changes the current folder while it browses: a
            // relative name is the starting folder's.
            std::error_code ignored;
            if (std::filesystem::path absolute = std::filesystem::absolute(entry.path, ignored); !absolute.empty())
                entry.path = absolute.string();
            out->push_back(entry);
        } else if (starts_with(line, "click:") || starts_with(line, "dblclick:")) {
            const bool twice = line[0] == 'd';
            if (!parse_point(line.substr(line.find(':') + 1), &at.x, &at.y))
                return fail("bad point \"" + line.substr(line.find(':') + 1) + "\" (X,Y of the 640 x 200 screen expected)");
            entry.kind = KeyScriptEntry::Kind::Pointer;
            entry.pointer = {PointerKind::Click, at.x, at.y};
            out->push_back(entry);
            if (twice) {
                entry.pointer.kind = PointerKind::DoubleClick;
                out->push_back(entry);
            }
        } else if (starts_with(line, "wheel:")) {
            const std::string way = trimmed(line.substr(6));
            if (way != "up" && way != "down") return fail("bad wheel \"" + way + "\" (up or down expected)");
            entry.kind = KeyScriptEntry::Kind::Pointer;
            entry.pointer = {way == "up" ? PointerKind::WheelUp : PointerKind::WheelDown, at.x, at.y};
            out->push_back(entry);
        } else if (line == "stay") {
            entry.kind = KeyScriptEntry::Kind::Stay;
            out->push_back(entry);
        } else {
            entry.kind = KeyScriptEntry::Kind::Key;
            entry.key = key_code_for_name(line);
            if (entry.key == 0) return fail("unknown key \"" + line + "\"");
            out->push_back(entry);
        }
    }
    return true;
}

bool key_script_load(const std::string& path, std::vector<KeyScriptEntry>* out, std::string* error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        if (error) *error = "can't read key script " + path + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return key_script_parse(text.str(), path, out, error);
}

void key_script_begin(std::vector<KeyScriptEntry> entries)
{
    script = ScriptState{};
    script.active = true;
    script.entries = std::move(entries);
}

void key_script_stop() { script = ScriptState{}; }

bool key_script_active() { return script.active; }

bool key_script_exhausted()
{
    return script.active && script.waitUntil < 0 && script.next >= script.entries.size();
}

int64_t key_script_deadline_ms() { return script.active ? script.waitUntil : -1; }

void key_script_advance()
{
    if (!script.active) return;
    // One key at a time: the next line is not reached before the key queue is
    // empty, which is when the program asks for its next key.
    for (;;) {
        if (key_queue_waiting()) return;
        if (script.waitUntil >= 0) {
            if (host_monotonic_ms() < script.waitUntil) return;
            script.waitUntil = -1;
        }
        if (script.next >= script.entries.size()) {
            host_run_quit_hook();
            return;
        }
        const KeyScriptEntry& entry = script.entries[script.next++];
        switch (entry.kind) {
        case KeyScriptEntry::Kind::Key:
            key_queue_push(entry.key);
            break;
        case KeyScriptEntry::Kind::Pointer:
            pointer_queue_push(entry.pointer);
            break;
        case KeyScriptEntry::Kind::Wait:
            script.waitUntil = host_monotonic_ms() + entry.waitMs;
            break;
        case KeyScriptEntry::Kind::Stay:
            // No longer the key source: the end of the script is not the
            // end of the run.
            script = ScriptState{};
            return;
        case KeyScriptEntry::Kind::Screenshot: {
            std::string why;
            if (!gfx_write_png(entry.path, &why))
                std::fprintf(stderr, "rovan: can't write screenshot %s: %s\n", entry.path.c_str(), why.c_str());
            break;
        }
        }
    }
}
