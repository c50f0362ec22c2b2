// No test opens the console's display: a machine with a DRM device and no
// desktop would otherwise show the programs the tests run on its screen.
// No test's program looks for receivers among the machine's own devices or
// asks the machine's gpsd (or whatever answers on its port): what it found
// would differ from machine to machine and from moment to moment. (A test
// that means to names a folder or a gpsd of its own.)
//
// Every test starts with an empty function-key bar. The bar keeps pointers
// to its label texts, and a test's labels may live in its own fixture, which
// is gone when the next test in the same process draws the bar.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/ui/screen_helpers.h"

namespace {
struct EmptyBarBeforeEachTest : ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { fkey_labels_set(FkeyLabels{}); }
};

const bool installed = [] {
    setenv("ROVAN_DRM_DIR", "/nonexistent/rovan-tests-use-no-drm-device", 0);
    setenv("ROVAN_DEVICE_DIR", "/nonexistent/rovan-tests-use-no-devices", 0);
    // Port 1 of the loopback: nothing listens there, a connection is refused at once.
    setenv("ROVAN_GPSD", "gpsd://127.0.0.1:1", 0);
    ::testing::UnitTest::GetInstance()->listeners().Append(new EmptyBarBeforeEachTest);
    return true;
}();
}  // namespace
