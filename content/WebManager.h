#pragma once
// The content web service's client: a form-encoded statement posted to a service script, the whole
// answer returned as text. Synchronous: the caller's thread waits for the answer (bounded by the
// webService.timeoutSeconds setting). It adds nothing to the request (no login, cookies or retries).
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/reflect/Schema.h"

class WebManager : public engine::Component {
  public:
    // The answer's body as UTF-8 text; nullopt when the service cannot be reached, the connection
    // breaks or the answer has an HTTP error status (`error` then holds the HTTP client's text).
    // The statement's characters outside ASCII are sent as "?". Its fields are sent as given: each
    // name and value is read as form-encoded text and written back in the form encoding.
    static std::optional<std::string> PreparePHPStatement(const std::string& url,
                                                          const std::string& statement,
                                                          std::string* error = nullptr);

    // A statement value that cannot add fields of its own: ASCII only ("?" for anything else), then
    // percent-encoded except for letters, digits and "-._~". A series label comes out unchanged.
    static std::string EncodeFormValue(std::string_view value);
    // One "?" per character outside ASCII (a character beyond the basic plane counts as two, as in
    // UTF-16); a byte that is not valid UTF-8 counts as one character.
    static std::string ToAscii(std::string_view text);

    static void Describe(engine::Schema<WebManager>&) {}
};
