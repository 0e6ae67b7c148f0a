// Style and window files as the work directory may hold them: any text through importStyle and
// loadUI, read from the write directory like any file. Nothing may crash; a refused file is
// logged. Script children are renamed first, so the fuzzer cannot run code of its own; the style
// fuzzer drives them.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "WidgetFuzzing.h"
#include "ui/UIManager.h"
#include "ui/UIWidget.h"

namespace
{

bool setUp()
{
    startWidgetFuzzing();
    // in memory where the system offers it: every run writes its file and syncs it
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    static std::string dir = (base / "qrv-fuzz-qvui-XXXXXX").string();
    if (!::mkdtemp(dir.data()) || !g_resources.setWriteDir(dir)) std::abort();
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    });
    return true;
}

// a tag that begins with "!", "@" or "&" begins with "_" instead
std::string withoutScripts(std::string text)
{
    bool lineStart = true;
    for (char& c : text) {
        if (lineStart && !std::isspace(static_cast<unsigned char>(c))) {
            if (c == '!' || c == '@' || c == '&') c = '_';
            lineStart = false;
        }
        if (c == '\n') lineStart = true;
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = setUp();
    (void)ready;

    g_ui.clearStyles();
    if (!g_resources.writeFileContents("/fuzz.qvui",
                                       withoutScripts(std::string(reinterpret_cast<const char*>(data), size))))
        std::abort();
    g_ui.importStyle("/fuzz");
    const UIWidgetPtr parent(new UIWidget);
    g_ui.loadUI("/fuzz.qvui", parent);
    parent->destroy();
    endWidgetRun();
    return 0;
}
