#pragma once

// The script names of the text edit; the framework's registration calls it after the layouts.
void registerUITextEditClass();
