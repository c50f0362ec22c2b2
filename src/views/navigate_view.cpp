// Navigate view: the dial with the bearing needle to the goto waypoint.
// Its dial comes with the waypoints; until then the view area stays empty.
#include <cstring>

#include "shell/app_context.h"
#include "views/views_register.h"

namespace {
int16_t navigate_draw(AppContext*) { return 1; }
void navigate_refresh(AppContext*) {}
int16_t navigate_may_select(AppContext*) { return 1; }
}  // namespace

int16_t navigate_view_register(AppContext*, View* view)
{
    strcpy(view->shortName, "Nav");
    strcpy(view->title, "Navigate");
    strcpy(view->menuLabel, "&Navigate");
    view->draw = navigate_draw;
    view->refresh = navigate_refresh;
    view->maySelect = navigate_may_select;
    return 0;
}
