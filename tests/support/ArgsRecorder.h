#pragma once

#include "support/ScratchDir.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <string>
#include <vector>

// A stub program in the scratch directory that writes the arguments it was started with to the
// file "record" beside it, each followed by a NUL; returns its path.
inline std::string writeArgsRecorder(const ScratchDir& dir, const std::string& name)
{
    const std::string path =
        dir.write(name, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + (dir / "record") + "'\n");
    ::chmod(path.c_str(), 0755);
    return path;
}

// The arguments a recording stub received, one per NUL-terminated piece.
inline std::vector<std::string> splitRecord(const std::string& record)
{
    std::vector<std::string> args;
    std::size_t begin = 0;
    for (std::size_t end; (end = record.find('\0', begin)) != std::string::npos; begin = end + 1)
        args.push_back(record.substr(begin, end - begin));
    return args;
}

// Waits for the one child the test started; the exit status, or -1 when it did not exit itself.
inline int waitChild()
{
    int status = 0;
    return ::waitpid(-1, &status, 0) > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
