/*
 * Wraps the OpenGL and GLEW calls behind plain types, so callers need none of their headers. The
 * texture calls work on whichever texture bindTexture bound last, so a texture is created, bound,
 * and only then defined and given its wrap and filters. loadEntryPoints has to succeed before
 * readFeatures and before any call beyond OpenGL 1.1, such as mipmaps and fences.
 */
#include "graphics/gl/gldriver.h"

#include <GL/glew.h>

namespace gldriver
{

namespace
{

std::string glString(GLenum name)
{
    // glGetString gives null on an error, which a std::string must not be built from.
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : "";
}

int glInteger(GLenum name)
{
    // Starts at 0 because glGetIntegerv leaves the value alone when it fails.
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

} // namespace

std::string vendor()
{
    return glString(GL_VENDOR);
}

std::string renderer()
{
    return glString(GL_RENDERER);
}

std::string version()
{
    return glString(GL_VERSION);
}

std::string loadEntryPoints()
{
    const GLenum result = glewInit();
    if (result == GLEW_OK) return "";
    const GLubyte* error = glewGetErrorString(result);
    return error ? reinterpret_cast<const char*>(error) : "unknown error";
}

DriverFeatures readFeatures()
{
    DriverFeatures features;
    // The GLEW flags are filled in by glewInit; before it they read as false.
    features.openGL11 = GLEW_VERSION_1_1;
    features.openGL12 = GLEW_VERSION_1_2;
    features.openGL14 = GLEW_VERSION_1_4;
    features.openGL20 = GLEW_VERSION_2_0;
    features.arbFramebufferObject = GLEW_ARB_framebuffer_object;
    features.extFramebufferObject = GLEW_EXT_framebuffer_object;
    features.nonPowerOfTwoTextures = GLEW_ARB_texture_non_power_of_two;
    features.vertexProgram = GLEW_ARB_vertex_program;
    features.vertexShader = GLEW_ARB_vertex_shader;
    features.fragmentShader = GLEW_ARB_fragment_shader;
    // Sync objects came as an extension and are core from OpenGL 3.2, so either one will do.
    features.sync = GLEW_ARB_sync || GLEW_VERSION_3_2;
    return features;
}

void useExtFramebufferEntryPoints()
{
    // GLEW keeps entry points in function pointers, which is why they can be assigned.
    // generateMipmap goes through the replaced pointer too.
    glGenFramebuffers = glGenFramebuffersEXT;
    glDeleteFramebuffers = glDeleteFramebuffersEXT;
    glBindFramebuffer = glBindFramebufferEXT;
    glFramebufferTexture2D = glFramebufferTexture2DEXT;
    glCheckFramebufferStatus = glCheckFramebufferStatusEXT;
    glGenerateMipmap = glGenerateMipmapEXT;
}

void setBlending(bool enable)
{
    if (enable)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
}

int maxTextureSize()
{
    return glInteger(GL_MAX_TEXTURE_SIZE);
}

int alphaBits()
{
    return glInteger(GL_ALPHA_BITS);
}

uint32 createTexture()
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    return texture;
}

void deleteTexture(uint32 texture)
{
    const GLuint name = texture;
    glDeleteTextures(1, &name);
}

void bindTexture(uint32 texture)
{
    glBindTexture(GL_TEXTURE_2D, texture);
}

void defineTexture(int level, const Size& glSize, int bpp, const uint8* pixels, bool compress)
{
    static const GLenum formats[] = {GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_RGB, GL_RGBA};
    // A bpp of 3 picks formats[2], GL_RGB; a value outside 1 to 4 is taken as GL_RGBA instead of
    // reading past the table. The format describes the pixels passed in, while the texture itself
    // is stored as RGBA.
    const GLenum format = bpp >= 1 && bpp <= 4 ? formats[bpp - 1] : GL_RGBA;
    // rows of 1- and 3-byte pixels are not 4-byte aligned
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, level, compress ? GL_COMPRESSED_RGBA : GL_RGBA, glSize.width(), glSize.height(), 0,
                 format, GL_UNSIGNED_BYTE, pixels);
}

void setTextureWrap(bool repeat)
{
    const GLint mode = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mode);
}

void setTextureFilters(bool linear, bool mipmaps)
{
    GLint minFilter = linear ? GL_LINEAR : GL_NEAREST;
    if (mipmaps) minFilter = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    // Magnifying has no mipmap modes in OpenGL, so mipmaps affect only the minifying filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
}

void generateMipmap()
{
    glGenerateMipmap(GL_TEXTURE_2D);
}

void copyScreenToTexture(const Rect& rect)
{
    // Overwrites part of level 0 without allocating it, so the texture must already be defined and
    // at least as large as the rect.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, rect.left(), rect.top(), rect.width(), rect.height());
}

void* insertFence()
{
    // The caller owns the fence and has to pass it to deleteFence.
    return glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

void waitFence(void* fence, uint64 timeoutNs)
{
    // The result is not passed on, so a caller cannot tell a reached fence from a timeout.
    glClientWaitSync(static_cast<GLsync>(fence), GL_SYNC_FLUSH_COMMANDS_BIT, timeoutNs);
}

void deleteFence(void* fence)
{
    glDeleteSync(static_cast<GLsync>(fence));
}

} // namespace gldriver
