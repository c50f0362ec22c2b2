/*
 * Runs key scripts through the host without a window and checks what they hand out and when. The
 * text is parsed into entries, host_start takes them up, and key_ready, key_read and host_wait
 * move through them: a wait holds back the keys behind it, a wait-until asks for its event, and a
 * screenshot is taken on the way to the next key. A used-up or failed script runs the quit hook.
 * The host's state outlasts a test, so the fixture stops the host and empties the queue before and
 * after.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/host/host.h"
#include "platform/host/host_internal.h"
#include "platform/host/keys.h"
#include "platform/screen/screen.h"

namespace fs = std::filesystem;

namespace {

int quitCalls = 0;
// This hook returns instead of ending the program, so a test can go on to see what the next read
// gives.
void count_quit() { ++quitCalls; }

class HostKeyScript : public testing::Test {
protected:
    fs::path dir;

    void SetUp() override
    {
        // mkdtemp writes the folder's real name over the six X's, so it needs a writable string,
        // and the name is taken from that string afterwards.
        std::string pattern = (fs::path(testing::TempDir()) / "rovan_keys_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        host_stop();
        key_queue_clear();
        quitCalls = 0;
        host_set_quit_hook(count_quit);
    }
    void TearDown() override
    {
        // The host stops first, so that no script is still running when the hook and the folder go
        // away.
        host_stop();
        host_set_quit_hook(nullptr);
        key_queue_clear();
        fs::remove_all(dir);
    }

    std::string write_script(const std::string& text)
    {
        const fs::path path = dir / "keys.txt";
        // The unnamed stream is closed at the end of the statement, so the file is complete before
        // it is loaded. Binary mode keeps the line ends as the test wrote them.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    bool start(const std::string& text, std::string* error = nullptr)
    {
        HostOptions options;
        options.headless = true;
        options.keysFile = write_script(text);
        std::string ignored;
        return host_start(options, error ? error : &ignored);
    }
};

TEST_F(HostKeyScript, ParsesEveryKindOfLine)
{
    std::vector<KeyScriptEntry> entries;
    std::string error;
    const std::string path = write_script(
        "# open the menu\r\n"
        "F2\r\n"
        "\n"
        "   \n"
        "text:a B\r\n"
        "wait:0.25\n"
        "screenshot:" + (dir / "menu.png").string() + "\n"
        "  Ctrl+B  \n"
        "text: \n");
    ASSERT_TRUE(key_script_load(path, &entries, &error)) << error;

    using Kind = KeyScriptEntry::Kind;
    // Comments and blank lines give no entry, and text: gives one for each character typed: F2,
    // three for "a B", the wait, the screenshot, Ctrl+B and the last blank make 8.
    ASSERT_EQ(entries.size(), 8u);
    EXPECT_EQ(entries[0].kind, Kind::Key);
    EXPECT_EQ(entries[0].key, KEY_F2);
    // The high byte is the key's scan code and the low byte the character: 0x1E is the A key and
    // 0x61 is "a".
    EXPECT_EQ(entries[1].key, 0x1E61);
    EXPECT_EQ(entries[2].key, KEY_SPACE);   // blanks inside text: are typed
    EXPECT_EQ(entries[3].key, 0x3042);
    EXPECT_EQ(entries[4].kind, Kind::Wait);
    EXPECT_EQ(entries[4].waitMs, 250);
    EXPECT_EQ(entries[5].kind, Kind::Screenshot);
    EXPECT_EQ(entries[5].path, (dir / "menu.png").string());
    // Blanks around a key name are dropped, while the one after the last text: is kept and typed.
    EXPECT_EQ(entries[6].key, KEY_CTRL_B);
    EXPECT_EQ(entries[7].key, KEY_SPACE);
    // Line numbers count comments and blank lines too, so an error points at the line an editor
    // shows.
    EXPECT_EQ(entries[7].line, 9);
}

TEST_F(HostKeyScript, TextBeyondAsciiIsTypedInCodePage437)
{
    struct Case {
        const char* legend;
        const char* text;   // the script line, UTF-8
        std::vector<int> keys;
    };
    // A character beyond ASCII becomes its code page 437 byte with no scan code: the two UTF-8
    // bytes of the accented e give 0x82. In the malformed row the lone \xC3 is dropped but the x
    // after it is still typed. The euro's literal is split before the 1, which the hex escape
    // would otherwise swallow.
    const Case cases[] = {
        {"accented letters", "text:Caf\xC3\xA9 M\xC3\xBCller",
         {0x2E43, 0x1E61, 0x2166, 0x82, KEY_SPACE, 0x324D, 0x81, 0x266C, 0x266C, 0x1265, 0x1372}},
        {"degree sign and Greek", "text:5\xC2\xB0\xCE\xB1", {0x0635, 0xF8, 0xE0}},
        {"what the code page lacks is not typed", "text:\xE2\x82\xAC" "1", {0x0231}},
        {"a malformed sequence is not typed", "text:\xC3x\xFF", {0x2D78}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        std::vector<KeyScriptEntry> entries;
        std::string error;
        ASSERT_TRUE(key_script_parse(c.text, "keys.txt", &entries, &error)) << error;
        std::vector<int> keys;
        for (const KeyScriptEntry& e : entries) keys.push_back(e.key);
        EXPECT_EQ(keys, c.keys);
    }
}

TEST_F(HostKeyScript, BadLinesAreRefusedNamingTheLine)
{
    struct Case {
        const char* script;
        const char* reason;
    };
    const Case cases[] = {
        {"F2\nF11\n", ":2: unknown key \"F11\""},
        {"# x\nwait:soon\n", ":2: bad wait"},
        {"wait:-1\n", ":1: bad wait"},
        {"screenshot:\n", ":1: screenshot needs a file name"},
        {"wait-until:fixed\n", ":1: bad wait-until \"fixed\""},
        {"wait-until:lines=many\n", ":1: bad line count"},
        {"wait-until:view=\n", ":1: bad wait-until"},
        {"wait-until:fix,timeout=soon\n", ":1: bad timeout"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(start(c.script, &error)) << c.script;
        // Only parts of the message are looked for, because the folder's name differs from run to
        // run.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_NE(error.find("keys.txt"), std::string::npos) << error;
    }
    std::string error;
    HostOptions missing;
    missing.headless = true;
    missing.keysFile = (dir / "none.txt").string();
    EXPECT_FALSE(host_start(missing, &error));
    EXPECT_NE(error.find("none.txt"), std::string::npos) << error;
}

TEST_F(HostKeyScript, KeysThenTheQuitHookAtTheEnd)
{
    ASSERT_TRUE(start("F2\ntext:ok\nEsc\n"));
    EXPECT_TRUE(host_is_headless());
    EXPECT_EQ(key_read(), KEY_F2);
    EXPECT_EQ(key_read(), 0x186F);
    EXPECT_EQ(key_read(), 0x256B);
    EXPECT_EQ(key_read(), KEY_ESC);
    EXPECT_EQ(quitCalls, 0);
    // Looking for a key is enough to find the script used up, so the hook has run before the next
    // read.
    EXPECT_FALSE(key_ready());
    EXPECT_EQ(quitCalls, 1);   // the program ends as Quit does
    EXPECT_EQ(key_read(), KEY_ESC);
}

TEST_F(HostKeyScript, HeadlessWithoutScriptQuitsAtTheFirstRead)
{
    // Having no script is treated like a script already at its end.
    HostOptions options;
    options.headless = true;
    std::string error;
    ASSERT_TRUE(host_start(options, &error)) << error;
    EXPECT_EQ(key_read(), KEY_ESC);
    EXPECT_EQ(quitCalls, 1);
}

TEST_F(HostKeyScript, WaitHoldsBackTheNextKey)
{
    ASSERT_TRUE(start("F1\nwait:0.3\nF2\n"));
    EXPECT_EQ(key_read(), KEY_F1);
    const int64_t before = host_monotonic_ms();
    // Asked twice, as looking for a key must not use up the wait.
    EXPECT_FALSE(key_ready());
    EXPECT_FALSE(key_ready());
    // The loop's own sleep ends when the wait is over, not at its time-out.
    EXPECT_EQ(host_wait(-1, 5000), WaitResult::Key);
    // The bound is a little under the 300 ms asked for, to leave room for rounding in the clock
    // readings.
    EXPECT_GE(host_monotonic_ms() - before, 290);
    EXPECT_TRUE(key_ready());
    EXPECT_EQ(key_read(), KEY_F2);
    // Handing out the last key is not yet the end; the hook would run at the next look.
    EXPECT_EQ(quitCalls, 0);
}

TEST_F(HostKeyScript, WaitUntilReadsItsEventAndTimeLimit)
{
    struct Case {
        const char* line;
        ScriptEvent::Kind kind;
        long count;
        const char* name;
        int64_t limitMs;
    };
    // The limit is given in seconds and kept in milliseconds, so 2.5 becomes 2500, and 10000
    // applies where none is given. Blanks around the event are dropped. The comma in
    // "/tmp/a,b.log" stays in the name because no timeout= follows it.
    const Case cases[] = {
        {"wait-until:fix", ScriptEvent::Kind::Fix, 0, "", 10000},
        {"wait-until: lines=12 ,timeout=2.5", ScriptEvent::Kind::Lines, 12, "", 2500},
        {"wait-until:view=Map", ScriptEvent::Kind::View, 0, "Map", 10000},
        {"wait-until:stopped,timeout=30", ScriptEvent::Kind::Stopped, 0, "", 30000},
        {"wait-until:file=/tmp/a,b.log", ScriptEvent::Kind::File, 0, "/tmp/a,b.log", 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<KeyScriptEntry> entries;
        std::string error;
        ASSERT_TRUE(key_script_parse(c.line, "keys.txt", &entries, &error)) << error;
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].kind, KeyScriptEntry::Kind::WaitUntil);
        EXPECT_EQ(entries[0].event.kind, c.kind);
        EXPECT_EQ(entries[0].event.count, c.count);
        EXPECT_EQ(entries[0].event.name, c.name);
        // For a wait-until, waitMs holds the time limit, where for a plain wait it is the length
        // of the pause.
        EXPECT_EQ(entries[0].waitMs, c.limitMs);
    }
}

struct Answers {
    int asked = 0;
    int reachedAt = 0;   // the question that is first answered yes
    ScriptEvent last;
};
// The count goes up before it is compared: with reachedAt at 3, the first two questions get no and
// the third gets yes. The event is kept so that the test can check what was asked.
bool answer(void* shell, const ScriptEvent& event)
{
    Answers* a = static_cast<Answers*>(shell);
    a->last = event;
    return ++a->asked >= a->reachedAt;
}

TEST_F(HostKeyScript, WaitUntilHoldsTheNextKeyUntilTheShellSaysYes)
{
    Answers answers{0, 3, {}};
    host_set_script_events(answer, &answers);
    ASSERT_TRUE(start("F1\nwait-until:lines=4\nF2\n"));
    EXPECT_EQ(key_read(), KEY_F1);
    // Each look asks once, so the answers are no, no and yes; reading F1 must not have asked
    // already.
    EXPECT_FALSE(key_ready());
    EXPECT_FALSE(key_ready());
    EXPECT_TRUE(key_ready());
    EXPECT_EQ(answers.last.kind, ScriptEvent::Kind::Lines);
    EXPECT_EQ(answers.last.count, 4);
    EXPECT_EQ(key_read(), KEY_F2);
    EXPECT_FALSE(host_script_failed());
    // The answers live on this test's stack, so the host must drop its pointer to them before the
    // test returns.
    host_set_script_events(nullptr, nullptr);
}

TEST_F(HostKeyScript, WaitUntilPastItsLimitFailsTheScript)
{
    // Nobody answers: the event never comes. The loop's sleep wakes to look
    // again, so the limit is kept although no key or byte arrives.
    host_set_script_events(nullptr, nullptr);
    ASSERT_TRUE(start("wait-until:fix,timeout=0.2\nF2\n"));
    // The loop below gives up after 3000 ms, so a limit that is never noticed fails the test
    // instead of hanging it.
    const int64_t before = host_monotonic_ms();
    testing::internal::CaptureStderr();
    // The loop's sleep ends for the look after the limit.
    while (quitCalls == 0 && host_monotonic_ms() - before < 3000) host_wait(-1, 50);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_GE(host_monotonic_ms() - before, 190);
    EXPECT_LT(host_monotonic_ms() - before, 3000);
    EXPECT_GE(quitCalls, 1);   // as at a used-up script's end
    EXPECT_TRUE(host_script_failed());
    // F2 was never handed out, yet the script counts as used up: a failure drops the keys still to
    // come.
    EXPECT_TRUE(key_script_exhausted());
    EXPECT_NE(said.find("line 1: wait-until:fix,timeout=0.2 not reached within 0.2 s"), std::string::npos) << said;
}

TEST_F(HostKeyScript, WaitUntilFileIsThePlatformsOwn)
{
    const std::string marker = (dir / "written.txt").string();
    // This test sets no event callback, so the yes can only come from the platform looking for the
    // file itself.
    ASSERT_TRUE(start("wait-until:file=" + marker + "\nF4\n"));
    EXPECT_FALSE(key_ready());
    std::ofstream(marker) << "x";
    EXPECT_TRUE(key_ready());
    EXPECT_EQ(key_read(), KEY_F4);
}

TEST_F(HostKeyScript, BlockingReadSleepsThroughAWait)
{
    ASSERT_TRUE(start("wait:0.2\nF3\n"));
    const int64_t before = host_monotonic_ms();
    // With a wait still running, an empty queue is not the end: the read sleeps and gives F3, not
    // Esc.
    EXPECT_EQ(key_read(), KEY_F3);
    EXPECT_GE(host_monotonic_ms() - before, 190);
}

TEST_F(HostKeyScript, ScreenshotIsTakenWhenTheKeysBeforeItAreRead)
{
    ASSERT_TRUE(gfx_init(1));
    const fs::path shot = dir / "shot.png";
    ASSERT_TRUE(start("F1\nscreenshot:" + shot.string() + "\nF2\n"));
    EXPECT_EQ(key_read(), KEY_F1);
    EXPECT_FALSE(fs::exists(shot));   // F1 has not been handled yet
    // Asking for the next key shows that F1 has been dealt with, so the picture is taken now,
    // before F2 is handed out.
    EXPECT_EQ(key_read(), KEY_F2);
    ASSERT_TRUE(fs::exists(shot));
    std::ifstream png(shot, std::ios::binary);
    char magic[8] = {};
    png.read(magic, sizeof magic);
    // A PNG file starts with an eight-byte signature whose bytes 1 to 3 spell the name; byte 0 is
    // not a letter and is skipped.
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    gfx_shutdown(1);
}

}  // namespace
