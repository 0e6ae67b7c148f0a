#pragma once

#include "foundation/Rect.h"
#include "foundation/Size.h"
#include "foundation/stdext/types.h"
#include "graphics/DriverFeatures.h"

#include <string>

// What the graphics set-up and the textures ask of OpenGL, so that only this folder includes
// its headers. The context must be current; main thread only.
namespace gldriver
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
// Of the bound texture: repeat, else clamp to the edge.
void setTextureWrap(bool repeat);
// Of the bound texture: linear or nearest, from the mipmaps when there are.
void setTextureFilters(bool linear, bool mipmaps);
void generateMipmap();
// The rect of the read buffer, window coordinates with y up, into the bound texture's corner.
void copyScreenToTexture(const Rect& rect);

// Sync objects, where the driver offers them: a fence after the commands issued so far, a wait
// for it (flushing first), its deletion.
void* insertFence();
void waitFence(void* fence, uint64 timeoutNs);
void deleteFence(void* fence);

} // namespace gldriver
