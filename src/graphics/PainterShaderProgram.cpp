/*
 * Links a program with fixed attribute slots and keeps a copy of its standard uniforms, so that a
 * setter touches OpenGL only when a value differs. link() fixes the attributes, links, then has
 * setupUniforms look up the locations and upload the copies, which makes both sides agree. From
 * then on the setters go through updateUniform, which binds, uploads and stores. Extra textures
 * are collected by addMultiTexture and put on their units by bindMultiTextures.
 */
#include "graphics/PainterShaderProgram.h"

#include "foundation/Clock.h"
#include "foundation/Logger.h"
#include "graphics/Graphics.h"
#include "graphics/GraphicsDriver.h"
#include "graphics/Texture.h"
#include "graphics/TextureManager.h"

#include <type_traits>

PainterShaderProgram::PainterShaderProgram() : m_startTime(g_clock.seconds()) {}

PainterShaderProgram::~PainterShaderProgram()
{
    // A painter holds the program as a bare pointer, so it must be dropped before the base
    // destructor deletes the GL program.
    g_graphics.forgetShaderProgram(this);
}

bool PainterShaderProgram::link()
{
    m_startTime = g_clock.seconds();
    // OpenGL applies attribute locations at link time, so these calls come before
    // ShaderProgram::link.
    bindAttributeLocation(VertexAttr, "a_Vertex");
    bindAttributeLocation(TexCoordAttr, "a_TexCoord");
    bindAttributeLocation(ColorAttr, "a_Color");
    if (!ShaderProgram::link()) return false;
    bind();
    setupUniforms();
    release();
    return true;
}

void PainterShaderProgram::setupUniforms()
{
    bindUniformLocation(TransformMatrixUniform, "u_TransformMatrix");
    bindUniformLocation(ProjectionMatrixUniform, "u_ProjectionMatrix");
    bindUniformLocation(TextureMatrixUniform, "u_TextureMatrix");
    bindUniformLocation(ColorUniform, "u_Color");
    bindUniformLocation(OpacityUniform, "u_Opacity");
    bindUniformLocation(TimeUniform, "u_Time");
    bindUniformLocation(Tex0Uniform, "u_Tex0");
    bindUniformLocation(Tex1Uniform, "u_Tex1");
    bindUniformLocation(Tex2Uniform, "u_Tex2");
    bindUniformLocation(Tex3Uniform, "u_Tex3");
    bindUniformLocation(ResolutionUniform, "u_Resolution");

    // A fresh link zeroes the uniforms; without these uploads updateUniform would compare against
    // values the program does not hold.
    setUniformValue(TransformMatrixUniform, m_transformMatrix);
    setUniformValue(ProjectionMatrixUniform, m_projectionMatrix);
    setUniformValue(TextureMatrixUniform, m_textureMatrix);
    setUniformValue(ColorUniform, m_color);
    setUniformValue(OpacityUniform, m_opacity);
    setUniformValue(TimeUniform, m_time);
    // Unit 0 is the painter's texture, 1 to 3 the extra ones: unit 3 goes to uniform 5 + 3 = 8,
    // Tex3Uniform.
    for (int unit = 0; unit <= MaxMultiTextures; ++unit)
        setUniformValue(Tex0Uniform + unit, unit);
    setUniformValue(ResolutionUniform, float(m_resolution.width()), float(m_resolution.height()));
}

template <class T> void PainterShaderProgram::updateUniform(T& stored, const T& value, int uniformIndex)
{
    // With 1.0 stored, setOpacity(1.0) ends here without binding, while 0.5 is uploaded and
    // stored. A failed bind leaves the old value stored, so the next call tries again.
    if (stored == value || !bind()) return;
    if constexpr (std::is_same_v<T, Size>)
        setUniformValue(uniformIndex, float(value.width()), float(value.height()));
    else
        setUniformValue(uniformIndex, value);
    stored = value;
}

void PainterShaderProgram::setTransformMatrix(const Matrix3& transformMatrix)
{
    updateUniform(m_transformMatrix, transformMatrix, TransformMatrixUniform);
}

void PainterShaderProgram::setProjectionMatrix(const Matrix3& projectionMatrix)
{
    updateUniform(m_projectionMatrix, projectionMatrix, ProjectionMatrixUniform);
}

void PainterShaderProgram::setTextureMatrix(const Matrix3& textureMatrix)
{
    updateUniform(m_textureMatrix, textureMatrix, TextureMatrixUniform);
}

void PainterShaderProgram::setColor(const Color& color)
{
    updateUniform(m_color, color, ColorUniform);
}

void PainterShaderProgram::setOpacity(float opacity)
{
    updateUniform(m_opacity, opacity, OpacityUniform);
}

void PainterShaderProgram::setResolution(const Size& resolution)
{
    updateUniform(m_resolution, resolution, ResolutionUniform);
}

void PainterShaderProgram::updateTime()
{
    updateUniform(m_time, g_clock.seconds() - m_startTime, TimeUniform);
}

void PainterShaderProgram::addMultiTexture(const std::string& file)
{
    if (m_multiTextures.size() >= MaxMultiTextures) {
        g_logger.error("cannot add more multi textures to shader, the max is 3");
        return;
    }
    TexturePtr texture = g_textures.getTexture(file);
    if (!texture) return;
    // a file that did not load gives the shared empty texture, whose settings stay as they are;
    // it still takes its unit, so the next texture lands where the program expects it
    if (texture->getId() != 0) {
        texture->setSmooth(true);
        texture->setRepeat(true);
    }
    // The position decides the unit: index 0 goes to unit 1, index 2 to unit 3.
    m_multiTextures.push_back(texture);
}

void PainterShaderProgram::bindMultiTextures()
{
    for (size_t i = 0; i < m_multiTextures.size(); ++i)
        graphicsdriver::bindTextureToUnit(int(i) + 1, m_multiTextures[i]->getId());
}
