#pragma once

// The script names of the widget toolkit, one function per singleton or class: the framework's
// registration calls them at their places in its order.
void registerUISingleton();
void registerUIWidgetClass();
void registerUILayoutClass();
void registerUIBoxLayoutClass();
void registerUIVerticalLayoutClass();
void registerUIHorizontalLayoutClass();
void registerUIGridLayoutClass();
void registerUIAnchorLayoutClass();
void registerUIParticlesClass();
