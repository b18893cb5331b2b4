#pragma once
// Whether the content store can be reached, and over what: "Offline", "Wifi" (a local-area network) or
// "Data" (a mobile carrier). One reachability verifier serves the whole app: it is made with the engine,
// probes the configured address in the background whatever scene is loaded, and keeps its last verified
// answer across scene loads, so a screen opened after the first probe knows the answer at once.
// CheckStatus reads the latest answer; AnswerPending tells an operation to wait for the first one.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Schema.h"
#include "platform/reachability/Reachability.h"

class InternetChecker : public engine::Component {
  public:
    std::string CheckStatus();

    // The device's network: the machine's own interfaces unless replaced (tests, the terminal front end).
    void SetNetworkInfo(std::unique_ptr<platform::NetworkInfo> info) { networkInfo_ = std::move(info); }
    platform::ReachabilityVerifier& verifier() { return Verifier(engine()); }
    // No answer yet: the first probe has not ended.
    bool AnswerPending();

    // The app's verifier, made and polled with the engine on first use.
    static platform::ReachabilityVerifier& Verifier(engine::Engine& engine);

    void Start() override;
    void OnDestroy() override;
    static void Describe(engine::Schema<InternetChecker>& s) {
        s.field("status", &InternetChecker::status);
        s.op("CheckStatus", &InternetChecker::CheckStatus);
    }

    static inline engine::Ref<InternetChecker> instance;
    std::string status;

  private:
    std::unique_ptr<platform::NetworkInfo> networkInfo_ = std::make_unique<platform::SystemNetworkInfo>();
};
