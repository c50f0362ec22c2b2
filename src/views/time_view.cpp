// Time view: GPS time in local time beside the system clock; Sync sets the clock.
// Its readouts come with the receiver; until then the view area stays empty.
#include <cstring>

#include "shell/app_context.h"
#include "views/views_register.h"

namespace {
const char* const EXTRA_KEYS[] = {"Sync", nullptr};

int16_t time_draw(AppContext*) { return 1; }
void time_refresh(AppContext*) {}
int16_t time_key(AppContext*, int) { return 0; }
void time_idle(AppContext*) {}
}  // namespace

int16_t time_view_register(AppContext*, View* view)
{
    strcpy(view->shortName, "Time");
    strcpy(view->title, "Time");
    strcpy(view->menuLabel, "&Time");
    view->extraKeys = EXTRA_KEYS;
    view->draw = time_draw;
    view->refresh = time_refresh;
    view->key = time_key;
    view->idle = time_idle;
    return VIEW_NO_FKEY;
}
