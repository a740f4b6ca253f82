#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SecureString.h"

namespace kavelmark
{

// A parsed JSON text whose strings live in wiping buffers: an unencrypted export holds
// every password. Numbers and booleans keep their text.
struct JsonNode
{
    enum class Kind
    {
        Null,
        Boolean,
        Number,
        String,
        Object,
        Array,
    };
    Kind kind = Kind::Null;
    SecureString text;
    std::vector<SecureString, WipingAllocator<SecureString>> keys; // of an object, beside items
    std::vector<JsonNode> items;                                   // an array's, or an object's values

    // The value of a member, or nothing.
    const JsonNode* Member(std::string_view key) const;
    // The text of a string, number or boolean member; empty for anything else.
    std::string_view Text(std::string_view key) const;
};

// The whole text as one value, or nothing with the reason in error. Nesting deeper than
// a few dozen levels is refused: no export needs it.
std::optional<JsonNode> ParseJson(std::string_view text, std::string& error);

// Appends the text as a JSON string, quotes included.
void AppendJsonString(SecureString& out, std::string_view utf8);

} // namespace kavelmark
