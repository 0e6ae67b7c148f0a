#pragma once

#include "foundation/stdext/types.h"

#include <sys/types.h>

#include <string>
#include <vector>

// The operating system's services that scripts and start-up need: the command line, processes,
// a few file operations outside the virtual file system and facts about the machine. Paths and
// texts are UTF-8 as the system takes them. No operation throws or logs: each answers through its
// result.
class Platform
{
public:
    // Replaces args with the process's own command line; unchanged when it cannot be read.
    void processArgs(std::vector<std::string>& args);
    int getProcessId();
    // Whether a process of that name runs (of any user).
    bool isProcessRunning(const std::string& name);
    // Kills a process of that name that belongs to this user.
    bool killProcess(const std::string& name);
    // Starts process (searched on PATH when it has no "/") with each of args as one argument,
    // byte for byte: no shell ever sees them.
    bool spawnProcess(std::string process, const std::vector<std::string>& args);
    // Hands the URL to the desktop's opener; one without a scheme is taken as http.
    void openUrl(std::string url);
    std::string getTempPath();
    std::string getCurrentDir();
    bool fileExists(const std::string& file);
    bool copyFile(const std::string& from, const std::string& to);
    bool removeFile(const std::string& file);
    // Seconds since 1970; 0 when the file cannot be examined.
    int64 getFileModificationTime(const std::string& file);
    std::string getCPUName();
    // The CPU name out of the text of /proc/cpuinfo: its first "model name" value.
    static std::string parseCPUName(const std::string& cpuInfo);
    double getTotalSystemMemory();
    // Memory the process frees, up to that many megabytes, stays with it for later allocations
    // instead of going back to the system to be faulted in again page by page; false where the
    // C library offers no such choice.
    bool keepFreedMemory(int megabytes);
    std::string getOSName();
    std::string traceback(const std::string& where);

private:
    // Spawned children are reaped later so that none lingers as a zombie.
    void reapChildren();

    std::vector<pid_t> m_children;
};

extern Platform g_platform;
