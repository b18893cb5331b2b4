/*
 * Takes a product from a button press to the start of its download. FetchProduct records the name,
 * then Fetch restarts AppManager2 by switching its object off and on, waits for its connectivity
 * decision and for the index parser to go inactive, and calls StartDownload. The results sit in
 * static members shared by all buttons.
 */
#include "content/DownloadOnClick.h"

#include "content/AppManager2.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/storage/PrefStore.h"

void DownloadOnClick::Describe(engine::Schema<DownloadOnClick>& s) {
    s.op("SetProduct", &DownloadOnClick::SetProduct);
    s.op("FetchProduct", &DownloadOnClick::FetchProduct);
}

void DownloadOnClick::OnDestroy() {
    // The static is shared, so it is cleared only while it still points to this button's object.
    if (contentObj.get() == &object()) contentObj.Reset();
}

void DownloadOnClick::SetProduct(std::string productName) {
    product = productName;
    engine().prefs().SetString(engine::PrefSpace::App, "currentProduct", productName);
}

void DownloadOnClick::FetchProduct(std::string productName) {
    SetProduct(std::move(productName));
    contentObj = &object();
    StartRoutine(Fetch());
}

engine::Routine DownloadOnClick::Fetch() {
    engine::Ref<AppManager2> manager = AppManager2::instance;
    if (!manager) {
        engine::Log::Error("DownloadOnClick: there is no AppManager2 in the scene to fetch " + product);
        co_return;
    }
    // Activation starts the fetch (a running one starts over).
    manager->object().SetActive(false);
    manager->object().SetActive(true);
    // The wait also ends when the manager disappears, which is why it is tested again after each
    // suspension.
    engine::Until decided{[manager] { return !manager || !manager->awaitingConnectivity; }};
    co_await decided;
    if (!manager || !manager->object().activeInHierarchy() || manager->state == "Offline") co_return;
    engine::Ref<myxmlParser> parser = manager->xmlParser;
    // A named awaiter: g++ 12 destroys a temporary one twice when its routine is stopped mid-wait.
    engine::Until indexRead{[parser] { return !parser || !parser->object().activeInHierarchy(); }};
    co_await indexRead;
    if (!manager || !parser || !manager->object().activeInHierarchy()) co_return;
    if (parser->arContentPath.empty() && parser->totalPairs == 0) {
        engine::Log::Error("The content index has nothing for the product " + product);
        manager->ReportFailure(parser->lastError.empty() ? "the content index has nothing for it"
                                                         : parser->lastError);
        co_return;
    }
    // Stored before StartDownload, so the pair count is in place when the download begins.
    noOfPairs = parser->totalPairs;
    manager->StartDownload();
}
