// The headless key source: a key script, one entry a line.
//
//   F2                     a key by name (keys.h)
//   text:Home port         each character typed, blanks included (UTF-8)
//   wait:1.5               no key for that many seconds; the program runs on
//   wait-until:EVENT       no key until the event, the program running on:
//                          fix (a position is known), lines=N (N receiver
//                          lines handled), view=NAME (NAME is shown),
//                          stopped (tracking is off), alarm or alarm=NAME (an
//                          alarm sounds), quiet (none sounds), file=PATH (it exists);
//                          ",timeout=SECONDS" after it sets the limit (10 s);
//                          past it the run fails (host_script_failed)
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

#include "platform/host/host_internal.h"
#include "platform/host/keys.h"
#include "platform/screen/cp437.h"
#include "platform/screen/screen.h"

namespace {

struct ScriptState {
    bool active = false;
    std::vector<KeyScriptEntry> entries;
    size_t next = 0;
    int64_t waitUntil = -1;
    const KeyScriptEntry* until = nullptr;   // the wait-until: being waited on
    int64_t untilLimit = -1;                 // when it fails
    int64_t lookAgain = -1;                  // when it next asks about its event
};
// The run has one key script, advanced from the loop's calls that take no
// handle (key_ready, the sleep): this is its one instance.
ScriptState script;
// Set once by the shell, like the quit hook: who answers a wait-until:.
struct ScriptEvents {
    ScriptEventReached reached = nullptr;
    void* shell = nullptr;
};
ScriptEvents events;
// Kept past key_script_stop: the orderly end asks after the script is gone.
bool scriptFailed = false;

// How often a wait-until: looks at its event while nothing else wakes the loop.
constexpr int64_t UNTIL_LOOK_MS = 20;
constexpr int64_t UNTIL_DEFAULT_MS = 10 * 1000;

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

// "EVENT" or "EVENT,timeout=SECONDS" of a wait-until: line.
bool parse_until(const std::string& text, KeyScriptEntry* entry, std::string* why)
{
    std::string what = trimmed(text);
    entry->waitMs = UNTIL_DEFAULT_MS;
    if (const size_t limit = what.rfind(",timeout="); limit != std::string::npos) {
        if (!parse_seconds(what.substr(limit + 9), &entry->waitMs)) {
            *why = "bad timeout \"" + what.substr(limit + 9) + "\" (seconds expected)";
            return false;
        }
        what = trimmed(what.substr(0, limit));
    }
    ScriptEvent& event = entry->event;
    const size_t equals = what.find('=');
    const std::string kind = trimmed(what.substr(0, equals));
    const std::string value = equals == std::string::npos ? "" : trimmed(what.substr(equals + 1));
    if (kind == "fix" && equals == std::string::npos) {
        event.kind = ScriptEvent::Kind::Fix;
    } else if (kind == "stopped" && equals == std::string::npos) {
        event.kind = ScriptEvent::Kind::Stopped;
    } else if (kind == "alarm") {
        event.kind = ScriptEvent::Kind::Alarm;
        event.name = value;
    } else if (kind == "quiet" && equals == std::string::npos) {
        event.kind = ScriptEvent::Kind::Quiet;
    } else if (kind == "lines" && !value.empty()) {
        char* end = nullptr;
        errno = 0;
        event.count = std::strtol(value.c_str(), &end, 10);
        if (errno != 0 || *end != '\0' || event.count < 0) {
            *why = "bad line count \"" + value + "\"";
            return false;
        }
        event.kind = ScriptEvent::Kind::Lines;
    } else if (kind == "view" && !value.empty()) {
        event.kind = ScriptEvent::Kind::View;
        event.name = value;
    } else if (kind == "file" && !value.empty()) {
        // Like a screenshot's: a relative name is the starting folder's.
        event.kind = ScriptEvent::Kind::File;
        std::error_code ignored;
        std::filesystem::path absolute = std::filesystem::absolute(value, ignored);
        event.name = absolute.empty() ? value : absolute.string();
    } else {
        *why = "bad wait-until \"" + what + "\" (fix, lines=N, view=NAME, stopped, alarm[=NAME], quiet or file=PATH expected)";
        return false;
    }
    return true;
}

bool until_reached(const ScriptEvent& event)
{
    if (event.kind == ScriptEvent::Kind::File) {
        std::error_code ignored;
        return std::filesystem::exists(event.name, ignored);
    }
    return events.reached && events.reached(events.shell, event);
}

}  // namespace

void host_set_script_events(ScriptEventReached reached, void* shell) { events = {reached, shell}; }

bool host_script_failed() { return scriptFailed; }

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
        } else if (starts_with(line, "wait-until:")) {
            entry.kind = KeyScriptEntry::Kind::WaitUntil;
            entry.text = line;
            std::string why;
            if (!parse_until(line.substr(11), &entry, &why)) return fail(why);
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
    scriptFailed = false;
}

void key_script_stop() { script = ScriptState{}; }

bool key_script_active() { return script.active; }

bool key_script_exhausted()
{
    return script.active && script.waitUntil < 0 && !script.until && script.next >= script.entries.size();
}

int64_t key_script_deadline_ms()
{
    if (!script.active) return -1;
    return script.until ? script.lookAgain : script.waitUntil;
}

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
        if (script.until) {
            const int64_t now = host_monotonic_ms();
            if (!until_reached(script.until->event)) {
                if (now < script.untilLimit) {
                    script.lookAgain = now + UNTIL_LOOK_MS;
                    return;
                }
                // The run fails as a used-up script ends it, so that what
                // the program holds is still written in order.
                std::fprintf(stderr, "rovan: key script line %d: %s not reached within %.1f s\n",
                             script.until->line, script.until->text.c_str(),
                             static_cast<double>(script.until->waitMs) / 1000.0);
                scriptFailed = true;
                script.until = nullptr;
                script.next = script.entries.size();
                host_run_quit_hook();
                return;
            }
            script.until = nullptr;
            script.lookAgain = -1;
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
        case KeyScriptEntry::Kind::WaitUntil:
            script.until = &entry;
            script.untilLimit = host_monotonic_ms() + entry.waitMs;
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
