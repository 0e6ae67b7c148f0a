/*
 * Defines the one program-wide identity object, which starts with the header's defaults.
 */
#include "foundation/ApplicationIdentity.h"

ApplicationIdentity g_appIdentity;
