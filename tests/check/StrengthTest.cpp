#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "check/CheckTexts.h"
#include "check/Strength.h"
#include "check/WordList.h"
#include "crypto/PasswordGenerator.h"
#include "platform/Cp1252.h"

namespace kavelmark
{
namespace
{

const WordList* German()
{
    const WordList& list = GermanWords();
    return list.Size() > 0 ? &list : nullptr;
}

// Classes worked out from the rules the estimators document, not from their output:
// - zxcvbn: a word of its lists costs log2 of its rank (a common password or English word a
//   handful of bits, rank 10^4 about 13), one bit for a first capital; a year about 7 bits; a
//   run like "123" or "1234" a few bits; a character it cannot explain about 5 to 6.5 bits.
// - the German reading: a word of the list costs log2 of the list's size (the list holds about
//   345,000 words of four letters or more: 18.4 bits) and one bit for a first capital; each
//   part after the first one bit more.
// Weak is below 40 bits, strong from 60.
struct Row
{
    const char* utf8;
    StrengthClass level;
    const char* reason; // null: any
    const char* why;
};
const Row kRows[] = {
    {"password", StrengthClass::Weak, kOneWordText, "the second most common password: about 1 bit"},
    {"12345678", StrengthClass::Weak, "eine Zahlen- oder Buchstabenfolge", "a common run of digits: a few bits"},
    {"Schmetterling", StrengthClass::Weak, kOneWordText, "one German word, capital: 18.4 + 1 = 19.4 bits"},
    {"B\xC3\xA4renh\xC3\xB6hle", StrengthClass::Weak, kTwoWordsText,
     "\"Bären\" and \"höhle\": 18.4 + 1 + 18.4 + 1 (second part) = 38.8 bits"},
    {"Sommer2024", StrengthClass::Weak, "ein Wort aus dem Wörterbuch mit einer Jahreszahl",
     "a word (at most 19.4 bits) and a year (about 7): at most 27.4 bits"},
    {"Passwort123", StrengthClass::Weak, "ein Wort aus dem Wörterbuch mit einer Zahlen- oder Buchstabenfolge",
     "a word (at most 19.4 bits) and the run \"123\" (about 3): at most about 23.4 bits"},
    {"Hallo1234!", StrengthClass::Weak, "ein Wort aus dem Wörterbuch mit einer Zahlen- oder Buchstabenfolge",
     "a word (at most 19.4), \"1234\" (a few bits) and \"!\" (about 6): under 30 bits"},
    {"Eichh\xC3\xB6rnchen", StrengthClass::Weak, kOneWordText, "one German word, capital: 19.4 bits"},
    {"kartoffelsalat", StrengthClass::Weak, kOneWordText, "one German word: 18.4 bits"},
    {"qK7#", StrengthClass::Weak, kShortText, "four random characters: at most 4 x 6.6 = 26 bits"},
    {"correcthorsebatterystaple", StrengthClass::Medium, "4 Wörter aus dem Wörterbuch",
     "four common English words of rank 10^2 to 10^4: 4 x 7..13 plus parts: 40 to 56 bits"},
    {"Schmetterling#7Kq", StrengthClass::Medium, kOneWordText,
     "a German word (19.4 bits) and four random characters (about 4 x 6 = 24): about 45 bits"},
    {"x9#Qv2!mZ7@pL4$w", StrengthClass::Strong, nullptr,
     "sixteen generated characters of 90 symbols: up to 104 bits, patterns of two or three characters "
     "at most remove a few bits each"},
};

TEST(StrengthTest, GermanAndEnglishExamplesRateAsTheRulesSay)
{
    if (!German())
    {
        GTEST_SKIP() << "the German word list (wngerman) is not installed";
    }
    for (const Row& row : kRows)
    {
        const Strength strength = EstimateStrength(row.utf8, German());
        EXPECT_EQ(strength.level, row.level) << row.utf8 << ": " << row.why << " (estimated " << strength.bits << ")";
        if (row.reason)
        {
            EXPECT_EQ(strength.reason, row.reason) << row.utf8;
        }
    }
}

TEST(StrengthTest, GermanWordsCountOnlyWithTheList)
{
    if (!German())
    {
        GTEST_SKIP() << "the German word list (wngerman) is not installed";
    }
    // Without the list, German words are letters the estimator cannot explain: not weak.
    for (const char* word : {"Eichh\xC3\xB6rnchen", "Kartoffelsalat", "B\xC3\xA4renh\xC3\xB6hle"})
    {
        EXPECT_NE(EstimateStrength(word, nullptr).level, StrengthClass::Weak) << word;
        EXPECT_EQ(EstimateStrength(word, German()).level, StrengthClass::Weak) << word;
    }
    // The word itself costs log2 of the list's size, one bit more for its capital.
    const double wordBits = std::log2(static_cast<double>(German()->Size()));
    EXPECT_NEAR(EstimateStrength("schmetterling", German()).bits, wordBits, 1e-9);
    EXPECT_NEAR(EstimateStrength("Schmetterling", German()).bits, wordBits + 1, 1e-9);
    EXPECT_NEAR(EstimateStrength("SCHMETTERLING", German()).bits, wordBits + 1, 1e-9);
}

TEST(StrengthTest, GeneratedSixteenCharacterPasswordsAreStrong)
{
    PasswordRules rules;
    rules.length = 16;
    for (int i = 0; i < 50; ++i)
    {
        const SecureString password = PasswordGenerator::Generate(rules);
        const std::string utf8 = Cp1252ToUtf8(password);
        EXPECT_EQ(EstimateStrength(utf8, German()).level, StrengthClass::Strong) << i;
    }
}

} // namespace
} // namespace kavelmark
