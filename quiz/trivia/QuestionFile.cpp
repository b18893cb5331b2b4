#include "quiz/trivia/QuestionFile.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <pugixml.hpp>

#include "engine/log/Log.h"
#include "engine/storage/Files.h"
#include "engine/storage/Resources.h"
#include "quiz/trivia/Numbers.h"

namespace Zelvora {
namespace {

constexpr std::string_view kImagesFolder = "Images/";
constexpr std::string_view kSoundsFolder = "Sounds/";
// A question file is four levels deep; markup inside a text adds a few more.
constexpr int kMaxDepth = 256;

// Everything a node's text is made of: its own text and that of every node below it, in order. The
// document is read with the leading text of an element kept as the element's value (it saves a node
// for nearly every element of a question file), so the value comes first. The walk follows the tree's
// own links instead of recursing: the file decides how deep it goes.
std::string InnerText(const pugi::xml_node& node) {
    // The common case: one plain text, which is the element's own value.
    if (!node.first_child()) return node.value();
    std::string out = node.value();
    pugi::xml_node at = node.first_child();
    while (at && at != node) {
        switch (at.type()) {
            case pugi::node_pcdata:
            case pugi::node_cdata:
                out += at.value();
                break;
            case pugi::node_element:
                out += at.value();
                if (at.first_child()) {
                    at = at.first_child();
                    continue;
                }
                break;
            default:
                break;
        }
        while (at != node && !at.next_sibling()) at = at.parent();
        if (at != node) at = at.next_sibling();
    }
    return out;
}

// False, with `error` naming where, when elements nest deeper than kMaxDepth; walked without recursion.
bool CheckDepth(const pugi::xml_document& doc, std::string& error) {
    int depth = 0;
    pugi::xml_node at = doc.first_child();
    while (at) {
        if (at.type() == pugi::node_element && at.first_child()) {
            if (++depth > kMaxDepth) {
                error = fmt::format("elements are nested deeper than {} levels (at byte {})", kMaxDepth,
                                    at.offset_debug());
                return false;
            }
            at = at.first_child();
            continue;
        }
        while (at && !at.next_sibling()) {
            at = at.parent();
            if (at.type() == pugi::node_document) return true;
            --depth;
        }
        if (at) at = at.next_sibling();
    }
    return true;
}

bool IsAddress(std::string_view text) {
    return text.find("http") != std::string_view::npos;
}

// Resource lookups touch the file system; one file names the same few pictures over and over.
struct MediaLookup {
    std::map<std::string, Picture, std::less<>> pictures;
    std::map<std::string, Clip, std::less<>> clips;

    Picture PictureFor(std::string_view name) {
        auto it = pictures.find(name);
        if (it == pictures.end()) it = pictures.emplace(std::string(name), BuiltInPicture(name)).first;
        return it->second;
    }
    Clip ClipFor(std::string_view name) {
        auto it = clips.find(name);
        if (it == clips.end()) it = clips.emplace(std::string(name), BuiltInClip(name)).first;
        return it->second;
    }
};

void SetPicture(std::string_view value, Text& url, Picture& picture, MediaLookup& media) {
    if (IsAddress(value))
        url = std::string(value);
    else
        picture = media.PictureFor(value);
}

void SetClip(std::string_view value, Text& url, Clip& clip, MediaLookup& media) {
    if (IsAddress(value))
        url = std::string(value);
    else
        clip = media.ClipFor(value);
}

bool ReadNumber(const pugi::xml_node& node, float& into, std::string& error) {
    std::string text = InnerText(node);
    auto value = ParseDecimal(text);
    if (!value) {
        error = fmt::format("<{}> holds \"{}\", which is not a decimal number", node.name(), text);
        return false;
    }
    into = *value;
    return true;
}

bool ReadAnswers(const pugi::xml_node& answersNode, std::vector<Answer>& answers, int answerButtons,
                 int& highestExtra, MediaLookup& media, std::string& error) {
    // Text before the first answer is a child node of its own in the file, kept as the element's value here.
    const bool leadingText = *answersNode.value() != 0;
    std::size_t count = leadingText ? 1 : 0;
    for (pugi::xml_node child = answersNode.first_child(); child; child = child.next_sibling()) ++count;
    answers.clear();
    answers.resize(count);
    int position = 0;
    if (leadingText) {
        if (answerButtons >= 0 && position >= answerButtons && position > highestExtra)
            highestExtra = position;
        ++position;
    }
    for (pugi::xml_node child = answersNode.first_child(); child; child = child.next_sibling(), ++position) {
        Answer& a = answers[std::size_t(position)];
        if (answerButtons >= 0 && position >= answerButtons && position > highestExtra)
            highestExtra = position;
        if (child.type() != pugi::node_element || !std::strstr(child.name(), "Answer")) continue;
        a.answer = InnerText(child);
        for (pugi::xml_attribute attribute = child.first_attribute(); attribute;
             attribute = attribute.next_attribute()) {
            const char* name = attribute.name();
            if (std::strcmp(name, "correct") == 0) {
                auto value = ParseBool(attribute.value());
                if (!value) {
                    error = fmt::format("<{} correct=\"{}\">: correct must be true or false", child.name(),
                                        attribute.value());
                    return false;
                }
                a.isCorrect = *value;
            } else if (std::strcmp(name, "image") == 0) {
                SetPicture(attribute.value(), a.imageURL, a.image, media);
            } else if (std::strcmp(name, "sound") == 0) {
                SetClip(attribute.value(), a.soundURL, a.sound, media);
            }
        }
    }
    return true;
}

bool ReadRecord(const pugi::xml_node& record, Question& q, int answerButtons, int& highestExtra,
                MediaLookup& media, std::string& error) {
    bool hasVideo = false;
    for (pugi::xml_node child = record.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        const char* name = child.name();
        // Names are matched exactly; the first letter narrows the comparisons down.
        switch (name[0]) {
            case 'Q':
                if (std::strcmp(name, "Question") == 0) q.question = InnerText(child);
                break;
            case 'I':
                if (std::strcmp(name, "Image") == 0) SetPicture(InnerText(child), q.imageURL, q.image, media);
                break;
            case 'S':
                if (std::strcmp(name, "Sound") == 0) SetClip(InnerText(child), q.soundURL, q.sound, media);
                break;
            case 'V':
                if (std::strcmp(name, "Video") == 0) hasVideo = !InnerText(child).empty();
                break;
            case 'B':
                if (std::strcmp(name, "Bonus") == 0 && !ReadNumber(child, q.bonus, error)) return false;
                break;
            case 'T':
                if (std::strcmp(name, "Time") == 0 && !ReadNumber(child, q.time, error)) return false;
                break;
            case 'A':
                if (std::strcmp(name, "Answers") == 0 &&
                    !ReadAnswers(child, q.answers, answerButtons, highestExtra, media, error))
                    return false;
                break;
            case 'F':
                if (std::strcmp(name, "Followup") == 0) {
                    q.followup = InnerText(child);
                    if (pugi::xml_attribute image = child.attribute("image"))
                        SetPicture(image.value(), q.followupImageURL, q.followupImage, media);
                    if (pugi::xml_attribute sound = child.attribute("sound"))
                        SetClip(sound.value(), q.followupSoundURL, q.followupSound, media);
                }
                break;
            default:
                break;
        }
    }
    if (hasVideo)
        engine::Log::Warningf(
            "Video questions are not supported on mobile platforms; the video of \"{}\" is left out",
            TextOr(q.question));
    return true;
}

// Escapes "&", "<" and ">" always and the double quote in attribute values, so every file is well formed;
// and writes what the reader would change as character references.
void AppendEscaped(std::string& out, std::string_view text, bool attribute) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* entity = nullptr;
        switch (text[i]) {
            case '&':
                entity = "&amp;";
                break;
            case '<':
                entity = "&lt;";
                break;
            case '>':
                entity = "&gt;";
                break;
            case '"':
                entity = attribute ? "&quot;" : nullptr;
                break;
            // A raw carriage return reads back as a line feed, and an attribute's raw line breaks and
            // tabs read back as blanks: written as references, they read back as written.
            case '\r':
                entity = "&#13;";
                break;
            case '\n':
                entity = attribute ? "&#10;" : nullptr;
                break;
            case '\t':
                entity = attribute ? "&#9;" : nullptr;
                break;
            default:
                break;
        }
        if (!entity) continue;
        out.append(text, start, i - start);
        out += entity;
        start = i + 1;
    }
    out.append(text, start, text.size() - start);
}

void AppendAttribute(std::string& out, const char* name, std::string_view value) {
    out += ' ';
    out += name;
    out += "=\"";
    AppendEscaped(out, value, true);
    out += '"';
}

// What a picture or a sound is written as: the address when there is one (and the style allows it),
// else the resource name; empty when neither.
std::string PictureValue(const Text& url, const Picture& picture, bool addressAllowed) {
    if (addressAllowed && HasText(url)) return *url;
    return picture ? PictureName(picture) : std::string();
}

std::string ClipValue(const Text& url, const Clip& clip, bool addressAllowed) {
    if (addressAllowed && HasText(url)) return *url;
    return clip ? ClipName(clip) : std::string();
}

bool HasPictureValue(const Text& url, const Picture& picture, bool addressAllowed) {
    return (addressAllowed && HasText(url)) || picture;
}

bool HasClipValue(const Text& url, const Clip& clip, bool addressAllowed) {
    return (addressAllowed && HasText(url)) || clip;
}

std::string_view StripFolder(std::string_view path, std::string_view folder) {
    if (path.starts_with(folder)) return path.substr(folder.size());
    auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The length of the valid UTF-8 sequence at `at`, or 0: overlong forms, surrogates and code points
// past U+10FFFF are not valid.
std::size_t Utf8SequenceAt(std::string_view s, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (at + length > s.size()) return 0;
    if (byte(at + 1) < low || byte(at + 1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    return length;
}

// The byte offset of the first byte that is not valid UTF-8; npos when all are.
std::size_t FirstInvalidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t length = Utf8SequenceAt(s, i);
        if (length == 0) return i;
        i += length;
    }
    return std::string_view::npos;
}

std::string Lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// The encoding named by the XML declaration at the start of the text; empty when none is named.
std::string DeclaredEncoding(std::string_view xml) {
    if (xml.starts_with("\xEF\xBB\xBF")) xml.remove_prefix(3);
    if (!xml.starts_with("<?xml")) return {};
    const auto end = xml.find("?>");
    std::string_view declaration = xml.substr(0, end);
    const auto key = declaration.find("encoding");
    if (key == std::string_view::npos) return {};
    std::string_view rest = declaration.substr(key + 8);
    const auto quote = rest.find_first_of("\"'");
    if (quote == std::string_view::npos) return {};
    const char mark = rest[quote];
    rest.remove_prefix(quote + 1);
    return std::string(rest.substr(0, rest.find(mark)));
}

// The text as UTF-8: checked when it is (or says it is) UTF-8, converted when it declares Latin-1.
// False, with `error`, for any other declared encoding and for bytes that are not valid UTF-8.
bool AsUtf8(std::string_view xml, std::string& converted, std::string_view& utf8, std::string& error) {
    const std::string declared = DeclaredEncoding(xml);
    const std::string name = Lowered(declared);
    if (name == "iso-8859-1" || name == "latin1" || name == "latin-1" || name == "iso_8859-1" ||
        name == "l1") {
        converted.reserve(xml.size() + xml.size() / 8);
        for (unsigned char c : xml) {
            if (c < 0x80) {
                converted += char(c);
            } else {
                converted += char(0xC0 | (c >> 6));
                converted += char(0x80 | (c & 0x3F));
            }
        }
        utf8 = converted;
        return true;
    }
    if (!declared.empty() && name != "utf-8" && name != "utf8" && name != "us-ascii" && name != "ascii") {
        error = fmt::format("the file declares the encoding \"{}\"; question files are UTF-8 (or ISO-8859-1)",
                            declared);
        return false;
    }
    if (const std::size_t bad = FirstInvalidUtf8(xml); bad != std::string_view::npos) {
        error = fmt::format("the text is not valid UTF-8 (byte {} is 0x{:02X})", bad,
                            static_cast<unsigned char>(xml[bad]));
        return false;
    }
    utf8 = xml;
    return true;
}

// Why the game could not play a question; empty when it can.
std::string Unplayable(const Question& q, bool needsTime) {
    if (q.answers.empty()) return "it has no answers";
    if (std::none_of(q.answers.begin(), q.answers.end(), [](const Answer& a) { return a.isCorrect; }))
        return "none of its answers is correct";
    if (needsTime && !(q.time > 0)) return "its Time is missing, zero or negative";
    return {};
}

}  // namespace

Picture BuiltInPicture(std::string_view name) {
    std::string path = std::string(kImagesFolder) + std::string(name);
    if (!engine::IsContainedRelativePath(path)) return nullptr;
    std::string error;
    return engine::Sprite::Load(path, error);
}

Clip BuiltInClip(std::string_view name) {
    std::string path = std::string(kSoundsFolder) + std::string(name);
    if (!engine::IsContainedRelativePath(path)) return nullptr;
    // Looked up first: the loader reports a missing clip, and a missing one is not an error here.
    if (!engine::Resources::Find(path, {".wav", ".ogg", ".flac", ".mp3"})) return nullptr;
    return engine::AudioClip::LoadResource(path);
}

std::string PictureName(const Picture& picture) {
    if (!picture) return {};
    return std::string(StripFolder(picture->path, kImagesFolder));
}

std::string ClipName(const Clip& clip) {
    if (!clip) return {};
    if (!clip->resourcePath.empty()) return std::string(StripFolder(clip->resourcePath, kSoundsFolder));
    return clip->name;
}

bool ReadQuestionFile(std::string_view xml, int answerButtons, QuestionFileRead& out, std::string& error) {
    std::string converted;
    std::string_view text;
    if (!AsUtf8(xml, converted, text, error)) return false;
    pugi::xml_document doc;
    // Comments and processing instructions are kept: each child node of <Answers> is an answer entry.
    // No document type is ever read, so no entity of the file's own reaches the text.
    const unsigned options =
        pugi::parse_default | pugi::parse_comments | pugi::parse_pi | pugi::parse_embed_pcdata;
    pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
    if (!parsed) {
        error = fmt::format("not well-formed XML at byte {}: {}", parsed.offset, parsed.description());
        return false;
    }
    if (!doc.document_element()) {
        error = "not well-formed XML: there is no root element";
        return false;
    }
    if (!CheckDepth(doc, error)) return false;
    out.questions.clear();
    out.highestExtraAnswer = 0;
    MediaLookup media;
    // Every "record" anywhere in the document, in document order. The query walks the tree inside the
    // library, which is much faster than visiting every node from here.
    static const pugi::xpath_query kRecords("//record");
    const pugi::xpath_node_set found = kRecords.evaluate_node_set(doc);
    out.questions.reserve(found.size());
    for (const pugi::xpath_node& record : found)
        if (!ReadRecord(record.node(), out.questions.emplace_back(), answerButtons, out.highestExtraAnswer,
                        media, error))
            return false;
    return true;
}

std::size_t KeepPlayable(std::vector<Question>& questions, bool needsTime, std::string_view who) {
    std::vector<Question> kept;
    kept.reserve(questions.size());
    for (std::size_t i = 0; i < questions.size(); ++i) {
        const std::string why = Unplayable(questions[i], needsTime);
        if (why.empty()) {
            kept.push_back(std::move(questions[i]));
            continue;
        }
        engine::Log::Warningf("{}: record {} (\"{}\") is left out: {}", who, i + 1,
                              TextOr(questions[i].question), why);
    }
    const std::size_t skipped = questions.size() - kept.size();
    questions = std::move(kept);
    return skipped;
}

bool LoadQuestionsInto(std::vector<Question>& list, std::string_view xml, bool append, int answerButtons,
                       bool needsTime, std::string_view who) {
    QuestionFileRead read;
    std::string error;
    if (ReadQuestionFile(xml, answerButtons, read, error)) {
        const std::size_t records = read.questions.size();
        KeepPlayable(read.questions, needsTime, who);
        if (read.questions.empty())
            error = records == 0 ? "it holds no record" : "none of its records can be played";
    }
    if (!error.empty()) {
        engine::Log::Errorf("{}: the question list could not be read, the questions stay as they were: {}",
                            who, error);
        return false;
    }
    if (answerButtons >= 0 && read.highestExtraAnswer >= 1)
        engine::Log::Warning(
            "Some of the questions in the Xml file have more answers than the maximum number of Answer "
            "Objects "
            "you have in the game. Increase the number of Answer Objects to " +
            std::to_string(read.highestExtraAnswer + 1) +
            " to accomodate the extra answers. Read more about it in the documentation file.");
    if (append) {
        list.reserve(list.size() + read.questions.size());
        for (auto& q : read.questions) list.push_back(std::move(q));
    } else {
        list = std::move(read.questions);
    }
    return true;
}

std::string WriteQuestionFile(const std::vector<Question>& questions, QuestionFileStyle style) {
    const bool addresses = style == QuestionFileStyle::Controller;
    std::string out;
    out.reserve(256 + questions.size() * 400);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<data-set xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n";
    for (const Question& q : questions) {
        out += "  <record>\n";
        out += "    <Question>";
        AppendEscaped(out, TextOr(q.question), false);
        out += "</Question>\n";
        if (HasPictureValue(q.imageURL, q.image, true)) {
            out += "    <Image>";
            AppendEscaped(out, PictureValue(q.imageURL, q.image, true), false);
            out += "</Image>\n";
        }
        if (HasClipValue(q.soundURL, q.sound, addresses)) {
            out += "    <Sound>";
            AppendEscaped(out, ClipValue(q.soundURL, q.sound, addresses), false);
            out += "</Sound>\n";
        }
        out += "    <Answers>\n";
        for (std::size_t k = 0; k < q.answers.size(); ++k) {
            const Answer& a = q.answers[k];
            const std::string number = std::to_string(k + 1);
            out += "      <Answer";
            out += number;
            if (HasPictureValue(a.imageURL, a.image, addresses))
                AppendAttribute(out, "image", PictureValue(a.imageURL, a.image, addresses));
            if (HasClipValue(a.soundURL, a.sound, addresses))
                AppendAttribute(out, "sound", ClipValue(a.soundURL, a.sound, addresses));
            AppendAttribute(out, "correct", a.isCorrect ? "true" : "false");
            out += '>';
            AppendEscaped(out, TextOr(a.answer), false);
            out += "</Answer";
            out += number;
            out += ">\n";
        }
        out += "    </Answers>\n";
        out += "    <Followup";
        if (HasPictureValue(q.followupImageURL, q.followupImage, addresses))
            AppendAttribute(out, "image", PictureValue(q.followupImageURL, q.followupImage, addresses));
        if (HasClipValue(q.followupSoundURL, q.followupSound, addresses))
            AppendAttribute(out, "sound", ClipValue(q.followupSoundURL, q.followupSound, addresses));
        out += '>';
        AppendEscaped(out, TextOr(q.followup), false);
        out += "</Followup>\n";
        out += "    <Bonus>";
        out += ShortNumber(q.bonus);
        out += "</Bonus>\n";
        out += "    <Time>";
        out += ShortNumber(q.time);
        out += "</Time>\n";
        out += "  </record>\n";
    }
    out += "</data-set>\n";
    return out;
}

}  // namespace Zelvora
