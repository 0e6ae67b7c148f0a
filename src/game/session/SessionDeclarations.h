/*
 * Forward-declares the session classes and gives one a shared pointer alias.
 */
#pragma once

#include "foundation/stdext/shared_object.h"

class Game;
class ProtocolGame;

using ProtocolGamePtr = stdext::shared_object_ptr<ProtocolGame>;
