#pragma once
// The selected UI object: what a tap or keyboard and controller navigation last chose, and what the
// buttons' actions ask for ("the answer button that is selected"). One per process, read as none once
// the object is gone. Main thread only.
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace engine {

class UISelection {
  public:
    static SceneObject* Current() { return selected_.get(); }
    static void Select(SceneObject* object) { selected_.Reset(object); }
    static void Clear() { selected_.Reset(); }

  private:
    static inline Ref<SceneObject> selected_;
};

}  // namespace engine
