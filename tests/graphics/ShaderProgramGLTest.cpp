/*
 * Exercises ShaderProgram and PainterShaderProgram against a real driver. The usual path is to add
 * shader sources, link them, directly or through bind, and then set values that are uploaded as
 * uniforms. GLCallLog records the uniform uploads and the programs put in use, so tests can also
 * prove that a call was not made, while LogCapture collects the messages of failed compiles, links
 * and loads. The program in use is state shared by all programs, so the fixture releases it after
 * each test, and tests that count binds take care of where they start.
 */
#include "foundation/Clock.h"
#include "graphics/PainterShaderProgram.h"
#include "graphics/PainterShaderSources.h"
#include "graphics/Texture.h"
#include "graphics/gl/PainterOGL2.h"
#include "support/GLCallLog.h"
#include "support/GraphicsFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Shaders and programs on llvmpipe: compiling, linking, the location table, what reaches the
// driver and when.
namespace
{

using Lines = std::vector<std::string>;

// The main sources only declare calculatePosition and calculatePixel. The second half of each text
// defines them, and without it the program would not link.
const std::string solidVertex = std::string(kVertexMainSource) + kVertexPositionSource;
const std::string solidFragment = std::string(kFragmentMainSource) + kFragmentSolidColorSource;

class ShaderProgramOnX : public GraphicsFixture
{
protected:
    // One test moves g_clock forward, so it goes back to 0 for the next. The release puts program
    // 0 in use through an OpenGL call, so it comes before the base fixture's teardown.
    void TearDown() override
    {
        ShaderProgram::release();
        g_clock.update(0);
        GraphicsFixture::TearDown();
    }

    // a linked program of the solid colour sources
    static PainterShaderProgramPtr solidProgram()
    {
        PainterShaderProgramPtr program(new PainterShaderProgram);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // be used in a function that returns one.
        EXPECT_TRUE(program->addShaderFromSourceCode(Shader::VertexShader, solidVertex));
        EXPECT_TRUE(program->addShaderFromSourceCode(Shader::FragmentShader, solidFragment));
        EXPECT_TRUE(program->link());
        return program;
    }
};

// Written out as the lines they are, apart from the code's own form.
TEST_F(ShaderProgramOnX, BuiltInSourcesAreTheTextsTheGameBuildsOn)
{
    struct Case {
        const char* name;
        const char* source;
        const char* text;
    };
    // The comparison is exact, with indentation and line breaks included. Each raw string starts
    // with a line break right after the parenthesis, and that break is part of the expected text.
    const Case cases[] = {
        {"vertex main", kVertexMainSource, R"(
    highp vec4 calculatePosition();
    void main() {
        gl_Position = calculatePosition();
    }
)"},
        {"vertex main with texels", kVertexMainWithTexCoordsSource, R"(
    attribute highp vec2 a_TexCoord;
    uniform highp mat3 u_TextureMatrix;
    varying highp vec2 v_TexCoord;
    highp vec4 calculatePosition();
    void main()
    {
        gl_Position = calculatePosition();
        v_TexCoord = (u_TextureMatrix * vec3(a_TexCoord,1.0)).xy;
    }
)"},
        {"vertex position", kVertexPositionSource, R"(
    attribute highp vec2 a_Vertex;
    uniform highp mat3 u_TransformMatrix;
    uniform highp mat3 u_ProjectionMatrix;
    highp vec4 calculatePosition() {
        return vec4(u_ProjectionMatrix * u_TransformMatrix * vec3(a_Vertex.xy, 1.0), 1.0);
    }
)"},
        {"fragment main", kFragmentMainSource, R"(
    uniform lowp float u_Opacity;
    lowp vec4 calculatePixel();
    void main()
    {
        gl_FragColor = calculatePixel();
        gl_FragColor.a *= u_Opacity;
    }
)"},
        {"fragment texture", kFragmentTextureSource, R"(
    varying mediump vec2 v_TexCoord;
    uniform lowp vec4 u_Color;
    uniform sampler2D u_Tex0;
    lowp vec4 calculatePixel() {
        return texture2D(u_Tex0, v_TexCoord) * u_Color;
    }
)"},
        {"fragment solid colour", kFragmentSolidColorSource, R"(
    uniform lowp vec4 u_Color;
    lowp vec4 calculatePixel() {
        return u_Color;
    }
)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(c.source), c.text) << c.name;

    // and the painter's two programs, made of them, linked with their uniforms found
    auto* painter = static_cast<PainterOGL2*>(g_ogl2Painter);
    // Fatal, since the loop below reads both programs through this pointer.
    ASSERT_NE(painter, nullptr);
    for (const PainterShaderProgramPtr& program : {painter->getTexturedProgram(), painter->getSolidProgram()}) {
        EXPECT_TRUE(program->isLinked());
        for (int uniform : {PainterShaderProgram::ProjectionMatrixUniform, PainterShaderProgram::TransformMatrixUniform,
                            PainterShaderProgram::ColorUniform, PainterShaderProgram::OpacityUniform})
            EXPECT_NE(program->getUniformLocation(uniform), -1) << uniform;
        // not in these sources
        EXPECT_EQ(program->getUniformLocation(PainterShaderProgram::TimeUniform), -1);
        // A location of -1 is OpenGL's answer for a name that is no active uniform of the linked
        // program.
        EXPECT_EQ(program->getUniformLocation(PainterShaderProgram::Tex1Uniform), -1);
    }
    EXPECT_NE(painter->getTexturedProgram()->getUniformLocation(PainterShaderProgram::TextureMatrixUniform), -1);
    EXPECT_NE(painter->getTexturedProgram()->getUniformLocation(PainterShaderProgram::Tex0Uniform), -1);
    // The solid program samples nothing and has no texture coordinates to transform, so the matrix
    // found in the textured program must be absent here.
    EXPECT_EQ(painter->getSolidProgram()->getUniformLocation(PainterShaderProgram::TextureMatrixUniform), -1);
}

TEST_F(ShaderProgramOnX, PrecisionWordsCompileOnTheDesktop)
{
    LogCapture log;
    Shader shader(Shader::FragmentShader);
    // The source has no #version line, which on desktop OpenGL means GLSL 1.10, a language without
    // precision qualifiers.
    EXPECT_TRUE(shader.compileSourceCode("uniform lowp vec4 c;\n"
                                         "void main() {\n"
                                         "    mediump float x = 0.5;\n"
                                         "    highp float y = 2.0;\n"
                                         "    gl_FragColor = c * x * y;\n"
                                         "}\n"));
    // Read without a level, so a warning would fail the test as well as an error.
    EXPECT_EQ(log.texts(), Lines{});
}

TEST_F(ShaderProgramOnX, ShaderThatDoesNotCompileIsLoggedWithTheCompilersWordsAndLeftOut)
{
    LogCapture log;
    PainterShaderProgramPtr program(new PainterShaderProgram);
    EXPECT_FALSE(program->addShaderFromSourceCode(Shader::FragmentShader, "void main() { gl_FragColor = nonsense; }"));
    const Lines errors = log.texts(Fw::LogError);
    ASSERT_EQ(errors.size(), 1u);
    const std::string prefix = "ERROR: failed to compile shader: ";
    // rfind with position 0 can match only at the start, so this is a prefix test. What follows
    // the prefix is the driver's own wording, of which only the offending identifier is expected.
    ASSERT_EQ(errors[0].rfind(prefix, 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find("nonsense"), std::string::npos) << errors[0];

    // the program lacks it: a vertex shader alone still links
    EXPECT_TRUE(program->addShaderFromSourceCode(Shader::VertexShader, solidVertex));
    // Had the broken fragment shader been attached, this link would fail.
    EXPECT_TRUE(program->link());
}

TEST_F(ShaderProgramOnX, FailedLinkIsLoggedWithTheProgramsOwnWordsAtEveryBind)
{
    PainterShaderProgramPtr program(new PainterShaderProgram);
    // main calls a function no shader defines
    ASSERT_TRUE(program->addShaderFromSourceCode(Shader::VertexShader, kVertexMainSource));
    LogCapture log;
    // The source compiles, because it declares the function it calls; only the link notices that
    // the body is missing. The failure is not remembered, so the second bind tries again and logs
    // again, which makes the two warnings counted below.
    EXPECT_FALSE(program->bind());
    EXPECT_FALSE(program->bind());
    EXPECT_FALSE(program->isLinked());
    // A failed bind must not put the broken program in use, so the current one stays 0.
    EXPECT_EQ(ShaderProgram::getCurrentProgram(), 0u);

    const std::string programLog = program->log();
    ASSERT_FALSE(programLog.empty());
    const Lines warnings = log.texts(Fw::LogWarning);
    ASSERT_EQ(warnings.size(), 2u);
    for (const std::string& warning : warnings)
        EXPECT_EQ(warning, "WARNING: " + programLog + "\nat:\n\t[C++]: ShaderProgram::link");
}

TEST_F(ShaderProgramOnX, SourceFilesComeThroughTheResources)
{
    dir.write("shaders/solid.frag", solidFragment);
    dir.write("shaders/solid.vert", solidVertex);
    PainterShaderProgramPtr program(new PainterShaderProgram);
    EXPECT_TRUE(program->addShaderFromSourceFile(Shader::VertexShader, "/shaders/solid.vert"));
    EXPECT_TRUE(program->addShaderFromSourceFile(Shader::FragmentShader, "/shaders/solid.frag"));
    EXPECT_TRUE(program->link());

    // Capturing starts after the two good loads, so the errors below belong to the missing file
    // alone.
    LogCapture log;
    EXPECT_FALSE(program->addShaderFromSourceFile(Shader::FragmentShader, "/shaders/missing.frag"));
    const Lines errors = log.texts(Fw::LogError);
    ASSERT_FALSE(errors.empty());
    const std::string prefix = "ERROR: unable to load shader source form file '/shaders/missing.frag': ";
    EXPECT_EQ(errors[0].rfind(prefix, 0), 0u) << errors[0];
    // Some reason must follow the prefix, but its wording is left open.
    EXPECT_GT(errors[0].size(), prefix.size());
    // a shader added or not, the program stays linked
    EXPECT_TRUE(program->isLinked());
}

TEST_F(ShaderProgramOnX, ThreeMultiTexturesAtMostOnUnitsOneToThree)
{
    std::vector<GLuint> names;
    // All four files exist and decode, so the refusal of the last one can come only from the limit
    // and not from a failed load.
    for (const char* file : {"a.png", "b.png", "c.png", "d.png"})
        dir.write(file, png(2, 2, [](uint32, uint32) { return Rgba{10, 20, 30, 255}; }));
    PainterShaderProgramPtr program = solidProgram();
    LogCapture log;
    for (const char* file : {"/a.png", "/b.png", "/c.png", "/d.png"})
        program->addMultiTexture(file);
    EXPECT_EQ(log.texts(Fw::LogError), Lines{"ERROR: cannot add more multi textures to shader, the max is 3"});
    ASSERT_EQ(program->getMultiTextures().size(), 3u);
    for (const TexturePtr& texture : program->getMultiTextures()) {
        EXPECT_TRUE(texture->isSmooth());
        EXPECT_TRUE(texture->isRepeat());
    }

    program->bindMultiTextures();
    for (int unit = 1; unit <= 3; ++unit) {
        // The binding query answers for the active unit, so each unit is selected first. Texture i
        // of the list sits on unit i + 1: unit 2 must hold element 1.
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(GLuint(bound), program->getMultiTextures()[size_t(unit - 1)]->getId()) << unit;
    }
    glActiveTexture(GL_TEXTURE0);
    // the painters' unit is the active one again
    program->bindMultiTextures();
    // The call above has to visit units 1 to 3, so unit 0 is active here only if it switches back
    // at the end.
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0);
}

TEST_F(ShaderProgramOnX, UniformIndexOutsideTheTableIsRefused)
{
    PainterShaderProgramPtr program = solidProgram();
    // Bound before the call log exists, so whatever it records comes from the refused calls.
    ASSERT_TRUE(program->bind());
    LogCapture log;
    GLCallLog calls;
    // Valid indices run from 0 to 29, so 30 is the first one past the end. Each of the three calls
    // must log its own error; the lookup answers -1 and the setter uploads nothing.
    program->bindUniformLocation(30, "u_Color");
    EXPECT_EQ(program->getUniformLocation(-1), -1);
    program->setUniformValue(ShaderProgram::MaxUniforms, 1.0f);
    EXPECT_EQ(calls.uploads, Lines{});
    EXPECT_EQ(log.texts(Fw::LogError),
              (Lines{"ERROR: uniform index 30 is outside the location table of 30 entries\nat:\n\t[C++]: "
                     "ShaderProgram::bindUniformLocation",
                     "ERROR: uniform index -1 is outside the location table of 30 entries\nat:\n\t[C++]: "
                     "ShaderProgram::getUniformLocation",
                     "ERROR: uniform index 30 is outside the location table of 30 entries\nat:\n\t[C++]: "
                     "ShaderProgram::setUniformValue"}));

    // the last entry is a place of its own
    program->bindUniformLocation(29, "u_Color");
    // Two indices bound to the same uniform name must give the same location.
    EXPECT_EQ(program->getUniformLocation(29), program->getUniformLocation(PainterShaderProgram::ColorUniform));
}

TEST_F(ShaderProgramOnX, SettersUploadOnlyWhatChanged)
{
    PainterShaderProgramPtr program = solidProgram();
    // Created after the program is linked, so only the setters are recorded. Setting a value the
    // program already holds must neither upload nor bind.
    GLCallLog calls;
    // a fresh program holds white, opacity 1, identity matrices
    program->setColor(Color::white);
    program->setOpacity(1.0f);
    program->setTransformMatrix(Matrix3());
    program->updateTime();
    EXPECT_EQ(calls.uploads, Lines{});
    EXPECT_EQ(calls.programs, std::vector<GLuint>{});

    // Eight calls follow and five upload: the near-red colour, the repeated resolution and the
    // second updateTime change nothing. The solid sources have no time or resolution uniform, yet
    // those uploads are still made; OpenGL ignores an upload to location -1.
    program->setColor(Color::red);
    // a change below 1/255
    program->setColor(Color(1.0f, 0.003f, 0.0f, 1.0f));
    program->setOpacity(0.5f);
    program->setResolution(Size(64, 32));
    program->setResolution(Size(64, 32));
    program->setProjectionMatrix(Matrix3(2, 0, 0, 0, 2, 0, 0, 0, 1));
    // The clock counts in microseconds, so this is one second later. Without the step updateTime
    // would find the same time and upload nothing.
    g_clock.update(g_clock.micros() + 1000000);
    program->updateTime();
    program->updateTime();
    EXPECT_EQ(calls.uploads, (Lines{"glUniform4f", "glUniform1f", "glUniform2f", "glUniformMatrix3fv", "glUniform1f"}));
    // bound once for all of them
    EXPECT_EQ(calls.programs, std::vector<GLuint>{program->getProgramId()});
}

TEST_F(ShaderProgramOnX, UseProgramOnlyWhenAnotherIsInUse)
{
    PainterShaderProgramPtr a = solidProgram(), b = solidProgram();
    // Starts from no program in use, so the first bind below has to make a call.
    ShaderProgram::release();
    GLCallLog calls;
    EXPECT_TRUE(a->bind());
    EXPECT_TRUE(a->bind());
    EXPECT_EQ(calls.programs, std::vector<GLuint>{a->getProgramId()});
    EXPECT_TRUE(b->bind());
    EXPECT_TRUE(a->bind());
    EXPECT_TRUE(b->bind());
    EXPECT_EQ(calls.programs,
              (std::vector<GLuint>{a->getProgramId(), b->getProgramId(), a->getProgramId(), b->getProgramId()}));
    // The second release finds nothing in use and makes no call: four binds and one release give
    // the five entries.
    ShaderProgram::release();
    ShaderProgram::release();
    EXPECT_EQ(calls.programs.back(), 0u);
    EXPECT_EQ(calls.programs.size(), 5u);
    // Asks the driver itself, not the recorded calls. Starting at -1 means the 0 has to come from
    // the query.
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
}

TEST_F(ShaderProgramOnX, AddingAShaderLinksAgainAtTheNextBind)
{
    PainterShaderProgramPtr program(new PainterShaderProgram);
    ASSERT_TRUE(program->addShaderFromSourceCode(Shader::VertexShader, solidVertex));
    // This bind links the vertex shader on its own, so the program is already linked when the
    // fragment shader arrives.
    ASSERT_TRUE(program->bind());
    EXPECT_TRUE(program->isLinked());
    ShaderProgram::release();
    ASSERT_TRUE(program->addShaderFromSourceCode(Shader::FragmentShader, solidFragment));
    // A shader that was added makes the earlier link stale, whereas one that failed to load leaves
    // the program linked.
    EXPECT_FALSE(program->isLinked());
    EXPECT_TRUE(program->bind());
    EXPECT_TRUE(program->isLinked());
    // u_Color occurs only in the fragment source, so the first link could not find it. A valid
    // location shows that the second link looked the uniforms up again.
    EXPECT_NE(program->getUniformLocation(PainterShaderProgram::ColorUniform), -1);
}

} // namespace
