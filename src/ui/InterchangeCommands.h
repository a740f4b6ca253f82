#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "interchange/Export.h"

class QWidget;

namespace kavelmark
{

class MainWindow;

// The main window's "Importieren…" and "Exportieren…" in menu "Datei". Import reads another
// program's export, says what it found and adds the entries, after a yes, to the open store as
// unsaved changes; a refused row is named and nothing is added. Export warns that the file
// holds every password unencrypted and, after a yes, writes it readable by its owner alone.
class InterchangeCommands : public QObject
{
    Q_OBJECT

public:
    explicit InterchangeCommands(MainWindow& window);

    void Import();
    void Export();

    // The file choosers: a path, or empty when the user cancelled (seams for tests; the
    // defaults are Qt's file dialogs). The export's chooser also names the format.
    using ImportChooser = std::function<QString(QWidget* parent)>;
    struct ExportTarget
    {
        QString path;
        ExportFormat format = ExportFormat::Csv;
    };
    using ExportChooser = std::function<std::optional<ExportTarget>(QWidget* parent)>;
    static ImportChooser SetImportChooser(ImportChooser chooser);
    static ExportChooser SetExportChooser(ExportChooser chooser);

private:
    MainWindow& window_;
};

} // namespace kavelmark
