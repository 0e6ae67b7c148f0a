/*
 * Checks a particles widget by drawing it into a recording painter and by counting the effects it
 * holds. The fixture writes an effects file into a scratch directory and imports it, after which
 * styles or scripts can add effects by name. The helper drawn() moves the particle clock, draws
 * the widget and keeps the recorded draws, which particleColors() then reads, so it speaks of the
 * latest drawn() call. The import has to come before any effect is added, since an unknown name
 * adds nothing.
 */
#include "ui/UIParticles.h"
#include "api/framework/UiApi.h"
#include "particles/ParticleManager.h"
#include "support/ParticleScene.h"
#include "support/RecordingPainter.h"
#include "support/StyleText.h"
#include "support/WidgetFixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace
{

// Two effects "a" and "b", each one still 2x2 particle at its origin: red for "a", blue for "b".
std::string effectsFile()
{
    std::string text;
    // Each effect has a particle type of its own, pa or pb, so the colour of a recorded draw tells
    // which effect it came from.
    for (const auto& [name, color] : {std::pair{"a", "#ff0000"}, std::pair{"b", "#0000ff"}})
        text += std::string("Particle\n  name: p") + name + "\n" + StillParticle + "  size: 2 2\n  colors: " + color +
                "\nEffect\n  name: " + name + "\n  System\n    Emitter\n      particle-type: p" + name +
                "\n      burst-rate: 0.001\n      burst-count: 1\n      position: 0 0\n";
    return text;
}

// A style with the keys given as markup and then the effects "a" and "b": markup keys replace
// each other, so the two come as nodes that do not.
QVMLNodePtr styleOfTwoEffects(const std::string& keys = "")
{
    // The keys are pasted below the Style line as they are, so they must bring their own
    // indentation and line end, as in "  reference-pos: 0.5 1\n".
    const QVMLNodePtr style = styleNode("Style\n" + keys);
    for (const char* name : {"a", "b"}) {
        const QVMLNodePtr effect = QVMLNode::create("effect");
        effect->setValue(name);
        style->addChild(effect);
    }
    return style;
}

// A particles widget "w" of the root on (10, 20)-(109, 69), with padding 5, seen by scripts as w.
class UIParticlesTest : public WidgetFixture
{
protected:
    static const inline Rect Area{10, 20, Size(100, 50)};

    // The search path must be known before the import, which finds the file by its path without
    // the extension. A failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        WidgetFixture::SetUp();
        registerUIParticlesClass();
        g_resources.init(nullptr);
        ASSERT_TRUE(g_resources.addSearchPath(dir.path()));
        dir.write("particles/effects.qvps", effectsFile());
        ASSERT_TRUE(g_particles.importParticle("/particles/effects"));
        w = UIParticlesPtr(new UIParticles);
        w->setId("w");
        m_root->addChild(w);
        w->setRect(Area);
        w->setPadding(5);
        setGlobalObject("w", w);
    }
    // The fixture's reference goes before the base tears down, and the particle manager ends
    // before the resources its file was read through.
    void TearDown() override
    {
        w = nullptr;
        WidgetFixture::TearDown();
        g_particles.terminate();
        g_resources.terminate();
    }

    // a frame of the effects a tenth of a second on, then one draw of the widget for the pane
    std::vector<std::string> drawn(Fw::DrawPane pane)
    {
        // The frame has to come before the draw, so that the emitters have had time to put out
        // their particle.
        clock.frame(clock.now() + 0.1);
        w->draw(Area, pane);
        draws = painter.draws();
        return painter.take();
    }
    // the names of the effects' particle colours as drawn, in order
    std::vector<std::string> particleColors() const
    {
        std::vector<std::string> colors;
        // A 2x2 particle centred on the origin covers -1, -1 to 0, 0, which tells it from the
        // widget's own background, drawn on the whole area. A colour other than red counts as
        // blue, enough for these two effects.
        for (const RecordingPainter::Draw& draw : draws)
            if (draw.rect == Rect(-1, -1, Size(2, 2))) colors.push_back(draw.color == Color::red ? "red" : "blue");
        return colors;
    }

    ScratchDir dir;
    ParticleClock clock;
    RecordingPainter painter;
    // Replaced by each drawn() call, so checks on it must come before the next one.
    std::vector<RecordingPainter::Draw> draws;
    UIParticlesPtr w;
};

TEST_F(UIParticlesTest, EffectsAreDrawnAboutTheCentreOrTheReferencePositionInsideThePadding)
{
    // A null referencePos leaves the key out of the style, and origin is the translation expected
    // among the painter's calls.
    struct Case {
        const char* referencePos;
        const char* origin;
    };
    // Fractions count from the whole widget, not from the part inside the padding: "0.5 1" gives
    // 10 + 0.5 * 100 = 60 and 20 + 1 * 50 = 70, and "-1 0.5" gives 10 - 100 = -90 and 20 + 25 =
    // 45. Both coordinates at -1 mean the centre, the same as no key: (10 + 109) / 2 and (20 + 69)
    // / 2, rounded down to 59 and 44.
    const Case cases[] = {
        {nullptr, "translate 59,44"},
        {"0.5 1", "translate 60,70"},
        // one negative coordinate is a fraction like any other: x = left - width
        {"-1 0.5", "translate -90,45"},
        {"-1 -1", "translate 59,44"},
    };
    for (const Case& c : cases) {
        // A fresh widget for each row, because effects and a reference position would otherwise
        // carry over from the row before.
        w = UIParticlesPtr(new UIParticles);
        m_root->addChild(w);
        w->setRect(Area);
        w->setPadding(5);
        const std::string style = c.referencePos ? std::string("  reference-pos: ") + c.referencePos + "\n" : "";
        w->applyStyle(styleOfTwoEffects(style));
        ASSERT_EQ(w->getEffects().size(), 2u) << style;

        const std::vector<std::string> calls = drawn(Fw::BackgroundPane);
        EXPECT_THAT(calls, ::testing::Contains(c.origin)) << style;
        EXPECT_EQ(particleColors(), (std::vector<std::string>{"red", "blue"})) << "in the order added: " << style;
        for (const RecordingPainter::Draw& draw : draws) {
            if (draw.rect == Rect(-1, -1, Size(2, 2))) {
                // The padding limits the drawing rather than the origin: 5 off each side of 100 x
                // 50 leaves 90 x 40 at 15, 25.
                EXPECT_EQ(draw.clipRect, Rect(15, 25, Size(90, 40))) << style;
            }
        }
        // the painter's state comes back after the effects
        EXPECT_EQ(painter.getClipRect(), Rect()) << style;
        w->destroy();
    }
}

TEST_F(UIParticlesTest, EachPaneGetsItsShare)
{
    // Green sets the widget's own look apart from the red particle of effect "a".
    w->setBackgroundColor(Color::green);
    struct Case {
        Fw::DrawPane pane;
        bool clears;
        bool drawsLookAndEffects;
    };
    // The widget clears its area just when the foreground is drawn alone; with both panes in one
    // draw a clear would wipe what lies beneath, so the look and the effects come without it.
    const Case cases[] = {
        {Fw::ForegroundPane, true, false},
        {Fw::BackgroundPane, false, true},
        {Fw::BothPanes, false, true},
    };
    w->addEffect("a");
    for (const Case& c : cases) {
        const std::vector<std::string> calls = drawn(c.pane);
        // The clear must replace: a fully transparent colour blended in the normal way would leave
        // the old pixels as they were.
        const bool cleared = std::any_of(draws.begin(), draws.end(), [](const RecordingPainter::Draw& draw) {
            return draw.rect == Area && draw.color == Color::alpha &&
                   draw.compositionMode == Painter::CompositionReplace;
        });
        const bool look = std::any_of(draws.begin(), draws.end(), [](const RecordingPainter::Draw& draw) {
            return draw.rect == Area && draw.color == Color::green;
        });
        EXPECT_EQ(cleared, c.clears) << "pane " << c.pane;
        EXPECT_EQ(look, c.drawsLookAndEffects) << "pane " << c.pane;
        EXPECT_EQ(particleColors().size(), c.drawsLookAndEffects ? 1u : 0u) << "pane " << c.pane;
        if (c.clears) {
            // The whole call list is compared, so a stray draw or a composition mode left
            // unrestored fails here.
            EXPECT_EQ(calls, (std::vector<std::string>{"composition 3", "color #00000000", "fill 10,20-109,69",
                                                       "composition 0"}))
                << "the foreground alone is only cleared";
        }
        EXPECT_EQ(painter.getCompositionMode(), Painter::CompositionNormal) << "pane " << c.pane;
    }
}

// Both ways in, script and style, must survive an unknown name and leave the effect already there
// alone.
TEST_F(UIParticlesTest, AnUnknownEffectNameAddsNothingAndTheManagerSaysWhy)
{
    run("w:addEffect('a') w:addEffect('nowhere')");
    EXPECT_EQ(w->getEffects().size(), 1u);
    EXPECT_THAT(onlyLogLine(), HasSubstr("nowhere"));
    w->applyStyle(styleNode("Style\n  effect: nowhere\n"));
    EXPECT_EQ(w->getEffects().size(), 1u);
}

// Styles add an effect by name just if the widget lacks it: after "a" twice, the style with both
// adds "b" alone and the count is 2. Script calls skip that check, so two more of "a" make 4.
TEST_F(UIParticlesTest, AStyleGivesAnEffectOnceHoweverOftenItApplies)
{
    const QVMLNodePtr style = styleNode("Style\n  effect: a\n");
    w->applyStyle(style);
    w->applyStyle(style);
    w->applyStyle(styleOfTwoEffects());
    EXPECT_EQ(w->getEffects().size(), 2u);

    // a state block that matches again and again
    w->setStyleFromNode(styleNode("Style\n  $on:\n    effect: b\n    reference-pos: 0 0\n"));
    // The block matches three times here. As "b" is already present the count alone could not show
    // that it ran, which is why the block also sets a reference position.
    for (bool on : {true, false, true, false, true})
        w->setOn(on);
    g_dispatcher.poll();
    EXPECT_EQ(w->getEffects().size(), 2u);
    EXPECT_EQ(w->getReferencePos(), PointF(0, 0)) << "the block did apply";

    // scripts add what they ask for
    run("w:addEffect('a') w:addEffect('a')");
    EXPECT_EQ(w->getEffects().size(), 4u);
}

// The bad key stands before the effect, so the empty effect list shows that the rest of the style
// was dropped. The reference position keeps its starting value of -1, -1, which means the centre.
TEST_F(UIParticlesTest, AReferencePosThatIsNotTwoNumbersEndsTheStyleApplication)
{
    w->applyStyle(styleNode("Style\n  reference-pos: left\n  effect: a\n"));
    EXPECT_TRUE(w->getEffects().empty());
    EXPECT_EQ(w->getReferencePos(), PointF(-1, -1));
    EXPECT_THAT(onlyLogLine(), StartsWith("ERROR: failed to apply style to widget 'w': "));
}

// A widget made by create() has no parent until a script adds it to one, and it answers the
// general widget calls as well as addEffect().
TEST_F(UIParticlesTest, ScriptsMakeParticlesWidgetsThatAreWidgets)
{
    run("p = UIParticles.create() p:setId('made') p:addEffect('b')");
    EXPECT_EQ(evalString("p:getClassName() .. ' ' .. p:getId() .. ' ' .. tostring(p:getParent())"),
              "UIParticles made nil");
}

} // namespace
