/*
 * Wraps OpenGL calls in plain functions that take and return integers, strings and void pointers
 * instead of GL types. They act on the current context and largely on what is bound there: the
 * texture functions work on the texture bound to GL_TEXTURE_2D, the attachment on the bound
 * framebuffer. loadEntryPoints has to succeed before functions that go through GLEW's pointers are
 * called.
 */
#include "graphics/GraphicsDriver.h"

#include <GL/glew.h>

#include <cstring>

namespace graphicsdriver
{

namespace
{

std::string glString(GLenum name)
{
    // glGetString gives null on an error, and a std::string must not be built from null.
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : "";
}

int glInteger(GLenum name)
{
    // A failed query leaves the variable alone, so the result is then 0.
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// One new name of a glGen* call.
template <class Generate> uint32 generated(Generate&& generate)
{
    GLuint name = 0;
    generate(1, &name);
    return name;
}

// The glDelete* calls want an array, so the one name is wrapped in one; they ignore the name 0.
template <class Delete> void deleted(Delete&& remove, uint32 name)
{
    const GLuint names[1] = {name};
    remove(1, names);
}

// Whether a shader or program reports GL_TRUE for what is asked.
template <class Get> bool isTrue(Get&& get, uint32 object, GLenum what)
{
    // Starts as GL_FALSE so that a query that fails counts as a no.
    GLint value = GL_FALSE;
    get(object, what, &value);
    return value == GL_TRUE;
}

// An info log of the length the driver gives, its terminating zero included; empty below 2.
template <class Length, class Read> std::string infoLog(uint32 object, Length&& length, Read&& read)
{
    GLint size = 0;
    length(object, GL_INFO_LOG_LENGTH, &size);
    if (size <= 1) return "";
    std::string text(size_t(size), '\0');
    read(object, size - 1, nullptr, text.data());
    text.resize(std::strlen(text.c_str()));
    return text;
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

// Returns an empty string on success and a reason otherwise. GLEW looks the functions up through
// the current context, so there must be one by now.
std::string loadEntryPoints()
{
    const GLenum result = glewInit();
    if (result == GLEW_OK) return "";
    const GLubyte* error = glewGetErrorString(result);
    return error ? reinterpret_cast<const char*>(error) : "unknown error";
}

// glewInit fills the GLEW_* flags, so this is of use only after loadEntryPoints.
DriverFeatures readFeatures()
{
    DriverFeatures features;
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
    // Sync objects became core in OpenGL 3.2, so either flag is enough for the fence functions.
    features.sync = GLEW_ARB_sync || GLEW_VERSION_3_2;
    return features;
}

// Points GLEW's core names at the EXT functions, so that the framebuffer functions below and
// generateMipmap work unchanged on a driver with the EXT extension alone. The pointers are copied
// as they are now, so they must be loaded first.
void useExtFramebufferEntryPoints()
{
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
    return generated(glGenTextures);
}

void deleteTexture(uint32 texture)
{
    deleted(glDeleteTextures, texture);
}

void bindTexture(uint32 texture)
{
    glBindTexture(GL_TEXTURE_2D, texture);
}

void defineTexture(int level, const Size& glSize, int bpp, const uint8* pixels, bool compress)
{
    static const GLenum formats[] = {GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_RGB, GL_RGBA};
    // The bytes per pixel pick the upload format: 3 takes formats[2], GL_RGB. Anything outside 1
    // to 4 is read as GL_RGBA, 4 bytes a pixel.
    const GLenum format = bpp >= 1 && bpp <= 4 ? formats[bpp - 1] : GL_RGBA;
    // rows of 1- and 3-byte pixels are not 4-byte aligned
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, level, compress ? GL_COMPRESSED_RGBA : GL_RGBA, glSize.width(), glSize.height(), 0,
                 format, GL_UNSIGNED_BYTE, pixels);
}

void defineDrawingTexture(const Size& glSize)
{
    // Null pixels only reserve the storage; its content is undefined until something is drawn or
    // cleared into it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, glSize.width(), glSize.height(), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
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
    // Only the minifying filter has mipmap modes. With one of them the texture needs its whole
    // chain of levels, or it is incomplete and can't be sampled.
    if (mipmaps) minFilter = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
}

void generateMipmap()
{
    glGenerateMipmap(GL_TEXTURE_2D);
}

void copyScreenToTexture(const Rect& rect)
{
    // OpenGL counts y from the bottom of the framebuffer, so the lowest row becomes the texture's
    // first. The bound texture must already have storage for the whole rect.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, rect.left(), rect.top(), rect.width(), rect.height());
}

void* insertFence()
{
    // Signals once the GPU has finished the commands issued before it. The caller owns the fence
    // and gives it back through deleteFence.
    return glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

void waitFence(void* fence, uint64 timeoutNs)
{
    // Without the flush bit the fence could still sit in the unsent commands, and the wait would
    // run to its timeout.
    glClientWaitSync(static_cast<GLsync>(fence), GL_SYNC_FLUSH_COMMANDS_BIT, timeoutNs);
}

void deleteFence(void* fence)
{
    glDeleteSync(static_cast<GLsync>(fence));
}

void updateTexture(int x, int y, const Size& size, const uint8* pixels)
{
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The pixels are 4-byte RGBA whatever format the texture was defined from, and the area has to
    // lie inside level 0.
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, size.width(), size.height(), GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

void readTexture(uint8* pixels)
{
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Writes 4 bytes for each texel of level 0, so a 64 x 32 texture needs a buffer of 8192 bytes.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

void bindTextureToUnit(int unit, uint32 texture)
{
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, texture);
    // Unit 0 becomes active again because the other texture functions work on the active unit.
    glActiveTexture(GL_TEXTURE0);
}

uint32 createShader(bool fragment)
{
    return glCreateShader(fragment ? GL_FRAGMENT_SHADER : GL_VERTEX_SHADER);
}

void deleteShader(uint32 shader)
{
    glDeleteShader(shader);
}

bool compileShader(uint32 shader, const std::string& source)
{
    const GLchar* text = source.c_str();
    // The null length array tells OpenGL that the source ends at its terminating zero.
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    return isTrue(glGetShaderiv, shader, GL_COMPILE_STATUS);
}

std::string shaderLog(uint32 shader)
{
    return infoLog(shader, glGetShaderiv, glGetShaderInfoLog);
}

uint32 createProgram()
{
    return glCreateProgram();
}

void deleteProgram(uint32 program)
{
    glDeleteProgram(program);
}

void attachShader(uint32 program, uint32 shader)
{
    glAttachShader(program, shader);
}

bool linkProgram(uint32 program)
{
    glLinkProgram(program);
    return isTrue(glGetProgramiv, program, GL_LINK_STATUS);
}

std::string programLog(uint32 program)
{
    return infoLog(program, glGetProgramiv, glGetProgramInfoLog);
}

void useProgram(uint32 program)
{
    glUseProgram(program);
}

void bindAttributeLocation(uint32 program, int location, const char* name)
{
    // Takes effect when the program is linked, so it has to come before linkProgram.
    glBindAttribLocation(program, GLuint(location), name);
}

int uniformLocation(uint32 program, const char* name)
{
    // Gives -1 for a name that is no active uniform of the linked program; the setUniform
    // functions then do nothing, as OpenGL ignores location -1.
    return glGetUniformLocation(program, name);
}

void setUniform(int location, int value)
{
    // Uniforms are set in the program in use, so useProgram comes first.
    glUniform1i(location, value);
}

void setUniform(int location, float value)
{
    glUniform1f(location, value);
}

void setUniform(int location, float x, float y)
{
    glUniform2f(location, x, y);
}

void setUniform(int location, float r, float g, float b, float a)
{
    glUniform4f(location, r, g, b, a);
}

void setUniformMatrix3(int location, const float* values)
{
    // GL_FALSE means the nine values are taken column by column.
    glUniformMatrix3fv(location, 1, GL_FALSE, values);
}

uint32 createFramebuffer()
{
    return generated(glGenFramebuffers);
}

void deleteFramebuffer(uint32 framebuffer)
{
    deleted(glDeleteFramebuffers, framebuffer);
}

void bindFramebuffer(uint32 framebuffer)
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

bool attachFramebufferTexture(uint32 texture)
{
    // Needs a created framebuffer to be bound, since the default one, name 0, accepts no
    // attachment.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

} // namespace graphicsdriver
