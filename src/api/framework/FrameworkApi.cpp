/*
 * Registers the framework's script names in six groups, each a plain list of steps that write into
 * the shared script engine, which has to be initialised first. The groups are functions of their
 * own, so a program can call just the one it needs.
 */
#include "api/framework/FrameworkApi.h"

#include "api/framework/ApplicationApi.h"
#include "api/framework/FoundationApi.h"
#include "api/framework/GraphicsApi.h"
#include "api/framework/NetApi.h"
#include "api/framework/PlatformApi.h"
#include "api/framework/SoundApi.h"
#include "api/framework/UITextEditApi.h"
#include "api/framework/UiApi.h"

// The order is the one scripts were written against; a class comes after its base. A subsystem
// still to come registers its names at its own place in it.
void registerFrameworkApi()
{
    // The core group creates the g_app table that the graphical group extends, so these two cannot
    // change places.
    registerCoreApi();
    registerGraphicalApi();
    registerWidgetApi();
    registerEffectsApi();
    registerNetApi();
    registerSoundApi();
}

void registerCoreApi()
{
    registerGlobalHelpers();
    registerPlatformSingleton();
    registerAppSingleton();
    registerCryptSingleton();
    registerClockSingleton();
    registerConfigsSingleton();
    registerLoggerSingleton();
    registerModulesSingleton();
    registerDispatcherSingleton();
    registerResourcesSingleton();
    registerConfigClass();
    registerModuleClass();
    // Event goes before ScheduledEvent, which names it as its base.
    registerEventClass();
    registerScheduledEventClass();
}

void registerGraphicalApi()
{
    registerGraphicalAppFunctions();
    // g_window is an owning pointer filled at run time, so a window has to be installed before
    // this step binds it.
    registerWindowSingleton();
    registerMouseSingleton();
    registerGraphicsSingleton();
    registerTexturesSingleton();
    registerUISingleton();
    registerFontsSingleton();
    registerParticlesSingleton();
}

void registerWidgetApi()
{
    // The widget fuzz targets call this group alone after g_lua.init, so its steps must not come
    // to rely on the groups before it.
    registerUIWidgetClass();
    registerUILayoutClass();
    registerUIBoxLayoutClass();
    registerUIVerticalLayoutClass();
    registerUIHorizontalLayoutClass();
    registerUIGridLayoutClass();
    registerUIAnchorLayoutClass();
    registerUITextEditClass();
}

void registerEffectsApi()
{
    registerShaderProgramClass();
    registerPainterShaderProgramClass();
    registerParticleEffectTypeClass();
    registerUIParticlesClass();
}

void registerNetApi()
{
    registerServerClass();
    registerConnectionClass();
    registerProtocolClass();
    registerProtocolHttpClass();
    registerInputMessageClass();
    registerOutputMessageClass();
}

void registerSoundApi()
{
    registerSoundsSingleton();
    registerSoundSourceClass();
    registerCombinedSoundSourceClass();
    registerStreamSoundSourceClass();
    registerSoundChannelClass();
}
