// The desktop entry as the desktop's menus read it: desktop-file-validate
// finds nothing to say, not even a hint (two main categories put the
// program in two menus).
#include <gtest/gtest.h>

#include "support/tool_run.h"

TEST(DesktopEntry, ValidatesWithoutAWord)
{
    ProgramResult checked = run_program({"desktop-file-validate", ROVAN_SOURCE_DIR "/packaging/rovan.desktop"});
    ASSERT_NE(checked.status, 127) << "desktop-file-validate is missing (Debian package desktop-file-utils)";
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
    EXPECT_EQ(checked.out + checked.err, "");
}
