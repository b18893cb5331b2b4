/*
 * Turns the network kind and the verifier's latest result into a status word. Verifier makes one
 * verifier per engine on first request and hangs it on the input phase, where the hook polls it
 * with unscaled time. Components only look it up, so destroying one leaves the probing running.
 */
#include "app/InternetChecker.h"

#include <map>
#include <memory>

#include "engine/core/Engine.h"

using platform::ConnectionKind;
using platform::ReachabilityVerifier;

namespace {

struct SharedVerifier {
    engine::Engine* engine = nullptr;
    ReachabilityVerifier verifier;
    ~SharedVerifier();
};

std::map<engine::Engine*, SharedVerifier*>& Verifiers() {
    static std::map<engine::Engine*, SharedVerifier*> verifiers;
    return verifiers;
}

SharedVerifier::~SharedVerifier() {
    // Removes the entry once the last owner lets go, so a later engine at the same address does
    // not find a dangling pointer.
    Verifiers().erase(engine);
}

}  // namespace

ReachabilityVerifier& InternetChecker::Verifier(engine::Engine& engine) {
    auto& all = Verifiers();
    if (auto it = all.find(&engine); it != all.end()) return it->second->verifier;
    auto shared = std::make_shared<SharedVerifier>();
    shared->engine = &engine;
    all[&engine] = shared.get();
    // The hook owns it, so it lives as long as the engine's frame does.
    engine.AddPhaseHook(engine::Phase::Input, [shared](engine::Engine& e) {
        shared->verifier.Poll(e.net(), e.time().unscaledTime);
    });
    return shared->verifier;
}

void InternetChecker::Start() {
    instance = this;
    Verifier(engine());
}

bool InternetChecker::AnswerPending() {
    const auto s = verifier().status();
    return s == ReachabilityVerifier::Status::NotVerified || s == ReachabilityVerifier::Status::Verifying;
}

void InternetChecker::OnDestroy() {
    if (instance.get() == this) instance.Reset();
}

std::string InternetChecker::CheckStatus() {
    const ConnectionKind kind = networkInfo_ ? networkInfo_->Kind() : ConnectionKind::None;
    // A network alone is not enough: a local-area link while the verifier is still Verifying
    // yields "Offline".
    if (kind == ConnectionKind::None || verifier().status() != ReachabilityVerifier::Status::Verified) {
        status = "Offline";
    } else if (kind == ConnectionKind::Carrier) {
        status = "Data";
    } else if (kind == ConnectionKind::LocalArea) {
        status = "Wifi";
    }
    return status;
}
