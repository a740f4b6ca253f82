#pragma once

#include <optional>
#include <string_view>

#include "interchange/Import.h"

namespace kavelmark
{

// The exports this program reads, told apart by their content.
enum class SourceFormat
{
    KavelmarkCsv,  // our own CSV, with the Kavelmark columns
    KeePassXcCsv,  // Group,Title,Username,Password,URL,Notes,TOTP,...
    OtherCsv,      // any CSV naming a Title column
    BitwardenCsv,  // folder,favorite,type,name,notes,fields,...,login_totp
    FirefoxCsv,    // url,username,password,httpRealm,...
    ChromiumCsv,   // name,url,username,password[,note]
    KeePassXml,    // a KeePass 2 XML file
    BitwardenJson, // Bitwarden's unencrypted JSON
};

// What the user asked to read: recognised from the content, or one kind of file.
enum class FormatChoice
{
    Auto,
    Csv,
    KeePassXml,
    BitwardenJson,
};

struct RecognisedImport
{
    std::optional<SourceFormat> format; // nothing when the text is none of the chosen kind
    ImportPlan plan;
};

// Recognises the export (a text beginning with "<" is XML, one with "{" JSON, anything else
// CSV, whose header row names its dialect) and reads its entries. A text that is not of the
// chosen kind gives no format and one problem.
RecognisedImport ReadExport(std::string_view text, FormatChoice choice = FormatChoice::Auto);

} // namespace kavelmark
