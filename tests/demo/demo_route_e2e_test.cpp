// The demo's voyage lap after lap, as the simulator sails it with --repeat
// and the real program follows the demo's route: the round closes where it
// began, so the goto waypoint goes on along the route on every lap, not
// only on the first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/voyage.h"
#include "sim/voyage_run.h"
#include "support/fake_receiver.h"
#include "support/scripted_run.h"

TEST(DemoRouteE2E, EveryLapFollowsTheRoute)
{
    const std::string route = ROVAN_SOURCE_DIR "/tools/demo/list.way";
    // The demo's voyage, faster: a fix every 100 m still comes well inside
    // the demo's 250 m of each waypoint.
    SimOptions options;
    options.route = route;
    options.speedKnots = 200;
    options.startUtc = 1750489200;   // 2025-06-21T07:00:00Z
    options.startGiven = true;
    options.variation = VariationSource::Fixed;
    options.fixedVariation = -4.5;
    options.repeat = true;
    Voyage voyage;
    std::string error;
    ASSERT_TRUE(voyage_load(route, options.speedKnots, &voyage, &error)) << error;

    // Into the second lap, half-way from Gazenica to Sukosan.
    double until = -1;
    for (const VoyageLeg& leg : voyage.legs)
        if (leg.from == "Gazenica" && leg.to == "Sukosan") until = voyage.duration + leg.start + leg.duration / 2;
    ASSERT_GT(until, voyage.duration);
    ReceiverFeed feed;
    for (long index = 0; index < static_cast<long>(until * options.rate); ++index) {
        ReceiverSky sky;
        bool arrived = false;
        std::string moment;
        for (const std::string& sentence : voyage_moment(options, voyage, index, &sky, &arrived))
            moment += sentence + "\r\n";
        feed.lines.push_back(moment);
    }
    feed.pauseMs = 0;

    FakeReceiver receiver;
    ASSERT_FALSE(receiver.device.empty());
    feed.receiver = &receiver;
    TempDir dir;
    // As the demo starts: the route from Zadar, its second entry.
    ProgramRun run = headless_run(dir,
                                  "[main]\nWayProximity=250.0000\n[files]\nWaypointList=" + route +
                                      "\n[comm]\nCom1Device=" + receiver.device + "\n",
                                  "Alt+F10\nw\nl\nDown\nEnter\nF9\nwait-until:lines=" +
                                      std::to_string(intake_lines(feed.lines)) + ",timeout=60\nF9\nAlt+F10\nq\n");
    run.data = &feed;
    run.whileRunning = feed_once_opened;
    ProgramResult result = run_rovan(run);
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string settings = read_file(dir.file("rovan.cfg"));
    EXPECT_NE(settings.find("WayName=Sukosan\n"), std::string::npos) << settings;
}
