/*
 * Builds a JsonNode tree from JSON text through the nlohmann library's SAX interface, so that each
 * string and key is copied into a wiping buffer and the library's own copy is wiped at once.
 * TreeBuilder keeps a stack of pointers to the containers still open; each scalar or new container
 * becomes the root when that stack is empty and is otherwise appended to the innermost container's
 * items, while keys go into that container's keys at the same index. ParseJson drives the builder
 * and turns a refusal into an error text, Member and Text look values up, and AppendJsonString
 * writes a text back as a quoted JSON string.
 */
#include "interchange/JsonTree.h"

#include <nlohmann/json.hpp>

namespace kavelmark
{
namespace
{

// Open refuses a container once 32 are already open, so at most 32 levels nest.
constexpr std::size_t kMaxDepth = 32;

class TreeBuilder : public nlohmann::json_sax<nlohmann::json>
{
public:
    explicit TreeBuilder(JsonNode& root) : root_(root)
    {
    }

    // Each handler returns whether parsing may go on; false stops sax_parse.
    bool null() override
    {
        return Add(JsonNode::Kind::Null, "null");
    }
    bool boolean(bool value) override
    {
        return Add(JsonNode::Kind::Boolean, value ? "true" : "false");
    }
    bool number_integer(number_integer_t value) override
    {
        return Add(JsonNode::Kind::Number, std::to_string(value));
    }
    bool number_unsigned(number_unsigned_t value) override
    {
        return Add(JsonNode::Kind::Number, std::to_string(value));
    }
    // The number's source text is kept rather than the parsed double, so a value written as 1.10
    // keeps its digits.
    bool number_float(number_float_t, const string_t& text) override
    {
        return Add(JsonNode::Kind::Number, text);
    }
    bool string(string_t& value) override
    {
        // The value is stored first and only then is the library's string wiped, so no clear copy
        // stays behind in the parser's buffer.
        const bool added = Add(JsonNode::Kind::String, value);
        WipeString(value);
        return added;
    }
    bool binary(binary_t&) override
    {
        // Binary values are not JSON text; refusing one ends the parse.
        return false;
    }
    bool start_object(std::size_t) override
    {
        return Open(JsonNode::Kind::Object);
    }
    bool key(string_t& key) override
    {
        // The key lands in the innermost object's keys, and its value, placed next by Place, lands
        // in items at the same index, which is the pairing Member relies on.
        open_.back()->keys.push_back(ToSecure(key));
        WipeString(key);
        return true;
    }
    bool end_object() override
    {
        open_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override
    {
        return Open(JsonNode::Kind::Array);
    }
    bool end_array() override
    {
        open_.pop_back();
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) override
    {
        // position is the byte offset the library reports, followed by the library's own message.
        error = "byte " + std::to_string(position) + ": " + e.what();
        return false;
    }

    std::string error;

private:
    // Only the innermost open container ever grows, and an ancestor's items are never appended to
    // while a child stays open, so the pointers held in open_ stay valid despite vector growth.
    JsonNode* Place()
    {
        if (open_.empty())
        {
            return &root_;
        }
        open_.back()->items.emplace_back();
        return &open_.back()->items.back();
    }
    bool Add(JsonNode::Kind kind, std::string_view text)
    {
        JsonNode* node = Place();
        node->kind = kind;
        node->text = text;
        return true;
    }
    bool Open(JsonNode::Kind kind)
    {
        if (open_.size() >= kMaxDepth)
        {
            error = "the JSON nests deeper than " + std::to_string(kMaxDepth) + " levels";
            return false;
        }
        JsonNode* node = Place();
        node->kind = kind;
        open_.push_back(node);
        return true;
    }

    JsonNode& root_;
    std::vector<JsonNode*> open_;
};

} // namespace

// Pairs keys[i] with items[i] and returns the first match, so a repeated key yields its first
// value; bounding by both sizes keeps the index inside each vector.
const JsonNode* JsonNode::Member(std::string_view key) const
{
    if (kind != Kind::Object)
    {
        return nullptr;
    }
    for (std::size_t i = 0; i < keys.size() && i < items.size(); ++i)
    {
        if (keys[i] == key)
        {
            return &items[i];
        }
    }
    return nullptr;
}

std::string_view JsonNode::Text(std::string_view key) const
{
    const JsonNode* member = Member(key);
    // Null is treated as absent, so a null member and a missing one both give an empty view.
    if (member == nullptr || member->kind == Kind::Object || member->kind == Kind::Array || member->kind == Kind::Null)
    {
        return {};
    }
    return member->text;
}

std::optional<JsonNode> ParseJson(std::string_view text, std::string& error)
{
    JsonNode root;
    TreeBuilder builder(root);
    // A false result without a recorded message, as after a refused binary value, gets the generic
    // text.
    if (!nlohmann::json::sax_parse(text, &builder) || !builder.error.empty())
    {
        error = builder.error.empty() ? "the text is not JSON" : builder.error;
        return std::nullopt;
    }
    return root;
}

void AppendJsonString(SecureString& out, std::string_view utf8)
{
    static constexpr std::string_view kHex = "0123456789abcdef";
    out.push_back('"');
    for (const char c : utf8)
    {
        const auto byte = static_cast<unsigned char>(c);
        switch (c)
        {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        default:
            if (byte < 0x20)
            {
                out.append("\\u00");
                out.push_back(kHex[byte >> 4]);
                out.push_back(kHex[byte & 0xF]);
            }
            else
            {
                out.push_back(c);
            }
        }
    }
    out.push_back('"');
}

} // namespace kavelmark
