/*
 * Runs the password check over the window's own entries on a worker thread and shows the findings
 * in a list. OnInitDialog builds the layout and calls Start, which launches a Run. A repeating
 * timer drives Poll, which copies the progress into the bar and, once the run has finished, joins
 * its thread and fills the list through ShowReport. Stop cancels and joins the running check; it
 * is called before each new start, in done and in the destructor, so no thread outlives entries_.
 * Choosing another breached list saves it and starts over, and a double-click or Return on a row
 * hands that entry's index to the select callback.
 */
#include "ui/CheckReportWindow.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <atomic>
#include <thread>

#include "check/CheckTexts.h"
#include "check/WordList.h"
#include "platform/qt/DialogTemplates.h"
#include "settings/Settings.h"
#include "settings/SettingsNames.h"
#include "ui/UiTexts.h"

namespace kavelmark
{
namespace
{

// Interval of the polling timer, in milliseconds.
constexpr int kPollMs = 30;
// The item data role under which each row keeps the index of its entry in entries_.
constexpr int kEntryRole = Qt::UserRole;

QString ChooseWithQt(QWidget* parent)
{
    // An empty string means the dialog was cancelled, and ChooseList then does nothing.
    return QFileDialog::getOpenFileName(parent, QString::fromUtf8(kChooseListTitle), QString(),
                                        QString::fromUtf8(kChooseListFilter));
}

CheckReportWindow::ListChooser& Chooser()
{
    // Held in a function-local static so that SetListChooser can replace it for every window; it
    // starts as the Qt file dialog.
    static CheckReportWindow::ListChooser chooser = ChooseWithQt;
    return chooser;
}

// A range file is named by the five hex digits its hashes start with: choosing one chooses
// its folder, as a file dialog cannot offer a file and a folder at once.
QString ListOfChosen(const QString& chosen)
{
    static const QRegularExpression rangeName(QStringLiteral("^[0-9A-Fa-f]{5}(\\.txt)?$"));
    const QFileInfo info(chosen);
    // Example: choosing ".../lists/A1B2C.txt" yields ".../lists". A name such as "hashes.txt", or
    // a path that is not an existing file, stays as chosen.
    return info.isFile() && rangeName.match(info.fileName()).hasMatch() ? info.absolutePath() : chosen;
}

} // namespace

// One check on its own thread; the window reads the progress and, once finished is set, the
// report.
struct CheckReportWindow::Run
{
    // Written by the thread and read by Poll. Its cancel flag is how Stop and CancelCheck signal
    // the check.
    CheckProgress progress;
    std::atomic<bool> finished{false};
    // Written by the thread before finished is set, and read only after the thread has been
    // joined.
    CheckReport report;
    // Joined by Stop or Poll before the Run is freed.
    std::thread thread;
};

CheckReportWindow::ListChooser CheckReportWindow::SetListChooser(ListChooser chooser)
{
    ListChooser previous = std::move(Chooser());
    // A null chooser restores the Qt file dialog. The previous chooser is returned so the caller
    // can put it back.
    Chooser() = chooser ? std::move(chooser) : ChooseWithQt;
    return previous;
}

CheckReportWindow::CheckReportWindow(QWidget* parent, std::vector<CheckEntry> entries, SelectEntry select)
    : CDialogLayout(CheckReportTemplate(), parent, "DlgPos_Check", false, LF_SAVE_POSITION | LF_SAVE_SIZE),
      entries_(std::move(entries)), select_(std::move(select))
{
    poll_.setInterval(kPollMs);
    connect(&poll_, &QTimer::timeout, this, &CheckReportWindow::Poll);
    progressDelay_.setSingleShot(true);
    // The single-shot delay brings up the progress bar and the cancel button only if a check is
    // still running after kProgressDelayMs.
    progressDelay_.setInterval(kProgressDelayMs);
    connect(&progressDelay_, &QTimer::timeout, this, &CheckReportWindow::ShowProgress);
}

CheckReportWindow::~CheckReportWindow()
{
    // Joins a running check, because its thread reads entries_ by reference.
    Stop();
}

QTreeWidget* CheckReportWindow::Findings() const
{
    return ControlAs<QTreeWidget>(kFindingsId);
}

bool CheckReportWindow::OnInitDialog()
{
    CDialogLayout::OnInitDialog();
    auto* bar = new QProgressBar;
    bar->setTextVisible(false);
    // The template's progress control is replaced by a QProgressBar, which Poll finds by id and
    // casts.
    ReplaceControl(kProgressId, bar);

    BeginPane(LAYOUT_HORIZONTAL);
    AddSpace(5, 3);
    BeginPane(LAYOUT_VERTICAL);
    AddSpace(5, 3);
    BeginPane(LAYOUT_HORIZONTAL);
    SetAlignment(ALIGN_CROSS_CENTER_Y);
    AddControl(kListLabelId, LAYOUT_FIXED);
    AddControl(kListPathId, LAYOUT_FIXED_HEIGHT);
    AddControl(kChooseListId, LAYOUT_FIXED);
    EndPane();
    AddControl(kListStateId, LAYOUT_FIXED_HEIGHT);
    AddControl(kFindingsLabelId, LAYOUT_FIXED_HEIGHT);
    AddControl(kFindingsId, LAYOUT_STRETCH);
    BeginPane(LAYOUT_HORIZONTAL);
    SetAlignment(ALIGN_CROSS_CENTER_Y);
    AddControl(kStatusId, LAYOUT_FIXED_HEIGHT);
    AddControl(kProgressId, LAYOUT_FIXED);
    AddControl(kCancelCheckId, LAYOUT_FIXED);
    EndPane();
    AddSpace(5, 3);
    BeginPane(LAYOUT_HORIZONTAL);
    SetAlignment(ALIGN_CROSS_CENTER_Y);
    AddControl(kOfflineNoteId, LAYOUT_FIXED_HEIGHT);
    AddControl(IDCANCEL, LAYOUT_FIXED);
    EndPane();
    AddSpace(5, 3);
    EndPane();
    AddSpace(5, 3);
    EndPane();

    QTreeWidget* list = Findings();
    list->setColumnCount(3);
    list->setHeaderLabels({QString::fromUtf8(kFindingsColumns[0]), QString::fromUtf8(kFindingsColumns[1]),
                           QString::fromUtf8(kFindingsColumns[2])});
    list->setColumnWidth(0, 110);
    list->setColumnWidth(1, 150);
    list->setAllColumnsShowFocus(true);
    // The filter catches Return and Enter on the list; see eventFilter.
    list->installEventFilter(this);
    connect(list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* row) { SelectRow(row); });
    connect(ControlAs<QPushButton>(kChooseListId), &QPushButton::clicked, this, &CheckReportWindow::ChooseList);
    connect(ControlAs<QPushButton>(kCancelCheckId), &QPushButton::clicked, this, &CheckReportWindow::CancelCheck);

    // The list chosen last time. An empty path still runs the check, with the no-list text shown.
    listPath_ = QString::fromStdString(Settings::Get(settings::kBreachedListSetting));
    // The findings are what the window is for: the keyboard starts there, not on the list's
    // button, where Return would open a chooser.
    list->setFocus();
    // Start comes last because it writes into the controls, the replaced bar included.
    Start();
    return true;
}

void CheckReportWindow::Start()
{
    // Any earlier run is joined first, so at most one thread reads entries_ and the old Run is
    // freed before run_ is replaced.
    Stop();
    Findings()->clear();
    ControlAs<QLineEdit>(kListPathId)->setText(listPath_);
    ControlAs<QLabel>(kListStateId)->setText(listPath_.isEmpty() ? QString::fromUtf8(kNoBreachedListText) : QString());
    ControlAs<QLabel>(kStatusId)->setText(QString::fromUtf8(kCheckRunningText));
    // Re-enabled because CancelCheck disables it.
    ControlAs<QPushButton>(kCancelCheckId)->setEnabled(true);

    run_ = std::make_unique<Run>();
    // The thread gets the raw pointer because the Run outlives it: Stop and Poll both join before
    // freeing it. The path is copied into the lambda, so later changes to listPath_ never reach
    // the thread.
    Run* run = run_.get();
    // The entries stay as they are while the thread runs: Stop joins it before they change.
    run->thread = std::thread(
        [run, &entries = entries_, path = listPath_.toStdString()]
        {
            run->report = RunPasswordCheck(entries, &GermanWords(), path, &run->progress);
            run->finished = true;
        });
    poll_.start();
    progressDelay_.start();
}

void CheckReportWindow::Stop()
{
    poll_.stop();
    progressDelay_.stop();
    if (run_)
    {
        run_->progress.cancel = true;
        // join waits until RunPasswordCheck returns; setting cancel first lets the check stop
        // early.
        run_->thread.join();
        run_.reset();
    }
}

void CheckReportWindow::Poll()
{
    if (!run_)
    {
        return;
    }
    if (auto* bar = qobject_cast<QProgressBar*>(Control(kProgressId)))
    {
        // Both counters are atomics that the thread updates as it goes. A maximum of at least 1
        // keeps a total of 0 from turning the bar into a busy indicator.
        const auto total = static_cast<int>(run_->progress.total.load());
        bar->setMaximum(std::max(total, 1));
        bar->setValue(static_cast<int>(run_->progress.done.load()));
    }
    if (!run_->finished)
    {
        return;
    }
    // finished is set as the thread's last step, so this join returns almost at once, and
    // afterwards the report is read.
    run_->thread.join();
    // Moving the Run out leaves run_ null, so later Poll or ShowProgress calls do nothing. The Run
    // is freed when this call returns, after ShowReport has read its report.
    const std::unique_ptr<Run> run = std::move(run_);
    poll_.stop();
    progressDelay_.stop();
    Control(kProgressId)->hide();
    Control(kCancelCheckId)->hide();
    ShowReport(run->report);
}

void CheckReportWindow::ShowProgress()
{
    if (run_)
    {
        Control(kProgressId)->show();
        Control(kCancelCheckId)->show();
    }
}

void CheckReportWindow::CancelCheck()
{
    if (run_)
    {
        run_->progress.cancel = true;
        // Disabled so that a cancel is asked for only once. The run still ends through Poll, which
        // then shows the cancelled status.
        ControlAs<QPushButton>(kCancelCheckId)->setEnabled(false);
    }
}

void CheckReportWindow::ShowReport(const CheckReport& report)
{
    QStringList notes;
    // The missing-list note comes first, then the check's own notes, one per line.
    if (listPath_.isEmpty())
    {
        notes << QString::fromUtf8(kNoBreachedListText);
    }
    for (const std::string& note : report.notes)
    {
        notes << QString::fromStdString(note);
    }
    ControlAs<QLabel>(kListStateId)->setText(notes.join(QLatin1Char('\n')));

    auto* status = ControlAs<QLabel>(kStatusId);
    // A cancelled check shows its status but no findings.
    if (report.outcome == CheckOutcome::Cancelled)
    {
        status->setText(QString::fromUtf8(kCheckCancelledText));
        return;
    }
    QTreeWidget* list = Findings();
    for (const CheckFinding& finding : report.findings)
    {
        // finding.entry indexes entries_, the same vector the thread checked.
        const CheckEntry& entry = entries_[finding.entry];
        QStringList reasons;
        for (const std::string& reason : finding.reasons)
        {
            reasons << QString::fromStdString(reason);
        }
        auto* row = new QTreeWidgetItem({QString::fromStdString(entry.category), QString::fromStdString(entry.name),
                                         reasons.join(QStringLiteral("; "))});
        // The index is kept with the row, so SelectRow gets the entry from the row itself.
        row->setData(0, kEntryRole, QVariant::fromValue(static_cast<qulonglong>(finding.entry)));
        // Several reasons are longer than the column: each on a line of its own when pointed at.
        row->setToolTip(2, reasons.join(QLatin1Char('\n')));
        list->addTopLevelItem(row);
    }
    const auto count = static_cast<int>(report.findings.size());
    // Example: 0 findings show the nothing-found text, 1 shows the one-finding text, and 4 shows
    // the findings text with 4 filled into its placeholder.
    status->setText(count == 0   ? QString::fromUtf8(kNothingFoundText)
                    : count == 1 ? QString::fromUtf8(kOneFindingText)
                                 : QString::fromUtf8(kFindingsText).arg(count));
    // Column 2 is fitted only after all rows are in, once every reason text is known.
    list->resizeColumnToContents(2);
    if (QTreeWidgetItem* first = list->topLevelItem(0))
    {
        // The first row becomes current, so Return selects it without a click first.
        list->setCurrentItem(first);
    }
}

void CheckReportWindow::ChooseList()
{
    const QString chosen = Chooser()(this);
    // Empty means cancelled: the old list and any run in progress stay as they are.
    if (chosen.isEmpty())
    {
        return;
    }
    listPath_ = ListOfChosen(chosen);
    // Saved before the restart, so the next window opens with this list too.
    Settings::Set(settings::kBreachedListSetting, listPath_.toStdString());
    // Start stops the running check before it begins a new one with this list.
    Start();
}

void CheckReportWindow::SelectRow(const QTreeWidgetItem* row)
{
    // With no current row or no callback, nothing happens.
    if (row && select_)
    {
        select_(static_cast<std::size_t>(row->data(0, kEntryRole).toULongLong()));
    }
}

bool CheckReportWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Findings() && event->type() == QEvent::KeyPress)
    {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
        {
            SelectRow(Findings()->currentItem());
            // Returning true consumes the key, so it goes no further than this filter.
            return true;
        }
    }
    return CDialogLayout::eventFilter(watched, event);
}

void CheckReportWindow::done(int result)
{
    // The check is joined before the dialog closes.
    Stop();
    CDialogLayout::done(result);
}

} // namespace kavelmark
