// Monitor view: the raw receiver traffic, scrolling.
// Its lines come with the receiver; until then the view area stays empty.
#include <cstring>

#include "shell/app_context.h"
#include "views/views_register.h"

namespace {
int16_t monitor_draw(AppContext*) { return 1; }
void monitor_refresh(AppContext*) {}
}  // namespace

int16_t monitor_view_register(AppContext*, View* view)
{
    strcpy(view->shortName, "Monitor");
    strcpy(view->title, "Monitor");
    strcpy(view->menuLabel, "&Monitor");
    view->draw = monitor_draw;
    view->refresh = monitor_refresh;
    return VIEW_NO_CYCLE;
}
