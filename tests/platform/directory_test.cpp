// Folders on the host: file patterns without regard to case, what a folder
// lists, and the current directory coming back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

#include "platform/files/directory.h"
#include "support/program_run.h"

namespace fs = std::filesystem;

// A star may take no characters, but a question mark takes exactly one: in "a?ea.*" against
// "aea.ind" the mark uses up the first e, and the e after it meets an a. A name without a dot
// passes for one with an empty extension, so "x.*" takes "x".
TEST(DirectoryPattern, MatchesLikeTheFilePicker)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.pcx", "area.pcx", true},
        {"*.pcx", "AREA.PCX", true},        // either case
        {"*.PCX", "city.pcx", true},
        {"*.pcx", "area.pcx.bak", false},
        {"*.pcx", "pcx", false},
        {"a?ea.*", "AREA.ind", true},
        {"a?ea.*", "aea.ind", false},
        {"*.*", "README", true},            // every name, dotted or not
        {"*.*", "track.log", true},
        {"x.*", "x", true},
        {"x.*", "xy", false},
        {"*s*r*y", "master.way", true},     // each later '*' takes up what the one before left
        {"*", "", true},
        {"?", "", false},
        {"user.way", "USER.WAY", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pattern_match(c.pattern, c.name), c.match) << c.pattern << " against " << c.name;
}

TEST(DirectoryRead, FilesFoldersAndLinksButNoDevicesOrBrokenLinks)
{
    TempDir dir;
    write_file(dir.file("a.way"), "");
    fs::create_directory(dir.file("maps"));
    fs::create_directory_symlink(dir.file("maps"), dir.file("maplink"));
    // The target "gone" is never created, so this link dangles.
    fs::create_symlink(dir.file("gone"), dir.file("broken"));
    // A FIFO stands for whatever is neither file nor folder; unlike a device node it can be made
    // without root.
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);

    std::vector<std::string> files, folders;
    for (const DirEntry& e : dir_read(dir.path)) (e.isDirectory ? folders : files).push_back(e.name);
    // A directory gives its entries in no fixed order, so both lists are sorted before the
    // comparison.
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(files, (std::vector<std::string>{"a.way"}));
    EXPECT_EQ(folders, (std::vector<std::string>{".", "..", "maplink", "maps"}));
    EXPECT_TRUE(dir_read(dir.file("missing")).empty());

    EXPECT_EQ(path_kind(dir.file("a.way")), PathKind::File);
    // The kind is that of a link's target: "maplink" counts as a directory, and "broken" as
    // missing although the link itself exists.
    EXPECT_EQ(path_kind(dir.file("maplink")), PathKind::Directory);
    EXPECT_EQ(path_kind(dir.file("pipe")), PathKind::Other);
    EXPECT_EQ(path_kind(dir.file("broken")), PathKind::Missing);
    EXPECT_EQ(path_kind(""), PathKind::Missing);
}

TEST(DirectoryKeeper, GoesBackEvenWhenTheFolderEnteredIsRemoved)
{
    TempDir dir;
    fs::create_directory(dir.file("home"));
    fs::create_directory(dir.file("visit"));
    const std::string before = dir_current();
    ASSERT_TRUE(dir_change(dir.file("home")));
    // Asked of the system rather than built from the path, which may run through links that the
    // system's answer has resolved.
    const std::string home = dir_current();
    {
        DirectoryKeeper keeper;
        ASSERT_TRUE(dir_change(dir.file("visit")));
        fs::remove(dir.file("visit"));
        EXPECT_FALSE(dir_change(dir.file("nowhere")));
    }
    EXPECT_EQ(dir_current(), home);
    {
        // A renamed folder is still the one gone back to.
        DirectoryKeeper keeper;
        // A path saved as text would lead nowhere after this, so the keeper has to hold on to the
        // folder itself.
        fs::rename(dir.file("home"), dir.file("moved"));
        ASSERT_TRUE(dir_change("/"));
    }
    EXPECT_EQ(dir_current(), fs::canonical(dir.file("moved")).string());
    // The current directory belongs to the whole process; later tests would otherwise run from
    // inside the temporary folder.
    ASSERT_TRUE(dir_change(before));
}
