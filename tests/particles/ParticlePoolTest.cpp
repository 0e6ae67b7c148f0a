#include "particles/ParticlePool.h"

#include "foundation/qvml/QVMLDocument.h"
#include "particles/ParticleType.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Particles by value in a pool: the order of those left after others finish, and particles held
// outside the pool, which neither move nor go before their last reference.
namespace
{

class PooledParticles : public testing::Test
{
protected:
    PooledParticles()
    {
        type->load(
            QVMLDocument::parseText("Particle\n  name: t\n  velocity: 0\n  acceleration: 0\n", "/t.qvps")->atIndex(0));
    }

    // A particle named by the x of its position; one of duration 0 finishes in its first step and
    // is dropped in the next, one of a negative duration never ends.
    Particle make(int id, bool finishes) const
    {
        return Particle(*type, PointF(float(id), 0), PointF(0, 0), PointF(0, 0), finishes ? 0.0f : -1.0f);
    }

    // ids [first, last), those for which finishes holds finishing
    void fill(ParticlePool& pool, int first, int last, const std::function<bool(int)>& finishes) const
    {
        for (int id = first; id < last; ++id)
            pool.add(make(id, finishes(id)));
    }

    static void step(ParticlePool& pool)
    {
        pool.updateUnfinished([](Particle& particle) { particle.update(1); });
    }

    static std::vector<int> ids(const ParticlePool& pool)
    {
        std::vector<int> out;
        for (const Particle& particle : pool)
            out.push_back(int(particle.getPosition().x));
        return out;
    }

    static const Particle* find(const ParticlePool& pool, int id)
    {
        for (const Particle& particle : pool) {
            if (int(particle.getPosition().x) == id) return &particle;
        }
        return nullptr;
    }

    const ParticleTypePtr type{new ParticleType};
};

} // namespace

// Finished particles leave holes at the front, in the middle and at the end, across several
// chunks, and the holes are filled by moving the others forward; particles added afterwards come
// after those left.
TEST_F(PooledParticles, ThoseLeftKeepTheirOrderAndNewOnesComeAfter)
{
    struct Case {
        const char* what;
        int count;
        std::function<bool(int)> finishes;
    };
    const Case cases[] = {
        {"none", 300, [](int) { return false; }},
        {"all", 300, [](int) { return true; }},
        {"every other", 20, [](int id) { return id % 2 == 0; }},
        {"the first 900 of 1000", 1000, [](int id) { return id < 900; }},
        {"the last 500 of 1000", 1000, [](int id) { return id >= 500; }},
        {"all but one in the middle", 600, [](int id) { return id != 333; }},
        {"six in seven", 2000, [](int id) { return id % 7 != 3; }},
        {"one in seven", 2000, [](int id) { return id % 7 == 3; }},
    };
    for (const Case& c : cases) {
        ParticlePool pool;
        fill(pool, 0, c.count, c.finishes);
        step(pool);
        EXPECT_EQ(pool.size(), std::size_t(c.count)) << c.what << ": finished, not dropped yet";
        step(pool);
        std::vector<int> expected;
        for (int id = 0; id < c.count; ++id) {
            if (!c.finishes(id)) expected.push_back(id);
        }
        EXPECT_EQ(ids(pool), expected) << c.what;
        EXPECT_EQ(pool.size(), expected.size()) << c.what;

        fill(pool, c.count, c.count + 40, [](int) { return false; });
        step(pool);
        for (int id = c.count; id < c.count + 40; ++id)
            expected.push_back(id);
        EXPECT_EQ(ids(pool), expected) << c.what << ", then 40 more";
        ASSERT_FALSE(pool.empty()) << c.what;
        EXPECT_EQ(int(pool.front().getPosition().x), expected.front()) << c.what;
    }
}

// A particle held by a ParticlePtr stays where it is while the holes before it are filled, and
// goes on living in the pool; the particles before it that are left move up to it, those after it
// follow it.
TEST_F(PooledParticles, AHeldParticleStaysWhereItIsAndLivesOn)
{
    ParticlePool pool;
    fill(pool, 0, 300, [](int id) { return id != 10 && id != 5 && id <= 250; });
    const ParticlePtr held(const_cast<Particle*>(find(pool, 10)));
    ASSERT_TRUE(held);
    step(pool);
    step(pool);
    EXPECT_EQ(find(pool, 10), held.get());
    std::vector<int> expected{5, 10};
    for (int id = 251; id < 300; ++id)
        expected.push_back(id);
    EXPECT_EQ(ids(pool), expected);
    EXPECT_FLOAT_EQ(held->getElapsedTime(), 2);
    step(pool);
    EXPECT_FLOAT_EQ(held->getElapsedTime(), 3);
}

// A held particle that finishes leaves the pool's order but stays readable, also once the pool is
// gone; its room goes with its last reference (which the sanitizer build checks).
TEST_F(PooledParticles, AHeldParticleOutlivesItsPool)
{
    ParticlePtr held;
    {
        ParticlePool pool;
        fill(pool, 0, 300, [](int id) { return id >= 80 && id < 250; });
        held = const_cast<Particle*>(find(pool, 80));
        step(pool);
        step(pool);
        // the holes outnumber those left: the ones after the held one move up to it, not into it
        ASSERT_EQ(pool.size(), 130u);
        EXPECT_EQ(find(pool, 80), nullptr);
        EXPECT_TRUE(held->hasFinished());
        EXPECT_EQ(int(held->getPosition().x), 80);
        fill(pool, 300, 400, [](int) { return false; });
        step(pool);
        EXPECT_EQ(pool.size(), 230u);
    }
    EXPECT_EQ(held->ref_count(), 1);
    EXPECT_EQ(int(held->getPosition().x), 80);
    EXPECT_TRUE(held->hasFinished());
    held = nullptr;
}
