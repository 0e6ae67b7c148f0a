#pragma once

#include "foundation/Const.h"

#include <string>

// The words of style files for states, focus policies, alignments and anchor edges. Case does not
// matter; a word outside the table gives the "none" value of its kind (InvalidState for a state).
namespace Fw
{
// blanks around the name are dropped
WidgetState parseWidgetState(std::string state);
AutoFocusPolicy parseAutoFocusPolicy(std::string policy);
// every space is dropped, wherever it stands: "top left" is "topleft"
AlignmentFlag parseAlignment(std::string alignment);
AnchorEdge parseAnchorEdge(std::string edge);
} // namespace Fw
