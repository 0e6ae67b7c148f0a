#include "support/ProgramWindow.h"
#include "support/RunProgram.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

// The sample work directory of the build, run as the program under the tests' X server with no
// server to log into: its login window is captured with xwd and driven with xdotool. The program
// ends itself after a minute; its settings go to a scratch home.
class SampleWindow : public testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::copy(QRV_SAMPLE_DIR, dir.path(), std::filesystem::copy_options::recursive);
        ASSERT_TRUE(program.start({QRV_QUORVANE, "--exit-after", "60"}, dir.path(), dir.path(), 20)) << program.window;
    }

    void TearDown() override { EXPECT_TRUE(program.stop()) << program.output; }

    ScratchDir dir;
    ProgramWindow program;
};

// the colours of the sample's styles
const Pixel Backdrop{28, 36, 48}, Border{200, 208, 220}, Fill{58, 74, 94}, Button{90, 122, 154}, Hovered{120, 150, 180};

// The login window is centred in the 800 x 600 window, (250,200)-(549,399), a 1-pixel border
// around its fill, the backdrop just outside; its OK button lies in the bottom-right corner less
// the padding of 10, (460,366)-(539,389).
TEST_F(SampleWindow, ShowsTheCentredLoginWindowWithItsButtonAndLogsAClick)
{
    const Capture shown =
        program.captureWhen("SampleWindow", [](const Capture& c) { return c.at(539, 389) == Button; });
    ASSERT_EQ(shown.width, 800);
    ASSERT_EQ(shown.height, 600);
    const struct {
        int x, y;
        Pixel expected;
    } points[] = {
        // the border's corners and sides
        {250, 200, Border},
        {549, 200, Border},
        {250, 399, Border},
        {549, 399, Border},
        {400, 399, Border},
        {250, 300, Border},
        {549, 300, Border},
        // the backdrop just outside them, and far from them
        {249, 200, Backdrop},
        {250, 199, Backdrop},
        {550, 399, Backdrop},
        {549, 400, Backdrop},
        {249, 399, Backdrop},
        {550, 200, Backdrop},
        {0, 0, Backdrop},
        {799, 599, Backdrop},
        // the fill just inside, and the padding around the button
        {251, 398, Fill},
        {548, 398, Fill},
        {540, 389, Fill},
        {539, 390, Fill},
        {459, 366, Fill},
        {460, 365, Fill},
        // the button's corners
        {460, 366, Button},
        {539, 366, Button},
        {460, 389, Button},
        {539, 389, Button},
    };
    for (const auto& p : points)
        EXPECT_EQ(shown.at(p.x, p.y), p.expected) << "at " << p.x << "," << p.y;

    int code = 0;
    runProgram({"xdotool", "mousemove", "--window", program.window, "500", "378"}, code);
    ASSERT_EQ(code, 0);
    const Capture hovered =
        program.captureWhen("SampleWindowHovered", [](const Capture& c) { return c.at(539, 389) == Hovered; });
    EXPECT_EQ(hovered.at(539, 389), Hovered);
    EXPECT_EQ(hovered.at(540, 389), Fill);

    // the click asks for the account's characters: their window, (240,190)-(559,409), takes the
    // login window's place
    runProgram({"xdotool", "click", "1"}, code);
    ASSERT_EQ(code, 0);
    EXPECT_TRUE(program.readUntil("Login button clicked")) << program.output;
    const Capture characters =
        program.captureWhen("SampleWindowCharacters", [](const Capture& c) { return c.at(240, 190) == Border; });
    EXPECT_EQ(characters.at(240, 190), Border);
    EXPECT_EQ(characters.at(559, 409), Border);
    EXPECT_EQ(characters.at(239, 190), Backdrop);
    EXPECT_EQ(characters.at(250, 200), Fill);
}

} // namespace
