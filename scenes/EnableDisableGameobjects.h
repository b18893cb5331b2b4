#pragma once
// A list of scene objects (EnableDisableGameobjects) or of views (EnableDisableViews) switched together
// or one at a time. Next and previous move the index before switching, so the first EnableNextInArray
// of a fresh list shows entry 1. With `autoplay` the operation chosen by `autoplaySequence` (or, for any
// other value, the one named in `sequenceName`) runs every second from a second after activation.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"
#include "engine/ui/View.h"

enum PlayAutoSequence {
    EnableNext = 0,
    EnablePrevious = 1,
    EnableRandom = 2,
    DisableNext = 3,
    DisablePrevious = 4,
    DisableRandom = 5
};

template <typename Entry>
class EnableDisableList : public engine::Component {
  public:
    void DisableAllGameObjectsInArray();
    void EnableAllGameObjectsInArray();
    void EnableNextInArray();
    void EnablePreviousInArray();
    void DisableNextInArray();
    void DisablePreviousInArray();
    void RandomEnable();
    void RandomDisable();
    void EnableGameObjectExcept(engine::SceneObject* entry);
    void DisableGameObjectExcept(engine::SceneObject* entry);

    void Awake() override;
    void Start() override;

    bool activeOnAwake = false;
    bool autoplay = false;
    int autoplaySequence = EnableNext;
    int currentIndex = 0;
    std::string sequenceName;

  protected:
    virtual std::vector<engine::Ref<Entry>>& entries() = 0;
    static void Set(Entry* e, bool on);
    static engine::SceneObject* ObjectOf(Entry* e);
    template <typename T>
    static void DescribeList(engine::Schema<T>& s);

  private:
    void Step(int by);
    void Switch(bool enableCurrent);
};

class EnableDisableGameobjects : public EnableDisableList<engine::SceneObject> {
  public:
    static void Describe(engine::Schema<EnableDisableGameobjects>& s);
    std::vector<engine::Ref<engine::SceneObject>> targetObject;

  protected:
    std::vector<engine::Ref<engine::SceneObject>>& entries() override { return targetObject; }
};

class EnableDisableViews : public EnableDisableList<engine::View> {
  public:
    static void Describe(engine::Schema<EnableDisableViews>& s);
    std::vector<engine::Ref<engine::View>> targetView;

  protected:
    std::vector<engine::Ref<engine::View>>& entries() override { return targetView; }
};
