#include "api/framework/FrameworkApi.h"
#include "api/game/GameApi.h"
#include "support/RegistrationOrderFixture.h"

#include <gtest/gtest.h>

// The game registers its names after all of the framework's, whose classes are bases of some of
// the game's, in the order scripts were written against.
namespace
{

TEST_F(RegistrationOrder, TheGameFollowsTheStepsOfItsList)
{
    registerFrameworkApi();
    expectTheStepsOf(FrameworkNames::GameList, [] { registerGameApi(); });
}

} // namespace
