#pragma once
// A galaxy drawn from particles: the particle system's stars are laid out on ellipses that grow,
// hold more points and turn further the farther out they lie, and the whole pattern turns slowly.
// With the defaults the ellipses hold 3, 14, 25, 36 ... points, each 1.11 times larger and turned 29.4
// degrees further than the one inside it. The phase (`currentPointRotation`) is an angle in radians,
// wrapped at a full turn so the pattern never jumps.
#include <vector>

#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"
#include "engine/render/ParticleSystem.h"

class EllipsePoints : public engine::Component {
  public:
    static constexpr const char* kTooManyParticles =
        "The number of particles supplied exceeds the maximum number of particles on the particle system's "
        "main "
        "module";

    void Start() override;
    void Update() override;
    static void Describe(engine::Schema<EllipsePoints>& s);

    // Puts every particle on its ellipse for the current phase.
    void LayOut();

    float ellipseStartXLength = 0.4f;
    float ellipseStartYLength = 0.52f;
    float ellipseGrowRate = 1.11f;
    float ellipseRotateAmount = 29.4f;  // degrees
    int pointsPerEllipseStart = 3;
    int pointPerEllipseGrowRate = 11;
    int numberOfParticles = 1000;
    float rotationSpeed = 1;
    float currentPointRotation = 0;

  private:
    engine::Ref<engine::ParticleSystem> system_;
    std::vector<engine::Particle> particles_;
    bool started_ = false;
};
