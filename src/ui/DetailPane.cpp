/*
 * Fills the three detail fields of the selected entry and keeps its secret values masked. Show
 * reads the entry record and its category record as views, copies only the three values into
 * SecureString buffers, and marks each one secret by its category label. SetMasked then puts
 * either one asterisk per character or the value itself into the field, wiping what the field held
 * before. Focus events on the fields, seen by eventFilter, call Reveal and Mask; Reveal starts the
 * single-shot hide timer, whose handler masks all three fields again. Attach must run before any
 * other call, since every method indexes the stored label and field pointers.
 */
#include "ui/DetailPane.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <algorithm>
#include <string_view>

#include "platform/qt/DialogTemplate.h"
#include "platform/qt/LabelLinks.h"
#include "platform/qt/QtText.h"
#include "platform/qt/SecretText.h"
#include "settings/Settings.h"
#include "settings/SettingsNames.h"
#include "ui/Announcement.h"
#include "ui/SecretSelection.h"
#include "ui/UiTexts.h"

namespace kavelmark
{
namespace
{

// Turns each CR LF pair into " <> " so that a value of several lines shows its breaks in a
// one-line field; a lone CR or LF is copied unchanged. For example, "a\r\nb" becomes "a <> b".
SecureString WithVisibleLineBreaks(std::string_view value)
{
    SecureString shown;
    // The result is never shorter than the input, since each two-byte pair becomes four bytes.
    shown.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i)
    {
        if (value[i] == '\r' && i + 1 < value.size() && value[i + 1] == '\n')
        {
            shown += " <> ";
            // Skips the LF of the pair just replaced.
            ++i;
        }
        else
        {
            shown += value[i];
        }
    }
    return shown;
}

} // namespace

DetailPane::DetailPane()
{
    hideTimer_.setSingleShot(true);
    connect(&hideTimer_, &QTimer::timeout, this,
            [this]
            {
                // Records whether any secret field showed its value in clear before Mask changes
                // its echo mode, so the notice is announced only when something was really hidden;
                // Mask returns at once for a value that is not secret.
                bool hidden = false;
                for (int i = 1; i <= 3; ++i)
                {
                    const auto k = static_cast<std::size_t>(i - 1);
                    hidden = hidden || (secret_[k] && fields_[k] && fields_[k]->echoMode() == QLineEdit::Normal);
                    Mask(i);
                }
                if (hidden)
                {
                    Announce(*fields_[0]->window(), QString::fromUtf8(kValueHiddenNotice));
                }
            });
}

void DetailPane::Attach(const std::array<QLabel*, 3>& labels, const std::array<QLineEdit*, 3>& fields)
{
    labels_ = labels;
    fields_ = fields;
    for (std::size_t k = 0; k < 3; ++k)
    {
        // Each field starts empty, read-only, unmasked and not secret, and is watched by
        // eventFilter so that its focus changes reveal and mask it.
        SetLabelText(*labels_[k], QString());
        labels_[k]->setBuddy(fields_[k]);
        fields_[k]->setReadOnly(true);
        fields_[k]->setText(QString());
        // An asterisk per character rather than the style's dot.
        fields_[k]->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
        secret_[k] = false;
        SetMasked(static_cast<int>(k + 1), false);
        fields_[k]->installEventFilter(this);
    }
    // A hide timer started for fields attached earlier must not fire against these.
    hideTimer_.stop();
}

void DetailPane::FitLabels(const PasswordStore& store)
{
    QStringList texts;
    // Collects "&i: label" for every value label of every category record, so that one label width
    // fits whatever entry is shown later.
    for (PasswordStore::Position pos = store.GetHeadPosition(); pos; pos = store.GetNextPosition(pos))
    {
        if (PasswordStore::IsCategoryRecord(store.GetAt(pos)))
        {
            for (int i = 1; i <= 3; ++i)
            {
                texts << QStringLiteral("&%1: ").arg(i) + FromCp1252(store.GetCategoryLabel(pos, i));
            }
        }
    }
    FitLabelsToTexts({labels_[0], labels_[1], labels_[2]}, texts);
}

void DetailPane::Show(const PasswordStore& store, PasswordStore::Position entry)
{
    // Views into the two records: only what is shown is copied, into wiped buffers.
    std::array<std::string_view, 6> fields;
    // Field 0 of the entry is its category name, and fields 3 to 5 are its values (fields[k + 2]
    // for k from 1 to 3). The labels stay empty views when no category is found, so each label
    // reads just "&i: " and no value counts as secret.
    PasswordStore::ViewFields(store.GetAt(entry), fields);
    std::array<std::string_view, 4> labels;
    if (PasswordStore::Position category = store.FindCategory(fields[0]))
    {
        PasswordStore::ViewFields(store.GetAt(category), labels);
    }
    for (int i = 1; i <= 3; ++i)
    {
        const auto k = static_cast<std::size_t>(i);
        SetLabelText(*labels_[k - 1], QStringLiteral("&%1: ").arg(i) + FromCp1252(labels[k]));
        values_[k - 1] = WithVisibleLineBreaks(fields[k + 2]);
        secret_[k - 1] = PasswordStore::IsSecretLabel(labels[k]);
    }
    // Drops the previous entry's code; only the first secret value that Take accepts shows a code,
    // and the loop stops there.
    totp_.Clear();
    for (int i = 1; i <= 3; ++i)
    {
        const auto k = static_cast<std::size_t>(i - 1);
        if (secret_[k] && totp_.Take(i, fields_[k], values_[k]))
        {
            break;
        }
    }
    // Runs after all values and secret marks are stored: a secret field gets its mask (or its
    // code), a plain field its value.
    for (int i = 1; i <= 3; ++i)
    {
        SetMasked(i, secret_[static_cast<std::size_t>(i - 1)]);
    }
}

void DetailPane::Clear()
{
    totp_.Clear();
    for (int i = 1; i <= 3; ++i)
    {
        SetLabelText(*labels_[static_cast<std::size_t>(i - 1)], QString());
        WipeString(values_[static_cast<std::size_t>(i - 1)]);
        secret_[static_cast<std::size_t>(i - 1)] = false;
        SetMasked(i, false);
    }
}

void DetailPane::SetMasked(int i, bool masked)
{
    QLineEdit* field = fields_[static_cast<std::size_t>(i - 1)];
    const SecureString& value = values_[static_cast<std::size_t>(i - 1)];
    // The value is in the widget only while it is shown: masked, the widget holds one "*" per
    // character, and a value it held before is wiped.
    const bool showsSecret = !masked && secret_[static_cast<std::size_t>(i - 1)];
    // Marked before the value goes in and unmarked only after a shown one is wiped, so that
    // no change of the field's text tells the value to accessibility clients.
    if (showsSecret)
    {
        MarkSecretField(*field, true);
    }
    WipeLineEdit(*field);
    field->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    // A masked value of three characters, for example, puts "***" into the field.
    field->setText(masked ? QString(static_cast<qsizetype>(value.size()), QLatin1Char('*')) : FromCp1252(value));
    field->setCursorPosition(0);
    MarkSecretField(*field, showsSecret);
    // Where the code display covers this field, masking shows the current code instead of the
    // mask, and unmasking stops it so that the value shows.
    if (totp_.Covers(i))
    {
        if (masked)
        {
            totp_.ShowCode();
        }
        else
        {
            totp_.StopCode();
        }
    }
    field->repaint();
}

void DetailPane::Reveal(int i)
{
    // Plain values are always shown, so there is nothing to reveal or time.
    if (!secret_[static_cast<std::size_t>(i - 1)])
    {
        return;
    }
    SetMasked(i, false);
    // Read at every reveal, so a changed setting applies at once.
    int delay = Settings::Get(settings::kHideTimerSetting);
    // The delay is in milliseconds, as QTimer takes it; a negative setting counts as 0, which
    // masks the value again as soon as the event loop runs.
    hideTimer_.start(std::max(delay, 0));
}

void DetailPane::Mask(int i)
{
    if (!secret_[static_cast<std::size_t>(i - 1)])
    {
        return;
    }
    SetMasked(i, true);
}

bool DetailPane::eventFilter(QObject* watched, QEvent* event)
{
    // Focus entering a field reveals it and focus leaving masks it; the event is never consumed
    // and goes on to the field.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
    {
        for (int i = 1; i <= 3; ++i)
        {
            if (watched == fields_[static_cast<std::size_t>(i - 1)])
            {
                if (event->type() == QEvent::FocusIn)
                {
                    Reveal(i);
                }
                else
                {
                    Mask(i);
                }
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kavelmark
