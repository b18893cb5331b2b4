/*
 * Scans the text for nesting first, then feeds it to nlohmann's SAX parser through a handler that
 * builds the value and records the error. The scan is a plain loop with a counter, so deep input
 * costs it no stack. Failures come back as nullopt with the error filled in.
 */
#include "engine/scene/JsonText.h"

#include <fmt/format.h>

namespace engine {
namespace {

// nlohmann's own SAX builder, with the position and wording of its first error kept.
class RecordingDomParser : public nlohmann::detail::json_sax_dom_parser<nlohmann::json> {
  public:
    RecordingDomParser(nlohmann::json& result, JsonTextError& error)
        : json_sax_dom_parser(result, /*allow_exceptions=*/false), error_(error) {}

    // Hides the base's function: sax_parse is a template on the handler's type, so this one is
    // called without being virtual. It is itself a template because syntax errors and number
    // overflows come with different exception types.
    template <class Exception>
    bool parse_error(std::size_t position, const std::string&, const Exception& ex) {
        std::string what = ex.what();
        std::size_t from = std::string::npos;
        if (auto at = what.find("parse error"); at != std::string::npos) {
            if (auto colon = what.find(": ", at); colon != std::string::npos) from = colon + 2;
        } else if (auto bracket = what.find("] "); bracket != std::string::npos) {
            from = bracket + 2;  // e.g. "number overflow parsing '1e400'"
        }
        error_.byte = position;
        error_.reason = from == std::string::npos ? what : what.substr(from);
        return false;
    }

  private:
    JsonTextError& error_;
};

}  // namespace

std::optional<std::size_t> FindTooDeepNesting(std::string_view text, int limit) {
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            // A backslash skips the character after it, so an escaped quote does not end the
            // string and brackets inside strings are not counted.
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            auto end = text.find("*/", i + 2);
            if (end == std::string_view::npos) return std::nullopt;
            i = end + 1;
        } else if (c == '[' || c == '{') {
            // With limit 2, "[[[" gives offset 2, which TooDeepError reports as byte 3.
            if (++depth > limit) return i;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return std::nullopt;
}

JsonTextError TooDeepError(std::size_t offset, int limit) {
    return {offset + 1, fmt::format("nesting deeper than {} levels", limit)};
}

std::optional<nlohmann::json> ParseJsonText(std::string_view text, JsonTextError& error, bool allowComments) {
    if (auto deep = FindTooDeepNesting(text)) {
        error = TooDeepError(*deep);
        return std::nullopt;
    }
    nlohmann::json result;
    RecordingDomParser builder(result, error);
    try {
        if (!nlohmann::json::sax_parse(text.data(), text.data() + text.size(), &builder,
                                       nlohmann::json::input_format_t::json, /*strict=*/true,
                                       allowComments) ||
            result.is_discarded())
            return std::nullopt;
    } catch (const std::exception& e) {
        // Nothing in the parser should throw with exceptions off; a failed allocation still can.
        error = {0, e.what()};
        return std::nullopt;
    }
    return result;
}

}  // namespace engine
