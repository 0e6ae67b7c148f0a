#pragma once

#include "foundation/stdext/shared_object.h"

class Graphics;
class Painter;
class CoordsBuffer;
class Texture;
class AnimatedTexture;
class TextureManager;
class PainterShaderProgram;

using TexturePtr = stdext::shared_object_ptr<Texture>;
using AnimatedTexturePtr = stdext::shared_object_ptr<AnimatedTexture>;
using PainterShaderProgramPtr = stdext::shared_object_ptr<PainterShaderProgram>;
