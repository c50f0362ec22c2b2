// The settings file through the reader and the writer the program uses at
// start and at the end. Whatever the file held, the file one save writes is
// a fixed point: loading and saving it again writes it byte for byte.
//
// Seeds: settings
// Dictionary: settings
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "platform/files/cfg_store.h"
#include "shell/config.h"
#include "shell/record/app_context.h"

namespace {

// One start and one orderly end of the program over the file at path.
std::string load_and_save(const std::string& path)
{
    auto ctx = std::make_unique<AppContext>();
    config_load(path, path, ctx.get());
    std::string error;
    FUZZ_CHECK(config_save(ctx.get(), &error));
    return fuzz_read(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz_file("rovan.cfg");
    fuzz_write(path, data, size);
    const std::string once = load_and_save(path);
    const std::string twice = load_and_save(path);
    FUZZ_CHECK(once == twice);

    // The store alone keeps every line it does not set: a read and a write
    // without changes give the file the first write made.
    CfgStore store;
    FUZZ_CHECK(cfg_read(&store, path));
    std::string error;
    FUZZ_CHECK(cfg_write(&store, &error));
    cfg_free(&store);
    FUZZ_CHECK(fuzz_read(path) == twice);
    return 0;
}
