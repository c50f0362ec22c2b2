// The layering check: which folder of the tree may include which, read from
// a rules file (docs/layers.txt), held against every #include "..." of the
// program, its tools, its fuzz targets and its benchmarks.
#pragma once

#include <string>
#include <vector>

struct LayerFinding {
    std::string file;   // relative to the tree's root; "" for a fault of the rules file
    int line = 0;
    std::string message;
};

struct LayerReport {
    std::vector<LayerFinding> rules;        // faults of the rules file itself
    std::vector<LayerFinding> unnamed;      // folders holding code that have no line of their own
    std::vector<LayerFinding> violations;   // includes the rules do not allow
    std::vector<LayerFinding> cycles;       // one per knot of folders, as a path
    // "from -> to" for each violation, in the order of `violations`.
    std::vector<std::string> violationPairs;
    bool clean() const { return rules.empty() && unnamed.empty() && violations.empty() && cycles.empty(); }
};

// Reads the rules at rulesPath and checks the files of src/, tools/, fuzz/
// and bench/ under root.
LayerReport check_layers(const std::string& root, const std::string& rulesPath);

// Every finding as "file:line: message", then the violations counted by
// folder pair: what a failing test prints.
std::string layer_report_text(const LayerReport& report);
