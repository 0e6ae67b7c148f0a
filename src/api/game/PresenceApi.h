#pragma once

// The desktop presence as scripts reach it: two global functions.
void registerPresenceFunctions();
