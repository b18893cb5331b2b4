/*
 * Posts a form statement to a web service and blocks until the answer is complete. The statement
 * is reduced to ASCII, split into fields and decoded, then given to the request as name and value
 * pairs; the answer's bytes are turned into valid UTF-8 on the way back. Callers who build a
 * statement from free text pass each value through EncodeFormValue first, so that its separators
 * survive the split.
 */
#include "content/WebManager.h"

#include <cctype>
#include <chrono>
#include <thread>

#include "content/ContentAddresses.h"
#include "engine/log/Log.h"
#include "engine/net/Net.h"
#include "engine/net/WebRequest.h"

namespace {

// The -1 lets FormDecode tell a stray "%" from an escape.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Form decoding: "+" is a space, "%XX" a byte; a "%" without two hex digits stays as it is.
std::string FormDecode(std::string_view text) {
    // "a%2Bb+c" becomes "a+b c", while "100%" stays whole. The bound i + 2 < size keeps both digit
    // reads inside the text.
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
                   HexValue(text[i + 2]) >= 0) {
            out += char(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// The fields of a form-encoded statement, in order; empty segments ("a=1&&b=2") carry nothing.
engine::WebRequest::Form ParseStatement(std::string_view statement) {
    // Splitting comes before decoding, so an escaped "%26" ends up as "&" inside a value instead
    // of starting a new field. Only the first "=" separates: "a=b=c" gives the value "b=c", and
    // "a" alone gives an empty value.
    engine::WebRequest::Form form;
    while (!statement.empty()) {
        auto amp = statement.find('&');
        std::string_view pair = statement.substr(0, amp);
        statement = amp == std::string_view::npos ? std::string_view() : statement.substr(amp + 1);
        if (pair.empty()) continue;
        auto eq = pair.find('=');
        form.emplace_back(FormDecode(pair.substr(0, eq)),
                          eq == std::string_view::npos ? std::string() : FormDecode(pair.substr(eq + 1)));
    }
    return form;
}

bool IsWebAddress(std::string_view url) {
    auto starts = [&](std::string_view prefix) {
        if (url.size() < prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower((unsigned char)url[i]) != prefix[i]) return false;
        return true;
    };
    return starts("http://") || starts("https://");
}

// The answer as a text reader gives it: a leading byte-order mark dropped, broken sequences replaced.
std::string DecodeUtf8(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        unsigned char c = (unsigned char)bytes[i];
        // The lead byte's high bits give the sequence length; 0 marks a byte that cannot start
        // one, such as a stray continuation byte.
        int length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool ok = length > 0 && i + std::size_t(length) <= bytes.size();
        for (int k = 1; ok && k < length; ++k) ok = ((unsigned char)bytes[i + std::size_t(k)] >> 6) == 0x2;
        if (ok && length > 1) {
            // Overlong forms and surrogates are not text.
            unsigned cp = c & (0xFF >> (length + 1));
            for (int k = 1; k < length; ++k)
                cp = (cp << 6) | ((unsigned char)bytes[i + std::size_t(k)] & 0x3F);
            // Indexed by length: the smallest code point that needs that many bytes. The bytes C0
            // AF decode to 0x2F, below 0x80, and are refused.
            static const unsigned minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
            ok = cp >= minimum[length] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        }
        if (ok) {
            out.append(bytes.substr(i, std::size_t(length)));
            i += std::size_t(length);
        } else {
            out += "\xEF\xBF\xBD";
            // Moves on by one byte only, so a good character right after a broken one is kept: E2
            // 82 41 gives two replacement marks and "A".
            ++i;
        }
    }
    return out;
}

}  // namespace

std::string WebManager::ToAscii(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char c = (unsigned char)text[i];
        if (c < 0x80) {
            out += char(c);
            ++i;
            continue;
        }
        int length = (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        bool ok = length > 1 && i + std::size_t(length) <= text.size();
        for (int k = 1; ok && k < length; ++k) ok = ((unsigned char)text[i + std::size_t(k)] >> 6) == 0x2;
        if (!ok) length = 1;
        out += length == 4 ? "??" : "?";
        i += std::size_t(length);
    }
    return out;
}

// "a&b" becomes "a%26b" and a space "%20". ToAscii runs first, so "é" is sent as "%3F", an escaped
// question mark, and isalnum sees ASCII only.
std::string WebManager::EncodeFormValue(std::string_view value) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : ToAscii(value)) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::optional<std::string> WebManager::PreparePHPStatement(const std::string& url,
                                                           const std::string& statement, std::string* error) {
    // Every failure passes through here: it is logged even when the caller gave no error pointer.
    // On success *error is left untouched.
    auto fail = [&](std::string text) -> std::optional<std::string> {
        engine::Log::Errorf("Web service {}: {}", url, text);
        if (error) *error = std::move(text);
        return std::nullopt;
    };
    if (!IsWebAddress(url)) return fail("not an http or https address");

    // ToAscii runs on the statement before decoding, so raw characters outside ASCII become "?"
    // while bytes written as "%XX" pass through and are decoded afterwards.
    auto request = engine::WebRequest::Post(url, ParseStatement(ToAscii(statement)));
    // With a limit of zero or less no timeout is set on the request here.
    if (double limit = content::WebServiceTimeoutSeconds(); limit > 0) request->SetTimeout(limit);
    // A network service of its own: the call blocks, and the engine's requests are not moved meanwhile.
    engine::Net net;
    request->Send(net);
    while (!request->IsDone()) {
        // This loop is what moves the request along; the second check avoids a needless sleep once
        // the answer is in.
        net.Poll();
        if (!request->IsDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (request->Result() != engine::WebResult::Success) return fail(request->Error());
    return DecodeUtf8(request->Text());
}
