#pragma once
#include <string>
#include <string_view>

#include "engine/reflect/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

class InputField : public Selectable {
  public:
    enum class ContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric, Pin, Password };

    // Keeps the characters the content type allows, cuts at characterLimit (in characters, not bytes),
    // then notifies onValueChanged when the text changed.
    void SetText(std::string value);
    void SetTextWithoutNotify(std::string value);
    // Fires onEndEdit with the text.
    void Submit();
    // What may be shown: asterisks for passwords and PINs, the placeholder while empty.
    std::string DisplayText() const;
    std::string Filter(std::string_view value) const;

    // Text read from a file is filtered here, without notifying.
    void Awake() override;
    static void Describe(Schema<InputField>& s);

    std::string text;
    std::string placeholder;
    int characterLimit = 0;  // 0: no limit
    ContentType contentType = ContentType::Standard;
    BasicEvent<std::string> onValueChanged;
    BasicEvent<std::string> onEndEdit;
};

// Content types by name ("Password") or number.
template <>
struct Codec<InputField::ContentType> {
    static bool Read(const Json& j, InputField::ContentType& v, LoadContext& ctx);
    static Json Write(const InputField::ContentType& v);
};

}  // namespace engine
