#pragma once

#include <string>

// What the lower layers read of the running application: its names, its version and whether it
// has shut down. The program entry fills it through the ui application, which owns the meaning of
// these values; foundation, net, platform and graphics code read it here without seeing ui. The
// values before the program sets any are the application's own defaults.
class ApplicationIdentity
{
public:
    void setName(const std::string& name) { m_name = name; }
    void setCompactName(const std::string& compactName) { m_compactName = compactName; }
    void setVersion(const std::string& version) { m_version = version; }
    // Set once the file system, the script state and the other services are shut down.
    void setTerminated(bool terminated) { m_terminated = terminated; }

    const std::string& getName() const { return m_name; }
    const std::string& getCompactName() const { return m_compactName; }
    const std::string& getVersion() const { return m_version; }
    bool isTerminated() const { return m_terminated; }

private:
    std::string m_name = "application";
    std::string m_compactName = "app";
    std::string m_version = "none";
    bool m_terminated = false;
};

extern ApplicationIdentity g_appIdentity;
