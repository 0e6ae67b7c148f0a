#pragma once

#include "support/LogCapture.h"
#include "support/ScratchResources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// One blank too few: the parser refuses the second line.
inline const std::string Unparsable = "window: 800\n size: 600\n";
inline const std::string UnparsableError =
    "ERROR: Unable to parse configuration file '/bad.qvml': QVML error in '/bad.qvml' at line 2: must indent every 2 "
    "spaces";

inline std::string keptAsBakWarning(const std::string& file)
{
    return "WARNING: Configuration file '" + file + "' did not parse, it was kept as '" + file + ".bak'";
}

// A scratch write directory, searched too, and the log lines that reach the on-log callback.
class ConfigFixture : public ScratchResources
{
protected:
    void SetUp() override
    {
        ScratchResources::SetUp();
        lines();
    }

    // The lines logged since the last call.
    std::vector<std::string> lines() { return log.take(); }

    LogCapture log;
};
