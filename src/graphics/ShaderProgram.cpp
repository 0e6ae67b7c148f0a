/*
 * Collects compiled shaders into one GL program, links it on demand and feeds its uniforms through
 * a table of locations. Adding a shader clears m_linked, and the next bind that has to switch
 * programs links again. m_currentProgram is shared by all programs and mirrors what OpenGL has in
 * use, which lets bind skip redundant switches. Uniform uploads go to the program in use, so the
 * setters count on an earlier bind.
 */
#include "graphics/ShaderProgram.h"

#include "foundation/Color.h"
#include "foundation/Logger.h"
#include "foundation/Matrix.h"
#include "foundation/stdext/format.h"
#include "graphics/Graphics.h"
#include "graphics/GraphicsDriver.h"

// 0 stands for no program. The skip in bind holds only while programs are switched through bind
// and release.
uint32 ShaderProgram::m_currentProgram = 0;

ShaderProgram::ShaderProgram()
{
    // -1 is the location OpenGL silently ignores, so an upload to an index not yet looked up does
    // nothing.
    m_uniformLocations.fill(-1);
    m_programId = graphicsdriver::createProgram();
    if (m_programId == 0) g_logger.fatal("Unable to create GL shader program");
}

ShaderProgram::~ShaderProgram()
{
    // a later program may get this name: it must not look as if it were in use already
    if (m_currentProgram == m_programId && m_programId != 0) {
        m_currentProgram = 0;
        // OpenGL puts off deleting a program that is in use, so it is taken out of use first.
        if (g_graphics.ok()) graphicsdriver::useProgram(0);
    }
    // after terminate the context may be gone, and its programs with it
    if (g_graphics.ok() && m_programId != 0) graphicsdriver::deleteProgram(m_programId);
}

bool ShaderProgram::addShader(const ShaderPtr& shader)
{
    graphicsdriver::attachShader(m_programId, shader->getShaderId());
    // The reference keeps the shader object alive as long as the program.
    m_shaders.push_back(shader);
    m_linked = false;
    return true;
}

template <class Compile> bool ShaderProgram::addCompiledShader(Shader::ShaderType shaderType, Compile&& compile)
{
    ShaderPtr shader(new Shader(shaderType));
    if (!compile(*shader)) {
        g_logger.error(stdext::format("failed to compile shader: %s", shader->log()));
        return false;
    }
    return addShader(shader);
}

bool ShaderProgram::addShaderFromSourceCode(Shader::ShaderType shaderType, const std::string& sourceCode)
{
    return addCompiledShader(shaderType, [&](Shader& shader) { return shader.compileSourceCode(sourceCode); });
}

bool ShaderProgram::addShaderFromSourceFile(Shader::ShaderType shaderType, const std::string& sourceFile)
{
    return addCompiledShader(shaderType, [&](Shader& shader) { return shader.compileSourceFile(sourceFile); });
}

bool ShaderProgram::link()
{
    if (m_linked) return true;
    m_linked = graphicsdriver::linkProgram(m_programId);
    // m_linked stays false after a failure, so a later bind tries the link and warns again.
    if (!m_linked) g_logger.logWithTraceback(Fw::LogWarning, log(), __PRETTY_FUNCTION__);
    return m_linked;
}

bool ShaderProgram::bind()
{
    if (m_currentProgram == m_programId) return true;
    // link is virtual: PainterShaderProgram's version calls bind itself, which does not link a
    // second time because m_linked is true by then. It ends with a release that leaves no program
    // in use, hence the useProgram below.
    if (!m_linked && !link()) return false;
    graphicsdriver::useProgram(m_programId);
    m_currentProgram = m_programId;
    return true;
}

void ShaderProgram::release()
{
    // Whichever program is current is released, even when it is not this one.
    if (m_currentProgram == 0) return;
    m_currentProgram = 0;
    graphicsdriver::useProgram(0);
}

std::string ShaderProgram::log() const
{
    return graphicsdriver::programLog(m_programId);
}

void ShaderProgram::bindAttributeLocation(int location, const char* name)
{
    // Takes effect at the next link, not on a program already linked.
    graphicsdriver::bindAttributeLocation(m_programId, location, name);
}

void ShaderProgram::bindUniformLocation(int uniformIndex, const char* name)
{
    // Needs a linked program; a name the program does not use gives -1.
    if (inTable(uniformIndex, __PRETTY_FUNCTION__))
        m_uniformLocations[size_t(uniformIndex)] = graphicsdriver::uniformLocation(m_programId, name);
}

int ShaderProgram::getUniformLocation(int uniformIndex) const
{
    return inTable(uniformIndex, __PRETTY_FUNCTION__) ? m_uniformLocations[size_t(uniformIndex)] : -1;
}

template <class Upload> void ShaderProgram::upload(int uniformIndex, const char* operation, Upload&& upload)
{
    // operation is the caller's signature, so the log entry for a bad index names the
    // setUniformValue overload that got it.
    if (inTable(uniformIndex, operation)) upload(m_uniformLocations[size_t(uniformIndex)]);
}

void ShaderProgram::setUniformValue(int uniformIndex, int value)
{
    upload(uniformIndex, __PRETTY_FUNCTION__, [&](int location) { graphicsdriver::setUniform(location, value); });
}

void ShaderProgram::setUniformValue(int uniformIndex, float value)
{
    upload(uniformIndex, __PRETTY_FUNCTION__, [&](int location) { graphicsdriver::setUniform(location, value); });
}

void ShaderProgram::setUniformValue(int uniformIndex, const Color& color)
{
    upload(uniformIndex, __PRETTY_FUNCTION__,
           [&](int location) { graphicsdriver::setUniform(location, color.rF(), color.gF(), color.bF(), color.aF()); });
}

void ShaderProgram::setUniformValue(int uniformIndex, const Matrix3& matrix)
{
    upload(uniformIndex, __PRETTY_FUNCTION__,
           [&](int location) { graphicsdriver::setUniformMatrix3(location, matrix.data()); });
}

void ShaderProgram::setUniformValue(int uniformIndex, float x, float y)
{
    upload(uniformIndex, __PRETTY_FUNCTION__, [&](int location) { graphicsdriver::setUniform(location, x, y); });
}

void ShaderProgram::setUniformByName(const char* name, float value)
{
    // Looked up by name at every call, outside the table and its range check; the program must be
    // bound.
    graphicsdriver::setUniform(graphicsdriver::uniformLocation(m_programId, name), value);
}

void ShaderProgram::setUniformByName(const char* name, float x, float y)
{
    graphicsdriver::setUniform(graphicsdriver::uniformLocation(m_programId, name), x, y);
}

void ShaderProgram::setUniformByName(const char* name, float x, float y, float z, float w)
{
    graphicsdriver::setUniform(graphicsdriver::uniformLocation(m_programId, name), x, y, z, w);
}

bool ShaderProgram::inTable(int uniformIndex, const char* operation)
{
    if (uniformIndex >= 0 && uniformIndex < MaxUniforms) return true;
    g_logger.logWithTraceback(
        Fw::LogError,
        stdext::format("uniform index %d is outside the location table of %d entries", uniformIndex, int(MaxUniforms)),
        operation);
    return false;
}
