/*
 * Runs a program in a forked child with empty input, waits for it and returns its status and
 * output. Output goes to scratch files, so a child that writes a lot never blocks on a full pipe.
 */
#include "support/tool_run.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

ProgramResult run_program(const std::vector<std::string>& argv, const std::vector<std::string>& env)
{
    TempDir scratch;
    const std::string out = scratch.file("out"), err = scratch.file("err");
    pid_t pid = fork();
    if (pid == 0) {
        int devnull = open("/dev/null", O_RDONLY);
        int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // _exit skips the exit handlers and buffered output copied from the test process.
        if (devnull < 0 || o < 0 || e < 0) _exit(126);
        dup2(devnull, 0);
        dup2(o, 1);
        dup2(e, 2);
        setenv("HOME", scratch.path.c_str(), 1);
        setenv("XDG_CONFIG_HOME", scratch.file(".config").c_str(), 1);
        // Comes after the setenv calls so that env wins; putenv keeps the pointer, hence the copy.
        for (const std::string& v : env) putenv(strdup(v.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ProgramResult result;
    // Death by signal 11 gives 139, as a shell reports it.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = read_file(out);
    result.err = read_file(err);
    return result;
}

ProgramResult run_tool(const std::string& binary, const std::vector<std::string>& args)
{
    std::vector<std::string> argv{binary};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv);
}
