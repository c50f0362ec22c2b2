// The sectioned configuration store: the whole file held line by line so
// that comments, blank lines, unknown keys and the order survive a rewrite.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct CfgEntry {
    enum class Kind { Marker, Section, Key, Other };
    Kind kind = Kind::Other;
    std::string section;   // the section the line belongs to ("" before the first)
    std::string key;       // key lines only
    std::string value;     // key value; section name; trimmed text of other lines
    int line = 0;          // line number in the file, 0 for added lines
};

struct CfgStore {
    std::vector<CfgEntry> entries;   // entries[0] is the marker holding the file name
    bool makeFolder = false;         // create the file's folder when writing (the per-user folder)
};

// Where a program's settings file lives: $XDG_CONFIG_HOME/rovan/rovan.cfg
// (default ~/.config/rovan/rovan.cfg), unless a file named like the program
// with its extension replaced by "cfg" ("rovan" -> "rovan.cfg") already
// exists beside it. *inUserFolder tells which was chosen (the user's folder
// is made when the file is written).
std::string cfg_path_for_program(const std::string& programPath, bool* inUserFolder);

// The longest line the store reads: far beyond any path a save writes.
constexpr size_t CFG_LONGEST_LINE = 64 * 1024;

// Reads a file into the store; false when it cannot be opened (store left
// empty). A file that is there but no settings file (not a regular file, or
// a line longer than CFG_LONGEST_LINE) is refused: false, with the reason in
// *refusal, which is empty otherwise.
bool cfg_read(CfgStore* store, const std::string& path, std::string* refusal = nullptr);
// Starts an empty store for a file name.
void cfg_open(CfgStore* store, const std::string& path);
bool cfg_empty(const CfgStore* store);   // no lines besides the marker
// The marker's text: the store's file name.
std::string cfg_first_section(const CfgStore* store);

// The value of the first (section, key) line, or none.
std::optional<std::string> cfg_get_string(const CfgStore* store, const std::string& section, const std::string& key);
// Integer value with base detection (0x hex, leading 0 octal), followed by
// the end, a blank, a tab or ';'; otherwise the default. Empty gives 0,
// missing gives the default. Cut to 16 bits.
int cfg_get_int(const CfgStore* store, const std::string& section, const std::string& key, int fallback);

void cfg_set_string(CfgStore* store, const std::string& section, const std::string& key, const std::string& value);
void cfg_set_int(CfgStore* store, const std::string& section, const std::string& key, long value);

// Writes the store to its file atomically (a temporary file in the same
// folder, then rename); false with a reason when that fails.
bool cfg_write(const CfgStore* store, std::string* error);
void cfg_free(CfgStore* store);
