/*
 * Holds a text field's value and reduces what is put into it to what the content type and
 * character limit allow. SetText, SetTextWithoutNotify and Awake all pass through Filter, which
 * walks the input one UTF-8 character at a time; of these, SetText alone raises onValueChanged,
 * while Submit raises onEndEdit. DisplayText derives what to show and leaves the stored text
 * alone. The codec at the end maps the content type to and from JSON.
 */
#include "engine/ui/InputField.h"

#include <array>

#include "engine/log/Log.h"

namespace engine {
namespace {

// The index is the enum value, so the order must match ContentType; the codec casts between them.
constexpr std::array<const char*, 6> kContentTypeNames = {"Standard",     "IntegerNumber", "DecimalNumber",
                                                          "Alphanumeric", "Pin",           "Password"};

// Length of the UTF-8 sequence that starts with `lead`; 0 for a byte that cannot start one.
std::size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    // 0xC0 and 0xC1 could only start an overlong form of an ASCII character, so they are refused.
    if ((lead & 0xE0) == 0xC0 && lead >= 0xC2) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Calls `visit` with each well-formed character; broken bytes are skipped.
template <typename F>
void ForEachCharacter(std::string_view s, F&& visit) {
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = SequenceLength(static_cast<unsigned char>(s[i]));
        bool ok = n > 0 && i + n <= s.size();
        for (std::size_t k = 1; ok && k < n; ++k) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        if (!ok) {
            // Moves on by one byte, not by n, so a good character right after a broken lead byte
            // is still seen: 0xC3 followed by "b" yields "b".
            ++i;
            continue;
        }
        if (!visit(s.substr(i, n))) return;
        i += n;
    }
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

// The limit counts kept characters, not bytes or dropped input: with a limit of 3, a Pin of
// "a1b2c3d4" becomes "123". As DecimalNumber without a limit, "1-2.3.4" becomes "12.34", since a
// minus is kept only in first place and a second point is dropped.
std::string InputField::Filter(std::string_view value) const {
    std::string out;
    int count = 0;
    bool hasPoint = false;
    ForEachCharacter(value, [&](std::string_view ch) {
        if (characterLimit > 0 && count >= characterLimit) return false;
        // A multi-byte character becomes '\0', which none of the digit, letter or sign tests
        // accept.
        char c = ch.size() == 1 ? ch[0] : '\0';
        bool keep = true;
        switch (contentType) {
            case ContentType::Standard:
            case ContentType::Password:
                keep = true;
                break;
            case ContentType::IntegerNumber:
                keep = IsDigit(c) || (c == '-' && out.empty());
                break;
            case ContentType::DecimalNumber:
                keep = IsDigit(c) || (c == '-' && out.empty()) || (c == '.' && !hasPoint);
                if (c == '.' && keep) hasPoint = true;
                break;
            case ContentType::Alphanumeric:
                keep = IsDigit(c) || IsAsciiLetter(c);
                break;
            case ContentType::Pin:
                keep = IsDigit(c);
                break;
        }
        if (keep) {
            out += ch;
            ++count;
        }
        return true;
    });
    return out;
}

void InputField::SetText(std::string value) {
    std::string next = Filter(value);
    // Compared after filtering, so input that changes nothing raises no event; a listener that
    // sets the same text again also ends here.
    if (next == text) return;
    text = std::move(next);
    onValueChanged.Invoke(text);
}

void InputField::SetTextWithoutNotify(std::string value) {
    text = Filter(value);
}

void InputField::Submit() {
    onEndEdit.Invoke(text);
}

std::string InputField::DisplayText() const {
    if (text.empty()) return placeholder;
    if (contentType != ContentType::Password && contentType != ContentType::Pin) return text;
    std::string masked;
    // One star per character, not per byte: "é1" is three bytes and gives "**".
    ForEachCharacter(text, [&](std::string_view) {
        masked += '*';
        return true;
    });
    return masked;
}

void InputField::Awake() {
    // The text member can be filled without SetText, so it is filtered here, without an event.
    text = Filter(text);
}

void InputField::Describe(Schema<InputField>& s) {
    s.base<Selectable>();
    s.field("text", &InputField::text).field("placeholder", &InputField::placeholder);
    s.field("characterLimit", &InputField::characterLimit).field("contentType", &InputField::contentType);
    s.field("onValueChanged", &InputField::onValueChanged).field("onEndEdit", &InputField::onEndEdit);
    s.op("SetText", &InputField::SetText).op("SetTextWithoutNotify", &InputField::SetTextWithoutNotify);
    s.op("Submit", &InputField::Submit);
}

bool Codec<InputField::ContentType>::Read(const Json& j, InputField::ContentType& v, LoadContext& ctx) {
    if (j.is_string()) {
        const auto& name = j.get_ref<const std::string&>();
        for (std::size_t i = 0; i < kContentTypeNames.size(); ++i)
            if (name == kContentTypeNames[i]) {
                v = InputField::ContentType(i);
                return true;
            }
    } else if (j.is_number_integer()) {
        // Numbers are accepted as well as names, so 4 reads as Pin. The range is checked before
        // the cast, and v stays unchanged on failure.
        long long n = j.get<long long>();
        if (n >= 0 && n < (long long)kContentTypeNames.size()) {
            v = InputField::ContentType(n);
            return true;
        }
    }
    return ctx.Fail(ctx.Where() +
                    ": expected a content type (Standard, IntegerNumber, DecimalNumber, "
                    "Alphanumeric, Pin or Password), found " +
                    j.dump());
}

Json Codec<InputField::ContentType>::Write(const InputField::ContentType& v) {
    auto i = std::size_t(v);
    return i < kContentTypeNames.size() ? Json(kContentTypeNames[i]) : Json(int(i));
}

}  // namespace engine
