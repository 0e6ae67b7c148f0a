/*
 * Creates, compiles and deletes one GL shader object, with source files read through g_resources
 * and sent down the same compile path as strings.
 */
#include "graphics/Shader.h"

#include "foundation/Logger.h"
#include "foundation/ResourceManager.h"
#include "foundation/stdext/exception.h"
#include "foundation/stdext/format.h"
#include "graphics/Graphics.h"
#include "graphics/GraphicsDriver.h"

Shader::Shader(ShaderType type) : m_shaderType(type)
{
    m_shaderId = graphicsdriver::createShader(type == FragmentShader);
    if (m_shaderId == 0) g_logger.fatal("Unable to create GL shader");
}

Shader::~Shader()
{
    // after terminate the context may be gone, and its shaders with it
    if (g_graphics.ok() && m_shaderId != 0) graphicsdriver::deleteShader(m_shaderId);
}

bool Shader::compileSourceCode(const std::string& sourceCode)
{
    static const std::string precisionDefines = "#define lowp\n#define mediump\n#define highp\n";
    return graphicsdriver::compileShader(m_shaderId, precisionDefines + sourceCode);
}

bool Shader::compileSourceFile(const std::string& sourceFile)
{
    try {
        // A failed read never reaches the compiler, so log() has nothing to tell about it.
        return compileSourceCode(g_resources.readFileContents(sourceFile));
    } catch (const stdext::exception& e) {
        g_logger.error(stdext::format("unable to load shader source form file '%s': %s", sourceFile, e.what()));
        return false;
    }
}

std::string Shader::log() const
{
    return graphicsdriver::shaderLog(m_shaderId);
}
