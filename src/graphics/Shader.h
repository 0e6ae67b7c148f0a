#pragma once

#include "foundation/stdext/shared_object.h"
#include "foundation/stdext/types.h"
#include "graphics/GraphicsDeclarations.h"

#include <string>

// One compiled vertex or fragment shader of the graphics library. The precision words of GLSL ES
// (lowp, mediump, highp) compile on the desktop too: they are defined away in front of every
// source.
class Shader : public stdext::shared_object
{
public:
    enum ShaderType { VertexShader = 0, FragmentShader = 1 };

    // Fatal when the driver cannot make one.
    explicit Shader(ShaderType type);
    ~Shader() override;
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    bool compileSourceCode(const std::string& sourceCode);
    // Read through the resources; a file that cannot be read is logged and gives false.
    bool compileSourceFile(const std::string& sourceFile);
    // what the compiler said, empty when it said nothing
    std::string log() const;

    uint32 getShaderId() const { return m_shaderId; }
    ShaderType getShaderType() const { return m_shaderType; }

private:
    uint32 m_shaderId = 0;
    ShaderType m_shaderType;
};
