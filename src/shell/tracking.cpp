#include "shell/tracking.h"

#include <string>

#include "platform/ui.h"
#include "receiver/init_file.h"
#include "receiver/serial_port.h"
#include "shell/app_context.h"
#include "shell/main_menu.h"
#include "shell/views.h"

namespace {
bool start(AppContext* ctx)
{
    if (!ctx->playbackFile) {
        const Settings& s = ctx->settings;
        const std::string& device = s.serialInterface == 0 ? s.com1Device : s.com2Device;
        std::string reason;
        ctx->port = serial_open(device.c_str(), serial_line_from_control(s.serialControl), &reason);
        if (!ctx->port) {
            std::string text = "Can't open serial port|" + device + ": " + reason;
            msg_box("Error", text.c_str(), "Ok");
            return false;
        }
        send_init_file(ctx);
    }
    view_redraw(ctx);
    menu_tracking_label_set("&Stop");
    ctx->fix.acceptedLatitude = 0.0f;
    ctx->fix.acceptedLongitude = 0.0f;
    return true;
}

void stop(AppContext* ctx)
{
    if (ctx->port) {
        serial_close(ctx->port);
        ctx->port = nullptr;
    }
    const GpsFix& fix = ctx->fix;
    if (fix.hour || fix.minute || fix.second) {
        ctx->settings.lastLatitude = fix.latitude;
        ctx->settings.lastLongitude = fix.longitude;
    }
    menu_tracking_label_set("&Start");
    ctx->mapMarkerDrawn = 0;
    ctx->skySetComplete = 0;
    ctx->astralSeen = 0;
}
}  // namespace

void tracking_toggle(AppContext* ctx)
{
    ctx->running = !ctx->running;
    if (ctx->running) {
        if (!start(ctx)) ctx->running = 0;
    } else {
        stop(ctx);
    }
    fkey_bar_update(ctx);
}
