#pragma once

#include "foundation/ResourceManager.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

// A test whose resource manager works in a fresh scratch directory, as its write directory or as
// its search path.
class ScratchResources : public testing::Test
{
protected:
    enum Mount { Written, Searched };
    explicit ScratchResources(Mount mount = Written) : m_mount(mount) {}

    void SetUp() override
    {
        g_resources.init(nullptr);
        if (m_mount == Written)
            ASSERT_TRUE(g_resources.setWriteDir(dir.path()));
        else
            ASSERT_TRUE(g_resources.addSearchPath(dir.path()));
    }
    void TearDown() override { g_resources.terminate(); }

    ScratchDir dir;

private:
    const Mount m_mount;
};
