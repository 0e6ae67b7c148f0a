/*
 * Registers the sound service and the classes of the objects it deals in. The names of g_sounds
 * act on one global manager, those of a channel on the channel the script holds, and the sources
 * have a class but no names. No class has a create, so scripts get sources and channels only from
 * C++. SoundSource is registered before the two classes that name it as their base, and that order
 * should be kept.
 */
#include "api/framework/SoundApi.h"

#include "script/LuaInterface.h"
#include "sound/CombinedSoundSource.h"
#include "sound/SoundChannel.h"
#include "sound/SoundManager.h"
#include "sound/SoundSource.h"
#include "sound/StreamSoundSource.h"

void registerSoundsSingleton()
{
    g_lua.registerSingletonClass("g_sounds");
    g_lua.bindSingletonFunction("g_sounds", "preload", &SoundManager::preload, &g_sounds);
    g_lua.bindSingletonFunction("g_sounds", "play", &SoundManager::play, &g_sounds);
    g_lua.bindSingletonFunction("g_sounds", "getChannel", &SoundManager::getChannel, &g_sounds);
    g_lua.bindSingletonFunction("g_sounds", "stopAll", &SoundManager::stopAll, &g_sounds);
    g_lua.bindSingletonFunction("g_sounds", "enableAudio", &SoundManager::enableAudio, &g_sounds);
    g_lua.bindSingletonFunction("g_sounds", "disableAudio", &SoundManager::disableAudio, &g_sounds);
    g_lua.bindSingletonFunction("g_sounds", "setAudioEnabled", &SoundManager::setAudioEnabled, &g_sounds);
    g_lua.bindSingletonFunction("g_sounds", "isAudioEnabled", &SoundManager::isAudioEnabled, &g_sounds);
}

// The sources have no names: scripts only hold them and compare them. Each class is registered
// all the same, since an object reaches a script only through its own class's tables.
void registerSoundSourceClass()
{
    g_lua.registerClass<SoundSource>();
}

void registerCombinedSoundSourceClass()
{
    // The second template argument makes SoundSource the script base, so a name bound to
    // SoundSource later would be found on combined and stream sources too.
    g_lua.registerClass<CombinedSoundSource, SoundSource>();
}

void registerStreamSoundSourceClass()
{
    g_lua.registerClass<StreamSoundSource, SoundSource>();
}

// A script asks g_sounds.getChannel for a channel. The manager has a play of its own, which is a
// different member from the channel's play bound here.
void registerSoundChannelClass()
{
    g_lua.registerClass<SoundChannel>();
    g_lua.bindClassMemberFunction<SoundChannel>("play", &SoundChannel::play);
    g_lua.bindClassMemberFunction<SoundChannel>("stop", &SoundChannel::stop);
    g_lua.bindClassMemberFunction<SoundChannel>("enqueue", &SoundChannel::enqueue);
    g_lua.bindClassMemberFunction<SoundChannel>("enable", &SoundChannel::enable);
    g_lua.bindClassMemberFunction<SoundChannel>("disable", &SoundChannel::disable);
    g_lua.bindClassMemberFunction<SoundChannel>("setGain", &SoundChannel::setGain);
    g_lua.bindClassMemberFunction<SoundChannel>("getGain", &SoundChannel::getGain);
    g_lua.bindClassMemberFunction<SoundChannel>("setEnabled", &SoundChannel::setEnabled);
    g_lua.bindClassMemberFunction<SoundChannel>("isEnabled", &SoundChannel::isEnabled);
    g_lua.bindClassMemberFunction<SoundChannel>("getId", &SoundChannel::getId);
}
