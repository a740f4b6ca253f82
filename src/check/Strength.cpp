/*
 * Estimates how many bits of guessing a password needs by two readings and keeps the lower.
 * EstimatorReading runs zxcvbn over the whole text and records what kind of pattern each match
 * was. GermanReading covers as much of the text as it can with words from the list, found by
 * GermanWordsIn. Each word is priced by the list size and its capitals, and each gap by zxcvbn on
 * that gap alone. EstimateStrength classifies the chosen bits, and for passwords that are not
 * strong, Reason turns the recorded piece kinds into a German explanation.
 */
#include "check/Strength.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <zxcvbn.h>

#include "check/CheckTexts.h"
#include "check/WordList.h"
#include "platform/SecureString.h"

namespace kavelmark
{
namespace
{

// What a part of the password was recognised as, for the reason given to the user.
enum class PieceKind
{
    Word,
    Year,
    Date,
    Sequence,
    Keyboard,
    Repeat,
    Other
};

// Carries bits and the kinds of pieces found from the readings to Reason. The kinds never hold
// password text.
struct Reading
{
    double bits = 0;
    std::vector<PieceKind> pieces;
};

// Empty text is not all digits, so an empty part is never taken as a number.
bool AllDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Any byte with the high bit set counts as a letter, so every non-ASCII UTF-8 character does.
bool HasLetter(std::string_view text)
{
    return std::any_of(text.begin(), text.end(),
                       [](char c) {
                           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                  (static_cast<unsigned char>(c) & 0x80) != 0;
                       });
}

bool IsYear(std::string_view text)
{
    return text.size() == 4 && AllDigits(text) && (text.starts_with("19") || text.starts_with("20"));
}

// The estimator counts positions in bytes; a part it names is cut from the same bytes.
PieceKind KindOf(const ZxcMatch_t& match, std::string_view text)
{
    // Begin and Length index the NUL-terminated copy, which has the same bytes as text, so cutting
    // from text gives the matched part.
    const std::string_view part =
        text.substr(static_cast<std::size_t>(match.Begin), static_cast<std::size_t>(match.Length));
    if (IsYear(part))
    {
        return PieceKind::Year;
    }
    // The multiple-match flag is masked off so the match type alone picks the case. A year-shaped
    // part was already answered above, whatever its type.
    switch (static_cast<int>(match.Type) & ~MULTIPLE_MATCH)
    {
    case DICTIONARY_MATCH:
    case DICT_LEET_MATCH:
    case USER_MATCH:
    case USER_LEET_MATCH:
        // A dictionary hit made of digits is reported as a sequence, and one with no letter or
        // under three bytes as Other, so short or numeric hits are not called words.
        if (AllDigits(part))
        {
            return PieceKind::Sequence;
        }
        return HasLetter(part) && part.size() >= 3 ? PieceKind::Word : PieceKind::Other;
    case YEAR_MATCH:
        return PieceKind::Year;
    case DATE_MATCH:
        return PieceKind::Date;
    case SEQUENCE_MATCH:
        return PieceKind::Sequence;
    case SPATIAL_MATCH:
        return PieceKind::Keyboard;
    case REPEATS_MATCH:
        return PieceKind::Repeat;
    default:
        return PieceKind::Other;
    }
}

Reading EstimatorReading(std::string_view text)
{
    // The estimator wants a terminated string; the copy is wiped with the buffer.
    const SecureString terminated(text);
    ZxcMatch_t* info = nullptr;
    Reading reading;
    // No user dictionary is passed. zxcvbn returns its estimate in bits and a linked list of
    // matches, which is freed once its kinds are copied.
    reading.bits = ZxcvbnMatch(terminated.c_str(), nullptr, &info);
    for (const ZxcMatch_t* match = info; match; match = match->Next)
    {
        reading.pieces.push_back(KindOf(*match, text));
    }
    ZxcvbnFreeInfo(info);
    return reading;
}

double CapitalBits(std::string_view word)
{
    int upper = 0;
    int lower = 0;
    bool firstUpper = false;
    for (std::size_t i = 0; i < word.size(); ++i)
    {
        const char c = word[i];
        bool isUpper = c >= 'A' && c <= 'Z';
        bool isLower = (c >= 'a' && c <= 'z');
        if (c == '\xC3' && i + 1 < word.size())
        {
            const char next = word[++i];
            isUpper = next == '\x84' || next == '\x96' || next == '\x9C';
            isLower = next == '\xA4' || next == '\xB6' || next == '\xBC' || next == '\x9F';
        }
        // Set only when the first letter seen is upper. A digit before it does not stop this.
        if (isUpper && upper + lower == 0)
        {
            firstUpper = true;
        }
        upper += isUpper ? 1 : 0;
        lower += isLower ? 1 : 0;
    }
    if (upper == 0)
    {
        return 0;
    }
    if (lower == 0 || (upper == 1 && firstUpper))
    {
        return 1;
    }
    // The ways to place up to min(upper, lower) capitals among the letters.
    const int letters = upper + lower;
    double ways = 0;
    double choose = 1;
    for (int k = 1; k <= std::min(upper, lower); ++k)
    {
        choose = choose * (letters - k + 1) / k;
        ways += choose;
    }
    return std::log2(ways);
}

struct Span
{
    std::size_t begin;
    std::size_t end;
};

// The German words that cover most characters of the text (fewest words among equals).
std::vector<Span> GermanWordsIn(std::string_view text, const WordList& words)
{
    SecureString lower;
    WordList::Lower(text, lower);
    // Lowering keeps the byte length, so byte offsets in folded and text line up.
    const std::string_view folded(lower);
    const std::size_t n = text.size();
    auto starts = [&](std::size_t i) { return i == n || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80; };
    // best[i]: characters covered and words used in the best cover of text[i..].
    struct Best
    {
        std::size_t covered = 0;
        std::size_t words = 0;
        std::size_t wordEnd = 0; // end of the word that starts at i, or 0 when i is skipped
    };
    std::vector<Best> best(n + 1);
    for (std::size_t i = n; i-- > 0;)
    {
        // A position inside a multi-byte character inherits the next position's cover but can
        // never start a word.
        if (!starts(i))
        {
            best[i] = best[i + 1];
            best[i].wordEnd = 0;
            continue;
        }
        std::size_t next = i + 1;
        while (!starts(next))
        {
            ++next;
        }
        // The default for i is to skip its character and take the cover from the next character
        // on.
        best[i] = {best[next].covered, best[next].words, 0};
        std::size_t characters = 0;
        for (std::size_t j = i + 1; j <= n; ++j)
        {
            if (!starts(j))
            {
                continue;
            }
            // covered counts characters, not bytes, so umlauts weigh the same as ASCII letters.
            ++characters;
            const std::string_view candidate = folded.substr(i, j - i);
            if (!words.HasWordStartingWith(candidate))
            {
                break;
            }
            if (characters >= WordList::kShortestWord && words.Contains(candidate))
            {
                const Best through{characters + best[j].covered, 1 + best[j].words, j};
                if (through.covered > best[i].covered ||
                    (through.covered == best[i].covered && through.words < best[i].words))
                {
                    best[i] = through;
                }
            }
        }
    }
    std::vector<Span> found;
    // Walks the chosen words from the start. A skipped position moves on by one byte; continuation
    // bytes have no word end, so they are stepped over too.
    for (std::size_t i = 0; i < n;)
    {
        if (best[i].wordEnd != 0)
        {
            found.push_back({i, best[i].wordEnd});
            i = best[i].wordEnd;
        }
        else
        {
            ++i;
        }
    }
    return found;
}

// The German reading, or nothing when the text holds no German word.
bool GermanReading(std::string_view text, const WordList& words, Reading& reading)
{
    const std::vector<Span> spans = GermanWordsIn(text, words);
    if (spans.empty())
    {
        return false;
    }
    // Each word costs log2 of the list size, as if drawn at random from it. A list of 100,000
    // words gives about 16.6 bits.
    const double wordBits = std::log2(static_cast<double>(words.Size()));
    std::size_t parts = 0;
    std::size_t at = 0;
    auto addGap = [&](std::size_t end)
    {
        if (end > at)
        {
            const Reading gap = EstimatorReading(text.substr(at, end - at));
            reading.bits += gap.bits;
            reading.pieces.insert(reading.pieces.end(), gap.pieces.begin(), gap.pieces.end());
            ++parts;
        }
    };
    for (const Span& span : spans)
    {
        addGap(span.begin);
        reading.bits += wordBits + CapitalBits(text.substr(span.begin, span.end - span.begin));
        reading.pieces.push_back(PieceKind::Word);
        ++parts;
        at = span.end;
    }
    addGap(text.size());
    // One extra bit for each part after the first. spans is not empty, so parts is at least 1 and
    // this cannot wrap. "Sommer2024" has two parts: the word with its leading capital, the gap
    // "2024" priced by zxcvbn, and one more bit.
    reading.bits += static_cast<double>(parts - 1);
    return true;
}

std::string Reason(const Reading& reading, std::size_t characters)
{
    const auto words =
        static_cast<std::size_t>(std::count(reading.pieces.begin(), reading.pieces.end(), PieceKind::Word));
    // After words the patterns follow "mit"; without words they stand alone.
    const int form = words > 0 ? 0 : 1;
    std::vector<const char*> extras;
    // Each pattern kind is named once, however often it occurs, in the fixed order year, date,
    // sequence, keyboard, repeat.
    for (const auto& [kind, text] : {std::pair{PieceKind::Year, kYearText[form]},
                                     {PieceKind::Date, kDateText[form]},
                                     {PieceKind::Sequence, kSequenceText[form]},
                                     {PieceKind::Keyboard, kKeyboardText[form]},
                                     {PieceKind::Repeat, kRepeatText[form]}})
    {
        if (std::find(reading.pieces.begin(), reading.pieces.end(), kind) != reading.pieces.end())
        {
            extras.push_back(text);
        }
    }
    std::string reason;
    if (words == 1)
    {
        reason = kOneWordText;
    }
    else if (words == 2)
    {
        reason = kTwoWordsText;
    }
    else if (words > 2)
    {
        reason = kWordsText;
        reason.replace(reason.find("%1"), 2, std::to_string(words));
    }
    // The first pattern is joined to a word phrase by kWithText, and later patterns by kAndText.
    for (std::size_t i = 0; i < extras.size(); ++i)
    {
        if (i > 0)
        {
            reason += kAndText;
        }
        else if (words > 0)
        {
            reason += kWithText;
        }
        reason += extras[i];
    }
    // When nothing was recognised, a weak password under ten characters is explained by its length
    // alone. Otherwise the reason stays empty.
    if (reason.empty() && characters < 10 && reading.bits < kWeakBelowBits)
    {
        reason = kShortText;
    }
    return reason;
}

} // namespace

StrengthClass ClassOfBits(double bits)
{
    if (bits < kWeakBelowBits)
    {
        return StrengthClass::Weak;
    }
    return bits < kStrongFromBits ? StrengthClass::Medium : StrengthClass::Strong;
}

Strength EstimateStrength(std::string_view utf8, const WordList* german)
{
    Reading best = EstimatorReading(utf8);
    Reading germanReading;
    // The German reading replaces the estimator's only when it is strictly lower, so a tie keeps
    // the estimator's pieces for the reason.
    if (german && german->Size() > 0 && GermanReading(utf8, *german, germanReading) && germanReading.bits < best.bits)
    {
        best = germanReading;
    }
    Strength strength;
    strength.bits = best.bits;
    strength.level = ClassOfBits(best.bits);
    // Strong passwords get no reason.
    if (strength.level != StrengthClass::Strong)
    {
        strength.reason = Reason(best, WordList::CharacterCount(utf8));
    }
    return strength;
}

} // namespace kavelmark
