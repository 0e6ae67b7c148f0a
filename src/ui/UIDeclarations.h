/*
 * Forward declares the widget and layout classes and names shared pointers to all but UIManager,
 * so headers can refer to them without including one another. The classes stay incomplete here:
 * code that calls through one of the pointers must include that class's own header.
 */
#pragma once

#include "foundation/stdext/shared_object.h"

#include <deque>

class UIWidget;
class UILayout;
class UIAnchor;
class UIAnchorGroup;
class UIAnchorLayout;
class UIBoxLayout;
class UIHorizontalLayout;
class UIVerticalLayout;
class UIGridLayout;
class UIManager;

using UIWidgetPtr = stdext::shared_object_ptr<UIWidget>;
using UILayoutPtr = stdext::shared_object_ptr<UILayout>;
using UIAnchorPtr = stdext::shared_object_ptr<UIAnchor>;
using UIAnchorGroupPtr = stdext::shared_object_ptr<UIAnchorGroup>;
using UIAnchorLayoutPtr = stdext::shared_object_ptr<UIAnchorLayout>;
using UIBoxLayoutPtr = stdext::shared_object_ptr<UIBoxLayout>;
using UIHorizontalLayoutPtr = stdext::shared_object_ptr<UIHorizontalLayout>;
using UIVerticalLayoutPtr = stdext::shared_object_ptr<UIVerticalLayout>;
using UIGridLayoutPtr = stdext::shared_object_ptr<UIGridLayout>;

// children, locked children and the results of the list lookups
using UIWidgetList = std::deque<UIWidgetPtr>;
