#include "api/framework/FrameworkApi.h"

#include "api/framework/ApplicationApi.h"
#include "api/framework/FoundationApi.h"
#include "api/framework/GraphicsApi.h"
#include "api/framework/NetApi.h"
#include "api/framework/PlatformApi.h"
#include "api/framework/SoundApi.h"
#include "api/framework/UITextEditApi.h"
#include "api/framework/UiApi.h"

// The order is the one scripts were written against; a class comes after its base. Parts that do
// not exist yet take their places when they arrive, as the comments say.
void registerFrameworkApi()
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
    registerEventClass();
    registerScheduledEventClass();
    registerGraphicalAppFunctions();
    registerWindowSingleton();
    registerMouseSingleton();
    registerGraphicsSingleton();
    registerTexturesSingleton();
    registerUISingleton();
    registerFontsSingleton();
    registerParticlesSingleton();
    registerUIWidgetClass();
    registerUILayoutClass();
    registerUIBoxLayoutClass();
    registerUIVerticalLayoutClass();
    registerUIHorizontalLayoutClass();
    registerUIGridLayoutClass();
    registerUIAnchorLayoutClass();
    registerUITextEditClass();
    registerShaderProgramClass();
    registerPainterShaderProgramClass();
    registerParticleEffectTypeClass();
    registerUIParticlesClass();
    registerServerClass();
    registerConnectionClass();
    registerProtocolClass();
    registerProtocolHttpClass();
    registerInputMessageClass();
    registerOutputMessageClass();
    registerSoundsSingleton();
    registerSoundSourceClass();
    registerCombinedSoundSourceClass();
    registerStreamSoundSourceClass();
    registerSoundChannelClass();
}
