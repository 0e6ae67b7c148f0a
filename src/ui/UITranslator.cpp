/*
 * Translates words from styles into the Fw enum values for widget states, focus policies,
 * alignments and anchor edges. Each parser normalises its own copy of the text and searches a
 * fixed table for an exact match. Unknown or empty text raises no error but gives the parser's
 * invalid or none value.
 */
#include "ui/UITranslator.h"

#include "foundation/stdext/string.h"

#include <algorithm>
#include <locale>
#include <string_view>

namespace
{
// Table words must be lower case, and free of spaces for the spaceless parsers, because only the
// input is normalised.
template <typename T> struct Word {
    std::string_view word;
    T value;
};

// Lower-cased in the classic locale, so a user's locale never changes what a style means.
void toLower(std::string& text)
{
    static const std::ctype<char>& ctype = std::use_facet<std::ctype<char>>(std::locale::classic());
    ctype.tolower(text.data(), text.data() + text.size());
}

void trimmedLower(std::string& text)
{
    stdext::trim(text);
    toLower(text);
}

void spacelessLower(std::string& text)
{
    // Removes inner spaces too, so "Top Left" becomes "topleft"; tabs stay and prevent a match.
    std::erase(text, ' ');
    toLower(text);
}

template <typename T, size_t N> T lookUp(const std::string& text, const Word<T> (&words)[N], T otherwise)
{
    for (const Word<T>& word : words)
        if (word.word == text) return word.value;
    return otherwise;
}
} // namespace

namespace Fw
{
WidgetState parseWidgetState(std::string state)
{
    static const Word<WidgetState> words[] = {
        {"active", ActiveState},   {"focus", FocusState},         {"hover", HoverState},
        {"pressed", PressedState}, {"checked", CheckedState},     {"disabled", DisabledState},
        {"on", OnState},           {"first", FirstState},         {"middle", MiddleState},
        {"last", LastState},       {"alternate", AlternateState}, {"dragging", DraggingState},
        {"hidden", HiddenState},
    };
    trimmedLower(state);
    // Only the ends were trimmed: " Hover " is found, "ho ver" gives InvalidState.
    return lookUp(state, words, InvalidState);
}

AutoFocusPolicy parseAutoFocusPolicy(std::string policy)
{
    static const Word<AutoFocusPolicy> words[] = {{"first", AutoFocusFirst}, {"last", AutoFocusLast}};
    trimmedLower(policy);
    // A misspelt policy is indistinguishable from no policy here.
    return lookUp(policy, words, AutoFocusNone);
}

AlignmentFlag parseAlignment(std::string alignment)
{
    // A single side is centred on the other axis: "left" means AlignLeftCenter.
    static const Word<AlignmentFlag> words[] = {
        {"topleft", AlignTopLeft},         {"topright", AlignTopRight},   {"bottomleft", AlignBottomLeft},
        {"bottomright", AlignBottomRight}, {"left", AlignLeftCenter},     {"right", AlignRightCenter},
        {"top", AlignTopCenter},           {"bottom", AlignBottomCenter}, {"center", AlignCenter},
    };
    spacelessLower(alignment);
    return lookUp(alignment, words, AlignNone);
}

AnchorEdge parseAnchorEdge(std::string edge)
{
    static const Word<AnchorEdge> words[] = {
        {"left", AnchorLeft},
        {"right", AnchorRight},
        {"top", AnchorTop},
        {"bottom", AnchorBottom},
        {"horizontalcenter", AnchorHorizontalCenter},
        {"verticalcenter", AnchorVerticalCenter},
    };
    // Lets "Horizontal Center" match "horizontalcenter".
    spacelessLower(edge);
    return lookUp(edge, words, AnchorNone);
}
} // namespace Fw
