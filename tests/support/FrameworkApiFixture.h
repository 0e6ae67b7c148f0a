#pragma once

#include "api/framework/FrameworkApi.h"
#include "support/ScriptFixture.h"

#include <gtest/gtest.h>

#include <string>

// A fresh script state holding every name of the framework, as the application registers them.
template <class Base> class FrameworkApiFixtureOn : public ScriptFixtureOn<Base>
{
protected:
    void SetUp() override
    {
        ScriptFixtureOn<Base>::SetUp();
        registerFrameworkApi();
    }

    // The error the statement raises in a script, without its traceback; "no error" when it runs.
    std::string errorOf(const std::string& statement)
    {
        return this->evalString("(function() local ok, err = pcall(function() " + statement +
                                " end) if ok then return 'no error' end "
                                "return (err:gsub('\\nstack traceback:.*', '')) end)()");
    }
};

using FrameworkApiFixture = FrameworkApiFixtureOn<::testing::Test>;
