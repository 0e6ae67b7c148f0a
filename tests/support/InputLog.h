/*
 * Turns window input into short text lines that tests can compare as plain strings. A log installs
 * a callback on a window, which appends each event it is handed to a vector; taking the log
 * formats those events in arrival order and empties the vector. Formatting waits until then, so
 * the raw events can be inspected first.
 */
#pragma once

#include "platform/PlatformWindow.h"

#include <cstdio>
#include <string>
#include <vector>

// One line per input event, as tests compare them:
//   "text 7" / "text 0xE9", "down 65", "press 65 +30" (auto-repeat ticks), "up 65",
//   "button 1 down", "button 1 up", "move 10,20 by 5,5", "wheel up" / "wheel down"
inline std::string describeInput(const InputEvent& event)
{
    const auto point = [](const Point& p) { return std::to_string(p.x) + "," + std::to_string(p.y); };
    switch (event.type) {
    case Fw::KeyTextInputEvent: {
        // Unsigned, so that a byte such as 0xE9 is 233 and not negative where char is signed,
        // which would print as 0xFFFFFFE9. Empty text counts as byte 0.
        const auto byte = static_cast<unsigned char>(event.keyText.empty() ? 0 : event.keyText[0]);
        // Space (32) fails this test and comes out as "text 0x20", which stays visible in a failed
        // comparison.
        if (event.keyText.size() == 1 && byte > 32 && byte < 127) return "text " + event.keyText;
        char hex[16];
        std::snprintf(hex, sizeof(hex), "0x%02X", unsigned(byte));
        // Longer text shows its first byte only, with the suffix; empty text gives "text 0x00 (not
        // one byte)".
        return "text " + std::string(hex) + (event.keyText.size() == 1 ? "" : " (not one byte)");
    }
    case Fw::KeyDownInputEvent:
        return "down " + std::to_string(event.keyCode);
    case Fw::KeyPressInputEvent:
        return "press " + std::to_string(event.keyCode) + " +" + std::to_string(event.autoRepeatTicks);
    case Fw::KeyUpInputEvent:
        return "up " + std::to_string(event.keyCode);
    case Fw::MousePressInputEvent:
        return "button " + std::to_string(event.mouseButton) + " down";
    case Fw::MouseReleaseInputEvent:
        return "button " + std::to_string(event.mouseButton) + " up";
    case Fw::MouseMoveInputEvent:
        return "move " + point(event.mousePosition) + " by " + point(event.mouseMoved);
    case Fw::MouseWheelInputEvent:
        return std::string("wheel ") +
               (event.wheelDirection == Fw::MouseWheelUp     ? "up"
                : event.wheelDirection == Fw::MouseWheelDown ? "down"
                                                             : "none") +
               (event.mouseButton == Fw::MouseMidButton ? "" : " (not the middle button)");
    default:
        return "event " + std::to_string(event.type);
    }
}

// Records what a window's input callback receives while it lives.
class InputLog
{
public:
    explicit InputLog(PlatformWindow& window) : m_window(window)
    {
        // The callback holds this object's address, hence no copying.
        window.setInputCallback([this](const InputEvent& event) { m_events.push_back(event); });
    }
    // Uses the window, which must therefore outlive the log.
    ~InputLog() { m_window.setInputCallback(nullptr); }
    InputLog(const InputLog&) = delete;
    InputLog& operator=(const InputLog&) = delete;

    // copies of the events since the last take
    const std::vector<InputEvent>& events() const { return m_events; }

    // the descriptions since the last take
    std::vector<std::string> take()
    {
        std::vector<std::string> lines;
        for (const InputEvent& event : m_events)
            lines.push_back(describeInput(event));
        // Also empties what a reference obtained from events() shows.
        m_events.clear();
        return lines;
    }

private:
    PlatformWindow& m_window;
    std::vector<InputEvent> m_events;
};
