// Finding the receiver and its speed: fake receivers are pseudo-terminals
// linked under a folder of the test's own that stands for /dev. Each sends
// good sentences only while the line is set at its own speed (read from the
// terminal's settings as the program left them) and noise at any other, as
// a receiver heard at the wrong speed does. The clock is the test's: each
// pass is half a second.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/keys.h"
#include "platform/screen/screen.h"
#include "platform/ui/screen_helpers.h"
#include "receiver/source_queues.h"
#include "shell/receiver_finder.h"
#include "shell/record/app_context.h"
#include "shell/settings_dialogs.h"
#include "shell/tracking.h"
#include "support/fake_gpsd.h"
#include "support/fake_receiver.h"
#include "support/program_run.h"

namespace {
int16_t draw_nothing(AppContext*) { return 1; }
void refresh_nothing(AppContext*) {}

uint32_t fakeTicks = 1000;
uint32_t ticks_now() { return fakeTicks; }
time_t wall_now() { return 1700000000; }

struct BaudCode {
    int baud;
    speed_t code;
};
const BaudCode BAUD_CODES[] = {{4800, B4800},   {9600, B9600},     {19200, B19200},  {38400, B38400},
                               {57600, B57600}, {115200, B115200}, {230400, B230400}};

int baud_of(speed_t code)
{
    for (const BaudCode& b : BAUD_CODES)
        if (b.code == code) return b.baud;
    return 0;
}

// Control byte of the settings for a speed the Comm dialog offers, 8N1.
uint8_t control_for(int baud)
{
    const int speeds[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    for (int i = 0; i < 8; ++i)
        if (speeds[i] == baud) return static_cast<uint8_t>(8 + i);
    return 10;
}

// A receiver that sends at one speed, linked under the folder by a name.
struct FakeDevice {
    FakeReceiver pty;
    int baud;
    std::vector<int> speedsSeen;   // the line's speed at each pass, as it changed
    FakeDevice(int sendsAt) : baud(sendsAt) {}
    int line_speed() const
    {
        struct termios tio {};
        tcgetattr(pty.slave, &tio);
        return baud_of(cfgetospeed(&tio));
    }
    // What the receiver puts on the line in half a second.
    void send_burst()
    {
        const int now = line_speed();
        if (speedsSeen.empty() || speedsSeen.back() != now) speedsSeen.push_back(now);
        std::string text;
        if (now == baud) {
            text = nmea_sentence("GPRMC,120000.00,A,3330.5000,S,15112.2500,E,5.0,90.0,010124,,") +
                   nmea_sentence("GPGGA,120000.00,3330.5000,S,15112.2500,E,1,08,1.0,10.0,M,20.0,M,,");
        } else {
            // Bytes at the wrong speed: framing errors and stray bits, now and
            // then a line end among them.
            for (int i = 0; i < 40; ++i) text += static_cast<char>(0x80 | (i * 37 % 127));
            text += "\n\xfe\x00\x13\n";
        }
        (void)!write(pty.master, text.data(), text.size());
    }
};

struct ReceiverFinderTest : ::testing::Test {
    void SetUp() override
    {
        gfx_init(1);
        key_queue_clear();
        host_clock_inject(wall_now, ticks_now);
        view.draw = draw_nothing;
        view.refresh = refresh_nothing;
        ctx.views = ctx.currentView = &view;
        ctx.fixSummaryOn = 1;
        ctx.lineHeight = 8;
        ctx.settings.initFile = "";
        ctx.line.write = ctx.line.buffer;
        ctx.line.end = ctx.line.buffer + sizeof ctx.line.buffer;
        // No gpsd unless the test stands one up: a port nothing listens on.
        ctx.receiver.places.deviceRoot = dev;
        ctx.receiver.places.gpsd = "gpsd://127.0.0.1:1";
        mkdir((dev + "/serial").c_str(), 0755);
        mkdir((dev + "/serial/by-id").c_str(), 0755);
        gfx_log_enable(true);
        gfx_log_clear();
    }
    void TearDown() override
    {
        if (ctx.running) tracking_toggle(&ctx);
        gfx_log_enable(false);
        host_clock_inject(nullptr, nullptr);
    }
    // Links the device under the folder as `name` ("ttyACM0",
    // "serial/by-id/usb-..."), returning the path the program sees.
    std::string plug_in(const FakeDevice& device, const std::string& name)
    {
        const std::string path = dev + "/" + name;
        EXPECT_EQ(symlink(device.pty.device.c_str(), path.c_str()), 0) << path;
        return path;
    }
    bool said(const std::string& text)
    {
        for (const std::string& line : gfx_log())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    // The loop's passes: the receivers send, the intake reads, tracking tends.
    void pass_seconds(int seconds, std::vector<FakeDevice*> devices)
    {
        for (int i = 0; i < seconds * 2 && ctx.running; ++i) {
            for (FakeDevice* d : devices) d->send_burst();
            fakeTicks += 9;
            for (int line = 0; line < 8; ++line) tracking_intake(&ctx);
            tracking_tend(&ctx);
        }
    }
    int speed_changes(const FakeDevice& device) const { return static_cast<int>(device.speedsSeen.size()) - 1; }

    TempDir folder;
    std::string dev = folder.file("dev");
    bool made = mkdir(dev.c_str(), 0755) == 0;
    AppContext ctx;
    View view = {};
};

}  // namespace

TEST_F(ReceiverFinderTest, TheSpeedIsFoundAndKeptForThisRun)
{
    struct Case {
        int sendsAt, setAt;
    } cases[] = {{4800, 9600}, {9600, 4800}, {38400, 4800}, {115200, 4800}, {230400, 9600}};
    for (const Case& c : cases) {
        SCOPED_TRACE("sends at " + std::to_string(c.sendsAt) + ", set at " + std::to_string(c.setAt));
        FakeDevice gps(c.sendsAt);
        const std::string path = plug_in(gps, "serial/by-id/usb-u-blox_AG_GNSS_receiver-if00-" + std::to_string(c.sendsAt));
        ctx.settings.com1Device = path;
        ctx.settings.serialControl = control_for(c.setAt);
        ctx.receiver.baudFound = 0;
        tracking_toggle(&ctx);
        ASSERT_EQ(ctx.running, 1);
        pass_seconds(40, {&gps});
        EXPECT_EQ(ctx.receiver.baudFound, c.sendsAt);
        EXPECT_EQ(gps.line_speed(), c.sendsAt);
        EXPECT_EQ(ctx.receiver.device, path) << "the port's own device";
        EXPECT_FALSE(ctx.receiver.deviceFound);
        EXPECT_TRUE(ctx.receiver.sentenceSeen);
        EXPECT_TRUE(ctx.fix.hasPosition) << "the sentences at the speed found are decoded";
        EXPECT_TRUE(said("Speed found: "));
        EXPECT_TRUE(said("-" + std::to_string(c.sendsAt) + " at " + std::to_string(c.sendsAt) +
                         " baud; Ok in Settings > Comm keeps it"))
            << "the end of the name, the speed and the way to keep it";
        tracking_toggle(&ctx);
        gfx_log_clear();
        ctx.fix = GpsFix{};
    }
}

TEST_F(ReceiverFinderTest, NoSpeedIsTriedWhileSentencesCome)
{
    FakeDevice gps(4800);
    ctx.settings.com1Device = plug_in(gps, "ttyUSB0");
    ctx.settings.serialControl = control_for(4800);
    tracking_toggle(&ctx);
    pass_seconds(60, {&gps});
    EXPECT_EQ(speed_changes(gps), 0);
    EXPECT_EQ(ctx.receiver.finder, nullptr);
    EXPECT_EQ(ctx.receiver.baudFound, 0);
}

TEST_F(ReceiverFinderTest, OnePassThroughTheSpeedsPerStart)
{
    FakeDevice noise(1200);   // at no speed of the list
    ctx.settings.com1Device = plug_in(noise, "ttyUSB0");
    ctx.settings.serialControl = control_for(4800);
    tracking_toggle(&ctx);
    pass_seconds(120, {&noise});
    EXPECT_EQ(ctx.running, 1);
    EXPECT_TRUE(said(receiver_none_found_text()));
    // 4800 set, then the six others of the list once each, then the set
    // speed again for the tracking that goes on.
    EXPECT_LE(speed_changes(noise), 7);
    const size_t tried = noise.speedsSeen.size();
    pass_seconds(60, {&noise});
    EXPECT_EQ(noise.speedsSeen.size(), tried) << "no second pass in the same Start";

    // A new Start makes a new pass.
    tracking_toggle(&ctx);
    tracking_toggle(&ctx);
    pass_seconds(60, {&noise});
    EXPECT_GT(noise.speedsSeen.size(), tried);
}

TEST_F(ReceiverFinderTest, AMissingDeviceGivesWayToTheOneReceiverPresent)
{
    FakeDevice gps(9600);
    const std::string path = plug_in(gps, "ttyACM0");
    ctx.settings.com1Device = dev + "/ttyUSB0";   // a first run: the default, not there
    ctx.settings.serialControl = control_for(4800);
    tracking_toggle(&ctx);
    ASSERT_EQ(ctx.running, 1) << "a missing device starts a look, not an error";
    EXPECT_FALSE(said("Can't open serial port"));
    EXPECT_TRUE(said(dev + "/ttyUSB0 is not there: looking for a receiver"));
    pass_seconds(30, {&gps});
    EXPECT_EQ(ctx.receiver.device, path);
    EXPECT_TRUE(ctx.receiver.deviceFound);
    EXPECT_EQ(tracking_device(&ctx, 0), path) << "used for this run";
    EXPECT_EQ(ctx.settings.com1Device, dev + "/ttyUSB0") << "the setting stays until Comm's Ok";
    EXPECT_EQ(ctx.receiver.baudFound, 9600);
    EXPECT_TRUE(ctx.fix.hasPosition);
    EXPECT_TRUE(said("Found "));
    EXPECT_TRUE(said("/ttyACM0 at 9600 baud; Ok in Settings > Comm keeps it"));

    // Settings > Comm shows both; its OK keeps them.
    key_queue_push(KEY_F10);
    comm_dialog(&ctx);
    EXPECT_EQ(ctx.settings.com1Device, path);
    EXPECT_EQ(ctx.settings.serialControl, control_for(9600));
    EXPECT_EQ(ctx.receiver.baudFound, 0);
    EXPECT_FALSE(ctx.receiver.deviceFound);
    EXPECT_EQ(tracking_device(&ctx, 0), path);
}

TEST_F(ReceiverFinderTest, TwoReceiversGiveAListToChooseFrom)
{
    FakeDevice first(4800), second(38400);
    const std::string byId = plug_in(first, "serial/by-id/usb-Prolific_GPS-if00");
    const std::string acm = plug_in(second, "ttyACM1");
    ctx.settings.com1Device = dev + "/ttyUSB0";
    ctx.settings.serialControl = control_for(4800);
    // The list's second entry, then OK.
    key_queue_push(KEY_DOWN);
    key_queue_push(KEY_F10);
    tracking_toggle(&ctx);
    pass_seconds(40, {&first, &second});
    EXPECT_TRUE(said("Receivers found"));
    EXPECT_TRUE(said("/usb-Prolific_GPS-if00 at 4800 baud")) << "stable names first";
    EXPECT_TRUE(said("/dev/ttyACM1 at 38400 baud"));
    EXPECT_EQ(ctx.receiver.device, acm);
    EXPECT_EQ(ctx.receiver.baudFound, 38400);
    EXPECT_EQ(first.line_speed(), 4800);
}

TEST_F(ReceiverFinderTest, CancelInTheListStopsTracking)
{
    FakeDevice first(4800), second(9600);
    plug_in(first, "ttyUSB1");
    plug_in(second, "ttyACM0");
    ctx.settings.com1Device = dev + "/ttyUSB0";
    ctx.settings.serialControl = control_for(4800);
    key_queue_push(KEY_ESC);
    tracking_toggle(&ctx);
    pass_seconds(40, {&first, &second});
    EXPECT_EQ(ctx.running, 0);
    EXPECT_EQ(ctx.receiver.finder, nullptr);
}

TEST_F(ReceiverFinderTest, AGpsdOnThisMachineIsFound)
{
    FakeGpsd gpsd([](FakeGpsd* server, int client) {
        while (!server->stop &&
               server->send_text(client, nmea_sentence("GPRMC,120000.00,A,3330.5000,S,15112.2500,E,5.0,90.0,010124,,")))
            usleep(50 * 1000);
    });
    ASSERT_GT(gpsd.port, 0);
    const std::string address = "gpsd://127.0.0.1:" + std::to_string(gpsd.port);
    ctx.receiver.places.gpsd = address;
    ctx.settings.com1Device = dev + "/ttyUSB0";
    tracking_toggle(&ctx);
    // The gpsd is reached in the background, in real time: the test's clock
    // stands until its sentences flow, so the look cannot give up on it first.
    for (int i = 0; i < 1000 && ctx.receiver.finder; ++i) {
        if (gpsd.sent > 0) fakeTicks += 1;
        tracking_tend(&ctx);
        usleep(10 * 1000);
    }
    EXPECT_EQ(ctx.receiver.device, address);
    EXPECT_TRUE(said("Found " + address));
}

TEST_F(ReceiverFinderTest, AReceiverPluggedInWhileWaitingIsFound)
{
    ctx.settings.com1Device = dev + "/ttyUSB0";
    tracking_toggle(&ctx);
    pass_seconds(6, {});
    EXPECT_TRUE(said(receiver_none_found_text()));
    const int watch = tracking_wait_descriptor(&ctx);
    ASSERT_GE(watch, 0) << "the loop waits on the watch for devices";
    pollfd before{watch, POLLIN, 0};
    EXPECT_EQ(poll(&before, 1, 0), 0);

    FakeDevice gps(4800);
    const std::string path = plug_in(gps, "serial/by-id/usb-SiRF_GPS-if00");
    pollfd after{watch, POLLIN, 0};
    EXPECT_EQ(poll(&after, 1, 5000), 1) << "plugging in wakes the loop";
    pass_seconds(10, {&gps});
    EXPECT_EQ(ctx.receiver.device, path);
    EXPECT_TRUE(ctx.fix.hasPosition);
}

// Settings > Comm: F2 (or Ctrl-B) lists the devices present as the look
// tries them, by-id names first and the gpsd last, and the one chosen goes
// into the focused device field, else into the field of the interface
// chosen; Ok keeps it.
TEST_F(ReceiverFinderTest, SettingsCommOffersTheDevicesPresent)
{
    FakeDevice usb(4800), byIdDevice(4800);
    const std::string ttyUsb = plug_in(usb, "ttyUSB3");
    const std::string byId = plug_in(byIdDevice, "serial/by-id/usb-u-blox_AG_GNSS_receiver-if00");
    FakeGpsd gpsd([](FakeGpsd* server, int) {
        while (!server->stop) usleep(10 * 1000);
    });
    ASSERT_GT(gpsd.port, 0);
    const std::string address = "gpsd://127.0.0.1:" + std::to_string(gpsd.port);
    ctx.receiver.places.gpsd = address;

    const std::string before1 = dev + "/ttyUSB0", before2 = "/dev/ttyACM0";
    // The first radio has the focus when the dialog opens; nine Tabs reach
    // Com2, nineteen the Com1 field, twenty the Com2 field.
    auto tabs = [](int n) { return std::vector<int>(static_cast<size_t>(n), KEY_TAB); };
    auto then = [](std::vector<int> a, const std::vector<int>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char* legend;
        std::vector<int> keys;
        std::string com1, com2;
    } cases[] = {
        {"the second entry into Com1, the interface chosen", {KEY_F2, KEY_DOWN, KEY_F10, KEY_F10}, ttyUsb, before2},
        {"the gpsd by Ctrl-B and Enter on Use", {KEY_CTRL_B, KEY_END, KEY_TAB, KEY_ENTER, KEY_F10}, address, before2},
        {"into the focused Com2 field", then(tabs(20), {KEY_F2, KEY_F10, KEY_F10}), before1, byId},
        {"into Com2 when Com2 is the interface chosen", then(tabs(9), {KEY_SPACE, KEY_F2, KEY_F10, KEY_F10}), before1,
         byId},
        {"a list left with Esc changes nothing", then(tabs(19), {KEY_F2, KEY_DOWN, KEY_ESC, KEY_F10}), before1, before2},
        {"the field chosen into and then Cancel keeps the settings", {KEY_F2, KEY_F10, KEY_ESC}, before1, before2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        ctx.settings.com1Device = before1;
        ctx.settings.com2Device = before2;
        ctx.settings.serialInterface = 0;
        key_queue_clear();
        for (int k : c.keys) key_queue_push(k);
        gfx_log_clear();
        comm_dialog(&ctx);
        EXPECT_FALSE(key_ready()) << "every key was taken";
        EXPECT_EQ(ctx.settings.com1Device, c.com1);
        EXPECT_EQ(ctx.settings.com2Device, c.com2);
        // The list as the look tries them: the stable name, the tty, the gpsd.
        const std::vector<std::string> log = gfx_log();
        auto drawn_at = [&](const std::string& text) {
            for (size_t i = 0; i < log.size(); ++i)
                if (log[i].find(text) != std::string::npos) return static_cast<long>(i);
            return -1L;
        };
        const long first = drawn_at("GNSS_receiver-if00"), second = drawn_at("/ttyUSB3"), third = drawn_at(address);
        EXPECT_GE(first, 0);
        EXPECT_LT(first, second);
        EXPECT_LT(second, third);
        EXPECT_TRUE(said("Devices present"));
    }
}

TEST_F(ReceiverFinderTest, SettingsCommSaysWhenNoDeviceIsPresent)
{
    ctx.settings.com1Device = dev + "/ttyUSB0";
    for (int k : {KEY_F2, KEY_ENTER, KEY_F10}) key_queue_push(k);
    comm_dialog(&ctx);
    EXPECT_FALSE(key_ready());
    EXPECT_TRUE(said("No serial device under " + dev));
    EXPECT_EQ(ctx.settings.com1Device, dev + "/ttyUSB0");
}

// The list of receivers found is drawn inside its own frame: closed, it
// leaves the screen above the key bar as it found it.
TEST_F(ReceiverFinderTest, TheListOfReceiversLeavesTheScreenAsItWas)
{
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            if ((x * 7 + y * 3) % 5 == 0) gfx_point(x, y);
    const uint8_t* fb = gfx_framebuffer();
    const std::vector<uint8_t> before(fb, fb + SCREEN_WIDTH * SCREEN_HEIGHT);
    key_queue_push(KEY_ESC);
    EXPECT_EQ(receiver_choice_dialog({{dev + "/ttyACM0", 9600}, {dev + "/ttyUSB0", 4800}}), -1);
    const std::vector<uint8_t> after(fb, fb + SCREEN_WIDTH * SCREEN_HEIGHT);
    int differ = 0;
    // Above the key bar, which shows the labels given back.
    for (size_t i = 0; i < static_cast<size_t>(SCREEN_WIDTH) * 190; ++i) differ += before[i] != after[i];
    EXPECT_EQ(differ, 0);
}
