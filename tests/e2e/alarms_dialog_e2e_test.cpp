// Settings > Alarms of the real binary: what an accepted dialog saves, and
// that the dialog shows the saved settings again (an Ok that changes nothing
// saves the same), the off-course limit and the collision alarm's closest
// approach typed in the chosen distance unit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/scripted_run.h"

namespace {
std::vector<std::string> run_keys(const TempDir& dir, const std::string& keys)
{
    ProgramRun run = headless_run(dir, KEEP_SETTINGS, keys + "Alt+F10\nq\n");
    run.workDir = dir.path;
    const ProgramResult result = run_rovan(run);
    EXPECT_EQ(result.status, 0) << result.err;
    return read_lines(dir.file("rovan.cfg"));
}

std::string saved(const std::vector<std::string>& lines, const std::string& key)
{
    for (const std::string& line : lines)
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    return "(missing)";
}
}  // namespace

TEST(AlarmsDialogE2E, RoundTrip)
{
    TempDir dir;
    write_file(dir.file("rovan.cfg"), "[units]\nDistance=1\n");
    const std::string open = "Alt+F10\ns\na\n";
    std::vector<std::string> lines =
        run_keys(dir, open + "Space\nTab\nSpace\nTab\ntext:75\nTab\ntext:30\nTab\nSpace\nTab\ntext:12\nTab\nSpace\n"
                             "Tab\ntext:0.5\nTab\nSpace\nTab\ntext:0.25\nTab\ntext:7\nF10\n");
    const struct {
        const char* key;
        const char* value;
    } expected[] = {{"On", "31"}, {"AnchorRadius", "75"}, {"AnchorGrace", "30"}, {"FixLost", "12"}, {"OffCourse", "926"},
                    {"Cpa", "463"}, {"Tcpa", "7"}};
    for (const auto& e : expected) EXPECT_EQ(saved(lines, e.key), e.value) << e.key;

    // Shown as saved: Ok keeps every value; a bad number keeps the old one; Esc changes nothing.
    std::string toCpa;
    for (int i = 0; i < 9; ++i) toCpa += "Tab\n";
    lines = run_keys(dir, open + "F10\n" + open + "Tab\nTab\ntext:-4\nF10\n" + open + toCpa + "text:near\nTab\ntext:0\nF10\n" +
                              open + "Space\nEsc\n");
    for (const auto& e : expected) EXPECT_EQ(saved(lines, e.key), e.value) << e.key;

    // In kilometres: the closest approach is shown and read in them; the
    // collision alarm alone switched off clears bit 0x10 only.
    std::vector<std::string> kept = read_lines(dir.file("rovan.cfg"));
    for (std::string& line : kept)
        if (line == "Distance=1") line = "Distance=2";
    std::string text;
    for (const std::string& line : kept) text += line + "\n";
    write_file(dir.file("rovan.cfg"), text);
    lines = run_keys(dir, open + toCpa.substr(4) + "Space\nTab\ntext:1.5\nF10\n");
    EXPECT_EQ(saved(lines, "On"), "15");
    EXPECT_EQ(saved(lines, "Cpa"), "1500");
    EXPECT_EQ(saved(lines, "OffCourse"), "926");
}
