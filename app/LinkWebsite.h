#pragma once
// Web links: the maker's pages, addresses set on buttons, and the link the user chose before confirming.
#include <string>

#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"

class LinkWebsite : public engine::Component {
  public:
    // "Policy", "Veltrane" or a full web address, kept under "Website".
    void setWebsitePref(std::string websiteName);
    void OpenWebsite();

    void CustomWeb(std::string customWebLink);
    void VeltranePrivacyPolicy();
    void VeltraneWebsite();
    void VeltraneStoreWebsite();

    static void Describe(engine::Schema<LinkWebsite>& s) {
        s.op("setWebsitePref", &LinkWebsite::setWebsitePref).op("OpenWebsite", &LinkWebsite::OpenWebsite);
        s.op("CustomWeb", &LinkWebsite::CustomWeb)
            .op("VeltranePrivacyPolicy", &LinkWebsite::VeltranePrivacyPolicy);
        s.op("VeltraneWebsite", &LinkWebsite::VeltraneWebsite);
        s.op("VeltraneStoreWebsite", &LinkWebsite::VeltraneStoreWebsite);
    }
};
