/*
 * Forward declarations of the particle classes and shared_object_ptr aliases for those handled
 * through shared pointers, so that a header can name, hold or pass them without including their
 * definitions; code that uses their members still needs the full class.
 */
#pragma once

#include "foundation/stdext/shared_object.h"

class Particle;
class ParticleChunk;
class ParticlePool;
class ParticleType;
class ParticleEffectType;
class ParticleEffect;
class ParticleSystem;
class ParticleEmitter;
class ParticleAffector;
class GravityAffector;
class AttractionAffector;
class ParticleManager;

using ParticlePtr = stdext::shared_object_ptr<Particle>;
using ParticleTypePtr = stdext::shared_object_ptr<ParticleType>;
using ParticleEffectTypePtr = stdext::shared_object_ptr<ParticleEffectType>;
using ParticleEffectPtr = stdext::shared_object_ptr<ParticleEffect>;
using ParticleSystemPtr = stdext::shared_object_ptr<ParticleSystem>;
using ParticleEmitterPtr = stdext::shared_object_ptr<ParticleEmitter>;
using ParticleAffectorPtr = stdext::shared_object_ptr<ParticleAffector>;
