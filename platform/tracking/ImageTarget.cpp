/*
 * Holds what a loaded target is and passes its status on to the registered handlers. Bind fills in
 * the name and size; handlers join and leave at any time, and Report stores each status and
 * delivers it to those for which it is news. Each listener keeps the last status it was given, so
 * handlers that joined at different times are served separately.
 */
#include "platform/tracking/ImageTarget.h"

#include <algorithm>

#include "platform/tracking/TrackingEventHandler.h"

namespace platform {

void ImageTarget::Describe(engine::Schema<ImageTarget>& s) {
    s.field("targetName", &ImageTarget::targetName_)
        .field("dataSetName", &ImageTarget::dataSetName_)
        .field("size", &ImageTarget::size_)
        .field("status", &ImageTarget::status_)
        .field("showPreview", &ImageTarget::showPreview);
}

// Ownership is shared, so the definition lives at least as long as this target holds it. A null
// definition leaves the name and size unchanged.
void ImageTarget::Bind(std::shared_ptr<const TargetDefinition> definition, std::string dataSetName) {
    definition_ = std::move(definition);
    dataSetName_ = std::move(dataSetName);
    if (definition_) {
        targetName_ = definition_->name;
        size_ = {definition_->width, definition_->height};
    }
}

// Registering again changes nothing, so a handler does not get a second first report.
void ImageTarget::AddHandler(TrackingEventHandler& handler) {
    for (auto& l : listeners_)
        if (l.handler.get() == &handler) return;
    listeners_.push_back({engine::Ref<TrackingEventHandler>(&handler)});
}

void ImageTarget::RemoveHandler(const TrackingEventHandler& handler) {
    std::erase_if(listeners_, [&](const Listener& l) { return !l.handler || l.handler.get() == &handler; });
}

std::size_t ImageTarget::handlerCount() const {
    return std::count_if(listeners_.begin(), listeners_.end(),
                         [](const Listener& l) { return bool(l.handler); });
}

void ImageTarget::Report(TrackingStatus status, bool firstReports) {
    status_ = status;
    std::erase_if(listeners_, [](const Listener& l) { return !l.handler; });
    // Most frames bring no change, and this test spares them the copy of the handlers.
    bool news = std::any_of(listeners_.begin(), listeners_.end(),
                            [&](const Listener& l) { return l.reported ? l.last != status : firstReports; });
    if (!news) return;
    // Handlers run app code: one may register or unregister handlers, or destroy this target's object.
    // Work from a copy of who is registered now and look each up again before its report.
    std::vector<engine::Ref<TrackingEventHandler>> handlers;
    for (auto& l : listeners_) handlers.push_back(l.handler);
    std::weak_ptr<char> alive = LifeToken();
    for (auto& h : handlers) {
        if (alive.expired()) return;
        auto it = std::find_if(listeners_.begin(), listeners_.end(),
                               [&](const Listener& l) { return l.handler && l.handler == h; });
        if (it == listeners_.end()) continue;
        bool first = !it->reported;
        if (first ? !firstReports : it->last == status) continue;
        TrackingStatus previous = it->last;
        // Recorded before Deliver, because the handler may change listeners_ and invalidate the
        // iterator, or destroy this target.
        it->reported = true;
        it->last = status;
        if (auto* handler = h.get()) handler->Deliver(previous, status, first);
    }
}

}  // namespace platform
