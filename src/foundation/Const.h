#pragma once

// Framework enums. Scripts and style files see these numbers, so every value is fixed.
namespace Fw
{

// Flags: one horizontal and one vertical flag combine into a placement.
enum AlignmentFlag {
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

} // namespace Fw
