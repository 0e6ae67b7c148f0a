/*
 * Declares the graphics classes and names their shared pointers, so that headers can mention them
 * without including one another. Code that uses the members of a class still needs that class's
 * own header.
 */
#pragma once

#include "foundation/stdext/shared_object.h"

class Graphics;
class Painter;
class CoordsBuffer;
class TileCoverage;
class Texture;
class AnimatedTexture;
class TextureManager;
class Shader;
class ShaderProgram;
class BitmapFont;
class FontManager;
class CachedText;
class PainterShaderProgram;
class FrameBuffer;
class FrameBufferManager;

using TexturePtr = stdext::shared_object_ptr<Texture>;
using AnimatedTexturePtr = stdext::shared_object_ptr<AnimatedTexture>;
using ShaderPtr = stdext::shared_object_ptr<Shader>;
using ShaderProgramPtr = stdext::shared_object_ptr<ShaderProgram>;
using BitmapFontPtr = stdext::shared_object_ptr<BitmapFont>;
using PainterShaderProgramPtr = stdext::shared_object_ptr<PainterShaderProgram>;
using FrameBufferPtr = stdext::shared_object_ptr<FrameBuffer>;
