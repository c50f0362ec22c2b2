// The Comm dialog: the receiver line's speed, port, parity, data bits and
// stop bits, packed into one settings byte, and the device of each port (a
// serial device, gpsd, gpsd://HOST[:PORT], tcp://HOST:PORT or udp://:PORT).
// The two device fields share the free row between the groups and the
// buttons, so everything else keeps its place; a long device scrolls in its
// field and, unfocused, shows its end, where by-id names differ. The row has
// no room for a list: F2 (its box on the key bar says "Devices") or Ctrl-B,
// the program's browse key, opens the devices present over the dialog, and
// the one chosen goes into a device field.
//
//   bit 7      stop bits (0 one, 1 two)
//   bits 4-6   parity (0 none, 1 odd, 2 even, 3 mark, 4 space)
//   bit 3      data bits (0 seven, 1 eight)
//   bits 0-2   speed, 1200 to 115200 baud
#include <iterator>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/keys.h"
#include "platform/io/receiver_source.h"
#include "platform/io/serial_ports.h"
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
    // Unfocused, a long device shows its end.
    {ItemKind::Edit, 215, 101, 180, 14, "Com1 ", 0, true},
    {ItemKind::Edit, 400, 101, 180, 14, "Com2 ", 0, true},
};
const char* const PORT_NAMES[2] = {"Com1", "Com2"};

// The speed's place among the dialog's buttons, -1 for none (0 or 230400).
int comm_speed_index(int baud)
{
    const int speeds[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    for (int i = 0; i < static_cast<int>(std::size(speeds)); ++i)
        if (speeds[i] == baud) return i;
    return -1;
}

// ---- Choosing from a list of devices ----------------------------------------

enum { CHOICE_USE = 0, CHOICE_CANCEL = 1, CHOICE_LIST = 2 };
constexpr size_t CHOICE_COLUMNS = 66;   // what the list's width shows

const DialogItemSpec kChoiceItems[] = {
    {ItemKind::Button, 200, 118, 60, 25, "Use"},
    {ItemKind::Button, 300, 118, 80, 25, "Cancel"},
    {ItemKind::ListBox, 10, 14, 560, 96, ""},
};

// A list to choose one entry from, `selected` chosen at first; the index
// chosen, -1 for none. A long entry keeps both its ends and its own `tail`.
int choose_from_list(const char* title, const char* label, const std::vector<std::string>& entries,
                     const std::vector<std::string>& tails, int selected)
{
    Dialog d;
    // Tall enough for the buttons, and over the Comm dialog's title bar.
    dlg_init(&d, 580, 167, kChoiceItems, static_cast<int>(std::size(kChoiceItems)), CHOICE_LIST);
    dlg_item_set_label(&d, CHOICE_LIST, label);
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& tail = i < tails.size() ? tails[i] : std::string();
        list_append(&d, CHOICE_LIST, ui_shortened_middle(entries[i], CHOICE_COLUMNS - tail.size()) + tail);
    }
    list_select(&d, CHOICE_LIST, selected);
    DialogSpec setup = settings_dialog_spec(&d, title);
    const int result = dialog_run_modal(&setup);
    const int chosen = settings_accepted(result) && !entries.empty() ? d.items[CHOICE_LIST].selected : -1;
    dlg_close(&d);
    return chosen;
}

// The longest a gpsd is given to answer: on this machine it answers at once.
constexpr int64_t GPSD_ANSWER_MS = 1000;

// Whether a gpsd answers at the device value: its connection stands.
bool gpsd_answers(const std::string& gpsd)
{
    ReceiverSource source;
    std::string reason;
    if (!source_open(gpsd, SerialLine{}, &source, &reason)) return false;
    bool answers = false;
    char bytes[256];
    for (const int64_t end = host_monotonic_ms() + GPSD_ANSWER_MS; host_monotonic_ms() < end;) {
        const long got = source.read(source.state, bytes, sizeof bytes, &reason);
        if (got < 0) break;
        // The connection is made in the background; its descriptor shows once it stands.
        answers = got > 0 || source.descriptor(source.state) >= 0;
        if (answers) break;
        host_sleep_ns(2'000'000);
    }
    source_close(&source);
    return answers;
}

// The devices a receiver may be on, as the look for a receiver tries them:
// the serial devices present, then the gpsd when one answers.
std::vector<std::string> devices_present(const FinderPlaces& places)
{
    std::vector<std::string> devices = serial_ports_present(places.deviceRoot);
    if (gpsd_answers(places.gpsd)) devices.push_back(places.gpsd);
    return devices;
}

// The devices present, offered for the focused device field, or for the
// port the Interface group has chosen when no device field has the focus;
// the one chosen becomes the field's text.
void offer_devices(AppContext* ctx, Dialog* d)
{
    int port = dlg_focused(d) - COMM_DEVICE;
    if (port != 0 && port != 1) port = radio_group_read(d, COMM_INTERFACE, 2, 0);
    const int field = COMM_DEVICE + port;
    const std::vector<std::string> devices = devices_present(ctx->receiver.places);
    if (devices.empty()) {
        const std::string text = "No serial device under " + ctx->receiver.places.deviceRoot +
                                 "|and no gpsd answers.|Plug the receiver in and try again.";
        msg_box("Devices", text.c_str(), "Ok");
        return;
    }
    const std::string current = dlg_item_query(d, field);
    int selected = 0;
    for (size_t i = 0; i < devices.size(); ++i)
        if (devices[i] == current) selected = static_cast<int>(i);
    const std::string title = std::string(PORT_NAMES[port]) + " Device";
    const int chosen = choose_from_list(title.c_str(), "Devices present", devices, {}, selected);
    if (chosen < 0) return;
    dlg_item_send(d, field, devices[static_cast<size_t>(chosen)]);
    dlg_focus_item(d, field);
}

bool asks_for_devices(int key) { return key == KEY_F2 || key_char(key) == key_char(KEY_CTRL_B); }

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
    setup.labels[1] = "Devices";
    int key = 0, result;
    while ((result = dialog_run_step(&setup, &key)) == DLG_UNTAKEN)
        if (asks_for_devices(key)) offer_devices(ctx, &d);
    if (settings_accepted(result)) {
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

int receiver_choice_dialog(const std::vector<FoundReceiver>& found)
{
    std::vector<std::string> devices, speeds;
    for (const FoundReceiver& receiver : found) {
        devices.push_back(receiver.device);
        speeds.push_back(receiver.baud ? " at " + std::to_string(receiver.baud) + " baud" : "");
    }
    return choose_from_list("Receivers found", "Receivers that send NMEA", devices, speeds, 0);
}
