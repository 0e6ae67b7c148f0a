#pragma once

#include "graphics/GraphicsDeclarations.h"
#include "graphics/PainterShaderProgram.h"

#include <string>
#include <unordered_map>

// The game's shader programs: a default item and a default map program of the painter's own
// pieces, and the programs scripts make by name from fragment files or text (map programs,
// item programs, the creatures' visuals). Every one is a painter program, so it gets the
// painter's uniforms; item and map programs get the game's in slots of their own. Without shader
// support nothing is made. Main thread only, between g_graphics.init and its terminate.
class ShaderManager
{
public:
    // after the painter's uniforms in the programs' location tables
    enum {
        ItemIdUniform = PainterShaderProgram::TransformMatrixUniform + 1,
        MapCenterCoordUniform,
        MapGlobalCoordUniform,
        MapZoomUniform
    };

    void init();
    void terminate();

    // An empty program stored under the name (replacing one there); without shader support
    // logged and null.
    PainterShaderProgramPtr createShader(const std::string& name);
    // The painter's vertex pieces with the fragment file ("frag" added when it has no
    // extension) or text; compile and link failures are logged and give null, the program
    // staying stored unlinked.
    PainterShaderProgramPtr createFragmentShader(const std::string& name, std::string file);
    PainterShaderProgramPtr createFragmentShaderFromCode(const std::string& name, const std::string& code);
    // The same, with the item's or the map's uniforms bound.
    PainterShaderProgramPtr createItemShader(const std::string& name, const std::string& file);
    PainterShaderProgramPtr createMapShader(const std::string& name, const std::string& file);

    // null without shader support
    const PainterShaderProgramPtr& getDefaultItemShader() const { return m_defaultItemShader; }
    const PainterShaderProgramPtr& getDefaultMapShader() const { return m_defaultMapShader; }
    PainterShaderProgramPtr getShader(const std::string& name) const;

    // Nothing for a null program.
    static void setupItemShader(const PainterShaderProgramPtr& shader);
    static void setupMapShader(const PainterShaderProgramPtr& shader);

private:
    // the vertex pieces, then what addFragment adds; file names the fragment's file in the
    // messages, empty for a text
    template <class AddFragment>
    PainterShaderProgramPtr createFromFragment(const std::string& name, const std::string& file,
                                               AddFragment addFragment);

    PainterShaderProgramPtr m_defaultItemShader;
    PainterShaderProgramPtr m_defaultMapShader;
    std::unordered_map<std::string, PainterShaderProgramPtr> m_shaders;
};

extern ShaderManager g_shaders;
