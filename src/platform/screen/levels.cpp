#include "platform/screen/levels.h"

namespace {
struct ShownLevels {
    ScreenLevels levels;
    bool screenshots = false;
};
// Like the screen's pixels, the colours it is shown in belong to the one
// display device; the window and the screenshot writer read them without a handle.
ShownLevels shown;
}  // namespace

void gfx_set_levels(const ScreenLevels& levels) { shown.levels = levels; }
ScreenLevels gfx_levels() { return shown.levels; }
void gfx_screenshots_in_levels(bool on) { shown.screenshots = on; }
bool gfx_screenshots_use_levels() { return shown.screenshots; }
