#include "shell/pointer_input.h"

#include "platform/host/pointer.h"
#include "platform/ui/ui.h"
#include "shell/main_menu.h"
#include "shell/record/app_context.h"
#include "shell/views.h"

namespace {
constexpr int TITLE_BOTTOM = 9;   // the title line's last row
}

int pointer_input(AppContext* ctx, const PointerEvent& event)
{
    const bool press = event.kind == PointerKind::Click;
    // Where nothing has a use for a double click, its second press is
    // ignored: a double click on a box acts once.
    if (press && event.y <= TITLE_BOTTOM) {
        menu_main(ctx);
        return 0;
    }
    if (int key = fkey_key_at(event.x, event.y)) return press ? key : 0;
    view_click(ctx, event);
    return 0;
}
