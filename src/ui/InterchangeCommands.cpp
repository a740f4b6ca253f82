/*
 * Wires the window's import and export menu actions to two commands, and both do nothing while the
 * session is locked. Import goes through the chooser, ReadImportFile, and ReadExport, which
 * recognises the format and returns a plan. The plan is then checked for an unknown format,
 * refused rows and an empty result. After an OK, AddAllImported adds the entries, and the filter
 * and list are refilled. Export warns first, then asks the chooser for a path and format, renders
 * the entries into a secure string with ExportEntries, and writes them with WriteExportFile. Both
 * choosers are function-local statics that tests can swap.
 */
#include "ui/InterchangeCommands.h"

#include <algorithm>

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QStringList>

#include "interchange/InterchangeTexts.h"
#include "interchange/Transfer.h"
#include "platform/CommandIds.h"
#include "platform/Messages.h"
#include "ui/MainWindow.h"
#include "ui/TransferTexts.h"

namespace kavelmark
{
namespace
{

QString ChooseImportWithQt(QWidget* parent)
{
    // Qt's dialog returns an empty string on cancel, which Import treats as "do nothing".
    return QFileDialog::getOpenFileName(parent, QString::fromUtf8(kImportChooserTitle), QString(),
                                        QString::fromUtf8(kImportChooserFilter));
}

std::optional<InterchangeCommands::ExportTarget> ChooseExportWithQt(QWidget* parent)
{
    // One filter per export choice, in table order, with the first one preselected.
    QStringList filters;
    for (const ExportChoice& choice : kExportChoices)
    {
        filters << QString::fromUtf8(choice.filter);
    }
    QString selected = filters.front();
    QString path = QFileDialog::getSaveFileName(parent, QString::fromUtf8(kExportChooserTitle), QString(),
                                                filters.join(QStringLiteral(";;")), &selected);
    if (path.isEmpty())
    {
        return std::nullopt;
    }
    // If the filter reported back matches no choice, the first choice is used.
    const ExportChoice* chosen = &kExportChoices[0];
    for (const ExportChoice& choice : kExportChoices)
    {
        if (selected == QString::fromUtf8(choice.filter))
        {
            chosen = &choice;
        }
    }
    // A suffix is added only when the name has none. "daten" becomes "daten." plus the chosen
    // suffix, while "daten.txt" is kept as typed whatever the format.
    if (QFileInfo(path).suffix().isEmpty())
    {
        path += QLatin1Char('.') + QString::fromLatin1(chosen->suffix);
    }
    return InterchangeCommands::ExportTarget{path, chosen->format};
}

InterchangeCommands::ImportChooser& ImportChooserSlot()
{
    // Shared by all InterchangeCommands objects; SetImportChooser replaces it.
    static InterchangeCommands::ImportChooser chooser = ChooseImportWithQt;
    return chooser;
}

InterchangeCommands::ExportChooser& ExportChooserSlot()
{
    static InterchangeCommands::ExportChooser chooser = ChooseExportWithQt;
    return chooser;
}

std::string LocalPath(const QString& path)
{
    // Converts to the local filesystem encoding, because the file functions take a std::string
    // path.
    return QFile::encodeName(path).toStdString();
}

// The text, then the problems in German, one a line; beyond the first ten only their number.
std::string WithProblems(std::string text, const ImportProblems& problems)
{
    // For example, 13 problems with a limit of 10 give ten named lines followed by
    // MoreRefusedRows(3).
    const std::size_t named = std::min(problems.size(), kRefusedRowsNamed);
    for (std::size_t i = 0; i < named; ++i)
    {
        text += "\n" + GermanText(problems[i]);
    }
    if (problems.size() > named)
    {
        text += "\n" + MoreRefusedRows(problems.size() - named);
    }
    return text;
}

} // namespace

InterchangeCommands::ImportChooser InterchangeCommands::SetImportChooser(ImportChooser chooser)
{
    ImportChooser previous = std::move(ImportChooserSlot());
    // An empty chooser restores the Qt dialog; the previous chooser is returned so a test can
    // restore it.
    ImportChooserSlot() = chooser ? std::move(chooser) : ChooseImportWithQt;
    return previous;
}

InterchangeCommands::ExportChooser InterchangeCommands::SetExportChooser(ExportChooser chooser)
{
    ExportChooser previous = std::move(ExportChooserSlot());
    ExportChooserSlot() = chooser ? std::move(chooser) : ChooseExportWithQt;
    return previous;
}

// Parented to the window, so this object goes with it. A menu action the window lacks is simply
// not connected.
InterchangeCommands::InterchangeCommands(MainWindow& window) : QObject(&window), window_(window)
{
    if (QAction* import = window.MenuAction(command::kImport))
    {
        connect(import, &QAction::triggered, this, &InterchangeCommands::Import);
    }
    if (QAction* exportAction = window.MenuAction(command::kExport))
    {
        connect(exportAction, &QAction::triggered, this, &InterchangeCommands::Export);
    }
}

void InterchangeCommands::Import()
{
    // A locked session holds nothing of its file: what came in now would replace it all.
    if (window_.Session().Locked())
    {
        return;
    }
    const QString path = ImportChooserSlot()(&window_);
    if (path.isEmpty())
    {
        return;
    }
    SecureString text;
    if (const ImportFileError error = ReadImportFile(LocalPath(path), text); error != ImportFileError::None)
    {
        ShowMessage(ImportFileErrorText(error), kImportCaption, MessageIcon::Error);
        return;
    }
    // The file's text is wiped as soon as it has been parsed, before any message can keep the user
    // waiting.
    const RecognisedImport recognised = ReadExport(text);
    WipeString(text);
    const ImportPlan& plan = recognised.plan;
    // Without a recognised format, the problems the reader collected are still listed under the
    // unknown-format text.
    if (!recognised.format)
    {
        ShowMessage(WithProblems(kImportUnknown, plan.problems), kImportCaption, MessageIcon::Error);
        return;
    }
    // The summary, the count followed by " aus " and the source's phrase, is reused by both the
    // refusal and the confirmation message.
    std::string found = EntryCount(plan.entries.size()) + " aus " + std::string(SourceFormatPhrase(*recognised.format));
    // A single refused row refuses the whole import; the message lists the rows and says nothing
    // was imported.
    if (!plan.problems.empty())
    {
        ShowMessage(WithProblems(found + "; " + RefusedRows(plan.problems.size()) + ":", plan.problems) + "\n\n" +
                        kNothingImported,
                    kImportCaption, MessageIcon::Error);
        return;
    }
    // An empty but valid export is reported as information rather than an error.
    if (plan.entries.empty())
    {
        ShowMessage(kImportEmpty, kImportCaption, MessageIcon::Information);
        return;
    }
    if (ShowMessage(found + ".\n\n" + kImportQuestion, kImportCaption, MessageIcon::Question,
                    MessageButtons::OkCancel) != MessageAnswer::Ok)
    {
        return;
    }
    ImportCount count;
    ImportProblem problem;
    // If adding fails, the message names the problem AddAllImported reported and says nothing was
    // imported.
    if (!AddAllImported(window_.Store(), plan, count, problem))
    {
        ShowMessage(std::string(kImportNotStorable) + "\n" + GermanText(problem) + "\n\n" + kNothingImported,
                    kImportCaption, MessageIcon::Error);
        return;
    }
    {
        // All categories, so that every imported entry is in the list the user looks at.
        const QSignalBlocker blocker(window_.CategoryFilter());
        // The blocker keeps currentIndexChanged, which MainWindow connects to FillEntryList, from
        // refilling the list for each change. The list is filled once after the block ends.
        window_.FillCategoryFilter();
        window_.CategoryFilter()->setCurrentIndex(0);
    }
    window_.FillEntryList();
    window_.ShowUnsavedMark();
}

void InterchangeCommands::Export()
{
    if (window_.Session().Locked())
    {
        return;
    }
    // The warning's default button is Cancel, so only an explicit OK writes the file.
    if (ShowMessage(kExportWarning, kExportCaption, MessageIcon::Exclamation, MessageButtons::OkCancelDefaultCancel) !=
        MessageAnswer::Ok)
    {
        return;
    }
    const std::optional<ExportTarget> target = ExportChooserSlot()(&window_);
    // A cancelled chooser and a target with an empty path are both treated as cancel.
    if (!target || target->path.isEmpty())
    {
        return;
    }
    SecureString out;
    std::size_t entries = 0;
    ImportProblem problem;
    if (!ExportEntries(window_.Store(), target->format, out, entries, problem))
    {
        ShowMessage(std::string(kExportImpossible) + "\n" + GermanText(problem), kExportCaption, MessageIcon::Error);
        return;
    }
    const ExportFileError error = WriteExportFile(LocalPath(target->path), out);
    // The plain-text export is wiped whether or not the write succeeded.
    WipeString(out);
    if (error != ExportFileError::None)
    {
        ShowMessage(ExportFileErrorText(error), kExportCaption, MessageIcon::Error);
        return;
    }
    // The done message names the number of entries that ExportEntries reported.
    ShowMessage(ExportDoneText(entries, target->path.toStdString()), kExportCaption, MessageIcon::Information);
}

} // namespace kavelmark
