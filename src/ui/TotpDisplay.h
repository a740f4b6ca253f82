#pragma once

#include <QObject>
#include <QTimer>
#include <string_view>

#include "otp/TotpUri.h"

class QLineEdit;

namespace kavelmark
{

// The current two-factor code of the selected entry and the seconds until the next one, shown
// in the field of its key URI in place of the mask while the field is masked, so that the key
// itself is never on screen. It is written anew every half second from the otp clock.
class TotpDisplay final : public QObject
{
public:
    TotpDisplay();

    // Value i of the entry (cp1252) under a secret label, in field; forgets an earlier one.
    // Returns whether the value is a key URI, whose codes the field then shows when masked.
    bool Take(int i, QLineEdit* field, std::string_view value);
    void Clear();
    bool Covers(int i) const
    {
        return i == index_;
    }
    // The field shows the code from now on / until it shows something else.
    void ShowCode();
    void StopCode();

    QString CodeText() const;

private:
    void Paint();

    int index_ = 0;
    QLineEdit* field_ = nullptr;
    TotpUri uri_;
    QTimer timer_;
};

} // namespace kavelmark
