// The settings file: read once at start-up into the Settings record, the
// whole file held in the AppContext's store, and written back at the end so
// that comments, unknown keys and the order of lines survive.
#pragma once

#include <optional>
#include <string>

struct AppContext;
struct CfgStore;

// Fills ctx->settings from the settings file. programPath is the
// executable's real path; a non-empty configOverride (--config) names the
// file instead. A missing file is no error: the defaults apply and the save
// creates it.
void config_load(const std::string& programPath, const std::string& configOverride, AppContext* ctx);

// Writes the settings into the store and the store to its file, then frees
// the store. False with "PATH: REASON" in *error when the file can't be written.
bool config_save(AppContext* ctx, std::string* error);

// The stored text of (section, key); when there is none, fallback, placed in
// dir ("dir/fallback") when a dir is given.
std::string config_text_or_default(const CfgStore* store, const std::string& section, const std::string& key,
                                   const std::string& fallback, const std::optional<std::string>& dir);
