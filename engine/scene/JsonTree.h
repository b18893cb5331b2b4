#pragma once
// A JSON text parsed into one flat, read-only array of nodes: the form a scene document keeps between
// parsing and building. A large scene costs a handful of allocations this way instead of several per
// value, and freeing it costs as little.
//
// It reads what nlohmann::json reads, the way nlohmann::json reads it: an object's members come sorted
// by key with the last of equal keys winning, whole numbers that are not negative are unsigned, and a
// value given to a codec becomes the nlohmann::json it would have been. simdjson parses the text (a
// megabyte in about a millisecond); whatever it declines (a byte order mark, whole numbers beyond 64
// bits, text after a NUL byte, broken JSON) is parsed again by nlohmann::json, which has the last word
// and words the error. Nesting deeper than kMaxJsonDepth is refused before either parser runs.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/JsonText.h"

namespace engine {

class JsonTree {
public:
    enum class Kind : std::uint8_t { Null, Boolean, Integer, Unsigned, Float, String, Array, Object };
    class Value;
    using Error = JsonTextError;

    // nullopt with `error` set when the text is not JSON.
    static std::optional<JsonTree> Parse(std::string_view text, Error& error);
    static JsonTree FromJson(const nlohmann::json& json);
    Value root() const;

private:
    friend class JsonTreeBuilder;
    struct Node {
        Node() = default;
        explicit Node(Kind k, std::uint32_t n = 0) : kind(k), size(n) {}
        Kind kind = Kind::Null;
        std::uint32_t size = 0;  // a string's bytes, an array's elements, an object's members
        union {
            std::int64_t integer = 0;
            std::uint64_t unsignedInteger;
            double number;
            bool boolean;
            // A string's first byte in chars_; an array's or object's first node (an object's nodes
            // alternate key and value).
            std::uint32_t offset;
        };
    };
    std::vector<Node> nodes_;
    std::string chars_;
    std::uint32_t root_ = 0;
};

// A handle on one value of a tree; the tree must outlive it.
class JsonTree::Value {
public:
    Value() = default;
    // False for the value that Find returns when there is none.
    explicit operator bool() const { return tree_ != nullptr; }

    Kind kind() const { return node().kind; }
    bool isObject() const { return kind() == Kind::Object; }
    bool isArray() const { return kind() == Kind::Array; }
    bool isString() const { return kind() == Kind::String; }
    bool isBoolean() const { return kind() == Kind::Boolean; }
    bool isNumber() const {
        return kind() == Kind::Integer || kind() == Kind::Unsigned || kind() == Kind::Float;
    }
    bool isWholeNumber() const { return kind() == Kind::Integer || kind() == Kind::Unsigned; }

    // Elements of an array or members of an object; 0 for anything else.
    std::size_t size() const { return isArray() || isObject() ? node().size : 0; }
    Value operator[](std::size_t i) const;      // an array's element
    std::string_view key(std::size_t i) const;  // an object's member, in key order
    Value value(std::size_t i) const;
    Value Find(std::string_view key) const;  // none when absent or not an object

    std::string_view text() const;  // a string's text
    bool boolean() const { return node().boolean; }
    // A number converted as nlohmann::json's get<T>() converts it.
    template <typename T>
    T number() const {
        const Node& n = node();
        if (n.kind == Kind::Integer) return static_cast<T>(n.integer);
        if (n.kind == Kind::Unsigned) return static_cast<T>(n.unsignedInteger);
        return static_cast<T>(n.number);
    }

    nlohmann::json ToJson() const;

private:
    friend class JsonTree;
    Value(const JsonTree* tree, std::uint32_t index) : tree_(tree), index_(index) {}
    const Node& node() const { return tree_->nodes_[index_]; }

    const JsonTree* tree_ = nullptr;
    std::uint32_t index_ = 0;
};

}  // namespace engine
