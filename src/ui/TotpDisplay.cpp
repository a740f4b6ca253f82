#include "ui/TotpDisplay.h"

#include <QLineEdit>

#include "otp/OtpClock.h"
#include "otp/OtpTexts.h"
#include "otp/Totp.h"
#include "platform/qt/SecretText.h"

namespace kavelmark
{

TotpDisplay::TotpDisplay()
{
    // Twice a second, so that no whole second of the count is skipped.
    timer_.setInterval(500);
    connect(&timer_, &QTimer::timeout, this, &TotpDisplay::Paint);
}

bool TotpDisplay::Take(int i, QLineEdit* field, std::string_view value)
{
    Clear();
    // Key URIs are ASCII; a value with other bytes is no URI of ours.
    if (ParseTotpUri(value, uri_) != TotpUriError::None)
    {
        return false;
    }
    index_ = i;
    field_ = field;
    return true;
}

void TotpDisplay::Clear()
{
    timer_.stop();
    index_ = 0;
    field_ = nullptr;
    uri_ = TotpUri();
}

QString TotpDisplay::CodeText() const
{
    if (index_ == 0)
    {
        return QString();
    }
    const TotpCode code = ComputeTotp(uri_.hash, uri_.key, uri_.digits, uri_.period, OtpNow());
    return QString::fromUtf8(kTotpCodeShownText)
        .arg(QString::fromLatin1(code.code.data(), static_cast<qsizetype>(code.code.size())))
        .arg(code.secondsLeft);
}

void TotpDisplay::ShowCode()
{
    if (!field_)
    {
        return;
    }
    field_->setEchoMode(QLineEdit::Normal);
    Paint();
    timer_.start();
}

void TotpDisplay::StopCode()
{
    timer_.stop();
}

void TotpDisplay::Paint()
{
    const QString text = CodeText();
    if (field_ && field_->text() != text)
    {
        WipeLineEdit(*field_);
        field_->setText(text);
        field_->setCursorPosition(0);
    }
}

} // namespace kavelmark
