// Help > About in the real program: the version and the host's available
// memory as the box shows them.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/host/host.h"
#include "shell/main_menu.h"
#include "support/scripted_run.h"
#include "support/screen_check.h"

TEST(AboutBoxE2E, ShowsTheVersionAndTheAvailableMemoryReadably)
{
    TempDir dir;
    const std::string shot = dir.file("about.png");
    ProgramResult result = run_scripted(dir, "", "Alt+F10\nh\na\nscreenshot:" + shot + "\nEnter\n");
    ASSERT_EQ(result.status, 0) << result.err;
    const Picture picture = read_png(shot);
    // The memory the program saw a moment ago: the nearest figure to this
    // moment's that the box shows (other programs take and give back memory
    // meanwhile).
    const int64_t now = static_cast<int64_t>(host_free_memory() >> 20);
    bool shown = false;
    for (int64_t off = 0; !shown && off <= 4096; off = off > 0 ? -off : 1 - off) {
        if (now + off < 0) continue;
        shown = shows_message_box(picture, "About ROVAN", about_text(static_cast<uint64_t>(now + off) << 20));
    }
    EXPECT_TRUE(shown) << "no figure near " << now << " MB";
}
