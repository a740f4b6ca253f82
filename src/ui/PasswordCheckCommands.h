#pragma once

#include <QObject>
#include <cstddef>

namespace kavelmark
{

class MainWindow;
struct CheckEntry;

// "Kennwörter prüfen…" in menu "Extras": the report window over the entries of the store; a row
// chosen there selects its entry in the main window.
class PasswordCheckCommands : public QObject
{
    Q_OBJECT

public:
    explicit PasswordCheckCommands(MainWindow& window);

    // Runs the report window modally.
    void OpenReport();
    // Selects the entry in the main window: the `occurrence`th (from 0) in store order with the
    // entry's category and name, which still finds it after the file was read again. False when
    // the store no longer holds it.
    bool SelectEntry(const CheckEntry& entry, std::size_t occurrence);

private:
    MainWindow& window_;
};

} // namespace kavelmark
