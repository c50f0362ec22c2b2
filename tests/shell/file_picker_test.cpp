// The file picker driven by keys in a folder tree of its own: what each way
// of answering returns, how typed names and patterns move the browsing, what
// the lists hold, and the current directory afterwards.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/directory.h"
#include "platform/ui_test_support.h"
#include "shell/file_picker.h"
#include "support/program_run.h"

namespace fs = std::filesystem;

namespace {

// A key of a script: a named key, or text typed (key 0).
struct Step {
    int key;
    std::string text;
};
Step K(int key) { return {key, ""}; }
Step T(const char* text) { return {0, text}; }

// Each test gets a new folder tree and a note of the current directory, which TearDown compares
// again. A test that lets the picker move the directory and not come back fails there, even if its
// own checks pass.
class FilePicker : public UiScreenTest {
protected:
    TempDir dir;
    std::string tree;
    std::string before;

    void SetUp() override
    {
        UiScreenTest::SetUp();
        // The path is made canonical because the tests compare whole strings. If the temporary
        // folder were reached through a symbolic link, the same folder could otherwise have two
        // spellings.
        tree = fs::canonical(dir.path).string();
        // The names differ in case, and some begin with a dot, so that matching, sorting and
        // hiding each have something to work on. The files are empty, since only their names count
        // here.
        for (const char* folder : {"maps", "logs", ".hidden"}) fs::create_directory(tree + "/" + folder);
        for (const char* file : {"AREA.PCX", "city.pcx", "notes.txt", ".secret.pcx", "README", "master.way",
                                 "maps/x.pcx", "maps/y.way"})
            write_file(tree + "/" + file, "");
        before = dir_current();
    }
    void TearDown() override
    {
        EXPECT_EQ(dir_current(), before) << "the current directory moved";
        UiScreenTest::TearDown();
    }
    // "~" at the start of a path or typed text stands for the tree, "@" for
    // the folder the test runs in.
    std::string expand(std::string s) const
    {
        // A replaced "~" puts the tree's absolute path at the front, so the string then begins
        // with "/" and the "@" test below leaves it alone. "~/maps" becomes the tree's path
        // followed by "/maps".
        if (!s.empty() && s[0] == '~') s = tree + s.substr(1);
        if (!s.empty() && s[0] == '@') s = before + s.substr(1);
        return s;
    }
    // Turns the steps into input in their order. It is called before the picker opens, so the
    // whole script has to be ready by then. Only typed text goes through expand(), which lets a
    // script type an absolute path inside the tree.
    void script(const std::vector<Step>& steps) const
    {
        for (const Step& s : steps) {
            if (s.key)
                keys({s.key});
            else
                type(expand(s.text));
        }
    }
};

TEST_F(FilePicker, AnswersAndWhereTheyLead)
{
    // One run of the picker. An expected value of nullopt means the picker was left without an
    // answer. The start and the expected path may use the "~" and "@" shorthands, which the loop
    // expands. The scripts rely on the order of focus: the name field first, then with each Tab
    // the file list, the folder list and Ok, while Shift+Tab from the name reaches Cancel. For "..
    // goes up", two Tabs reach the folder list, Enter on its first entry leaves maps, and
    // Shift+Tab and Down then reach city.pcx in the tree.
    struct Case {
        const char* legend;
        std::string start;
        const char* pattern;
        std::vector<Step> keys;
        std::optional<std::string> expected;
    } cases[] = {
        {"a new name joins the browsed folder", "~", "*.log", {T("new.log"), K(KEY_ENTER)}, "~/new.log"},
        {"F10 takes the name too", "~", "*.log", {T("f10.log"), K(KEY_F10)}, "~/f10.log"},
        {"Space on Ok takes the name", "~", "*.log",
         {T("b.log"), K(KEY_TAB), K(KEY_TAB), K(KEY_TAB), K(KEY_SPACE)}, "~/b.log"},
        {"Esc", "~", "*.pcx", {K(KEY_DOWN), K(KEY_ESC)}, std::nullopt},
        {"F9", "~", "*.pcx", {T("new.log"), K(KEY_F9)}, std::nullopt},
        {"Enter on Cancel", "~", "*.pcx", {T("new.log"), K(KEY_SHIFT_TAB), K(KEY_ENTER)}, std::nullopt},
        {"Enter on a file takes it", "~", "*.pcx", {K(KEY_TAB), K(KEY_DOWN), K(KEY_ENTER)}, "~/city.pcx"},
        {".. goes up with the same pattern", "~/maps", "*.pcx",
         {K(KEY_TAB), K(KEY_TAB), K(KEY_ENTER), K(KEY_SHIFT_TAB), K(KEY_DOWN), K(KEY_ENTER)}, "~/city.pcx"},
        {"a folder moved to carries the pattern", "~", "*.pcx",
         {K(KEY_TAB), K(KEY_TAB), K(KEY_DOWN), K(KEY_DOWN), K(KEY_SHIFT_TAB), K(KEY_SHIFT_TAB), K(KEY_ENTER),
          K(KEY_TAB), K(KEY_ENTER)},
         "~/maps/x.pcx"},
        {"typing *.pcx keeps the folder", "~", "*.way",
         {T("*.pcx"), K(KEY_ENTER), K(KEY_TAB), K(KEY_ENTER)}, "~/AREA.PCX"},
        {"a folder path with a wildcard changes folder and pattern", "~", "*.way",
         {T("maps/*.PCX"), K(KEY_ENTER), K(KEY_TAB), K(KEY_ENTER)}, "~/maps/x.pcx"},
        {"an absolute folder with a wildcard", "/", "*.way",
         {T("~/maps/*.pcx"), K(KEY_ENTER), K(KEY_TAB), K(KEY_ENTER)}, "~/maps/x.pcx"},
        {"a folder's name enters it", "~", "*.way", {T("maps"), K(KEY_ENTER), T("z.log"), K(KEY_ENTER)},
         "~/maps/z.log"},
        {"an absolute name is returned as typed", "~", "*.way", {T("/elsewhere/z.log"), K(KEY_ENTER)},
         "/elsewhere/z.log"},
        {"a name in the root has one separator", "", "*.none", {T("rovan-new.pcx"), K(KEY_ENTER)},
         "/rovan-new.pcx"},
        {"a folder that cannot be entered leaves the browsing where it was", "~/missing", "*.way",
         {T("w.way"), K(KEY_ENTER)}, "@/w.way"},
        {"an empty name is no answer", "~", "*.way", {K(KEY_BACKSPACE), K(KEY_ENTER), T("e.log"), K(KEY_ENTER)},
         "~/e.log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        // Keys that an earlier case left unread would otherwise answer this case's picker.
        key_queue_clear();
        script(c.keys);
        std::optional<std::string> got = pick_file(expand(c.start), c.pattern);
        if (c.expected) {
            // An ASSERT, because the next line reads the value. A failure here ends the test, and
            // the cases after it do not run.
            ASSERT_TRUE(got.has_value());
            EXPECT_EQ(*got, expand(*c.expected));
        } else {
            // The message after the check is built only when the check fails, which is when there
            // is a value to read.
            EXPECT_FALSE(got.has_value()) << *got;
        }
        EXPECT_EQ(dir_current(), before);
        // A key still waiting means the picker closed sooner than the script expected, even if the
        // answer happens to be right.
        EXPECT_FALSE(key_ready()) << "keys left over";
    }
}

TEST_F(FilePicker, ListsMatchingFilesAndFoldersSortedWithoutHiddenNames)
{
    Dialog d;
    file_picker_init(&d);
    {
        // The relative "maps" below works only if one fill builds on the folder the last one
        // showed. The keeper's scope therefore covers all the fills and ends before TearDown
        // compares the current directory.
        DirectoryKeeper keeper;
        fill_file_picker(&d, tree, "*.pcx");
        EXPECT_EQ(dlg_item_query(&d, 2), "*.pcx");
        EXPECT_EQ(dlg_item_query(&d, 4), tree);
        // AREA.PCX matches "*.pcx", so case does not matter in matching. The hidden .secret.pcx
        // matches too but is left out.
        EXPECT_EQ(d.items[5].entries, (std::vector<std::string>{"AREA.PCX", "city.pcx"}));
        EXPECT_EQ(d.items[6].entries, (std::vector<std::string>{"..", "logs", "maps"}));

        fill_file_picker(&d, "maps", "*.*");   // relative to the folder shown
        EXPECT_EQ(dlg_item_query(&d, 4), tree + "/maps");
        EXPECT_EQ(d.items[5].entries, (std::vector<std::string>{"x.pcx", "y.way"}));

        // "*.*" also takes README, which has no dot. The order is by character code, capitals
        // before small letters, so README comes before city.pcx.
        fill_file_picker(&d, tree, "*.*");
        EXPECT_EQ(d.items[5].entries,
                  (std::vector<std::string>{"AREA.PCX", "README", "city.pcx", "master.way", "notes.txt"}));

        fill_file_picker(&d, "", "*.none");   // the root: nothing above it
        EXPECT_EQ(dlg_item_query(&d, 4), "/");
        // The check for an empty list has to stop the test, because the next line reads the first
        // entry.
        ASSERT_FALSE(d.items[6].entries.empty());
        EXPECT_NE(d.items[6].entries[0], "..");
    }
}

}  // namespace
