/*
 * Finds entries by text for the main window, and puts the window's command helpers in place.
 * FindNext stores the text for F3, searches the store after the selected entry, and selects the
 * row of the hit. When the category filter hides that row, it shows all categories and looks for
 * the row again. RepeatFind opens the dialog while no text has been searched yet.
 * AttachCopyAndFind deletes the helpers of an earlier call and makes new ones, so the window keeps
 * one of each.
 */
#include "ui/EntryFinder.h"

#include <QAction>
#include <QComboBox>
#include <QTreeWidget>

#include "app/EntrySearch.h"
#include "platform/CommandIds.h"
#include "platform/Messages.h"
#include "platform/qt/QtText.h"
#include "ui/EntryClipboard.h"
#include "ui/FindDialog.h"
#include "ui/InterchangeCommands.h"
#include "ui/MainWindow.h"
#include "ui/PasswordCheckCommands.h"
#include "ui/TotpCommands.h"
#include "ui/UiTexts.h"

namespace kavelmark
{
namespace
{

QTreeWidgetItem* RowOf(const MainWindow& window, PasswordStore::Position entry)
{
    QTreeWidget* list = window.EntryList();
    for (int i = 0; i < list->topLevelItemCount(); ++i)
    {
        if (window.RowEntry(list->topLevelItem(i)) == entry)
        {
            return list->topLevelItem(i);
        }
    }
    return nullptr;
}

} // namespace

EntryFinder::EntryFinder(MainWindow& window)
    : QObject(&window), window_(window), find_(window.MenuAction(command::kFind)),
      findNext_(new QAction(QStringLiteral("Weitersuchen"), this))
{
    // The menu's item reaches OpenFindDialog through the window's command dispatch; a window
    // without the menu gets an action of its own, for the key.
    if (!find_)
    {
        find_ = new QAction(QStringLiteral("Suchen"), this);
        connect(find_, &QAction::triggered, this, &EntryFinder::OpenFindDialog);
        window_.addAction(find_);
    }
    // Set on the menu's item too, so the same key opens the dialog either way.
    find_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    findNext_->setShortcut(QKeySequence(Qt::Key_F3));
    connect(findNext_, &QAction::triggered, this, &EntryFinder::RepeatFind);
    // A window action, so that the key works wherever the focus is in the window.
    window_.addAction(findNext_);
}

void EntryFinder::OpenFindDialog()
{
    // The modal dialog hands each search it asks for to FindNext, and so each text it searches
    // becomes the one F3 repeats.
    FindDialog dialog(&window_, lastText_, [this](const QString& text) { FindNext(text); });
    dialog.exec();
}

void EntryFinder::RepeatFind()
{
    if (lastText_.isEmpty())
    {
        OpenFindDialog();
        return;
    }
    FindNext(lastText_);
}

bool EntryFinder::FindNext(const QString& text)
{
    lastText_ = text;
    QTreeWidget* list = window_.EntryList();
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    // The search starts after the selected entry.
    const PasswordStore::Position after =
        selected.isEmpty() ? PasswordStore::Position() : window_.RowEntry(selected.front());
    // A text that code page 1252 cannot hold is in no entry.
    const std::optional<SecureString> bytes = ToCp1252(text);
    const PasswordStore::Position found =
        bytes ? EntrySearch(window_.Store()).FindNext(*bytes, after) : PasswordStore::Position();
    if (!found)
    {
        ShowMessage(QString::fromUtf8(kNotFoundText).arg(text).toStdString(), kFindCaption, MessageIcon::Information);
        return false;
    }
    QTreeWidgetItem* row = RowOf(window_, found);
    if (!row)
    {
        // The filter hides it: all categories then (the change refills the list).
        window_.CategoryFilter()->setCurrentIndex(0);
        // Filter index 0 shows all categories; after the list is refilled, the hit's row is looked
        // for again.
        row = RowOf(window_, found);
    }
    if (!row)
    {
        // Still no row: nothing changes, and no message is shown.
        return false;
    }
    list->setCurrentItem(row);
    list->scrollToItem(row);
    // Updates the detail pane for the newly current row.
    window_.ShowEntryDetails();
    return true;
}

void AttachCopyAndFind(MainWindow& window)
{
    // The old helpers go first: each one installs event filters, shortcuts and connections on the
    // window's controls, and a second set would handle every key and command twice. Each new
    // helper is a child of the window, which owns it.
    delete window.findChild<EntryClipboard*>(QString(), Qt::FindDirectChildrenOnly);
    delete window.findChild<EntryFinder*>(QString(), Qt::FindDirectChildrenOnly);
    delete window.findChild<TotpCommands*>(QString(), Qt::FindDirectChildrenOnly);
    delete window.findChild<PasswordCheckCommands*>(QString(), Qt::FindDirectChildrenOnly);
    delete window.findChild<InterchangeCommands*>(QString(), Qt::FindDirectChildrenOnly);
    new EntryClipboard(window);
    new EntryFinder(window);
    new TotpCommands(window);
    new PasswordCheckCommands(window);
    new InterchangeCommands(window);
}

} // namespace kavelmark
