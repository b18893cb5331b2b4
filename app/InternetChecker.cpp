#include "app/InternetChecker.h"

#include "engine/core/Engine.h"

using platform::ConnectionKind;
using platform::ReachabilityVerifier;

void InternetChecker::Start() {
    instance = this;
}

void InternetChecker::Update() {
    verifier_.Poll(engine().net(), engine().time().unscaledTime);
}

void InternetChecker::OnDestroy() {
    if (instance.get() == this) instance.Reset();
}

std::string InternetChecker::CheckStatus() {
    const ConnectionKind kind = networkInfo_ ? networkInfo_->Kind() : ConnectionKind::None;
    if (kind == ConnectionKind::None || verifier_.status() != ReachabilityVerifier::Status::Verified) {
        status = "Offline";
    } else if (kind == ConnectionKind::Carrier) {
        status = "Data";
    } else if (kind == ConnectionKind::LocalArea) {
        status = "Wifi";
    }
    return status;
}
