/*
 * Fetches the content index, parses it and copies the entries of the chosen product into the
 * component's fields. Enabling the component starts the routine, which clears the old results,
 * downloads with retries, parses, then walks the document. The four lists run in parallel: one
 * index across them describes one pair. Every completed run ends by deactivating the object, and
 * failures leave their reason in lastError.
 */
#include "content/myxmlParser.h"

#include <charconv>
#include <memory>

#include "app/Defines.h"
#include "content/ContentAddresses.h"
#include "content/DownloadOnClick.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/net/WebRequest.h"

namespace {

// A child element that must be there, as text.
bool ChildText(const pugi::xml_node& node, const char* name, std::string& out, std::string& error) {
    // Only absence is an error: an empty element succeeds with "". The message names both the
    // child and its parent, so the faulty place can be found in the index.
    pugi::xml_node child = node.child(name);
    if (!child) {
        error = fmt::format("the element <{}> is missing in <{}>", name, node.name());
        return false;
    }
    out = child.text().get();
    return true;
}

// The whole trimmed text must be one number that fits an int: " +7 " gives 7, while "12a", an
// empty element and "2147483648" are refused with the original text in the message.
bool ChildInt(const pugi::xml_node& node, const char* name, int& out, std::string& error) {
    std::string text;
    if (!ChildText(node, name, text, error)) return false;
    // Whitespace around the number is allowed, as a number parser allows it.
    auto first = text.find_first_not_of(" \t\r\n");
    auto last = text.find_last_not_of(" \t\r\n");
    std::string_view digits = first == std::string::npos
                                  ? std::string_view()
                                  : std::string_view(text).substr(first, last - first + 1);
    // std::from_chars accepts a minus sign but no plus, so the plus is taken off first.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
        error = fmt::format("<{}> of <{}> is not a whole number: \"{}\"", name, node.name(), text);
        return false;
    }
    return true;
}

}  // namespace

void myxmlParser::Describe(engine::Schema<myxmlParser>& s) {
    s.field("xmlPath", &myxmlParser::xmlPath).field("datPath", &myxmlParser::datPath);
    s.field("imgSize", &myxmlParser::imgSize).field("s_contentType", &myxmlParser::s_contentType);
    s.field("arContentPath", &myxmlParser::arContentPath).field("totalPairs", &myxmlParser::totalPairs);
    s.field("dataVersion", &myxmlParser::dataVersion).field("sceneType", &myxmlParser::sceneType);
    s.field("buttonAttribute", &myxmlParser::buttonAttribute);
}

std::string myxmlParser::IndexUrl() {
    return content::JoinUrl(Defines::globalURL, "data/data.xml");
}

void myxmlParser::OnEnable() {
    StartRoutine(ReadIndex());
}

// Clears the results only. xmlDoc stays, so an index parsed earlier is used again, and lastError
// stays, so a caller can clear the fields and keep the reason.
void myxmlParser::Reset() {
    arContentPath.clear();
    totalPairs = 0;
    dataVersion = 0;
    xmlPath.clear();
    datPath.clear();
    imgSize.clear();
    s_contentType.clear();
    sceneType.clear();
}

// Returns null and fills the error, with the byte offset, when the text is malformed. The document
// owns its nodes, so node handles are valid only while it lives.
std::unique_ptr<pugi::xml_document> myxmlParser::ParseIndex(std::string_view text, std::string& error) {
    // No DTD is read and no entity beyond the XML built-ins is expanded.
    auto doc = std::make_unique<pugi::xml_document>();
    pugi::xml_parse_result parsed =
        doc->load_buffer(text.data(), text.size(), pugi::parse_default & ~pugi::parse_doctype);
    if (!parsed) {
        error = fmt::format("{} (at byte {})", parsed.description(), parsed.offset);
        return nullptr;
    }
    return doc;
}

// Needs xmlDoc to be set. It appends to the lists and stops at the first bad field, possibly with
// part of an entry stored, so the caller resets before the walk and after a failure. When several
// entries match, their pairs add up while the single fields, such as the version, keep the last
// one's values.
bool myxmlParser::ReadEntries(const std::string& product, std::string& error, int& matches) {
    for (pugi::xml_node buttons : xmlDoc->child("DataCollection").children("ButtonsData")) {
        for (pugi::xml_node entry : buttons.children()) {
            if (entry.type() != pugi::node_element) continue;
            // The product name is the value of the first attribute, whatever that attribute is
            // called, so attribute order in the index matters. An entry without attributes reads
            // as "".
            buttonAttribute = entry.first_attribute().value();
            if (buttonAttribute != product) continue;
            ++matches;
            engine::Log::Info("Product entry: " + buttonAttribute);
            if (!ChildText(entry, "ARContent_Android", arContentPath, error)) return false;
            if (!ChildInt(entry, "Version", dataVersion, error)) return false;
            if (!ChildText(entry, "sceneType", sceneType, error)) return false;
            for (pugi::xml_node pair : entry.children("Pair")) {
                // All four parts are read into locals before any is stored, so a bad pair cannot
                // leave the lists with different lengths. totalPairs grows with them and equals
                // the length of each.
                std::string xml, dat, type;
                int size = 0;
                if (!ChildText(pair, "XMLdata", xml, error) || !ChildText(pair, "DATdata", dat, error) ||
                    !ChildInt(pair, "imgSize", size, error) || !ChildText(pair, "ContentType", type, error))
                    return false;
                xmlPath.push_back(xml);
                datPath.push_back(dat);
                imgSize.push_back(size);
                s_contentType.push_back(type);
                ++totalPairs;
            }
            engine::Log::Info("StartProcessing()");
        }
    }
    return true;
}

// Leaving the download loop with a request means success; leaving it with null means every attempt
// failed.
engine::Routine myxmlParser::ReadIndex() {
    Reset();
    lastError.clear();
    int attempts = 0;
    std::shared_ptr<engine::WebRequest> request;
    while (attempts < kMaxAttempts) {
        engine::Log::Infof("retry {}", attempts);
        ++attempts;
        request = engine::WebRequest::Get(IndexUrl());
        request->Send(engine().net());
        // Starts at a value no progress has, so the first reading is logged even at 0; later ones
        // only when they change.
        float shown = -1;
        // Progress is reported for at most 50 frames; a slower download is then waited for without
        // further logging.
        for (int frame = 0; frame < 50 && !request->IsDone(); ++frame) {
            if (float progress = request->DownloadProgress() * 100; progress != shown) {
                engine::Log::Infof("Index progress: {}", progress);
                shown = progress;
            }
            co_await engine::NextFrame{};
        }
        // A named awaiter: g++ 12 destroys a temporary one twice when its routine is stopped mid-wait.
        engine::Until finished{[request] { return request->IsDone(); }};
        co_await finished;
        if (request->Result() == engine::WebResult::Success) break;
        engine::Log::Error(request->url() + ": " + request->Error());
        lastError = request->Error();
        // Dropping the failed request is what tells the code after the loop that there is nothing
        // to read; on the last attempt it stays null.
        request.reset();
        co_await engine::Seconds{1.0f};
    }

    if (request) {
        // The text is parsed only while no document is held. Later runs still download the index
        // but walk the document kept from the first successful parse.
        if (!xmlDoc) {
            std::string problem;
            auto doc = ParseIndex(request->Text(), problem);
            if (!doc) {
                engine::Log::Errorf("The content index {} is not XML: {}", IndexUrl(), problem);
                lastError = "the content index is not XML";
                object().SetActive(false);
                co_return;
            }
            xmlDoc = std::move(doc);
        }
        // What the walk reads goes on while this routine waits below: a copy of the product name.
        const std::string product = DownloadOnClick::product;
        std::string error;
        int matches = 0;
        if (!ReadEntries(product, error, matches)) {
            engine::Log::Errorf("The content index {}: {}", IndexUrl(), error);
            lastError = "the content index: " + error;
            Reset();  // half an entry is worse than none: nothing is fetched from it
            object().SetActive(false);
            co_return;
        }
        // Waits two frame ends for each matching entry, so 3 matches hold the routine for 6 before
        // the final pause.
        for (int i = 0; i < matches; ++i) {
            co_await engine::EndOfFrame{};
            co_await engine::EndOfFrame{};
        }
    }
    // Reached after a good read and also when all attempts failed, so the object goes inactive a
    // second later in both cases.
    co_await engine::Seconds{1.0f};
    object().SetActive(false);
}
