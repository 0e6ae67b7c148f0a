#pragma once

// The script classes of the widget toolkit, one function per class: the framework's registration
// calls them at their places in its order.
void registerUIWidgetClass();
void registerUILayoutClass();
void registerUIAnchorLayoutClass();
