#pragma once

#include <QString>
#include <QTimer>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "check/PasswordCheck.h"
#include "layout/qt/CDialogLayout.h"
#include "platform/ControlIds.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace kavelmark
{

// "Kennwörter prüfen": runs the password check on the entries it is given, away from the
// window's thread, and lists every entry with a finding, worst first, with its category, name
// and reasons; never a secret. A check that takes longer than kProgressDelayMs shows a progress
// bar and "Abbrechen". Double click or Enter on a row hands its entry to `select`. The list of
// breached passwords is the one the settings name; "Liste wählen…" chooses another and checks
// again.
class CheckReportWindow final : public CDialogLayout
{
    Q_OBJECT

public:
    static constexpr int kListLabelId = control::check::kListLabel;
    static constexpr int kListPathId = control::check::kListPath;
    static constexpr int kChooseListId = control::check::kChooseList;
    static constexpr int kListStateId = control::check::kListState;
    static constexpr int kFindingsLabelId = control::check::kFindingsLabel;
    static constexpr int kFindingsId = control::check::kFindings;
    static constexpr int kStatusId = control::check::kStatus;
    static constexpr int kProgressId = control::check::kProgress;
    static constexpr int kCancelCheckId = control::check::kCancelCheck;
    static constexpr int kOfflineNoteId = control::check::kOfflineNote;
    static constexpr int kProgressDelayMs = 500;

    using SelectEntry = std::function<void(std::size_t entry)>;
    CheckReportWindow(QWidget* parent, std::vector<CheckEntry> entries, SelectEntry select);
    ~CheckReportWindow() override;

    QTreeWidget* Findings() const;
    const std::vector<CheckEntry>& Entries() const
    {
        return entries_;
    }
    bool Running() const
    {
        return run_ != nullptr;
    }

    // The chooser of the list: a sorted file, or any range file of a folder (which stands for
    // its folder); empty when the user cancelled. A seam for tests; the default is Qt's
    // open-file dialog.
    using ListChooser = std::function<QString(QWidget* parent)>;
    static ListChooser SetListChooser(ListChooser chooser);

    void done(int result) override;

protected:
    bool OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Run;

    void Start();
    // Asks a running check to stop and waits for its thread.
    void Stop();
    void Poll();
    void ShowProgress();
    void ShowReport(const CheckReport& report);
    void ChooseList();
    void CancelCheck();
    void SelectRow(const QTreeWidgetItem* row);

    std::vector<CheckEntry> entries_;
    SelectEntry select_;
    QString listPath_;
    std::unique_ptr<Run> run_;
    QTimer poll_;
    QTimer progressDelay_;
};

} // namespace kavelmark
