#pragma once

// The graphics services, the fonts, the particles and the shader and effect classes as scripts
// see them, one function per step of the framework's registration.
void registerGraphicsSingleton();
void registerTexturesSingleton();
void registerFontsSingleton();
void registerParticlesSingleton();
void registerShaderProgramClass();
void registerPainterShaderProgramClass();
void registerParticleEffectTypeClass();
