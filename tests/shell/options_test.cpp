/*
 * Feeds options_parse command lines built from strings and checks that good ones fill the right
 * Options fields and bad ones are refused with an error text.
 */
#include <gtest/gtest.h>

#include "shell/options.h"

namespace {
// args is taken by value because argv needs writable characters. It is gone once parse returns, so
// Options must hold copies, not pointers into argv.
bool parse(std::vector<std::string> args, Options* out, std::string* error)
{
    std::vector<char*> argv{const_cast<char*>("rovan")};
    for (std::string& a : args) argv.push_back(a.data());
    return options_parse(static_cast<int>(argv.size()), argv.data(), out, error);
}
}  // namespace

TEST(Options, EveryOptionAndTheRawLog)
{
    Options o;
    std::string error;
    ASSERT_TRUE(parse({"--config", "a.cfg", "--headless", "--keys", "k", "--screenshot", "s.png", "--clock",
                       "2026-12-21T09:05:30", "--print-summary", "--scale", "3", "raw.log"},
                      &o, &error))
        << error;
    EXPECT_EQ(o.configFile, "a.cfg");
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.keysFile, "k");
    EXPECT_EQ(o.screenshot, "s.png");
    EXPECT_EQ(o.clock, "2026-12-21T09:05:30");
    EXPECT_TRUE(o.printSummary);
    EXPECT_EQ(o.scale, 3);
    EXPECT_EQ(o.rawLog, "raw.log");

    // After "--" a word is no longer read as an option, so "--headless" becomes the raw log's
    // name.
    Options dashed;
    ASSERT_TRUE(parse({"--", "--headless"}, &dashed, &error));
    EXPECT_EQ(dashed.rawLog, "--headless");
    EXPECT_FALSE(dashed.headless);
}

TEST(Options, BadCommandLines)
{
    // In turn: a missing value, a scale of zero, a scale that is no number, an unknown option, a
    // second raw log.
    const std::vector<std::vector<std::string>> bad = {
        {"--keys"}, {"--scale", "0"}, {"--scale", "x"}, {"--frobnicate"}, {"a.log", "b.log"}};
    for (const auto& args : bad) {
        Options o;
        std::string error;
        EXPECT_FALSE(parse(args, &o, &error)) << args[0];
        EXPECT_FALSE(error.empty());
    }
}
