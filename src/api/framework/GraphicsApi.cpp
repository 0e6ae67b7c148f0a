/*
 * Puts the drawing side of the framework into the script engine g_lua: four global services under
 * their g_ names, then three object classes. A service is opened as a named table and filled with
 * member functions tied to the address of its one global object, while a class is registered by
 * type and its names act on the object a script holds. The services belong to the graphical area
 * and the classes to the later effects area, so either group can be present without the other.
 */
#include "api/framework/GraphicsApi.h"

#include "graphics/FontManager.h"
#include "graphics/Graphics.h"
#include "graphics/PainterShaderProgram.h"
#include "graphics/ShaderProgram.h"
#include "graphics/TextureManager.h"
#include "particles/ParticleEffectType.h"
#include "particles/ParticleManager.h"
#include "script/LuaInterface.h"

// Only the address of g_graphics is stored, so the names can be bound before any graphics are set
// up. The table name is a plain string repeated on each line; the compiler does not notice when
// one of them differs.
void registerGraphicsSingleton()
{
    g_lua.registerSingletonClass("g_graphics");
    g_lua.bindSingletonFunction("g_graphics", "isPainterEngineAvailable", &Graphics::isPainterEngineAvailable,
                                &g_graphics);
    g_lua.bindSingletonFunction("g_graphics", "selectPainterEngine", &Graphics::selectPainterEngine, &g_graphics);
    g_lua.bindSingletonFunction("g_graphics", "canCacheBackbuffer", &Graphics::canCacheBackbuffer, &g_graphics);
    // Two separate questions: canUseShaders has no setter here, while shouldUseShaders is the one
    // paired with setShouldUseShaders.
    g_lua.bindSingletonFunction("g_graphics", "canUseShaders", &Graphics::canUseShaders, &g_graphics);
    g_lua.bindSingletonFunction("g_graphics", "shouldUseShaders", &Graphics::shouldUseShaders, &g_graphics);
    g_lua.bindSingletonFunction("g_graphics", "setShouldUseShaders", &Graphics::setShouldUseShaders, &g_graphics);
    g_lua.bindSingletonFunction("g_graphics", "getPainterEngine", &Graphics::getPainterEngine, &g_graphics);
    g_lua.bindSingletonFunction("g_graphics", "getViewportSize", &Graphics::getViewportSize, &g_graphics);
    g_lua.bindSingletonFunction("g_graphics", "getVendor", &Graphics::getVendor, &g_graphics);
    g_lua.bindSingletonFunction("g_graphics", "getRenderer", &Graphics::getRenderer, &g_graphics);
    g_lua.bindSingletonFunction("g_graphics", "getVersion", &Graphics::getVersion, &g_graphics);
}

void registerTexturesSingleton()
{
    g_lua.registerSingletonClass("g_textures");
    g_lua.bindSingletonFunction("g_textures", "preload", &TextureManager::preload, &g_textures);
    g_lua.bindSingletonFunction("g_textures", "clearCache", &TextureManager::clearCache, &g_textures);
    g_lua.bindSingletonFunction("g_textures", "liveReload", &TextureManager::liveReload, &g_textures);
}

void registerFontsSingleton()
{
    g_lua.registerSingletonClass("g_fonts");
    g_lua.bindSingletonFunction("g_fonts", "clearFonts", &FontManager::clearFonts, &g_fonts);
    g_lua.bindSingletonFunction("g_fonts", "importFont", &FontManager::importFont, &g_fonts);
    g_lua.bindSingletonFunction("g_fonts", "fontExists", &FontManager::fontExists, &g_fonts);
    g_lua.bindSingletonFunction("g_fonts", "setDefaultFont", &FontManager::setDefaultFont, &g_fonts);
}

// getEffectsTypes hands out a new table of name -> type at every call
void registerParticlesSingleton()
{
    g_lua.registerSingletonClass("g_particles");
    g_lua.bindSingletonFunction("g_particles", "importParticle", &ParticleManager::importParticle, &g_particles);
    g_lua.bindSingletonFunction("g_particles", "getEffectsTypes", &ParticleManager::getEffectsTypes, &g_particles);
}

// no names: shader handles only need a class
void registerShaderProgramClass()
{
    g_lua.registerClass<ShaderProgram>();
}

// Its script base is LuaObject, not ShaderProgram, whose table is empty anyway.
void registerPainterShaderProgramClass()
{
    // A name bound to ShaderProgram would not be found on this class. For that, ShaderProgram
    // would have to be the second template argument, as SoundSource is for the combined and stream
    // sources.
    g_lua.registerClass<PainterShaderProgram>();
    g_lua.bindClassMemberFunction<PainterShaderProgram>("addMultiTexture", &PainterShaderProgram::addMultiTexture);
}

// A type made here is empty and not known to g_particles: scripts can only hold it.
void registerParticleEffectTypeClass()
{
    g_lua.registerClass<ParticleEffectType>();
    g_lua.registerClassStaticFunction<ParticleEffectType>(
        "create", luabinder::bind_fun([] { return ParticleEffectTypePtr(new ParticleEffectType); }));
    // Both names only read; with no setter bound, a script cannot name or describe a type it made
    // itself.
    g_lua.bindClassMemberFunction<ParticleEffectType>("getName", &ParticleEffectType::getName);
    g_lua.bindClassMemberFunction<ParticleEffectType>("getDescription", &ParticleEffectType::getDescription);
}
