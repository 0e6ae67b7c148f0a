#pragma once

// The GLSL sources of the painter's built-in programs, which the game's own programs are built
// from too. A vertex program is one of the main parts followed by the position part; a fragment
// program the main part followed by the texture or the solid colour part: each main part declares
// the function the second part defines.

inline constexpr char kVertexMainSource[] = "\n"
                                            "    highp vec4 calculatePosition();\n"
                                            "    void main() {\n"
                                            "        gl_Position = calculatePosition();\n"
                                            "    }\n";

inline constexpr char kVertexMainWithTexCoordsSource[] =
    "\n"
    "    attribute highp vec2 a_TexCoord;\n"
    "    uniform highp mat3 u_TextureMatrix;\n"
    "    varying highp vec2 v_TexCoord;\n"
    "    highp vec4 calculatePosition();\n"
    "    void main()\n"
    "    {\n"
    "        gl_Position = calculatePosition();\n"
    "        v_TexCoord = (u_TextureMatrix * vec3(a_TexCoord,1.0)).xy;\n"
    "    }\n";

// the same with a colour for each vertex, for rects of several colours in one draw
inline constexpr char kVertexMainWithTexCoordsAndColorSource[] =
    "\n"
    "    attribute highp vec2 a_TexCoord;\n"
    "    attribute lowp vec4 a_Color;\n"
    "    uniform highp mat3 u_TextureMatrix;\n"
    "    varying highp vec2 v_TexCoord;\n"
    "    varying lowp vec4 v_Color;\n"
    "    highp vec4 calculatePosition();\n"
    "    void main()\n"
    "    {\n"
    "        gl_Position = calculatePosition();\n"
    "        v_TexCoord = (u_TextureMatrix * vec3(a_TexCoord,1.0)).xy;\n"
    "        v_Color = a_Color;\n"
    "    }\n";

inline constexpr char kVertexPositionSource[] =
    "\n"
    "    attribute highp vec2 a_Vertex;\n"
    "    uniform highp mat3 u_TransformMatrix;\n"
    "    uniform highp mat3 u_ProjectionMatrix;\n"
    "    highp vec4 calculatePosition() {\n"
    "        return vec4(u_ProjectionMatrix * u_TransformMatrix * vec3(a_Vertex.xy, 1.0), 1.0);\n"
    "    }\n";

inline constexpr char kFragmentMainSource[] = "\n"
                                              "    uniform lowp float u_Opacity;\n"
                                              "    lowp vec4 calculatePixel();\n"
                                              "    void main()\n"
                                              "    {\n"
                                              "        gl_FragColor = calculatePixel();\n"
                                              "        gl_FragColor.a *= u_Opacity;\n"
                                              "    }\n";

inline constexpr char kFragmentTextureSource[] = "\n"
                                                 "    varying mediump vec2 v_TexCoord;\n"
                                                 "    uniform lowp vec4 u_Color;\n"
                                                 "    uniform sampler2D u_Tex0;\n"
                                                 "    lowp vec4 calculatePixel() {\n"
                                                 "        return texture2D(u_Tex0, v_TexCoord) * u_Color;\n"
                                                 "    }\n";

// the texture part tinted by the v_Color of the vertex main part with a colour
inline constexpr char kFragmentTextureVertexColorSource[] = "\n"
                                                            "    varying mediump vec2 v_TexCoord;\n"
                                                            "    varying lowp vec4 v_Color;\n"
                                                            "    uniform sampler2D u_Tex0;\n"
                                                            "    lowp vec4 calculatePixel() {\n"
                                                            "        return texture2D(u_Tex0, v_TexCoord) * v_Color;\n"
                                                            "    }\n";

inline constexpr char kFragmentSolidColorSource[] = "\n"
                                                    "    uniform lowp vec4 u_Color;\n"
                                                    "    lowp vec4 calculatePixel() {\n"
                                                    "        return u_Color;\n"
                                                    "    }\n";

// a whole fragment program: the texel as it is
inline constexpr char kFragmentCopySource[] = "\n"
                                              "    varying mediump vec2 v_TexCoord;\n"
                                              "    uniform sampler2D u_Tex0;\n"
                                              "    void main()\n"
                                              "    {\n"
                                              "        gl_FragColor = texture2D(u_Tex0, v_TexCoord);\n"
                                              "    }\n";
