#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <string_view>

class QImage;

namespace kavelmark
{

class MainWindow;

// The main window's two-factor commands in menu "Bearbeiten": "Code kopieren" (Ctrl+T) and
// "Zwei-Faktor-Code hinzufügen…", which takes a key URI copied as text, else reads the QR code of
// a picture on the clipboard, else of a picture file the user chooses; a refused key is named
// in a message and nothing is stored.
class TotpCommands : public QObject
{
    Q_OBJECT

public:
    explicit TotpCommands(MainWindow& window);

    void Add();
    // Adds the entry for a key URI (UTF-8); false, after a message, when it is refused.
    bool AddFromText(std::string_view text);
    bool AddFromImage(const QImage& image);

    // The chooser of a picture file: its path, or empty when the user cancelled (a seam for
    // tests; the default is Qt's open-file dialog).
    using ImageChooser = std::function<QString(QWidget* parent)>;
    static ImageChooser SetImageChooser(ImageChooser chooser);

private:
    MainWindow& window_;
};

} // namespace kavelmark
