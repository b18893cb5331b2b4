#pragma once
// Loads a scene asynchronously behind a loading screen that shows the progress. A single-mode load
// replaces the scene, this loader with it; a failed load hides the loading screen again.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Schema.h"

namespace engine {

class Slider;
class Text;
struct AsyncOperation;

class SceneLoader : public Component {
  public:
    void LoadSceneAsync(std::string name);
    void LoadSceneAsyncByNumber(int buildIndex);
    bool loading() const { return op_ != nullptr; }

    void OnDestroy() override;
    static void Describe(Schema<SceneLoader>& s);

    Ref<SceneObject> loadingScreen;
    Ref<Slider> progressBar;
    Ref<Text> progressText;

  private:
    void Begin(std::shared_ptr<AsyncOperation> op, std::string what);
    void Poll();
    void ShowProgress(float progress);
    void SetScreenShown(bool shown);

    std::shared_ptr<AsyncOperation> op_;
    std::string loadingWhat_;
    int hookId_ = 0;
};

}  // namespace engine
