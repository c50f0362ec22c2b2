// The row index file beside a map: one 32-bit little-endian offset per row,
// so that a paint can start at any row without decoding those above it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files/file_replace.h"

// The index file's path: the map path up to the first '.' of its last
// component, then ".ind" ("./maps/area.pcx" -> "./maps/area.ind").
std::string map_index_path(const std::string& mapPath);

// Where each row of a map starts in its file, one offset per row, as the
// index file holds them.
using MapRowOffsets = std::vector<uint32_t>;

// Finds where each row starts and writes one 32-bit little-endian offset
// per row to the index file (a map that ends early leaves a short one).
// 1 when the whole index was written, else 0 with the file and the reason
// in *error when it is given. When rows is given it receives the offsets
// once the whole map was read, written or not.
int map_index_build(const std::string& path, MapRowOffsets* rows = nullptr, std::string* error = nullptr);

// Writes the offsets as the index file of the map at path, replacing the
// old one whole (see file_replace.h); 1 when the whole file is on disk and
// in place, else 0 with the reason in *error and the old index as it was.
int map_index_write(const std::string& path, const MapRowOffsets& rows, std::string* error = nullptr);
// The same up to the commit: the new index is whole on disk beside the old
// one and takes its place at file_replace_commit(out), for a map and its
// index that are replaced together. 0 with the reason and nothing left.
int map_index_prepare(const std::string& path, const MapRowOffsets& rows, FileReplacement* out,
                      std::string* error = nullptr);

// The index file's offsets as a paint last read and checked them, with the
// sizes and last writes (ns) of the map and the index they were checked
// against. While neither file changes a paint takes its rows from here, at
// the cost of one look at the index file's size and date, instead of
// reading and checking the whole index again.
struct MapIndexMemo {
    // What the check was made against: the map's height, the two files'
    // sizes and last writes.
    struct Against {
        int32_t height = 0;
        size_t mapSize = 0;
        int64_t mapModifiedNs = 0;
        size_t indexSize = 0;
        int64_t indexModifiedNs = 0;
        bool operator==(const Against&) const = default;
    };
    bool checked = false;   // `against` and `usable` hold a check's outcome
    bool usable = false;    // the check found rows that fit the map
    Against against;
    MapRowOffsets rows;     // the offsets, when usable
    // The index file's path for the map path it was worked out from, so
    // that a paint does not build it again.
    std::string mapPath, indexPath;
};

// Offsets built in memory for a map whose folder takes no index file, with
// the size and last write the map had before they were built: they are the
// map's rows while the map is still that one.
struct MapKeptRows {
    MapRowOffsets rows;
    size_t mapSize = 0;
    int64_t mapModifiedNs = 0;
};

// True when the kept offsets, or else the index file, fit the map as it is
// now (see map_index_rows, also for memo).
bool map_index_usable(const std::string& path, const MapKeptRows* kept = nullptr, MapIndexMemo* memo = nullptr);

// The offsets of rows first .. first + count - 1 into out, from the kept
// offsets when the map is still the one they were built from, else from
// the index file. The index says
// nothing of the map it was made from, so one whose size is not 4 x height,
// whose first entry is not 128, whose entries go backwards or reach the
// map's end, or (a file) that is older than the map is ignored. mapSize and
// mapModifiedNs are the map file's size and last write. memo, when given,
// keeps the index file's check between calls (see MapIndexMemo). 1 on
// success, 0 when there is no usable index or the rows are not the map's.
int map_index_rows(const std::string& path, int32_t height, size_t mapSize, int64_t mapModifiedNs, int32_t first,
                   int32_t count, const MapKeptRows* kept, MapIndexMemo* memo, uint32_t* out);
