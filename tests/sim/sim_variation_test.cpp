// The simulator's magnetic variation, as its RMC sends it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/receiver_sky.h"
#include "sim/sim_support.h"
#include "sim/voyage.h"
#include "sim/voyage_run.h"

// The default variation is the World Magnetic Model's at the fix's place and
// day (NOAA: 80 S 120 W at 2025.0 is 68.78 E); outside the model's years
// the simulated receiver sends none.
TEST(SimVariation, DefaultIsTheMagneticModelAndNoneOutsideItsYears)
{
    TempDir dir;
    write_route(dir.file("route.way"), {{-80, -120, "A"}, {-79.9, -120, "B"}});
    Voyage voyage;
    std::string error;
    ASSERT_TRUE(voyage_load(dir.file("route.way"), 10, &voyage, &error)) << error;
    struct Case {
        double startUtc;
        const char* rmcVariation;
    } cases[] = {{1735689600, "010125,68.8,E,"}, {1704067200, "010124,,,"}};   // 2025-01-01 and 2024-01-01
    for (const Case& c : cases) {
        SimOptions options;
        options.startUtc = c.startUtc;
        ReceiverSky sky;
        bool arrived = false;
        const std::vector<std::string> out = voyage_moment(options, voyage, 0, &sky, &arrived);
        ASSERT_FALSE(out.empty());
        const std::string rmc = out[0];
        SCOPED_TRACE(rmc);
        EXPECT_NE(rmc.find(c.rmcVariation), std::string::npos);
    }
}
