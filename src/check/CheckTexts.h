#pragma once

// What the password check says to the user. A text that numbers or names complete ends
// before them, or names its place with %1, %2.

namespace kavelmark
{

// Why a password is guessable.
inline constexpr const char* kOneWordText = "ein Wort aus dem Wörterbuch";
inline constexpr const char* kTwoWordsText = "zwei Wörter aus dem Wörterbuch";
inline constexpr const char* kWordsText = "%1 Wörter aus dem Wörterbuch";
inline constexpr const char* kWithText = " mit ";
inline constexpr const char* kAndText = " und ";
// Each pattern after "mit" and standing alone.
inline constexpr const char* kYearText[2] = {"einer Jahreszahl", "eine Jahreszahl"};
inline constexpr const char* kDateText[2] = {"einem Datum", "ein Datum"};
inline constexpr const char* kSequenceText[2] = {"einer Zahlen- oder Buchstabenfolge",
                                                 "eine Zahlen- oder Buchstabenfolge"};
inline constexpr const char* kKeyboardText[2] = {"einem Tastaturmuster", "ein Tastaturmuster"};
inline constexpr const char* kRepeatText[2] = {"einer Wiederholung", "eine Wiederholung"};
inline constexpr const char* kShortText = "zu kurz";

// The classes of the estimate.
inline constexpr const char* kWeakText = "schwach";
inline constexpr const char* kMediumText = "mittel";
inline constexpr const char* kStrongText = "stark";

// Findings of the check, one line each.
inline constexpr const char* kWeakFindingText = "schwach, geschätzt %1 Bit";
inline constexpr const char* kReusedOneText = "auch in 1 weiteren Eintrag";
inline constexpr const char* kReusedText = "auch in %1 weiteren Einträgen";
inline constexpr const char* kBreachedOnceText = "in 1 bekannten Datenleck";
inline constexpr const char* kBreachedText = "in %1 bekannten Datenlecks";

// A check that found nothing.
inline constexpr const char* kNothingFoundText =
    "Kein Kennwort ist schwach, mehrfach verwendet oder in der Liste der Datenlecks.";

// When the list of breached passwords cannot be used.
inline constexpr const char* kBreachedMissingText = "Die Liste der Datenlecks wurde nicht gefunden: ";
inline constexpr const char* kBreachedUnreadableText = "Die Liste der Datenlecks kann nicht gelesen werden: ";
inline constexpr const char* kBreachedIncompleteText =
    "Die Liste der Datenlecks ist unvollständig; nicht jedes Kennwort wurde darin gesucht.";
inline constexpr const char* kNoGermanWordsText =
    "Die deutsche Wortliste (Paket wngerman) ist nicht installiert; deutsche Wörter werden nicht erkannt.";

} // namespace kavelmark
