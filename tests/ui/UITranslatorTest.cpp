/*
 * Runs the word parsers for widget states, focus policies, alignments and anchor edges through one
 * table of cases. Each row names its parser by a Kind, and translate() passes the word on and
 * returns the enum value as an int, so one test body can compare results of different enum types.
 * The table also pins how a word may be written and what an unknown one gives.
 */
#include "ui/UITranslator.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace
{
enum Kind { State, FocusPolicy, Alignment, Edge };

struct TranslatorCase {
    Kind kind;
    const char* word;
    int value;
};

std::ostream& operator<<(std::ostream& out, const TranslatorCase& c)
{
    // Indexed by Kind, so the names must stay in the order of the enumerators.
    static const char* const kinds[] = {"state", "focus policy", "alignment", "edge"};
    return out << kinds[c.kind] << " '" << c.word << "'";
}

int translate(Kind kind, const std::string& word)
{
    switch (kind) {
    case State:
        return Fw::parseWidgetState(word);
    case FocusPolicy:
        return Fw::parseAutoFocusPolicy(word);
    case Alignment:
        return Fw::parseAlignment(word);
    // Edge comes here, and so would a new Kind that has no case of its own.
    default:
        return Fw::parseAnchorEdge(word);
    }
}

class Translators : public testing::TestWithParam<TranslatorCase>
{
};

TEST_P(Translators, TurnTheWordIntoItsValue)
{
    EXPECT_EQ(translate(GetParam().kind, GetParam().word), GetParam().value);
}

// Spaces inside a word are refused for a state ("ho ver") but dropped for an alignment or an edge.
// A tab inside an alignment is not dropped, and the order of the parts counts: "center horizontal"
// is no edge.
const TranslatorCase Words[] = {
    {State, "hover", Fw::HoverState},
    {State, "HoVeR", Fw::HoverState},
    {State, " \thover \n", Fw::HoverState},
    {State, "hovered", Fw::InvalidState},
    {State, "ho ver", Fw::InvalidState},
    {State, "Checked", Fw::CheckedState},
    {State, "disabled", Fw::DisabledState},
    {State, "hidden", Fw::HiddenState},
    {State, "", Fw::InvalidState},
    {Alignment, "topleft", Fw::AlignTopLeft},
    {Alignment, "top left", Fw::AlignTopLeft},
    {Alignment, "topLeft", Fw::AlignTopLeft},
    {Alignment, " bottom  right ", Fw::AlignBottomRight},
    {Alignment, "left", Fw::AlignLeftCenter},
    {Alignment, "top", Fw::AlignTopCenter},
    {Alignment, "center", Fw::AlignCenter},
    {Alignment, "centre", Fw::AlignNone},
    {Alignment, "middle", Fw::AlignNone},
    {Alignment, "top\tleft", Fw::AlignNone},
    {Edge, "horizontalCenter", Fw::AnchorHorizontalCenter},
    {Edge, "horizontal center", Fw::AnchorHorizontalCenter},
    {Edge, "center horizontal", Fw::AnchorNone},
    {Edge, "verticalCenter", Fw::AnchorVerticalCenter},
    {Edge, "Top", Fw::AnchorTop},
    {Edge, "middle", Fw::AnchorNone},
    {FocusPolicy, "Last", Fw::AutoFocusLast},
    {FocusPolicy, " first ", Fw::AutoFocusFirst},
    {FocusPolicy, "", Fw::AutoFocusNone},
    {FocusPolicy, "none", Fw::AutoFocusNone},
};

INSTANTIATE_TEST_SUITE_P(Style, Translators, testing::ValuesIn(Words),
                         numberedCaseNamesBy([](const TranslatorCase& c) { return c.word; }));

} // namespace
