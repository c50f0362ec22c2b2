// The real binary, headless: a hand-edited TimeScale outside 0..32767 comes
// in at the nearer end and is saved back so, never wrapped to 16 bits.
#include <gtest/gtest.h>

#include <string>

#include "support/scripted_run.h"

TEST(TimeScaleE2E, AHandEditedScaleIsKeptWithinItsRange)
{
    struct Case {
        const char* stored;
        const char* saved;
    } cases[] = {
        {"40000", "32767"},   // would wrap to -25536
        {"70000", "32767"},   // would wrap to 4464
        {"-3", "0"},
        {"32767", "32767"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        TempDir dir;
        ProgramRun run = headless_run(dir, std::string("[misc]\nTimeScale=") + c.stored + "\n",
                                      "Alt+F10\nq\n");
        ProgramResult result = run_rovan(run);
        ASSERT_EQ(result.status, 0) << result.err;
        std::string saved = "(none)";
        for (const std::string& line : read_lines(dir.file("rovan.cfg")))
            if (line.rfind("TimeScale=", 0) == 0) saved = line.substr(10);
        EXPECT_EQ(saved, c.saved);
    }
}
