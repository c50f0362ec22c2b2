/*
 * Turns a tree of sources into a graph of folders and holds it against the lines of a rules file.
 * check_layers reads the rules first and stops if they give no folder; otherwise it maps each
 * scanned file, and each file it includes, to a folder through Rules::holding. An include between
 * two folders is tested by allowed and also recorded as an edge, so that find_cycles can later
 * find loops whose includes are each allowed. The findings gather in a LayerReport, which
 * layer_report_text prints.
 */
#include "layers/layer_check.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {
// The folders whose files are checked.
const char* const CHECKED_ROOTS[] = {"src", "tools", "fuzz", "bench"};
// Names of the rules that start at the tree's root; any other names a
// folder of src/.
const char* const TREE_ROOTS[] = {"src", "tools", "fuzz", "bench", "tests"};
// An include found nowhere in the tree is a header the build writes (the
// version): it counts as this folder.
const char* const GENERATED = "generated";

// One line of the rules: the first word is the folder, the words after it are what it may include,
// each name standing also for the folders below it.
struct Rule {
    std::string folder;
    std::vector<std::string> mayInclude;
};

// True only for a path strictly below the folder. The slash is checked so that "src/navigation"
// does not count as below "src/nav", and the size is compared first so that the index stays in
// range.
bool starts_below(const std::string& path, const std::string& folder)
{
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

bool is_tree_root(const std::string& name)
{
    // Only the first part of the name decides: "tools/gpx" gives "tools", a tree root, while
    // "platform/io" gives "platform" and so belongs under src/.
    const std::string first = name.substr(0, name.find('/'));
    return std::find(std::begin(TREE_ROOTS), std::end(TREE_ROOTS), first) != std::end(TREE_ROOTS);
}

// The rule's folder as a path from the tree's root.
std::string rule_path(const std::string& folder)
{
    return is_tree_root(folder) || folder == GENERATED ? folder : "src/" + folder;
}

// The folder's name as the rules write it.
std::string folder_name(const std::string& dir) { return dir.rfind("src/", 0) == 0 ? dir.substr(4) : dir; }

// src and tools hold the layers and the programs as folders of their own, so
// their lines are for the files directly in them (main.cpp, fontconv.cpp):
// a new folder beneath them must be given a line, not fall under theirs.
bool rule_covers(const std::string& folder, const std::string& dir)
{
    const std::string path = rule_path(folder);
    if (dir == path) return true;
    return path != "src" && path != "tools" && starts_below(dir, path);
}

// The rules in file order, with the faults met while reading them. A line with a fault stays in
// the list, so the tree is still checked against it.
struct Rules {
    std::vector<Rule> list;
    std::vector<LayerFinding> faults;

    // The rule with the longest path covering the folder, or null if there is none:
    // "src/shell/record" matches both shell and shell/record, and the latter wins. Only a strictly
    // longer path replaces the best so far, so of two lines for one folder the first is in force.
    // The pointer goes into `list` and holds only while that is unchanged.
    const Rule* holding(const std::string& dir) const
    {
        const Rule* best = nullptr;
        for (const Rule& rule : list)
            if (rule_covers(rule.folder, dir) && (!best || rule_path(rule.folder).size() > rule_path(best->folder).size()))
                best = &rule;
        return best;
    }
    // A name is also known when only folders below it have lines: "platform" is accepted because
    // platform/io has one.
    bool names_folder(const std::string& name) const
    {
        for (const Rule& rule : list)
            if (rule.folder == name || starts_below(rule.folder, name)) return true;
        return false;
    }
};

// Reads one rule a line, and checks the names only after the last line, since a rule may name a
// folder whose own line comes later.
Rules read_rules(const std::string& path)
{
    Rules rules;
    std::ifstream in(path);
    if (!in) {
        rules.faults.push_back({"", 0, "cannot read the rules file " + path});
        return rules;
    }
    std::string text;
    // Runs parallel to rules.list, which skips blank and comment lines, so that a fault found in
    // the second pass can still give its line in the file.
    std::vector<int> lineOf;
    for (int number = 1; std::getline(in, text); ++number) {
        // Without a '#', find gives npos and substr keeps the whole line.
        text = text.substr(0, text.find('#'));
        std::istringstream words(text);
        Rule rule;
        if (!(words >> rule.folder)) continue;
        for (std::string word; words >> word;) rule.mayInclude.push_back(word);
        for (const Rule& other : rules.list)
            if (other.folder == rule.folder)
                rules.faults.push_back({path, number, "folder " + rule.folder + " has a second line"});
        rules.list.push_back(rule);
        lineOf.push_back(number);
    }
    // A misspelt name would allow nothing and hide the rule meant.
    for (size_t i = 0; i < rules.list.size(); ++i)
        for (const std::string& name : rules.list[i].mayInclude)
            if (!rules.names_folder(name))
                rules.faults.push_back({path, lineOf[i], rules.list[i].folder + " names " + name + ", which has no line"});
    return rules;
}

// Both folders are names as the rules write them, and `rule` is the one that holds `from`. A
// folder may include itself even when it has no rule; without a rule everything else is refused.
bool allowed(const Rule* rule, const std::string& from, const std::string& to)
{
    if (to == from) return true;
    if (!rule) return false;
    for (const std::string& name : rule->mayInclude)
        if (to == name || starts_below(to, name)) return true;
    return false;
}

// The first include met from one folder to another, kept as the evidence a cycle message quotes.
struct Edge {
    std::string file, include;
    int line = 0;
};

bool is_source(const fs::path& path)
{
    static const std::set<std::string> extensions = {".h", ".hpp", ".cpp", ".cc", ".c", ".inc", ".ipp"};
    return extensions.count(path.extension().string()) > 0;
}

// Gives paths relative to the root, with forward slashes, as the rules and the messages use them.
// A root folder the tree lacks is passed over.
std::vector<std::string> checked_files(const fs::path& root)
{
    std::vector<std::string> files;
    for (const char* top : CHECKED_ROOTS) {
        std::error_code error;
        if (!fs::is_directory(root / top, error)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top))
            if (entry.is_regular_file() && is_source(entry.path()))
                files.push_back(entry.path().lexically_relative(root).generic_string());
    }
    // Directory iteration has no set order; sorting keeps the findings, and the include chosen for
    // each edge, the same from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

// Where the compiler finds a quoted include: beside the file, then on the
// include path (src/, and tests/ for the fuzz targets and benchmarks).
// "" when it is in none of them.
std::string resolve(const fs::path& root, const std::string& file, const std::string& include)
{
    const fs::path candidates[] = {(root / file).parent_path() / include, root / "src" / include, root / "tests" / include};
    for (const fs::path& candidate : candidates) {
        std::error_code error;
        // The path is normalised before it is made relative, so "bench/../tests/nav/fixture.h"
        // becomes "tests/nav/fixture.h" and is given to the tests folder, not to bench.
        if (fs::is_regular_file(candidate, error))
            return candidate.lexically_normal().lexically_relative(root.lexically_normal()).generic_string();
    }
    return "";
}

// One shortest cycle through `start` inside its knot, as the folders in order.
std::vector<std::string> cycle_through(const std::string& start, const std::set<std::string>& knot,
                                       const std::map<std::string, std::map<std::string, Edge>>& edges)
{
    // Breadth first: each folder remembers the one it was first reached from, so the first edge
    // leading back to `start` closes a shortest cycle.
    std::map<std::string, std::string> cameFrom;
    std::vector<std::string> queue = {start};
    for (size_t next = 0; next < queue.size(); ++next) {
        const std::string at = queue[next];
        auto out = edges.find(at);
        if (out == edges.end()) continue;
        for (const auto& [to, edge] : out->second) {
            if (!knot.count(to)) continue;
            if (to == start) {
                std::vector<std::string> path = {start};
                // Walks back from the last folder, which gives the path in reverse after its first
                // entry. For nav -> shell -> shell/record the list is nav, shell/record, shell
                // until the reverse below; `start` is then added again to close it.
                for (std::string step = at; step != start; step = cameFrom[step]) path.push_back(step);
                std::reverse(path.begin() + 1, path.end());
                path.push_back(start);
                return path;
            }
            if (!cameFrom.count(to)) {
                cameFrom[to] = at;
                queue.push_back(to);
            }
        }
    }
    // Not reached for a knot of two or more folders, as each of them can be reached from the
    // others; find_cycles relies on that when it indexes the path.
    return {};
}

// The knots of the folder graph (strongly connected parts of more than one
// folder), each reported as one cycle through its first folder.
std::vector<LayerFinding> find_cycles(const std::map<std::string, std::map<std::string, Edge>>& edges)
{
    // Targets are added too, since a folder that is only included has no entry of its own in
    // `edges`.
    std::set<std::string> nodes;
    for (const auto& [from, outs] : edges) {
        nodes.insert(from);
        for (const auto& out : outs) nodes.insert(out.first);
    }
    // Tarjan's algorithm; the graph has a few dozen folders.
    std::map<std::string, int> index, low;
    std::vector<std::string> stack;
    std::set<std::string> onStack;
    std::vector<std::set<std::string>> knots;
    int counter = 0;
    // `low` is the smallest index known to be reachable from a folder within the stack. A folder
    // whose `low` is still its own index is the root of a knot, and everything above it on the
    // stack belongs to that knot.
    std::function<void(const std::string&)> visit = [&](const std::string& node) {
        index[node] = low[node] = counter++;
        stack.push_back(node);
        onStack.insert(node);
        auto out = edges.find(node);
        if (out != edges.end())
            for (const auto& [to, edge] : out->second) {
                if (!index.count(to)) {
                    visit(to);
                    low[node] = std::min(low[node], low[to]);
                } else if (onStack.count(to)) {
                    // A folder already off the stack belongs to a finished knot and must not lower
                    // this one.
                    low[node] = std::min(low[node], index[to]);
                }
            }
        if (low[node] != index[node]) return;
        std::set<std::string> knot;
        std::string member;
        do {
            member = stack.back();
            stack.pop_back();
            onStack.erase(member);
            knot.insert(member);
        } while (member != node);
        // check_layers records no edge from a folder to itself, so a single folder is never a
        // cycle.
        if (knot.size() > 1) knots.push_back(knot);
    };
    for (const std::string& node : nodes)
        if (!index.count(node)) visit(node);

    std::vector<LayerFinding> cycles;
    for (const std::set<std::string>& knot : knots) {
        const std::vector<std::string> path = cycle_through(*knot.begin(), knot, edges);
        std::string message = "cycle between folders: ";
        for (size_t i = 0; i < path.size(); ++i) message += (i ? " -> " : "") + path[i];
        message += " (";
        for (size_t i = 0; i + 1 < path.size(); ++i) {
            const Edge& edge = edges.at(path[i]).at(path[i + 1]);
            message += (i ? "; " : "") + edge.file + ":" + std::to_string(edge.line) + " includes \"" + edge.include + "\"";
        }
        message += ")";
        // The path names its first folder twice, so it holds size() - 1 different ones. If the
        // knot has more, the cycle shown is only part of it and all members are listed.
        if (knot.size() > path.size() - 1) {
            message += "; the knot holds " + std::to_string(knot.size()) + " folders:";
            for (const std::string& member : knot) message += " " + member;
        }
        const Edge& first = edges.at(path[0]).at(path[1]);
        cycles.push_back({first.file, first.line, message});
    }
    return cycles;
}
}  // namespace

LayerReport check_layers(const std::string& rootText, const std::string& rulesPath)
{
    const fs::path root(rootText);
    const Rules rules = read_rules(rulesPath);
    LayerReport report;
    report.rules = rules.faults;
    // An unreadable or empty rules file ends here, with no finding for the folders of the tree.
    if (rules.list.empty()) return report;

    // A file under no rule is given its own directory as its folder, so such folders still take
    // part in the edges.
    auto folder_of = [&](const std::string& file) {
        const std::string dir = fs::path(file).parent_path().generic_string();
        const Rule* rule = rules.holding(dir);
        return rule ? rule->folder : folder_name(dir);
    };

    // Anchored at the line's start, so an include after "//" or inside a string is not matched.
    // Includes in angle brackets are not matched either.
    const std::regex includeLine(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::map<std::string, std::map<std::string, Edge>> edges;
    std::set<std::string> unnamed;
    for (const std::string& file : checked_files(root)) {
        const std::string dir = fs::path(file).parent_path().generic_string();
        const Rule* rule = rules.holding(dir);
        const std::string from = folder_of(file);
        if (!rule && unnamed.insert(from).second)
            report.unnamed.push_back({file, 0, "folder " + from + " has no line in the rules"});

        std::ifstream in(root / file);
        std::string text;
        for (int number = 1; std::getline(in, text); ++number) {
            std::smatch match;
            if (!std::regex_search(text, match, includeLine)) continue;
            const std::string include = match[1];
            const std::string target = resolve(root, file, include);
            const std::string to = target.empty() ? GENERATED : folder_of(target);
            // emplace keeps the edge already there, so a cycle quotes the first include of that
            // folder pair. Allowed includes are recorded as well, before the test below can skip
            // them.
            if (to != from) edges[from].emplace(to, Edge{file, include, number});
            if (allowed(rule, from, to)) continue;
            report.violations.push_back({file, number, from + " may not include " + to + " (\"" + include + "\")"});
            report.violationPairs.push_back(from + " -> " + to);
        }
    }
    report.cycles = find_cycles(edges);
    return report;
}

std::string layer_report_text(const LayerReport& report)
{
    std::string text;
    for (const auto* findings : {&report.rules, &report.unnamed, &report.violations, &report.cycles})
        for (const LayerFinding& finding : *findings)
            text += (finding.file.empty() ? "" : finding.file + ":" + std::to_string(finding.line) + ": ") +
                    finding.message + "\n";
    std::map<std::string, int> byPair;
    for (const std::string& pair : report.violationPairs) ++byPair[pair];
    if (!byPair.empty()) {
        text += "Includes not allowed, by folder pair:\n";
        for (const auto& [pair, count] : byPair) {
            const std::string number = std::to_string(count);
            // Pads the count to four places, so 2 prints as "   2"; a longer number is printed in
            // full.
            text += std::string(number.size() < 4 ? 4 - number.size() : 0, ' ') + number + "  " + pair + "\n";
        }
    }
    return text;
}
