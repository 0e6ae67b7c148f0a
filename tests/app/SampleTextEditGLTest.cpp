#include "support/RunProgram.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <string>
#include <thread>
#include <vector>

namespace
{

// Runs a tool on the X server the tests run under; the tools are dependencies, so a missing one
// fails the test.
std::string tool(const std::vector<std::string>& args)
{
    std::vector<std::string> command = {"timeout", "20"};
    command.insert(command.end(), args.begin(), args.end());
    int exitCode = -1;
    const std::string output = runProgram(command, exitCode);
    EXPECT_EQ(exitCode, 0) << args[0] << " must be installed and answer: " << output;
    return output;
}

// Ctrl held over the keys as a hand holds it, across several frames of the program
void withCtrl(const std::vector<std::string>& keys)
{
    std::vector<std::string> command = {"xdotool", "keydown", "ctrl", "sleep", "0.2"};
    for (const std::string& key : keys)
        command.insert(command.end(), {"key", key, "sleep", "0.1"});
    command.insert(command.end(), {"sleep", "0.1", "keyup", "ctrl"});
    tool(command);
}

std::string clipboard()
{
    return tool({"xclip", "-o", "-selection", "clipboard"});
}

// The program on the sample work directory with no server, typed into as a user types: the
// account field has the focus when the login window comes up, Tab goes on to the password field,
// Escape leaves. Its settings go to a scratch home.
TEST(SampleTextEdit, TypingReachesTheAccountFieldAndOnlyItsTextReachesTheClipboard)
{
    ScratchDir home;
    int exitCode = -1;
    std::string output;
    std::thread program([&] {
        // The program's leaks are the program tests' to check; a sanitizer build's full unwind for
        // them makes the program too slow to type into on a loaded machine.
        const char* asan = std::getenv("ASAN_OPTIONS");
        output = runProgram({"env", "ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":detect_leaks=0",
                             "HOME=" + home.path(), "timeout", "60", QRV_QUORVANE, "--exit-after", "50"},
                            exitCode, QRV_SAMPLE_DIR);
    });
    // the title shows the frame rate once the loop has run a second: the window is up and its
    // events are being read
    tool({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^Quorvane - ", "windowfocus", "--sync", "%1"});
    // the fields hold the demo account: typed over, selected
    withCtrl({"a"});
    tool({"xdotool", "type", "--delay", "30", "hello"});
    withCtrl({"a", "c"});
    EXPECT_EQ(clipboard(), "hello");

    tool({"xdotool", "key", "--delay", "30", "Tab"});
    withCtrl({"a"});
    tool({"xdotool", "type", "--delay", "30", "secret"});
    withCtrl({"a", "c", "x"});
    EXPECT_EQ(clipboard(), "hello") << "the password field gave its text away";

    tool({"xdotool", "key", "Escape"});
    program.join();
    EXPECT_EQ(exitCode, 0) << output;
    EXPECT_NE(output.find("account: hello"), std::string::npos) << output;
    EXPECT_NE(output.find("Leaving: Escape on the login window"), std::string::npos) << output;
    EXPECT_EQ(output.find("secret"), std::string::npos) << output;
}

} // namespace
