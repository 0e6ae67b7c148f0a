#pragma once

#include "api/game/GameApi.h"
#include "support/FrameworkApiFixture.h"

#include <gtest/gtest.h>

// A fresh script state holding every name of the framework and the game, as the client registers
// them. A test that pushes an object of a class of its own registers that class too.
template <class Base> class GameApiFixtureOn : public FrameworkApiFixtureOn<Base>
{
protected:
    void SetUp() override
    {
        FrameworkApiFixtureOn<Base>::SetUp();
        registerGameApi();
    }
};

using GameApiFixture = GameApiFixtureOn<::testing::Test>;
