/*
 * Runs the program headless on two files written into the caller's folder, which outlives the call
 * for later checks.
 */
#include "support/scripted_run.h"

ProgramResult run_scripted(const TempDir& dir, const std::string& settings, const std::string& keys)
{
    write_file(dir.file("rovan.cfg"), settings);
    write_file(dir.file("keys.txt"), keys);
    ProgramRun run;
    run.args = {"--headless", "--config", dir.file("rovan.cfg"), "--keys", dir.file("keys.txt")};
    run.workDir = dir.path;
    return run_rovan(run);
}
