/*
 * Builds the main window: a category filter, the entry list, the entry buttons and three detail
 * fields over the window's own store, with a session that loads, locks and ends it. Run starts the
 * session, watches the main entry file while exec() runs, and then tears both down in the opposite
 * order. OnInitDialog lays out the controls, sets up the list and the tab order, connects the
 * controls, attaches the copy and find commands, fills the filter and the list, and starts the
 * lock last. Reloads, refreshes and commands come back through FillCategoryFilter, FillEntryList
 * and ShowUnsavedMark.
 */
#include "ui/MainWindow.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>

#include "app/qt/ConfigDialog.h"
#include "app/qt/LoginDialog.h"
#include "file/MainEntryFile.h"
#include "platform/CommandIds.h"
#include "platform/Messages.h"
#include "platform/qt/DialogTemplates.h"
#include "platform/qt/QtText.h"
#include "ui/AboutDialog.h"
#include "ui/DesktopOpener.h"
#include "ui/EditEntryDialog.h"
#include "ui/EntryClipboard.h"
#include "ui/EntryFinder.h"
#include "ui/EntryListView.h"
#include "ui/HelpPage.h"
#include "ui/ListFocus.h"
#include "ui/SecretSelection.h"
#include "ui/TrayIcon.h"
#include "ui/UiTexts.h"

// Kept outside the namespace, because Q_INIT_RESOURCE must be used from the global namespace.
static void InitKavelmarkResources()
{
    // The resources live in a static library; without this the linker may drop them.
    Q_INIT_RESOURCE(kavelmark);
}

namespace kavelmark
{
namespace
{

// The program's picture in the sizes it was drawn for; the desktop's menu shows the same.
constexpr const char* kProgramIconFiles[] = {":/kavelmark/icons/kavelmark-16.png", ":/kavelmark/icons/kavelmark-32.png",
                                             ":/kavelmark/icons/kavelmark-48.png",
                                             ":/kavelmark/icons/kavelmark-256.png"};

} // namespace

MainWindow::MainWindow(QWidget* parent, SessionFile& file)
    : CDialogLayout(MainWindowTemplate(), parent, "DlgPos_Kavelmark", false,
                    LF_SAVE_POSITION | LF_SAVE_SIZE | LF_MENU_HEIGHT),
      session_(store_, *this, file)
{
    InitKavelmarkResources();
    GuardPrimarySelection();
    for (const char* size : kProgramIconFiles)
    {
        programIcon_.addFile(QString::fromLatin1(size));
    }
    // The default opener reports a failure through ShowHelpPageFailed, passing the URL it could
    // not open.
    urlOpener_ = [](const QUrl& url) { return OpenWithDesktopHandler(url, [url] { ShowHelpPageFailed(url); }); };
}

MainWindow::~MainWindow()
{
    // The rows refer to the shared category columns, which go before the base class
    // destroys the list.
    if (QTreeWidget* list = EntryList())
    {
        list->clear();
    }
}

int MainWindow::Run()
{
    // A failed start still ends the session before Run returns kStartFailed.
    if (!session_.StartSession())
    {
        session_.EndSession();
        return kStartFailed;
    }
    // exec() below runs one loop level deeper than the caller. That level is kept while it runs
    // and reset to 0 afterwards.
    runLoopLevel_ = QThread::currentThread()->loopLevel() + 1;
    // The watch is given the file's path, what to do on a change, and whether the lock's dialog is
    // open. It is destroyed before EndSession, so no change reaches a session that has ended.
    fileWatch_ = std::make_unique<FileWatch>([] { return MainEntryFile(); }, [this] { session_.FileChangedOnDisk(); },
                                             [this] { return lock_.DialogOpen(); });
    fileWatch_->Follow();
    int result = exec();
    fileWatch_.reset();
    runLoopLevel_ = 0;
    session_.EndSession();
    return result;
}

void MainWindow::SetLoginFactory(LoginFactory factory)
{
    loginFactory_ = std::move(factory);
}

void MainWindow::SetUrlOpener(UrlOpener opener)
{
    urlOpener_ = std::move(opener);
}

MainWindow::EntryKey MainWindow::EntryKeyCommand(const QKeyEvent& event)
{
    // Auto-repeat is ignored, so holding Delete does not delete row after row. Keypad keys and Alt
    // combinations are ignored too.
    if (event.type() != QEvent::KeyPress || event.isAutoRepeat() ||
        (event.modifiers() & (Qt::KeypadModifier | Qt::AltModifier)))
    {
        return EntryKey::None;
    }
    switch (event.key())
    {
    case Qt::Key_Insert:
        return EntryKey::Add;
    case Qt::Key_Delete:
        return EntryKey::Delete;
    default:
        return EntryKey::None;
    }
}

QTreeWidget* MainWindow::EntryList() const
{
    return ControlAs<QTreeWidget>(kEntryListId);
}

QComboBox* MainWindow::CategoryFilter() const
{
    return ControlAs<QComboBox>(kFilterId);
}

QLabel* MainWindow::DetailLabel(int i) const
{
    return ControlAs<QLabel>(kDetailLabelIds, i);
}

QLineEdit* MainWindow::DetailField(int i) const
{
    return ControlAs<QLineEdit>(kDetailFieldIds, i);
}

bool MainWindow::OnInitDialog()
{
    CDialogLayout::OnInitDialog();
    // The detail fields are attached and their labels fitted from the store before the layout
    // places them.
    details_.Attach({DetailLabel(1), DetailLabel(2), DetailLabel(3)}, {DetailField(1), DetailField(2), DetailField(3)});
    details_.FitLabels(store_);

    BeginPane(LAYOUT_HORIZONTAL);
    AddSpace(5, 3);
    BeginPane(LAYOUT_VERTICAL);
    AddSpace(5, 3);

    BeginPane(LAYOUT_HORIZONTAL);
    AddControl(kFilterLabelId, LAYOUT_FIXED);
    AddControl(kFilterId, LAYOUT_FIXED_HEIGHT);
    EndPane();

    AddSpace(10, 3);
    AddControl(kEntryListId, LAYOUT_STRETCH);
    AddSpace(10, 3);

    BeginPane(LAYOUT_HORIZONTAL);
    BeginPane(LAYOUT_VERTICAL);
    BeginPane(LAYOUT_HORIZONTAL);
    AddControl(kAddId, LAYOUT_FIXED);
    AddSpace(10, 3);
    AddControl(kDeleteId, LAYOUT_FIXED);
    AddSpace(10, 3);
    AddControl(kChangeId, LAYOUT_FIXED);
    EndPane();
    AddSpace(10, 3);
    BeginPane(LAYOUT_HORIZONTAL);
    AddControl(IDOK, LAYOUT_FIXED);
    AddSpace(10, 3);
    AddControl(IDCANCEL, LAYOUT_FIXED);
    AddSpace(10, 3);
    AddControl(command::kHelp, LAYOUT_FIXED);
    EndPane();
    EndPane();

    AddSpace(10, 3);

    BeginPane(LAYOUT_VERTICAL);
    for (std::size_t i = 0; i < 3; ++i)
    {
        if (i > 0)
        {
            AddSpace(10, 3);
        }
        BeginPane(LAYOUT_HORIZONTAL);
        SetAlignment(ALIGN_CROSS_CENTER_Y);
        AddControl(kDetailLabelIds[i], LAYOUT_FIXED);
        AddControl(kDetailFieldIds[i], LAYOUT_FIXED_HEIGHT);
        EndPane();
    }
    EndPane();
    EndPane();

    AddSpace(5, 3);
    EndPane();
    AddSpace(5, 3);
    EndPane();
    // Attached only after the panes are closed, when every control has its place.
    narrow_.Attach();

    setWindowIcon(programIcon_);

    FillCategoryFilter();

    QTreeWidget* list = EntryList();
    list->setAccessibleName(QString::fromUtf8(kEntryListName));
    list->setColumnCount(3);
    list->setHeaderLabels({QStringLiteral("Kategorie"), QStringLiteral("Name"), QStringLiteral("Beschreibung")});
    list->setColumnWidth(0, 120);
    list->setColumnWidth(1, 180);
    list->setColumnWidth(2, 290);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setAllColumnsShowFocus(true);
    list->setSortingEnabled(false); // a heading click shows a notice instead
    list->setIconSize(QSize(EntryListView::kImageSize, EntryListView::kImageSize));
    list->header()->setSectionsClickable(true);
    list->header()->setSortIndicatorShown(false);
    // The window filters the list's keys for Insert and Delete; see eventFilter.
    list->installEventFilter(this);
    AnnounceCurrentRowOnFocus(*list);
    // Tab goes from the top down: the filter above the list comes first.
    QWidget* previous = Control(kFilterId);
    // A control that does not exist is skipped, and the chain continues from the last control
    // found.
    for (int id : {kEntryListId, kAddId, kDeleteId, kChangeId, kDetailFieldIds[0], kDetailFieldIds[1],
                   kDetailFieldIds[2], IDOK, IDCANCEL, command::kHelp})
    {
        if (QWidget* control = Control(id))
        {
            QWidget::setTabOrder(previous, control);
            previous = control;
        }
    }

    ConnectControls();
    AttachCopyAndFind(*this);
    if (QAction* lock = MenuAction(command::kLock))
    {
        lock->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    }
    if (QAction* save = MenuAction(command::kFileSave))
    {
        save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    }
    // Qt shows the "*" while the window is marked modified, and nothing otherwise.
    setWindowTitle(windowTitle() + QStringLiteral("[*]"));
    FillEntryList();
    // A selection requested before the controls existed is applied once, here, and then cleared.
    if (pendingSelection_)
    {
        const auto [category, name] = *std::exchange(pendingSelection_, std::nullopt);
        SelectEntryNamed(category, name);
    }

    // The lock starts only after the list is filled and the selection applied.
    lock_.Start();
    return true;
}

void MainWindow::ConnectControls()
{
    QTreeWidget* list = EntryList();
    connect(list, &QTreeWidget::currentItemChanged, this, [this] { ShowEntryDetails(); });
    connect(list, &QTreeWidget::itemClicked, this, [this] { ShowEntryDetails(); });
    connect(list, &QTreeWidget::itemDoubleClicked, this, [this] { OnChangeEntry(); });
    connect(list->header(), &QHeaderView::sectionClicked, this, &MainWindow::ShowColumnNotice);
    // Every change of the filter refills the list, except where a QSignalBlocker is active.
    connect(CategoryFilter(), &QComboBox::currentIndexChanged, this, [this] { FillEntryList(); });

    // Each button that exists is connected to its handler, and a missing one is skipped.
    const std::pair<int, void (MainWindow::*)()> buttons[] = {
        {kAddId, &MainWindow::OnAddEntry},
        {kDeleteId, &MainWindow::OnDeleteEntry},
        {kChangeId, &MainWindow::OnChangeEntry},
        {command::kHelp, &MainWindow::OpenHelp},
    };
    for (const auto& [id, handler] : buttons)
    {
        if (auto* button = ControlAs<QPushButton>(id))
        {
            connect(button, &QPushButton::clicked, this, handler);
        }
    }
}

void MainWindow::InsertFilterItem(const QString& text, int position)
{
    // Position -1 inserts right after "all categories", so categories A, B and C in store order
    // show as All, C, B, A.
    CategoryFilter()->insertItem(position == -1 ? 1 : position, text);
}

void MainWindow::FillCategoryFilter()
{
    QComboBox* filter = CategoryFilter();
    // Without the blocker, clearing and refilling would refill the entry list through
    // currentIndexChanged.
    const QSignalBlocker blocker(filter);
    QString previous = filter->currentText();
    filter->clear();
    InsertFilterItem(QString::fromUtf8(kAllCategories), 0);
    for (PasswordStore::Position pos = store_.GetHeadPosition(); pos; pos = store_.GetNextPosition(pos))
    {
        if (PasswordStore::IsCategoryRecord(store_.GetAt(pos)))
        {
            InsertFilterItem(FromCp1252(store_.GetEntryField(pos, 1)), -1);
        }
    }
    // A refill after a reload keeps the user's category when the file still has it.
    int keep = previous.isEmpty() ? -1 : filter->findText(previous, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Only a match past index 0 is kept. No match, or no previous text, selects "all categories".
    filter->setCurrentIndex(keep > 0 ? keep : 0);
}

void MainWindow::FillEntryList()
{
    QTreeWidget* list = EntryList();
    QComboBox* filter = CategoryFilter();
    if (!list || !filter)
    {
        return;
    }
    // Fill returns the row of the store's last listed entry, which becomes current and is scrolled
    // into view.
    QTreeWidgetItem* lastInStore = entryList_.Fill(*list, store_, filter->currentText());
    if (lastInStore)
    {
        list->setCurrentItem(lastInStore);
        list->scrollToItem(lastInStore);
        ShowEntryDetails();
    }
    else
    {
        // Nothing left to show: a secret of an entry no longer listed must not stay on screen.
        ClearEntryDetails();
    }
    // After every fill the list takes the focus and the unsaved mark is recomputed.
    list->setFocus();
    ShowUnsavedMark();
}

void MainWindow::ShowUnsavedMark()
{
    // A locked session holds nothing of the file: what it had was saved when it locked.
    setWindowModified(!session_.Locked() && session_.FileOk() && session_.HoldsUnsavedChanges());
}

bool MainWindow::SelectEntry(PasswordStore::Position entry)
{
    QTreeWidget* list = EntryList();
    // The lookup gives null when the current filter does not list the entry.
    QTreeWidgetItem* row = list ? EntryListView::RowOf(*list, entry) : nullptr;
    if (!row)
    {
        return false;
    }
    list->setCurrentItem(row);
    list->scrollToItem(row);
    ShowEntryDetails();
    return true;
}

void MainWindow::SelectEntryNamed(const std::string& category, const std::string& name)
{
    QComboBox* filter = CategoryFilter();
    if (!filter)
    {
        // A merge at the start comes before the window has its controls.
        pendingSelection_.emplace(category, name);
        return;
    }
    // An unknown category or name leaves the filter and the selection as they are.
    const PasswordStore::Position entry = store_.FindEntry(category, name);
    if (!entry)
    {
        return;
    }
    // Filtered to its category, the entry's versions stand together and nothing else between.
    const int index = filter->findText(FromCp1252(category), Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Index 0 is "all categories". A category missing from the filter leaves the current filter in
    // place.
    if (index > 0)
    {
        filter->setCurrentIndex(index);
    }
    // If the entry is not listed under the current filter, the filter falls back to all categories
    // and tries again.
    if (!SelectEntry(entry))
    {
        filter->setCurrentIndex(0);
        SelectEntry(entry);
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EntryList() && event->type() == QEvent::KeyPress)
    {
        switch (EntryKeyCommand(*static_cast<QKeyEvent*>(event)))
        {
        case EntryKey::Add:
            OnAddEntry();
            break;
        case EntryKey::Delete:
            OnDeleteEntry();
            break;
        case EntryKey::None:
            break;
        }
        // Returning false lets the key still reach the list after the command has run.
        return false;
    }
    return CDialogLayout::eventFilter(watched, event);
}

void MainWindow::ShowEntryDetails()
{
    QTreeWidget* list = EntryList();
    if (!list)
    {
        return;
    }
    QList<QTreeWidgetItem*> selected = list->selectedItems();
    // With nothing selected, the details keep what they show.
    if (selected.isEmpty())
    {
        return;
    }
    if (PasswordStore::Position entry = RowEntry(selected.front()))
    {
        details_.Show(store_, entry);
    }
}

void MainWindow::ClearEntryDetails()
{
    details_.Clear();
}

void MainWindow::OnAddEntry()
{
    commands_.Add();
}

void MainWindow::OnDeleteEntry()
{
    commands_.Delete();
    // Only Delete recomputes the mark here; Add and Change rely on their own paths.
    ShowUnsavedMark();
}

void MainWindow::OnChangeEntry()
{
    commands_.Change();
}

int MainWindow::RunEditEntryDialog(EditEntryDialog& dialog)
{
    return dialog.exec();
}

void MainWindow::ShowColumnNotice(int column)
{
    // Column 1 is "Name" in the header set in OnInitDialog, and it gets its own notice.
    ShowMessage(column == 1 ? kSortByNameNotice : kSortNotice, kSortCaption, MessageIcon::Information);
}

void MainWindow::OnOK()
{
    // OK hides the window; it does not end the run.
    HideMainWindow();
}

void MainWindow::OnCancel()
{
    // The session may refuse to end, for example by asking the user, and then the window stays
    // open.
    if (!session_.RequestEnd())
    {
        return;
    }
    CDialogLayout::OnCancel();
}

void MainWindow::OnMenuCommand(int command)
{
    // The session sees the command before the base class does. The mark is recomputed and the
    // watch is pointed at the current file afterwards.
    session_.HandleMenuCommand(command);
    CDialogLayout::OnMenuCommand(command);
    ShowUnsavedMark();
    // "Speichern unter" may have named another file.
    if (fileWatch_)
    {
        fileWatch_->Follow();
    }
}

void MainWindow::EndRun()
{
    OnCancel();
}

void MainWindow::ShowHelp()
{
    OpenHelp();
}

void MainWindow::LockWindow()
{
    LockSession();
}

void MainWindow::OpenFind()
{
    // The finder is looked up as a direct child of the window; without one nothing opens.
    if (auto* finder = findChild<EntryFinder*>(QString(), Qt::FindDirectChildrenOnly))
    {
        finder->OpenFindDialog();
    }
}

void MainWindow::OpenHelp()
{
    OpenHelpPage(urlOpener_);
}

std::unique_ptr<LoginDialogBase> MainWindow::CreateLoginDialog()
{
    if (loginFactory_)
    {
        return loginFactory_();
    }
    // The dialog gets the window as its parent only while the window is visible, otherwise it
    // stands on its own.
    return std::make_unique<LoginDialog>(isVisible() ? this : nullptr);
}

void MainWindow::RunConfigDialog()
{
    ConfigDialog dialog(this);
    dialog.exec();
}

void MainWindow::RunAboutDialog()
{
    AboutDialog dialog(this);
    dialog.exec();
}

void MainWindow::StoreReloaded()
{
    // Before OnInitDialog has created the controls, a reload changes nothing on screen.
    if (!CategoryFilter())
    {
        return;
    }
    FillCategoryFilter();
    FillEntryList();
}

void MainWindow::BeforeStoreRefresh()
{
    const QTreeWidget* list = EntryList();
    const PasswordStore::Position entry =
        list ? EntryListView::RowEntry(list->currentItem()) : PasswordStore::Position();
    WipeString(selectedRecord_);
    if (entry)
    {
        // The record's content is kept rather than its position, so StoreRefreshed can find a
        // matching row after the store and the list are rebuilt.
        selectedRecord_ = store_.GetAt(entry);
    }
}

void MainWindow::StoreRefreshed()
{
    StoreReloaded();
    QTreeWidget* list = EntryList();
    if (QTreeWidgetItem* row =
            list && !selectedRecord_.empty() ? EntryListView::RowLike(*list, store_, selectedRecord_) : nullptr)
    {
        list->setCurrentItem(row);
        list->scrollToItem(row);
        ShowEntryDetails();
    }
    // The copy of the record is wiped once it has served, whether a row matched or not.
    WipeString(selectedRecord_);
    ShowUnsavedMark();
}

void MainWindow::AddTrayIcon()
{
    // Activating the tray icon asks the lock to bring the window forward.
    trayIcon_ = std::make_unique<TrayIcon>(programIcon_, [this] { lock_.BringToFront(); });
}

void MainWindow::RemoveTrayIcon()
{
    trayIcon_.reset();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    CDialogLayout::resizeEvent(event);
    // The narrow arrangement is recomputed after the base class has resized the layout.
    narrow_.Arrange();
}

void MainWindow::changeEvent(QEvent* event)
{
    CDialogLayout::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized() && isVisible())
    {
        // The minimize box hides instead; queued, since the platform is still busy with the
        // state change.
        QMetaObject::invokeMethod(
            this,
            [this]
            {
                // Checked again, because the window may have been restored or hidden before the
                // queued call runs.
                if (isMinimized() && isVisible())
                {
                    lock_.Hide();
                }
            },
            Qt::QueuedConnection);
    }
}

} // namespace kavelmark
