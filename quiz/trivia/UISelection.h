#pragma once
// The selected UI object, as keyboard and controller navigation sees it: one per process, read as
// none once the object is gone. Main thread only.
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace Zelvora {

class UISelection {
  public:
    static engine::SceneObject* Current() { return selected_.get(); }
    static void Select(engine::SceneObject* object) { selected_.Reset(object); }
    static void Clear() { selected_.Reset(); }

  private:
    static inline engine::Ref<engine::SceneObject> selected_;
};

}  // namespace Zelvora
