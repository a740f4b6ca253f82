#pragma once

#include <string_view>

#include "interchange/Recognise.h"

namespace kavelmark
{

// What an import read, for the tool's line (English) and the program's question (German:
// "123 Einträge aus einem KeePassXC-Export"). Texts in UTF-8.
inline std::string_view SourceFormatName(SourceFormat format)
{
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

} // namespace kavelmark
