#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SecureString.h"

namespace kavelmark
{

// Debian's German word list (package wngerman): one word per line, UTF-8.
inline constexpr const char* kGermanWordListPath = "/usr/share/dict/ngerman";

enum class WordListLoad
{
    Loaded,
    Missing,   // no such file
    Unreadable // a file that could not be read
};

// Words of a list, lower-cased, for finding them inside a password. Words shorter than
// kShortestWord characters are left out: nearly every short run of letters is one.
class WordList
{
public:
    static constexpr std::size_t kShortestWord = 4;

    WordListLoad Load(const std::string& path);
    std::size_t Size() const
    {
        return words_.size();
    }
    bool Contains(std::string_view lower) const;
    bool HasWordStartingWith(std::string_view lower) const;

    // The form the list is matched in: ASCII letters and Ä, Ö, Ü lower-cased, all else as it
    // is. Byte lengths stay the same, so positions in `out` are positions in `utf8`.
    static void Lower(std::string_view utf8, SecureString& out);
    static std::size_t CharacterCount(std::string_view utf8);

private:
    std::string text_;
    std::vector<std::string_view> words_;
};

// The German list, loaded at the first call; empty when it is not installed.
const WordList& GermanWords();

} // namespace kavelmark
