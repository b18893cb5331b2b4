/*
 * Judges connectivity from two sources: the interface files under a root folder give the kind of
 * connection, and a timed GET tells whether a server answers. Poll decides when a probe is due,
 * Probe starts it, and Finish turns its result into a status and notifies the listener on a
 * change. probe_ is set while a request is running and keeps a second one from starting.
 */
#include "platform/reachability/Reachability.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <system_error>

#include "engine/config/Settings.h"
#include "engine/log/Log.h"
#include "engine/net/Net.h"
#include "engine/net/WebRequest.h"

namespace platform {
namespace fs = std::filesystem;
using engine::Log;
using engine::WebRequest;
using engine::WebResult;

namespace {

std::string FirstLine(const fs::path& file) {
    // A file that cannot be opened gives an empty line, which matches neither the loopback type
    // nor "up" in Kind.
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    return line;
}

bool IsCarrierName(const std::string& name) {
    return name.starts_with("ww") || name.starts_with("rmnet");
}

std::string ProbeUrlOr(const std::string& fixed) {
    return fixed.empty() ? engine::Settings::Instance().GetString("reachability.probeUrl") : fixed;
}

}  // namespace

bool IsLoopbackUrl(const std::string& url) {
    auto scheme = url.find("://");
    if (scheme == std::string::npos) return false;
    std::string rest = url.substr(scheme + 3);
    // The path goes first, so that an '@' or ':' inside it is not taken for user info or a port.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (auto at = rest.rfind('@'); at != std::string::npos) rest = rest.substr(at + 1);
    std::string host;
    if (rest.starts_with("[")) {
        // An IPv6 host has colons of its own, so the brackets mark its end: in "[::1]:8080" the
        // ']' is at 4, and 3 characters from 1 give "::1".
        host = rest.substr(1, rest.find(']') - 1);
    } else {
        host = rest.substr(0, rest.find(':'));
    }
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
    if (host == "localhost" || host == "::1") return true;
    if (!host.starts_with("127.")) return false;
    // Keeps out names that merely begin like an address, such as "127.example.com", which has
    // letters and two dots.
    return std::count(host.begin(), host.end(), '.') == 3 &&
           std::all_of(host.begin(), host.end(),
                       [](char c) { return c == '.' || std::isdigit(static_cast<unsigned char>(c)); });
}

SystemNetworkInfo::SystemNetworkInfo(fs::path root, std::string probeUrl)
    : root_(std::move(root)), probeUrl_(std::move(probeUrl)) {}

ConnectionKind SystemNetworkInfo::Kind() const {
    if (IsLoopbackUrl(ProbeUrlOr(probeUrl_))) return ConnectionKind::LocalArea;
    ConnectionKind kind = ConnectionKind::None;
    std::error_code ec;
    // The error_code overloads do not throw; when the folder cannot be opened the loop is skipped
    // and the result is None.
    for (fs::directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        constexpr const char* kLoopbackType = "772";  // ARPHRD_LOOPBACK
        if (name == "lo" || FirstLine(it->path() / "type") == kLoopbackType) continue;
        if (FirstLine(it->path() / "operstate") != "up") continue;
        // Directory order is unspecified, so a LocalArea interface ends the search at once while a
        // carrier is just noted, in case a LocalArea one follows.
        if (!IsCarrierName(name)) return ConnectionKind::LocalArea;
        kind = ConnectionKind::Carrier;
    }
    return kind;
}

ReachabilityVerifier::ReachabilityVerifier(std::string probeUrl) : probeUrl_(std::move(probeUrl)) {}

ReachabilityVerifier::~ReachabilityVerifier() = default;

void ReachabilityVerifier::Probe(engine::Net& net) {
    if (probe_) return;
    stampPending_ = true;
    // Verifying is announced for the first probe alone; later ones leave the last result showing
    // until Finish.
    bool first = status_ == Status::NotVerified;
    const std::string url = ProbeUrlOr(probeUrl_);
    probe_ = WebRequest::Get(url);
    double timeout = engine::Settings::Instance().GetDouble("reachability.timeoutSeconds");
    // A timeout of zero or less falls back to 5 seconds.
    probe_->SetTimeout(timeout > 0 ? timeout : 5.0);
    probe_->on_complete = [this](WebRequest& request) { Finish(request); };
    probe_->Send(net);
    if (first) {
        status_ = Status::Verifying;
        if (on_status_changed) on_status_changed(status_);
    }
}

void ReachabilityVerifier::Poll(engine::Net& net, double now) {
    // A probe started without a time counts from the first poll that sees it.
    if (stampPending_) {
        lastProbeAt_ = now;
        stampPending_ = false;
    }
    // With a period of 10 and a last start at 100, a poll at 109 does nothing and one at 110
    // probes. The initial minus infinity makes the first poll due at once.
    if (probe_ || now - lastProbeAt_ < period) return;
    Probe(net);
    lastProbeAt_ = now;
    // Probe has just set the flag, but the start time is known here; left set, the next poll would
    // move the start to its own, later time.
    stampPending_ = false;
}

void ReachabilityVerifier::Finish(WebRequest& request) {
    // A response code counts as an answer even when the request failed afterwards, since a server
    // must have sent it.
    bool answered = request.Result() == WebResult::Success || request.Result() == WebResult::ProtocolError ||
                    request.ResponseCode() > 0;
    Status next = answered ? Status::Verified : Status::Failed;
    lastError_ = answered ? "" : request.Error();
    const std::string url = request.url();
    // Dropped before the listener is called, so the listener sees probing() false and may start
    // another probe.
    probe_.reset();  // the request stays alive until this callback returns

    // A repeated result is neither logged nor announced, though lastError_ has been refreshed
    // above.
    if (next == status_) return;
    bool wasVerified = status_ == Status::Verified;
    status_ = next;
    if (answered)
        Log::Infof("Reachability: {} answers", url);
    else if (wasVerified)
        Log::Warningf("Reachability: {} can no longer be reached: {}", url, lastError_);
    else
        Log::Infof("Reachability: {} cannot be reached: {}", url, lastError_);
    if (on_status_changed) on_status_changed(status_);
}

}  // namespace platform
