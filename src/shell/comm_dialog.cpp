// The Comm dialog: the receiver line's speed, port, parity, data bits and
// stop bits, packed into one settings byte, and the device of each port (a
// serial device, gpsd, gpsd://HOST[:PORT], tcp://HOST:PORT or udp://:PORT).
// The two device fields share the free row between the groups and the
// buttons, so everything else keeps its place; a long device scrolls in its
// field.
//
//   bit 7      stop bits (0 one, 1 two)
//   bits 4-6   parity (0 none, 1 odd, 2 even, 3 mark, 4 space)
//   bit 3      data bits (0 seven, 1 eight)
//   bits 0-2   speed, 1200 to 115200 baud
#include <iterator>
#include <string>

#include "platform/ui/ui.h"
#include "shell/record/app_context.h"
#include "shell/settings_dialog_kit.h"
#include "shell/settings_dialogs.h"
#include "shell/receiver_finder.h"
#include "shell/tracking.h"

namespace {

enum { COMM_BAUD = 3, COMM_INTERFACE = 12, COMM_PARITY = 15, COMM_DATA = 21, COMM_STOP = 24, COMM_DEVICE = 26 };

const DialogItemSpec kCommItems[] = {
    {ItemKind::Button, 325, 118, 40, 25, "Ok"},
    {ItemKind::Button, 415, 118, 80, 25, "Cancel"},
    {ItemKind::GroupBox, 15, 5, 178, 92, "Baud"},
    {ItemKind::Radio, 25, 26, 0, 0, "1200", 1},
    {ItemKind::Radio, 25, 46, 0, 0, "2400", 1},
    {ItemKind::Radio, 25, 66, 0, 0, "4800", 1},
    {ItemKind::Radio, 25, 86, 0, 0, "9600", 1},
    {ItemKind::Radio, 105, 26, 0, 0, "19200", 1},
    {ItemKind::Radio, 105, 46, 0, 0, "38400", 1},
    {ItemKind::Radio, 105, 66, 0, 0, "57600", 1},
    {ItemKind::Radio, 105, 86, 0, 0, "115200", 1},
    {ItemKind::GroupBox, 15, 101, 178, 50, "Interface"},
    {ItemKind::Radio, 25, 131, 0, 0, "Com1", 2},
    {ItemKind::Radio, 105, 131, 0, 0, "Com2", 2},
    {ItemKind::GroupBox, 215, 5, 170, 92, "Parity"},
    {ItemKind::Radio, 235, 26, 0, 0, "None", 3},
    {ItemKind::Radio, 235, 46, 0, 0, "Odd", 3},
    {ItemKind::Radio, 235, 66, 0, 0, "Even", 3},
    {ItemKind::Radio, 305, 26, 0, 0, "Mark", 3},
    {ItemKind::Radio, 305, 46, 0, 0, "Space", 3},
    {ItemKind::GroupBox, 415, 5, 130, 36, "Data Bits"},
    {ItemKind::Radio, 435, 26, 0, 0, "7", 4},
    {ItemKind::Radio, 485, 26, 0, 0, "8", 4},
    {ItemKind::GroupBox, 415, 61, 130, 36, "Stop Bits"},
    {ItemKind::Radio, 435, 82, 0, 0, "1", 5},
    {ItemKind::Radio, 485, 82, 0, 0, "2", 5},
    {ItemKind::Edit, 215, 101, 180, 14, "Com1 "},
    {ItemKind::Edit, 400, 101, 180, 14, "Com2 "},
};

// The speed's place among the dialog's buttons, -1 for none (0 or 230400).
int comm_speed_index(int baud)
{
    const int speeds[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    for (int i = 0; i < static_cast<int>(std::size(speeds)); ++i)
        if (speeds[i] == baud) return i;
    return -1;
}

}  // namespace

void comm_dialog(AppContext* ctx)
{
    Settings& s = ctx->settings;
    ReceiverLink& link = ctx->receiver;
    // A speed the look found for this run is shown chosen: Ok keeps it.
    int speed = s.serialControl & 7;
    const int foundSpeed = comm_speed_index(link.baudFound);
    if (foundSpeed >= 0) speed = foundSpeed;
    const int dataBits = (s.serialControl >> 3) & 1;
    const int parity = (s.serialControl >> 4) & 7;
    const int stopBits = (s.serialControl >> 7) & 1;

    Dialog d;
    dlg_init(&d, 587, 167, kCommItems, static_cast<int>(std::size(kCommItems)), COMM_BAUD);
    radio_group_set(&d, COMM_BAUD, 8, speed);
    // A hand-edited parity of 5 to 7 is opened as none and any interface but 0
    // as Com2: each group shows what Start would use.
    radio_group_set(&d, COMM_INTERFACE, 2, s.serialInterface == 0 ? 0 : 1);
    radio_group_set(&d, COMM_PARITY, 5, parity);
    radio_group_set(&d, COMM_DATA, 2, dataBits);
    radio_group_set(&d, COMM_STOP, 2, stopBits);
    // Each field shows the device Start would use: --device's for its port.
    const std::string shown[2] = {tracking_device(ctx, 0), tracking_device(ctx, 1)};
    for (int port = 0; port < 2; ++port) dlg_item_send(&d, COMM_DEVICE + port, shown[port]);

    DialogSpec setup = settings_dialog_spec(&d, "Comm");
    if (settings_accepted(dialog_run_modal(&setup))) {
        int newSpeed = radio_group_read(&d, COMM_BAUD, 8, speed);
        int newData = radio_group_read(&d, COMM_DATA, 2, dataBits);
        int newParity = radio_group_read(&d, COMM_PARITY, 5, parity);
        int newStop = radio_group_read(&d, COMM_STOP, 2, stopBits);
        s.serialControl = static_cast<uint8_t>(newStop * 128 + newParity * 16 + newData * 8 + newSpeed);
        s.serialInterface = static_cast<uint8_t>(radio_group_read(&d, COMM_INTERFACE, 2, s.serialInterface));
        // The setting now holds the line's speed; one it cannot hold (230400) stays for this run.
        if (foundSpeed >= 0) link.baudFound = 0;
        // A field left as it was keeps --device's value for this run only; an
        // edited one becomes the port's setting.
        std::string* devices[2] = {&s.com1Device, &s.com2Device};
        for (int port = 0; port < 2; ++port) {
            const std::string text = dlg_item_query(&d, COMM_DEVICE + port);
            // The device the look found is kept by Ok, as the status line said.
            const bool found = link.deviceFound && link.overridePort == port;
            if (text == shown[port] && !found) continue;
            *devices[port] = text;
            if (link.overridePort == port) {
                link.overridePort = -1;
                link.deviceFound = false;
            }
        }
    }
    dlg_close(&d);
}

// ---- Several receivers found ---------------------------------------------------

namespace {
enum { CHOICE_USE = 0, CHOICE_CANCEL = 1, CHOICE_LIST = 2 };
constexpr size_t CHOICE_COLUMNS = 66;   // what the list's width shows

const DialogItemSpec kChoiceItems[] = {
    {ItemKind::Button, 200, 118, 60, 25, "Use"},
    {ItemKind::Button, 300, 118, 80, 25, "Cancel"},
    {ItemKind::ListBox, 10, 14, 560, 96, "Receivers that send NMEA"},
};
}  // namespace

int receiver_choice_dialog(const std::vector<FoundReceiver>& found)
{
    Dialog d;
    dlg_init(&d, 580, 150, kChoiceItems, static_cast<int>(std::size(kChoiceItems)), CHOICE_LIST);
    // A long name keeps both its ends, the speed among them.
    for (const FoundReceiver& receiver : found) {
        const std::string speed = receiver.baud ? " at " + std::to_string(receiver.baud) + " baud" : "";
        list_append(&d, CHOICE_LIST, ui_shortened_middle(receiver.device, CHOICE_COLUMNS - speed.size()) + speed);
    }
    DialogSpec setup = settings_dialog_spec(&d, "Receivers found");
    const int result = dialog_run_modal(&setup);
    const int chosen = settings_accepted(result) ? d.items[CHOICE_LIST].selected : -1;
    dlg_close(&d);
    return chosen;
}
