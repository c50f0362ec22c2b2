// Satellites view: sky plot, signal bars, channel status and the DOP block.
// Its drawing comes with the satellite data; until then the view area stays empty.
#include <cstring>

#include "shell/app_context.h"
#include "views/views_register.h"

namespace {
int16_t satellites_draw(AppContext*) { return 1; }
void satellites_refresh(AppContext*) {}
}  // namespace

int16_t satellites_view_register(AppContext*, View* view)
{
    strcpy(view->shortName, "Sat");
    strcpy(view->title, "Satellites");
    strcpy(view->menuLabel, "&Satellites");
    view->draw = satellites_draw;
    view->refresh = satellites_refresh;
    return 0;
}
