/*
 * Turns JSON text, or an nlohmann value, into the flat node array and back. Parsing tries simdjson
 * and walks its tree; when that declines, nlohmann's SAX events drive the same kind of builder, so
 * both routes end in one layout. The builder relies on each Open being matched by a close and on
 * an object's keys coming before their values. Reading goes through Value handles, which hold a
 * tree pointer and a node index and work out child positions from the parent's offset; Find relies
 * on the key order the builder made.
 */
#include "engine/scene/JsonTree.h"

#include <simdjson.h>

#include <algorithm>
#include <limits>

namespace engine {

// Collects parse events into the flat layout. The direct children of each open array or object wait on
// a stack and move into place as one block when it closes, so a container's children are contiguous
// and every nested block is complete before its parent's. No recursion: any depth is fine.
class JsonTreeBuilder {
public:
    using Node = JsonTree::Node;
    using Kind = JsonTree::Kind;

    JsonTreeBuilder(std::size_t nodes, std::size_t chars) {
        tree_.nodes_.reserve(nodes);
        tree_.chars_.reserve(chars);
        pending_.reserve(256);
    }

    void Null() { pending_.push_back(Node{}); }
    void Boolean(bool b) {
        Node n{Kind::Boolean};
        n.boolean = b;
        pending_.push_back(n);
    }
    void Integer(std::int64_t v) {
        Node n{Kind::Integer};
        n.integer = v;
        pending_.push_back(n);
    }
    void Unsigned(std::uint64_t v) {
        Node n{Kind::Unsigned};
        n.unsignedInteger = v;
        pending_.push_back(n);
    }
    void Float(double v) {
        Node n{Kind::Float};
        n.number = v;
        pending_.push_back(n);
    }
    // Keys too: an object's pending children alternate key and value.
    void String(std::string_view s) {
        Node n{Kind::String, std::uint32_t(s.size())};
        n.offset = std::uint32_t(tree_.chars_.size());
        tree_.chars_.append(s);
        pending_.push_back(n);
    }
    void Open() { open_.push_back(pending_.size()); }
    void CloseArray() { Close(Kind::Array, 1); }
    void CloseObject() {
        // Sorting comes first: Close pops open_, and it counts the members from what is left after
        // repeated keys are dropped.
        SortMembers(open_.back());
        Close(Kind::Object, 2);
    }

    // Every container must be closed by now, leaving the root as the one pending node. It goes in
    // last, after all its descendants, and the builder is spent once the tree is moved out.
    JsonTree Finish() {
        tree_.nodes_.push_back(pending_.back());
        tree_.root_ = std::uint32_t(tree_.nodes_.size() - 1);
        return std::move(tree_);
    }

private:
    // For [1,[2,3]] the inner array closes first: 2 and 3 move to nodes_ 0 and 1, and a node with
    // size 2 and offset 0 takes their place in pending_. The outer close then moves 1 and that
    // node to indices 2 and 3, and Finish puts the root, with offset 2, at index 4. An empty
    // container gets size 0 and moves nothing.
    void Close(Kind kind, std::size_t nodesPerChild) {
        std::size_t start = open_.back();
        open_.pop_back();
        Node n{kind, std::uint32_t((pending_.size() - start) / nodesPerChild)};
        n.offset = std::uint32_t(tree_.nodes_.size());
        tree_.nodes_.insert(tree_.nodes_.end(), pending_.begin() + long(start), pending_.end());
        pending_.resize(start);
        pending_.push_back(n);
    }

    std::string_view KeyOf(const Node& k) const {
        return std::string_view(tree_.chars_.data() + k.offset, k.size);
    }

    // std::map order (bytes compared unsigned, as std::string compares) and its rule for repeated keys:
    // the last one written wins. Sorting is stable, so of equal keys the last stays last.
    void SortMembers(std::size_t start) {
        Node* members = pending_.data() + start;
        std::size_t count = (pending_.size() - start) / 2;
        bool sorted = true;
        // The strict comparison makes a repeated key count as unsorted too, so a list that passes
        // needs no removal of duplicates either.
        for (std::size_t i = 1; i < count && sorted; ++i)
            sorted = KeyOf(members[2 * (i - 1)]) < KeyOf(members[2 * i]);
        if (sorted) return;
        // Small objects are sorted by insertion in place, without allocating; larger ones sort
        // indices, as shifting pairs one by one could take quadratic time.
        if (count <= 16) {
            for (std::size_t i = 1; i < count; ++i) {
                Node key = members[2 * i], value = members[2 * i + 1];
                std::size_t j = i;
                // Strictly less, so a key stops behind an equal one written earlier and the order
                // of repeats survives.
                for (; j > 0 && KeyOf(key) < KeyOf(members[2 * (j - 1)]); --j) {
                    members[2 * j] = members[2 * (j - 1)];
                    members[2 * j + 1] = members[2 * (j - 1) + 1];
                }
                members[2 * j] = key;
                members[2 * j + 1] = value;
            }
        } else {
            std::vector<std::size_t> order(count);
            for (std::size_t i = 0; i < count; ++i) order[i] = i;
            std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
                return KeyOf(members[2 * a]) < KeyOf(members[2 * b]);
            });
            std::vector<Node> copy(members, members + 2 * count);
            for (std::size_t i = 0; i < count; ++i) {
                members[2 * i] = copy[2 * order[i]];
                members[2 * i + 1] = copy[2 * order[i] + 1];
            }
        }
        // Keeps the last of each run of equal keys: a:1, a:2, b:3 skips the first, then writes a:2
        // and b:3 to slots 0 and 1, so kept ends at 2. It never passes i, so nothing unread is
        // overwritten. A dropped value's own children stay in nodes_ with nothing pointing at
        // them.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (i + 1 < count && KeyOf(members[2 * i]) == KeyOf(members[2 * (i + 1)])) continue;
            members[2 * kept] = members[2 * i];
            members[2 * kept + 1] = members[2 * i + 1];
            ++kept;
        }
        pending_.resize(start + 2 * kept);
    }

    JsonTree tree_;
    std::vector<Node> pending_;
    std::vector<std::size_t> open_;  // where each open container's children start in pending_
};

namespace {

// Parse refuses nesting deeper than kMaxJsonDepth first, so recursion is bounded here and in Walk.
void Measure(simdjson::dom::element e, std::size_t& nodes, std::size_t& chars) {
    using simdjson::dom::element_type;
    // Must count as Walk builds: {"a":[1]} is four nodes (object, key, array, number) and one
    // character. Repeated keys are counted as well, though SortMembers drops their nodes later.
    ++nodes;
    if (e.type() == element_type::ARRAY) {
        for (simdjson::dom::element c : simdjson::dom::array(e)) Measure(c, nodes, chars);
    } else if (e.type() == element_type::OBJECT) {
        for (simdjson::dom::key_value_pair m : simdjson::dom::object(e)) {
            ++nodes;
            chars += m.key.size();
            Measure(m.value, nodes, chars);
        }
    } else if (e.type() == element_type::STRING) {
        chars += e.get_string().value_unsafe().size();
    }
}

void Walk(simdjson::dom::element e, JsonTreeBuilder& b) {
    using simdjson::dom::element_type;
    switch (e.type()) {
        case element_type::ARRAY:
            b.Open();
            for (simdjson::dom::element c : simdjson::dom::array(e)) Walk(c, b);
            b.CloseArray();
            break;
        case element_type::OBJECT:
            b.Open();
            for (simdjson::dom::key_value_pair m : simdjson::dom::object(e)) {
                b.String(m.key);
                Walk(m.value, b);
            }
            b.CloseObject();
            break;
        case element_type::INT64: {
            std::int64_t v = e.get_int64().value_unsafe();
            // nlohmann::json keeps every whole number that is not negative as unsigned.
            if (v >= 0)
                b.Unsigned(std::uint64_t(v));
            else
                b.Integer(v);
            break;
        }
        case element_type::UINT64:
            b.Unsigned(e.get_uint64().value_unsafe());
            break;
        case element_type::DOUBLE:
            b.Float(e.get_double().value_unsafe());
            break;
        case element_type::STRING:
            b.String(e.get_string().value_unsafe());
            break;
        case element_type::BOOL:
            b.Boolean(e.get_bool().value_unsafe());
            break;
        case element_type::NULL_VALUE:
            b.Null();
            break;
    }
}

// Passes nlohmann's SAX events to the builder. The forwarding handlers use the comma operator to
// do their work and then return true, since false would stop the parse. Numbers arrive already
// split into signed and unsigned, so no sign test like Walk's is needed here.
class NlohmannEvents : public nlohmann::json_sax<nlohmann::json> {
public:
    NlohmannEvents(JsonTreeBuilder& b, JsonTree::Error& error) : b_(b), error_(error) {}

    bool null() override { return b_.Null(), true; }
    bool boolean(bool v) override { return b_.Boolean(v), true; }
    bool number_integer(number_integer_t v) override { return b_.Integer(v), true; }
    bool number_unsigned(number_unsigned_t v) override { return b_.Unsigned(v), true; }
    bool number_float(number_float_t v, const string_t&) override { return b_.Float(v), true; }
    bool string(string_t& v) override { return b_.String(v), true; }
    bool binary(binary_t&) override { return false; }  // not produced by JSON text
    bool start_object(std::size_t) override { return b_.Open(), true; }
    bool key(string_t& v) override { return b_.String(v), true; }
    bool end_object() override { return b_.CloseObject(), true; }
    bool start_array(std::size_t) override { return b_.Open(), true; }
    bool end_array() override { return b_.CloseArray(), true; }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::json::exception& ex) override {
        std::string what = ex.what();
        auto at = what.find("parse error");
        std::size_t from = std::string::npos;
        if (at != std::string::npos) {
            if (auto colon = what.find(": ", at); colon != std::string::npos) from = colon + 2;
        } else if (auto bracket = what.find("] "); bracket != std::string::npos) {
            from = bracket + 2;  // e.g. "number overflow parsing '1e400'"
        }
        error_.byte = position;
        error_.reason = from == std::string::npos ? what : what.substr(from);
        // Stops the parse, so Parse returns nullopt and the half-built tree goes with its builder.
        return false;
    }

private:
    JsonTreeBuilder& b_;
    JsonTree::Error& error_;
};

}  // namespace

std::optional<JsonTree> JsonTree::Parse(std::string_view text, Error& error) {
    // Offsets are 32 bits; no node or string byte can lie past the text's size.
    if (text.size() >= std::numeric_limits<std::uint32_t>::max()) {
        error = {0, "the text is too large (4 GiB or more)"};
        return std::nullopt;
    }
    if (auto deep = FindTooDeepNesting(text)) {
        error = TooDeepError(*deep);
        return std::nullopt;
    }
    {
        // simdjson's reason for declining is not kept, and the block ends its parser before the
        // second attempt, so its buffers are freed first.
        simdjson::dom::parser parser;
        simdjson::dom::element root;
        // An empty text may have no data pointer at all, which simdjson copies from regardless.
        if (!text.empty() && parser.parse(text.data(), text.size()).get(root) == simdjson::SUCCESS) {
            // Sized exactly: a large scene's tree is megabytes, better not copied while it grows.
            std::size_t nodes = 0, chars = 0;
            Measure(root, nodes, chars);
            JsonTreeBuilder b(nodes, chars);
            Walk(root, b);
            return b.Finish();
        }
    }
    // Only starting guesses, as nothing has been counted on this route: 800 bytes of text reserve
    // 100 nodes and 200 characters, and both grow if more is needed.
    JsonTreeBuilder b(text.size() / 8, text.size() / 4);
    NlohmannEvents events(b, error);
    if (!nlohmann::json::sax_parse(text.data(), text.data() + text.size(), &events)) return std::nullopt;
    return b.Finish();
}

// Sends an existing value through the same builder events with an explicit stack, as no depth
// limit is checked here. Signed and unsigned numbers keep the kind they are stored with.
JsonTree JsonTree::FromJson(const nlohmann::json& json) {
    using Json = nlohmann::json;
    JsonTreeBuilder b(0, 0);
    auto scalar = [&b](const Json& j) {
        switch (j.type()) {
            case Json::value_t::boolean:
                b.Boolean(j.get<bool>());
                break;
            case Json::value_t::number_integer:
                b.Integer(j.get<std::int64_t>());
                break;
            case Json::value_t::number_unsigned:
                b.Unsigned(j.get<std::uint64_t>());
                break;
            case Json::value_t::number_float:
                b.Float(j.get<double>());
                break;
            case Json::value_t::string:
                b.String(j.get_ref<const std::string&>());
                break;
            default:
                b.Null();
                break;  // null, and what JSON text cannot hold (binary, discarded)
        }
    };
    struct Frame {
        const Json* container;
        Json::const_iterator next;
    };
    std::vector<Frame> stack;
    // A scalar is finished at once; an array or object only opens here, and the loop below feeds
    // its children and closes it.
    auto enter = [&](const Json& j) {
        if (!j.is_structured()) return scalar(j);
        b.Open();
        stack.push_back({&j, j.cbegin()});
    };
    enter(json);
    while (!stack.empty()) {
        Frame& f = stack.back();
        // All children are in, each nested one closed before control came back to this frame,
        // which is the order Close needs. An empty container gets here on its first turn.
        if (f.next == f.container->cend()) {
            if (f.container->is_object())
                b.CloseObject();
            else
                b.CloseArray();
            stack.pop_back();
            continue;
        }
        auto it = f.next++;
        if (f.container->is_object()) b.String(it.key());
        enter(*it);  // may reallocate the stack: `f` is not used after this
    }
    return b.Finish();
}

// A default-made tree has no nodes and gives the value that tests false. Handles point at this
// tree object, so they do not follow the tree when it is moved.
JsonTree::Value JsonTree::root() const {
    return nodes_.empty() ? Value() : Value(this, root_);
}

// No range or kind check: the caller keeps i below size() on an array, else the index lands on
// some unrelated node or past the end.
JsonTree::Value JsonTree::Value::operator[](std::size_t i) const {
    return Value(tree_, node().offset + std::uint32_t(i));
}

std::string_view JsonTree::Value::key(std::size_t i) const {
    // Member i has its key at offset + 2i and its value right after: member 1 of an object at
    // offset 6 is nodes 8 and 9.
    const Node& k = tree_->nodes_[node().offset + 2 * i];
    return std::string_view(tree_->chars_.data() + k.offset, k.size);
}

JsonTree::Value JsonTree::Value::value(std::size_t i) const {
    return Value(tree_, node().offset + std::uint32_t(2 * i + 1));
}

// Binary search for the first key not below k, in the byte order SortMembers used. Among a, c, e a
// search for d tries c, then e, ends with lo at 2, finds e there and returns none. When k is above
// the last key, lo equals size(), which is tested before key(lo) reads.
JsonTree::Value JsonTree::Value::Find(std::string_view k) const {
    if (!isObject()) return {};
    std::size_t lo = 0, hi = size();
    while (lo < hi) {
        std::size_t mid = (lo + hi) / 2;
        if (key(mid) < k)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < size() && key(lo) == k ? value(lo) : Value();
}

std::string_view JsonTree::Value::text() const {
    const Node& n = node();
    return std::string_view(tree_->chars_.data() + n.offset, n.size);
}

nlohmann::json JsonTree::Value::ToJson() const {
    using Json = nlohmann::json;
    // Gives a scalar complete but a container empty, to be filled through the stack below, so no
    // call nests.
    auto scalarOrEmpty = [](const Value& v) -> Json {
        switch (v.kind()) {
            case Kind::Null:
                return nullptr;
            case Kind::Boolean:
                return v.boolean();
            case Kind::Integer:
                return v.node().integer;
            case Kind::Unsigned:
                return v.node().unsignedInteger;
            case Kind::Float:
                return v.node().number;
            case Kind::String:
                return std::string(v.text());
            case Kind::Array: {
                Json a = Json::array();
                // With room for all elements, the pointers kept in stack frames stay put as the
                // array fills.
                a.get_ref<Json::array_t&>().reserve(v.size());
                return a;
            }
            case Kind::Object:
                return Json::object();
        }
        return nullptr;
    };
    Json out = scalarOrEmpty(*this);
    // Without recursion, as a value from the fallback parser may nest arbitrarily deep.
    struct Frame {
        Value from;
        std::size_t next;
        Json* to;
    };
    std::vector<Frame> stack;
    if (isArray() || isObject()) stack.push_back({*this, 0, &out});
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next == f.from.size()) {
            stack.pop_back();
            continue;
        }
        std::size_t i = f.next++;
        Json* slot;
        Value child;
        if (f.from.isArray()) {
            child = f.from[i];
            slot = &f.to->get_ref<Json::array_t&>().emplace_back(scalarOrEmpty(child));
        } else {
            child = f.from.value(i);
            auto& members = f.to->get_ref<Json::object_t&>();
            // Keys arrive in order, so each goes at the end.
            slot = &members.emplace_hint(members.end(), std::string(f.from.key(i)), scalarOrEmpty(child))
                        ->second;
        }
        // `f` may dangle after this push; the child is filled before its parent grows again.
        if (child.isArray() || child.isObject()) stack.push_back({child, 0, slot});
    }
    return out;
}

}  // namespace engine
