/*
 * Binds the shared quiz records to the names they carry in scene data, and converts AddressType to
 * and from JSON. Each Describe pairs a name with a member, so renaming a string here changes the
 * data format while renaming a member does not. The codec at the end lets AddressType appear as a
 * field value and relies on the two name functions for its text form.
 */
#include "quiz/trivia/Types.h"

namespace Zelvora {

void Answer::Describe(engine::Schema<Answer>& s) {
    s.field("answer", &Answer::answer).field("image", &Answer::image).field("imageURL", &Answer::imageURL);
    s.field("sound", &Answer::sound)
        .field("soundURL", &Answer::soundURL)
        .field("isCorrect", &Answer::isCorrect);
}

void Question::Describe(engine::Schema<Question>& s) {
    s.field("question", &Question::question)
        .field("image", &Question::image)
        .field("imageURL", &Question::imageURL);
    s.field("sound", &Question::sound)
        .field("soundURL", &Question::soundURL)
        .field("answers", &Question::answers);
    s.field("followup", &Question::followup)
        .field("followupImage", &Question::followupImage)
        .field("followupImageURL", &Question::followupImageURL);
    s.field("followupSound", &Question::followupSound).field("followupSoundURL", &Question::followupSoundURL);
    s.field("bonus", &Question::bonus).field("time", &Question::time);
}

namespace {
// The fields are the Question's own; the schema wants them as members of the asset type.
template <typename V>
V CustomQuestion::*Own(V Question::*member) {
    // A pointer to a base member converts implicitly to a pointer to a derived member, but
    // template deduction would still see Question as the owner; the return type makes the
    // conversion explicit.
    return member;
}
}  // namespace

// Repeats the names and order of Question::Describe by hand. A field added to Question must be
// added in both places, or question assets will not carry it.
void CustomQuestion::Describe(engine::Schema<CustomQuestion>& s) {
    s.field("question", Own(&Question::question)).field("image", Own(&Question::image));
    s.field("imageURL", Own(&Question::imageURL)).field("sound", Own(&Question::sound));
    s.field("soundURL", Own(&Question::soundURL)).field("answers", Own(&Question::answers));
    s.field("followup", Own(&Question::followup)).field("followupImage", Own(&Question::followupImage));
    s.field("followupImageURL", Own(&Question::followupImageURL))
        .field("followupSound", Own(&Question::followupSound));
    s.field("followupSoundURL", Own(&Question::followupSoundURL));
    s.field("bonus", Own(&Question::bonus)).field("time", Own(&Question::time));
}

void Player::Describe(engine::Schema<Player>& s) {
    s.field("name", &Player::name).field("nameText", &Player::nameText).field("score", &Player::score);
    s.field("scoreCount", &Player::scoreCount)
        .field("scoreText", &Player::scoreText)
        .field("lives", &Player::lives);
    s.field("livesBar", &Player::livesBar).field("color", &Player::color);
}

void AnimClip::Describe(engine::Schema<AnimClip>& s) {
    s.field("name", &AnimClip::name).field("length", &AnimClip::length);
}

// The match is exact and case-sensitive: "local" gives nullopt.
std::optional<AddressType> AddressTypeFromName(std::string_view name) {
    if (name == "Online") return AddressType::Online;
    if (name == "Local") return AddressType::Local;
    return std::nullopt;
}

const char* AddressTypeName(AddressType type) {
    // Every value other than Local is named "Online", so the result is never null.
    return type == AddressType::Local ? "Local" : "Online";
}

}  // namespace Zelvora

// Accepts the name or the enum's number; on failure the error carries the position from the
// context and `v` keeps its old value.
bool engine::Codec<Zelvora::AddressType>::Read(const Json& j, Zelvora::AddressType& v, LoadContext& ctx) {
    if (j.is_string()) {
        auto t = Zelvora::AddressTypeFromName(j.get_ref<const std::string&>());
        if (!t) return ctx.Fail(ctx.Where() + ": expected \"Online\" or \"Local\", found " + JsonKind(j));
        v = *t;
        return true;
    }
    // The range is checked before the cast so that no value outside the enum gets in: 1 reads as
    // Local, while 2 is refused, and so is 1.0, which JSON holds as a floating-point number.
    if (j.is_number_integer() && (j.get<long long>() == 0 || j.get<long long>() == 1)) {
        v = Zelvora::AddressType(j.get<int>());
        return true;
    }
    return ctx.Fail(ctx.Where() + ": expected \"Online\" or \"Local\", found " + JsonKind(j));
}

// Writes the name even when the value was read as a number, so a 1 comes back out as "Local".
engine::Json engine::Codec<Zelvora::AddressType>::Write(const Zelvora::AddressType& v) {
    return Zelvora::AddressTypeName(v);
}
