#pragma once

#include <string>
#include <string_view>

namespace kavelmark
{

class WordList;

// How hard a password is to guess, in bits (log2 of the guesses an attacker who knows the
// usual patterns needs). The estimate is the lower of two readings:
// - the library estimator (zxcvbn) over the whole text: English words, common passwords,
//   names, keyboard patterns, sequences, repeats, dates and years;
// - a German reading: the text cut into as many characters of German words (at least four
//   letters each) as possible; each word costs log2 of the list's size plus its capitals
//   (none: 0; only the first or all: 1 bit; else log2 of the ways to place them), every run
//   between words costs what the estimator says of it alone, and every part beyond the first
//   one bit more.
enum class StrengthClass
{
    Weak,   // below kWeakBelowBits
    Medium, // below kStrongFromBits
    Strong
};

// 2^40 guesses: an offline attack on a fast hash at ten billion guesses a second ends in
// under two minutes. 2^60 guesses takes that attack more than three years.
inline constexpr double kWeakBelowBits = 40.0;
inline constexpr double kStrongFromBits = 60.0;

struct Strength
{
    double bits = 0;
    StrengthClass level = StrengthClass::Weak;
    // Why it is guessable, as the user reads it (German), without any part of the password;
    // empty when nothing was recognised or the password is strong.
    std::string reason;
};

// `utf8` is the password as typed; `german` may be null or empty (then only the estimator).
Strength EstimateStrength(std::string_view utf8, const WordList* german);

StrengthClass ClassOfBits(double bits);

} // namespace kavelmark
