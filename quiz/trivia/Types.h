#pragma once
// The records every trivia-quiz component shares. Texts are optional: an absent text is not the same
// as an empty one (a follow-up that is present but empty still makes the game wait for the player).
// Questions authored in scenes carry every text present; the question-file reader leaves a text
// absent unless the file gives it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/reflect/Schema.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

namespace Zelvora {

using Text = std::optional<std::string>;
using Picture = std::shared_ptr<engine::Sprite>;
using Clip = std::shared_ptr<engine::AudioClip>;

// Set and not empty: the test the game uses for web addresses.
inline bool HasText(const Text& t) {
    return t.has_value() && !t->empty();
}
inline const std::string& TextOr(const Text& t) {
    static const std::string kEmpty;
    return t ? *t : kEmpty;
}

struct Answer {
    Text answer;
    Picture image;
    Text imageURL;
    Clip sound;
    Text soundURL;
    bool isCorrect = false;

    static void Describe(engine::Schema<Answer>& s);
};

struct Question {
    Text question;
    Picture image;
    Text imageURL;
    Clip sound;
    Text soundURL;
    std::vector<Answer> answers;
    Text followup;
    Picture followupImage;
    Text followupImageURL;
    Clip followupSound;
    Text followupSoundURL;
    float bonus = 0;
    float time = 0;

    static void Describe(engine::Schema<Question>& s);
};

// An authored question asset: the same fields, in the same order, as a Question.
struct CustomQuestion : Question {
    static void Describe(engine::Schema<CustomQuestion>& s);
};

struct Player {
    std::string name = "Player 1";
    engine::Ref<engine::Text> nameText;
    float score = 0;
    float scoreCount = 0;
    engine::Ref<engine::Text> scoreText;
    float lives = 3;
    engine::Ref<engine::Image> livesBar;
    engine::Color color{0, 0, 0, 0};

    static void Describe(engine::Schema<Player>& s);
};

enum class AddressType { Online = 0, Local = 1 };

// "Online" / "Local"; nullopt for any other name.
std::optional<AddressType> AddressTypeFromName(std::string_view name);
const char* AddressTypeName(AddressType type);

// An animation clip as the game refers to it: a name and a length. Playing one sets it on the target
// object's Animation (added when missing).
struct AnimClip {
    std::string name;
    float length = 0;

    bool set() const { return !name.empty(); }
    static void Describe(engine::Schema<AnimClip>& s);
};

}  // namespace Zelvora

template <>
struct engine::Codec<Zelvora::AddressType> {
    static bool Read(const Json& j, Zelvora::AddressType& v, LoadContext& ctx);
    static Json Write(const Zelvora::AddressType& v);
};
