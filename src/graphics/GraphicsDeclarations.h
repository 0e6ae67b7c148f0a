#pragma once

#include "foundation/stdext/shared_object.h"

class Graphics;
class Painter;
class CoordsBuffer;
class Texture;
class AnimatedTexture;
class TextureManager;
class Shader;
class ShaderProgram;
class PainterShaderProgram;
class FrameBuffer;
class FrameBufferManager;

using TexturePtr = stdext::shared_object_ptr<Texture>;
using AnimatedTexturePtr = stdext::shared_object_ptr<AnimatedTexture>;
using ShaderPtr = stdext::shared_object_ptr<Shader>;
using ShaderProgramPtr = stdext::shared_object_ptr<ShaderProgram>;
using PainterShaderProgramPtr = stdext::shared_object_ptr<PainterShaderProgram>;
using FrameBufferPtr = stdext::shared_object_ptr<FrameBuffer>;
