/*
 * Checks that ExportEntries reports 3 in every format for a store of three entries, one category
 * of which has none, and 0 for a default-built store, which holds built-in categories only.
 */
#include <gtest/gtest.h>

#include <string>

#include "interchange/Export.h"

namespace kavelmark
{
namespace
{

// Three entries in two categories, besides a category with none: every format writes three.
TEST(ExportTest, EveryFormatSaysHowManyEntriesItWrote)
{
    PasswordStore store;
    store.AddCategory("Notizen", "Thema", "Ort", "Stichwort (*)");
    store.AddEntry("FTP", "Server", "", "anna", "geheim", "ftp.example.org");
    store.AddEntry("FTP", "Spiegel", "", "bert", "auch geheim", "");
    store.AddCategory("Web", "Benutzer", "Passwort (*)", "Adresse");
    store.AddEntry("Web", "Post", "", "carl", "pw", "https://post.example");
    for (const ExportFormat format :
         {ExportFormat::Csv, ExportFormat::CsvSpreadsheetSafe, ExportFormat::KeePassXml, ExportFormat::BitwardenJson})
    {
        SCOPED_TRACE(static_cast<int>(format));
        SecureString out;
        // Preset to 99 so the check proves the call overwrote it.
        std::size_t entries = 99;
        ImportProblem problem;
        ASSERT_TRUE(ExportEntries(store, format, out, entries, problem));
        EXPECT_EQ(entries, 3u);

        // Built without entries, so only categories reach the export, and none of them count.
        const PasswordStore empty;
        SecureString nothing;
        entries = 99;
        ASSERT_TRUE(ExportEntries(empty, format, nothing, entries, problem));
        EXPECT_EQ(entries, 0u);
    }
}

} // namespace
} // namespace kavelmark
