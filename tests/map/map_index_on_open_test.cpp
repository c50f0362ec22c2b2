// A calibrated map opened without a usable row index gets one: written
// beside the map, or kept for the run when no file can be made there.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "map/map_view_fixture.h"
#include "map/pcx_map.h"

namespace {


class MapIndexOnOpen : public MapViewFixture {
protected:
    bool logged_text(const std::string& part) const
    {
        for (const std::string& l : gfx_log())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    // With the fix low on the 400-row map, the window shows the map's rows
    // as drawn by pattern, white below its end.
    void paints_low_on_the_map(const PixelPattern& pattern)
    {
        fix_at(AREA_CALIBRATION.topLatitude - 350 / 30.0f, AREA_CALIBRATION.leftLongitude - 300 / 20.0f);
        ASSERT_GT(s->live.originY, 0);
        for (int y = 0; y < s->window.height; ++y)
            for (int x = 0; x < s->window.width; x += 5) {
                int mx = s->live.originX + x, my = s->live.originY + y;
                int want = my < 400 ? pattern(mx, my) : 0;
                ASSERT_EQ(gfx_pixel(s->window.x + x, s->window.y + y), want) << x << "," << y;
            }
    }
};

TEST_F(MapIndexOnOpen, IsWrittenBesideTheMapUnderTheBusyBox)
{
    std::string map = write_map("area.pcx", 1280, 400, &AREA_CALIBRATION);
    std::string index = map_index_path(map);
    gfx_log_enable(true);
    open(map);
    EXPECT_TRUE(logged_text("Indexing map"));
    EXPECT_EQ(read_file(index).size(), 4u * 400);
    EXPECT_EQ(s->memoryIndexes, nullptr);

    // A stale one (older than the map) is built again; a usable one is kept.
    std::filesystem::last_write_time(index, std::filesystem::last_write_time(map) - std::chrono::hours(1));
    gfx_log_clear();
    open(map);
    EXPECT_TRUE(logged_text("Indexing map"));
    gfx_log_clear();
    open(map);
    EXPECT_FALSE(logged_text("Indexing map"));
}

TEST_F(MapIndexOnOpen, IsKeptInMemoryWhenTheFolderTakesNoFileAndPaintsTheSame)
{
    std::string map = write_map("area.pcx", 1280, 400, &AREA_CALIBRATION);
    // A folder in the index file's place: no index file can be written there.
    std::filesystem::create_directory(map_index_path(map));
    gfx_log_enable(true);
    open(map);
    EXPECT_TRUE(logged_text("Indexing map"));
    ASSERT_NE(s->memoryIndexes, nullptr);
    EXPECT_EQ(s->memoryIndexes->offsets.rows.size(), 400u);
    EXPECT_EQ(s->memoryIndexes->offsets.rows[0], 128u);
    // Opened again, the map uses what is kept instead of indexing once more.
    gfx_log_clear();
    open(map);
    EXPECT_FALSE(logged_text("Indexing map"));
    // Low on the map, the rows painted from the kept index are the map's.
    paints_low_on_the_map(map_pattern);
}

// Kept offsets hold only while the map is the one they were built from: a
// map replaced under its name is indexed again and paints as itself.
TEST_F(MapIndexOnOpen, TheKeptOffsetsOfAReplacedMapAreBuiltAgain)
{
    std::string map = write_map("area.pcx", 1280, 400, &AREA_CALIBRATION);
    std::filesystem::create_directory(map_index_path(map));
    open(map);
    ASSERT_NE(s->memoryIndexes, nullptr);
    const MapRowOffsets before = s->memoryIndexes->offsets.rows;
    const auto written = std::filesystem::last_write_time(map);
    auto stripes = [](int x, int y) { return static_cast<int>((x / 3 + y) % 4 == 0); };
    write_map("area.pcx", 1280, 400, &AREA_CALIBRATION, stripes);
    std::filesystem::last_write_time(map, written + std::chrono::seconds(5));
    gfx_log_enable(true);
    open(map);
    EXPECT_TRUE(logged_text("Indexing map"));
    EXPECT_NE(s->memoryIndexes->offsets.rows, before);
    paints_low_on_the_map(stripes);
}

TEST_F(MapIndexOnOpen, AnIndexRewrittenWhileTheMapShowsIsReadAgainForTheNextPaint)
{
    std::string map = write_map("area.pcx", 1280, 400, &AREA_CALIBRATION);
    std::string index = map_index_path(map);
    ctx->fix.latitude = AREA_CALIBRATION.topLatitude - 350 / 30.0f;
    ctx->fix.longitude = AREA_CALIBRATION.leftLongitude - 300 / 20.0f;
    open(map);
    const int top = s->live.originY;
    ASSERT_GT(top, 0);
    auto top_row_is_map_row = [&](int my) {
        for (int x = 0; x < s->window.width; ++x)
            if (gfx_pixel(s->window.x + x, s->window.y) != map_pattern(s->live.originX + x, my)) return false;
        return true;
    };
    ASSERT_TRUE(top_row_is_map_row(top));
    // The same size, written later: the window's top row's entry now points at the row above.
    std::string bytes = read_file(index);
    bytes.replace(4 * static_cast<size_t>(top), 4, bytes, 4 * static_cast<size_t>(top - 1), 4);
    write_file(index, bytes);
    std::filesystem::last_write_time(index, std::filesystem::last_write_time(map) + std::chrono::seconds(5));
    open(map);
    ASSERT_EQ(s->live.originY, top);
    EXPECT_TRUE(top_row_is_map_row(top - 1));
}

TEST_F(MapIndexOnOpen, AMapThatIsNotCalibratedIsNotIndexed)
{
    std::string map = write_map("plain.pcx", 640, 400, nullptr);
    open(map);
    EXPECT_FALSE(std::filesystem::exists(map_index_path(map)));
}

// The index checks kept are those of the last two maps shown, the latest
// first: each holds its map's offsets, so they do not pile up as maps change.
TEST_F(MapIndexOnOpen, KeepsTheChecksOfTheLastTwoMapsShown)
{
    std::vector<std::string> maps;
    for (const char* name : {"a.pcx", "b.pcx", "c.pcx"}) maps.push_back(write_map(name, 1280, 400, &AREA_CALIBRATION));
    for (const std::string& map : maps) open(map);
    std::vector<std::string> kept;
    for (MapIndexCheck* check = s->indexChecks; check; check = check->next) kept.push_back(check->mapPath);
    EXPECT_EQ(kept, (std::vector<std::string>{maps[2], maps[1]}));
    open(maps[1]);
    EXPECT_EQ(s->indexChecks->mapPath, maps[1]);
    EXPECT_EQ(s->indexChecks->next->mapPath, maps[2]);
    EXPECT_EQ(s->indexChecks->next->next, nullptr);
}

}  // namespace
