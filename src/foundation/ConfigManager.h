#pragma once

#include "foundation/Config.h"

#include <string>
#include <vector>

// Owns the settings, saved at terminate, and the other configuration files scripts opened,
// which are saved only when scripts ask.
class ConfigManager
{
public:
    void init();
    void terminate();

    ConfigPtr getSettings() const { return m_settings; }
    // The settings are not searched.
    ConfigPtr get(const std::string& file) const;

    ConfigPtr loadSettings(const std::string& file);
    // A name already loaded gives the same object; the file is not read again.
    ConfigPtr load(const std::string& file);
    // Loads the file, or writes a new one when it cannot be loaded.
    ConfigPtr create(const std::string& file);
    bool unload(const std::string& file);

private:
    ConfigPtr m_settings;
    std::vector<ConfigPtr> m_configs;
};

extern ConfigManager g_configs;
