#include "support/RunProgram.h"
#include "support/ScratchDir.h"
#include "support/WindowCapture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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
        start();
        int code = 0;
        window = runProgram({"timeout", "20", "xdotool", "search", "--sync", "--onlyvisible", "--pid",
                             std::to_string(pid), "--name", "^Quorvane"},
                            code);
        window = window.substr(0, window.find('\n'));
        ASSERT_EQ(code, 0) << window;
    }

    void TearDown() override
    {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            readUntil("");
            int status = 0;
            ::waitpid(pid, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
        }
        if (out >= 0) ::close(out);
    }

    void start()
    {
        // A sanitizer build checks no leaks of this program: the GL driver's own leaks are matched
        // to their suppressions only with the full unwinder, which deadlocks against the driver's
        // shader compiler in a program that draws for a while. The tests of the classes check ours.
        const char* asan = std::getenv("ASAN_OPTIONS");
        const std::string asanOption = "ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":detect_leaks=0";
        const StartedProgram program =
            startProgram({"env", asanOption, "HOME=" + dir.path(), QRV_QUORVANE, "--exit-after", "60"}, dir.path());
        pid = program.pid;
        out = program.output;
        ASSERT_GT(pid, 0);
    }

    // Reads the program's output until a line equal to the text, or to its end; the program
    // leaves by itself, so this never blocks for good.
    bool readUntil(const std::string& line)
    {
        char buffer[4096];
        for (;;) {
            std::istringstream lines(output);
            for (std::string seen; std::getline(lines, seen);)
                if (!line.empty() && seen == line) return true;
            const ssize_t n = ::read(out, buffer, sizeof(buffer));
            if (n <= 0) return false;
            output.append(buffer, static_cast<std::size_t>(n));
        }
    }

    Capture capture(const std::string& name) { return captureWindow(window, dir.path(), name); }

    template <class Condition> Capture captureWhen(const std::string& name, Condition condition)
    {
        return captureWindowWhen(window, dir.path(), name, condition);
    }

    ScratchDir dir;
    pid_t pid = -1;
    int out = -1;
    std::string output;
    std::string window;
};

// the colours of the sample's styles
const Pixel Backdrop{28, 36, 48}, Border{200, 208, 220}, Fill{58, 74, 94}, Button{90, 122, 154}, Hovered{120, 150, 180};

// The login window is centred in the 800 x 600 window, (250,200)-(549,399), a 1-pixel border
// around its fill, the backdrop just outside; its OK button lies in the bottom-right corner less
// the padding of 10, (460,366)-(539,389).
TEST_F(SampleWindow, ShowsTheCentredLoginWindowWithItsButtonAndLogsAClick)
{
    const Capture shown = captureWhen("SampleWindow", [](const Capture& c) { return c.at(539, 389) == Button; });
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
    runProgram({"xdotool", "mousemove", "--window", window, "500", "378"}, code);
    ASSERT_EQ(code, 0);
    const Capture hovered =
        captureWhen("SampleWindowHovered", [](const Capture& c) { return c.at(539, 389) == Hovered; });
    EXPECT_EQ(hovered.at(539, 389), Hovered);
    EXPECT_EQ(hovered.at(540, 389), Fill);

    // the click asks for the account's characters: their window, (240,190)-(559,409), takes the
    // login window's place
    runProgram({"xdotool", "click", "1"}, code);
    ASSERT_EQ(code, 0);
    EXPECT_TRUE(readUntil("Login button clicked")) << output;
    const Capture characters =
        captureWhen("SampleWindowCharacters", [](const Capture& c) { return c.at(240, 190) == Border; });
    EXPECT_EQ(characters.at(240, 190), Border);
    EXPECT_EQ(characters.at(559, 409), Border);
    EXPECT_EQ(characters.at(239, 190), Backdrop);
    EXPECT_EQ(characters.at(250, 200), Fill);
}

} // namespace
