#pragma once

#include "foundation/LuaObject.h"
#include "foundation/stdext/types.h"
#include "graphics/GraphicsDeclarations.h"
#include "graphics/Shader.h"

#include <array>
#include <string>
#include <vector>

class Color;
class Matrix3;

// A linked program of the graphics library with a table of uniform locations indexed by the
// caller's own uniform numbers. It links at its first bind after a shader was added. All
// programs share one record of the program in use, so binding the one in use costs nothing.
class ShaderProgram : public LuaObject
{
public:
    enum { MaxUniforms = 30 };

    // Fatal when the driver cannot make one.
    ShaderProgram();
    ~ShaderProgram() override;
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // The program keeps the shader alive; it links again at the next bind.
    bool addShader(const ShaderPtr& shader);
    // A shader that does not compile is logged with what the compiler said and left out.
    bool addShaderFromSourceCode(Shader::ShaderType shaderType, const std::string& sourceCode);
    bool addShaderFromSourceFile(Shader::ShaderType shaderType, const std::string& sourceFile);
    // A failure is logged with the linker's own words, at every try.
    virtual bool link();
    // False when it does not link: then it is not used.
    bool bind();
    // No program in use.
    static void release();
    // what the linker said, empty when it said nothing
    std::string log() const;

    // Takes effect at the next link.
    void bindAttributeLocation(int location, const char* name);
    // An index outside the table is refused with an error.
    void bindUniformLocation(int uniformIndex, const char* name);
    // -1 when never looked up, absent from the program, or outside the table.
    int getUniformLocation(int uniformIndex) const;

    // To the location at the table index, of this program, which the caller has bound.
    void setUniformValue(int uniformIndex, int value);
    void setUniformValue(int uniformIndex, float value);
    void setUniformValue(int uniformIndex, const Color& color);
    void setUniformValue(int uniformIndex, const Matrix3& matrix);
    void setUniformValue(int uniformIndex, float x, float y);
    // To the uniform of that name, looked up at every call; nothing for a name the program lacks.
    void setUniformByName(const char* name, float value);
    void setUniformByName(const char* name, float x, float y);
    void setUniformByName(const char* name, float x, float y, float z, float w);

    bool isLinked() const { return m_linked; }
    uint32 getProgramId() const { return m_programId; }
    // the program in use, 0 for none
    static uint32 getCurrentProgram() { return m_currentProgram; }

protected:
    bool m_linked = false;
    uint32 m_programId = 0;
    std::vector<ShaderPtr> m_shaders;
    std::array<int, MaxUniforms> m_uniformLocations;

private:
    // false, after an error naming the operation, for an index outside the table
    static bool inTable(int uniformIndex, const char* operation);
    template <class Compile> bool addCompiledShader(Shader::ShaderType shaderType, Compile&& compile);
    template <class Upload> void upload(int uniformIndex, const char* operation, Upload&& upload);

    static uint32 m_currentProgram;
};
