// The serial devices a receiver may be on, and a watch that wakes when one
// comes or goes. On the host's /dev the list and the watch come from udev;
// any other folder (a test's stand-in for /dev) is read as it is and watched
// with inotify.
#pragma once

#include <string>
#include <vector>

// Where the receiver finder looks: the folder of the device nodes ("/dev",
// or ROVAN_DEVICE_DIR when set: the tests' own folder of fake receivers)
// and the gpsd it asks ("gpsd", i.e. localhost:2947, or ROVAN_GPSD when set:
// a device value such as gpsd://127.0.0.1:PORT).
struct FinderPlaces {
    std::string deviceRoot = "/dev";
    std::string gpsd = "gpsd";
};
FinderPlaces finder_places_from_environment();

// The receivers' serial devices present under the folder, in the order they
// are tried: the stable names in serial/by-id, then ttyACM* (u-blox dongles,
// phones) and ttyUSB* (USB serial adapters). A device named in serial/by-id
// is listed once, by that name.
std::vector<std::string> serial_ports_present(const std::string& root);

// A watch over the folder's devices. Its descriptor becomes readable when a
// device comes or goes; -1 when no watch could be set up (the caller then
// looks again now and then).
struct PortWatch;
PortWatch* port_watch_open(const std::string& root);
int port_watch_fd(const PortWatch* watch);
// Takes the events that came; true when there were any.
bool port_watch_changed(PortWatch* watch);
void port_watch_close(PortWatch* watch);

