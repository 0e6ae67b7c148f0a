#pragma once

// What the graphics driver offers, read once when OpenGL comes up.
struct DriverFeatures {
    bool openGL11 = false;
    bool openGL12 = false;
    bool openGL14 = false;
    bool openGL20 = false;
    bool arbFramebufferObject = false;
    bool extFramebufferObject = false;
    bool nonPowerOfTwoTextures = false;
    bool vertexProgram = false;
    bool vertexShader = false;
    bool fragmentShader = false;
    // fences: GL_ARB_sync or OpenGL 3.2
    bool sync = false;
};
