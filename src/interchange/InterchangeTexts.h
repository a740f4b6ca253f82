/*
 * Turns a recognised source format and an import problem into the words the program shows: an
 * English format name for the tool's line, a German phrase for the program's question, and one
 * German sentence per problem kind. GermanText builds most sentences on german::Where, which hands
 * the shared WhereText the German unit, place and quote words, so a location is laid out as in the
 * English texts but worded in German. Problems about the whole file or its header start without a
 * location. Each switch falls back to an empty text when the value matches no case.
 */
#pragma once

#include <string>
#include <string_view>

#include "interchange/Problem.h"
#include "interchange/Recognise.h"

namespace kavelmark
{

// What an import read, for the tool's line (English) and the program's question (German:
// "123 Einträge aus einem KeePassXC-Export"). Texts in UTF-8.
inline std::string_view SourceFormatName(SourceFormat format)
{
    // These are the names of the tools that wrote the file, so they stay untranslated; a value
    // matching no case yields an empty name.
    switch (format)
    {
    case SourceFormat::KavelmarkCsv:
        return "Kavelmark CSV";
    case SourceFormat::KeePassXcCsv:
        return "KeePassXC CSV";
    case SourceFormat::OtherCsv:
        return "CSV";
    case SourceFormat::BitwardenCsv:
        return "Bitwarden CSV";
    case SourceFormat::FirefoxCsv:
        return "Firefox CSV";
    case SourceFormat::ChromiumCsv:
        return "Chromium CSV";
    case SourceFormat::KeePassXml:
        return "KeePass XML";
    case SourceFormat::BitwardenJson:
        return "Bitwarden JSON";
    }
    return "";
}

// Each phrase carries its own article in the dative, so the caller only puts it after "aus"; the
// feminine "einer CSV-Datei" beside the masculine "einem …-Export" is why the article cannot be
// added outside.
inline std::string_view SourceFormatPhrase(SourceFormat format)
{
    switch (format)
    {
    case SourceFormat::KavelmarkCsv:
        return "einem Kavelmark-Export";
    case SourceFormat::KeePassXcCsv:
        return "einem KeePassXC-Export";
    case SourceFormat::OtherCsv:
        return "einer CSV-Datei";
    case SourceFormat::BitwardenCsv:
        return "einem Bitwarden-Export (CSV)";
    case SourceFormat::FirefoxCsv:
        return "einem Firefox-Export";
    case SourceFormat::ChromiumCsv:
        return "einem Chromium-Export";
    case SourceFormat::KeePassXml:
        return "einem KeePass-XML-Export";
    case SourceFormat::BitwardenJson:
        return "einem Bitwarden-Export (JSON)";
    }
    return "";
}

namespace german
{

// The words sit in the same positions as the English table in Problem.cpp; the German low and high
// quotation marks replace straight quotes, and the column, field and value words end in a space so
// that the quoted name follows directly.
inline constexpr WhereWords kWhere = {"Zeile",     "Textzeile", "Eintrag", "die Spalte ",
                                      "das Feld ", "der Wert ", "„",       "“"};

// The one-argument wrapper fixes the German marks, so GermanText can quote a name without passing
// the table each time.
inline std::string Quoted(const std::string& text)
{
    return kavelmark::Quoted(text, kWhere);
}

// Yields, for example, "Zeile 5 (Textzeile 7)" for row 5 whose text line is 7, or "Eintrag 3
// „Mail“: das Feld „Password“" for a field of entry 3 named Mail.
inline std::string Where(const ImportProblem& p)
{
    return WhereText(p, kWhere);
}

} // namespace german

// Why a row, an entry or the file is refused, as the program says it.
inline std::string GermanText(const ImportProblem& p)
{
    using german::Quoted;
    using german::Where;
    switch (p.kind)
    {
    case ProblemKind::NotCp1252:
        return Where(p) + " enthält ein Zeichen, das cp1252 nicht speichern kann";
    case ProblemKind::NotStorable:
        return Where(p) + " enthält „_|_“ oder endet auf „_|“, was ein Datensatz nicht aufnehmen kann";
    // The noun is singular only for a count of one ("1 Feld", "2 Felder"), a distinction the
    // English text does not make; total is the header's field count.
    case ProblemKind::FieldCount:
        return Where(p) + " hat " + std::to_string(p.count) + (p.count == 1 ? " Feld" : " Felder") +
               ", die Kopfzeile " + std::to_string(p.total);
    case ProblemKind::UnknownType:
        return Where(p) + " ist von einer Art (Typ " + p.detail +
               "), für die es hier keinen Platz gibt; nur Anmeldungen, Notizen und Karten haben einen";
    case ProblemKind::HiddenField:
        return Where(p) + ": für das verborgene Feld " + Quoted(p.detail) + " gibt es hier keinen geheimen Platz";
    case ProblemKind::ProtectedField:
        return Where(p) + ": für das geschützte Feld " + Quoted(p.detail) + " gibt es hier keinen geheimen Platz";
    case ProblemKind::NoSecretField:
        return Where(p) + ": die Kategorie hat kein geheimes Feld, und ein Passwort wird nie im Klartext gespeichert";
    case ProblemKind::NotARecord:
        return Where(p) + " kann nicht als Datensatz gespeichert werden";
    case ProblemKind::TotpNotStorable:
        return Where(p) + ": das TOTP kann nicht gespeichert werden";
    case ProblemKind::CsvUnclosedQuote:
        return Where(p) + ": ein Feld in Anführungszeichen wird nicht geschlossen";
    case ProblemKind::CsvTextAfterQuote:
        return Where(p) + ": auf das schließende Anführungszeichen eines Feldes folgt Text";
    case ProblemKind::CsvStrayQuote:
        return Where(p) + ": ein Anführungszeichen steht in einem Feld, das nicht mit einem beginnt";
    // Unlike the English text, which speaks of standard input after the password line, this one
    // names only the file.
    case ProblemKind::NoCsv:
        return "die Datei enthält keine CSV-Zeilen";
    case ProblemKind::HeaderLacks:
        // Header problems concern row 1 as a whole, so they carry no location; detail names the
        // column that was looked for.
        return "Zeile 1 muss die Spalten benennen, nennt aber keine Spalte " + Quoted(p.detail);
    case ProblemKind::HeaderPartOwn:
        return "Zeile 1 nennt nur einige der sieben Spalten von Kavelmark; es müssen alle sieben sein oder keine";
    case ProblemKind::JsonBroken:
        return "das JSON ist nicht lesbar (" + p.detail + ")";
    case ProblemKind::NotBitwarden:
        return "das JSON enthält keine „items“; es ist kein Bitwarden-Export";
    case ProblemKind::Encrypted:
        return "der Export ist verschlüsselt; bitte in Bitwarden unverschlüsselt exportieren (.json)";
    case ProblemKind::XmlNoMemory:
        return "zum Lesen des XML fehlt der Speicher";
    case ProblemKind::XmlDoctype:
        return "das XML hat einen DOCTYPE, den ein KeePass-Export nie hat";
    case ProblemKind::XmlBroken:
        return Where(p) + ": das XML ist fehlerhaft (" + p.detail + ")";
    case ProblemKind::WrongKind:
        return "die Datei ist keine " + p.detail + "-Datei";
    case ProblemKind::XmlCannotCarry:
        // Takes number and name straight from the problem instead of going through Where, so the
        // text does not depend on the problem's unit.
        return "Eintrag " + std::to_string(p.number) + " (" + Quoted(p.name) +
               ") enthält ein Steuerzeichen, das KeePass XML nicht tragen kann; bitte als CSV exportieren";
    }
    // Reached only for a kind that no case matches.
    return "";
}

} // namespace kavelmark
