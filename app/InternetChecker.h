#pragma once
// Whether the content store can be reached, and over what: "Offline", "Wifi" (a local-area network) or
// "Data" (a mobile carrier). The verifier probes the configured address in the background every frame;
// CheckStatus reads the latest answer.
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
    platform::ReachabilityVerifier& verifier() { return verifier_; }

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    static void Describe(engine::Schema<InternetChecker>& s) {
        s.field("status", &InternetChecker::status);
        s.op("CheckStatus", &InternetChecker::CheckStatus);
    }

    static inline engine::Ref<InternetChecker> instance;
    std::string status;

  private:
    std::unique_ptr<platform::NetworkInfo> networkInfo_ = std::make_unique<platform::SystemNetworkInfo>();
    platform::ReachabilityVerifier verifier_;
};
