/*
 * Builds the password generator dialog. The length field and the four group boxes are read by
 * Rules(), and Regenerate passes those rules to a candidate source shared by the whole process,
 * then shows the result in a fixed-width secret field with its strength line underneath. OK is
 * enabled only while a candidate exists, so Password() after OK returns what was on screen. The
 * static FieldMenu and OfferIn hang the dialog on a plain-text field's context menu and replace
 * that field's whole text through a text cursor.
 */
#include "ui/GeneratorDialog.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <algorithm>
#include <cmath>

#include "check/CheckTexts.h"
#include "check/Strength.h"
#include "check/WordList.h"
#include "platform/Cp1252.h"
#include "platform/qt/DialogTemplates.h"
#include "platform/qt/QtText.h"
#include "platform/qt/SecretText.h"
#include "ui/SecretSelection.h"
#include "ui/UiTexts.h"

namespace kavelmark
{
namespace
{

// The four group boxes in the order they are laid out. Both loops in OnInitDialog walk this array,
// once to place the boxes and once to check them and connect them.
constexpr int kGroupIds[] = {GeneratorDialog::kUpperId, GeneratorDialog::kLowerId, GeneratorDialog::kDigitsId,
                             GeneratorDialog::kSpecialId};

// A function-local static, so the default is set on first use and every dialog draws from the same
// source until SetCandidateSource replaces it.
GeneratorDialog::CandidateSource& Source()
{
    static GeneratorDialog::CandidateSource source = PasswordGenerator::Generate;
    return source;
}

// The line under the candidate, from the estimate the password check makes of it.
QString StrengthLine(const SecureString& cp1252)
{
    // The candidate is held as cp1252, so it is converted to a UTF-8 secret before the check
    // estimates it against the German word list.
    const Strength strength = EstimateStrength(Cp1252ToUtf8Secret(cp1252), &GermanWords());
    // Whole bits as the check's report counts them.
    const auto bits = static_cast<qulonglong>(std::floor(std::max(strength.bits, 0.0)));
    // A weak candidate gets the weak text as a second argument. For example, 37.9 bits are
    // reported as "37" here, and a negative estimate is reported as 0.
    if (strength.level == StrengthClass::Weak)
    {
        return QString::fromUtf8(kWeakStrengthText).arg(bits).arg(QString::fromUtf8(kWeakText));
    }
    return QString::fromUtf8(kStrengthText).arg(bits);
}

} // namespace

// An empty function restores PasswordGenerator::Generate. The previous source is returned so that
// a test can put it back when it is done.
GeneratorDialog::CandidateSource GeneratorDialog::SetCandidateSource(CandidateSource source)
{
    CandidateSource previous = std::move(Source());
    Source() = source ? std::move(source) : PasswordGenerator::Generate;
    return previous;
}

GeneratorDialog::GeneratorDialog(QWidget* parent)
    : CDialogLayout(GeneratorTemplate(), parent, "DlgPos_Generator", false, LF_SAVE_POSITION | LF_SAVE_SIZE)
{
}

// The layout is built before the controls are configured. Regenerate runs last, so the dialog
// already shows a candidate when it opens.
bool GeneratorDialog::OnInitDialog()
{
    CDialogLayout::OnInitDialog();

    BeginOkCancelFrame();
    BeginPane(LAYOUT_HORIZONTAL);
    SetAlignment(ALIGN_CROSS_CENTER_Y);
    AddControl(kLengthLabelId, LAYOUT_FIXED);
    AddControl(kLengthId, LAYOUT_FIXED);
    EndPane();
    AddSpace(5, 3);
    for (int id : kGroupIds)
    {
        AddControl(id, LAYOUT_FIXED_HEIGHT);
    }
    AddSpace(5, 3);
    AddControl(kCandidateLabelId, LAYOUT_FIXED_HEIGHT);
    AddControl(kCandidateId, LAYOUT_FIXED_HEIGHT);
    BeginPane(LAYOUT_HORIZONTAL);
    SetAlignment(ALIGN_CROSS_CENTER_Y);
    AddControl(kStrengthId, LAYOUT_FIXED_HEIGHT);
    AddControl(kNewId, LAYOUT_FIXED);
    EndPane();
    EndOkCancelFrame(10);

    auto* length = ControlAs<QLineEdit>(kLengthId);
    // The validator bounds what can be typed, but intermediate text such as an empty field can
    // still reach Rules() through textChanged.
    length->setValidator(new QIntValidator(PasswordRules::kMinLength, PasswordRules::kMaxLength, length));
    length->setText(QString::number(PasswordRules::kDefaultLength));
    // Every edit of the length draws a new candidate, as does every toggle of a box below.
    connect(length, &QLineEdit::textChanged, this, &GeneratorDialog::Regenerate);
    for (int id : kGroupIds)
    {
        auto* box = ControlAs<QCheckBox>(id);
        box->setChecked(true);
        connect(box, &QCheckBox::toggled, this, &GeneratorDialog::Regenerate);
    }
    ControlAs<QLineEdit>(kCandidateId)->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The candidate is a password in clear.
    MarkSecretField(*ControlAs<QLineEdit>(kCandidateId), true);
    connect(ControlAs<QPushButton>(kNewId), &QPushButton::clicked, this, &GeneratorDialog::Regenerate);
    Regenerate();
    return true;
}

PasswordRules GeneratorDialog::Rules() const
{
    PasswordRules rules;
    bool number = false;
    // Text that is not a number, such as an empty field, gives length 0. The source decides what
    // that yields, and an empty candidate disables OK below.
    rules.length = ControlAs<QLineEdit>(kLengthId)->text().toInt(&number);
    rules.length = number ? rules.length : 0;
    rules.upper = ControlAs<QCheckBox>(kUpperId)->isChecked();
    rules.lower = ControlAs<QCheckBox>(kLowerId)->isChecked();
    rules.digits = ControlAs<QCheckBox>(kDigitsId)->isChecked();
    rules.special = ControlAs<QCheckBox>(kSpecialId)->isChecked();
    return rules;
}

void GeneratorDialog::Regenerate()
{
    const PasswordRules rules = Rules();
    // The previous candidate in candidate_ is replaced here. The shown copy is wiped on the next
    // line before the new text is set.
    candidate_ = Source()(rules);
    auto* shown = ControlAs<QLineEdit>(kCandidateId);
    // Each candidate dropped is a password someone might have taken.
    WipeLineEdit(*shown);
    shown->setText(FromCp1252(candidate_));
    auto* strength = ControlAs<QLabel>(kStrengthId);
    if (candidate_.empty())
    {
        strength->setText(QString::fromUtf8(kNoCandidateText));
    }
    else
    {
        strength->setText(StrengthLine(candidate_));
    }
    // OK can only be pressed with a non-empty candidate, so an accepted dialog never hands out an
    // empty password through this button.
    ControlAs<QPushButton>(IDOK)->setEnabled(!candidate_.empty());
}

QMenu* GeneratorDialog::FieldMenu(QPlainTextEdit& field)
{
    // Qt's standard items come first, then a separator, then the generator item.
    QMenu* menu = field.createStandardContextMenu();
    menu->addSeparator();
    QAction* generate = menu->addAction(QString::fromUtf8(kMenuText));
    // The connection's context is the field, so the lambda's reference to the field cannot outlive
    // it.
    connect(generate, &QAction::triggered, &field,
            [&field]
            {
                GeneratorDialog dialog(field.window());
                // Cancel, or an empty password, leaves the field untouched.
                if (dialog.exec() != IDOK || dialog.Password().empty())
                {
                    return;
                }
                // Selecting the whole document and inserting through one cursor makes the
                // replacement a single undo step that restores the old text.
                QTextCursor cursor(field.document());
                cursor.select(QTextCursor::Document);
                cursor.insertText(FromCp1252(dialog.Password()));
            });
    return menu;
}

void GeneratorDialog::OfferIn(QPlainTextEdit& field)
{
    field.setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area the requested position is in viewport coordinates, hence the mapping
    // through viewport() below.
    connect(&field, &QWidget::customContextMenuRequested, &field,
            [&field](const QPoint& at)
            {
                QMenu* menu = FieldMenu(field);
                // The menu deletes itself when it closes, so each right click creates a fresh one
                // without leaking the last.
                menu->setAttribute(Qt::WA_DeleteOnClose);
                menu->popup(field.viewport()->mapToGlobal(at));
            });
}

} // namespace kavelmark
