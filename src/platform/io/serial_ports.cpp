// Listing and watching the receivers' serial devices: udev on the host's
// /dev (its database knows the by-id names even where the links are not
// readable), the folder itself anywhere else.
#include "platform/io/serial_ports.h"

#include <dirent.h>
#include <dlfcn.h>
#include <libudev.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

constexpr const char* BY_ID = "/serial/by-id";

// libudev, loaded the first time the host's /dev is listed or watched: most
// runs never look for a receiver, and the library brings libsystemd with its
// compression and cryptography libraries into the memory of every run. When
// it cannot be loaded, /dev is read as any other folder.
#define ROVAN_UDEV_FUNCTIONS(X)                                                                              \
    X(udev_new) X(udev_unref) X(udev_enumerate_new) X(udev_enumerate_add_match_subsystem)                    \
    X(udev_enumerate_scan_devices) X(udev_enumerate_get_list_entry) X(udev_enumerate_unref)                  \
    X(udev_list_entry_get_next) X(udev_list_entry_get_name) X(udev_device_new_from_syspath)                  \
    X(udev_device_get_devnode) X(udev_device_get_devlinks_list_entry) X(udev_device_unref)                   \
    X(udev_monitor_new_from_netlink) X(udev_monitor_filter_add_match_subsystem_devtype)                      \
    X(udev_monitor_enable_receiving) X(udev_monitor_get_fd) X(udev_monitor_receive_device) X(udev_monitor_unref)

struct UdevLibrary {
#define ROVAN_UDEV_POINTER(name) decltype(&::name) name = nullptr;
    ROVAN_UDEV_FUNCTIONS(ROVAN_UDEV_POINTER)
#undef ROVAN_UDEV_POINTER
};

// Null when the library is not to be had. Loaded once for the run, as the
// dynamic loader would have done at start.
const UdevLibrary* udev_library()
{
    static const UdevLibrary* const loaded = []() -> const UdevLibrary* {
        void* handle = dlopen("libudev.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!handle) return nullptr;
        static UdevLibrary library;
#define ROVAN_UDEV_LOOKUP(name)                                                        \
    library.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));           \
    if (!library.name) return nullptr;
        ROVAN_UDEV_FUNCTIONS(ROVAN_UDEV_LOOKUP)
#undef ROVAN_UDEV_LOOKUP
        return &library;
    }();
    return loaded;
}

// The kinds of device a receiver appears as, in the order they are tried.
const char* const PORT_PREFIXES[] = {"ttyACM", "ttyUSB"};

// The rank of a device name among the kinds, and its number, so that ttyUSB10
// comes after ttyUSB2; false for a name that is none of them.
bool port_rank(const std::string& name, size_t* kind, long* number)
{
    for (size_t k = 0; k < std::size(PORT_PREFIXES); ++k) {
        const size_t length = strlen(PORT_PREFIXES[k]);
        if (name.compare(0, length, PORT_PREFIXES[k]) != 0 || name.size() == length) continue;
        char* end = nullptr;
        *number = strtol(name.c_str() + length, &end, 10);
        if (*end != '\0') return false;
        *kind = k;
        return true;
    }
    return false;
}

std::string base_name(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string real_path(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : "";
}

std::vector<std::string> folder_entries(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = readdir(dir))
        if (entry->d_name[0] != '.') names.push_back(entry->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

struct Found {
    std::string byId;     // the stable name, when it has one
    std::string node;     // the device node
};

// The stable names first (in name order), then the nodes by kind and number.
std::vector<std::string> in_trying_order(std::vector<Found> found)
{
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.byId.empty() != b.byId.empty()) return !a.byId.empty();
        if (!a.byId.empty()) return a.byId < b.byId;
        size_t ka = 0, kb = 0;
        long na = 0, nb = 0;
        port_rank(base_name(a.node), &ka, &na);
        port_rank(base_name(b.node), &kb, &nb);
        return ka != kb ? ka < kb : na < nb;
    });
    std::vector<std::string> paths;
    for (const Found& f : found) paths.push_back(f.byId.empty() ? f.node : f.byId);
    return paths;
}

// A folder that stands in for /dev: its by-id links and its ttyACM and
// ttyUSB entries (devices or links to them), each device once.
std::vector<std::string> ports_in_folder(const std::string& root)
{
    std::vector<Found> found;
    std::vector<std::string> seen;   // the devices the by-id links name
    for (const std::string& name : folder_entries(root + BY_ID)) {
        const std::string path = root + BY_ID + "/" + name;
        const std::string target = real_path(path);
        if (target.empty()) continue;   // a link left by a device that is gone
        if (std::find(seen.begin(), seen.end(), target) != seen.end()) continue;
        seen.push_back(target);
        found.push_back({path, target});
    }
    for (const std::string& name : folder_entries(root)) {
        size_t kind = 0;
        long number = 0;
        if (!port_rank(name, &kind, &number)) continue;
        const std::string path = root + "/" + name;
        const std::string target = real_path(path);
        if (target.empty() || std::find(seen.begin(), seen.end(), target) != seen.end()) continue;
        seen.push_back(target);
        found.push_back({"", path});
    }
    return in_trying_order(found);
}

// The host's /dev through udev: the tty devices of the receivers' kinds with
// a node that is there, named by their by-id link when udev made one.
std::vector<std::string> ports_from_udev()
{
    const UdevLibrary* u = udev_library();
    udev* context = u ? u->udev_new() : nullptr;
    if (!context) return ports_in_folder("/dev");
    std::vector<Found> found;
    udev_enumerate* scan = u->udev_enumerate_new(context);
    u->udev_enumerate_add_match_subsystem(scan, "tty");
    u->udev_enumerate_scan_devices(scan);
    for (udev_list_entry* entry = u->udev_enumerate_get_list_entry(scan); entry; entry = u->udev_list_entry_get_next(entry)) {
        udev_device* device = u->udev_device_new_from_syspath(context, u->udev_list_entry_get_name(entry));
        if (!device) continue;
        const char* node = u->udev_device_get_devnode(device);
        size_t kind = 0;
        long number = 0;
        if (node && port_rank(base_name(node), &kind, &number) && access(node, F_OK) == 0) {
            Found f{"", node};
            for (udev_list_entry* link = u->udev_device_get_devlinks_list_entry(device); link;
                 link = u->udev_list_entry_get_next(link)) {
                const std::string name = u->udev_list_entry_get_name(link);
                if (name.rfind(std::string("/dev") + BY_ID + "/", 0) == 0 && access(name.c_str(), F_OK) == 0) {
                    f.byId = name;
                    break;
                }
            }
            found.push_back(f);
        }
        u->udev_device_unref(device);
    }
    u->udev_enumerate_unref(scan);
    u->udev_unref(context);
    return in_trying_order(found);
}

}  // namespace

FinderPlaces finder_places_from_environment()
{
    FinderPlaces places;
    if (const char* root = getenv("ROVAN_DEVICE_DIR"); root && *root) places.deviceRoot = root;
    if (const char* gpsd = getenv("ROVAN_GPSD"); gpsd && *gpsd) places.gpsd = gpsd;
    while (places.deviceRoot.size() > 1 && places.deviceRoot.back() == '/') places.deviceRoot.pop_back();
    return places;
}

std::vector<std::string> serial_ports_present(const std::string& root)
{
    return root == "/dev" ? ports_from_udev() : ports_in_folder(root);
}

// ---- The watch ------------------------------------------------------------------

struct PortWatch {
    std::string root;
    udev* context = nullptr;
    udev_monitor* monitor = nullptr;   // the host's /dev
    int inotify = -1;                  // any other folder
};

namespace {
// The folder and its serial/by-id, each once it exists (udev makes by-id
// with the first device that has a stable name).
void watch_folders(PortWatch* watch)
{
    const uint32_t events = IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM;
    for (const std::string& folder : {watch->root, watch->root + "/serial", watch->root + BY_ID})
        inotify_add_watch(watch->inotify, folder.c_str(), events);
}
}  // namespace

PortWatch* port_watch_open(const std::string& root)
{
    auto* watch = new PortWatch{root};
    const UdevLibrary* u = root == "/dev" ? udev_library() : nullptr;
    if (u) {
        watch->context = u->udev_new();
        if (watch->context) watch->monitor = u->udev_monitor_new_from_netlink(watch->context, "udev");
        if (watch->monitor && (u->udev_monitor_filter_add_match_subsystem_devtype(watch->monitor, "tty", nullptr) < 0 ||
                               u->udev_monitor_enable_receiving(watch->monitor) < 0)) {
            u->udev_monitor_unref(watch->monitor);
            watch->monitor = nullptr;
        }
        return watch;
    }
    watch->inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch->inotify >= 0) watch_folders(watch);
    return watch;
}

int port_watch_fd(const PortWatch* watch)
{
    if (!watch) return -1;
    return watch->monitor ? udev_library()->udev_monitor_get_fd(watch->monitor) : watch->inotify;
}

bool port_watch_changed(PortWatch* watch)
{
    if (!watch) return false;
    bool changed = false;
    if (watch->monitor) {
        const UdevLibrary* u = udev_library();
        while (udev_device* device = u->udev_monitor_receive_device(watch->monitor)) {
            u->udev_device_unref(device);
            changed = true;
        }
        return changed;
    }
    if (watch->inotify < 0) return false;
    alignas(inotify_event) char events[4096];
    while (read(watch->inotify, events, sizeof events) > 0) changed = true;
    if (changed) watch_folders(watch);
    return changed;
}

void port_watch_close(PortWatch* watch)
{
    if (!watch) return;
    if (watch->monitor) udev_library()->udev_monitor_unref(watch->monitor);
    if (watch->context) udev_library()->udev_unref(watch->context);
    if (watch->inotify >= 0) close(watch->inotify);
    delete watch;
}
