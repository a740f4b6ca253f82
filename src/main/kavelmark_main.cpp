/*
 * Starts the program: it hardens the process, configures the QApplication, and then claims the
 * single-instance lock before any settings or password file are read. The message sink, settings
 * backend, busy derivation and Save As dialog are installed as scoped services around the main
 * window's run. The previous Save As dialog is put back afterwards. Activation requests from later
 * launches bring the running window to the front.
 */
#include <QApplication>
#include <QIcon>

#include "app/FileChooser.h"
#include "app/qt/BusyDerivation.h"
#include "app/qt/QtSaveAsDialog.h"
#include "app/qt/SingleInstance.h"
#include "platform/Messages.h"
#include "platform/ProcessHardening.h"
#include "platform/qt/AccessibilityBusGuard.h"
#include "platform/qt/GermanQtTexts.h"
#include "platform/qt/QtMessageSink.h"
#include "settings/Settings.h"
#include "settings/SettingsNames.h"
#include "settings/qt/QtSettingsBackend.h"
#include "ui/FrontWithToken.h"
#include "ui/MainWindow.h"
#include "ui/SecretAccessibility.h"

int main(int argc, char** argv)
{
    using namespace kavelmark;
    // Runs before QApplication exists, so the hardening already applies while the toolkit starts
    // up.
    HardenProcess();

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QString::fromLatin1(settings::kOrganisation));
    QApplication::setApplicationName(QStringLiteral("Kavelmark"));
    // The window stays hidden in the tray; the run ends with the main window's modal run.
    QApplication::setQuitOnLastWindowClosed(false);
    InstallGermanQtTexts();
    FilterSecretAccessibilityUpdates();
    GuardAccessibilityBus();

    QtMessageSink messages;
    ScopedMessageSink scopedMessages(messages);

    // Before anything reads the password file: a second program would save over the first.
    SingleInstance instance(SingleInstance::DefaultName(), SingleInstance::DefaultFolder());
    // First and Unguarded carry on; HandedOver ends quietly with 0, and Failed tells the user and
    // ends with 1.
    switch (instance.Claim())
    {
    case SingleInstance::Role::First:
    case SingleInstance::Role::Unguarded:
        break;
    case SingleInstance::Role::HandedOver:
        return 0;
    case SingleInstance::Role::Failed:
        ShowMessage("Kavelmark läuft bereits, reagiert aber nicht.\nBitte beenden Sie das laufende Programm.",
                    "Kavelmark", MessageIcon::Information);
        return 1;
    }

    QtSettingsBackend backend;
    ScopedSettingsBackend scopedSettings(backend);
    ScopedBusyDerivation busyDerivation;
    QtSaveAsDialog saveAsDialog;
    SaveAsDialog* previousDialog = SetSaveAsDialog(&saveAsDialog);

    Settings::SetString(settings::kCompany, settings::kHomePage, settings::kMakerHomePage, true);
    Settings::SetString(settings::kCompany, settings::kEMail, settings::kMakerEMail, true);

    int result = 0;
    {
        // The block ends the window and the token helper before SetSaveAsDialog restores the
        // previous dialog.
        MainWindow window;
        QApplication::setWindowIcon(window.ProgramIcon());
        const FrontWithToken front;
        // The window is the connection's context object, so the connection ends with it; front
        // lives in the same block and is captured by reference.
        QObject::connect(&instance, &SingleInstance::ActivationRequested, &window,
                         [&window, &front](const ActivationToken& token)
                         { front.Bring(window, token, [&window] { window.BringToFront(); }); });
        result = window.Run();
    }
    SetSaveAsDialog(previousDialog);
    // Only kStartFailed maps to exit code 1; any other result of Run is a normal exit.
    return result == MainWindow::kStartFailed ? 1 : 0;
}
