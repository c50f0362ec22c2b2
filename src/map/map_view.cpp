// Map view: the position, trail, course line and waypoints over the calibrated map.
// Its map comes with the map files; until then the view area stays empty.
#include <cstring>

#include "shell/app_context.h"
#include "views/views_register.h"

namespace {
const char* const EXTRA_KEYS[] = {"Move", "Calib", nullptr};

int16_t map_draw(AppContext*) { return 1; }
void map_leave(AppContext*) {}
void map_refresh(AppContext*) {}
int16_t map_may_select(AppContext*) { return 1; }
int16_t map_key(AppContext*, int) { return 0; }
}  // namespace

int16_t map_view_register(AppContext*, View* view)
{
    strcpy(view->shortName, "Map");
    strcpy(view->title, "Map");
    strcpy(view->menuLabel, "&Map");
    view->extraKeys = EXTRA_KEYS;
    view->draw = map_draw;
    view->leave = map_leave;
    view->refresh = map_refresh;
    view->maySelect = map_may_select;
    view->key = map_key;
    return 0;
}
