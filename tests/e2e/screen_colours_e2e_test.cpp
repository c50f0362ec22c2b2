// Settings > Display: the colours chosen are kept in the settings file and
// shown; PNG screenshots keep the program's black and white unless
// --screenshot-colours asks for the shown colours.
#include <gtest/gtest.h>

#include <png.h>

#include <cstring>
#include <set>

#include "shell/screen_colours.h"
#include "support/program_run.h"
#include "support/scripted_run.h"

namespace {

// Pixels run row by row from the top left, so in a picture 640 wide (5, 2) is rgb[1285]. at()
// checks no bounds; a width of 0 means nothing was read.
struct RgbPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;   // 0xRRGGBB
    uint32_t at(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

// A file that can't be opened or decoded gives an empty picture, not a test failure, so callers
// must check the width before they use at().
RgbPicture read_png_rgb(const std::string& path)
{
    RgbPicture pic;
    png_image image;
    // libpng's simplified reader needs the structure zeroed and the version set before the first
    // call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return pic;
    // The format has to be set before PNG_IMAGE_SIZE, which works out the buffer from it: three
    // bytes a pixel, rows unpadded because the stride passed below is 0.
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return pic;
    // The size is set only once decoding has succeeded, so a broken file still reports width 0.
    pic.width = static_cast<int>(image.width);
    pic.height = static_cast<int>(image.height);
    for (size_t i = 0; i + 2 < bytes.size(); i += 3)
        pic.rgb.push_back(uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2]);
    return pic;
}

// The first line starting with the key and "=" wins, whatever section it is in. "(missing)" tells
// an absent key from one saved with an empty value.
std::string saved(const std::vector<std::string>& lines, const std::string& key)
{
    for (const std::string& line : lines)
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    return "(missing)";
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

}  // namespace

TEST(ScreenColoursE2e, TheDisplayDialogChoosesHowTheScreenIsShown)
{
    // Focus order: OK, Cancel, the radios Day Night Inverse Own, Ink, Paper.
    const std::vector<std::string> toNight = {"Tab", "Tab", "Tab", "Space"};
    // Five Tabs from OK reach Own, the next two Ink and Paper. One colour is typed in lower case
    // and one with "#", yet both must be saved as six bare upper-case digits.
    const std::vector<std::string> toOwn = {"Tab", "Tab", "Tab", "Tab", "Tab", "Space", "Tab", "text:ffb000", "Tab",
                                            "text:#101010"};
    const struct {
        const char* legend;
        std::string settings;
        std::vector<std::string> dialog;   // keys in the Display dialog; empty: not opened
        bool inColours;                    // --screenshot-colours
        std::string colours, ink, paper;   // saved
        // Compared as a whole set: a stray third colour fails, and so does an expected one that
        // never appears.
        std::set<uint32_t> shot;           // the colours of the screenshot
        // Tells ink from paper, which the set can't: day and inverse both give black and white,
        // but the bar is black in one and white in the other.
        uint32_t titleBar;                 // the title bar's colour in it
    } cases[] = {
        {"night, screenshot in its colours", "", toNight, true, "1", "000000", "FFFFFF", {0xA00000, 0x000000}, 0xA00000},
        {"night, screenshot as the program draws", "", toNight, false, "1", "000000", "FFFFFF", {0x000000, 0xFFFFFF},
         0x000000},
        {"own colours", "", toOwn, true, "3", "FFB000", "101010", {0xFFB000, 0x101010}, 0xFFB000},
        {"inverse from the file", "[display]\nColours=2\n", {}, true, "2", "000000", "FFFFFF", {0xFFFFFF, 0x000000},
         0xFFFFFF},
        {"own colours that do not read are the defaults", "[display]\nColours=3\nInk=red\nPaper=12345\n", {}, true, "3",
         "000000", "FFFFFF", {0x000000, 0xFFFFFF}, 0x000000},
        {"a colour typed wrong keeps the one it had", "[display]\nColours=3\nInk=00FF00\nPaper=000080\n",
         {"Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "text:nope"}, true, "3", "00FF00", "000080", {0x00FF00, 0x000080},
         0x00FF00},
        {"Esc changes nothing", "", {"Tab", "Tab", "Tab", "Space", "Esc"}, true, "0", "000000", "FFFFFF",
         {0x000000, 0xFFFFFF}, 0x000000},
        {"a choice outside the table is day", "[display]\nColours=9\n", {}, true, "9", "000000", "FFFFFF",
         {0x000000, 0xFFFFFF}, 0x000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.legend);
        TempDir dir;
        std::vector<std::string> keys;
        if (!c.dialog.empty()) {
            keys = {"Alt+F10", "s", "d"};
            keys.insert(keys.end(), c.dialog.begin(), c.dialog.end());
            // F10 accepts the dialog. A script ending in Esc has already closed it, so F10 would
            // reach the view instead.
            if (keys.back() != "Esc") keys.push_back("F10");
        }
        keys.push_back("screenshot:" + dir.file("shot.png"));
        keys.insert(keys.end(), {"Alt+F10", "q"});
        std::vector<std::string> more = {"--clock", "2026-12-21T21:05:00"};
        if (c.inColours) more.push_back("--screenshot-colours");
        const ProgramResult result = run_rovan(headless_run(dir, c.settings, joined(keys), more));
        ASSERT_EQ(result.status, 0) << result.err;
        const std::vector<std::string> lines = read_lines(dir.file("rovan.cfg"));
        EXPECT_EQ(saved(lines, "Colours"), c.colours);
        EXPECT_EQ(saved(lines, "Ink"), c.ink);
        EXPECT_EQ(saved(lines, "Paper"), c.paper);
        const RgbPicture shot = read_png_rgb(dir.file("shot.png"));
        // Stops here if the PNG wasn't read, since at(0, 0) would index an empty vector.
        ASSERT_EQ(shot.width, 640);
        EXPECT_EQ(std::set<uint32_t>(shot.rgb.begin(), shot.rgb.end()), c.shot);
        EXPECT_EQ(shot.at(0, 0), c.titleBar);
    }
}

TEST(ScreenColours, ColoursReadAsSixHexDigits)
{
    // " 00000" is six characters long but still refused, so the length alone doesn't decide.
    const struct {
        const char* text;
        bool reads;
        uint32_t value;
    } cases[] = {
        {"A00000", true, 0xA00000}, {"#ffb000", true, 0xFFB000}, {"000000", true, 0},
        {"", false, 0},             {"12345", false, 0},         {"1234567", false, 0},
        {"GG0000", false, 0},       {"#", false, 0},             {" 00000", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The starting value matches no entry in the table, so a refused text that still wrote a
        // result, even 0, would show.
        uint32_t value = 0x123456;
        EXPECT_EQ(colour_from_text(c.text, &value), c.reads);
        EXPECT_EQ(value, c.reads ? c.value : 0x123456u);
    }
    // Leading zeros are kept: 0x0000FF gives "0000FF", not "FF".
    EXPECT_EQ(colour_text(0xA00000), "A00000");
    EXPECT_EQ(colour_text(0x0000FF), "0000FF");
}
