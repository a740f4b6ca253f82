/*
 * Holds the German texts of the import and export commands, with small builders that put counts
 * and paths into sentences. Counts go through GroupedDigits, and the singular is chosen only for
 * exactly one. The error functions map each import or export file error to its sentence.
 */
#pragma once

// What the import and export commands say to the user (UTF-8), in one place.

#include <string>

#include "interchange/Transfer.h"
#include "platform/GroupedDigits.h"

namespace kavelmark
{

inline constexpr const char* kImportCaption = "Importieren";
inline constexpr const char* kExportCaption = "Exportieren";

inline constexpr const char* kImportChooserTitle = "Zu importierende Datei wählen";
inline constexpr const char* kImportChooserFilter = "Exporte (*.csv *.xml *.json);;Alle Dateien (*)";
inline constexpr const char* kExportChooserTitle = "Exportdatei wählen";

// The export's formats as the file chooser offers them, each with its file name suffix.
struct ExportChoice
{
    ExportFormat format;
    const char* filter;
    const char* suffix;
};
// Listed in the order the chooser offers them. Both CSV formats share the suffix "csv", so a
// suffix alone does not tell them apart.
inline constexpr ExportChoice kExportChoices[] = {
    {ExportFormat::Csv, "CSV (*.csv)", "csv"},
    {ExportFormat::CsvSpreadsheetSafe, "CSV für Tabellenkalkulationen (*.csv)", "csv"},
    {ExportFormat::KeePassXml, "KeePass 2 XML (*.xml)", "xml"},
    {ExportFormat::BitwardenJson, "Bitwarden JSON (*.json)", "json"},
};

// Ends with a question, so it is meant to be asked before anything is written.
inline constexpr const char* kExportWarning =
    "Die Exportdatei enthält jedes Passwort dieser Datei unverschlüsselt. Wer sie lesen kann, "
    "kennt alle Ihre Passwörter, ohne das Kennwort zu brauchen.\n\n"
    "Bewahren Sie sie sicher auf und löschen Sie sie, sobald Sie sie nicht mehr brauchen.\n\n"
    "Trotzdem exportieren?";

// A count of 1 gives "Eintrag"; 0 and every other count take "Einträge".
inline std::string EntryCount(std::size_t count)
{
    return GroupedDigits(count) + (count == 1 ? " Eintrag" : " Einträge");
}

// The same rule picks between "Zeile kann" and "Zeilen können".
inline std::string RefusedRows(std::size_t count)
{
    return GroupedDigits(count) +
           (count == 1 ? " Zeile kann nicht übernommen werden" : " Zeilen können nicht übernommen werden");
}

// The refused rows a message names, one a line: more would make a box taller than the screen.
inline constexpr std::size_t kRefusedRowsNamed = 10;

// The line that follows the named rows; the count is put in grouped digits.
inline std::string MoreRefusedRows(std::size_t count)
{
    return "… und " + GroupedDigits(count) + " weitere";
}

// The path is inserted as given, between German quotes. For example, 1 entry gives "… Eintrag
// steht …", and 2 give "Einträge stehen".
inline std::string ExportDoneText(std::size_t entries, const std::string& path)
{
    return EntryCount(entries) + (entries == 1 ? " steht" : " stehen") + " jetzt unverschlüsselt in „" + path +
           "“. Löschen Sie die Datei, sobald Sie sie nicht mehr brauchen.";
}

inline constexpr const char* kNothingImported = "Es wurde nichts importiert.";
inline constexpr const char* kImportQuestion =
    "Hinzufügen? Die Einträge kommen als ungespeicherte Änderungen in die geöffnete Datei; "
    "geschrieben werden sie erst beim Speichern.";
inline constexpr const char* kImportEmpty = "Die Datei enthält keine Einträge; es wurde nichts importiert.";
// These texts end with a colon, ready for a reason to follow.
inline constexpr const char* kImportUnknown = "Die Datei ist kein Export, den Kavelmark lesen kann:";
inline constexpr const char* kImportNotStorable = "Ein Eintrag kann nicht übernommen werden:";
inline constexpr const char* kExportImpossible = "Der Export ist nicht möglich:";

// None maps to an empty string.
inline const char* ImportFileErrorText(ImportFileError error)
{
    switch (error)
    {
    case ImportFileError::None:
        return "";
    case ImportFileError::Open:
        return "Die Datei kann nicht geöffnet werden.";
    case ImportFileError::NotRegular:
        return "Das ist keine gewöhnliche Datei.";
    case ImportFileError::Read:
        return "Die Datei kann nicht gelesen werden.";
    case ImportFileError::TooLarge:
        return "Die Datei ist zu groß für einen Export von Passwörtern.";
    }
    // Reached only for a value outside the listed errors; it gives an empty text.
    return "";
}

// As with import errors, None and any unlisted value give an empty string.
inline const char* ExportFileErrorText(ExportFileError error)
{
    switch (error)
    {
    case ExportFileError::None:
        return "";
    case ExportFileError::Link:
        return "Der Name ist ein symbolischer Verweis; der Export folgt ihm nicht. Bitte wählen Sie einen "
               "anderen Namen.";
    case ExportFileError::NotRegular:
        return "Unter diesem Namen liegt keine gewöhnliche Datei. Bitte wählen Sie einen anderen Namen.";
    case ExportFileError::Open:
        return "Die Exportdatei kann nicht angelegt werden.";
    case ExportFileError::Write:
        return "Die Exportdatei kann nicht vollständig geschrieben werden.";
    }
    return "";
}

} // namespace kavelmark
