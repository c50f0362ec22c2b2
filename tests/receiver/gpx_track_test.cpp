// The live GPX track on disk: whole after every point, a new segment after a
// gap and at a new start, a file cut short completed, a stranger's refused.
#include <gtest/gtest.h>

#include <string>

#include "receiver/gpx_track.h"
#include "support/program_run.h"

namespace {
// The minute and second come from i, one second apart from 12:00:00, so point(2) is stamped
// 12:00:02, the time the first test looks for in the file.
TrackPoint point(int i)
{
    TrackPoint p;
    p.latitude = 44.1 + i * 0.001;
    p.longitude = 15.2;
    p.elevation = 3;
    p.hasTime = true;
    p.year = 2026;
    p.month = 6;
    p.day = 1;
    p.hour = 12;
    p.minute = i / 60;
    p.second = i % 60;
    p.fixDimension = 3;
    p.hdop = 0.9;
    p.satellites = 8;
    return p;
}

// Resuming one character after a hit means overlapping matches would count too. The tags searched
// for start with '<' and cannot overlap, and "<trkseg>" does not match the closing "</trkseg>".
size_t count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The number 24 must stay equal to the length of GPX_TRACK_TAIL, since the last 24 characters are
// compared with the whole of it. A file holding nothing but the tail fails.
bool ends_whole(const std::string& text) { return text.size() > 24 && text.substr(text.size() - 24) == GPX_TRACK_TAIL; }
}  // namespace

TEST(GpxTrack, WholeAfterEveryPointAndSegmentsAfterGapsAndRestarts)
{
    TempDir dir;
    const std::string path = dir.file("t.gpx");
    GpxTrack track;
    TrackOpened how;
    std::string reason;
    ASSERT_TRUE(gpx_track_open(&track, path, "a <b>", 0, &how, &reason)) << reason;
    EXPECT_EQ(how, TrackOpened::New);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(gpx_track_add(&track, point(i), false, i, &reason));
        // Read back while the track is still open, so the tail has to be on disk after the add
        // itself and not only after the close.
        EXPECT_TRUE(ends_whole(read_file(path)));
    }
    // The true argument reports a gap: points 0 to 2 share the first segment and point 3 starts
    // the second.
    ASSERT_TRUE(gpx_track_add(&track, point(3), true, 3, &reason));
    ASSERT_TRUE(gpx_track_close(&track, &reason));
    std::string text = read_file(path);
    EXPECT_EQ(count(text, "<trkpt "), 4u);
    EXPECT_EQ(count(text, "<trkseg>"), 2u);
    EXPECT_NE(text.find("<name>a &lt;b&gt;</name>"), std::string::npos);
    EXPECT_NE(text.find("<time>2026-06-01T12:00:02Z</time><fix>3d</fix><sat>8</sat><hdop>0.9</hdop>"),
              std::string::npos);

    ASSERT_TRUE(gpx_track_open(&track, path, "x", 0, &how, &reason)) << reason;
    EXPECT_EQ(how, TrackOpened::Continued);
    // No gap is reported here, yet the count below goes from two segments to three, because
    // reopening the file starts one by itself.
    ASSERT_TRUE(gpx_track_add(&track, point(4), false, 0, &reason));
    ASSERT_TRUE(gpx_track_close(&track, &reason));
    text = read_file(path);
    EXPECT_EQ(count(text, "<trkpt "), 5u);
    EXPECT_EQ(count(text, "<trkseg>"), 3u);
    EXPECT_TRUE(ends_whole(text));
}

// A file cut at any byte (a kill between two writes, a power cut) keeps
// every whole point and is whole again once recording starts on it.
TEST(GpxTrack, CutShortAnywhereIsCompleted)
{
    TempDir dir;
    const std::string whole = dir.file("whole.gpx");
    GpxTrack track;
    TrackOpened how;
    std::string reason;
    ASSERT_TRUE(gpx_track_open(&track, whole, "cut", 0, &how, &reason));
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(gpx_track_add(&track, point(i), false, 0, &reason));
    ASSERT_TRUE(gpx_track_close(&track, &reason));
    const std::string text = read_file(whole);
    // The 9 is the length of "</trkpt>" and its line feed, so both offsets lie just past a
    // finished point.
    const size_t firstPointEnd = text.find("</trkpt>\n") + 9;
    const size_t secondPointEnd = text.find("</trkpt>\n", firstPointEnd) + 9;
    for (size_t cut = 1; cut < text.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        const std::string path = dir.file("c.gpx");
        write_file(path, text.substr(0, cut));
        ASSERT_TRUE(gpx_track_open(&track, path, "cut", 0, &how, &reason)) << reason;
        ASSERT_TRUE(gpx_track_close(&track, &reason));
        const std::string mended = read_file(path);
        EXPECT_TRUE(ends_whole(mended));
        // The cut is a length, so a cut equal to firstPointEnd still holds that point's line feed
        // and keeps it. One byte less and the point is expected to be gone.
        const size_t kept = cut >= secondPointEnd ? 2 : cut >= firstPointEnd ? 1 : 0;
        EXPECT_EQ(count(mended, "<trkpt "), kept);
        // A cut inside the header must not end with a second header behind the broken one.
        EXPECT_EQ(count(mended, "<gpx "), 1u);
    }
}

TEST(GpxTrack, AFileNotOursIsLeftAsItWas)
{
    TempDir dir;
    const std::string path = dir.file("other.gpx");
    const std::string other = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"Someone\"><trk/></gpx>\n";
    write_file(path, other);
    GpxTrack track;
    TrackOpened how;
    std::string reason;
    EXPECT_FALSE(gpx_track_open(&track, path, "x", 0, &how, &reason));
    EXPECT_NE(reason.find("not a GPX track"), std::string::npos);
    EXPECT_EQ(read_file(path), other);
    // A directory given as the path has to fail as well.
    EXPECT_FALSE(gpx_track_open(&track, dir.path, "x", 0, &how, &reason));
}
