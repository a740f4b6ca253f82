/*
 * Holds a word list as one lower-cased string and a sorted, deduplicated set of views into it,
 * searched by binary search. Load fills both, and Contains and HasWordStartingWith expect text
 * already lowered by Lower. GermanWords loads the shared German list once on first use; a failed
 * load leaves it empty, which callers treat as no list.
 */
#include "check/WordList.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>

namespace kavelmark
{
namespace
{

// Lowers ASCII capitals and Ä Ö Ü in place without changing the byte length, so offsets into the
// lowered text match the original. The byte after 0xC3 is always stepped over.
template <typename Text> void LowerInPlace(Text& text)
{
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c >= 'A' && c <= 'Z')
        {
            text[i] = static_cast<char>(c + 32);
        }
        else if (c == '\xC3' && i + 1 < text.size())
        {
            // Ä Ö Ü (C3 84, C3 96, C3 9C) to ä ö ü (C3 A4, C3 B6, C3 BC).
            const char next = text[i + 1];
            if (next == '\x84' || next == '\x96' || next == '\x9C')
            {
                text[i + 1] = static_cast<char>(next + 0x20);
            }
            ++i;
        }
    }
}

} // namespace

WordListLoad WordList::Load(const std::string& path)
{
    // Cleared first, so any failure return leaves an empty list. The views in words_ point into
    // text_, so the two are only changed together.
    text_.clear();
    words_.clear();
    std::error_code error;
    if (!std::filesystem::exists(path, error))
    {
        return WordListLoad::Missing;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        return WordListLoad::Unreadable;
    }
    text_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad())
    {
        text_.clear();
        return WordListLoad::Unreadable;
    }
    LowerInPlace(text_);
    const std::string_view all(text_);
    for (std::size_t start = 0; start < all.size();)
    {
        std::size_t end = all.find('\n', start);
        if (end == std::string_view::npos)
        {
            end = all.size();
        }
        std::string_view word = all.substr(start, end - start);
        // A trailing carriage return is dropped so lists with Windows line ends give the same
        // words.
        if (!word.empty() && word.back() == '\r')
        {
            word.remove_suffix(1);
        }
        // Words shorter than kShortestWord characters are not kept, so they are never found as
        // words or as prefixes.
        if (CharacterCount(word) >= kShortestWord)
        {
            words_.push_back(word);
        }
        start = end + 1;
    }
    std::sort(words_.begin(), words_.end());
    // Sorting makes equal lines adjacent so unique removes repeats, and leaves the order the
    // binary searches need.
    words_.erase(std::unique(words_.begin(), words_.end()), words_.end());
    return WordListLoad::Loaded;
}

bool WordList::Contains(std::string_view lower) const
{
    return std::binary_search(words_.begin(), words_.end(), lower);
}

bool WordList::HasWordStartingWith(std::string_view lower) const
{
    // In sorted order the first word not below the prefix is the only candidate: if any word
    // starts with the prefix, this one does. An empty prefix matches whenever the list is not
    // empty.
    const auto it = std::lower_bound(words_.begin(), words_.end(), lower);
    return it != words_.end() && it->starts_with(lower);
}

void WordList::Lower(std::string_view utf8, SecureString& out)
{
    out.assign(utf8.data(), utf8.size());
    LowerInPlace(out);
}

std::size_t WordList::CharacterCount(std::string_view utf8)
{
    // Counts UTF-8 characters by skipping continuation bytes, so "Bär" counts 3.
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

const WordList& GermanWords()
{
    static WordList list;
    static std::once_flag loaded;
    // call_once makes concurrent first calls wait for a single load. Its result is not kept, so a
    // missing or unreadable file shows only as Size() of 0.
    std::call_once(loaded, [] { list.Load(kGermanWordListPath); });
    return list;
}

} // namespace kavelmark
