// Waypoint files: the line forms, searching, the list that grows over two
// files, and appending a saved waypoint.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "nav/waypoint_file.h"
#include "platform/host/keys.h"
#include "platform/screen/screen.h"
#include "shell/record/app_context.h"
#include "views/waypoint_save.h"

namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder of its own and one waypoint list, which a load extends and does
// not replace. Tests therefore free the list between loads whose results they compare on their
// own.
class WaypointFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A writable array and not a pointer to a literal, because mkdtemp puts the folder's final
        // name over the X characters.
        char pattern[] = "/tmp/rovan-waypoints-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override
    {
        free_waypoint_list(&list);
        // Entries can be removed only from a folder its owner may write to and search. The bits
        // are added, so the others stay as they are.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }
    std::string write(const std::string& name, const std::string& content)
    {
        std::string path = dir + "/" + name;
        // Binary mode keeps CR and LF exactly as the test gives them. The temporary stream is
        // closed at the end of this statement, so the file is complete before its path is
        // returned.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    static std::string read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The names as the program derives them from the stored lines, without the number fields and
    // tags; lines below returns the stored text itself.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const WaypointLine& e : list.entries) out.push_back(waypoint_line_name(e));
        return out;
    }
    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        for (const WaypointLine& e : list.entries) out.push_back(e.line);
        return out;
    }

    std::string dir;
    WaypointLineList list;
};

// One line of a file and what it must read as. The line holds coordinates in numeric form, the
// expected values are minutes: 3330.5 is 33 * 60 + 30.5 = 2010.5.
struct LineCase {
    const char* legend;
    const char* line;
    float latitude, longitude, altitude;
    const char* name;
};

TEST_F(WaypointFileTest, LineForms)
{
    // Fields are taken by their place: latitude, longitude, altitude, then tags, then the name. In
    // "3330.5 15112.25 Sydney Park" the word Sydney is therefore used up as an altitude of 0 and
    // Park is left as the name. A number is read as far as it goes, so 12x gives 12, and 1e39 is
    // beyond the largest float, about 3.4e38.
    const LineCase cases[] = {
        {"as the program writes it", "-3330.5000 -15112.2500 10.0 Harbour Bridge", -2010.5f, -9072.25f, 10, "Harbour Bridge"},
        {"tags before the name", "3330.5 15112.25 0 @park @free Sydney Park", 2010.5f, 9072.25f, 0, "Sydney Park"},
        {"no altitude, no name", "4530 12300", 2730, 7380, 0, ""},
        {"altitude left out takes a word", "3330.5 15112.25 Sydney Park", 2010.5f, 9072.25f, 0, "Park"},
        {"a blank before # is no comment", " # not a comment", 0, 0, 0, "comment"},
        {"tabs and runs of blanks; blanks in and after the name kept", "\t 100\t\t200  5.5 \t@x  two  words  ", 60, 120,
         5.5f, "two  words  "},
        {"fields that are not numbers read as 0", "north 12x -7e1 Pier", 0, 12, -70, "Pier"},
        {"a tag in the altitude's place is the altitude", "1 2 @tag Name", 1, 2, 0, "Name"},
        {"an empty line is a waypoint at 0, 0", "", 0, 0, 0, ""},
        {"nan, inf and a number no float holds read as 0", "nan -INF 1e39 Broken", 0, 0, 0, "Broken"},
        {"one field of no number", "-3330.5 -nan 1e-30 Half", -2010.5f, 0, 1e-30f, "Half"},
    };
    // The comment line in front must not be counted, while the empty line and the one with a blank
    // before # must be. The count then equals the number of cases, and entry i belongs to case i.
    std::string file = "# a comment line\n";
    for (const LineCase& c : cases) file += std::string(c.line) + "\n";
    ASSERT_EQ(load_waypoint_file(&list, write("forms.way", file).c_str(), nullptr), static_cast<int>(std::size(cases)));

    for (size_t i = 0; i < std::size(cases); ++i) {
        const LineCase& c = cases[i];
        SCOPED_TRACE(c.legend);
        EXPECT_EQ(list.entries[i].line, c.line) << "the whole line is kept, in its own case";
        // Every member starts with a value no case expects, so a member left unset would be
        // noticed.
        Waypoint w{"old name", 1, 1, 1};
        waypoint_set_from_line(list.entries[i], &w);
        EXPECT_EQ(w.name, c.name);
        EXPECT_FLOAT_EQ(w.latitude, c.latitude);
        EXPECT_FLOAT_EQ(w.longitude, c.longitude);
        EXPECT_FLOAT_EQ(w.altitude, c.altitude);

        // waypoint_line_parse fills in the numbers but leaves the name alone, unlike
        // waypoint_set_from_line above.
        Waypoint parsed{"kept", 0, 0, 0};
        waypoint_line_parse(c.line, &parsed);
        EXPECT_EQ(parsed.name, "kept");
        EXPECT_FLOAT_EQ(parsed.latitude, c.latitude);
    }
    EXPECT_STREQ(waypoint_list_name(&list, 1), "Sydney Park");
    // An index past the end gives an empty name and not a null pointer, so the result can be
    // compared as text.
    EXPECT_STREQ(waypoint_list_name(&list, 99), "");
}

TEST_F(WaypointFileTest, SearchMatchesTheNameOnlyIgnoringCase)
{
    // "bridge" and "park" also stand in a tag, in a number field and in a comment, where a search
    // must not find them. The last two lines have no name and turn up only when there is no search
    // text.
    std::string path = write("master.way",
                             "3330.5 15112.25 0 @park @free Sydney Park\n"
                             "-3330.5000 -15112.2500 10.0 Harbour Bridge\n"
                             "1 2 3 harbour bridge\n"
                             "1 2 3 BRIDGEWATER\n"
                             "1 2 3 Parkes\n"
                             "1 2 3 @bridge Ferry\n"
                             "1 bridge 3 Pier\n"
                             "# Bridge in a comment\n"
                             "1 2 3 \n"
                             "\n");
    // At 300 characters the text is longer than the 199 a stored line can have, so it cannot
    // match.
    const std::string tooLong(300, 'a');
    struct Case {
        const char* legend;
        const char* search;
        // The matches in file order.
        std::vector<std::string> names;
    } cases[] = {
        {"any case finds any case", "Bridge", {"Harbour Bridge", "harbour bridge", "BRIDGEWATER"}},
        {"a substring", "PARK", {"Sydney Park", "Parkes"}},
        {"tags are not searched", "free", {}},
        {"blanks count", "r b", {"Harbour Bridge", "harbour bridge"}},
        {"nothing matches", "zzz", {}},
        {"longer than any line", tooLong.c_str(), {}},
        {"without a search text every line, empty ones too",
         nullptr,
         {"Sydney Park", "Harbour Bridge", "harbour bridge", "BRIDGEWATER", "Parkes", "Ferry", "Pier", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        // A copy the test owns is passed in, so that the check below can tell whether the loader
        // changed the case of the caller's text.
        std::string search = c.search ? c.search : "";
        EXPECT_EQ(load_waypoint_file(&list, path.c_str(), c.search ? search.c_str() : nullptr),
                  static_cast<int>(c.names.size()));
        EXPECT_EQ(names(), c.names);
        EXPECT_EQ(search, c.search ? c.search : "") << "the caller's text is left alone";
        // Without this the next case would add its matches to those of this one.
        free_waypoint_list(&list);
    }
}

TEST_F(WaypointFileTest, TheListGrowsOverFilesAndEmptiesWhenFreed)
{
    std::string user = write("user.way", "1 2 3 Home\n4 5 6 Harbour\n");
    std::string master = write("master.way", "7 8 9 Harbour Bridge\n1 1 1 Airport\n");
    // The result is the length of the whole list and not the number of lines just added. That is
    // why the missing file and the folder below still give 1, and the master file then gives 2.
    EXPECT_EQ(load_waypoint_file(&list, user.c_str(), "harbour"), 1);
    EXPECT_EQ(load_waypoint_file(&list, (dir + "/missing.way").c_str(), "harbour"), 1) << "a missing file adds nothing";
    EXPECT_EQ(load_waypoint_file(&list, dir.c_str(), nullptr), 1) << "a folder reads as nothing";
    EXPECT_EQ(load_waypoint_file(&list, master.c_str(), "harbour"), 2);
    EXPECT_EQ(names(), (std::vector<std::string>{"Harbour", "Harbour Bridge"})) << "user file first, in file order";

    Waypoint w;
    waypoint_set_from_line(list.entries[1], &w);
    EXPECT_EQ(w.name, "Harbour Bridge");
    EXPECT_FLOAT_EQ(w.latitude, 7);

    free_waypoint_list(&list);
    EXPECT_TRUE(list.entries.empty());
    // Clearing a vector may keep its memory; a capacity of 0 shows that freeing gives it back too.
    EXPECT_EQ(list.entries.capacity(), 0u);
    // A freed list can be filled again, here with both lines of the file, as no search text is
    // given.
    EXPECT_EQ(load_waypoint_file(&list, master.c_str(), nullptr), 2);
}

TEST_F(WaypointFileTest, CrlfLineEndsReadCleanly)
{
    // One CR directly before the line end is dropped, and so is one at the very end of the file
    // where no LF follows. A CR within a name stays, as does the blank before the line end, and a
    // line of CR LF alone is an empty waypoint line.
    std::string path = write("crlf.way", "# comment\r\n1 2 3 Home\r\n\r\n4 5 6 @tag Mid\rdle \r\n7 8 9 Last\r");
    EXPECT_EQ(load_waypoint_file(&list, path.c_str(), nullptr), 4);
    EXPECT_EQ(lines(), (std::vector<std::string>{"1 2 3 Home", "", "4 5 6 @tag Mid\rdle ", "7 8 9 Last"}));
    EXPECT_EQ(names(), (std::vector<std::string>{"Home", "", "Mid\rdle ", "Last"}));
    free_waypoint_list(&list);
    // A search sees the name without its line end too.
    EXPECT_EQ(load_waypoint_file(&list, path.c_str(), "last"), 1);
}

TEST_F(WaypointFileTest, LongLinesAreTakenInPiecesOf199)
{
    // The first six characters and 193 times 'a' make 199, so the cut falls right before "10 20
    // 30". The 51 characters left then read as a waypoint of their own.
    std::string longLine = "1 2 3 " + std::string(193, 'a') + "10 20 30 Rest of it" + std::string(32, 'b');
    ASSERT_EQ(longLine.size(), 250u);
    // Exactly one piece long: the line end that follows must not produce an empty second piece,
    // neither as LF nor as CR LF.
    std::string exact = "1 2 3 " + std::string(193, 'c');
    // The first 199 characters are the comment. The rest no longer begins with # and is read as a
    // waypoint.
    std::string comment = "#" + std::string(198, '#') + "40 50 60 After comment";
    std::string path = write("long.way", longLine + "\n" + exact + "\n" + exact + "\r\n" + comment + "\n");

    EXPECT_EQ(load_waypoint_file(&list, path.c_str(), nullptr), 5);
    EXPECT_EQ(lines(), (std::vector<std::string>{longLine.substr(0, 199), longLine.substr(199), exact, exact,
                                                 "40 50 60 After comment"}))
        << "199 characters are one line; the rest of a comment is a line of its own";
    Waypoint w;
    // The second piece is parsed from its own first character, so its altitude is 30 and not the 3
    // of the line it was cut from.
    waypoint_set_from_line(list.entries[1], &w);
    EXPECT_EQ(w.name, "Rest of it" + std::string(32, 'b'));
    EXPECT_FLOAT_EQ(w.altitude, 30);

    // A search looks at each piece by itself: "aa10" stands in the file, but its two halves lie in
    // different pieces.
    struct Case {
        const char* search;
        int found;
    } cases[] = {{"rest of", 1}, {"aaa", 1}, {"aa10", 0} /* across the cut */, {"after", 1}};
    for (const Case& c : cases) {
        free_waypoint_list(&list);
        EXPECT_EQ(load_waypoint_file(&list, path.c_str(), c.search), c.found) << c.search;
    }
}

// Lines of every length around the cut and the read blocks, checked against
// the rule itself: each line in pieces of 199.
TEST_F(WaypointFileTest, BigFilesReadTheSameAcrossReadBlocks)
{
    std::vector<std::string> expected, expectedMatches;
    std::string file;
    // Chosen around one and two pieces, 199 and 398 characters, with some short and some much
    // longer lines.
    const size_t lengths[] = {1, 40, 198, 199, 200, 201, 397, 398, 399, 1000, 5000};
    for (int i = 0; file.size() < 3'300'000; ++i) {
        size_t length = lengths[i % std::size(lengths)] + (i / std::size(lengths)) % 7;
        std::string line = std::to_string(i) + " 1 2 " + (i % 97 == 0 ? "Needle " : "Hay ");
        // The larger of the two sizes is used, so a short length pads nothing and never cuts off
        // the word searched for.
        line.resize(std::max(length, line.size()), 'x');
        file += line + (i % 3 ? "\n" : "\r\n");
        // The expected pieces are built from the line without its end, since neither CR nor LF may
        // show up in the list.
        for (size_t at = 0; at < line.size(); at += 199) {
            expected.push_back(line.substr(at, 199));
            // The word is near the start of the line, so only the first piece can match; the
            // further ones hold nothing but padding.
            if (at == 0 && i % 97 == 0) expectedMatches.push_back(line.substr(0, 199));
        }
    }
    // One line far longer than a read block, then one more waypoint.
    std::string huge(2'500'000, 'y');
    // The long line has no blanks, yet each of its 12563 pieces counts as a waypoint line. The
    // last line has no line end and must still be read.
    file += huge + "\n9 9 9 Needle at the end";
    for (size_t at = 0; at < huge.size(); at += 199) expected.push_back(huge.substr(at, 199));
    expected.push_back("9 9 9 Needle at the end");
    expectedMatches.push_back("9 9 9 Needle at the end");

    std::string path = write("big.way", file);
    EXPECT_EQ(load_waypoint_file(&list, path.c_str(), nullptr), static_cast<int>(expected.size()));
    // The vectors are compared inside EXPECT_TRUE, because EXPECT_EQ would try to print their
    // contents on a failure.
    EXPECT_TRUE(lines() == expected);
    free_waypoint_list(&list);
    EXPECT_EQ(load_waypoint_file(&list, path.c_str(), "NEEDLE"), static_cast<int>(expectedMatches.size()));
    EXPECT_TRUE(lines() == expectedMatches);
}

// Small blocks read a file as the program's block does: lines of about a
// piece's length, ended by LF or CR LF, meet a block's end at every offset
// over the blocks tried, also with a search; a block asked smaller than the
// smallest is the smallest.
TEST_F(WaypointFileTest, SmallReadBlocksReadAsTheProgramsBlock)
{
    const size_t lengths[] = {1, 198, 199, 200, 201, 397, 398, 399, 400};
    std::string file;
    for (int i = 0; file.size() < 12'000; ++i) {
        std::string line = std::to_string(i) + " 1 2 " + (i % 5 == 0 ? "Needle " : "Hay ");
        line.resize(std::max(line.size(), lengths[i % std::size(lengths)]), 'x');
        // The division comes first, so a whole round of nine lengths ends in LF and the next round
        // in CR LF; every length is met with both ends.
        file += line + (i / std::size(lengths) % 2 ? "\r\n" : "\n");
    }
    const std::string path = write("blocks.way", file);
    for (const char* search : {static_cast<const char*>(nullptr), "needle", "xx"}) {
        // An empty result would make the comparisons below pass without testing anything.
        ASSERT_GT(load_waypoint_file(&list, path.c_str(), search), 0);
        // The result of the ordinary load is the measure here, not a list worked out by the test.
        const std::vector<std::string> expected = lines();
        free_waypoint_list(&list);
        // A block of 1 is below the minimum and has to behave like the minimum.
        std::vector<size_t> blocks = {1};
        // 420 consecutive sizes are more than the longest line with its end, 400 + 2 bytes, so a
        // block's end moves across a whole line and its CR LF.
        for (size_t block = WAYPOINT_READ_BLOCK_MIN; block < WAYPOINT_READ_BLOCK_MIN + 420; ++block)
            blocks.push_back(block);
        for (size_t block : blocks) {
            SCOPED_TRACE(std::string(search ? search : "all") + ", block " + std::to_string(block));
            // Asserted and not expected, so the test stops at the first block size that differs.
            ASSERT_EQ(load_waypoint_file_in_blocks(&list, path.c_str(), search, block),
                      static_cast<int>(expected.size()));
            ASSERT_TRUE(lines() == expected);
            free_waypoint_list(&list);
        }
    }
}

// A saved waypoint lands as one line that reads back to the same place.
TEST_F(WaypointFileTest, AppendWritesOneLinePerWaypoint)
{
    AppContext ctx;
    std::string path = dir + "/user.way";
    // The file does not exist yet and is created by the append. Positions are given in minutes and
    // written in numeric form: 2010.5 is 33 degrees 30.5 minutes, so 3330.5000 with the sign in
    // front.
    ASSERT_TRUE(waypoint_file_append(&ctx, path.c_str(), -2010.5f, -9072.25f, 10, "Harbour Bridge"));
    EXPECT_EQ(ctx.waypointsChanged, 1);
    // The double blank and the one at the end belong to the name and have to be written, and read
    // back below, unchanged.
    ASSERT_TRUE(waypoint_file_append(&ctx, path.c_str(), 2730, 7380, 0, "Lake  Camp "));
    EXPECT_EQ(read(path), "-3330.5000 -15112.2500 10.0 Harbour Bridge\n4530.0000 12300.0000 0.0 Lake  Camp \n");

    ASSERT_EQ(load_waypoint_file(&list, path.c_str(), "camp"), 1);
    Waypoint w;
    waypoint_set_from_line(list.entries[0], &w);
    EXPECT_EQ(w.name, "Lake  Camp ");
    EXPECT_FLOAT_EQ(w.latitude, 2730);
    EXPECT_FLOAT_EQ(w.longitude, 7380);

    // A hand-edited file whose last line has no line end keeps that line whole.
    std::string edited = write("edited.way", "1 2 3 Old");
    // The old line has to be ended first, or the new waypoint would become part of its name. 60
    // minutes are one degree, written as 100.0000.
    ASSERT_TRUE(waypoint_file_append(&ctx, edited.c_str(), 60, 60, 1, "New"));
    EXPECT_EQ(read(edited), "1 2 3 Old\n100.0000 100.0000 1.0 New\n");
    std::string crlf = write("crlf.way", "1 2 3 Old\r\n");
    // This file already ends its last line, so nothing is put in between; the new line gets LF
    // alone, whatever the file used before.
    ASSERT_TRUE(waypoint_file_append(&ctx, crlf.c_str(), 60, 60, 1, "New"));
    EXPECT_EQ(read(crlf), "1 2 3 Old\r\n100.0000 100.0000 1.0 New\n");
}

// Lines that do not all fit are not half written: the file is cut back to
// what it held, its unended last line included.
TEST_F(WaypointFileTest, AnAppendThatFailsPartWayLeavesTheFileAsItWas)
{
    // The second line has no line end, so an append starts by adding one. Cutting the file back
    // must take that away too.
    const std::string held = "-3330.5000 -15112.2500 10.0 Harbour Bridge\n1 2 3 Old";
    std::string path = write("user.way", held);
    // Twenty lines of 62 bytes with their ends are 1240 bytes, far more than the 200 allowed
    // below, so some lines fit and the write fails within the list.
    std::vector<std::string> lines(20, "4530.0000 12300.0000 0.0 A name long enough to pass the limit");
    // The file may grow by a few lines only, so the write stops part way.
    rlimit before;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    // Only the soft limit is lowered; the hard one stays, so the process may raise the limit again
    // afterwards.
    small.rlim_cur = held.size() + 200;
    // Writing past the limit raises SIGXFSZ, which would end the process by default. Ignored, it
    // lets the write fail with an error the function can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    bool written = waypoint_lines_append(path.c_str(), lines, &error);
    // Put back before any check runs: the limit holds for every file the process writes, which may
    // include the test's own output.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(error, "File too large");
    EXPECT_EQ(read(path), held);

    // The file can still be used after the failed attempt: the same call now ends the old line and
    // adds both new ones, each with its LF.
    ASSERT_TRUE(waypoint_lines_append(path.c_str(), {lines[0], "5 6 7 Last"}, &error));
    EXPECT_EQ(read(path), held + "\n" + lines[0] + "\n5 6 7 Last\n");
}

TEST_F(WaypointFileTest, AFailedAppendSaysSoAndNamesTheFile)
{
    std::string readOnly = dir + "/locked";
    fs::create_directory(readOnly);
    // Without the write bit no file can be created in this folder.
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    // The rows fail at different points: the first two and the last when the file is opened,
    // /dev/full at the write, since it can be opened but reports a full device.
    struct Case {
        const char* legend;
        std::string path;
        // The superuser is not held back by permission bits, so that row cannot fail for root and
        // is left out.
        bool skip;
    } cases[] = {
        {"folder missing", dir + "/missing/user.way", false},
        {"a folder in the file's place", dir, false},
        {"device full", "/dev/full", false},
        {"folder not writable", readOnly + "/user.way", geteuid() == 0},   // root writes anyway
    };
    gfx_init(0);
    for (const Case& c : cases) {
        if (c.skip) continue;
        SCOPED_TRACE(c.legend);
        AppContext ctx;
        gfx_log_enable(true);
        gfx_log_clear();
        key_queue_clear();
        // Queued in advance for the message box, which waits for a key; that it was read proves
        // that the box was there.
        key_queue_push(KEY_ENTER);
        EXPECT_FALSE(waypoint_file_append(&ctx, c.path.c_str(), 1, 2, 3, "Lost"));
        EXPECT_EQ(ctx.waypointsChanged, 0);
        EXPECT_FALSE(key_ready()) << "the message box took the key";
        std::vector<std::string> texts;
        for (const std::string& line : gfx_log())
            if (line.rfind("text ", 0) == 0) texts.push_back(line.substr(line.find(" r8 ") + 4));
        // Only the start of a text is compared, because the reason that follows the path differs
        // from row to row.
        auto shown = [&](const std::string& start) {
            return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.rfind(start, 0) == 0; });
        };
        EXPECT_TRUE(shown("Error"));
        EXPECT_TRUE(shown(c.path + ": "));
        EXPECT_TRUE(shown("Ok"));
    }
    gfx_log_enable(false);
    // The failed append must not leave an empty file behind. For root the row was skipped, so the
    // file is missing there as well.
    EXPECT_FALSE(fs::exists(readOnly + "/user.way"));
}

}  // namespace
