#pragma once

#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// A program started on the path with an argument vector (no shell), its standard output and error
// going to the read end `output`; pid is -1 when it could not start. workDir, when given, is its
// current directory.
struct StartedProgram {
    pid_t pid = -1;
    int output = -1;
};

inline StartedProgram startProgram(const std::vector<std::string>& args, const std::string& workDir = "")
{
    StartedProgram started;
    int out[2];
    // close-on-exec: a program started meanwhile from another thread must not hold this pipe open
    if (args.empty() || ::pipe2(out, O_CLOEXEC) != 0) return started;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    if (::posix_spawnp(&started.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) started.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (started.pid > 0) {
        started.output = out[0];
    } else {
        ::close(out[0]);
    }
    return started;
}

// Runs a program as startProgram does and returns what it wrote to its standard output and
// error; exitCode is -1 when it could not run or did not exit itself.
inline std::string runProgram(const std::vector<std::string>& args, int& exitCode, const std::string& workDir = "")
{
    exitCode = -1;
    const StartedProgram program = startProgram(args, workDir);
    if (program.pid <= 0) return {};
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(program.output, buffer, sizeof(buffer))) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(program.output);
    int status = 0;
    if (::waitpid(program.pid, &status, 0) == program.pid && WIFEXITED(status)) exitCode = WEXITSTATUS(status);
    return text;
}
