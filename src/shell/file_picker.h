// The file picker: browse folders for one file name.
#pragma once

#include <optional>
#include <string>

struct Dialog;

// Browses from startDirectory with a pattern ("*.way"); the chosen path, or
// none when the user cancelled. The process's current directory is the same
// before and after.
std::optional<std::string> pick_file(const std::string& startDirectory, const std::string& pattern);
void change_to_path(const std::string& path);
// The picker's dialog, laid out and focused on the name, not yet open or
// filled: what pick_file shows, for a caller that fills it itself.
void file_picker_init(Dialog* dialog);
void fill_file_picker(Dialog* dialog, const std::string& directory, const std::string& pattern);
