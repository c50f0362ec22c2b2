/*
 * Checks how key names and characters become BIOS key codes, and how the key queue hands keys out.
 * With the host stopped nothing but the test fills the queue, so key_read on an empty one runs the
 * quit hook, if there is one, and gives Esc instead of blocking.
 */
#include <gtest/gtest.h>

#include "platform/host/host.h"
#include "platform/host/host_internal.h"
#include "platform/host/keys.h"

namespace {

struct NamedCase {
    const char* name;
    int code;
};

TEST(HostKeyNames, NamesGiveBiosCodes)
{
    // The high byte is the scan code and the low byte the character, so "a" and "A" share 0x1E,
    // and F1, which types nothing, ends in 00. Long names are taken in either case, but a single
    // letter keeps its own. A result of 0 means that the name is unknown.
    const NamedCase cases[] = {
        {"F1", 0x3B00},        {"F7", 0x4100},     {"F10", 0x4400},   {"Alt+F10", 0x7100},
        {"Menu", 0xC800},      {"Esc", 0x011B},    {"Enter", 0x1C0D}, {"Tab", 0x0F09},
        {"Shift+Tab", 0x0F00}, {"Space", 0x3920},  {"Up", 0x4800},    {"Down", 0x5000},
        {"Left", 0x4B00},      {"Right", 0x4D00},  {"Home", 0x4700},  {"End", 0x4F00},
        {"PgUp", 0x4900},      {"PgDn", 0x5100},   {"Backspace", 0x0E08}, {"Delete", 0x5300},
        {"Ctrl+B", 0x3002},    {"a", 0x1E61},      {"A", 0x1E41},     {"1", 0x0231},
        {"0", 0x0B30},         {"!", 0x0221},      {"q", 0x1071},     {"m", 0x326D},
        {"?", 0x353F},         {"\\", 0x2B5C},     {"'", 0x2827},     {"`", 0x2960},
        {"esc", 0x011B},       {"ctrl+b", 0x3002},
        // Not key names.
        {"F11", 0},            {"Bogus", 0},       {"", 0},           {"Ctrl+1", 0},
    };
    for (const NamedCase& c : cases) EXPECT_EQ(key_code_for_name(c.name), c.code) << c.name;
}

// Where char is signed, '\xF8' is negative; the last check fails if its sign spreads into the high
// byte.
TEST(HostKeyNames, ControlCharactersAreTheirKeys)
{
    EXPECT_EQ(key_code_for_char(' '), KEY_SPACE);
    EXPECT_EQ(key_code_for_char('\r'), KEY_ENTER);
    EXPECT_EQ(key_code_for_char('\t'), KEY_TAB);
    EXPECT_EQ(key_code_for_char('\b'), KEY_BACKSPACE);
    EXPECT_EQ(key_code_for_char('\x1B'), KEY_ESC);
    // The degree sign has no key of its own.
    EXPECT_EQ(key_code_for_char('\xF8'), 0x00F8);
}

int quitCalls = 0;
void count_quit() { ++quitCalls; }

class HostKeyQueue : public testing::Test {
protected:
    void SetUp() override
    {
        // Stopping the host comes first, so that no keys from an earlier test's script can turn
        // up.
        host_stop();
        key_queue_clear();
        quitCalls = 0;
    }
    void TearDown() override
    {
        host_set_quit_hook(nullptr);
        key_queue_clear();
    }
};

TEST_F(HostKeyQueue, KeysComeOutInOrderThenEscWithoutBackend)
{
    key_queue_push(KEY_F2);
    key_queue_push(KEY_F1);
    EXPECT_TRUE(key_ready());
    EXPECT_EQ(key_read(), KEY_F2);
    EXPECT_EQ(key_read(), KEY_F1);
    EXPECT_FALSE(key_ready());
    EXPECT_EQ(key_read(), KEY_ESC);   // a dialog's loop always ends
}

TEST_F(HostKeyQueue, EmptyQueueRunsTheQuitHook)
{
    host_set_quit_hook(count_quit);
    EXPECT_FALSE(key_ready());   // asking whether a key waits never quits
    EXPECT_EQ(quitCalls, 0);
    EXPECT_EQ(key_read(), KEY_ESC);
    EXPECT_EQ(quitCalls, 1);
}

}  // namespace
