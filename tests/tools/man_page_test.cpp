// Each program's man page speaks of every option and command its --help
// names.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/tool_run.h"

// Holds the installed programs to their roff pages in doc/man. The first test runs each binary
// with --help, pulls words from its output by regex and looks each up in the page's text; the
// second reads only the pages and checks that they refer to one another. Both turn escaped minuses
// into plain ones before searching.
TEST(ManPages, NameEveryOptionAndCommandOfTheirHelp)
{
    struct Case {
        const char* legend;
        std::string binary, page;
        std::regex words;   // what --help offers
    } cases[] = {
        {"rovan", ROVAN_BINARY, "rovan.1", std::regex("--[a-z-]+")},
        {"rovan-gpx", ROVAN_GPX_BINARY, "rovan-gpx.1", std::regex("--[a-z-]+|(import|export)[a-z-]*(?= [A-Z])")},
        {"rovan-sim", ROVAN_SIM_BINARY, "rovan-sim.1", std::regex("--[a-z-]+")},
        {"rovan-mapmake", ROVAN_MAPMAKE_BINARY, "rovan-mapmake.1", std::regex("--[a-z-]+")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        ProgramResult help = run_program({c.binary, "--help"});
        ASSERT_EQ(help.status, 0);
        // The page as it reads: roff's escaped minus is a minus.
        std::string page = read_file(ROVAN_SOURCE_DIR "/doc/man/" + c.page);
        ASSERT_FALSE(page.empty());
        page = std::regex_replace(page, std::regex(R"(\\-)"), "-");
        int found = 0;
        // The iterator keeps pointers into help.out and to c.words, so both must outlive the loop.
        for (std::sregex_iterator it(help.out.begin(), help.out.end(), c.words), end; it != end; ++it, ++found) {
            std::string word = it->str();
            word.erase(0, word.find_first_not_of(' '));
            EXPECT_NE(page.find(word), std::string::npos) << word;
        }
        // Without a minimum, help text that matched nothing would pass; repeated words count
        // again.
        EXPECT_GT(found, 3);
    }
}

TEST(ManPages, SeeAlsoNamesEveryOtherProgramOfROVAN)
{
    const char* programs[] = {"rovan", "rovan-gpx", "rovan-sim", "rovan-mapmake"};
    for (const char* program : programs) {
        SCOPED_TRACE(program);
        std::string page = read_file(ROVAN_SOURCE_DIR "/doc/man/" + std::string(program) + ".1");
        page = std::regex_replace(page, std::regex(R"(\\-)"), "-");
        const size_t start = page.find(".SH SEE ALSO\n");
        ASSERT_NE(start, std::string::npos);
        // If SEE ALSO is the last section, find gives npos, and substr clamps the huge count to
        // the page's end.
        const std::string seeAlso = page.substr(start, page.find("\n.SH", start + 1) - start);
        for (const char* other : programs) {
            if (std::string(other) == program) continue;
            // The " (1)" right after the name keeps "rovan" from being satisfied by "rovan-gpx
            // (1)".
            EXPECT_NE(seeAlso.find(".BR " + std::string(other) + " (1)"), std::string::npos) << other << "\n" << seeAlso;
        }
    }
}
