#pragma once

#include "foundation/Color.h"
#include "foundation/Matrix.h"
#include "foundation/Size.h"
#include "graphics/ShaderProgram.h"

#include <string>
#include <vector>

// The program type the shader painter draws with: eleven standard uniforms, the vertex and
// texel attributes at 0 and 1 (and a vertex colour at 2 where a program has one), up to three extra textures on units 1
// to 3 and a time value. It remembers what it last uploaded, so its setters cost OpenGL calls only for changes.
class PainterShaderProgram : public ShaderProgram
{
public:
    // the uniform numbers of the location table
    enum {
        ProjectionMatrixUniform = 0,
        TextureMatrixUniform = 1,
        ColorUniform = 2,
        OpacityUniform = 3,
        TimeUniform = 4,
        Tex0Uniform = 5,
        Tex1Uniform = 6,
        Tex2Uniform = 7,
        Tex3Uniform = 8,
        ResolutionUniform = 9,
        TransformMatrixUniform = 10
    };
    enum { VertexAttr = 0, TexCoordAttr = 1, ColorAttr = 2 };
    enum { MaxMultiTextures = 3 };

    PainterShaderProgram();
    // no painter goes on drawing with it
    ~PainterShaderProgram() override;

    // The time restarts; the attributes get their locations, the uniforms theirs and their values.
    bool link() override;
    virtual void setupUniforms();

    void setTransformMatrix(const Matrix3& transformMatrix);
    void setProjectionMatrix(const Matrix3& projectionMatrix);
    void setTextureMatrix(const Matrix3& textureMatrix);
    // compared as 8-bit channels
    void setColor(const Color& color);
    void setOpacity(float opacity);
    void setResolution(const Size& resolution);
    // the seconds of g_clock since the last link
    void updateTime();

    // Smooth and repeating, on the next free unit; a fourth is refused with an error.
    void addMultiTexture(const std::string& file);
    // Units 1 up; the painter's unit 0 stays the active one.
    void bindMultiTextures();

    const std::vector<TexturePtr>& getMultiTextures() const { return m_multiTextures; }

private:
    // binds, uploads, stores: only a changed value, and only when the program can be used
    template <class T> void updateUniform(T& stored, const T& value, int uniformIndex);

    float m_startTime = 0;
    Color m_color = Color::white;
    float m_opacity = 1.0f;
    Matrix3 m_transformMatrix;
    Matrix3 m_projectionMatrix;
    Matrix3 m_textureMatrix;
    Size m_resolution;
    float m_time = 0;
    std::vector<TexturePtr> m_multiTextures;
};
