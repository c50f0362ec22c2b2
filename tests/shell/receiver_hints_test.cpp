// What the status line and the Monitor say about the receiver's source:
// the no-data hint after 5 seconds of silence, a lost receiver reported
// once, a network source retried with its reason, the way to the right to
// a serial device, and what is not sent to a source that takes no bytes.
#include <gtest/gtest.h>

#include <algorithm>

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/host/host.h"
#include "platform/host/keys.h"
#include "platform/host/memory.h"
#include "platform/io/receiver_source.h"
#include "platform/screen/screen.h"
#include "platform/ui/screen_helpers.h"
#include "receiver/receiver_init.h"
#include "receiver/rx_support.h"
#include "receiver/source_queues.h"
#include "shell/record/app_context.h"
#include "shell/tracking.h"
#include "support/fake_receiver.h"
#include "support/local_port.h"
#include "support/program_run.h"
#include "views/views_register.h"

namespace {
int16_t draw_nothing(AppContext*) { return 1; }
void refresh_nothing(AppContext*) {}

uint32_t fakeTicks = 1000;
uint32_t ticks_now() { return fakeTicks; }
time_t wall_now() { return 1700000000; }

struct ReceiverHints : ::testing::Test {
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
        // The look for other receivers finds none: an empty folder for /dev, no gpsd.
        ctx.receiver.places.deviceRoot = noDevices.path;
        ctx.receiver.places.gpsd = "gpsd://127.0.0.1:1";
        gfx_log_enable(true);
        gfx_log_clear();
    }
    void TearDown() override
    {
        if (ctx.running) tracking_toggle(&ctx);
        gfx_log_enable(false);
        host_clock_inject(nullptr, nullptr);
        fkey_labels_set(FkeyLabels{});
    }
    // How often the text was drawn since the last look.
    int drawn(const std::string& text)
    {
        int count = 0;
        for (const std::string& line : gfx_log())
            if (line.find(text) != std::string::npos) count++;
        gfx_log_clear();
        return count;
    }
    // The loop's passes: the intake's read, then the tracking's care.
    void pass_seconds(int seconds)
    {
        for (int i = 0; i < seconds * 2; ++i) {
            fakeTicks += 9;   // half a second of 18.2 ticks
            char none;
            if (ctx.receiver.queues) queues_read_line(ctx.receiver.queues, &none, 0, "\n");
            tracking_tend(&ctx);
        }
    }
    TempDir noDevices;
    AppContext ctx;
    View view = {};
};

}  // namespace

TEST_F(ReceiverHints, SilentDeviceGetsTheNoDataHintOnceNoOtherReceiverIsFound)
{
    FakeReceiver receiver;
    ctx.settings.com1Device = receiver.device;
    tracking_toggle(&ctx);
    ASSERT_EQ(ctx.running, 1);
    const std::string hint = no_data_hint_text(receiver.device, true, gpsd_answers_here());
    pass_seconds(4);
    EXPECT_EQ(drawn("No data from"), 0);
    // The look, then (once it found nothing else; the refused gpsd may end
    // it in the very pass it began) the hint.
    pass_seconds(12);
    const std::vector<std::string> log = gfx_log();
    const std::string looking = receiver_looking_text(receiver.device, true, false, 4800);
    const auto lookAt = std::find_if(log.begin(), log.end(), [&](const std::string& l) { return l.find(looking) != std::string::npos; });
    ASSERT_NE(lookAt, log.end());
    EXPECT_EQ(std::count_if(lookAt, log.end(), [&](const std::string& l) { return l.find(hint) != std::string::npos; }), 1)
        << "the look found nothing else";
    gfx_log_clear();
    EXPECT_NE(ctx.receiver.queues, nullptr) << "the silent device is still tracked";
    pass_seconds(10);
    EXPECT_EQ(drawn("No data from"), 0) << "the hint is given once";
}

TEST_F(ReceiverHints, HintTexts)
{
    struct Case {
        const char* legend;
        std::string text, expected;
    } cases[] = {
        {"serial, no gpsd", no_data_hint_text("/dev/ttyUSB0", true, false),
         "No data from /dev/ttyUSB0: check the speed in Settings > Comm, or use gpsd"},
        {"serial, gpsd answers", no_data_hint_text("/dev/ttyUSB0", true, true),
         "No data from /dev/ttyUSB0: gpsd runs here and may hold it; use device gpsd"},
        {"network", no_data_hint_text("tcp://boat:10110", false, false),
         "No data from tcp://boat:10110: nothing has sent NMEA yet"},
        {"missing", serial_open_failure_text("/dev/ttyUSB0", strerror(ENOENT)),
         "Can't open serial port|/dev/ttyUSB0: " + std::string(strerror(ENOENT))},
        {"unplugged", receiver_lost_text("/dev/ttyUSB0", "the device hung up"),
         "/dev/ttyUSB0: the device hung up; reopening it when it comes back"},
        {"server gone", receiver_lost_text("tcp://boat:10110", "Connection refused"),
         "tcp://boat:10110: Connection refused; retrying"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        EXPECT_EQ(c.text, c.expected);
        EXPECT_LE(c.text.find('|') == std::string::npos ? c.text.size() : 0u, 80u) << "wider than the status line";
    }
}

// Joining the device's group is offered only when that group may read and
// write it; otherwise the hint says who owns the device and its mode, since
// "sudo adduser $USER root" for a root:root 0600 device would not help.
TEST_F(ReceiverHints, PermissionDeniedNamesAGroupOnlyWhenItMayUseTheDevice)
{
    TempDir dir;
    const std::string denied = std::string(strerror(EACCES));
    // A group of users the device can be given to: dialout where root may
    // hand it over, else the test's own group.
    const group* dialout = getgrnam("dialout");
    const gid_t usersGroup = geteuid() == 0 && dialout ? dialout->gr_gid : getegid();
    const group* named = getgrgid(usersGroup);
    ASSERT_NE(named, nullptr);
    const std::string groupName = named->gr_name;
    const std::string ownerName = getpwuid(geteuid())->pw_name;

    struct Case {
        const char* legend;
        mode_t mode;
        gid_t gid;
        std::string tail;
    } cases[] = {
        {"group may read and write", 0660, usersGroup,
         "|Only members of group " + groupName + " may use it: run|sudo adduser $USER " + groupName +
             " and log in again"},
        {"owner only", 0600, usersGroup,
         "|It belongs to " + ownerName + ":" + groupName + " with mode 0600:|no group of users may open it"},
        {"group may only write", 0620, usersGroup,
         "|It belongs to " + ownerName + ":" + groupName + " with mode 0620:|no group of users may open it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legend);
        if (groupName == "root") GTEST_SKIP() << "no group of users to give the device to";
        const std::string device = dir.file(std::string("gps-") + std::to_string(c.mode));
        write_file(device, "");
        ASSERT_EQ(chown(device.c_str(), static_cast<uid_t>(-1), c.gid), 0);
        ASSERT_EQ(chmod(device.c_str(), c.mode), 0);
        EXPECT_EQ(serial_open_failure_text(device, denied), "Can't open serial port|" + device + ": " + denied + c.tail);
    }
    // A pseudo-terminal's own device: its group may only write to it.
    FakeReceiver receiver;
    EXPECT_EQ(serial_open_failure_text(receiver.device, denied).find("adduser"), std::string::npos);
}

TEST_F(ReceiverHints, UnpluggedDeviceIsReportedOnceAndTrackingStaysOn)
{
    auto receiver = std::make_unique<FakeReceiver>();
    ctx.settings.com1Device = receiver->device;
    tracking_toggle(&ctx);
    ASSERT_NE(ctx.receiver.queues, nullptr);
    receiver.reset();
    pass_seconds(10);
    EXPECT_EQ(drawn("the device hung up; reopening it when it comes back"), 1);
    EXPECT_EQ(ctx.running, 1);
}

TEST_F(ReceiverHints, RefusedServerIsRetriedWithItsReason)
{
    const std::string device = "tcp://127.0.0.1:" + std::to_string(free_local_port());
    ctx.settings.com1Device = device;
    tracking_toggle(&ctx);
    EXPECT_EQ(ctx.running, 1) << "tracking waits for the server";
    const std::string said = device + ": " + strerror(ECONNREFUSED) + "; retrying";
    // Refused at once or at the first read, then once every 2 seconds.
    pass_seconds(1);
    gfx_log_clear();
    pass_seconds(10);
    // Every few seconds, not at every pass.
    const int retries = drawn(said);
    EXPECT_GE(retries, 3);
    EXPECT_LE(retries, 5);
    EXPECT_EQ(ctx.running, 1);
}

// A name is looked up apart from the screen: tracking starts at once, and a
// name that gives no address is retried with the resolver's reason, as a
// refusing server is. An empty label is refused without asking a name
// server, so the reason comes the same on any machine.
TEST_F(ReceiverHints, ANameThatGivesNoAddressIsRetriedWithItsReason)
{
    const std::string device = "tcp://no..such.host:10110";
    ctx.settings.com1Device = device;
    tracking_toggle(&ctx);
    EXPECT_EQ(ctx.running, 1) << "tracking waits for the name";
    const std::string said = device + ": " + gai_strerror(EAI_NONAME) + "; retrying";
    // The lookup's thread answers in its own time; each pass looks again.
    // Said once, then again at a retry's lookup.
    int reports = 0;
    for (int i = 0; i < 1000 && reports < 2; ++i) {
        usleep(5 * 1000);
        pass_seconds(1);
        reports += drawn(said);
    }
    EXPECT_GE(reports, 2);
    EXPECT_EQ(ctx.running, 1);
}

TEST_F(ReceiverHints, BytesForTheReceiverAreDroppedOffASerialDevice)
{
    // A UDP source takes nothing; the Monitor says what was not sent.
    ReceiverSource udp;
    std::string reason;
    ASSERT_TRUE(source_open("udp://:" + std::to_string(free_local_port()), SerialLine{}, &udp, &reason)) << reason;
    ctx.receiver.queues = queues_open_source(udp);
    View monitor{};
    monitor_view_register(&ctx, &monitor);
    ctx.currentView = &monitor;
    monitor.draw(&ctx);
    send_prwiinit(rx_of(&ctx));
    strcpy(ctx.line.buffer, "$GPGGA,1");
    gfx_log_clear();
    monitor.refresh(&ctx);
    EXPECT_EQ(drawn("Not sent: udp://:"), 1);
    queues_close(ctx.receiver.queues);
    ctx.receiver.queues = nullptr;
    mem_free(monitor.privateData);
}
