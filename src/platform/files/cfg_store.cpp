#include "platform/files/cfg_store.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/file_checks.h"
#include "platform/files/file_replace.h"

namespace {

constexpr const char* BLANKS = " \t\r\n\v\f";
constexpr const char* BYTE_ORDER_MARK = "\xEF\xBB\xBF";

std::string trimmed(const std::string& text)
{
    size_t first = text.find_first_not_of(BLANKS);
    if (first == std::string::npos) return {};
    size_t last = text.find_last_not_of(BLANKS);
    return text.substr(first, last - first + 1);
}

// The store cannot go on without its lines: running out of memory ends the
// program, as the palmtop's store did.
void add_entry(CfgStore* store, size_t at, CfgEntry entry, const char* where)
{
    try {
        store->entries.insert(store->entries.begin() + static_cast<long>(at), std::move(entry));
    } catch (const std::bad_alloc&) {
        fprintf(stderr, "out of mem in %s\n", where);
        _exit(255);
    }
}

CfgEntry entry_from_line(const std::string& raw, const std::string& section, int line)
{
    CfgEntry entry;
    entry.line = line;
    entry.section = section;
    std::string text = trimmed(raw);
    size_t equals = text.find('=');
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
        entry.kind = CfgEntry::Kind::Section;
        entry.section = text.substr(1, text.size() - 2);
        entry.value = entry.section;
    } else if (equals != std::string::npos) {
        entry.kind = CfgEntry::Kind::Key;
        entry.key = trimmed(text.substr(0, equals));
        entry.value = trimmed(text.substr(equals + 1));
        if (entry.value.size() >= 2 && entry.value.front() == '\'' && entry.value.back() == '\'')
            entry.value = entry.value.substr(1, entry.value.size() - 2);
    } else {
        entry.kind = CfgEntry::Kind::Other;
        entry.value = text;
    }
    return entry;
}

const CfgEntry* find_key(const CfgStore* store, const std::string& section, const std::string& key)
{
    for (size_t i = 1; i < store->entries.size(); ++i) {
        const CfgEntry& e = store->entries[i];
        if (e.kind == CfgEntry::Kind::Key && e.section == section && e.key == key) return &e;
    }
    return nullptr;
}

// The user's settings folder by the XDG rule; empty when the host has no home.
std::string user_config_home()
{
    const char* xdg = getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = getenv("HOME");
    if (home && home[0]) return std::string(home) + "/.config";
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0])
        return std::string(pw->pw_dir) + "/.config";
    return {};
}

bool make_folders(const std::string& folder, std::string* error)
{
    struct stat st;
    if (stat(folder.c_str(), &st) == 0) return true;
    std::string parent = file_folder_of(folder);
    if (parent != folder && !make_folders(parent, error)) return false;
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        *error = strerror(errno);
        return false;
    }
    return true;
}

bool write_all(int fd, const std::string& text)
{
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// A key line as written. The value goes in single quotes only when it would
// not read back as it is: blanks at its ends would be trimmed, quotes around
// it taken off, and a line that begins with '[' and ends with ']' read as a
// section heading. Every other value is written plainly, as before.
std::string key_line(const std::string& key, const std::string& value)
{
    std::string plain = key + "=" + value;
    bool quoted = value.size() >= 2 && value.front() == '\'' && value.back() == '\'';
    bool trimmedAway = !value.empty() && trimmed(value) != value;
    std::string line = trimmed(plain);
    bool heading = line.size() >= 2 && line.front() == '[' && line.back() == ']';
    if (quoted || trimmedAway || heading) return key + "='" + value + "'";
    return plain;
}

std::string store_text(const CfgStore* store)
{
    std::string text;
    for (size_t i = 1; i < store->entries.size(); ++i) {
        const CfgEntry& e = store->entries[i];
        switch (e.kind) {
        case CfgEntry::Kind::Key: text += key_line(e.key, e.value) + "\n"; break;
        case CfgEntry::Kind::Section: text += "[" + e.value + "]\n"; break;
        default: text += e.value + "\n"; break;
        }
    }
    return text;
}

}  // namespace

bool cfg_read(CfgStore* store, const std::string& path, std::string* refusal)
{
    store->entries.clear();
    std::string ignored;
    if (!refusal) refusal = &ignored;
    refusal->clear();
    // Only a regular file is read: a device would be read for ever, a FIFO
    // could hold up the start.
    FILE* in = file_open_regular(path, "rb", refusal);
    if (!in) {
        // A folder is only a file that cannot be read (and is kept at the end).
        if (errno == EISDIR) refusal->clear();
        return false;
    }
    CfgEntry marker;
    marker.kind = CfgEntry::Kind::Marker;
    marker.value = path;
    add_entry(store, 0, marker, "AddConfigEntry");
    std::string section;
    std::string line;
    int number = 0;
    bool atEnd = false;
    while (!atEnd) {
        line.clear();
        int c;
        while ((c = getc(in)) != EOF && c != '\n') {
            // A line is taken whole up to this length: a long file name that
            // the save wrote must read back as it was, not as a cut name and
            // a stray line. Beyond it, the file is no settings file of this
            // program's, and is not read at all (nor written over).
            if (line.size() == CFG_LONGEST_LINE) {
                *refusal = "line " + std::to_string(number + 1) + " is longer than " +
                           std::to_string(CFG_LONGEST_LINE) + " bytes: not a settings file";
                fclose(in);
                store->entries.clear();
                return false;
            }
            line.push_back(static_cast<char>(c));
        }
        atEnd = c == EOF;
        if (atEnd && line.empty()) break;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Editors on other systems may start a UTF-8 file with a byte-order mark.
        // Blanks before it are trimmed away by the save, so it is dropped
        // after them too, and so is every mark that follows: a second save
        // must write what the first did.
        for (size_t at = line.find_first_not_of(BLANKS); number == 0 && at != std::string::npos &&
                                                          line.compare(at, 3, BYTE_ORDER_MARK) == 0;
             at = line.find_first_not_of(BLANKS))
            line.erase(at, std::strlen(BYTE_ORDER_MARK));
        CfgEntry entry = entry_from_line(line, section, ++number);
        section = entry.section;
        add_entry(store, store->entries.size(), std::move(entry), "AddConfigEntry");
    }
    fclose(in);
    return true;
}

void cfg_open(CfgStore* store, const std::string& path)
{
    store->entries.clear();
    CfgEntry marker;
    marker.kind = CfgEntry::Kind::Marker;
    marker.value = path;
    add_entry(store, 0, marker, "AddConfigEntry");
}

bool cfg_empty(const CfgStore* store) { return store->entries.size() <= 1; }

std::string cfg_first_section(const CfgStore* store)
{
    return store->entries.empty() ? std::string() : store->entries[0].value;
}

std::optional<std::string> cfg_get_string(const CfgStore* store, const std::string& section, const std::string& key)
{
    if (const CfgEntry* e = find_key(store, section, key)) return e->value;
    return std::nullopt;
}

int cfg_get_int(const CfgStore* store, const std::string& section, const std::string& key, int fallback)
{
    const CfgEntry* e = find_key(store, section, key);
    if (!e) return fallback;
    const char* text = e->value.c_str();
    char* end = nullptr;
    long value = strtol(text, &end, 0);
    if (*end != '\0' && *end != ' ' && *end != '\t' && *end != ';') return fallback;
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned long>(value) & 0xFFFF));
}

void cfg_set_string(CfgStore* store, const std::string& section, const std::string& key, const std::string& value)
{
    if (store->entries.empty()) cfg_open(store, "");
    auto& lines = store->entries;

    // The first line of the section; only its first run of lines is searched.
    size_t first = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
        bool starts = section.empty() ? lines[i].section.empty()
                                      : lines[i].kind == CfgEntry::Kind::Section && lines[i].section == section;
        if (starts) {
            first = i;
            break;
        }
    }

    CfgEntry entry;
    entry.kind = CfgEntry::Kind::Key;
    entry.section = section;
    entry.key = key;
    entry.value = value;

    if (first == 0) {
        if (section.empty()) {
            add_entry(store, 1, entry, "InsertConfigEntry");
            return;
        }
        CfgEntry head;
        head.kind = CfgEntry::Kind::Section;
        head.section = section;
        head.value = section;
        add_entry(store, lines.size(), head, "AddConfigEntry");
        add_entry(store, lines.size(), entry, "AddConfigEntry");
        return;
    }

    // The unnamed section has no heading line: a new key may go before its first line.
    bool hasHeading = lines[first].kind == CfgEntry::Kind::Section;
    size_t insertAt = hasHeading ? first + 1 : first;
    for (size_t i = first; i < lines.size() && lines[i].section == section; ++i) {
        if (i > first && lines[i].kind == CfgEntry::Kind::Section) break;
        if (lines[i].kind != CfgEntry::Kind::Key) continue;
        if (lines[i].key == key) {
            lines[i].value = value;
            return;
        }
        insertAt = i + 1;
    }
    add_entry(store, insertAt, entry, "InsertConfigEntry");
}

void cfg_set_int(CfgStore* store, const std::string& section, const std::string& key, long value)
{
    cfg_set_string(store, section, key, std::to_string(value));
}

bool cfg_write(const CfgStore* store, std::string* error)
{
    std::string ignored;
    if (!error) error = &ignored;
    std::string path = cfg_first_section(store);
    if (path.empty()) {
        *error = "no file name";
        return false;
    }
    // Written through a symbolic link to the file it names, so the link
    // survives; that file's folder is the one made.
    if (store->makeFolder && !make_folders(file_folder_of(file_link_target(path)), error)) return false;

    // The old file stays whole until the new one is complete on disk.
    FileReplacement out;
    if (!file_replace_begin(path, &out)) {
        *error = file_replace_reason(out, errno);
        return false;
    }
    if (!write_all(fileno(out.file), store_text(store)) || !file_replace_commit(&out)) {
        const int failure = errno;
        file_replace_abandon(&out);
        *error = file_replace_reason(out, failure);
        return false;
    }
    return true;
}

void cfg_free(CfgStore* store)
{
    store->entries.clear();
    store->entries.shrink_to_fit();
    store->makeFolder = false;
}

std::string cfg_path_for_program(const std::string& programPath, bool* inUserFolder)
{
    size_t slash = programPath.rfind('/');
    size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    std::string name = programPath.substr(nameAt);
    if (size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
    std::string beside = programPath.substr(0, nameAt) + name + ".cfg";

    // A file already beside the program is a portable install. Otherwise the
    // user's folder: a build folder must never hold the user's settings.
    *inUserFolder = false;
    struct stat st;
    if (lstat(beside.c_str(), &st) == 0) return beside;
    std::string home = user_config_home();
    if (home.empty()) return beside;
    *inUserFolder = true;
    return home + "/rovan/rovan.cfg";
}
