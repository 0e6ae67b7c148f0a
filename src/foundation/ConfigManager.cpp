/*
 * Keeps the settings object apart from a list of other configurations, which are found by file
 * name. init() has to run before loadSettings(), which loads into the object made there. create()
 * builds on load(), and load() on get(), so a name already in the list leads back to its object.
 */
#include "foundation/ConfigManager.h"

#include "foundation/Logger.h"

#include <algorithm>

ConfigManager g_configs;

namespace
{
bool checkFileName(const std::string& file)
{
    if (!file.empty()) return true;
    g_logger.error("Must provide a configuration file to load.");
    return false;
}
} // namespace

void ConfigManager::init()
{
    m_settings = ConfigPtr(new Config);
}

void ConfigManager::terminate()
{
    if (m_settings) {
        // Saved before unload(), which drops the file name and document that saving needs.
        m_settings->save();
        m_settings->unload();
        m_settings = nullptr;
    }
    for (const ConfigPtr& config : m_configs)
        config->unload();
    m_configs.clear();
}

ConfigPtr ConfigManager::get(const std::string& file) const
{
    auto it = std::find_if(m_configs.begin(), m_configs.end(),
                           [&](const ConfigPtr& config) { return config->getFileName() == file; });
    return it != m_configs.end() ? *it : nullptr;
}

ConfigPtr ConfigManager::loadSettings(const std::string& file)
{
    if (!checkFileName(file)) return nullptr;
    // Even when this gives null, the settings have taken the file name, so terminate() still saves
    // to it.
    return m_settings->load(file) ? m_settings : nullptr;
}

ConfigPtr ConfigManager::load(const std::string& file)
{
    if (!checkFileName(file)) return nullptr;
    if (ConfigPtr config = get(file)) return config;

    ConfigPtr config(new Config);
    if (!config->load(file)) return nullptr;
    m_configs.push_back(config);
    return config;
}

ConfigPtr ConfigManager::create(const std::string& file)
{
    if (ConfigPtr config = load(file)) return config;

    ConfigPtr config(new Config);
    // Expected to fail again, but it gives the new object its file name and notes an unparsable
    // file, which save() then backs up.
    config->load(file);
    config->save();
    m_configs.push_back(config);
    return config;
}

bool ConfigManager::unload(const std::string& file)
{
    ConfigPtr config = get(file);
    if (!config) return false;
    config->unload();
    // Matched by pointer, since unload() has already cleared the file name.
    std::erase(m_configs, config);
    return true;
}
