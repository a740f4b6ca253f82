/*
 * Wires the copy keys and context menus of the main window's entry list and three detail fields to
 * one ClipboardGuard. The constructor installs itself as event filter on the list and fields and
 * replaces their context menus with its own. eventFilter claims Ctrl+C, and Ctrl+B in the list, at
 * ShortcutOverride so that no window shortcut takes them, and copies on the KeyPress that follows.
 * Whether a value is secret, and its name, come from the label the entry's category gives it, read
 * as views into the store. Each value goes to the guard as a QString that is wiped right after,
 * and the guard's status is mirrored into the window title.
 */
#include "ui/EntryClipboard.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>
#include <array>

#include "otp/OtpClock.h"
#include "otp/OtpTexts.h"
#include "otp/TotpEntry.h"
#include "platform/Messages.h"
#include "platform/qt/QtText.h"
#include "platform/qt/SecretText.h"
#include "ui/Announcement.h"
#include "ui/MainWindow.h"
#include "ui/UiTexts.h"

namespace kavelmark
{
namespace
{

bool IsCopyKey(const QKeyEvent& key)
{
    return key.matches(QKeySequence::Copy);
}

bool IsCopyFirstValueKey(const QKeyEvent& key)
{
    // Ctrl+B with no modifier but Ctrl, the keypad flag ignored: Ctrl+Shift+B does not match.
    return key.key() == Qt::Key_B && (key.modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

// The field's own Copy item, told by the key it names (its text depends on the language).
QAction* CopyAction(const QMenu& menu)
{
    // A menu item's text ends with a tab and the native text of its key, so the Copy item is the
    // one ending in the platform's Copy key; when no item matches, the menu keeps its Copy as it
    // is.
    const QString key = QLatin1Char('\t') + QKeySequence(QKeySequence::Copy).toString(QKeySequence::NativeText);
    for (QAction* action : menu.actions())
    {
        if (action->text().endsWith(key))
        {
            return action;
        }
    }
    return nullptr;
}

} // namespace

EntryClipboard::EntryClipboard(MainWindow& window) : QObject(&window), window_(window), list_(window.EntryList())
{
    for (int i = 1; i <= 3; ++i)
    {
        fields_[static_cast<std::size_t>(i - 1)] = window.DetailField(i);
    }
    connect(&guard_, &ClipboardGuard::StatusChanged, this, &EntryClipboard::ShowStatus);
    connect(&guard_, &ClipboardGuard::Cleared, this,
            [this] { Announce(window_, QString::fromUtf8(kClipboardClearedNotice)); });

    QTreeWidget* list = list_;
    list->installEventFilter(this);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right click where no row holds an entry gets no menu; the menu is deleted once exec
    // returns and the unique_ptr goes.
    connect(list, &QWidget::customContextMenuRequested, this,
            [this, list](const QPoint& at)
            {
                if (std::unique_ptr<QMenu> menu = RowMenu(list->itemAt(at)))
                {
                    menu->exec(list->viewport()->mapToGlobal(at));
                }
            });
    for (int i = 1; i <= 3; ++i)
    {
        QLineEdit* field = window_.DetailField(i);
        field->installEventFilter(this);
        field->setContextMenuPolicy(Qt::CustomContextMenu);
        // Each field's menu is built afresh at every request, so its Copy is always routed through
        // the guard.
        connect(field, &QWidget::customContextMenuRequested, this,
                [this, field, i](const QPoint& at) { DetailFieldMenu(i)->exec(field->mapToGlobal(at)); });
    }
}

PasswordStore::Position EntryClipboard::SelectedEntry() const
{
    const QList<QTreeWidgetItem*> selected = window_.EntryList()->selectedItems();
    // Only the first selected row counts; with none the result is a null Position.
    return selected.isEmpty() ? PasswordStore::Position() : window_.RowEntry(selected.front());
}

namespace
{

// The label of value i (1 to 3) of the entry's category, as a view into the category record:
// empty without such a category.
std::string_view CategoryLabel(const PasswordStore& store, PasswordStore::Position entry, int i)
{
    std::array<std::string_view, 1> category;
    // The first field of an entry record is its category name.
    PasswordStore::ViewFields(store.GetAt(entry), category);
    const PasswordStore::Position record = store.FindCategory(category[0]);
    // A value number outside 1 to 3 also yields an empty label.
    if (!record || i < 1 || i > 3)
    {
        return {};
    }
    std::array<std::string_view, 4> labels;
    PasswordStore::ViewFields(store.GetAt(record), labels);
    // Field 0 of the category record is its name; fields 1 to 3 label the values.
    return labels[static_cast<std::size_t>(i)];
}

} // namespace

bool EntryClipboard::IsSecret(PasswordStore::Position entry, int i) const
{
    return PasswordStore::IsSecretLabel(CategoryLabel(window_.Store(), entry, i));
}

QString EntryClipboard::ValueName(PasswordStore::Position entry, int i) const
{
    // The secret mark is not part of the name; what the store does not take for a mark stays.
    std::string_view text = CategoryLabel(window_.Store(), entry, i);
    if (PasswordStore::IsSecretLabel(text))
    {
        // When IsSecretLabel holds, the last three characters, the length of "(*)", are cut off;
        // trimming then removes the blank before them.
        text.remove_suffix(std::string_view("(*)").size());
    }
    const QString label = FromCp1252(text).trimmed();
    // A label that is empty after trimming gives the numbered unnamed text instead.
    return label.isEmpty() ? QString::fromUtf8(kUnnamedValueText).arg(i) : label;
}

int EntryClipboard::FirstSecretValue(PasswordStore::Position entry) const
{
    for (int i = 1; i <= 3; ++i)
    {
        if (IsSecret(entry, i))
        {
            return i;
        }
    }
    return 1;
}

void EntryClipboard::CopyValue(PasswordStore::Position entry, int i)
{
    // A null entry copies nothing and changes no status.
    if (!entry)
    {
        return;
    }
    // The stored value is converted from code page 1252, handed to the guard, and then wiped here.
    const QString value = FromCp1252(window_.Store().GetEntryValue(entry, i));
    guard_.Copy(value, IsSecret(entry, i), ValueName(entry, i));
    WipeText(value);
}

void EntryClipboard::CopySelectedCode()
{
    const PasswordStore::Position entry = SelectedEntry();
    TotpCode code;
    // With no selection, or no code the entry can make at this time, a message says so and the
    // clipboard stays as it was.
    if (!entry || !EntryTotpCode(window_.Store(), entry, OtpNow(), code))
    {
        ShowMessage(kTotpNoCodeText, kTotpCaption, MessageIcon::Information);
        return;
    }
    // The code's characters are taken as Latin-1 and copied as a secret, so the guard clears them
    // later.
    const QString text = QString::fromLatin1(code.code.data(), static_cast<qsizetype>(code.code.size()));
    guard_.Copy(text, true, QString::fromUtf8(kTotpCopiedName));
    WipeText(text);
}

std::unique_ptr<QMenu> EntryClipboard::RowMenu(QTreeWidgetItem* row)
{
    PasswordStore::Position entry = window_.RowEntry(row);
    if (!entry)
    {
        return nullptr;
    }
    // Making the row current also selects it, so the actions below, which look the entry up
    // through SelectedEntry, act on the clicked row.
    window_.EntryList()->setCurrentItem(row);
    auto menu = std::make_unique<QMenu>(window_.EntryList());
    const int first = FirstSecretValue(entry);
    for (int i = 1; i <= 3; ++i)
    {
        QString text = ValueName(entry, i) + QStringLiteral(" kopieren");
        // The value Ctrl+C copies shows "Strg+C"; value 1 shows "Strg+B" unless it is that same
        // value. With value 2 as the first secret, item 1 shows "Strg+B" and item 2 "Strg+C"; with
        // no secret, item 1 shows "Strg+C" and no item shows "Strg+B".
        if (i == first)
        {
            text += QStringLiteral("\tStrg+C");
        }
        else if (i == 1)
        {
            text += QStringLiteral("\tStrg+B");
        }
        // The entry is looked up again when the item is chosen: the menu does not keep it alive.
        connect(menu->addAction(text), &QAction::triggered, this, [this, i] { CopyValue(SelectedEntry(), i); });
    }
    // A value index of 0 means the entry holds no two-factor key, so it gets no code item.
    if (TotpValueIndex(window_.Store(), entry) != 0)
    {
        connect(menu->addAction(QString::fromUtf8(kTotpCopyItem) + QStringLiteral("\tStrg+T")), &QAction::triggered,
                this, &EntryClipboard::CopySelectedCode);
    }
    return menu;
}

std::unique_ptr<QMenu> EntryClipboard::DetailFieldMenu(int i)
{
    std::unique_ptr<QMenu> menu(window_.DetailField(i)->createStandardContextMenu());
    if (QAction* copy = CopyAction(*menu))
    {
        // Every handler of the field's own Copy is dropped, so that a copy always goes through the
        // guard and never straight to the clipboard.
        disconnect(copy, &QAction::triggered, nullptr, nullptr);
        connect(copy, &QAction::triggered, this, [this, i] { CopyDetailSelection(i); });
    }
    return menu;
}

void EntryClipboard::CopyDetailSelection(int i)
{
    QLineEdit* field = window_.DetailField(i);
    PasswordStore::Position entry = SelectedEntry();
    // Like the field's own Copy: a masked value is never copied.
    if (!field->hasSelectedText() || field->echoMode() != QLineEdit::Normal)
    {
        return;
    }
    // With no entry selected, the selection counts as not secret and is named by its field number.
    const bool secret = entry && IsSecret(entry, i);
    // A copy of its own, which may be wiped: the whole selection may share the field's text.
    QString selected = field->selectedText();
    selected.detach();
    guard_.Copy(selected, secret, entry ? ValueName(entry, i) : QString::fromUtf8(kUnnamedValueText).arg(i));
    WipeText(selected);
}

bool EntryClipboard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
    {
        return QObject::eventFilter(watched, event);
    }
    // KeyPress and ShortcutOverride both arrive as QKeyEvent.
    const auto& key = *static_cast<QKeyEvent*>(event);
    const bool list = watched == list_;
    const bool copy = IsCopyKey(key);
    // Other keys, and Ctrl+B outside the list, pass on untouched.
    if (!copy && !(list && IsCopyFirstValueKey(key)))
    {
        return QObject::eventFilter(watched, event);
    }
    if (event->type() == QEvent::ShortcutOverride)
    {
        // Ours, not a window shortcut's.
        event->accept();
        return true;
    }
    if (list)
    {
        PasswordStore::Position entry = SelectedEntry();
        // Ctrl+C copies the first secret value and Ctrl+B copies value 1; with no selection
        // CopyValue copies nothing, but the key is still consumed.
        CopyValue(entry, copy ? (entry ? FirstSecretValue(entry) : 1) : 1);
        return true;
    }
    for (int i = 1; i <= 3; ++i)
    {
        if (watched == fields_[static_cast<std::size_t>(i - 1)])
        {
            // A detail field copies its own selection through the guard; the key is consumed even
            // when nothing is selected or the field is masked.
            CopyDetailSelection(i);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void EntryClipboard::ShowStatus(const QString& status)
{
    if (status.isEmpty())
    {
        if (!plainTitle_.isEmpty())
        {
            window_.setWindowTitle(plainTitle_);
            plainTitle_.clear();
            TellTitle(window_, TitleChange::StatusGone);
        }
        return;
    }
    if (plainTitle_.isEmpty())
    {
        // The title is saved only at the first status, and each later status is appended to that
        // saved title, so statuses replace each other instead of piling up: title "T" with status
        // "S" reads "T – S".
        plainTitle_ = window_.windowTitle();
    }
    window_.setWindowTitle(plainTitle_ + QStringLiteral(" – ") + status);
    TellTitle(window_, TitleChange::NewStatus);
}

} // namespace kavelmark
