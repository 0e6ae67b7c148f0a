/*
 * Makes child processes crash in different ways and checks the report that the installed handler
 * leaves behind. A case runs crashIn inside a gtest death test: the child dies of its signal, and
 * the parent then reads crashreport.log from the scratch directory they share. reportsIn cuts that
 * text into reports and has parseFrame check each backtrace line; the cases then compare header
 * lines by position and frames by symbol or address. The death statement has to come before the
 * read, since the child is what writes the file. The closing test checks the exception names
 * alone, without a crash.
 */
#include "platform/CrashHandler.h"

#include "foundation/ApplicationIdentity.h"
#include "foundation/AsyncDispatcher.h"
#include "foundation/stdext/thread.h"
#include "support/CaseNames.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fenv.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The crashing functions. Those with C names are exported, so the report can name them; the one
// in the anonymous namespace has no exported symbol.
namespace
{
// The pointer itself is volatile, so it is loaded at run time and the compiler can't see that the
// store goes through null.
int* volatile nullTarget = nullptr;
// Volatile, so the compiler can't work out where the recursion ends. At 2^30 levels of at least
// 512 bytes each, the stack runs out long before this limit.
volatile int depthLimit = 1 << 30;

// Must stay a function of its own: the test expects frame 0 to have no symbol, and inlining would
// move the fault into the exported caller. The sanitizer is off so that the store itself raises
// the signal, not a check in front of it.
[[gnu::noinline, gnu::no_sanitize("undefined")]] void writeThroughNull()
{
    *nullTarget = 1;
}
} // namespace

extern "C" {
[[gnu::noinline]] void qrvCrashThroughNull()
{
    writeThroughNull();
    // Something left to do after the call keeps it from becoming a tail call, which would drop
    // this function from the backtrace, where it is expected as frame 1.
    asm volatile("" ::: "memory");
}

// Adding frame[0] after the inner call returns keeps the recursion from being turned into a loop.
// The volatile buffer costs each level at least 512 bytes, so a stack of 8 MB, for example, lasts
// for fewer than 16384 levels.
[[gnu::noinline]] int qrvCrashRecurse(int depth)
{
    volatile char frame[512];
    frame[0] = char(depth);
    if (depth < depthLimit) return qrvCrashRecurse(depth + 1) + frame[0];
    return frame[0];
}

// The store to a volatile counts as a use, so the division can't be dropped.
volatile int quotient;
// With divisor 0 the x86 division instruction traps and the kernel sends SIGFPE. The sanitizer is
// off so that its own check doesn't come first.
[[gnu::noinline, gnu::no_sanitize("undefined")]] void qrvCrashDivide(int divisor)
{
    quotient = 100 / divisor;
}
}

namespace
{

// One parsed backtrace line. symbol is empty when the line has no bracketed part; address keeps
// its 0x in front of the 16 digits.
struct Frame {
    int number;
    std::string module;
    std::string symbol;
    std::string address;
};

// One crash as read back from the file. endsWithBlankLine turns true only when an empty line
// closes the frames, which tells a whole report from one cut short.
struct Report {
    std::vector<std::string> header; // the lines before "  backtrace:"
    std::vector<Frame> frames;
    bool endsWithBlankLine = false;
};

// getline drops the newline and adds no line after the last one: "a\n\n" gives "a" and "", so a
// closing blank line is still seen.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// upper picks the one letter case accepted: frame addresses use capitals, displacements and the
// exception address small letters. Empty text is refused here because all_of would pass it.
bool isHex(const std::string& text, bool upper)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [upper](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) || (upper ? c >= 'A' && c <= 'F' : c >= 'a' && c <= 'f');
    });
}

// '#' a digit, '?' a digit or a blank, '^' an upper-case letter, '~' a lower-case one; the rest
// stands for itself.
bool shaped(const std::string& text, const std::string& shape)
{
    // Equal lengths let the loop index both strings with i, and keep text beyond the shape from
    // being overlooked.
    if (text.size() != shape.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        bool fits = shape[i] == '#'   ? std::isdigit(c)
                    : shape[i] == '?' ? std::isdigit(c) || c == ' '
                    : shape[i] == '^' ? std::isupper(c)
                    : shape[i] == '~' ? std::islower(c)
                                      : c == shape[i];
        if (!fits) return false;
    }
    return true;
}

// "    N: module(symbol+displacement) [0xADDRESS]" or "    N: module [0xADDRESS]"
bool parseFrame(const std::string& line, Frame& frame)
{
    // The suffix is " [0x" (4), the digits (16) and "]" (1): 21 characters.
    const size_t addressDigits = 16, suffix = 4 + addressDigits + 1;
    // The shortest line has 4 blanks, 3 characters for a one-digit number with ": ", and the
    // suffix: 28. Checking this first keeps the positions used below inside the line.
    if (!line.starts_with("    ") || line.size() < 4 + 3 + suffix || !line.ends_with("]")) return false;
    std::string address = line.substr(line.size() - suffix);
    if (!address.starts_with(" [0x") || !isHex(address.substr(4, addressDigits), true)) return false;
    size_t colon = line.find(": ", 4);
    std::string number = colon == std::string::npos ? "" : line.substr(4, colon - 4);
    if (number.empty() || !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    frame.number = std::stoi(number);
    // Skips " [" and takes 18 characters, the 0x and its digits, leaving out the closing bracket.
    frame.address = address.substr(2, 2 + addressDigits);
    // What lies between ": " and the suffix. In "    1: /bin/app(f+0x1c)" plus suffix, 44
    // characters with the colon at 5, that is 44 - 21 - 5 - 2 = 16 characters: "/bin/app(f+0x1c)".
    frame.module = line.substr(colon + 2, line.size() - suffix - colon - 2);
    frame.symbol.clear();
    // The last '(' is taken, so brackets earlier in the module's path stay part of the path.
    size_t open = frame.module.rfind('(');
    if (frame.module.ends_with(")") && open != std::string::npos) {
        std::string inside = frame.module.substr(open + 1, frame.module.size() - open - 2);
        size_t plus = inside.rfind('+');
        std::string displacement = plus == std::string::npos ? "" : inside.substr(plus + 1);
        // "f+0x1c" and "f+0" pass: zero is written without a prefix, other values need 0x and
        // small hex digits. A missing plus, or one with no name before it, makes the line invalid.
        if (plus == std::string::npos || plus == 0 ||
            !(displacement == "0" || (displacement.starts_with("0x") && isHex(displacement.substr(2), false))))
            return false;
        frame.symbol = inside.substr(0, plus);
        // Cuts the bracketed part off, which leaves the bare path in module. This has to follow
        // the extraction of inside, which reads from the same string.
        frame.module.resize(open);
    }
    return !frame.module.empty();
}

// Splits the file into its reports, checking the form of every frame line on the way.
std::vector<Report> reportsIn(const std::string& text)
{
    std::vector<Report> reports;
    bool inFrames = false;
    for (const std::string& line : linesOf(text)) {
        // The title also falls through to the header branch below and becomes header[0]. If it
        // comes while frames are still being read, the earlier report keeps endsWithBlankLine
        // false.
        if (line == "== application crashed") {
            reports.emplace_back();
            inFrames = false;
        }
        // Skipping the line matters beyond the failure message, since back() on an empty vector is
        // undefined.
        if (reports.empty()) {
            ADD_FAILURE() << "text before the first report: " << line;
            continue;
        }
        Report& report = reports.back();
        Frame frame;
        if (line == "  backtrace:") {
            inFrames = true;
        } else if (!inFrames) {
            report.header.push_back(line);
        } else if (line.empty()) {
            // Text after this line and before the next title goes into the header again, so a
            // check for an exact header size also catches stray text behind the frames.
            report.endsWithBlankLine = true;
            inFrames = false;
        } else if (parseFrame(line, frame)) {
            report.frames.push_back(frame);
        } else {
            ADD_FAILURE() << "not a frame line: '" << line << "'";
        }
    }
    return reports;
}

// the executable the platform tests are built into
const std::string ExecutableName = "platform_tests";

class CrashReport : public testing::Test
{
protected:
    // Runs in the death test's child: the report lands in dir, the log in dir/output.txt.
    static void crashIn(const std::string& where, const std::function<void()>& crash)
    {
        ::setenv("QRV_HEADLESS", "1", 1);
        // Opened for appending, so a second child of the same test adds to the log of the first.
        int output = ::open((where + "/output.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        ::dup2(output, STDOUT_FILENO);
        // The tests look for the report in this directory, so the change has to come before the
        // crash. If it fails, the child dies of SIGABRT, which the cases waiting for another
        // signal show as a failure.
        if (::chdir(where.c_str()) != 0) std::abort();
        g_appIdentity.setName("Quorvane");
        g_appIdentity.setVersion("0.6.6");
        installCrashHandler();
        // Must not return: a death test whose statement runs to its end fails.
        crash();
    }

    std::string reportFile() const { return dir.read("crashreport.log"); }

    ScratchDir dir;
};

// Fixes the whole layout of a report: ten header lines, the numbered frames, the closing blank
// line, and the same text in the log.
TEST_F(CrashReport, NullDereferenceWritesTheReport)
{
    EXPECT_EXIT(crashIn(dir.path(), [] { qrvCrashThroughNull(); }), testing::KilledBySignal(SIGSEGV), "");

    std::vector<Report> reports = reportsIn(reportFile());
    ASSERT_EQ(reports.size(), 1u);
    const Report& report = reports[0];
    ASSERT_EQ(report.header.size(), 10u);
    EXPECT_EQ(report.header[0], "== application crashed");
    EXPECT_EQ(report.header[1], "app name: Quorvane");
    EXPECT_EQ(report.header[2], "app version: 0.6.6");
    const std::string& compiler = report.header[3];
    EXPECT_TRUE(compiler.starts_with("build compiler: gcc ") || compiler.starts_with("build compiler: clang "))
        << compiler;
    // A day below ten may be padded with a blank in the build date, hence '?'; the crash date
    // further down needs a digit there.
    EXPECT_TRUE(shaped(report.header[4], "build date: ^~~ ?# ####")) << report.header[4];
    EXPECT_TRUE(report.header[5].starts_with("build type: ")) << report.header[5];
    const std::string& revision = report.header[6];
    EXPECT_TRUE(revision.starts_with("build revision: ") && revision.find(" (") != std::string::npos &&
                revision.ends_with(")"))
        << revision;
    EXPECT_TRUE(shaped(report.header[7], "crash date: ^~~ ## #### ##:##:##")) << report.header[7];
    EXPECT_EQ(report.header[8], "exception: Access violation (0xc0000005)");
    const std::string addressLine = "exception address: 0x";
    ASSERT_TRUE(report.header[9].starts_with(addressLine)) << report.header[9];
    const std::string address = report.header[9].substr(addressLine.size());
    EXPECT_TRUE(address.size() >= 8 && isHex(address, false)) << address;
    EXPECT_TRUE(report.endsWithBlankLine);

    // the walk starts where the fault happened, in a function without an exported name, and
    // goes on through its exported caller
    ASSERT_GE(report.frames.size(), 2u);
    for (size_t i = 0; i < report.frames.size(); ++i)
        EXPECT_EQ(report.frames[i].number, int(i));
    // Compared as numbers because the two are written differently: 0x007f12ab in the header would
    // be 0x00000000007F12AB in the frame.
    EXPECT_EQ(std::stoull(report.frames[0].address, nullptr, 16), std::stoull(address, nullptr, 16));
    EXPECT_TRUE(report.frames[0].symbol.empty()) << report.frames[0].symbol;
    EXPECT_TRUE(report.frames[0].module.ends_with(ExecutableName)) << report.frames[0].module;
    EXPECT_EQ(report.frames[1].symbol, "qrvCrashThroughNull");
    EXPECT_TRUE(report.frames[1].module.ends_with(ExecutableName)) << report.frames[1].module;

    std::string output = dir.read("output.txt");
    EXPECT_NE(output.find(reportFile()), std::string::npos) << "the report is logged whole";
    EXPECT_NE(output.find("Crash report saved to file " + (dir / "crashreport.log") + "\n"), std::string::npos)
        << output;
}

TEST_F(CrashReport, StackOverflowIsNamedAndWalked)
{
    // The signal is the same as for a null dereference, so the header has to tell the two apart. A
    // handler can't run on a stack that is used up, so a report here also shows that it had
    // another one to run on.
    EXPECT_EXIT(crashIn(dir.path(), [] { qrvCrashRecurse(0); }), testing::KilledBySignal(SIGSEGV), "");

    std::vector<Report> reports = reportsIn(reportFile());
    ASSERT_EQ(reports.size(), 1u);
    ASSERT_GE(reports[0].header.size(), 9u);
    EXPECT_EQ(reports[0].header[8], "exception: Stack overflow (0xc00000fd)");
    ASSERT_GE(reports[0].frames.size(), 10u);
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(reports[0].frames[i].symbol, "qrvCrashRecurse") << "frame " << i;
}

// overflow is a plain function pointer, so the lambdas in the table can't capture anything.
struct ThreadCase {
    const char* name;
    void (*overflow)();
};

const ThreadCase threadCases[] = {
    {"AsyncWorker",
     [] {
         g_asyncDispatcher.init();
         // The wait holds the child's main thread until the worker overflows. Without it the
         // function could return first and the death test would fail.
         g_asyncDispatcher.schedule([] { return qrvCrashRecurse(0); }).wait();
     }},
    {"ThreadStartedWithTheHelper",
     [] {
         // enter_new_thread is called on the new thread itself, before the recursion starts. join
         // then holds the main thread until the overflow ends the process.
         std::thread([] {
             stdext::enter_new_thread();
             qrvCrashRecurse(0);
         }).join();
     }},
};

class CrashOnThread : public CrashReport, public testing::WithParamInterface<ThreadCase>
{
};

// Every thread the program starts has a stack of its own for the report of its overflow.
TEST_P(CrashOnThread, StackOverflowIsReported)
{
    EXPECT_EXIT(crashIn(dir.path(), GetParam().overflow), testing::KilledBySignal(SIGSEGV), "");

    std::vector<Report> reports = reportsIn(reportFile());
    ASSERT_EQ(reports.size(), 1u);
    ASSERT_GE(reports[0].header.size(), 9u);
    EXPECT_EQ(reports[0].header[8], "exception: Stack overflow (0xc00000fd)");
    ASSERT_GE(reports[0].frames.size(), 10u);
    EXPECT_EQ(reports[0].frames[0].symbol, "qrvCrashRecurse");
}

INSTANTIATE_TEST_SUITE_P(Threads, CrashOnThread, testing::ValuesIn(threadCases), CaseByName());

// Two children crash one after the other in the same directory. Their different exceptions show
// that the older report is kept and stays in front.
TEST_F(CrashReport, SecondCrashAppendsToTheFile)
{
    EXPECT_EXIT(crashIn(dir.path(), [] { qrvCrashThroughNull(); }), testing::KilledBySignal(SIGSEGV), "");
    EXPECT_EXIT(crashIn(dir.path(), [] { qrvCrashRecurse(0); }), testing::KilledBySignal(SIGSEGV), "");

    std::vector<Report> reports = reportsIn(reportFile());
    ASSERT_EQ(reports.size(), 2u);
    ASSERT_GE(reports[0].header.size(), 9u);
    ASSERT_GE(reports[1].header.size(), 9u);
    EXPECT_EQ(reports[0].header[8], "exception: Access violation (0xc0000005)");
    EXPECT_EQ(reports[1].header[8], "exception: Stack overflow (0xc00000fd)");
}

TEST_F(CrashReport, FrameOutsideEveryModuleNamesUnknown)
{
    EXPECT_EXIT(crashIn(dir.path(),
                        [] {
                            // Volatile, so the call is really made through the pointer. Address
                            // 0x10 is in the unmapped first page, so the fault is the instruction
                            // fetch and the faulting address is also that of frame 0.
                            void (*volatile nowhere)() = reinterpret_cast<void (*)()>(uintptr_t(0x10));
                            nowhere();
                        }),
                testing::KilledBySignal(SIGSEGV), "");

    std::vector<Report> reports = reportsIn(reportFile());
    ASSERT_EQ(reports.size(), 1u);
    ASSERT_FALSE(reports[0].frames.empty());
    EXPECT_EQ(reports[0].frames[0].module, "Unknown");
    EXPECT_EQ(reports[0].frames[0].address, "0x0000000000000010");
    EXPECT_EQ(reports[0].header[9], "exception address: 0x00000010");
}

TEST_F(CrashReport, UnwritableDirectoryIsLoggedAndTheProcessStillDies)
{
    const std::string gone = dir / "gone";
    ASSERT_EQ(::mkdir(gone.c_str(), 0755), 0);
    const std::string where = dir.path();
    // crashIn has opened output.txt and pointed stdout at it before the lambda removes the current
    // directory, so the log still arrives when no report file can be made.
    EXPECT_EXIT(crashIn(where,
                        [&] {
                            // a current directory that no longer exists takes no file
                            if (::chdir(gone.c_str()) != 0 || ::rmdir(gone.c_str()) != 0) std::abort();
                            qrvCrashThroughNull();
                        }),
                testing::KilledBySignal(SIGSEGV), "");

    EXPECT_FALSE(dir.exists("crashreport.log"));
    std::string output = dir.read("output.txt");
    EXPECT_NE(output.find("== application crashed\n"), std::string::npos);
    EXPECT_NE(output.find("ERROR: Failed to save crash report!\n"), std::string::npos) << output;
}

// signal is what the child must die of once the report is written; exception is the header text
// after "exception: ", code included.
struct SignalCase {
    const char* name;
    void (*crash)();
    int signal;
    const char* exception;
};

[[gnu::no_sanitize("undefined")]] void mapPastTheEndOfAFile()
{
    // An array, not a literal pointer, because mkstemp writes the chosen name into it. The open
    // descriptor keeps the file usable after the unlink.
    char name[] = "/tmp/qrv-crash-XXXXXX";
    int file = ::mkstemp(name);
    ::unlink(name);
    // The file is empty, yet mapping a page of it succeeds. Only the read below, past the end of
    // the file, raises SIGBUS.
    auto* page = static_cast<volatile char*>(::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, file, 0));
    (void)page[0];
}

// The int3 entry ties this table to x86. The abort entry has a code without a name of its own, so
// it is reported as unknown but with the code shown.
const SignalCase signalCases[] = {
    {"IntegerDivision", [] { qrvCrashDivide(0); }, SIGFPE, "Integer divide by zero (0xc0000094)"},
    {"FloatDivision",
     [] {
         // By default a floating-point division by zero just gives infinity; it raises SIGFPE only
         // once the exception is unmasked. The volatile operands keep the division at run time,
         // after this call.
         feenableexcept(FE_DIVBYZERO);
         volatile double zero = 0.0;
         volatile double result = 1.0 / zero;
         (void)result;
     },
     SIGFPE, "Float divide by zero (0xc000008e)"},
    {"IllegalInstruction", [] { __builtin_trap(); }, SIGILL, "Illegal instruction (0xc000001d)"},
    {"Breakpoint", [] { asm volatile("int3"); }, SIGTRAP, "Breakpoint (0x80000003)"},
    {"MappedFileGone", mapPastTheEndOfAFile, SIGBUS, "In page error (0xc0000006)"},
    {"Abort", [] { std::abort(); }, SIGABRT, "Unknown exception (0xc0000409)"},
};

class CrashSignals : public CrashReport, public testing::WithParamInterface<SignalCase>
{
};

// The handler must not swallow the fault: after the report the process still has to end by the
// signal that started it.
TEST_P(CrashSignals, AreReportedUnderTheirExceptionNames)
{
    const SignalCase& c = GetParam();
    EXPECT_EXIT(crashIn(dir.path(), c.crash), testing::KilledBySignal(c.signal), "");
    std::vector<Report> reports = reportsIn(reportFile());
    ASSERT_EQ(reports.size(), 1u);
    ASSERT_GE(reports[0].header.size(), 9u);
    EXPECT_EQ(reports[0].header[8], std::string("exception: ") + c.exception);
    EXPECT_FALSE(reports[0].frames.empty());
}

INSTANTIATE_TEST_SUITE_P(Faults, CrashSignals, testing::ValuesIn(signalCases), CaseByName());

TEST(CrashExceptionName, NamesEveryKnownCodeAndNoOther)
{
    // The last three entries have no name and must give the fallback text. 0xC0000007 lies between
    // two known codes, so a lookup by range would be caught.
    const std::pair<uint32, const char*> names[] = {
        {0x80000001, "Guard page"},
        {0x80000002, "Datatype misalignment"},
        {0x80000003, "Breakpoint"},
        {0x80000004, "Single step"},
        {0xC0000005, "Access violation"},
        {0xC0000006, "In page error"},
        {0xC0000008, "Invalid handle"},
        {0xC000001D, "Illegal instruction"},
        {0xC0000025, "Noncontinuable exception"},
        {0xC0000026, "Invalid disposition"},
        {0xC000008C, "Array bounds exceeded"},
        {0xC000008D, "Float denormal operand"},
        {0xC000008E, "Float divide by zero"},
        {0xC000008F, "Float inexact result"},
        {0xC0000090, "Float invalid operation"},
        {0xC0000091, "Float overflow"},
        {0xC0000092, "Float stack check"},
        {0xC0000093, "Float underflow"},
        {0xC0000094, "Integer divide by zero"},
        {0xC0000095, "Integer overflow"},
        {0xC0000096, "Privileged instruction"},
        {0xC00000FD, "Stack overflow"},
        {0, "Unknown exception"},
        {0xC0000007, "Unknown exception"},
        {0xC0000409, "Unknown exception"},
    };
    for (auto [code, name] : names)
        EXPECT_STREQ(crashExceptionName(code), name) << std::hex << code;
}

} // namespace
