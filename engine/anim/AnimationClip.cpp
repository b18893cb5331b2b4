/*
 * Evaluates a clip's keyframes at a given time and writes the results to transforms at or below a
 * root object. ClipBinding looks up the target of each curve once and keeps that list until the
 * clip or the root changes. Sample then overwrites one local property per curve, without blending
 * with the pose the object had.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"

namespace engine {
namespace {

// Needs at least one key and as many values as times, which Sample checks first. A time outside
// the keys gets the first or last value.
Vec4 SampleCurve(const AnimationCurve& c, float t) {
    if (t <= c.times.front()) return c.values.front();
    if (t >= c.times.back()) return c.values.back();
    // Finds the first key later than t; the checks above ensure there is one, with a key before
    // it. For keys at 0, 1 and 3 and t = 2, next is 2, prev is 1 and f is 0.5.
    auto next = std::size_t(std::upper_bound(c.times.begin(), c.times.end(), t) - c.times.begin());
    std::size_t prev = next - 1;
    if (c.step) return c.values[prev];
    float span = c.times[next] - c.times[prev];
    float f = span > 0 ? (t - c.times[prev]) / span : 0.0f;
    if (c.property != AnimationCurve::Property::Rotation) return glm::mix(c.values[prev], c.values[next], f);
    const Vec4& a = c.values[prev];
    const Vec4& b = c.values[next];
    // Keys store x, y, z, w, while the quaternion constructor takes w first.
    Quat q = glm::slerp(Quat(a.w, a.x, a.y, a.z), Quat(b.w, b.x, b.y, b.z), f);
    return {q.x, q.y, q.z, q.w};
}

}  // namespace

void ClipBinding::Sample(const std::shared_ptr<const AnimationClip>& shared, SceneObject& root,
                         float seconds) {
    if (!shared) return;
    const AnimationClip& clip = *shared;
    if (bound_.lock() != shared || root_.get() != &root) {
        bound_ = shared;
        root_.Reset(&root);
        targets_.clear();
        // The targets run parallel to the curves, so a path that finds nothing must still take up
        // a slot.
        for (const auto& curve : clip.curves)
            targets_.emplace_back(curve.path.empty() ? &root : root.Find(curve.path));
    }
    float t = std::isfinite(seconds) ? seconds : 0.0f;
    if (clip.loop && clip.length > 0) {
        t = std::fmod(t, clip.length);
        if (t < 0) t += clip.length;
    }
    for (std::size_t i = 0; i < clip.curves.size(); ++i) {
        const auto& curve = clip.curves[i];
        SceneObject* target = targets_[i].get();
        if (!target || curve.times.empty() || curve.values.size() != curve.times.size()) continue;
        Vec4 v = SampleCurve(curve, t);
        Transform& transform = target->transform();
        switch (curve.property) {
            case AnimationCurve::Property::Position:
                transform.localPosition = Vec3(v);
                break;
            case AnimationCurve::Property::Rotation:
                transform.localRotation = glm::normalize(Quat(v.w, v.x, v.y, v.z));
                break;
            case AnimationCurve::Property::Scale:
                transform.localScale = Vec3(v);
                break;
        }
    }
}

}  // namespace engine
