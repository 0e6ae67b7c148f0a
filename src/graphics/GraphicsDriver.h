#pragma once

#include "foundation/Rect.h"
#include "foundation/Size.h"
#include "foundation/stdext/types.h"
#include "graphics/DriverFeatures.h"

#include <string>

// What the graphics set-up, the textures, the shader programs, the frame buffers and the fences
// ask of the driver. graphics/gl implements it over OpenGL, so that nothing here reaches into
// that folder. The context must be current; main thread only.
namespace graphicsdriver
{

std::string vendor();
std::string renderer();
std::string version();

// Loads the entry points beyond OpenGL 1.1; the empty text on success, else the loader's error.
std::string loadEntryPoints();
// after loadEntryPoints
DriverFeatures readFeatures();
// The frame buffer and mipmap entry points become their EXT forms, so callers use one set of names.
void useExtFramebufferEntryPoints();
void setBlending(bool enable);
int maxTextureSize();
// 0 when the query writes nothing
int alphaBits();

uint32 createTexture();
void deleteTexture(uint32 texture);
void bindTexture(uint32 texture);
// Level `level` of the bound texture, glSize large: bpp 1 luminance, 2 luminance and alpha,
// 3 RGB, 4 RGBA; null pixels leave it undefined.
void defineTexture(int level, const Size& glSize, int bpp, const uint8* pixels, bool compress);
// Level 0 of the bound texture as RGBA pixels left undefined, declared in the window's channel
// order: a software renderer then stores it so, and converts nothing drawn or copied into it.
void defineDrawingTexture(const Size& glSize);
// Of the bound texture: repeat, else clamp to the edge.
void setTextureWrap(bool repeat);
// Of the bound texture: linear or nearest, from the mipmaps when there are.
void setTextureFilters(bool linear, bool mipmaps);
void generateMipmap();
// The rect of the read buffer, window coordinates with y up, into the bound texture's corner.
void copyScreenToTexture(const Rect& rect);
// RGBA rows of size into the bound texture at (x, y) of level 0.
void updateTexture(int x, int y, const Size& size, const uint8* pixels);
// Level 0 of the bound texture as RGBA rows of its GL size.
void readTexture(uint8* pixels);
// The texture to another unit (1 to 3) than the painters' own, which stays the active one.
void bindTextureToUnit(int unit, uint32 texture);

// 0 when the driver cannot make one.
uint32 createShader(bool fragment);
void deleteShader(uint32 shader);
// True when it compiled.
bool compileShader(uint32 shader, const std::string& source);
std::string shaderLog(uint32 shader);
uint32 createProgram();
void deleteProgram(uint32 program);
void attachShader(uint32 program, uint32 shader);
// True when it linked.
bool linkProgram(uint32 program);
std::string programLog(uint32 program);
void useProgram(uint32 program);
void bindAttributeLocation(uint32 program, int location, const char* name);
int uniformLocation(uint32 program, const char* name);
// Uploads to a location of the program in use; location -1 is no uniform.
void setUniform(int location, int value);
void setUniform(int location, float value);
void setUniform(int location, float x, float y);
void setUniform(int location, float r, float g, float b, float a);
// nine floats, column after column
void setUniformMatrix3(int location, const float* values);

// 0 when the driver cannot make one.
uint32 createFramebuffer();
void deleteFramebuffer(uint32 framebuffer);
void bindFramebuffer(uint32 framebuffer);
// The texture as colour attachment 0 of the bound frame buffer; false when that leaves it incomplete.
bool attachFramebufferTexture(uint32 texture);

// Sync objects, where the driver offers them: a fence after the commands issued so far, a wait
// for it (flushing first), its deletion.
void* insertFence();
void waitFence(void* fence, uint64 timeoutNs);
void deleteFence(void* fence);

} // namespace graphicsdriver
