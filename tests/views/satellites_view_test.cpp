// The Satellites view through the drawing log and the framebuffer: the
// fixed parts, satellites placed on the sky plot, used satellites inverted,
// status letters, signal bars, the DOP block, and that a refresh redraws
// only what changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/memory.h"
#include "platform/screen/screen.h"
#include "platform/ui/screen_helpers.h"
#include "shell/record/app_context.h"
#include "views/satellites_view.h"
#include "views/views_register.h"

namespace {
struct Sat {
    int prn, elevation, azimuth, snr;
};

constexpr int BAR_BOTTOM = 116, BAR_TOP = 17;

int channel_x(int channel) { return 330 + 24 * channel; }

struct SatellitesViewTest : ::testing::Test {
    void SetUp() override
    {
        gfx_init(1);
        ctx.lineHeight = 8;
        ctx.charWidth = 8;
        satellites_view_register(&ctx, &view);
        ctx.currentView = &view;
        gfx_log_enable(true);
        gfx_log_clear();
    }
    void TearDown() override
    {
        gfx_log_enable(false);
        gfx_rule_set(RULE_REPLACE);
        mem_free(view.privateData);
    }
    // Draws the view and starts the log afresh.
    void draw()
    {
        ASSERT_EQ(view.draw(&ctx), 1);
        gfx_log_clear();
    }
    // A complete one-message set from a talker, merged into the sky as the
    // decoder merges it, ready for the next refresh.
    void sky(const std::vector<Sat>& sats, const char* talker = "GP")
    {
        GsvFrame frame;
        strcpy(frame.talker, talker);
        frame.total = frame.number = 1;
        for (const Sat& s : sats) {
            SkySatellite& sat = frame.satellites[frame.count++];
            sat.number = static_cast<uint16_t>(s.prn);
            sat.system = sky_system_of(talker, s.prn);
            sat.elevation = static_cast<uint8_t>(s.elevation);
            sat.azimuth = static_cast<uint16_t>(s.azimuth);
            sat.snr = static_cast<uint8_t>(s.snr);
            sat.placed = true;
        }
        ASSERT_EQ(sky_merge_gsv(&ctx.sky, frame, 0), SkyMerge::Completed);
        ctx.decoded.satellitesChanged = 1;
    }
    // A GSA listing the satellites used; its DOP report is left unshown.
    void used(std::initializer_list<int> prns, const char* talker = "GP")
    {
        GsaFrame frame;
        strcpy(frame.talker, talker);
        frame.mode = 'A';
        frame.fixDimension = 3;
        for (int prn : prns) frame.numbers[frame.count++] = static_cast<uint16_t>(prn);
        const DopStatus shown = ctx.sky.dop;
        ASSERT_TRUE(sky_merge_gsa(&ctx.sky, frame, 0));
        ctx.sky.dop = shown;
    }
    // The texts drawn, as "x y cC text" in the small font and "x y text" in the large one.
    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const std::string& line : gfx_log()) {
            int x, y, color, n = 0;
            char font[8];
            if (sscanf(line.c_str(), "text %d %d %7s c%d r%*d%n", &x, &y, font, &color, &n) != 4 || n == 0) continue;
            std::string text = line.substr(static_cast<size_t>(n) + 1);
            std::string where = std::to_string(x) + " " + std::to_string(y) + " ";
            out.push_back(std::string(font) == "8x8" ? where + "c" + std::to_string(color) + " " + text : where + text);
        }
        return out;
    }
    bool drew(const std::string& text) const
    {
        std::vector<std::string> t = texts();
        return std::find(t.begin(), t.end(), text) != t.end();
    }
    // Black rows of a channel's bar, which must stand on the bar's bottom row.
    int bar_height(int channel) const
    {
        const int x = channel_x(channel);
        int h = 0;
        while (h <= BAR_BOTTOM - BAR_TOP && gfx_pixel(x, BAR_BOTTOM - h) && gfx_pixel(x + 15, BAR_BOTTOM - h)) ++h;
        for (int y = BAR_TOP; y <= BAR_BOTTOM - h; ++y)
            for (int dx = 0; dx < 16; ++dx)
                if (gfx_pixel(x + dx, y)) return -1;   // a stray pixel above the bar
        return h;
    }
    AppContext ctx;
    View view = {};
};

// True when the screen shows `text` in the small font at (x, y) in the
// colour: drawing it again there (cells are opaque) changes no pixel.
bool shows(int x, int y, const char* text, int color)
{
    const int width = 8 * static_cast<int>(strlen(text));
    std::vector<uint8_t> before = gfx_get_image(x, y, x + width - 1, y + 7);
    int rule = gfx_get_rule(), oldColor = gfx_get_color(), font = gfx_get_font();
    gfx_font(FONT_SMALL);
    gfx_color(color);
    gfx_rule_set(RULE_TEXT);
    gfx_text(x, y, text);
    gfx_rule_set(rule);
    gfx_color(oldColor);
    gfx_font(font);
    return gfx_get_image(x, y, x + width - 1, y + 7) == before;
}

bool blank(int x, int y) { return shows(x, y, "  ", COLOR_BLACK); }
}  // namespace

TEST_F(SatellitesViewTest, RegistrationAndFixedParts)
{
    EXPECT_STREQ(view.shortName, "Sat");
    EXPECT_STREQ(view.title, "Satellites");
    EXPECT_STREQ(view.menuLabel, "&Satellites");
    EXPECT_EQ(view.extraKeys, nullptr);
    EXPECT_TRUE(view.leave == nullptr && view.maySelect == nullptr && view.key == nullptr && view.idle == nullptr);
    ASSERT_NE(view.privateData, nullptr);
    const auto* bytes = static_cast<const unsigned char*>(view.privateData);
    EXPECT_TRUE(std::all_of(bytes, bytes + sizeof(SatViewState), [](unsigned char b) { return b == 0; }));

    gfx_rule_set(RULE_XOR);
    ASSERT_EQ(view.draw(&ctx), 1);
    EXPECT_EQ(gfx_rule_set(RULE_XOR), RULE_XOR);   // the rule in force came back

    std::vector<std::string> expected = {"231 13 c1 N", "231 159 c1 S", "157 86 c1 W", "304 86 c1 E"};
    const char* numbers[] = {" 1", " 2", " 3", " 4", " 5", " 6", " 7", " 8", " 9", "10", "11", "12"};
    for (int i = 0; i < 12; ++i) expected.push_back(std::to_string(channel_x(i)) + " 146 c1 " + numbers[i]);
    expected.push_back("440 161 c1 Channels");
    EXPECT_EQ(texts(), expected);
    const std::vector<std::string>& log = gfx_log();
    EXPECT_EQ(log.front(), "fill 170 25 300 155 c0");   // the plot area is cleared before the circles
    EXPECT_NE(std::find(log.begin(), log.end(), "rect 325 14 618 138 c1 r8"), log.end());
    // Horizon circle, inner circle and the centre dot.
    for (auto [x, y] : {std::pair{235, 25}, {235, 155}, {235, 58}, {235, 122}, {235, 90}})
        EXPECT_EQ(gfx_pixel(x, y), 1) << x << "," << y;
    EXPECT_EQ(gfx_pixel(235, 89), 0);
}

TEST_F(SatellitesViewTest, SatellitePlacedByAzimuthAndElevation)
{
    struct Case {
        const char* legend;
        int elevation, azimuth;
        int x, y;
    };
    const Case cases[] = {
        {"zenith, centred on the plot's centre", 90, 0, 227, 86},
        {"north horizon, just above the circle's top", 0, 0, 227, 21},
        {"north horizon as azimuth 360", 0, 360, 227, 21},
        {"east horizon", 0, 90, 292, 86},
        {"south horizon", 0, 180, 227, 151},
        {"west horizon", 0, 270, 162, 86},
        {"up and right of the centre", 45, 45, 249, 63},
        {"30 degrees clockwise from north", 0, 30, 259, 29},
        {"30 degrees anticlockwise from north", 0, 330, 194, 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        draw();
        sky({{17, c.elevation, c.azimuth, 30}});
        view.refresh(&ctx);
        EXPECT_TRUE(drew(std::to_string(c.x) + " " + std::to_string(c.y) + " c1 17"));
        EXPECT_TRUE(shows(c.x, c.y, "17", COLOR_BLACK));
        EXPECT_EQ(ctx.decoded.satellitesChanged, 0);
    }
}

TEST_F(SatellitesViewTest, UsedSatellitesInvertedOnThePlotAndAboveTheBar)
{
    draw();
    sky({{5, 90, 0, 40}, {7, 0, 90, 40}});
    used({5, 9});
    view.refresh(&ctx);
    EXPECT_TRUE(drew("227 86 c0 05"));
    EXPECT_TRUE(drew("330 119 c0 05"));
    EXPECT_TRUE(drew("292 86 c1 07"));
    EXPECT_TRUE(drew("354 119 c1 07"));
    // White on black: the cell of a used satellite is mostly black.
    int black = 0;
    for (int y = 86; y < 94; ++y)
        for (int x = 227; x < 243; ++x) black += gfx_pixel(x, y);
    EXPECT_GT(black, 64);

    // Satellite 5 leaves the solution: both its labels come back in normal
    // colours; satellite 7 is not touched.
    gfx_log_clear();
    used({7});
    sky({{5, 90, 0, 40}, {7, 0, 90, 40}});
    view.refresh(&ctx);
    EXPECT_EQ(texts(), (std::vector<std::string>{"227 86 c1 05", "330 119 c1 05", "292 86 c0 07", "354 119 c0 07"}));
    EXPECT_TRUE(shows(227, 86, "05", COLOR_BLACK));
    EXPECT_TRUE(shows(354, 119, "07", COLOR_WHITE));
}

TEST_F(SatellitesViewTest, StatusLettersFromTheChannelQuality)
{
    struct Case {
        int quality;
        const char* letters;
    };
    const Case cases[] = {{6, "TE"}, {2, " E"}, {4, "T "}, {8, "  "}, {14, "TE"}, {1, "  "}};
    std::vector<Sat> sats;
    for (size_t i = 0; i < std::size(cases); ++i) {
        int prn = 3 + static_cast<int>(i);
        sats.push_back({prn, 30, 40 * static_cast<int>(i), 30});
        ctx.decoded.channelQuality.quality[prn] = static_cast<uint8_t>(cases[i].quality);
    }
    draw();
    sky(sats);
    view.refresh(&ctx);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].quality);
        int x = channel_x(static_cast<int>(i));
        EXPECT_TRUE(drew(std::to_string(x) + " 129 c1 " + cases[i].letters));
        EXPECT_TRUE(shows(x, 129, cases[i].letters, COLOR_BLACK));
    }

    // A new channel report redraws only the letters whose code changed.
    gfx_log_clear();
    ctx.decoded.channelQuality.quality[3] = 2;   // channel 1: "TE" to " E"
    ctx.decoded.channelQuality.quality[6] = 9;   // channel 4: still "  "
    ctx.decoded.satellitesChanged = 1;
    view.refresh(&ctx);
    EXPECT_EQ(texts(), (std::vector<std::string>{"330 129 c1  E"}));
}

TEST_F(SatellitesViewTest, SignalBarHeights)
{
    struct Case {
        int snr, height;
    };
    // In this order, so that each bar also has to clear what the last one left.
    const Case cases[] = {{65, 99}, {40, 60}, {0, 0}, {66, 0}, {65, 99}, {1, 1}, {99, 0}, {33, 49}};
    draw();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.snr);
        sky({{12, 30, 100, 50}, {14, 20, 200, c.snr}});
        view.refresh(&ctx);
        EXPECT_EQ(bar_height(1), c.height);
        EXPECT_EQ(bar_height(0), 75);   // the neighbour's bar stays as it is
    }
}

TEST_F(SatellitesViewTest, OnlyWhatChangedIsRedrawn)
{
    draw();
    used({2});
    const std::vector<Sat> sats = {{2, 50, 10, 30}, {4, 20, 100, 35}, {9, 70, 250, 20}};
    sky(sats);
    view.refresh(&ctx);
    ASSERT_FALSE(gfx_log().empty());

    gfx_log_clear();
    sky(sats);
    gfx_rule_set(RULE_XOR);
    view.refresh(&ctx);
    EXPECT_TRUE(gfx_log().empty()) << gfx_log().front();
    EXPECT_EQ(gfx_rule_set(RULE_REPLACE), RULE_XOR);

    // Nothing at all without new DOP data or new satellites.
    view.refresh(&ctx);
    EXPECT_TRUE(gfx_log().empty());

    // A signal change: only that bar.
    sky({{2, 50, 10, 30}, {4, 20, 100, 44}, {9, 70, 250, 20}});
    view.refresh(&ctx);
    EXPECT_TRUE(texts().empty());
    EXPECT_EQ(gfx_log(), (std::vector<std::string>{"fill 354 50 369 116 c1", "fill 354 17 369 50 c0"}));

    // A satellite moves: its old label is erased and it is drawn at the new place.
    gfx_log_clear();
    sky({{2, 50, 10, 30}, {4, 20, 100, 44}, {9, 60, 250, 20}});
    view.refresh(&ctx);
    EXPECT_EQ(texts(), (std::vector<std::string>{"213 90 c1   ", "206 93 c1 09"}));
    for (int y = 90; y < 98; ++y)   // what the new label does not cover of the old cell
        for (int x = y < 93 ? 213 : 222; x < 229; ++x) EXPECT_EQ(gfx_pixel(x, y), 0) << x << "," << y;
    EXPECT_TRUE(shows(206, 93, "09", COLOR_BLACK));

    // After a new draw everything is drawn again.
    draw();
    sky({{2, 50, 10, 30}, {4, 20, 100, 44}, {9, 60, 250, 20}});
    view.refresh(&ctx);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(drew(std::to_string(channel_x(i)) + " 129 c1   "));
    EXPECT_EQ(bar_height(1), 66);
}

TEST_F(SatellitesViewTest, ChannelsBeyondAShrunkenSetAreEmptied)
{
    std::vector<Sat> eight;
    for (int i = 0; i < 8; ++i) eight.push_back({i + 1, 20, 45 * i, 20 + 5 * i});
    for (int i = 0; i < 8; ++i) ctx.decoded.channelQuality.quality[i + 1] = 6;
    draw();
    sky(eight);
    view.refresh(&ctx);
    ASSERT_GT(bar_height(7), 0);

    gfx_log_clear();
    sky(std::vector<Sat>(eight.begin(), eight.begin() + 6));
    view.refresh(&ctx);
    std::vector<std::string> t = texts();
    for (int i = 6; i < 8; ++i) {
        SCOPED_TRACE(i + 1);
        const int x = channel_x(i);
        EXPECT_TRUE(drew(std::to_string(x) + " 119 c1   "));
        EXPECT_TRUE(drew(std::to_string(x) + " 129 c1   "));
        const std::vector<std::string>& log = gfx_log();
        EXPECT_NE(std::find(log.begin(), log.end(),
                            "fill " + std::to_string(x) + " 17 " + std::to_string(x + 15) + " 136 c0"),
                  log.end());
        for (int y = 17; y <= 136; ++y)
            for (int dx = 0; dx < 16; ++dx) ASSERT_EQ(gfx_pixel(x + dx, y), 0) << dx << "," << y;
        EXPECT_TRUE(shows(x, 146, i == 6 ? " 7" : " 8", COLOR_BLACK));   // the channel number stays
    }
    // Two sky labels erased, nothing else drawn for the six that stay.
    EXPECT_EQ(t.size(), 6u);
    EXPECT_TRUE(drew("176 86 c1   "));   // where 7 and 8 stood
    EXPECT_TRUE(drew("191 50 c1   "));
    EXPECT_TRUE(blank(176, 86) && blank(191, 50));
}

TEST_F(SatellitesViewTest, AShiftedArrivalOrderKeepsEverySatelliteOnThePlot)
{
    // Satellite 5 leaves the front of the set: 7 and 12 move down a channel,
    // and each is now drawn where the channel's old satellite was erased.
    draw();
    sky({{5, 40, 120, 30}, {7, 10, 300, 35}, {12, 60, 45, 40}});
    view.refresh(&ctx);
    sky({{7, 10, 300, 35}, {12, 60, 45, 40}});
    view.refresh(&ctx);
    EXPECT_TRUE(shows(176, 57, "07", COLOR_BLACK));
    EXPECT_TRUE(shows(242, 70, "12", COLOR_BLACK));
    EXPECT_TRUE(blank(258, 104));   // where 5 was
    EXPECT_TRUE(shows(330, 119, "07", COLOR_BLACK));
    EXPECT_TRUE(shows(354, 119, "12", COLOR_BLACK));
    EXPECT_TRUE(blank(378, 119));
    EXPECT_EQ(bar_height(2), 0);

    // A satellite that stays put keeps its label even when a neighbour's
    // erased label overlapped it.
    sky({{7, 10, 300, 35}, {12, 60, 45, 40}, {20, 60, 50, 10}});
    view.refresh(&ctx);
    sky({{7, 10, 300, 35}, {12, 60, 45, 40}, {20, 30, 200, 10}});
    view.refresh(&ctx);
    EXPECT_TRUE(shows(242, 70, "12", COLOR_BLACK));
}

TEST_F(SatellitesViewTest, DopBlockLines)
{
    draw();
    // The first report after draw: mode and fix always, a DOP of exactly 0.0 not.
    ctx.sky.dop = DopStatus{'A', 1, 0.0f, 0.0f, 0.0f, 1};
    view.refresh(&ctx);
    EXPECT_EQ(texts(), (std::vector<std::string>{"0 50 Mode: Automatic", "0 63  Fix: None"}));
    EXPECT_EQ(ctx.sky.dop.valid, 0);

    struct Case {
        const char* legend;
        DopStatus dop;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"every value new", {'M', 3, 2.5f, 1.3f, 10.0f, 1},
         {"0 50 Mode: Manual   ", "0 63  Fix: 3D  ", "0 76 PDOP:  2.50", "0 89 HDOP:  1.30", "0 102 VDOP: 10.00"}},
        {"the same again", {'M', 3, 2.5f, 1.3f, 10.0f, 1}, {}},
        {"only the horizontal dilution", {'M', 3, 2.5f, 1.25f, 10.0f, 1}, {"0 89 HDOP:  1.25"}},
        {"a 2D fix", {'M', 2, 2.5f, 1.25f, 10.0f, 1}, {"0 63  Fix: 2D  "}},
        {"unchanged values but no valid flag", {'A', 1, 9.0f, 9.0f, 9.0f, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        gfx_log_clear();
        ctx.sky.dop = c.dop;
        view.refresh(&ctx);
        EXPECT_EQ(texts(), c.lines);
    }
}

TEST_F(SatellitesViewTest, OtherConstellationsAreLabelledByTheirLetter)
{
    draw();
    sky({{7, 90, 0, 40}});
    sky({{65, 0, 180, 30}}, "GL");   // a GLONASS stream beside the GPS one
    sky({{301, 0, 90, 20}}, "GA");
    used({65}, "GL");
    view.refresh(&ctx);
    // Centred on their places: three and four characters wide.
    EXPECT_TRUE(shows(227, 86, "07", COLOR_BLACK));
    EXPECT_TRUE(shows(223, 151, "R65", COLOR_WHITE));
    EXPECT_TRUE(shows(284, 86, "E301", COLOR_BLACK));
    // A channel's column holds three characters: a four-character label
    // gives way to the number alone.
    EXPECT_TRUE(shows(330, 119, "07", COLOR_BLACK));
    EXPECT_TRUE(shows(354, 119, "R65", COLOR_WHITE));
    EXPECT_TRUE(shows(378, 119, "301", COLOR_BLACK));
    EXPECT_TRUE(blank(378, 129));   // the channel report speaks of GPS only

    // A shorter label in the channel leaves nothing of the longer one.
    sky({{5, 90, 0, 40}}, "GL");
    sky({}, "GA");
    view.refresh(&ctx);
    EXPECT_TRUE(shows(354, 119, "R05 ", COLOR_BLACK));
    EXPECT_TRUE(blank(378, 119) && blank(394, 119));
}

TEST_F(SatellitesViewTest, MoreSatellitesThanChannels)
{
    std::vector<Sat> fourteen;
    for (int prn = 1; prn <= 14; ++prn) fourteen.push_back({prn, 5 + prn * 5, prn * 25, prn * 3});
    draw();
    used({2, 5});
    sky(fourteen);
    view.refresh(&ctx);
    // The used ones first, then the strongest.
    const int channels[] = {5, 2, 14, 13, 12, 11, 10, 9, 8, 7, 6, 4};
    for (int c = 0; c < 12; ++c) {
        SCOPED_TRACE(c + 1);
        char prn[4];
        snprintf(prn, sizeof prn, "%02d", channels[c]);
        EXPECT_TRUE(shows(channel_x(c), 119, prn, c < 2 ? COLOR_WHITE : COLOR_BLACK));
        EXPECT_EQ(bar_height(c), (99 * (channels[c] * 3 * 256 / 65)) >> 8);
    }
    // Every satellite is on the plot, those without a channel included (the
    // compass letters are drawn again with the plot).
    int labels = 0;
    for (const std::string& t : texts())
        labels += t.find(" 119 ") == std::string::npos && t.find(" 129 ") == std::string::npos && t.size() > 2 &&
                  t[t.size() - 2] != ' ';
    EXPECT_EQ(labels, 14);
}

namespace {
// A crowded sky: `count` satellites spread over GPS, GLONASS, Galileo and
// BeiDou (talker and number), at places that a small generator scatters
// over the whole plot, clusters included.
struct CrowdedSat {
    const char* talker;
    Sat sat;
};

std::vector<CrowdedSat> crowded_sky(int count)
{
    const char* const talkers[] = {"GP", "GL", "GA", "GB"};
    const int first[] = {1, 65, 1, 1};
    std::vector<CrowdedSat> out;
    unsigned seed = 12345u + static_cast<unsigned>(count);
    auto next = [&seed](unsigned range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % range);
    };
    for (int i = 0; i < count; ++i) {
        const int system = i % 4;
        // Every fifth one close to the one before: labels must be moved apart.
        const bool near = i % 5 == 4 && !out.empty();
        const int elevation = near ? std::min(90, out.back().sat.elevation + 3) : next(91);
        const int azimuth = near ? (out.back().sat.azimuth + 4) % 360 : next(360);
        out.push_back({talkers[system], {first[system] + i / 4, elevation, azimuth, 10 + next(40)}});
    }
    return out;
}

char letter_of(const char* talker) { return talker[1] == 'L' ? 'R' : talker[1] == 'A' ? 'E' : talker[1] == 'B' ? 'C' : 0; }
}  // namespace

TEST_F(SatellitesViewTest, CrowdedSkyKeepsEveryLabelApartAndEveryChannelOneLabel)
{
    for (int count : {30, 64, 100}) {
        SCOPED_TRACE(std::to_string(count) + " satellites");
        ctx.sky = SkyModel{};
        const std::vector<CrowdedSat> sats = crowded_sky(count);
        // Two used satellites of each constellation: the first two of its list.
        for (const char* talker : {"GP", "GL", "GA", "GB"}) {
            std::vector<Sat> set;
            for (const CrowdedSat& s : sats)
                if (strcmp(s.talker, talker) == 0) set.push_back(s.sat);
            sky(set, talker);
            GsaFrame frame;
            strcpy(frame.talker, talker);
            frame.mode = 'A';
            frame.fixDimension = 3;
            for (int k = 0; k < 2; ++k) frame.numbers[frame.count++] = static_cast<uint16_t>(set[static_cast<size_t>(k)].prn);
            ASSERT_TRUE(sky_merge_gsa(&ctx.sky, frame, 0));
        }
        ctx.sky.dop.valid = 0;
        gfx_fill_rect(0, 0, 639, 199, COLOR_WHITE);
        draw();
        view.refresh(&ctx);

        struct Label {
            int x, y, color;
            std::string text;
        };
        std::vector<Label> plot, cells;
        for (const std::string& line : texts()) {
            int x, y, color, n = 0;
            if (sscanf(line.c_str(), "%d %d c%d%n", &x, &y, &color, &n) != 3) continue;
            Label l{x, y, color, line.substr(static_cast<size_t>(n) + 1)};
            if (x >= 325) cells.push_back(l);
            else if (l.text.size() > 1) plot.push_back(l);   // not a compass letter
        }
        ASSERT_GE(plot.size(), 12u);

        // No two plot labels overlap or touch side by side, and each stays
        // as it was drawn.
        for (size_t i = 0; i < plot.size(); ++i) {
            const Label& a = plot[i];
            EXPECT_TRUE(shows(a.x, a.y, a.text.c_str(), a.color)) << a.text;
            for (size_t j = i + 1; j < plot.size(); ++j) {
                const Label& b = plot[j];
                const bool overlap = a.x < b.x + 8 * static_cast<int>(b.text.size()) + 1 &&
                                     b.x < a.x + 8 * static_cast<int>(a.text.size()) + 1 && std::abs(a.y - b.y) < 8;
                EXPECT_FALSE(overlap) << a.text << " at " << a.x << "," << a.y << " and " << b.text << " at " << b.x << "," << b.y;
            }
        }
        // Every used satellite is labelled, inverted, near its place; no label is far from its place.
        for (const CrowdedSat& s : sats) {
            char text[8];
            const char letter = letter_of(s.talker);
            if (letter) {
                snprintf(text, sizeof text, "%c%02d", letter, s.sat.prn);
            } else {
                snprintf(text, sizeof text, "%02d", s.sat.prn);
            }
            const double rho = (90 - s.sat.elevation) / 90.0 * 65.0, a = (s.sat.azimuth - 90) * M_PI / 180;
            const int width = 8 * static_cast<int>(strlen(text));
            const int x = static_cast<int>(rho * std::cos(a) + 235.0 - width / 2), y = static_cast<int>(rho * std::sin(a) + 86.0);
            const auto at = std::find_if(plot.begin(), plot.end(), [&](const Label& l) { return l.text == text; });
            const bool isUsed = sky_is_used(&ctx.sky, *sky_find(&ctx.sky, sky_system_of(s.talker, s.sat.prn), s.sat.prn));
            if (isUsed) {
                ASSERT_NE(at, plot.end()) << text << " is used but not labelled";
                EXPECT_EQ(at->color, COLOR_WHITE) << text;
            }
            if (at != plot.end()) {
                EXPECT_LE(std::hypot(at->x - x, at->y - y), 12.0) << text;
            }
        }

        // Each channel: two characters over the bar and the constellation's
        // letter (or GPS's status letters) below, with blank columns between
        // one channel's cell and the next; the used satellites first.
        for (int c = 0; c < 12; ++c) {
            SCOPED_TRACE("channel " + std::to_string(c + 1));
            const int x = channel_x(c);
            const auto number = std::find_if(cells.begin(), cells.end(), [x](const Label& l) { return l.x == x && l.y == 119; });
            const auto lower = std::find_if(cells.begin(), cells.end(), [x](const Label& l) { return l.x == x && l.y == 129; });
            ASSERT_NE(number, cells.end());
            ASSERT_NE(lower, cells.end());
            EXPECT_EQ(number->text.size(), 2u);
            EXPECT_EQ(lower->text.size(), 2u);
            EXPECT_TRUE(shows(x, 119, number->text.c_str(), number->color));
            EXPECT_EQ(number->color, c < 8 ? COLOR_WHITE : COLOR_BLACK);
            for (int y : {119, 129})
                for (int dy = 0; dy < 8; ++dy)
                    for (int dx = 16; dx < 24; ++dx) ASSERT_EQ(gfx_pixel(x + dx, y + dy), 0) << "between cells at " << x + dx << "," << y + dy;
            // The cell names a satellite of the sky.
            const bool found = std::any_of(sats.begin(), sats.end(), [&](const CrowdedSat& s) {
                char n[8];
                snprintf(n, sizeof n, "%02d", s.sat.prn);
                const char letter = letter_of(s.talker);
                return number->text == n && (letter ? lower->text == std::string(1, letter) + " " : true);
            });
            EXPECT_TRUE(found) << lower->text << "/" << number->text;
        }
    }
}

TEST_F(SatellitesViewTest, ACrowdedSkyThatThinsOutLeavesThePlainScreen)
{
    const std::vector<Sat> eight = {{2, 50, 10, 30}, {4, 20, 100, 44}, {9, 60, 250, 20}, {12, 5, 300, 40},
                                    {15, 80, 45, 33}, {18, 10, 180, 25}, {21, 35, 220, 28}, {24, 0, 0, 22}};
    // The plain screen of eight satellites, drawn afresh.
    gfx_fill_rect(0, 0, 639, 199, COLOR_WHITE);
    draw();
    sky(eight);
    used({4, 15});
    view.refresh(&ctx);
    const std::vector<uint8_t> plain = gfx_get_image(0, 0, 639, 199);

    // The same eight after a crowded sky of forty.
    ctx.sky = SkyModel{};
    gfx_fill_rect(0, 0, 639, 199, COLOR_WHITE);
    draw();
    std::vector<Sat> forty;
    for (const CrowdedSat& s : crowded_sky(40))
        if (strcmp(s.talker, "GL") == 0) forty.push_back(s.sat);
    sky(forty, "GL");
    sky(eight);
    used({4, 15});
    view.refresh(&ctx);
    ctx.sky = SkyModel{};
    sky(eight);
    used({4, 15});
    view.refresh(&ctx);
    EXPECT_TRUE(gfx_get_image(0, 0, 639, 199) == plain);
}
