/*
 * Puts the input files of a headless run into the test's folder and builds the matching command
 * line. The overload with settings writes them and then hands over to the KEEP_SETTINGS one, so
 * the arguments are put together in one place.
 */
#include "support/scripted_run.h"

ProgramRun headless_run(const TempDir& dir, const std::string& settings, const std::string& keys,
                        const std::vector<std::string>& more)
{
    write_file(dir.file("rovan.cfg"), settings);
    return headless_run(dir, KEEP_SETTINGS, keys, more);
}

ProgramRun headless_run(const TempDir& dir, KeptSettings, const std::string& keys, const std::vector<std::string>& more)
{
    write_file(dir.file("keys.txt"), keys);
    ProgramRun run;
    run.args = {"--headless", "--config", dir.file("rovan.cfg"), "--keys", dir.file("keys.txt")};
    run.args.insert(run.args.end(), more.begin(), more.end());
    run.workDir = dir.path;
    return run;
}

ProgramResult run_scripted(const TempDir& dir, const std::string& settings, const std::string& keys,
                           const std::vector<std::string>& more)
{
    return run_rovan(headless_run(dir, settings, keys, more));
}
