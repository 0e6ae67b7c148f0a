#include "api/framework/FrameworkApi.h"
#include "support/RegistrationOrderFixture.h"

#include <gtest/gtest.h>

// The framework registers its names in the order scripts were written against.
namespace
{

TEST_F(RegistrationOrder, FollowsTheStepsOfTheNameList)
{
    expectTheStepsOf(FrameworkNames::FrameworkList, [] { registerFrameworkApi(); });
}

} // namespace
