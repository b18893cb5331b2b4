/*
 * Ages, moves and removes particles each frame, and emits new ones by rate or on request. Update
 * handles the living particles first and emits afterwards, so those it emits start at the origin
 * with their full lifetime. Removing dead particles shifts the ones behind them, so an index into
 * the list holds only until the next removal.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Physics.h"

namespace engine {

void ParticleSystem::MainModule::Describe(Schema<MainModule>& s) {
    s.field("maxParticles", &MainModule::maxParticles)
        .field("startLifetime", &MainModule::startLifetime)
        .field("startSpeed", &MainModule::startSpeed)
        .field("startSize", &MainModule::startSize)
        .field("startColor", &MainModule::startColor)
        .field("gravityModifier", &MainModule::gravityModifier)
        .field("loop", &MainModule::loop)
        .field("playOnAwake", &MainModule::playOnAwake)
        .field("simulationSpace", &MainModule::simulationSpace);
}

void ParticleSystem::Describe(Schema<ParticleSystem>& s) {
    s.field("main", &ParticleSystem::main)
        .field("emissionRate", &ParticleSystem::emissionRate)
        .field("lit", &ParticleSystem::lit);
}

void ParticleSystem::Awake() {
    playing_ = main.playOnAwake;
}

void ParticleSystem::Emit(int count) {
    // With a maximum of 1000 and 990 alive, Emit(50) makes 10. Room turns negative if the maximum
    // was lowered below the living count, and then nothing is made.
    const int room = std::max(0, main.maxParticles) - int(particles_.size());
    count = std::min(count, room);
    if (count <= 0) return;
    // In local space the object itself is the zero point; in world space its current position is
    // copied, and the particle no longer follows it.
    const Vec3 origin =
        main.simulationSpace == ParticleSimulationSpace::World ? transform().position() : Vec3{0, 0, 0};
    for (int i = 0; i < count; ++i) {
        Particle p;
        p.position = origin;
        if (main.startSpeed != 0) {
            // A direction spread evenly over the sphere.
            float z = Random::Value() * 2 - 1, a = Random::Value() * 6.2831853f;
            // The radius of the unit sphere's circle at height z: z = 0.6 gives 0.8, so the
            // direction has length 1 before the speed is applied. The max keeps a negative number
            // out of the root.
            float r = std::sqrt(std::max(0.0f, 1 - z * z));
            p.velocity = Vec3{r * std::cos(a), r * std::sin(a), z} * main.startSpeed;
        }
        p.startColor = main.startColor;
        p.startSize = main.startSize;
        p.startLifetime = p.remainingLifetime = main.startLifetime;
        particles_.push_back(p);
    }
}

int ParticleSystem::GetParticles(std::vector<Particle>& out) const {
    // The buffer never shrinks, so entries past the returned count are leftovers.
    if (out.size() < particles_.size()) out.resize(particles_.size());
    std::copy(particles_.begin(), particles_.end(), out.begin());
    return int(particles_.size());
}

void ParticleSystem::SetParticles(const std::vector<Particle>& particles, int count) {
    // The smallest limit wins: count 50 with 30 entries and a maximum of 20 keeps 20.
    count = std::clamp(count, 0, std::min(int(particles.size()), std::max(0, main.maxParticles)));
    particles_.assign(particles.begin(), particles.begin() + count);
}

Vec3 ParticleSystem::WorldPosition(const Particle& p) const {
    return main.simulationSpace == ParticleSimulationSpace::World ? p.position
                                                                  : transform().TransformPoint(p.position);
}

void ParticleSystem::Update() {
    const float dt = engine().time().deltaTime;
    if (dt > 0) {
        const Vec3 fall = Physics::Gravity(engine()) * main.gravityModifier * dt;
        for (Particle& p : particles_) {
            p.remainingLifetime -= dt;
            // Velocity changes before position, so this frame's gravity already counts in the
            // move.
            p.velocity += fall;
            p.position += p.velocity * dt;
        }
        std::erase_if(particles_, [](const Particle& p) { return p.remainingLifetime <= 0; });
    }
    if (playing_ && emissionRate > 0 && dt > 0) {
        // Carries fractions between frames: 30 per second at 0.02 s adds 0.6, so the first frame
        // emits none and the second reaches 1.2, emits one and keeps 0.2. Particles that find no
        // room are not owed later.
        emitDebt_ += emissionRate * dt;
        int whole = int(emitDebt_);
        emitDebt_ -= float(whole);
        Emit(whole);
    }
}

}  // namespace engine
