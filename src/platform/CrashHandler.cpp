#include "platform/CrashHandler.h"

#include "foundation/ApplicationIdentity.h"
#include "foundation/Logger.h"
#include "foundation/stdext/format.h"
#include "foundation/stdext/string.h"
#include "foundation/stdext/thread.h"
#include "platform/PlatformWindow.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#ifndef QRV_BUILD_TYPE
#define QRV_BUILD_TYPE "unknown"
#endif
#ifndef QRV_BUILD_REVISION
#define QRV_BUILD_REVISION "unknown"
#endif
#ifndef QRV_BUILD_COMMIT
#define QRV_BUILD_COMMIT "unknown"
#endif
#if defined(__clang__)
#define QRV_BUILD_COMPILER "clang " __clang_version__
#else
#define QRV_BUILD_COMPILER "gcc " __VERSION__
#endif

namespace
{

// Codes of the faults this system can meet; the names are those of the report.
constexpr uint32 DatatypeMisalignment = 0x80000002;
constexpr uint32 Breakpoint = 0x80000003;
constexpr uint32 SingleStep = 0x80000004;
constexpr uint32 AccessViolation = 0xC0000005;
constexpr uint32 InPageError = 0xC0000006;
constexpr uint32 IllegalInstruction = 0xC000001D;
constexpr uint32 ArrayBoundsExceeded = 0xC000008C;
constexpr uint32 FloatDivideByZero = 0xC000008E;
constexpr uint32 FloatInexactResult = 0xC000008F;
constexpr uint32 FloatInvalidOperation = 0xC0000090;
constexpr uint32 FloatOverflow = 0xC0000091;
constexpr uint32 FloatUnderflow = 0xC0000093;
constexpr uint32 IntegerDivideByZero = 0xC0000094;
constexpr uint32 IntegerOverflow = 0xC0000095;
constexpr uint32 PrivilegedInstruction = 0xC0000096;
constexpr uint32 StackOverflow = 0xC00000FD;
// an abort has no code of its own: it is reported with the fail-fast code
constexpr uint32 Abort = 0xC0000409;

struct ExceptionName {
    uint32 code;
    const char* name;
};

constexpr ExceptionName ExceptionNames[] = {
    {0x80000001, "Guard page"},
    {DatatypeMisalignment, "Datatype misalignment"},
    {Breakpoint, "Breakpoint"},
    {SingleStep, "Single step"},
    {AccessViolation, "Access violation"},
    {InPageError, "In page error"},
    {0xC0000008, "Invalid handle"},
    {IllegalInstruction, "Illegal instruction"},
    {0xC0000025, "Noncontinuable exception"},
    {0xC0000026, "Invalid disposition"},
    {ArrayBoundsExceeded, "Array bounds exceeded"},
    {0xC000008D, "Float denormal operand"},
    {FloatDivideByZero, "Float divide by zero"},
    {FloatInexactResult, "Float inexact result"},
    {FloatInvalidOperation, "Float invalid operation"},
    {FloatOverflow, "Float overflow"},
    {0xC0000092, "Float stack check"},
    {FloatUnderflow, "Float underflow"},
    {IntegerDivideByZero, "Integer divide by zero"},
    {IntegerOverflow, "Integer overflow"},
    {PrivilegedInstruction, "Privileged instruction"},
    {StackOverflow, "Stack overflow"},
};

constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT};

// A fault this close to the stack pointer hit the guard below the stack: frames are pushed just
// below it and a large frame is touched just above it. Valid stack memory never faults.
constexpr uintptr_t GuardBelow = 64 * 1024;
constexpr uintptr_t GuardAbove = 1024 * 1024;

// Should the handler itself hang (a lock held by the faulting code), the process still ends.
constexpr unsigned WatchdogSeconds = 30;

constexpr size_t MaxFrames = 128;
constexpr size_t MaxModuleName = 260;
constexpr size_t MaxSymbolName = 254;

// Everything the handler needs is here before the crash: it runs when the heap may be broken.
char report[128 * 1024];
size_t reportLength = 0;
void* frames[MaxFrames];
char fileName[4096 + 32];
std::atomic<bool> handling{false};

void append(const char* text, size_t limit = SIZE_MAX)
{
    for (size_t i = 0; text[i] && i < limit && reportLength + 1 < sizeof(report); ++i)
        report[reportLength++] = text[i];
    report[reportLength] = '\0';
}

void appendDecimal(uint64 value)
{
    char digits[24];
    size_t count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value);
    char text[24];
    for (size_t i = 0; i < count; ++i)
        text[i] = digits[count - 1 - i];
    text[count] = '\0';
    append(text);
}

// at least minDigits hexadecimal digits, zero-padded, without prefix
void appendHex(uint64 value, int minDigits, bool upper)
{
    const char* alphabet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char text[20];
    int count = 0;
    for (uint64 rest = value; rest || count < minDigits; rest >>= 4)
        ++count;
    for (int i = 0; i < count; ++i)
        text[i] = alphabet[(value >> (4 * (count - 1 - i))) & 0xf];
    text[count] = '\0';
    append(text);
}

uint32 exceptionCode(int signal, const siginfo_t* info, uintptr_t stackPointer)
{
    switch (signal) {
    case SIGSEGV: {
        auto address = reinterpret_cast<uintptr_t>(info->si_addr);
        bool nearStack = address + GuardBelow >= stackPointer && address < stackPointer + GuardAbove;
        return nearStack ? StackOverflow : AccessViolation;
    }
    case SIGBUS:
        return info->si_code == BUS_ADRALN ? DatatypeMisalignment : InPageError;
    case SIGFPE:
        switch (info->si_code) {
        case FPE_INTDIV:
            return IntegerDivideByZero;
        case FPE_INTOVF:
            return IntegerOverflow;
        case FPE_FLTDIV:
            return FloatDivideByZero;
        case FPE_FLTOVF:
            return FloatOverflow;
        case FPE_FLTUND:
            return FloatUnderflow;
        case FPE_FLTRES:
            return FloatInexactResult;
        case FPE_FLTSUB:
            return ArrayBoundsExceeded;
        default:
            return FloatInvalidOperation;
        }
    case SIGILL:
        return info->si_code == ILL_PRVOPC || info->si_code == ILL_PRVREG ? PrivilegedInstruction : IllegalInstruction;
    case SIGTRAP:
        return info->si_code == TRAP_TRACE ? SingleStep : Breakpoint;
    default:
        return Abort;
    }
}

void appendFrame(size_t index, void* pc)
{
    Dl_info where{};
    bool found = dladdr(pc, &where) != 0;
    append("    ");
    appendDecimal(index);
    append(": ");
    append(found && where.dli_fname && *where.dli_fname ? where.dli_fname : "Unknown", MaxModuleName);
    if (found && where.dli_sname) {
        append("(");
        append(where.dli_sname, MaxSymbolName);
        append("+");
        uintptr_t displacement = reinterpret_cast<uintptr_t>(pc) - reinterpret_cast<uintptr_t>(where.dli_saddr);
        if (displacement) {
            append("0x");
            appendHex(displacement, 1, false);
        } else {
            append("0");
        }
        append(")");
    }
    append(" [0x");
    appendHex(reinterpret_cast<uintptr_t>(pc), 16, true);
    append("]\n");
}

void buildReport(uint32 code, uintptr_t pc)
{
    reportLength = 0;
    append("== application crashed\n");
    append("app name: ");
    append(g_appIdentity.getName().c_str());
    append("\napp version: ");
    append(g_appIdentity.getVersion().c_str());
    append("\nbuild compiler: " QRV_BUILD_COMPILER "\n");
    append("build date: " __DATE__ "\n");
    append("build type: " QRV_BUILD_TYPE "\n");
    append("build revision: " QRV_BUILD_REVISION " (" QRV_BUILD_COMMIT ")\n");
    append("crash date: ");
    try {
        append(stdext::date_time_string().c_str());
    } catch (...) {
        // no memory left for the date: the report still goes out
        append("unknown");
    }
    append("\nexception: ");
    append(crashExceptionName(code));
    append(" (0x");
    appendHex(code, 8, false);
    append(")\nexception address: 0x");
    appendHex(pc, 8, false);
    append("\n  backtrace:\n");

    // The walk starts at the faulting instruction: the handler's own frames come before it. The
    // unwinder reads the code at a frame it has no tables for, so a jump outside every module
    // ends the walk at once.
    Dl_info where{};
    int count = dladdr(reinterpret_cast<void*>(pc), &where) ? backtrace(frames, int(MaxFrames)) : 0;
    int first = 0;
    while (first < count && reinterpret_cast<uintptr_t>(frames[first]) != pc)
        ++first;
    if (first == count) {
        frames[0] = reinterpret_cast<void*>(pc);
        first = 0;
        count = 1;
    }
    for (int i = first; i < count && frames[i]; ++i)
        appendFrame(size_t(i - first), frames[i]);
    append("\n");
}

// "<current directory>/crashreport.log", into the preallocated name
void formFileName()
{
    static constexpr char Name[] = "/crashreport.log";
    if (!::getcwd(fileName, sizeof(fileName) - sizeof(Name))) std::strcpy(fileName, ".");
    std::strcat(fileName, Name);
}

bool saveReport()
{
    int file = ::open(fileName, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (file < 0) return false;
    size_t written = 0;
    while (written < reportLength) {
        ssize_t n = ::write(file, report + written, reportLength - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += size_t(n);
    }
    return ::close(file) == 0 && written == reportLength;
}

void crashHandler(int signal, siginfo_t* info, void* context)
{
    // A second thread faulting meanwhile waits: the first one ends the process.
    if (handling.exchange(true)) {
        for (;;)
            ::pause();
    }
    ::alarm(WatchdogSeconds);

    const mcontext_t& registers = static_cast<ucontext_t*>(context)->uc_mcontext;
    auto pc = uintptr_t(registers.gregs[REG_RIP]);
    auto sp = uintptr_t(registers.gregs[REG_RSP]);
    buildReport(exceptionCode(signal, info, sp), pc);

    // The file comes first: it is the one thing that must survive whatever the rest meets.
    formFileName();
    bool saved = saveReport();
    // Nothing may leave a signal handler; what fails here fails after the report is saved.
    try {
        g_logger.info(report);
        if (saved)
            g_logger.info(stdext::format("Crash report saved to file %s", std::string(fileName)));
        else
            g_logger.error("Failed to save crash report!");

        // the user reads the box for as long as they like; the window shows none where nobody could
        ::alarm(0);
        // the path is the system's own bytes (UTF-8), shown as they are; a crash before the
        // program installed its window has nobody to show a box to
        if (g_window)
            g_window->displayCrashMessage(stdext::format(
                "The application has crashed.\n\nA crash report has been written to:\n%s", std::string(fileName)));
    } catch (...) {
    }

    // Die of the same signal, as the process would have without the handler.
    struct sigaction fallback {
    };
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
}

// A stack overflow leaves no stack to run the handler on: each thread has one of its own for it,
// given back when the thread ends.
class SignalStack
{
public:
    SignalStack()
    {
        void* memory = ::mmap(nullptr, Size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
        stack_t stack{};
        stack.ss_sp = memory;
        stack.ss_size = Size;
        if (memory == MAP_FAILED || ::sigaltstack(&stack, nullptr) != 0) {
            g_logger.error(
                stdext::format("Unable to set the crash handler's stack: %s", std::string(std::strerror(errno))));
            if (memory != MAP_FAILED) ::munmap(memory, Size);
            return;
        }
        m_memory = memory;
    }
    ~SignalStack()
    {
        if (!m_memory) return;
        stack_t disabled{};
        disabled.ss_flags = SS_DISABLE;
        ::sigaltstack(&disabled, nullptr);
        ::munmap(m_memory, Size);
    }
    SignalStack(const SignalStack&) = delete;
    SignalStack& operator=(const SignalStack&) = delete;

private:
    static constexpr size_t Size = 256 * 1024;
    void* m_memory = nullptr;
};

void installSignalStack()
{
    thread_local SignalStack stack;
}

} // namespace

const char* crashExceptionName(uint32 code)
{
    for (const ExceptionName& entry : ExceptionNames)
        if (entry.code == code) return entry.name;
    return "Unknown exception";
}

void installCrashHandler()
{
    // The first backtrace loads the unwinder, and the first local time reads the time zone: done
    // here so that the handler does neither.
    backtrace(frames, 1);
    ::tzset();

    installSignalStack();
    stdext::set_new_thread_hook(&installSignalStack);

    struct sigaction action {
    };
    action.sa_sigaction = crashHandler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : CrashSignals)
        sigaddset(&action.sa_mask, signal);
    for (int signal : CrashSignals)
        if (::sigaction(signal, &action, nullptr) != 0)
            g_logger.error(stdext::format("Unable to install the crash handler for signal %d", signal));
}
