/*
 * Builds painter programs from the shared vertex source and a fragment file or text, and keeps
 * them by name. The public fragment, item and map functions all go through createFromFragment,
 * which stores, compiles and links; the item and map variants then bind their extra uniforms. init
 * makes the two defaults the same way, so they are held both in their own members and in the
 * table.
 */
#include "game/assets/ShaderManager.h"

#include "foundation/Logger.h"
#include "foundation/ResourceManager.h"
#include "foundation/stdext/format.h"
#include "graphics/Graphics.h"
#include "graphics/PainterShaderSources.h"

ShaderManager g_shaders;

namespace
{

const std::string VertexSource = std::string(kVertexMainWithTexCoordsSource) + kVertexPositionSource;
const std::string DefaultFragmentSource = std::string(kFragmentMainSource) + kFragmentTextureSource;

// " from source file '%s'" and " from file '%s'" when the program came from a file
std::string fromFile(const char* words, const std::string& file)
{
    // The words must hold one %s for the file.
    return file.empty() ? std::string() : stdext::format(words, file);
}

} // namespace

void ShaderManager::init()
{
    // Without shader support both defaults stay null, and no error is logged for them.
    if (!g_graphics.canUseShaders()) return;
    // Also stored as "Item"; a later program of that name replaces the table's entry but not this
    // member.
    m_defaultItemShader = createFragmentShaderFromCode("Item", DefaultFragmentSource);
    setupItemShader(m_defaultItemShader);
    // the map uniforms stay unbound: the default map program ignores them
    m_defaultMapShader = createFragmentShaderFromCode("Map", DefaultFragmentSource);
    ShaderProgram::release();
}

void ShaderManager::terminate()
{
    // The table holds the default programs too, so they are let go only when both the members and
    // the table are cleared.
    m_defaultItemShader = nullptr;
    m_defaultMapShader = nullptr;
    m_shaders.clear();
}

PainterShaderProgramPtr ShaderManager::createShader(const std::string& name)
{
    if (!g_graphics.canUseShaders()) {
        g_logger.error(stdext::format("unable to create shader '%s', shaders are not supported", name));
        return nullptr;
    }
    PainterShaderProgramPtr shader(new PainterShaderProgram);
    // Stored before anything is compiled, so after a failed build getShader still finds the
    // program by name, unlinked.
    m_shaders[name] = shader;
    return shader;
}

// Both callers are in this source file, which is why the template can be defined here. addFragment
// receives the program after the vertex source and returns false when its fragment does not
// compile.
template <class AddFragment>
PainterShaderProgramPtr ShaderManager::createFromFragment(const std::string& name, const std::string& file,
                                                          AddFragment addFragment)
{
    PainterShaderProgramPtr shader = createShader(name);
    if (!shader) return nullptr;
    shader->addShaderFromSourceCode(Shader::VertexShader, VertexSource);
    if (!addFragment(*shader)) {
        g_logger.error(
            stdext::format("unable to load fragment shader '%s'%s", name, fromFile(" from source file '%s'", file)));
        return nullptr;
    }
    if (!shader->link()) {
        g_logger.error(stdext::format("unable to link shader '%s'%s", name, fromFile(" from file '%s'", file)));
        return nullptr;
    }
    m_shaders[name] = shader;
    return shader;
}

PainterShaderProgramPtr ShaderManager::createFragmentShader(const std::string& name, std::string file)
{
    // Resolved first, so the file is opened and named in the messages by its full name.
    file = g_resources.guessFilePath(file, "frag");
    return createFromFragment(name, file, [&](PainterShaderProgram& shader) {
        return shader.addShaderFromSourceFile(Shader::FragmentShader, file);
    });
}

PainterShaderProgramPtr ShaderManager::createFragmentShaderFromCode(const std::string& name, const std::string& code)
{
    return createFromFragment(name, std::string(), [&](PainterShaderProgram& shader) {
        return shader.addShaderFromSourceCode(Shader::FragmentShader, code);
    });
}

PainterShaderProgramPtr ShaderManager::createItemShader(const std::string& name, const std::string& file)
{
    // Null after a failure, which setupItemShader ignores, so the caller gets null as well.
    PainterShaderProgramPtr shader = createFragmentShader(name, file);
    setupItemShader(shader);
    return shader;
}

PainterShaderProgramPtr ShaderManager::createMapShader(const std::string& name, const std::string& file)
{
    PainterShaderProgramPtr shader = createFragmentShader(name, file);
    setupMapShader(shader);
    return shader;
}

PainterShaderProgramPtr ShaderManager::getShader(const std::string& name) const
{
    // A lookup with find adds no empty entry for an unknown name.
    const auto it = m_shaders.find(name);
    return it == m_shaders.end() ? nullptr : it->second;
}

// Uniform locations are known only once a program is linked, so link before calling this.
void ShaderManager::setupItemShader(const PainterShaderProgramPtr& shader)
{
    if (!shader) return;
    shader->bindUniformLocation(ItemIdUniform, "u_ItemId");
}

void ShaderManager::setupMapShader(const PainterShaderProgramPtr& shader)
{
    if (!shader) return;
    // These slots follow the item's: if the painter's last uniform were slot 9, the item id would
    // be 10 and these 11, 12 and 13.
    shader->bindUniformLocation(MapCenterCoordUniform, "u_MapCenterCoord");
    shader->bindUniformLocation(MapGlobalCoordUniform, "u_MapGlobalCoord");
    shader->bindUniformLocation(MapZoomUniform, "u_MapZoom");
}
