#pragma once

// "g_app" as scripts see it: the application base's names first, and later in the registration
// the graphical application's, added to the same table.
void registerAppSingleton();
void registerGraphicalAppFunctions();
