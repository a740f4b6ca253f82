/*
 * Checks that every import problem kind becomes one fixed English sentence and one fixed German
 * sentence. Row and FieldCount build ImportProblem values with a location, a kind and the kind's
 * extra data. The single test passes each case through EnglishText and GermanText and compares the
 * whole strings, so a wording change in either language fails here.
 */
#include <gtest/gtest.h>

#include <string>

#include "interchange/InterchangeTexts.h"
#include "interchange/Problem.h"

namespace kavelmark
{
namespace
{

// One problem with its two expected texts. They are compared whole, so punctuation and the German
// quotes „…“ must match exactly.
struct Case
{
    ImportProblem problem;
    const char* english;
    const char* german;
};

ImportProblem Row(std::size_t row, std::size_t line, std::string name)
{
    // ProblemAt takes no line, so the line is set afterwards on the returned value.
    ImportProblem where = ProblemAt(ProblemUnit::Row, row, std::move(name));
    where.line = line;
    return where;
}

ImportProblem FieldCount(std::size_t count, std::size_t total)
{
    ImportProblem problem = OfKind(Row(4, 6, "Bank"), ProblemKind::FieldCount);
    // count is the row's fields and total is the header's, so FieldCount(5, 7) reads "has 5
    // fields, the header 7". With a count of 1 the German becomes "1 Feld", while the English
    // keeps "1 fields".
    problem.count = count;
    problem.total = total;
    return problem;
}

// Every kind once, the English as the tool has always printed it, the German as the program
// says it; both written out by hand.
TEST(ProblemTextTest, EveryKindReadsInEnglishForTheToolAndInGermanForTheProgram)
{
    // row3 and entry2 are const and are reused by several cases, so each case builds its own
    // problem from them.
    const ImportProblem row3 = Row(3, 3, "Pfeil");
    // An entry location prints as "entry"/"Eintrag" and carries no line.
    const ImportProblem entry2 = ProblemAt(ProblemUnit::Entry, 2, "Konto");
    // A case built on {} has no unit or number, and its text starts with no location. A third
    // argument to OfKind is the detail the sentence quotes: a column or field name, the type
    // number "4", or a parser message, which the German puts in parentheses.
    const Case cases[] = {
        {OfKind(InPlace(row3, ProblemPlace::Column, "Password"), ProblemKind::NotCp1252),
         "row 3 \"Pfeil\": the column \"Password\" holds a character that cp1252 cannot store",
         "Zeile 3 „Pfeil“: die Spalte „Password“ enthält ein Zeichen, das cp1252 nicht speichern kann"},
        {OfKind(InPlace(Row(5, 7, ""), ProblemPlace::Column, "Notes"), ProblemKind::NotStorable),
         "row 5 (line 7): the column \"Notes\" holds \"_|_\" or ends in \"_|\", which a record cannot hold",
         "Zeile 5 (Textzeile 7): die Spalte „Notes“ enthält „_|_“ oder endet auf „_|“, was ein Datensatz nicht "
         "aufnehmen kann"},
        {OfKind(Row(2, 2, "post.example.org"), ProblemKind::NotCp1252),
         "row 2 \"post.example.org\" holds a character that cp1252 cannot store",
         "Zeile 2 „post.example.org“ enthält ein Zeichen, das cp1252 nicht speichern kann"},
        {OfKind(InPlace(entry2, ProblemPlace::Field, "UserName"), ProblemKind::NotCp1252),
         "entry 2 \"Konto\": the field \"UserName\" holds a character that cp1252 cannot store",
         "Eintrag 2 „Konto“: das Feld „UserName“ enthält ein Zeichen, das cp1252 nicht speichern kann"},
        {OfKind(InPlace(ProblemAt(ProblemUnit::Entry, 7), ProblemPlace::Key, "notes"), ProblemKind::NotStorable),
         "entry 7: \"notes\" holds \"_|_\" or ends in \"_|\", which a record cannot hold",
         "Eintrag 7: der Wert „notes“ enthält „_|_“ oder endet auf „_|“, was ein Datensatz nicht aufnehmen kann"},
        {FieldCount(5, 7), "row 4 (line 6) \"Bank\" has 5 fields, the header 7",
         "Zeile 4 (Textzeile 6) „Bank“ hat 5 Felder, die Kopfzeile 7"},
        {FieldCount(1, 3), "row 4 (line 6) \"Bank\" has 1 fields, the header 3",
         "Zeile 4 (Textzeile 6) „Bank“ hat 1 Feld, die Kopfzeile 3"},
        {OfKind(entry2, ProblemKind::UnknownType, "4"),
         "entry 2 \"Konto\" is of a kind (type 4) that has no place here; only logins, notes and cards do",
         "Eintrag 2 „Konto“ ist von einer Art (Typ 4), für die es hier keinen Platz gibt; nur Anmeldungen, "
         "Notizen und Karten haben einen"},
        {OfKind(entry2, ProblemKind::HiddenField, "PIN"),
         "entry 2 \"Konto\": the hidden field \"PIN\" has no secret place here",
         "Eintrag 2 „Konto“: für das verborgene Feld „PIN“ gibt es hier keinen geheimen Platz"},
        {OfKind(entry2, ProblemKind::ProtectedField, "Recovery"),
         "entry 2 \"Konto\": the protected field \"Recovery\" has no secret place here",
         "Eintrag 2 „Konto“: für das geschützte Feld „Recovery“ gibt es hier keinen geheimen Platz"},
        {OfKind(ProblemAt(ProblemUnit::Row, 3), ProblemKind::NoSecretField),
         "row 3: its category has no secret field, and a password is never stored in clear",
         "Zeile 3: die Kategorie hat kein geheimes Feld, und ein Passwort wird nie im Klartext gespeichert"},
        {OfKind(ProblemAt(ProblemUnit::Entry, 9), ProblemKind::NotARecord), "entry 9 cannot be stored as a record",
         "Eintrag 9 kann nicht als Datensatz gespeichert werden"},
        {OfKind(ProblemAt(ProblemUnit::Row, 4), ProblemKind::TotpNotStorable), "row 4: its TOTP cannot be stored",
         "Zeile 4: das TOTP kann nicht gespeichert werden"},
        {OfKind(ProblemAt(ProblemUnit::Line, 12), ProblemKind::CsvUnclosedQuote),
         "line 12: a quoted field is not closed", "Textzeile 12: ein Feld in Anführungszeichen wird nicht geschlossen"},
        {OfKind(ProblemAt(ProblemUnit::Line, 2), ProblemKind::CsvTextAfterQuote),
         "line 2: text follows the closing quote of a field",
         "Textzeile 2: auf das schließende Anführungszeichen eines Feldes folgt Text"},
        {OfKind(ProblemAt(ProblemUnit::Line, 3), ProblemKind::CsvStrayQuote),
         "line 3: a quote inside a field that does not begin with one",
         "Textzeile 3: ein Anführungszeichen steht in einem Feld, das nicht mit einem beginnt"},
        {OfKind({}, ProblemKind::NoCsv), "no CSV on standard input after the password line",
         "die Datei enthält keine CSV-Zeilen"},
        {OfKind({}, ProblemKind::HeaderLacks, "Title"), "row 1 must name the columns, and it names no \"Title\"",
         "Zeile 1 muss die Spalten benennen, nennt aber keine Spalte „Title“"},
        {OfKind({}, ProblemKind::HeaderPartOwn),
         "row 1 names only some of Kavelmark's own columns; give all seven or none",
         "Zeile 1 nennt nur einige der sieben Spalten von Kavelmark; es müssen alle sieben sein oder keine"},
        {OfKind({}, ProblemKind::JsonBroken, "the text is not JSON"), "the text is not JSON",
         "das JSON ist nicht lesbar (the text is not JSON)"},
        {OfKind({}, ProblemKind::NotBitwarden), "the JSON holds no \"items\"; it is no Bitwarden export",
         "das JSON enthält keine „items“; es ist kein Bitwarden-Export"},
        {OfKind({}, ProblemKind::Encrypted), "the export is encrypted; export from Bitwarden unencrypted (.json)",
         "der Export ist verschlüsselt; bitte in Bitwarden unverschlüsselt exportieren (.json)"},
        {OfKind({}, ProblemKind::XmlNoMemory), "no memory to read the XML", "zum Lesen des XML fehlt der Speicher"},
        {OfKind({}, ProblemKind::XmlDoctype), "the XML has a DOCTYPE, which a KeePass export never has",
         "das XML hat einen DOCTYPE, den ein KeePass-Export nie hat"},
        {OfKind(ProblemAt(ProblemUnit::Line, 4), ProblemKind::XmlBroken, "mismatched tag"), "line 4: mismatched tag",
         "Textzeile 4: das XML ist fehlerhaft (mismatched tag)"},
        {OfKind({}, ProblemKind::WrongKind, "KeePass XML"), "the input is no KeePass XML file",
         "die Datei ist keine KeePass XML-Datei"},
        {OfKind(entry2, ProblemKind::XmlCannotCarry),
         "entry 2 (\"Konto\") holds a control character that KeePass XML cannot carry; export it as csv",
         "Eintrag 2 („Konto“) enthält ein Steuerzeichen, das KeePass XML nicht tragen kann; bitte als CSV "
         "exportieren"},
    };
    // EXPECT_EQ does not stop on a failure, so one wrong case still lets every later case be
    // checked in both languages.
    for (const Case& c : cases)
    {
        EXPECT_EQ(EnglishText(c.problem), c.english);
        EXPECT_EQ(GermanText(c.problem), c.german);
    }
}

} // namespace
} // namespace kavelmark
