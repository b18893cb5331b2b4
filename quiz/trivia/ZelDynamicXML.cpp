#include "quiz/trivia/ZelDynamicXML.h"

#include "engine/config/Settings.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/net/WebRequest.h"
#include "engine/storage/Files.h"
#include "engine/storage/Paths.h"
#include "platform/localisation/Localization.h"
#include "quiz/trivia/Category.h"
#include "quiz/trivia/QuestionFile.h"
#include "quiz/trivia/SceneTools.h"
#include "quiz/trivia/ZelGameControllerBase.h"

namespace Zelvora {
namespace {

constexpr std::string_view kQuestionsUrlKey = "quiz.questionsUrl";

// What the error panel says about a failed request, tested in this order.
std::string PanelMessage(const std::string& error) {
    if (error.find("404") != std::string::npos) return "Question list can't be found (404)";
    // The second form is how this build's network library says it.
    if (error.find("Host Not Found") != std::string::npos ||
        error.find("Could not resolve host") != std::string::npos)
        return "Internet connection problem";
    if (error.find("Failed") != std::string::npos) return "Question list can't be found";
    return error;
}

// "file:///" and the path, with every byte that may not stand in an address written as %XX: a local
// path may hold blanks, "%" or "#".
std::string FileUrl(const std::string& path) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string url = "file:///";
    for (unsigned char c : path) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     std::string_view("-._~/!$&'()*+,;=:@").find(char(c)) != std::string_view::npos;
        if (plain) {
            url += char(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url;
}

// Decrements the loader's count of running fetches however the routine ends.
struct FetchCount {
    std::shared_ptr<int> count;
    explicit FetchCount(std::shared_ptr<int> c) : count(std::move(c)) { ++*count; }
    ~FetchCount() { --*count; }
};

}  // namespace

void ZelDynamicXML::Describe(engine::Schema<ZelDynamicXML>& s) {
    s.field("addressType", &ZelDynamicXML::addressType)
        .field("gameController", &ZelDynamicXML::gameController)
        .field("category", &ZelDynamicXML::category);
    s.field("xmlAddress", &ZelDynamicXML::xmlAddress).field("xmlFile", &ZelDynamicXML::xmlFile);
    s.field("xmlLoadTimeout", &ZelDynamicXML::xmlLoadTimeout)
        .field("xmlLoadErrorCanvas", &ZelDynamicXML::xmlLoadErrorCanvas);
    s.op("GetXMLFromAddress", &ZelDynamicXML::GetXMLFromAddress);
}

std::string ZelDynamicXML::AddressForFile(const std::string& file) {
    engine::Settings& settings = engine::Settings::Instance();
    // Read only when the settings know the key; until then the store's own "quiz/" folder.
    std::string base = engine::Settings::Find(kQuestionsUrlKey) ? settings.GetString(kQuestionsUrlKey)
                                                                : settings.StoreUrl() + "quiz/";
    if (!base.empty() && base.back() != '/') base += '/';
    std::string name = file;
    const std::string token = "{language}";
    for (auto at = name.find(token); at != std::string::npos; at = name.find(token))
        name.replace(at, token.size(), platform::Localization::Instance().CurrentLanguage());
    return base + name;
}

void ZelDynamicXML::Awake() {
    if (!gameController) gameController = engine().FindObjectOfType<ZelGameController>();
    if (!category) category = object().GetComponent<Category>();
    if (xmlAddress.empty() && !xmlFile.empty()) xmlAddress = AddressForFile(xmlFile);
}

std::string ZelDynamicXML::CachePath() const {
    return engine::Paths::PersistentDataPath() + "/" + engine().scenes().activeSceneName() + ".xml";
}

void ZelDynamicXML::GetXMLFromAddress(std::string addressType) {
    auto type = AddressTypeFromName(addressType);
    if (!type) {
        engine::Log::Errorf("ZelDynamicXML: \"{}\" is not an address type (Online or Local)", addressType);
        return;
    }
    StartRoutine(Fetch(*type));
}

engine::Routine ZelDynamicXML::Fetch(AddressType type) {
    if (xmlAddress.empty()) co_return;
    FetchCount counting(fetching_);
    // A file that came too late for the last game is this game's to start with; a newer one that comes
    // in time replaces it.
    if (!keptForNextGame_.empty())
        if (ZelGameController* controller = gameController.get();
            controller && controller->AcceptsQuestions()) {
            controller->SetQuestions(std::move(keptForNextGame_));
            keptForNextGame_.clear();
        }
    const std::string url = type == AddressType::Local ? FileUrl(xmlAddress) : xmlAddress;
    auto request = engine::WebRequest::Get(url);
    request->Send(engine().net());
    // Named: g++ 12 destroys a temporary awaited object twice.
    engine::Until arrived1{[request] { return request->IsDone(); }};
    co_await arrived1;
    if (request->Result() != engine::WebResult::Success) {
        ReportError(request->Error());
        request = engine::WebRequest::Get(FileUrl(CachePath()));
        request->Send(engine().net());
        // Named: g++ 12 destroys a temporary awaited object twice.
        engine::Until arrived2{[request] { return request->IsDone(); }};
        co_await arrived2;
        if (request->Result() != engine::WebResult::Success) {
            ReportError(request->Error());
            co_return;
        }
        engine::Log::Infof("The questions of {} come from the copy kept from an earlier game", url);
    }
    const std::string& text = request->Text();
    ZelGameController* controller = gameController.get();
    // The game may have started without this file (its wait is over): its questions stay as they are.
    const bool late = controller && !controller->AcceptsQuestions();
    std::vector<Question> read;
    if (controller) {
        if (!controller->ReadXmlInto(read, text, false)) co_return;
        questionsFromAddress = read;
    }
    if (Category* c = category.get()) {
        if (!c->LoadXml(text, false)) co_return;
        questionsFromAddress = c->questions;
        if (controller) read = c->questions;
    }
    if (late) {
        engine::Log::Infof(
            "The questions of {} came after the game had started; they are kept for the next game", url);
        keptForNextGame_ = read;
        WriteCache(&keptForNextGame_);
    } else {
        if (controller) controller->SetQuestions(std::move(read));
        WriteCache(nullptr);
    }
    SetShown(xmlLoadErrorCanvas.get(), false);
}

void ZelDynamicXML::ReportError(const std::string& error) {
    engine::Log::Error(error);
    engine::SceneObject* canvas = xmlLoadErrorCanvas.get();
    if (!canvas) return;
    canvas->SetActive(true);
    if (auto* text = ComponentAt<engine::Text>(canvas, "Text")) {
        // Two failures in a row (the address, then the cached copy) show one line each.
        if (!text->text.empty()) text->text += "\n";
        text->text += PanelMessage(error);
    }
}

void ZelDynamicXML::WriteCache(const std::vector<Question>* kept) {
    ZelGameController* controller = gameController.get();
    if (!controller) return;
    engine::SceneObject& holder = controller->object();
    std::string text;
    bool any = false;
    if (auto* plain = holder.GetComponent<ZelGameController>())
        text = kept ? WriteQuestionFile(*kept, QuestionFileStyle::Controller) : plain->SaveXml(), any = true;
    if (auto* c = holder.GetComponent<Category>()) text = c->SaveXml(), any = true;
    if (!any) return;
    if (!engine::Paths::EnsureFolder(engine::Paths::PersistentDataPath())) return;
    if (!engine::WriteFileAtomic(CachePath(), text))
        engine::Log::Warning("The questions could not be kept for the next game without a connection");
}

}  // namespace Zelvora
