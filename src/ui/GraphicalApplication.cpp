#include "ui/GraphicalApplication.h"

GraphicalApplication g_app;
