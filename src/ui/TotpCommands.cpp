/*
 * Wires the main window's menu actions for copying a two-factor code and adding a two-factor key,
 * and adds the entry for a key. Add tries three sources in turn: clipboard text beginning with
 * "otpauth:", then a clipboard image, then a picture file from the chooser. An image goes through
 * QR reading into AddFromText, which parses, stores, then switches the category filter and refills
 * the list. The chooser is one function-local static that every instance uses, and SetImageChooser
 * swaps it.
 */
#include "ui/TotpCommands.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QSignalBlocker>

#include "otp/OtpTexts.h"
#include "otp/TotpEntry.h"
#include "platform/CommandIds.h"
#include "platform/Messages.h"
#include "platform/SecureMemory.h"
#include "platform/qt/QtText.h"
#include "platform/qt/SecretText.h"
#include "ui/EntryClipboard.h"
#include "ui/MainWindow.h"
#include "ui/QrImage.h"

namespace kavelmark
{
namespace
{

// The default chooser; it returns an empty path when the user cancels.
QString ChooseWithQt(QWidget* parent)
{
    return QFileDialog::getOpenFileName(parent, QString::fromUtf8(kTotpImageTitle), QString(),
                                        QString::fromUtf8(kTotpImageFilter));
}

// A function-local static, so it is initialized on first use.
TotpCommands::ImageChooser& Chooser()
{
    static TotpCommands::ImageChooser chooser = ChooseWithQt;
    return chooser;
}

} // namespace

// Hands back the chooser that was in place; an empty chooser puts back the Qt dialog.
TotpCommands::ImageChooser TotpCommands::SetImageChooser(ImageChooser chooser)
{
    ImageChooser previous = std::move(Chooser());
    Chooser() = chooser ? std::move(chooser) : ChooseWithQt;
    return previous;
}

TotpCommands::TotpCommands(MainWindow& window) : QObject(&window), window_(window)
{
    // MenuAction may return null; the action is then simply left unwired.
    if (QAction* copy = window.MenuAction(command::kCopyTotpCode))
    {
        copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
        connect(copy, &QAction::triggered, this,
                [this]
                {
                    // The clipboard helper is looked up among the window's direct children;
                    // without one, Ctrl+T does nothing.
                    if (auto* clipboard = window_.findChild<EntryClipboard*>(QString(), Qt::FindDirectChildrenOnly))
                    {
                        clipboard->CopySelectedCode();
                    }
                });
    }
    if (QAction* add = window.MenuAction(command::kAddTotp))
    {
        connect(add, &QAction::triggered, this, &TotpCommands::Add);
    }
}

void TotpCommands::Add()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // Text is checked before an image, so a copied key URI wins even when the clipboard also
    // carries a picture. Text that is no key URI falls through.
    if (data && data->hasText())
    {
        const QString text = data->text().trimmed();
        if (text.startsWith(QStringLiteral("otpauth:"), Qt::CaseInsensitive))
        {
            QByteArray utf8 = text.toUtf8();
            AddFromText(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
            // The trimmed text and its UTF-8 copy both hold the key URI, so both are wiped once it
            // is handled, whether it was accepted or refused.
            WipeText(text);
            WipeBytes(utf8.data(), static_cast<std::size_t>(utf8.size()));
            return;
        }
    }
    if (data && data->hasImage())
    {
        AddFromImage(qvariant_cast<QImage>(data->imageData()));
        return;
    }
    // Reached only when the clipboard gave neither; an empty path means the user cancelled and
    // nothing happens.
    const QString path = Chooser()(&window_);
    if (!path.isEmpty())
    {
        AddFromImage(QImage(path));
    }
}

bool TotpCommands::AddFromImage(const QImage& image)
{
    SecureString text;
    // An unreadable picture is named in a message and nothing is stored.
    if (const QrReadError error = ReadQrCodeInImage(image, text); error != QrReadError::None)
    {
        ShowMessage(QrReadErrorText(error), kTotpCaption, MessageIcon::Error);
        return false;
    }
    return AddFromText(text);
}

bool TotpCommands::AddFromText(std::string_view text)
{
    TotpUri uri;
    if (const TotpUriError error = ParseTotpUri(text, uri); error != TotpUriError::None)
    {
        ShowMessage(TotpUriErrorText(error), kTotpCaption, MessageIcon::Error);
        return false;
    }
    PasswordStore& store = window_.Store();
    // Taken before the add, since afterwards the category may exist either way; only a new
    // category gets a new filter item.
    const bool newCategory = !store.FindCategory(kTotpCategoryName);
    PasswordStore::Position added;
    if (AddTotpEntry(store, text, uri, added) != TotpStoreError::None)
    {
        ShowMessage(kTotpNotStorableText, kTotpCaption, MessageIcon::Error);
        return false;
    }
    QComboBox* filter = window_.CategoryFilter();
    const QString category = FromCp1252(kTotpCategoryName);
    {
        // Switched silently: the fill below is the only one.
        const QSignalBlocker blocker(filter);
        if (newCategory)
        {
            window_.InsertFilterItem(category, -1);
        }
        const int index = filter->findText(category, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // Falls back to the first filter item when the category's text is not found.
        filter->setCurrentIndex(index >= 0 ? index : 0);
    }
    // Refills the list under the switched filter, selects the new entry and marks the file
    // unsaved.
    window_.FillEntryList();
    window_.SelectEntry(added);
    window_.ShowUnsavedMark();
    return true;
}

} // namespace kavelmark
