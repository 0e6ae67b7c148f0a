#pragma once

#include "foundation/stdext/shared_object.h"

#include <deque>

class UIWidget;
class UILayout;
class UIAnchorLayout;
class UIManager;

using UIWidgetPtr = stdext::shared_object_ptr<UIWidget>;
using UILayoutPtr = stdext::shared_object_ptr<UILayout>;
using UIAnchorLayoutPtr = stdext::shared_object_ptr<UIAnchorLayout>;

// children, locked children and the results of the list lookups
using UIWidgetList = std::deque<UIWidgetPtr>;
