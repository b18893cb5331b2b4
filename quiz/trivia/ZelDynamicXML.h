#pragma once
// Fetches a question file at the start of a game, from a web address or a local path, falls back to
// the copy cached from the last good fetch, hands the questions to the game and rewrites the cache.
// The cache is "<persistent data folder>/<active scene>.xml".
//
// `xmlAddress` is set in the scene. A scene may instead name just the file (`xmlFile`), which is then
// looked up under the question-file address of the settings ("quiz.questionsUrl", by default the
// "quiz/" folder of the content store); "{language}" in it becomes the current language.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Schema.h"
#include "quiz/trivia/Types.h"

namespace engine {
class WebRequest;
}

namespace Zelvora {

class Category;
class ZelGameController;

class ZelDynamicXML : public engine::Component {
  public:
    // `addressType` is "Online" or "Local"; the fetch runs across frames.
    void GetXMLFromAddress(std::string addressType);
    bool fetching() const { return *fetching_ > 0; }

    // `xmlAddress`, or the address `xmlFile` names when no address is set (a loader that never woke).
    std::string ResolvedAddress() const {
        return xmlAddress.empty() && !xmlFile.empty() ? AddressForFile(xmlFile) : xmlAddress;
    }
    // The cache file of the active scene.
    std::string CachePath() const;
    // The address a scene's `xmlFile` resolves to.
    static std::string AddressForFile(const std::string& file);

    void Awake() override;
    static void Describe(engine::Schema<ZelDynamicXML>& s);

    AddressType addressType = AddressType::Online;
    engine::Ref<ZelGameController> gameController;
    engine::Ref<Category> category;
    std::string xmlAddress;
    std::string xmlFile;
    float xmlLoadTimeout = 1;
    engine::Ref<engine::SceneObject> xmlLoadErrorCanvas;

    // The question list most recently loaded by any loader of the process.
    static inline std::vector<Question> questionsFromAddress;

  private:
    engine::Routine Fetch(AddressType type);
    void ReportError(const std::string& error);
    // `kept`: the list to keep when it is not the controller's own (a file that came too late).
    void WriteCache(const std::vector<Question>* kept);

    // The questions of a file that came after its game had started, handed over when the next starts.
    std::vector<Question> keptForNextGame_;

    // Shared with the running fetches, which may end after the loader is gone.
    std::shared_ptr<int> fetching_ = std::make_shared<int>(0);
};

}  // namespace Zelvora
