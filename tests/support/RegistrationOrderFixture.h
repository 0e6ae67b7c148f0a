#pragma once

#include "support/FrameworkNames.h"
#include "support/ScriptFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

// Registration in the order scripts were written against: every new global is recorded as it
// appears, with the size each singleton table has at that moment, and compared with the steps
// of a name list (support/FrameworkNames.h).
class RegistrationOrder : public ScriptFixture
{
protected:
    // Registers with the new globals recorded; empty when they follow the list's steps, else the
    // first difference. After the last step every singleton must hold all of its names.
    void expectTheStepsOf(const char* list, const std::function<void()>& registerNames)
    {
        const std::string text = FrameworkNames::text(list);
        ASSERT_FALSE(text.empty()) << list;
        g_lua.loadBuffer(text, std::string("=") + list);
        g_lua.safeCall(0, 1);
        g_lua.setGlobal("expected");
        run(R"(
            recorded = {}
            local singletons = {}
            local function sizes()
              local parts = {}
              for _, name in ipairs(singletons) do
                local count = 0
                for _ in pairs(rawget(_G, name)) do count = count + 1 end
                parts[#parts + 1] = name .. '=' .. count
              end
              return table.concat(parts, ' ')
            end
            recordSizes = sizes
            setmetatable(_G, {__newindex = function(globals, key, value)
              rawset(globals, key, value)
              recorded[#recorded + 1] = key .. ' [' .. sizes() .. ']'
              if key:match('^g_') then singletons[#singletons + 1] = key end
            end})
        )");
        registerNames();
        run(R"(
            setmetatable(_G, nil)
            local wanted, done, singletons = {}, {}, {}
            local function sizes()
              local parts = {}
              for _, name in ipairs(singletons) do parts[#parts + 1] = name .. '=' .. done[name] end
              return table.concat(parts, ' ')
            end
            for _, name in ipairs(expected.globals or {}) do wanted[#wanted + 1] = name .. ' [' .. sizes() .. ']' end
            local twice = expected.twice or {}
            for _, step in ipairs(expected.steps) do
              local name, kind, count = step[1], step[2], step[4]
              if kind == 'class' then
                for _, suffix in ipairs({'', '_fieldmethods', '_mt'}) do
                  wanted[#wanted + 1] = name .. suffix .. ' [' .. sizes() .. ']'
                end
              elseif kind == 'singleton' or kind == 'global' then
                wanted[#wanted + 1] = name .. ' [' .. sizes() .. ']'
                if kind == 'singleton' then singletons[#singletons + 1] = name end
              end
              done[name] = (done[name] or 0) + count - #(twice[name] or {})
            end
            wantedSizes = sizes()
            firstDifference = ''
            for i = 1, math.max(#wanted, #recorded) do
              if wanted[i] ~= recorded[i] then
                firstDifference = string.format('global %d: registered %s, wanted %s', i, tostring(recorded[i]),
                                                tostring(wanted[i]))
                break
              end
            end
        )");
        EXPECT_EQ(evalString("firstDifference"), "");
        EXPECT_EQ(evalString("recordSizes()"), evalString("wantedSizes"));
    }
};
