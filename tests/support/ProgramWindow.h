#pragma once

#include "support/RunProgram.h"
#include "support/WindowCapture.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

// The program run under the tests' X server as a user runs it: its settings in a scratch home,
// its output read line by line with every wait bounded, its window found by its pid and captured
// with xwd into that home. Ended by SIGTERM unless it ended itself.
class ProgramWindow
{
public:
    ProgramWindow() = default;
    ProgramWindow(const ProgramWindow&) = delete;
    ProgramWindow& operator=(const ProgramWindow&) = delete;
    ~ProgramWindow()
    {
        stop();
        if (m_out >= 0) ::close(m_out);
    }

    // The program with its arguments in workDir, HOME at home; true once its window is shown,
    // within windowSeconds.
    bool start(const std::vector<std::string>& args, const std::string& home, const std::string& workDir,
               int windowSeconds)
    {
        // The program's leaks are the class tests' to check: the sanitizer's full unwind for them
        // deadlocks against the GL driver's shader compiler in a program that draws for a while.
        const char* asan = std::getenv("ASAN_OPTIONS");
        std::vector<std::string> command = {"env", "ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":detect_leaks=0",
                                            "HOME=" + home};
        command.insert(command.end(), args.begin(), args.end());
        m_home = home;
        const StartedProgram program = startProgram(command, workDir);
        m_pid = program.pid;
        m_out = program.output;
        if (m_pid <= 0) return false;
        int code = 0;
        const std::string found = runProgram({"timeout", std::to_string(windowSeconds), "xdotool", "search", "--sync",
                                              "--onlyvisible", "--pid", std::to_string(m_pid), "--name", "^Quorvane"},
                                             code);
        window = found.substr(0, found.find('\n'));
        return code == 0;
    }

    bool hasLine(const std::string& line) const
    {
        std::istringstream lines(output);
        for (std::string seen; std::getline(lines, seen);)
            if (seen == line) return true;
        return false;
    }

    std::vector<std::string> linesStartingWith(const std::string& start) const
    {
        std::vector<std::string> found;
        std::istringstream lines(output);
        for (std::string seen; std::getline(lines, seen);)
            if (seen.starts_with(start)) found.push_back(seen);
        return found;
    }

    // Reads the output until a line equal to the text, its end or the bound; an empty text reads
    // to the end.
    bool readUntil(const std::string& line, int seconds = 60)
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        char buffer[4096];
        while (line.empty() || !hasLine(line)) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - std::chrono::steady_clock::now());
            pollfd ready{m_out, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&ready, 1, int(left.count())) <= 0) return false;
            const ssize_t n = ::read(m_out, buffer, sizeof(buffer));
            if (n <= 0) return false;
            output.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }

    // Waits for it to end by itself, its output read to the end; true when it exited with 0.
    bool waitForCleanExit()
    {
        if (m_pid <= 0) return true;
        readUntil("", 30);
        int status = 0;
        const bool waited = ::waitpid(m_pid, &status, 0) == m_pid;
        m_pid = -1;
        return waited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // Ends it by SIGTERM unless it ended already; true when it then exited with 0.
    bool stop()
    {
        if (m_pid > 0) ::kill(m_pid, SIGTERM);
        return waitForCleanExit();
    }

    // a capture of the window, its files in the home directory
    Capture capture(const std::string& name) const { return captureWindow(window, m_home, name); }

    template <class Condition> Capture captureWhen(const std::string& name, Condition condition) const
    {
        return captureWindowWhen(window, m_home, name, condition);
    }

    std::string output;
    std::string window;

private:
    std::string m_home;
    pid_t m_pid = -1;
    int m_out = -1;
};
