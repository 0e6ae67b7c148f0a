#pragma once

#include <lua.hpp>

#include <cstddef>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// The framework's script names as scripts were written against them, from the one list that
// every name test and the program's audit read: tests/data/api/framework-names.lua; the game's
// the same way from game-names.lua beside it. Read in a script state of its own, so that test
// parameters can come from it before any test runs.
struct FrameworkNames {
    struct Step {
        std::string name;
        // "singleton", "class", "global" (one function), or "functions" added to the singleton
        // of an earlier step
        std::string kind;
        // a class's base; empty for the other kinds
        std::string base;
        // the names the step adds
        std::size_t count = 0;
    };

    // the global helper functions
    std::vector<std::string> globals;
    // the registration, in order
    std::vector<Step> steps;
    // each table's own names in registration order, by the table's global
    std::map<std::string, std::vector<std::string>> names;
    // why the list could not be read; empty when it was
    std::string error;

    static constexpr const char* FrameworkList = "framework-names.lua";
    static constexpr const char* GameList = "game-names.lua";

    static std::string path(const char* list = FrameworkList)
    {
        return std::string(QRV_TEST_DATA_DIR) + "/api/" + list;
    }

    static std::string text(const char* list = FrameworkList)
    {
        std::ifstream in(path(list));
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // read once per process
    static const FrameworkNames& get()
    {
        static const FrameworkNames names = read(FrameworkList);
        return names;
    }
    static const FrameworkNames& game()
    {
        static const FrameworkNames names = read(GameList);
        return names;
    }

    // a table's names, none for a table the list does not hold
    const std::vector<std::string>& of(const std::string& table) const
    {
        static const std::vector<std::string> none;
        const auto found = names.find(table);
        return found != names.end() ? found->second : none;
    }

private:
    // one line per entry: "G name", "S name kind base count" (base "-" for none), "N table names..."
    static constexpr const char* Flatten = R"(
        local list = ...
        local out = {}
        for _, name in ipairs(list.globals or {}) do out[#out + 1] = 'G ' .. name end
        for _, step in ipairs(list.steps) do
          out[#out + 1] = table.concat({'S', step[1], step[2], step[3] or '-', step[4]}, ' ')
        end
        for name, names in pairs(list.names) do out[#out + 1] = 'N ' .. name .. ' ' .. table.concat(names, ' ') end
        return table.concat(out, '\n')
    )";

    static FrameworkNames read(const char* file)
    {
        FrameworkNames list;
        const std::string source = text(file);
        lua_State* L = luaL_newstate();
        luaL_openlibs(L);
        const bool flattened = luaL_loadbuffer(L, Flatten, std::char_traits<char>::length(Flatten), "=flatten") == 0 &&
                               luaL_loadbuffer(L, source.data(), source.size(), "=framework-names") == 0 &&
                               lua_pcall(L, 0, 1, 0) == 0 && lua_pcall(L, 1, 1, 0) == 0 && lua_isstring(L, -1);
        const char* result = lua_tostring(L, -1);
        const std::string lines = result ? result : "";
        lua_close(L);
        if (!flattened) {
            list.error = path(file) + ": " + (lines.empty() ? "no list" : lines);
            return list;
        }
        std::istringstream in(lines);
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string kind;
            words >> kind;
            if (kind == "G") {
                list.globals.emplace_back();
                words >> list.globals.back();
            } else if (kind == "S") {
                Step step;
                words >> step.name >> step.kind >> step.base >> step.count;
                if (step.base == "-") step.base.clear();
                list.steps.push_back(step);
            } else {
                std::string table;
                words >> table;
                std::vector<std::string>& names = list.names[table];
                for (std::string name; words >> name;)
                    names.push_back(name);
            }
        }
        return list;
    }
};
