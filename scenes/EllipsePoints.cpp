/*
 * Start checks the particle system and the settings, emits the particles once and does the first
 * layout; later updates advance the phase and lay them out again. LayOut works the positions out
 * afresh from the settings and the phase, ring by ring outwards, so errors do not build up in
 * them. Update does nothing until Start has passed its checks.
 */
#include "scenes/EllipsePoints.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"

namespace {
constexpr float kTwoPi = 6.2831853071795864f;
}

void EllipsePoints::Describe(engine::Schema<EllipsePoints>& s) {
    using E = EllipsePoints;
    s.field("ellipseStartXLength", &E::ellipseStartXLength)
        .field("ellipseStartYLength", &E::ellipseStartYLength)
        .field("ellipseGrowRate", &E::ellipseGrowRate)
        .field("ellipseRotateAmount", &E::ellipseRotateAmount)
        .field("pointsPerEllipseStart", &E::pointsPerEllipseStart)
        .field("pointPerEllipseGrowRate", &E::pointPerEllipseGrowRate)
        .field("numberOfParticles", &E::numberOfParticles)
        .field("rotationSpeed", &E::rotationSpeed)
        .field("currentPointRotation", &E::currentPointRotation);
}

void EllipsePoints::Start() {
    engine::ParticleSystem* system = object().GetComponent<engine::ParticleSystem>();
    if (!system) {
        engine::Log::Errorf("EllipsePoints on {}: no particle system to lay out", object().Path());
        return;
    }
    if (system->main.maxParticles < numberOfParticles) {
        engine::Log::Errorf("{}", kTooManyParticles);
        return;
    }
    // With neither value positive, k in LayOut could never rise above zero, and the loop would run
    // to its ring limit placing nothing.
    if (pointsPerEllipseStart <= 0 && pointPerEllipseGrowRate <= 0) {
        engine::Log::Errorf("EllipsePoints on {}: the ellipses hold no points", object().Path());
        return;
    }
    system_.Reset(system);
    system->Emit(std::max(0, numberOfParticles));
    started_ = true;
    LayOut();
}

void EllipsePoints::Update() {
    if (!started_) return;
    currentPointRotation =
        std::fmod(currentPointRotation + rotationSpeed * engine().time().deltaTime, kTwoPi);
    // fmod keeps the sign of its first argument, so a negative rotationSpeed can give -0.5, which
    // becomes about 5.78 here.
    if (currentPointRotation < 0) currentPointRotation += kTwoPi;
    LayOut();
}

void EllipsePoints::LayOut() {
    engine::ParticleSystem* system = system_.get();
    if (!system) return;
    const int count = system->GetParticles(particles_);
    int placed = 0;
    int k = pointsPerEllipseStart;
    float x = ellipseStartXLength, y = ellipseStartYLength, turn = 0;
    // An empty ring (k <= 0 for a while) places nothing; the ring sizes grow until points fit.
    for (int ring = 0; placed < count && ring < 100000; ++ring) {
        const float r = turn * kTwoPi / 360.0f;
        const float c = std::cos(r), s = std::sin(r);
        for (int i = 0; i < k && placed < count; ++i) {
            // Sine goes with x and cosine with y, so at phase 0 a ring's first point is (0, y)
            // before the ring's turn is applied.
            const float a = float(i) / float(k) * kTwoPi + currentPointRotation;
            const float px = std::sin(a) * x, py = std::cos(a) * y;
            particles_[placed++].position = {px * c - py * s, px * s + py * c, 0};
        }
        // The last ring may stay partly filled: of 1000 particles with the defaults, thirteen
        // rings take 897 and the fourteenth gets 103 of its 146 places.
        k += pointPerEllipseGrowRate;
        x *= ellipseGrowRate;
        y *= ellipseGrowRate;
        turn += ellipseRotateAmount;
    }
    system->SetParticles(particles_, count);
}
