#pragma once

// The sound manager, the sound sources and the channels as scripts see them, one function per
// step of the framework's registration.
void registerSoundsSingleton();
void registerSoundSourceClass();
void registerCombinedSoundSourceClass();
void registerStreamSoundSourceClass();
void registerSoundChannelClass();
