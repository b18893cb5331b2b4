#pragma once
// A particle system: up to `main.maxParticles` points that live a while, move, and are drawn as small
// camera-facing squares in their colour. Particles come from `Emit(n)` or from the emission rate while
// the system plays; each frame they age, move by their velocity (and gravity times the modifier) and
// die when their lifetime runs out. Behaviours may read every particle, change them and write them
// back (a galaxy laying its stars on ellipses).
//
//   std::vector<engine::Particle> stars;
//   int n = system->GetParticles(stars);
//   for (int i = 0; i < n; ++i) stars[i].position = ...;
//   system->SetParticles(stars, n);
//
// Positions are in the system's object space while `main.simulationSpace` is Local (the default), so
// the particles move, turn and scale with their object; in world space otherwise.
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/reflect/Schema.h"

namespace engine {

struct Particle {
    Vec3 position{0, 0, 0};
    Vec3 velocity{0, 0, 0};
    Color startColor{1, 1, 1, 1};
    float startSize = 0.05f;
    float startLifetime = 5;
    float remainingLifetime = 5;
};

enum class ParticleSimulationSpace { Local = 0, World = 1 };

class ParticleSystem : public Component {
  public:
    struct MainModule {
        static void Describe(Schema<MainModule>& s);
        int maxParticles = 1000;
        float startLifetime = 5;
        float startSpeed = 0;  // along random directions
        float startSize = 0.05f;
        Color startColor{1, 1, 1, 1};
        float gravityModifier = 0;
        bool loop = true;
        bool playOnAwake = true;
        ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
    };

    static void Describe(Schema<ParticleSystem>& s);
    void Awake() override;
    void Update() override;

    // Makes `count` particles now (fewer when the system is full), at the object with the start values.
    void Emit(int count);
    // Copies the living particles into `out` (growing it when it is too small); returns how many.
    int GetParticles(std::vector<Particle>& out) const;
    // The first `count` entries of `particles` become the living particles (at most maxParticles).
    void SetParticles(const std::vector<Particle>& particles, int count);
    int particleCount() const { return int(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }

    void Play() { playing_ = true; }
    void Stop() { playing_ = false; }
    bool isPlaying() const { return playing_; }
    void Clear() { particles_.clear(); }

    // A particle's centre in world space.
    Vec3 WorldPosition(const Particle& p) const;

    MainModule main;
    float emissionRate = 0;  // particles per second while playing
    bool lit = false;        // drawn in their own colour unless lit

  private:
    std::vector<Particle> particles_;
    bool playing_ = false;
    float emitDebt_ = 0;
};

}  // namespace engine
