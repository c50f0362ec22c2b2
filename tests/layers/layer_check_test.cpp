// The layering check itself, on small trees written for each case: a wrong
// include and a cycle are found and named by file and line, and a tree that
// keeps its rules passes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "layers/layer_check.h"
#include "support/program_run.h"

namespace {
// A file to write into a test's tree, its path relative to the tree's root.
struct File {
    std::string path, text;
};

const char* const RULES =
    "# folder   may include\n"
    "platform/io      platform\n"
    "platform/files   platform\n"
    "nav              platform\n"
    "shell/record     platform nav\n"
    "shell            platform nav shell/record generated\n"
    "src              shell\n"
    "tools/gpx        platform nav\n"
    "fuzz             platform nav\n"
    "bench            platform nav tests\n"
    "tests            platform nav shell\n"
    "generated\n";

// A tree that keeps the rules above.
const std::vector<File> KEPT = {
    {"src/platform/io/port.h", "#pragma once\n#include <termios.h>\n#include \"platform/files/dir.h\"\n"},
    {"src/platform/files/dir.h", "#pragma once\n"},
    {"src/nav/units.h", "#pragma once\n#include \"platform/io/port.h\"\n"},
    {"src/shell/record/record.h", "#pragma once\n#include \"nav/units.h\"\n"},
    {"src/shell/loop.cpp", "#include \"shell/record/record.h\"\n#include \"rovan_version.h\"\n"},
    {"src/main.cpp", "#include \"shell/loop.h\"\n"},
    {"src/shell/loop.h", "#pragma once\n"},
    {"tools/gpx/main.cpp", "#include \"nav/units.h\"\n// #include \"shell/loop.h\" once, no more\n"
                           "const char* text = \"#include \\\"shell/loop.h\\\"\";\n"},
    {"fuzz/units_fuzz.cpp", "#include \"fuzz_support.h\"\n#include \"nav/units.h\"\n"},
    {"fuzz/fuzz_support.h", "#pragma once\n"},
    {"bench/units_bench.cpp", "#include \"../tests/nav/fixture.h\"\n"},
    {"tests/nav/fixture.h", "#pragma once\n#include \"shell/loop.h\"\n"},
};

// Flattens the report in the order rules, unnamed, violations, cycles; the expected lists below
// must keep that order, so a violation comes before the cycle it closes.
std::vector<std::string> findings(const LayerReport& report)
{
    std::vector<std::string> lines;
    for (const auto* list : {&report.rules, &report.unnamed, &report.violations, &report.cycles})
        for (const LayerFinding& finding : *list) {
            const std::string where = finding.file.empty() ? "" : finding.file + ":" + std::to_string(finding.line) + ": ";
            lines.push_back(where + finding.message);
        }
    return lines;
}

// Writes the kept tree, the case's extra files and the rules under `dir`, then checks it. The
// caller owns the directory and passes a fresh one for each tree, so files of one case do not
// reach the next. Findings in sources name them relative to the root, so the expected texts need
// no temporary path.
LayerReport check_tree(const TempDir& dir, const std::vector<File>& extra, const std::string& rules = RULES)
{
    std::vector<File> files = KEPT;
    files.insert(files.end(), extra.begin(), extra.end());
    for (const File& file : files) {
        std::filesystem::create_directories(std::filesystem::path(dir.file(file.path)).parent_path());
        write_file(dir.file(file.path), file.text);
    }
    std::filesystem::create_directories(dir.file("docs"));
    write_file(dir.file("docs/layers.txt"), rules);
    return check_layers(dir.path, dir.file("docs/layers.txt"));
}
}  // namespace

// Each case adds files to a tree that has no findings, so whatever is reported comes from the
// added files. In the second case nav -> shell closes a loop with two includes the kept tree
// already has, shell -> shell/record and shell/record -> nav, which gives two findings for one
// added line.
TEST(LayerCheck, FindsEachFaultByFileAndLine)
{
    struct Case {
        const char* legend;
        std::vector<File> extra;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a tree that keeps its rules", {}, {}},
        {"an include upward, and the cycle it closes",
         {{"src/nav/route.cpp", "#include <cmath>\n\n#include \"shell/loop.h\"\n"}},
         {"src/nav/route.cpp:3: nav may not include shell (\"shell/loop.h\")",
          "src/nav/route.cpp:3: cycle between folders: nav -> shell -> shell/record -> nav (src/nav/route.cpp:3 "
          "includes \"shell/loop.h\"; src/shell/loop.cpp:1 includes \"shell/record/record.h\"; "
          "src/shell/record/record.h:2 includes \"nav/units.h\")"}},
        {"a file belongs to its longest folder: the record may not include the shell",
         {{"src/shell/record/view.h", "#pragma once\n#include \"shell/loop.h\"\n"}},
         {"src/shell/record/view.h:2: shell/record may not include shell (\"shell/loop.h\")",
          "src/shell/loop.cpp:1: cycle between folders: shell -> shell/record -> shell (src/shell/loop.cpp:1 includes "
          "\"shell/record/record.h\"; src/shell/record/view.h:2 includes \"shell/loop.h\")"}},
        {"a cycle of includes each allowed on its own",
         {{"src/platform/files/lock.cpp", "#include \"platform/io/port.h\"\n"}},
         {"src/platform/files/lock.cpp:1: cycle between folders: platform/files -> platform/io -> platform/files "
          "(src/platform/files/lock.cpp:1 includes \"platform/io/port.h\"; src/platform/io/port.h:3 includes "
          "\"platform/files/dir.h\")"}},
        {"a folder without a line may include only itself",
         {{"src/alarms/alarm.cpp", "#include \"alarms/alarm.h\"\n#include \"nav/units.h\"\n"},
          {"src/alarms/alarm.h", "#pragma once\n"}},
         {"src/alarms/alarm.cpp:0: folder alarms has no line in the rules",
          "src/alarms/alarm.cpp:2: alarms may not include nav (\"nav/units.h\")"}},
        {"a header the build writes is allowed only where its folder is named",
         {{"tools/gpx/version.cpp", "#include \"rovan_version.h\"\n"}},
         {"tools/gpx/version.cpp:1: tools/gpx may not include generated (\"rovan_version.h\")"}},
        {"a program may not take the shell",
         {{"tools/gpx/record.cpp", "#include \"nav/units.h\"\n#  include \"shell/record/record.h\"\n"}},
         {"tools/gpx/record.cpp:2: tools/gpx may not include shell/record (\"shell/record/record.h\")"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        TempDir dir;
        const LayerReport report = check_tree(dir, c.extra);
        const std::vector<std::string> found = findings(report);
        // Stops the test on a different count, as the loop below indexes both lists by the same
        // number.
        ASSERT_EQ(found.size(), c.expected.size()) << layer_report_text(report);
        for (size_t i = 0; i < found.size(); ++i) EXPECT_EQ(found[i], c.expected[i]);
        // Ties clean() to the lists: it must hold for the first case, the only one that expects
        // nothing.
        EXPECT_EQ(report.clean(), c.expected.empty());
    }
}

// The count is of includes, not of files or edges: nav -> shell is included once from a.cpp and
// once from b.cpp and gives 2, while the edge between the folders is kept only once.
TEST(LayerCheck, CountsTheViolationsByFolderPair)
{
    TempDir dir;
    const LayerReport report = check_tree(
        dir, {{"src/nav/a.cpp", "#include \"shell/loop.h\"\n#include \"shell/record/record.h\"\n"},
              {"src/nav/b.cpp", "#include \"shell/loop.h\"\n"}});
    const std::string text = layer_report_text(report);
    // The pairs come out sorted by their text, so "nav -> shell" stands before "nav ->
    // shell/record", whatever the order of the includes. The cycle these includes also close is
    // printed earlier in the text, so only this part is searched for.
    EXPECT_NE(text.find("Includes not allowed, by folder pair:\n   2  nav -> shell\n   1  nav -> shell/record\n"),
              std::string::npos)
        << text;
}

// Faults of the rules are told apart from faults of the tree: only `rules` is compared here. The
// file name is left out of the comparison because it holds the temporary directory.
TEST(LayerCheck, RulesFileFaultsAreReported)
{
    struct Case {
        const char* legend;
        std::string rules;
        std::string expected;
    };
    // Each appended line has exactly one fault. In the first, nav is a known name and only
    // "platfrom" is not; in the second, both platform and shell are known, so only the repeated
    // folder counts.
    const Case cases[] = {
        {"a misspelt folder", std::string(RULES) + "views platfrom nav\n", "views names platfrom, which has no line"},
        {"a folder twice", std::string(RULES) + "nav platform shell\n", "folder nav has a second line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        TempDir dir;
        const LayerReport report = check_tree(dir, {}, c.rules);
        ASSERT_EQ(report.rules.size(), 1u) << layer_report_text(report);
        // The appended line follows the twelve of RULES. The misspelt name is found after the
        // whole file is read and must still give the line it stands on.
        EXPECT_EQ(report.rules[0].line, 13);
        EXPECT_EQ(report.rules[0].message, c.expected);
        EXPECT_FALSE(report.clean());
    }
    // A rules file that cannot be opened gives one fault and no rules, so the check returns before
    // it looks at the tree, and the report must still not count as clean.
    TempDir dir;
    const LayerReport missing = check_layers(dir.path, dir.file("no-such-rules.txt"));
    ASSERT_EQ(missing.rules.size(), 1u);
    EXPECT_FALSE(missing.clean());
}
