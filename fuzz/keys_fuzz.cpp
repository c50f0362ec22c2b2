// The headless key scripts and the command line. A script that reads
// gives keys that exist, points on the screen and waits that are not
// negative; one that does not read says where, and gives nothing. A command
// line either parses or says why, and parses the same each time.
//
// Seeds: keys options
// Dictionary: keys
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/host/host_internal.h"
#include "platform/host/keys.h"
#include "platform/screen/screen.h"
#include "shell/options.h"

namespace {

void check_script(const std::string& text)
{
    std::vector<KeyScriptEntry> entries;
    std::string error;
    if (key_script_parse(text, "fuzz.keys", &entries, &error)) {
        for (const KeyScriptEntry& e : entries) {
            switch (e.kind) {
            case KeyScriptEntry::Kind::Key: FUZZ_CHECK(e.key != 0); break;
            case KeyScriptEntry::Kind::Wait: FUZZ_CHECK(e.waitMs >= 0); break;
            case KeyScriptEntry::Kind::Screenshot: FUZZ_CHECK(!e.path.empty()); break;
            case KeyScriptEntry::Kind::Pointer:
                FUZZ_CHECK(e.pointer.x >= 0 && e.pointer.x < SCREEN_WIDTH);
                FUZZ_CHECK(e.pointer.y >= 0 && e.pointer.y < SCREEN_HEIGHT);
                break;
            case KeyScriptEntry::Kind::WaitUntil:
                FUZZ_CHECK(e.waitMs >= 0);
                FUZZ_CHECK(e.event.count >= 0);
                break;
            case KeyScriptEntry::Kind::Stay: break;
            }
            FUZZ_CHECK(e.line >= 1);
        }
    } else {
        FUZZ_CHECK(entries.empty());
        FUZZ_CHECK(error.rfind("fuzz.keys:", 0) == 0);
    }
    // A key name on a line of its own is the one key the name gives.
    const std::string name = text.substr(0, text.find_first_of("\r\n"));
    if (const int code = key_code_for_name(name); code && name.find(':') == std::string::npos && name[0] != '#' &&
                                                   name.front() != ' ' && name.back() != ' ') {
        FUZZ_CHECK(key_script_parse(name + "\n", "one.keys", &entries, &error));
        FUZZ_CHECK(entries.size() == 1 && entries[0].key == code);
    }
}

bool parse(const std::vector<std::string>& args, Options* out, std::string* error)
{
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>("rovan"));
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    return options_parse(static_cast<int>(argv.size() - 1), argv.data(), out, error);
}

void check_command_line(const std::string& text)
{
    std::vector<std::string> args;
    size_t start = 0;
    while (start <= text.size()) {
        size_t nul = text.find('\0', start);
        if (nul == std::string::npos) nul = text.size();
        args.push_back(text.substr(start, nul - start));
        start = nul + 1;
    }
    Options first, second;
    std::string error1, error2;
    const bool ok1 = parse(args, &first, &error1), ok2 = parse(args, &second, &error2);
    FUZZ_CHECK(ok1 == ok2);
    if (!ok1) {
        FUZZ_CHECK(!error1.empty() && error1 == error2);
        return;
    }
    FUZZ_CHECK(first.configFile == second.configFile && first.keysFile == second.keysFile &&
               first.rawLog == second.rawLog && first.scale == second.scale && first.device == second.device);
    FUZZ_CHECK(first.scale >= 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    check_script(text);
    check_command_line(text);
    return 0;
}
