#pragma once
// Reads the store's content index ("/data/data.xml") and picks the entry of the product in hand: the
// address of its content package, its version and scene type, and its dataset pairs. Reading starts
// whenever its object becomes active; the object deactivates itself when the read is over.
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"

class myxmlParser : public engine::Component {
  public:
    void OnEnable() override;
    static void Describe(engine::Schema<myxmlParser>& s);

    // The index read and parsed first in this run, kept for the rest of it.
    static inline std::unique_ptr<pugi::xml_document> xmlDoc;
    // Forgets the kept document (tests; a new run).
    static void ForgetDocument() { xmlDoc.reset(); }
    // The index's address under the store's base address.
    static std::string IndexUrl();

    std::vector<std::string> xmlPath;
    std::vector<std::string> datPath;
    std::vector<int> imgSize;
    std::vector<std::string> s_contentType;
    std::string arContentPath;
    int totalPairs = 0;
    int dataVersion = 0;
    std::string sceneType;
    std::string buttonAttribute;

    static constexpr int kMaxAttempts = 11;

    // Why the last read gave nothing ("" when it did not fail).
    std::string lastError;

    // The index's text as a document; null with `error` set when it is not XML.
    static std::unique_ptr<pugi::xml_document> ParseIndex(std::string_view text, std::string& error);
    // Walks xmlDoc for `product`; false with `error` at the first missing or malformed element.
    bool ReadEntries(const std::string& product, std::string& error, int& matches);

  private:
    engine::Routine ReadIndex();
    void Reset();
};
