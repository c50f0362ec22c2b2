// The tree as it is: every include of the program, its tools, its fuzz
// targets and its benchmarks keeps docs/layers.txt, and no folders include
// each other round in a cycle.
#include <gtest/gtest.h>

#include "layers/layer_check.h"

TEST(SourceLayers, EveryIncludeKeepsTheRulesAndNoFoldersFormACycle)
{
    const LayerReport report = check_layers(ROVAN_SOURCE_DIR, ROVAN_SOURCE_DIR "/docs/layers.txt");
    EXPECT_TRUE(report.clean()) << layer_report_text(report);
}
