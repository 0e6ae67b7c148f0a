#include "game/world/IlvraTargetAura.h"
#include "support/MapFixture.h"

#include <gtest/gtest.h>

// The auras of marked targets: each runs 1200 ms from its last mark and holds its creature no
// longer than that.
namespace
{

class TargetAura : public MapFixture
{
protected:
    const CreaturePtr m_target = creature<Monster>("rat");
};

TEST_F(TargetAura, RunsFor1200MsAndLetsItsCreatureGo)
{
    const int held = m_target->ref_count();
    g_targetAura.start(m_target);
    EXPECT_EQ(g_targetAura.getAge(m_target), 0);
    EXPECT_GT(m_target->ref_count(), held);
    runUntil(1199);
    EXPECT_EQ(g_targetAura.getAge(m_target), 1199);
    runUntil(1200);
    EXPECT_EQ(g_targetAura.getAge(m_target), -1);
    EXPECT_EQ(m_target->ref_count(), held);
}

TEST_F(TargetAura, AMarkAgainRunsFromItAndTheFirstEndLeavesIt)
{
    g_targetAura.start(m_target);
    runUntil(500);
    g_targetAura.start(m_target);
    EXPECT_EQ(g_targetAura.getAge(m_target), 0);
    // the first start's end has come and gone
    runUntil(1300);
    EXPECT_EQ(g_targetAura.getAge(m_target), 800);
    runUntil(1699);
    EXPECT_EQ(g_targetAura.getAge(m_target), 1199);
    runUntil(1700);
    EXPECT_EQ(g_targetAura.getAge(m_target), -1);
}

TEST_F(TargetAura, OnlyMarkedCreaturesHaveOne)
{
    const CreaturePtr other = creature<Monster>("wolf");
    g_targetAura.start(m_target);
    EXPECT_EQ(g_targetAura.getAge(other), -1);
    EXPECT_EQ(g_targetAura.getAge(nullptr), -1);
    g_targetAura.start(nullptr);
    EXPECT_EQ(g_targetAura.getAge(nullptr), -1);
    // the map's end drops every aura
    g_map.terminate();
    EXPECT_EQ(g_targetAura.getAge(m_target), -1);
}

} // namespace
