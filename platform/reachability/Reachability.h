#pragma once
// Whether the internet can be reached, in two parts: what kind of network connection the device has
// (NetworkInfo) and whether a known web address actually answers (ReachabilityVerifier).
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace engine {
class Net;
class WebRequest;
}  // namespace engine

namespace platform {

enum class ConnectionKind { None, LocalArea, Carrier };

class NetworkInfo {
  public:
    virtual ~NetworkInfo() = default;
    virtual ConnectionKind Kind() const = 0;
};

// The machine's interfaces under /sys/class/net: one that is up and not loopback or virtual counts;
// names of mobile-broadband modems (ww*, rmnet*) are Carrier, everything else (wired, wireless) LocalArea,
// and LocalArea wins when both are up. A probe address on this machine (127.0.0.0/8, ::1, localhost: the
// embedded store) is reachable over LocalArea whatever the interfaces say.
class SystemNetworkInfo : public NetworkInfo {
  public:
    // "" for probeUrl: the reachability.probeUrl setting, read on each call.
    explicit SystemNetworkInfo(std::filesystem::path root = "/sys/class/net", std::string probeUrl = "");
    ConnectionKind Kind() const override;

  private:
    std::filesystem::path root_;
    std::string probeUrl_;
};

class FixedNetworkInfo : public NetworkInfo {
  public:
    explicit FixedNetworkInfo(ConnectionKind kind = ConnectionKind::None) : kind(kind) {}
    ConnectionKind Kind() const override { return kind; }
    ConnectionKind kind;
};

bool IsLoopbackUrl(const std::string& url);

// Probes the address with a GET. Any HTTP answer, 404 included, proves the server is reachable; only a
// failure to get an answer (refused, unresolvable, timed out) is Failed. While a re-probe runs the last
// answer stands, so a verified connection does not flicker to unverified every period.
class ReachabilityVerifier {
  public:
    enum class Status { NotVerified, Verifying, Verified, Failed };

    // "" for probeUrl: the reachability.probeUrl setting, read at each probe.
    explicit ReachabilityVerifier(std::string probeUrl = "");
    ~ReachabilityVerifier();

    // Starts a probe now unless one is running.
    void Probe(engine::Net& net);
    // Probes when none has run yet, and again `period` seconds (engine clock) after the last one started.
    void Poll(engine::Net& net, double now);

    Status status() const { return status_; }
    bool probing() const { return probe_ != nullptr; }
    const std::string& lastError() const { return lastError_; }

    double period = 10.0;
    std::function<void(Status)> on_status_changed;

  private:
    void Finish(engine::WebRequest& request);

    std::string probeUrl_;
    std::shared_ptr<engine::WebRequest> probe_;
    double lastProbeAt_ = -std::numeric_limits<double>::infinity();
    bool stampPending_ = false;  // Probe() ran without a time; the next Poll() gives it one
    Status status_ = Status::NotVerified;
    std::string lastError_;
};

}  // namespace platform
