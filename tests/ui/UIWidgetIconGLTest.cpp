/*
 * Applies icon styles and setters to a 10 x 10 widget and compares the texture draws that result,
 * as destination edges, texel edges and colour. iconDraws() draws the widget through a recording
 * painter, so no pixels are read back. The icon files must be written before a style names them,
 * which SetUp sees to.
 */
#include "api/framework/UiApi.h"
#include "foundation/EventDispatcher.h"
#include "foundation/stdext/cast.h"
#include "support/CaseNames.h"
#include "support/GraphicsFixture.h"
#include "support/RecordingPainter.h"
#include "support/ScriptFixture.h"
#include "support/StyleText.h"
#include "ui/UIWidget.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace
{

// Icons are real textures, so the graphics are up; the widget draws through a recording painter.
// The scratch directory holds /test/icon3.png (3 x 3) and /test/icon5.png (5 x 5), found from
// the style text's source "/test/style.qvui".
class UIWidgetIconGLTest : public ScriptFixtureOn<GraphicsFixture>
{
protected:
    void SetUp() override
    {
        ScriptFixtureOn<GraphicsFixture>::SetUp();
        registerUIWidgetClass();
        for (uint32 size : {3u, 5u})
            dir.write("test/icon" + std::to_string(size) + ".png", png(size, size, [](uint32, uint32) {
                          return Rgba{255, 255, 255, 255};
                      }));
        widget = UIWidgetPtr(new UIWidget);
        widget->setRect(Rect(10, 10, Size(10, 10)));
    }

    void TearDown() override
    {
        // The widget is destroyed and let go before the poll, so the queued event holds the last
        // reference and the poll frees the widget ahead of the base TearDown.
        widget->destroy();
        widget = nullptr;
        // the geometry event holds the widget
        g_dispatcher.poll();
        ScriptFixtureOn<GraphicsFixture>::TearDown();
    }

    // the texture draws of the widget
    std::vector<std::string> iconDraws()
    {
        // The painter has to exist before draw(), which is not handed one.
        RecordingPainter painter;
        widget->draw(widget->getRect(), Fw::ForegroundPane);
        std::vector<std::string> draws;
        // Other draws of the widget are left out, so a test can demand an exact list of icon
        // draws.
        for (const RecordingPainter::Draw& draw : painter.draws())
            if (draw.line.starts_with("texture"))
                draws.push_back(draw.line + " " + stdext::cast<std::string>(draw.color));
        return draws;
    }

    UIWidgetPtr widget;
};

TEST_F(UIWidgetIconGLTest, TheFirstIconsSizeStaysTheClipOfLaterIcons)
{
    widget->applyStyle(styleNode("Style\n  icon: icon3.png\n  icon-color: red\n"));
    EXPECT_EQ(widget->getIconClip(), Rect(0, 0, Size(3, 3)));
    EXPECT_THAT(iconDraws(), ElementsAre("texture 13,13-15,15 from 0,0-2,2 #ff0000ff"));
    // The 3 x 3 clip set by the first icon stays, so only the top left 3 x 3 texels of the 5 x 5
    // icon are drawn, centred as before: 10 + (10 - 3) / 2 = 13.
    widget->setIcon("/test/icon5.png");
    EXPECT_EQ(widget->getIconClip(), Rect(0, 0, Size(3, 3)));
    EXPECT_THAT(iconDraws(), ElementsAre("texture 13,13-15,15 from 0,0-2,2 #ff0000ff"));
    widget->setIcon("");
    EXPECT_THAT(iconDraws(), ElementsAre());
    EXPECT_THAT(logLines(), testing::IsEmpty());
}

struct IconPlacementCase {
    const char* keys;
    const char* draw;
};

class UIWidgetIconPlacementTest : public UIWidgetIconGLTest, public testing::WithParamInterface<IconPlacementCase>
{
};

// A 3 x 3 icon on the widget from 10,10 to 19,19.
TEST_P(UIWidgetIconPlacementTest, IsCentredAlignedOrPlacedByItsRectAndThenOffset)
{
    widget->applyStyle(styleNode(std::string("Style\n  icon-source: /test/icon3.png\n") + GetParam().keys));
    EXPECT_THAT(iconDraws(), ElementsAre(std::string(GetParam().draw) + " #ffffffff"));
}

// An aligned icon touches the named edges, so bottom right ends at 19,19. Giving only a width and
// height does not centre the icon: it starts at the widget's corner, and the offset of -1 puts it
// at 9,10. The 2 x 2 clip is centred at 14,14 by its own size, then moved down by 3 to 14,17.
INSTANTIATE_TEST_SUITE_P(
    Keys, UIWidgetIconPlacementTest,
    testing::Values(
        IconPlacementCase{"", "texture 13,13-15,15 from 0,0-2,2"},
        IconPlacementCase{"  icon-align: bottom right\n", "texture 17,17-19,19 from 0,0-2,2"},
        IconPlacementCase{"  icon-align: topLeft\n  icon-offset: 1 2\n", "texture 11,12-13,14 from 0,0-2,2"},
        IconPlacementCase{"  icon-rect: 2 2 4 4\n", "texture 12,12-15,15 from 0,0-2,2"},
        IconPlacementCase{"  icon-width: 5\n  icon-height: 2\n  icon-offset-x: -1\n",
                          "texture 9,10-13,11 from 0,0-2,2"},
        IconPlacementCase{"  icon-clip: 0 0 2 2\n  icon-offset-y: 3\n", "texture 14,17-15,18 from 0,0-1,1"}),
    caseNamesBy([](const IconPlacementCase& c) { return c.keys; }));

} // namespace
