/*
 * Runs the settings store against real files in a temporary folder. A typical test puts a text on
 * disk, loads it with cfg_read or starts blank with cfg_open, changes keys, saves with cfg_write
 * and compares the bytes of the file. The store carries its own path, taken from cfg_read or
 * cfg_open, so one of them has to come before cfg_write. The remaining checks cover integer
 * parsing, refused writes, byte order marks, quoting and the choice of the path for a program.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/cfg_store.h"
#include "support/program_run.h"

namespace {

// A fresh folder per test, removed afterwards.
class CfgStoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp fills in the six X's in place, so the name has to be a writable array and not a
        // pointer to a literal.
        char name[] = "/tmp/rovan-cfgstore-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
    }
    void TearDown() override
    {
        // The permissions come back first because one test leaves a folder at 0555, and an
        // ordinary user can't delete entries from a folder without write permission.
        std::string command = "chmod -R u+rwx '" + dir + "' && rm -rf '" + dir + "'";
        ASSERT_EQ(system(command.c_str()), 0);
    }
    // The name may hold a folder part, as in "locked/rovan.cfg"; the tests create that folder
    // beforehand. The full path is returned, ready for cfg_read or cfg_open.
    std::string put(const std::string& name, const std::string& text)
    {
        std::string path = dir + "/" + name;
        write_file(path, text);
        return path;
    }
    static std::string contents(const std::string& path) { return read_file(path); }
    std::string dir;
};

// Root may write anywhere; a folder's permissions only hold for an ordinary user.
struct Unprivileged {
    // Three outcomes: an ordinary user gets ok without dropped, root that switched gets both, and
    // root that couldn't switch gets neither, on which the test skips itself. Only the effective
    // id changes, so the real id is still root and the destructor can switch back.
    Unprivileged()
    {
        bool root = geteuid() == 0;
        dropped = root && seteuid(65534) == 0;
        ok = !root || dropped;
    }
    ~Unprivileged()
    {
        // An ordinary user never switched, and seteuid(0) would fail for one. The check is an
        // EXPECT because gtest's ASSERT macros return from the function, which a destructor
        // doesn't allow.
        if (dropped) {
            EXPECT_EQ(seteuid(0), 0);
        }
    }
    bool dropped = false;
    bool ok = false;
};

// Sets an environment variable for one test and puts the old value back.
struct ScopedEnv {
    ScopedEnv(const char* name, const std::string& value) : name(name)
    {
        // The old value is copied before setenv, which may invalidate the pointer getenv returned.
        // The flag tells a variable that was set but empty from one that was not set, since saved
        // is "" in both cases.
        if (const char* old = getenv(name)) saved = old, had = true;
        setenv(name, value.c_str(), 1);
    }
    // Guards on the same variable may nest: the inner one is destroyed first and restores the
    // value set by the outer one.
    ~ScopedEnv()
    {
        if (had) setenv(name, saved.c_str(), 1);
        else unsetenv(name);
    }
    // Only the pointer is kept, so the name must outlive the guard. The callers pass string
    // literals.
    const char* name;
    std::string saved;
    bool had = false;
};

// The marker keeps a missing key apart from a key with an empty value, which comes back as "".
std::string get(const CfgStore& store, const char* section, const char* key)
{
    return cfg_get_string(&store, section, key).value_or("<none>");
}

TEST_F(CfgStoreTest, ReadsSectionsKeysAndOtherLines)
{
    // The text mixes CRLF ends, stray blanks, a form feed, a lone quote, an empty pair of quotes,
    // a repeated key and a last line without a line end.
    std::string path = put("rovan.cfg",
                           "   ; my settings  \r\n"
                           "Top=1\r\n"
                           "[main]\r\n"
                           "  Key One  =  'quoted value'  \r\n"
                           "Q='\r\n"
                           "E=''\r\n"
                           "Dup=first\r\n"
                           "Dup=second\r\n"
                           "\t just text \f\r\n"
                           "\r\n"
                           "[a=b]\r\n"
                           "x=1=2\r\n"
                           "=anonymous");
    CfgStore store;
    ASSERT_TRUE(cfg_read(&store, path));
    // Entry 0 holds the path itself as a section name, and cfg_empty doesn't count it. The 13
    // lines of text therefore make 14 entries, and "just text", the ninth line, is entry 9.
    EXPECT_EQ(cfg_first_section(&store), path);
    EXPECT_FALSE(cfg_empty(&store));
    ASSERT_EQ(store.entries.size(), 14u);

    // Keys above the first header belong to the section named "".
    EXPECT_EQ(get(store, "", "Top"), "1");
    EXPECT_EQ(get(store, "main", "Key One"), "quoted value");
    // A single quote is no pair and stays in the value, while '' is a pair around nothing and
    // gives an empty value.
    EXPECT_EQ(get(store, "main", "Q"), "'");
    EXPECT_EQ(get(store, "main", "E"), "");
    // The first of two equal keys answers a lookup, though both are kept and written back. Keys
    // and sections are matched with their case.
    EXPECT_EQ(get(store, "main", "Dup"), "first");
    EXPECT_EQ(get(store, "main", "dup"), "<none>");
    EXPECT_EQ(get(store, "MAIN", "Dup"), "<none>");
    // The brackets win over the "=" in "[a=b]", so it is a header. A key line splits at its first
    // "=", which leaves "1=2" as the value of x.
    EXPECT_EQ(get(store, "a=b", "x"), "1=2");
    EXPECT_EQ(get(store, "main", "x"), "<none>");
    EXPECT_EQ(store.entries[9].kind, CfgEntry::Kind::Other);
    EXPECT_EQ(store.entries[9].value, "just text");
    EXPECT_EQ(store.entries[9].section, "main");

    // Written back with LF ends, trimmed, without the quotes.
    ASSERT_TRUE(cfg_write(&store, nullptr));
    EXPECT_EQ(contents(path),
              "; my settings\n"
              "Top=1\n"
              "[main]\n"
              "Key One=quoted value\n"
              "Q='\n"
              "E=\n"
              "Dup=first\n"
              "Dup=second\n"
              "just text\n"
              "\n"
              "[a=b]\n"
              "x=1=2\n"
              "=anonymous\n");
}

TEST_F(CfgStoreTest, LongLinesAreReadWhole)
{
    // Lines of 255, 302 and 600 characters must give one entry apiece after the path entry. A line
    // cut in pieces would raise the count above 4.
    std::string exact(255, 'a');
    std::string keyed = "K=" + std::string(300, 'b');
    std::string path = put("long.cfg", exact + "\r\n" + keyed + "\n" + std::string(600, 'c') + "\n");
    CfgStore store;
    ASSERT_TRUE(cfg_read(&store, path));
    ASSERT_EQ(store.entries.size(), 1u + 3);
    EXPECT_EQ(store.entries[1].value, exact);
    EXPECT_EQ(get(store, "", "K"), std::string(300, 'b'));
    EXPECT_EQ(store.entries[3].value, std::string(600, 'c'));
}

TEST_F(CfgStoreTest, MissingFileLeavesTheStoreEmpty)
{
    CfgStore store;
    EXPECT_FALSE(cfg_read(&store, dir + "/none.cfg"));
    EXPECT_TRUE(cfg_empty(&store));
    // cfg_open doesn't need the file: it takes the path and leaves the store empty, where cfg_read
    // reports failure.
    cfg_open(&store, dir + "/none.cfg");
    EXPECT_TRUE(cfg_empty(&store));
    EXPECT_EQ(cfg_first_section(&store), dir + "/none.cfg");
    EXPECT_EQ(cfg_get_int(&store, "main", "Flags", 7), 7);
}

TEST_F(CfgStoreTest, IntegerRule)
{
    struct Case {
        const char* line;
        int expected;
    };
    // The default of -7 marks a missing key or a refused number. A 0x prefix means hexadecimal and
    // a leading 0 octal, so 010 is 8 and 08 is refused. A blank, a tab or ";" ends the number, but
    // any other trailing character refuses the whole value. Nothing before the end or the ";"
    // counts as 0. Results wrap to signed 16 bits: 65535 gives -1, 70000 - 65536 gives 4464, and
    // -32769 + 65536 gives 32767.
    const Case cases[] = {
        {"K = 2 ; comment", 2}, {"K=0x21", 33},   {"K=0X1f", 31},  {"K=010", 8},      {"K=abc", -7},
        {"K=", 0},              {"K=-5", -5},     {"K=+12", 12},   {"K=3;x", 3},      {"K=4\tfour", 4},
        {"K=12abc", -7},        {"K=-", -7},      {"K=0x", -7},    {"K=08", -7},      {"K=65535", -1},
        {"K=70000", 4464},      {"K=-32769", 32767}, {"K=; note", 0}, {"Other=1", -7},
    };
    for (const Case& c : cases) {
        CfgStore store;
        ASSERT_TRUE(cfg_read(&store, put("int.cfg", std::string("[t]\n") + c.line + "\n")));
        EXPECT_EQ(cfg_get_int(&store, "t", "K", -7), c.expected) << c.line;
    }
}

TEST_F(CfgStoreTest, SettingPlacesKeysWithinTheirSection)
{
    std::string path = put("set.cfg",
                           "[main]\n"
                           "A=1\n"
                           "; trailing comment\n"
                           "\n"
                           "[misc]\n"
                           "[files]\n"
                           "; only a comment\n");
    CfgStore store;
    ASSERT_TRUE(cfg_read(&store, path));
    // A key that exists is changed in place. A new one goes after the last key of its section, so
    // B follows A and C follows B, all ahead of the trailing comment. A section without keys takes
    // it right below the header, as with D and E, and an unknown section is added at the end of
    // the file.
    cfg_set_string(&store, "main", "A", "2");
    cfg_set_string(&store, "main", "B", "3");
    // Integers are stored as decimal text, so the string lookup below sees "-480".
    cfg_set_int(&store, "main", "C", -480);
    cfg_set_string(&store, "misc", "D", "4");
    cfg_set_string(&store, "files", "E", "5");
    cfg_set_string(&store, "comm", "F", "6");
    cfg_set_string(&store, "comm", "G", "7");
    EXPECT_EQ(get(store, "main", "C"), "-480");
    ASSERT_TRUE(cfg_write(&store, nullptr));
    EXPECT_EQ(contents(path),
              "[main]\n"
              "A=2\n"
              "B=3\n"
              "C=-480\n"
              "; trailing comment\n"
              "\n"
              "[misc]\n"
              "D=4\n"
              "[files]\n"
              "E=5\n"
              "; only a comment\n"
              "[comm]\n"
              "F=6\n"
              "G=7\n");
}

TEST_F(CfgStoreTest, WriteReplacesTheFileKeepingItsMode)
{
    std::string path = put("keep.cfg", "old\n");
    // chmod isn't subject to the umask, so the file has exactly 0640 before the save.
    chmod(path.c_str(), 0640);
    CfgStore store;
    // cfg_open doesn't load the text, so the line "old" is gone after the save.
    cfg_open(&store, path);
    cfg_set_string(&store, "main", "A", "1");
    std::string error;
    ASSERT_TRUE(cfg_write(&store, &error)) << error;
    EXPECT_EQ(contents(path), "[main]\nA=1\n");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask removes the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(CfgStoreTest, WriteMakesTheUserFolderWhenAsked)
{
    std::string path = dir + "/home/.config/rovan/rovan.cfg";
    CfgStore store;
    cfg_open(&store, path);
    cfg_set_string(&store, "main", "A", "1");
    std::string error;
    // Without makeFolder the missing folders make the write fail. The store keeps its keys, so the
    // same store can be saved again once the flag is set, and then home, .config and rovan are all
    // created.
    EXPECT_FALSE(cfg_write(&store, &error));
    store.makeFolder = true;
    ASSERT_TRUE(cfg_write(&store, &error)) << error;
    EXPECT_EQ(contents(path), "[main]\nA=1\n");
}

TEST_F(CfgStoreTest, FailedWriteGivesReasonAndKeepsOldFile)
{
    CfgStore store;
    cfg_open(&store, dir + "/missing/rovan.cfg");
    cfg_set_string(&store, "main", "A", "1");
    std::string error;
    EXPECT_FALSE(cfg_write(&store, &error));
    EXPECT_EQ(error, "No such file or directory");

    std::string locked = dir + "/locked";
    // The folder is locked only after the file is in it. At 0555 no entry can be added or replaced
    // there, whatever the mode of the file itself.
    ASSERT_EQ(mkdir(locked.c_str(), 0755), 0);
    std::string path = put("locked/rovan.cfg", "[main]\nA=old\n");
    ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
    // mkdtemp makes its folder 0700, which another user can't pass through. Opening it up makes
    // sure the refusal comes from the locked folder and not from the one above.
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    cfg_open(&store, path);
    cfg_set_string(&store, "main", "A", "new");
    {
        // The block ends the switch of user before the file and the folder are examined. Leaving
        // by GTEST_SKIP also runs the destructor, so root is restored on that way out too.
        Unprivileged user;
        if (!user.ok) GTEST_SKIP() << "can't give up root";
        error.clear();
        EXPECT_FALSE(cfg_write(&store, &error));
    }
    EXPECT_EQ(error, "Permission denied");
    EXPECT_EQ(contents(path), "[main]\nA=old\n");
    // The count leaves out "." and ".." but takes in hidden names: for ".rovan" the second
    // character 'r' is greater than '.', so it counts.
    int files = 0;
    DIR* folder = opendir(locked.c_str());
    while (dirent* e = readdir(folder)) files += e->d_name[0] != '.' || e->d_name[1] > '.';
    closedir(folder);
    EXPECT_EQ(files, 1) << "no temporary file is left behind";
}

TEST_F(CfgStoreTest, ReadOnlyFileIsLeftAsItIs)
{
    // The file's own mark decides, so the refusal is the same for root, who
    // could write it, and for an ordinary user.
    std::string path = put("rovan.cfg", "[main]\nA=old\n");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    CfgStore store;
    ASSERT_TRUE(cfg_read(&store, path));
    cfg_set_string(&store, "main", "A", "new");
    std::string error;
    EXPECT_FALSE(cfg_write(&store, &error));
    EXPECT_EQ(error, "the file is read-only");
    EXPECT_EQ(contents(path), "[main]\nA=old\n");
    // The mode is compared as well, since a write that loosened it to get through would break the
    // rule even with the text unchanged.
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
}

TEST_F(CfgStoreTest, DanglingLinkIsWrittenThrough)
{
    // The target folder exists but the file in it doesn't, so the link dangles and cfg_read fails.
    // The relative target is resolved from the folder of the link, not from the working directory.
    ASSERT_EQ(mkdir((dir + "/real").c_str(), 0755), 0);
    std::string link = dir + "/rovan.cfg";
    ASSERT_EQ(symlink("real/settings.cfg", link.c_str()), 0);
    CfgStore store;
    EXPECT_FALSE(cfg_read(&store, link));
    cfg_open(&store, link);
    cfg_set_string(&store, "main", "A", "1");
    std::string error;
    ASSERT_TRUE(cfg_write(&store, &error)) << error;
    struct stat st;
    // lstat examines the link itself; stat would follow it and never report a link.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link is kept";
    EXPECT_EQ(contents(dir + "/real/settings.cfg"), "[main]\nA=1\n");
}

TEST_F(CfgStoreTest, ByteOrderMarkBeforeTheFirstSectionIsIgnored)
{
    std::string path = put("bom.cfg", "\xEF\xBB\xBF[main]\nA=1\n");
    CfgStore store;
    ASSERT_TRUE(cfg_read(&store, path));
    // The path, the header and the key make three entries. With the mark left in place, the first
    // line would not begin with "[" and A would not be found in main.
    ASSERT_EQ(store.entries.size(), 3u);
    EXPECT_EQ(store.entries[1].kind, CfgEntry::Kind::Section);
    EXPECT_EQ(get(store, "main", "A"), "1");
}

TEST_F(CfgStoreTest, AFileWithAByteOrderMarkIsAFixedPointAfterOneSave)
{
    struct Case {
        const char* legend;
        std::string text, saved;
    };
    // Marks and blanks are dropped at the very start of the file only. In the last case the
    // literal is split before "A", because A is a hex digit and would otherwise be read as part of
    // the \xBF escape.
    const Case cases[] = {
        {"the mark first", "\xEF\xBB\xBF[main]\nA=1\n", "[main]\nA=1\n"},
        {"blanks before the mark", " \t\xEF\xBB\xBF; note\n[main]\nA=1\n", "; note\n[main]\nA=1\n"},
        {"two marks, a blank before them", " \xEF\xBB\xBF\xEF\xBB\xBF; note\n[main]\nA=1\n", "; note\n[main]\nA=1\n"},
        {"a vertical tab and a blank before them", "\v \xEF\xBB\xBF\xEF\xBB\xBF; note\n[main]\nA=1\n", "; note\n[main]\nA=1\n"},
        {"a mark on a later line is text", "[main]\n\xEF\xBB\xBF" "A=1\n", "[main]\n\xEF\xBB\xBF" "A=1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        std::string path = put("bom.cfg", c.text);
        // A new store in each pass reads what the pass before wrote, so a mark that survived the
        // first save would show up, as would a second save that changed the text.
        for (int save = 1; save <= 2; ++save) {
            SCOPED_TRACE(save);
            CfgStore store;
            ASSERT_TRUE(cfg_read(&store, path));
            ASSERT_TRUE(cfg_write(&store, nullptr));
            EXPECT_EQ(contents(path), c.saved);
        }
    }
}

TEST_F(CfgStoreTest, WrittenKeysReadBackAsTheyWere)
{
    struct Case {
        const char* legend;
        std::string key, value, written;
    };
    // Quotes are added only where the bare line would read back differently. "[k= v]" would pass
    // for a header, outer blanks would be trimmed, and 'v' would lose its own quotes. A lone quote
    // and an empty value need none, and "; K=v" is read as a key because it has an "=".
    const Case cases[] = {
        {"plain", "K", "v", "K=v"},
        {"looks like a section", "[k", " v]", "[k=' v]'"},
        {"ends in a bracket", "[k", "v]", "[k='v]'"},
        {"outer blanks", "K", "  v\t", "K='  v\t'"},
        {"already quoted", "K", "'v'", "K=''v''"},
        {"one quote", "K", "'", "K='"},
        {"empty", "K", "", "K="},
        {"a comment's look", "; K", "v", "; K=v"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        std::string path = dir + "/round.cfg";
        CfgStore store;
        cfg_open(&store, path);
        cfg_set_string(&store, "misc", c.key, c.value);
        // The second key shows that the line before it was not taken for a header, which would
        // have moved After into another section.
        cfg_set_string(&store, "misc", "After", "1");
        ASSERT_TRUE(cfg_write(&store, nullptr));
        EXPECT_EQ(contents(path), "[misc]\n" + c.written + "\nAfter=1\n");
        ASSERT_TRUE(cfg_read(&store, path));
        EXPECT_EQ(get(store, "misc", c.key.c_str()), c.value);
        EXPECT_EQ(get(store, "misc", "After"), "1");
    }
}

TEST_F(CfgStoreTest, PathInTheUserFolderUnlessAFileIsBesideTheProgram)
{
    ScopedEnv xdg("XDG_CONFIG_HOME", dir + "/xdg");
    // HOME and XDG_CONFIG_HOME both point into the test folder, so the result doesn't depend on
    // the settings of whoever runs the test.
    ScopedEnv home("HOME", dir + "/home");
    ASSERT_EQ(mkdir((dir + "/a.b").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir + "/ported").c_str(), 0755), 0);
    put("ported/rovan.cfg", "");   // a portable install
    put("ported/ROVAN.cfg", "");
    put("ported/rovan.x86.cfg", "");
    struct Case {
        std::string program;
        std::string expected;
        bool inUserFolder;
    };
    const std::string user = dir + "/xdg/rovan/rovan.cfg";
    // The file beside the program takes the program's name with its last extension replaced:
    // ROVAN.EXE looks for ROVAN.cfg and rovan.x86.bin for rovan.x86.cfg. If there is none, the
    // answer is the user's rovan.cfg, even for a program called "other".
    const Case cases[] = {
        {dir + "/rovan", user, true},
        {dir + "/a.b/rovan", user, true},
        {dir + "/ported/rovan", dir + "/ported/rovan.cfg", false},
        {dir + "/ported/ROVAN.EXE", dir + "/ported/ROVAN.cfg", false},
        {dir + "/ported/rovan.x86.bin", dir + "/ported/rovan.x86.cfg", false},
        {dir + "/ported/other", user, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        // Starting from the opposite of the expected answer catches a call that leaves the flag
        // untouched.
        bool inUserFolder = !c.inUserFolder;
        EXPECT_EQ(cfg_path_for_program(c.program, &inUserFolder), c.expected);
        EXPECT_EQ(inUserFolder, c.inUserFolder);
    }
    // Without XDG_CONFIG_HOME, or with a relative one, the home's .config.
    for (const char* value : {"", "relative"}) {
        // An empty value is treated like an unset variable. The guard lasts for one pass and then
        // puts the outer value back.
        ScopedEnv unset("XDG_CONFIG_HOME", value);
        bool inUserFolder = false;
        EXPECT_EQ(cfg_path_for_program(dir + "/rovan", &inUserFolder), dir + "/home/.config/rovan/rovan.cfg");
        EXPECT_TRUE(inUserFolder);
    }
}

}  // namespace
