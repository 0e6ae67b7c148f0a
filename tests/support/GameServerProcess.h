#pragma once

#include "support/NetPump.h"
#include "support/RunProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// The fake game server of tools/gameserver as a test runs it: started with an argument vector
// on a scenario, its info file read once the server wrote it, stopped by its pid. Every wait is
// bounded and polls the client's network meanwhile.
class GameServerProcess
{
public:
    GameServerProcess() = default;
    GameServerProcess(const GameServerProcess&) = delete;
    GameServerProcess& operator=(const GameServerProcess&) = delete;
    ~GameServerProcess() { stop(); }

    // python3 tools/gameserver --info infoFile --scenario scenarioFile, and the extra arguments;
    // true once the info file names the port
    bool start(const std::string& sourceDir, const std::string& scenarioFile, const std::string& infoFile,
               const std::vector<std::string>& extra = {})
    {
        std::vector<std::string> args = {"--scenario", scenarioFile};
        args.insert(args.end(), extra.begin(), extra.end());
        return startWith(sourceDir, infoFile, args);
    }

    // python3 tools/gameserver --info infoFile and the arguments (the demo's, for one)
    bool startWith(const std::string& sourceDir, const std::string& infoFile, const std::vector<std::string>& arguments)
    {
        std::vector<std::string> args = {"python3", sourceDir + "/tools/gameserver", "--info", infoFile};
        args.insert(args.end(), arguments.begin(), arguments.end());
        m_program = startProgram(args);
        if (m_program.pid <= 0) return false;
        ::fcntl(m_program.output, F_SETFL, ::fcntl(m_program.output, F_GETFL) | O_NONBLOCK);
        return pumpUntil([&] {
                   readOutput();
                   return readInfo(infoFile) || !running();
               }) &&
               m_info.count("port");
    }

    // a field of the info file: host, port, pid, rsa_n, rsa_e
    std::string info(const std::string& name) const
    {
        const auto found = m_info.find(name);
        return found == m_info.end() ? std::string() : found->second;
    }
    uint16 port() const { return uint16(std::stoi(info("port"))); }

    // Waits for the server to end by itself; its exit status, -1 when it did not within the bound.
    int waitForExit()
    {
        pumpUntil([&] {
            readOutput();
            return !running();
        });
        readOutput();
        return m_exitCode;
    }

    // Ends it by its pid unless it ended already.
    void stop()
    {
        if (m_program.pid <= 0) return;
        if (running()) {
            ::kill(m_program.pid, SIGTERM);
            int status = 0;
            ::waitpid(m_program.pid, &status, 0);
        }
        readOutput();
        ::close(m_program.output);
        m_program = {};
    }

    // what it wrote so far
    const std::string& output()
    {
        readOutput();
        return m_output;
    }

private:
    bool running()
    {
        if (m_exited) return false;
        int status = 0;
        if (::waitpid(m_program.pid, &status, WNOHANG) != m_program.pid) return true;
        m_exited = true;
        m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return false;
    }

    void readOutput()
    {
        if (m_program.output < 0) return;
        char buffer[4096];
        for (ssize_t n; (n = ::read(m_program.output, buffer, sizeof(buffer))) > 0;)
            m_output.append(buffer, std::size_t(n));
    }

    // the server writes the file whole, so a file that is there is complete
    bool readInfo(const std::string& infoFile)
    {
        std::ifstream file(infoFile);
        if (!file) return false;
        for (std::string line; std::getline(file, line);) {
            std::istringstream fields(line);
            std::string name, value;
            if (fields >> name >> value) m_info[name] = value;
        }
        return m_info.count("port") > 0;
    }

    StartedProgram m_program;
    bool m_exited = false;
    int m_exitCode = -1;
    std::string m_output;
    std::map<std::string, std::string> m_info;
};
