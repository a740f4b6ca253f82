#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "interchange/Transfer.h"
#include "support/FileSizeLimit.h"

namespace kavelmark
{
namespace
{

std::vector<std::string> Records(const PasswordStore& store)
{
    std::vector<std::string> records;
    for (auto pos = store.GetHeadPosition(); pos; pos = store.GetNextPosition(pos))
    {
        records.emplace_back(std::string_view(store.GetAt(pos)));
    }
    return records;
}

// The first row goes in (with a category of its own) before the second finds that its category
// has no secret field: the store must not keep the first.
TEST(TransferTest, AnEntryRefusedAfterOthersTakesBackWhatTheImportAdded)
{
    PasswordStore store;
    store.AddCategory("Notizen", "Thema", "Ort", "Stichwort");
    store.AddEntry("FTP", "Server", "", "anna", "geheim", "ftp.example.org");
    const std::vector<std::string> before = Records(store);
    const ImportPlan plan = PlanImport("Group,Title,Username,Password,URL,Notes,TOTP\n"
                                       "Neu,Erstes,bert,eins,,,\n"
                                       "Notizen,Zweites,carl,zwei,,,\n");
    ASSERT_TRUE(plan.problems.empty());
    ASSERT_EQ(plan.entries.size(), 2u);

    ImportCount count;
    ImportProblem problem;
    EXPECT_FALSE(AddAllImported(store, plan, count, problem));
    EXPECT_EQ(EnglishText(problem).rfind("row 3", 0), 0u) << EnglishText(problem);
    EXPECT_EQ(Records(store), before);
    EXPECT_FALSE(store.FindCategory("Neu"));

    // The same file without the refused row: both the new category and its entry, appended.
    const ImportPlan good = PlanImport("Group,Title,Username,Password,URL,Notes,TOTP\nNeu,Erstes,bert,eins,,,\n");
    EXPECT_TRUE(AddAllImported(store, good, count, problem));
    EXPECT_EQ(count.entries, 1u);
    EXPECT_EQ(count.categories, 1u);
    std::vector<std::string> after = before;
    after.push_back("_C__|_Neu_|_User_|_Password (*)_|_Host_|_");
    after.push_back("_E__|_Neu_|_Erstes_|__|_bert_|_eins_|__|_");
    EXPECT_EQ(Records(store), after);
}

namespace fs = std::filesystem;

std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A disk that fills up after 300 bytes: an export of 4,000 leaves none of them behind, whether
// the export created its file or emptied one that lay there; 200 bytes still go whole.
TEST(TransferTest, AnExportFileWrittenPartWayIsRemoved)
{
    std::string pattern = (fs::temp_directory_path() / "kavelmark-transfer-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    const std::string passwords(4000, 'p');
    const std::string few(200, 'q');
    struct Case
    {
        const char* name;
        const char* before; // what lay there, or nothing
        const std::string& text;
        ExportFileError error;
    };
    const Case cases[] = {
        {"new.csv", nullptr, passwords, ExportFileError::Write},
        {"old.csv", "alte Daten\n", passwords, ExportFileError::Write},
        {"small.csv", nullptr, few, ExportFileError::None},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const fs::path path = folder / c.name;
        if (c.before)
        {
            std::ofstream(path) << c.before;
        }
        ExportFileError error;
        {
            const testing::FileSizeLimit full(300);
            error = WriteExportFile(path.string(), c.text);
        }
        EXPECT_EQ(error, c.error);
        if (c.error == ExportFileError::None)
        {
            EXPECT_EQ(Bytes(path), c.text);
        }
        else
        {
            EXPECT_FALSE(fs::exists(path));
        }
    }
    fs::remove_all(folder);
}

} // namespace
} // namespace kavelmark
