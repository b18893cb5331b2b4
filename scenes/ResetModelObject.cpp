/*
 * Writes a stored position, rotation and scale onto the transform of the object that
 * objectEffector points to. ResetTransformOrigin is the combined entry: its flags pick the space
 * and the parts. The six single resets ignore those flags and are also registered as ops, so a
 * scene can run one alone. With no object to act on, a reset changes nothing.
 */
#include "scenes/ResetModelObject.h"

#include "engine/core/SceneObject.h"

void ResetModelObject::Describe(engine::Schema<ResetModelObject>& s) {
    s.field("local", &ResetModelObject::local)
        .field("global", &ResetModelObject::global)
        .field("resetPosition", &ResetModelObject::resetPosition)
        .field("resetRotation", &ResetModelObject::resetRotation)
        .field("resetScale", &ResetModelObject::resetScale)
        .field("objectEffector", &ResetModelObject::objectEffector)
        .field("position", &ResetModelObject::position)
        .field("rotation", &ResetModelObject::rotation)
        .field("scale", &ResetModelObject::scale);
    s.op("ResetTransformOrigin", &ResetModelObject::ResetTransformOrigin)
        .op("ResetPositionLocalOrigin", &ResetModelObject::ResetPositionLocalOrigin)
        .op("ResetRotationLocalOrigin", &ResetModelObject::ResetRotationLocalOrigin)
        .op("ResetScaleLocalOrigin", &ResetModelObject::ResetScaleLocalOrigin)
        .op("ResetPositionGlobalOrigin", &ResetModelObject::ResetPositionGlobalOrigin)
        .op("ResetRotationGlobalOrigin", &ResetModelObject::ResetRotationGlobalOrigin)
        .op("ResetScaleGlobalOrigin", &ResetModelObject::ResetScaleGlobalOrigin);
}

void ResetModelObject::ResetTransformOrigin() {
    if (local) {
        if (resetPosition) ResetPositionLocalOrigin();
        if (resetRotation) ResetRotationLocalOrigin();
        if (resetScale) ResetScaleLocalOrigin();
    }
    // Runs after the local pass, so with both flags set the world values win. Under an unrotated,
    // unscaled parent at x = 5 and a stored x of 1, the local pass leaves the part at world x 6,
    // then this one moves it to world x 1.
    if (global) {
        if (resetPosition) ResetPositionGlobalOrigin();
        if (resetRotation) ResetRotationGlobalOrigin();
        if (resetScale) ResetScaleGlobalOrigin();
    }
}

void ResetModelObject::ResetPositionLocalOrigin() {
    if (auto* o = objectEffector.get()) o->transform().localPosition = position;
}
void ResetModelObject::ResetRotationLocalOrigin() {
    if (auto* o = objectEffector.get()) o->transform().localRotation = rotation;
}
void ResetModelObject::ResetScaleLocalOrigin() {
    if (auto* o = objectEffector.get()) o->transform().localScale = scale;
}
void ResetModelObject::ResetPositionGlobalOrigin() {
    if (auto* o = objectEffector.get()) o->transform().SetPosition(position);
}
void ResetModelObject::ResetRotationGlobalOrigin() {
    if (auto* o = objectEffector.get()) o->transform().SetRotation(rotation);
}
// The world has no scale to set: a global scale reset sets the local scale, as the local one does.
void ResetModelObject::ResetScaleGlobalOrigin() {
    // With local and global both set the same scale is written twice, which ends the same as once.
    ResetScaleLocalOrigin();
}
