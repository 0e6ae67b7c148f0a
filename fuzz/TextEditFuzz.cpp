// A text edit under random use: typed text, keys with any modifiers, pastes, clicks and drags,
// flag changes, rects and paddings (some at the ends of the int range), and script calls with any
// numbers and bytes, laid out and drawn after every step. Whatever comes, the cursor and the
// selection stay within the text and the edit is drawn from the glyphs of its last layout. A run
// frees what it made: its edit goes with it.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "WidgetFuzzing.h"
#include "api/framework/FrameworkApi.h"
#include "foundation/stdext/format.h"
#include "script/LuaInterface.h"
#include "support/RecordingPainter.h"
#include "ui/UITextEdit.h"

namespace
{

constexpr int ExtremePaddings[] = {std::numeric_limits<int>::max() - 9, std::numeric_limits<int>::min(),
                                   std::numeric_limits<int>::max()};

void check(bool condition)
{
    if (!condition) __builtin_trap();
}

// The input read from the front, byte by byte; zeros once it is used up.
class Input
{
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_at >= m_size; }
    uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    int small() { return static_cast<int8_t>(byte()); }
    std::string text()
    {
        std::string text;
        for (int n = byte() % 24; n > 0 && !empty(); --n)
            text += static_cast<char>(byte());
        return text;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

void checkInvariants(const UITextEdit& edit)
{
    const int length = static_cast<int>(edit.getText().size());
    check(edit.getCursorPos() >= 0 && edit.getCursorPos() <= length);
    check(edit.getSelectionStart() >= 0 && edit.getSelectionStart() <= edit.getSelectionEnd());
    check(edit.getSelectionEnd() <= length);
    check(edit.getSelection().size() == size_t(edit.getSelectionEnd() - edit.getSelectionStart()));
}

// the script calls, each through its binding
void scriptCall(Input& in)
{
    switch (in.byte() % 6) {
    case 0:
        g_lua.runBuffer(stdext::format("edit:setSelection(%d, %d)", in.small(), in.small()), "=fuzz");
        break;
    case 1:
        g_lua.runBuffer(stdext::format("edit:setCursorPos(%d)", in.small()), "=fuzz");
        break;
    case 2:
        g_lua.pushString(in.text());
        g_lua.setGlobal("bytes");
        g_lua.runBuffer("edit:appendText(bytes)", "=fuzz");
        break;
    case 3:
        g_lua.runBuffer(stdext::format("edit:setTextVirtualOffset({x = %d, y = %d})", in.small() * 50, in.small()),
                        "=fuzz");
        break;
    case 4:
        g_lua.runBuffer("edit:wrapText() edit:getTextPos({x = 3, y = 4}) edit:getDisplayedText()", "=fuzz");
        break;
    default:
        g_lua.runBuffer(stdext::format("edit:setMaxLength(%d) edit:cut() edit:copy()", in.byte() % 40), "=fuzz");
        break;
    }
}

void flags(UITextEdit& edit, Input& in)
{
    const uint8_t bits = in.byte();
    edit.setMultiline(bits & 1);
    edit.setEditable(bits & 2);
    edit.setSelectable(bits & 4);
    edit.setShiftNavigation(bits & 8);
    edit.setAutoScroll(bits & 16);
    edit.setTextWrap(bits & 32);
    edit.setTextHidden(bits & 64);
    edit.setTextAutoResize(bits & 128);
}

void step(UITextEdit& edit, Input& in)
{
    switch (in.byte() % 12) {
    case 0:
        edit.onKeyText(std::string(1, static_cast<char>(in.byte())));
        break;
    case 1:
        edit.onKeyPress(static_cast<Fw::Key>(in.byte()), in.byte() % 8, 0);
        break;
    case 2:
        edit.paste(in.text());
        break;
    case 3:
        edit.setText(in.text());
        break;
    case 4:
        edit.setValidCharacters(in.text());
        break;
    case 5:
        flags(edit, in);
        break;
    case 6: {
        edit.setRect(Rect(in.small(), in.small(), Size(in.small(), in.small())));
        // the three lowest values stand for paddings at the ends of the int range
        const int padding = in.small();
        edit.setPadding(padding < -125 ? ExtremePaddings[padding + 128] : padding % 8);
        break;
    }
    case 7:
        edit.setTextAlign(static_cast<Fw::AlignmentFlag>(in.byte() % 64));
        break;
    case 8:
        edit.onMousePress(Point(in.small(), in.small()), static_cast<Fw::MouseButton>(in.byte() % 4));
        edit.onMouseMove(Point(in.small(), in.small()), Point(1, 1));
        edit.onDoubleClick(Point(in.small(), in.small()));
        break;
    case 9:
        edit.del(in.byte() & 1);
        edit.removeCharacter(in.byte() & 1);
        break;
    case 10:
        edit.setFocusable(true);
        edit.onFocusChange(in.byte() & 1, static_cast<Fw::FocusReason>(in.byte() % 3));
        break;
    default:
        scriptCall(in);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool engine = (installFuzzWindow(), g_lua.init(), registerFrameworkApi(), true);
    (void)engine;

    Input in(data, size);
    const UITextEditPtr edit(new UITextEdit);
    g_lua.pushObject(edit);
    g_lua.setGlobal("edit");
    edit->setRect(Rect(0, 0, Size(60, 20)));
    RecordingPainter painter(false);
    for (int steps = 0; steps < 64 && !in.empty(); ++steps) {
        step(*edit, in);
        checkInvariants(*edit);
        edit->drawSelf(Fw::ForegroundPane);
    }
    g_lua.pushNil();
    g_lua.setGlobal("edit");
    edit->destroy();
    // the geometry event that setRect queued holds the edit until the dispatcher runs it
    endWidgetRun();
    if (edit->ref_count() != 1) __builtin_trap();
    return 0;
}
