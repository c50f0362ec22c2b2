// The one application record. Every callback, command and dialog receives a
// pointer to it; nothing else of the program's state is passed around.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "nav/alarm_watch.h"
#include "nav/cross_track.h"
#include "platform/files/cfg_store.h"
#include "platform/io/serial_ports.h"
#include "receiver/ais_targets.h"
#include "receiver/gps_fix.h"
#include "receiver/gpx_track.h"
#include "receiver/reception.h"
#include "receiver/sky_model.h"
#include "shell/record/settings.h"
#include "shell/record/view.h"

struct SourceQueues;
struct ReceiverFinder;

// The receiver's source while tracking, written by src/shell (Start, Stop,
// and keeping the source open while tracking runs); the shell hands the
// queues to src/receiver in a Reception.
struct ReceiverLink {
    SourceQueues* queues = nullptr;      // the queues over the open source (playback included);
                                         // null while stopped or while a lost source waits to reopen
    std::string device;                  // the device value tracking opened (or tries to reopen)
    std::string deviceOverride;          // --device: this run's device of port overridePort
    int overridePort = -1;               // 0 Com1, 1 Com2, -1 none
    bool lost = false;                   // tracking on, the source gone or not yet open: reopened
    uint32_t reopenTicks = 0;            // when the next reopen is due
    uint32_t openedTicks = 0;            // when the source was opened, for the no-data hint
    bool hintShown = false;              // the no-data hint was given for this open
    bool statusShown = false;            // the status line holds a receiver message
    // Finding the receiver when the port's device is missing or sends nothing that reads.
    FinderPlaces places;                 // where to look (the environment's, set at start-up)
    ReceiverFinder* finder = nullptr;    // a look under way, or waiting for a receiver plugged in
    bool finderRan = false;              // this Start's look was made: one a Start
    bool sentenceSeen = false;           // a sentence of the table came since the source was opened
    int baudFound = 0;                   // the speed the look found, for this run; 0 = the setting's
    bool deviceFound = false;            // deviceOverride is the look's (not --device's): Comm's Ok keeps it
};

// The fix summary line last composed and the readouts it was made from: a
// receiver sending several sentences with one position composes it once.
struct SummaryMade {
    bool made = false;
    char latitudeText[sizeof GpsFix::latitudeText] = {};
    char longitudeText[sizeof GpsFix::longitudeText] = {};
    char speedText[sizeof GpsFix::speedText] = {};
    char altitudeText[sizeof GpsFix::altitudeText] = {};
    char timeText[sizeof GpsFix::timeText] = {};
    int16_t trueCourse = 0, magneticCourse = 0;
    std::string line;
};

// What the shell's own loop keeps between passes and for the orderly end.
struct ShellRun {
    time_t titleDrawn = -1;              // the second the title line shows; -1 = not drawn yet
    SummaryMade summary;
    std::string finalScreenshot;         // --screenshot: written at the orderly end
    bool shuttingDown = false;           // the orderly end has begun: a signal must not start it again
    bool startedUp = false;              // start-up is done: the settings are whole and may be saved
};

// The navigator's watch, kept by src/shell (alarms.cpp, track_recording.cpp):
// the alarms, the leg of the route being followed, and the live GPX track.
struct NavWatch {
    AlarmWatch alarms;
    int runOn = 0;                       // --alarm: alarms on for this run (ALARM_ON_* bits)
    AlarmLimits runLimits;               // ... with their limits
    bool anchorAtFirstFix = false;       // --alarm anchor: the anchor drops at the first position
    int lastWent = -1;                   // the alarm that went off last: the one shown
    bool shown = false;                  // the status line holds the alarm
    std::vector<uint8_t> under;          // the status line as it was before the alarm
    bool toneOn = false;
    bool soundMissing = false;           // the window has no audio device (said once)
    // The leg: from the route entry before the goto waypoint to it.
    bool legActive = false;
    Waypoint legFrom, legTo;
    bool legLooked = false;              // the route was read for the goto waypoint legTo
    // The last accepted position: a fix that brings another (or another time) is a new one.
    bool seen = false;
    float seenLatitude = 0, seenLongitude = 0;
    uint8_t seenHour = 0, seenMinute = 0, seenSecond = 0;
    long linesAtPosition = 0;
    int64_t positionMs = -1;             // when it came
    int64_t collisionLookedMs = -1;      // when the AIS vessels were last held against the fix
    // The live GPX track.
    GpxTrack track;
    std::string trackPath;
    bool trackHasPoint = false;
    float trackLatitude = 0, trackLongitude = 0;
    int64_t trackPointMs = 0;
    // The point of the latest position, kept until its second is over: the
    // sentences after the position's (a GGA after an RMC) complete it.
    bool trackPending = false;
    bool pendingBreak = false;
    int64_t pendingMs = 0;
    TrackPoint pendingPoint;
};

struct AppContext {
    ReceiverLink receiver;
    ReceiverLine line;                   // written by src/receiver (the intake)
    LogFiles logs;                       // opened by src/shell, written and read by src/receiver
    GpsFix fix;                          // written by src/receiver (the decoders and the jump filter)
    int16_t lineHeight = 0;              // small font height
    int16_t charWidth = 0;               // small font character width
    int16_t largeColumns = 0;            // large-font characters per screen line
    int16_t fkeyPage = 0;
    int16_t fkeyNextPage = 0;
    int16_t fkeyFirstViewKey = 0;
    int16_t running = 0;                 // tracking started
    int16_t fkeyMore = 0;
    int16_t fixSummaryOn = 0;
    int16_t waypointsChanged = 0;
    int16_t gotoChanged = 0;
    int16_t proximityArmed = 0;
    Settings settings;
    View* views = nullptr;
    View* currentView = nullptr;
    int16_t mapMarkerDrawn = 0;
    ViewRequests viewRequests;           // set by the current view's callbacks, acted on by src/shell
    SkyModel sky;                        // satellites in view and used, DOP; written by src/receiver (sky_model)
    DecoderReports decoded;              // written by src/receiver (the decoders)
    ComputedVariation computedVariation; // the model's variation for a source that sends none (src/receiver)
    ReceiverNotes receiverNotes;         // written by src/receiver, shown and emptied by the Monitor
    AisDecoder ais;                      // AIS fragments being joined, and the counts (src/receiver)
    AisTargets aisTargets;               // the vessels AIS reports, kept by src/shell from the decoded messages

    // Host additions: the configuration store held from load to save, and
    // the command-line choices that reach the shell.
    CfgStore configStore;
    bool printSummary = false;           // --print-summary: fix summary lines also to stdout
    bool printAis = false;               // --print-ais: each decoded AIS message as JSON on stdout
    bool configUnreadable = false;       // the settings file exists but could not be read: keep it
    ShellRun shell;
    NavWatch watch;
};
