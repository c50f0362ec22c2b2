// rovan-gpx: waypoints, routes and tracks between ROVAN's files and GPX.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gpx/gpx_convert.h"
#include "platform/files/file_replace.h"
#include "rovan_version.h"

namespace {

// Printed for --help on standard output with status 0, and on standard error with status 2 for
// most wrong command lines. The exit statuses listed here are the ones main returns, so a change
// in either place needs the other.
const char* usage()
{
    return "usage: rovan-gpx COMMAND FROM TO\n"
           "  import GPX WAYFILE        append the GPX file's waypoints (wpt) to a waypoint file\n"
           "  import-route GPX LISTFILE append a GPX route (rte) to a waypoint list file;\n"
           "                            --route NAME picks the route, else the first is taken;\n"
           "                            a file of no route gives a track (trk) so, and\n"
           "                            --track takes a track even when the file has routes\n"
           "  export WAYFILE GPX        write a waypoint file's waypoints as wpt\n"
           "  export-route LISTFILE GPX write a waypoint list as one route (rte)\n"
           "  export-track LOG GPX      write a recorded log as one track (trk) with times and\n"
           "                            elevations\n"
           "  GPX may be - for standard output when exporting.\n"
           "  --help, --version\n"
           "exit status: 0 done; 1 nothing done (a file could not be read or written);\n"
           "  2 a wrong command line; 3 done, but points (or lines) that are no place\n"
           "  were passed over: the message names the first\n";
}

}  // namespace

int main(int argc, char** argv)
{
    // Ctrl+C during an export leaves no half-written file beside the GPX.
    file_replace_end_on_signals();
    std::vector<std::string> args;
    std::string routeName;
    bool track = false;
    bool positionalOnly = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Tested first so that "-", which names standard output, is not taken for an option. An
        // empty argument also lands here: arg[0] of an empty std::string is the terminating null,
        // not a read past the end. After "--", even "--track" counts as a file name.
        if (positionalOnly || arg == "-" || arg[0] != '-') {
            args.push_back(arg);
        } else if (arg == "--") {
            positionalOnly = true;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(usage(), stdout);
            return 0;
        } else if (arg == "--version") {
            std::printf("rovan-gpx %s\n", ROVAN_VERSION);
            return 0;
        } else if (arg == "--route" && i + 1 < argc) {
            // The increment uses up the value, so the loop does not read it again as a positional
            // argument. When --route comes last there is no value to take, and the test above lets
            // it fall through to the error branch.
            routeName = argv[++i];
        } else if (arg == "--track") {
            track = true;
        } else {
            // The string built for an unknown option is a temporary that lives until fprintf
            // returns, so its c_str() stays valid for the call.
            std::fprintf(stderr, "rovan-gpx: %s\n%s", arg == "--route" ? "option --route needs a value"
                                                                        : ("unknown option " + arg).c_str(),
                         usage());
            return 2;
        }
    }
    if (args.size() != 3) {
        std::fprintf(stderr, "rovan-gpx: a command, a file to read and a file to write are needed\n%s", usage());
        return 2;
    }
    const std::string& command = args[0];
    const std::string& from = args[1];
    const std::string& to = args[2];
    // Checked after the loop because options may stand before or after the command. When both
    // options were given, the message names --track.
    if ((!routeName.empty() || track) && command != "import-route") {
        std::fprintf(stderr, "rovan-gpx: %s goes with import-route only\n", track ? "--track" : "--route");
        return 2;
    }
    const std::string creator = std::string("rovan-gpx ") + ROVAN_VERSION;
    int count = 0;
    GpxSkipped skipped;
    std::string error;
    bool ok;
    // Each converter reports through the same count, skipped and error, so the code below serves
    // them all. The third argument of gpx_export_waypoints chooses between separate waypoints
    // (false) and one route (true).
    if (command == "import") ok = gpx_import_waypoints(from, to, &count, &skipped, &error);
    else if (command == "import-route") ok = gpx_import_route(from, to, routeName, track, &count, &skipped, &error);
    else if (command == "export") ok = gpx_export_waypoints(from, to, false, creator, &count, &skipped, &error);
    else if (command == "export-route") ok = gpx_export_waypoints(from, to, true, creator, &count, &skipped, &error);
    else if (command == "export-track") ok = gpx_export_track(from, to, creator, &count, &skipped, &error);
    else {
        // Reached before any converter has run, so a mistyped command touches neither file.
        std::fprintf(stderr, "rovan-gpx: unknown command %s\n%s", command.c_str(), usage());
        return 2;
    }
    if (!ok) {
        std::fprintf(stderr, "rovan-gpx: %s\n", error.c_str());
        return 1;
    }
    // Standard output may carry the GPX itself: the count goes to standard error.
    std::fprintf(stderr, "rovan-gpx: %d point%s from %s to %s\n", count, count == 1 ? "" : "s", from.c_str(),
                 to == "-" ? "standard output" : to.c_str());
    // Skipped points do not undo the conversion: with 10 points converted and 2 passed over, both
    // messages are printed and the status is 3, which lets a script tell this from a clean 0 or a
    // failed 1.
    if (skipped.count == 0) return 0;
    std::fprintf(stderr, "rovan-gpx: %d passed over, the first at %s\n", skipped.count,
                 skipped.first.c_str());
    return 3;
}
