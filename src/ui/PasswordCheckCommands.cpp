#include "ui/PasswordCheckCommands.h"

#include <QAction>
#include <QComboBox>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "check/PasswordCheck.h"
#include "platform/CommandIds.h"
#include "ui/CheckReportWindow.h"
#include "ui/MainWindow.h"

namespace kavelmark
{

PasswordCheckCommands::PasswordCheckCommands(MainWindow& window) : QObject(&window), window_(window)
{
    if (QAction* check = window.MenuAction(command::kCheckPasswords))
    {
        connect(check, &QAction::triggered, this, &PasswordCheckCommands::OpenReport);
    }
}

void PasswordCheckCommands::OpenReport()
{
    if (window_.Session().Locked())
    {
        return;
    }
    std::vector<CheckEntry> entries = CollectCheckEntries(window_.Store());
    // Entries of the same category and name are told apart by their place among each other.
    std::vector<std::size_t> occurrences;
    std::map<std::pair<std::string, std::string>, std::size_t> seen;
    for (const CheckEntry& entry : entries)
    {
        occurrences.push_back(seen[{entry.categoryKey, entry.nameKey}]++);
    }
    // The window owns the entries; the selection reads them there.
    CheckReportWindow* shown = nullptr;
    CheckReportWindow report(&window_, std::move(entries),
                             [this, &shown, occurrences](std::size_t entry)
                             { SelectEntry(shown->Entries()[entry], occurrences[entry]); });
    shown = &report;
    report.exec();
}

bool PasswordCheckCommands::SelectEntry(const CheckEntry& entry, std::size_t occurrence)
{
    const PasswordStore::Position found = window_.Store().FindEntry(entry.categoryKey, entry.nameKey, occurrence);
    if (!found)
    {
        return false;
    }
    if (!window_.SelectEntry(found))
    {
        // The filter hides it: all categories then (the change refills the list).
        window_.CategoryFilter()->setCurrentIndex(0);
        return window_.SelectEntry(found);
    }
    return true;
}

} // namespace kavelmark
