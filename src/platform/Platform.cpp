#include "platform/Platform.h"

#include "foundation/Logger.h"
#include "foundation/stdext/filesystem.h"
#include "foundation/stdext/string.h"

#include <dirent.h>
#include <fcntl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>

extern char** environ;

Platform g_platform;

namespace
{
// Files under /proc vanish with their process, even while being read: a failed read is no
// error here, it gives what was read so far (the stream library would throw instead).
std::string readWholeFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string contents;
    char chunk[4096];
    ssize_t got;
    while ((got = ::read(fd, chunk, sizeof(chunk))) > 0)
        contents.append(chunk, static_cast<std::size_t>(got));
    ::close(fd);
    return contents;
}

// Only blanks and tabs, whatever the locale: the machine-bound key is derived from this text.
std::string trimBlanks(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The kernel keeps a process's name cut to 15 bytes, so a longer name is also looked for as the
// file name of the program it was started as.
bool hasProcessName(const std::string& procDir, const std::string& name)
{
    std::string comm = readWholeFile(procDir + "/comm");
    if (comm.ends_with('\n')) comm.pop_back();
    if (comm == name) return true;
    const std::string cmdline = readWholeFile(procDir + "/cmdline");
    const std::string program = cmdline.substr(0, cmdline.find('\0'));
    return !program.empty() && program.substr(program.rfind('/') + 1) == name;
}

// A process that has exited but was not waited for yet keeps its name under /proc, and one
// that has gone meanwhile has no state left to read: neither is running.
bool hasExited(const std::string& procDir)
{
    const std::string stat = readWholeFile(procDir + "/stat");
    // the state follows the name, which is in brackets and may hold brackets itself
    const std::size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos || nameEnd + 2 >= stat.size()) return true;
    const char state = stat[nameEnd + 2];
    return state == 'Z' || state == 'X';
}

// Every running process of that name, each with the user that owns it.
std::vector<std::pair<pid_t, uid_t>> findProcesses(const std::string& name)
{
    std::vector<std::pair<pid_t, uid_t>> found;
    std::unique_ptr<DIR, int (*)(DIR*)> proc(::opendir("/proc"), ::closedir);
    if (!proc || name.empty()) return found;
    while (const dirent* entry = ::readdir(proc.get())) {
        const std::string pidText = entry->d_name;
        if (pidText.empty() ||
            !std::all_of(pidText.begin(), pidText.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const std::string procDir = "/proc/" + pidText;
        struct stat info = {};
        if (::stat(procDir.c_str(), &info) != 0 || !hasProcessName(procDir, name) || hasExited(procDir)) continue;
        found.emplace_back(static_cast<pid_t>(std::strtol(pidText.c_str(), nullptr, 10)), info.st_uid);
    }
    return found;
}
} // namespace

void Platform::processArgs(std::vector<std::string>& args)
{
    const std::string cmdline = readWholeFile("/proc/self/cmdline");
    if (cmdline.empty()) return;
    std::vector<std::string> split;
    for (std::size_t begin = 0; begin < cmdline.size();) {
        std::size_t end = cmdline.find('\0', begin);
        if (end == std::string::npos) end = cmdline.size();
        split.push_back(cmdline.substr(begin, end - begin));
        begin = end + 1;
    }
    args = std::move(split);
}

int Platform::getProcessId()
{
    return static_cast<int>(::getpid());
}

bool Platform::isProcessRunning(const std::string& name)
{
    return !findProcesses(name).empty();
}

bool Platform::killProcess(const std::string& name)
{
    for (const auto& [pid, owner] : findProcesses(name))
        if (owner == ::geteuid()) return ::kill(pid, SIGKILL) == 0;
    return false;
}

bool Platform::spawnProcess(std::string process, const std::vector<std::string>& args)
{
    reapChildren();
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(process.data());
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    // The child gets the standard streams only: an inherited socket would keep the game's
    // connection open after we close it, for as long as the browser or tool runs.
    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init(&actions) != 0) return false;
    pid_t pid = 0;
    const bool spawned = ::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1) == 0 &&
                         ::posix_spawnp(&pid, process.c_str(), &actions, nullptr, argv.data(), environ) == 0;
    ::posix_spawn_file_actions_destroy(&actions);
    if (!spawned) return false;
    m_children.push_back(pid);
    return true;
}

void Platform::openUrl(std::string url)
{
    if (!stdext::starts_with(url, "http://") && !stdext::starts_with(url, "https://")) url.insert(0, "http://");
    spawnProcess("xdg-open", {url});
}

std::string Platform::getTempPath()
{
    const char* env = std::getenv("TMPDIR");
    std::string dir = env && *env ? env : "/tmp";
    if (!dir.ends_with('/')) dir += '/';
    return dir;
}

std::string Platform::getCurrentDir()
{
    return stdext::current_directory();
}

bool Platform::fileExists(const std::string& file)
{
    struct stat info = {};
    return ::stat(file.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool Platform::copyFile(const std::string& from, const std::string& to)
{
    std::error_code error;
    return std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error) && !error;
}

bool Platform::removeFile(const std::string& file)
{
    return ::unlink(file.c_str()) == 0;
}

int64 Platform::getFileModificationTime(const std::string& file)
{
    return stdext::file_modification_time(file);
}

std::string Platform::getCPUName()
{
    return parseCPUName(readWholeFile("/proc/cpuinfo"));
}

std::string Platform::parseCPUName(const std::string& cpuInfo)
{
    std::istringstream lines(cpuInfo);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        if (trimBlanks(line.substr(0, colon)) == "model name") return trimBlanks(line.substr(colon + 1));
    }
    return {};
}

double Platform::getTotalSystemMemory()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    if (pages < 0 || pageSize < 0) return 0;
    return static_cast<double>(pages) * static_cast<double>(pageSize);
}

bool Platform::keepFreedMemory(int megabytes)
{
#if defined(__GLIBC__)
    if (megabytes <= 0) return false;
    // blocks up to the library's largest mmap threshold come from the heap, whose top is only
    // given back past the trim threshold
    constexpr int LargestMmapThreshold = 32 << 20;
    return ::mallopt(M_MMAP_THRESHOLD, LargestMmapThreshold) == 1 &&
           ::mallopt(M_TRIM_THRESHOLD, int(std::min<int64>(int64(megabytes) << 20, 1 << 30))) == 1;
#else
    (void)megabytes;
    return false;
#endif
}

std::string Platform::getOSName()
{
    return "Linux";
}

std::string Platform::traceback(const std::string& where)
{
    return Logger::nativeTraceback(where);
}

void Platform::reapChildren()
{
    std::erase_if(m_children, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}
