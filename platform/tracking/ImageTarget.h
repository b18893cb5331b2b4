#pragma once
// The component the tracking SDK puts on the scene object of each target it loads: the target's name,
// printed size and current status, and the tracking-event handlers registered for its status changes.
// The controller writes the target's pose to the object and reports its status once per processed
// camera frame (TrackingController.h); the target passes each handler its reports.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"
#include "platform/tracking/DataSetFile.h"
#include "platform/tracking/TrackingTypes.h"

namespace platform {

class TrackingEventHandler;

class ImageTarget : public engine::Component {
  public:
    static void Describe(engine::Schema<ImageTarget>& s);

    const std::string& targetName() const { return targetName_; }
    const std::string& dataSetName() const { return dataSetName_; }
    engine::Vec2 size() const { return size_; }
    TrackingStatus status() const { return status_; }
    // Null for a target that was not made by a dataset.
    const TargetDefinition* definition() const { return definition_.get(); }

    // Handlers register when they start and unregister when they are destroyed; a handler that is
    // disabled keeps getting reports. Each handler's first report comes at the first processed frame
    // after it registered, whatever the status; after that it hears of changes only.
    void AddHandler(TrackingEventHandler& handler);
    void RemoveHandler(const TrackingEventHandler& handler);
    std::size_t handlerCount() const;

    // Called by the controller. `firstReports` is false while the target is not being looked for
    // (its dataset is inactive, or the image tracker stopped): then only a change is reported.
    void Report(TrackingStatus status, bool firstReports);

    // Cleared by TargetPreviewHider: the target's own picture is not drawn at run time.
    bool showPreview = true;

  private:
    friend class DataSet;
    void Bind(std::shared_ptr<const TargetDefinition> definition, std::string dataSetName);

    struct Listener {
        engine::Ref<TrackingEventHandler> handler;
        TrackingStatus last = TrackingStatus::NoPose;
        bool reported = false;
    };

    std::string targetName_;
    std::string dataSetName_;
    engine::Vec2 size_{0, 0};
    std::shared_ptr<const TargetDefinition> definition_;
    TrackingStatus status_ = TrackingStatus::NoPose;
    std::vector<Listener> listeners_;
};

}  // namespace platform
