#pragma once

// Framework enums. Scripts and style files see these numbers, so every value is fixed.
namespace Fw
{

// Flags: one horizontal and one vertical flag combine into a placement. Scripts pass any number:
// every int is a value of it.
enum AlignmentFlag : int {
    AlignNone = 0,
    AlignLeft = 1,
    AlignRight = 2,
    AlignTop = 4,
    AlignBottom = 8,
    AlignHorizontalCenter = 16,
    AlignVerticalCenter = 32,
    AlignTopLeft = AlignTop | AlignLeft,
    AlignTopRight = AlignTop | AlignRight,
    AlignBottomLeft = AlignBottom | AlignLeft,
    AlignBottomRight = AlignBottom | AlignRight,
    AlignLeftCenter = AlignLeft | AlignVerticalCenter,
    AlignRightCenter = AlignRight | AlignVerticalCenter,
    AlignTopCenter = AlignTop | AlignHorizontalCenter,
    AlignBottomCenter = AlignBottom | AlignHorizontalCenter,
    AlignCenter = AlignHorizontalCenter | AlignVerticalCenter
};

// Scripts pass any number as a level: every int is a value of it.
enum LogLevel : int { LogDebug = 0, LogInfo = 1, LogWarning = 2, LogError = 3, LogFatal = 4 };

// Why the focus moved. Scripts may pass other numbers; they are kept and handed on as given.
enum FocusReason : int { MouseFocusReason = 0, KeyboardFocusReason = 1, ProgrammaticFocusReason = 2 };

// How a widget's children take the focus by themselves.
enum AutoFocusPolicy : int { AutoFocusNone = 0, AutoFocusFirst = 1, AutoFocusLast = 2 };

// One bit per widget state; InvalidState is what an unknown state name gives.
enum WidgetState : int {
    InvalidState = -1,
    ActiveState = 1,
    FocusState = 2,
    HoverState = 4,
    PressedState = 8,
    DisabledState = 16,
    CheckedState = 32,
    OnState = 64,
    FirstState = 128,
    MiddleState = 256,
    LastState = 512,
    AlternateState = 1024,
    DraggingState = 2048,
    HiddenState = 4096
};

// The edges of a widget that an anchor hooks together.
enum AnchorEdge : int {
    AnchorNone = 0,
    AnchorTop = 1,
    AnchorBottom = 2,
    AnchorLeft = 3,
    AnchorRight = 4,
    AnchorVerticalCenter = 5,
    AnchorHorizontalCenter = 6
};

// The panes the UI is drawn in, bits: widgets draw their own look in the foreground, the game
// map in the background.
enum DrawPane : int { ForegroundPane = 1, BackgroundPane = 2, BothPanes = 3 };

} // namespace Fw
