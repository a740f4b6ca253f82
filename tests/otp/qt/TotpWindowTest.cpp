/*
 * Drives a real MainWindow as a user would, adding two-factor keys through the "Bearbeiten" menu
 * from clipboard text, a clipboard image or a chosen picture file. It then checks the stored
 * entries, the detail fields and the copied codes. The fixture replaces the OTP clock with
 * TestClock, so each test sets the time by assigning now. It also scopes an in-memory settings
 * backend, records every message box and creates a fresh temporary folder. Each window starts with
 * one ordinary entry, "Server", without a key. The QR tests need the external qrencode tool and
 * skip when it is absent.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QTest>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "otp/OtpClock.h"
#include "settings/Settings.h"
#include "settings/SettingsNames.h"
#include "support/MenuClick.h"
#include "support/MessageRecorder.h"
#include "support/WaitFor.h"
#include "ui/EntryClipboard.h"
#include "ui/MainWindow.h"
#include "ui/TotpCommands.h"

namespace kavelmark
{
namespace
{

// RFC 6238's SHA-1 key ("12345678901234567890") in base32, with its Appendix B codes.
constexpr const char* kRfcUri = "otpauth://totp/RFC:tester?secret=GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ&digits=8";
// The secret inside kRfcUri, used to prove it never shows while its field lacks focus.
constexpr const char* kSecret = "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ";

// Read by TestClock on every call, so assigning it moves the clock at once. It starts at 59 s
// because the first Appendix B code is for that time.
std::int64_t now = 59;
std::int64_t TestClock()
{
    return now;
}

QClipboard& Clipboard()
{
    return *QGuiApplication::clipboard();
}

// Runs the shell's "command -v", which exits with 0 only when the tool is found; all output is
// discarded.
bool Installed(const char* tool)
{
    return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

// Members are built in declaration order, so the settings backend is scoped and the recorder
// exists before the MainWindow is made. The window is created last of all.
class TotpWindowTest : public ::testing::Test
{
protected:
    TotpWindowTest()
    {
        // SetOtpClock hands back the clock it replaces, kept so the destructor can put it back.
        previousClock = SetOtpClock(TestClock);
        // now is a global and an earlier test may have moved it.
        now = 59;
        Clipboard().clear();
        std::random_device random;
        // A random number in the name keeps folders of concurrent or leftover runs apart.
        folder = std::filesystem::temp_directory_path() / ("kavelmark-totp-" + std::to_string(random()));
        std::filesystem::create_directories(folder);
        // The entry is stored before Create, so the window shows it from the start; "Server" is
        // the keyless row later tests select.
        window->Store().AddEntry("FTP", "Server", "Dateien", "anna", "geheim1", "ftp.example.org");
        window->Create();
        window->show();
    }
    ~TotpWindowTest() override
    {
        // The window goes first, before the clipboard, the image chooser and the clock it used are
        // put back.
        window.reset();
        Clipboard().clear();
        // The chooser is static state that one test replaces with a lambda capturing a local
        // variable, so it must not outlive the test.
        TotpCommands::SetImageChooser(nullptr);
        SetOtpClock(previousClock);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Opens "Bearbeiten" by a click on its title and picks an item by its key, as a user does.
    void Choose(Qt::Key key)
    {
        // ChooseFromMenu opens the menu by its title and then presses the item's key.
        ChooseFromMenu(*window->MenuBar(), QStringLiteral("&Bearbeiten"), key);
    }

    void PasteAndAdd(const QString& text)
    {
        Clipboard().setText(text);
        // Z picks the item that adds a two-factor key; with text on the clipboard it takes the key
        // from there.
        Choose(Qt::Key_Z);
    }

    void SelectRowNamed(const QString& name)
    {
        QTreeWidget* list = window->EntryList();
        // Column 1 holds the entry's name; exactly one match is required so that the selection is
        // unambiguous.
        const QList<QTreeWidgetItem*> found = list->findItems(name, Qt::MatchExactly, 1);
        ASSERT_EQ(found.size(), 1);
        list->setCurrentItem(found.front());
    }

    std::size_t CategoriesNamed(std::string_view name)
    {
        std::size_t count = 0;
        const PasswordStore& store = window->Store();
        // FindCategory yields a null position when nothing more matches, and searching again from
        // GetNextPosition(p) continues after the last hit. In this way every record of that
        // category name is counted.
        for (auto p = store.FindCategory(name); p; p = store.FindCategory(name, store.GetNextPosition(p)))
        {
            ++count;
        }
        return count;
    }

    // A picture file that qrencode, an encoder of its own, made of the texts (one code each).
    std::string QrFile(const std::string& name, const std::string& text)
    {
        const std::string path = (folder / name).string();
        // Path and text are single-quoted because the URIs hold "&" and "?", which the shell would
        // otherwise interpret. Each module is 4 pixels wide, with a margin of 4 modules. EXPECT
        // rather than ASSERT, since ASSERT only works in functions returning void.
        const std::string command = "qrencode -s 4 -m 4 -o '" + path + "' '" + text + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
        return path;
    }

    InMemorySettingsBackend settings;
    ScopedSettingsBackend scopedSettings{settings};
    testing::MessageRecorder messages;
    OtpClock previousClock = nullptr;
    std::filesystem::path folder;
    std::unique_ptr<MainWindow> window = std::make_unique<MainWindow>();
};

TEST_F(TotpWindowTest, APastedKeyBecomesAnEntryWhoseFieldShowsTheCodeAndCountsDown)
{
    // Adding the first key must add two records, the new category and the entry.
    const std::size_t before = window->Store().GetCount();
    PasteAndAdd(QString::fromLatin1(kRfcUri));
    // The streamed message is built only when the assertion fails, and then the vector is
    // non-empty, so index 0 exists.
    ASSERT_TRUE(messages.messages.empty()) << messages.messages[0].text;

    // The category came with the first key, as an ordinary record with its three labels.
    EXPECT_EQ(window->Store().GetCount(), before + 2);
    const PasswordStore::Position category = window->Store().FindCategory("Zwei-Faktor");
    ASSERT_TRUE(category);
    // The stored record is compared byte for byte, with its category name and its three field
    // labels.
    EXPECT_EQ(std::string_view(window->Store().GetAt(category)),
              "_C__|_Zwei-Faktor_|_Konto_|_Schl\xFCssel (*)_|_Aussteller_|_");
    EXPECT_EQ(window->CategoryFilter()->currentText(), QStringLiteral("Zwei-Faktor"));
    ASSERT_NE(window->EntryList()->currentItem(), nullptr);
    // The filter switches to the new category and selects the new entry, named after the label's
    // issuer.
    EXPECT_EQ(window->EntryList()->currentItem()->text(1), QStringLiteral("RFC"));

    EXPECT_EQ(window->DetailLabel(2)->text(), QStringLiteral("&2: Schlüssel (*)"));
    EXPECT_EQ(window->DetailField(1)->text(), QStringLiteral("tester"));
    EXPECT_EQ(window->DetailField(3)->text(), QStringLiteral("RFC"));
    // RFC 6238 Appendix B at 59 s, then the clock moves on and the field follows within a second.
    QLineEdit* key = window->DetailField(2);
    // At 59 s the 30-second step runs from 30 to 59, so 60 − 59 = 1 s remains.
    EXPECT_EQ(key->text(), QStringLiteral("94287082 (noch 1 s)"));
    // 1111111109 lies in the step ending at 1111111110 (37037037 × 30), so 1 s remains. At
    // 1111111111 a new step begins and 1111111140 − 1111111111 = 29 s remain. The field refreshes
    // on a timer, hence the waits of up to 1.5 s.
    now = 1111111109;
    EXPECT_SOON(key->text() == QStringLiteral("07081804 (noch 1 s)"), 1500);
    now = 1111111111;
    EXPECT_SOON(key->text() == QStringLiteral("14050471 (noch 29 s)"), 1500);
    now = 1111111112;
    EXPECT_SOON(key->text() == QStringLiteral("14050471 (noch 28 s)"), 1500);

    // The key itself shows only while its field has the focus, as every secret.
    window->activateWindow();
    // Focus only moves to the field once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    key->setFocus();
    EXPECT_SOON(key->text() == QString::fromLatin1(kRfcUri), 1500);
    window->EntryList()->setFocus();
    EXPECT_SOON(key->text() == QStringLiteral("14050471 (noch 28 s)"), 1500);
    // Once the focus has left, no trace of the secret may remain in the field.
    EXPECT_FALSE(key->text().contains(QString::fromLatin1(kSecret)));

    // A second key: no second category.
    PasteAndAdd(QStringLiteral("otpauth://totp/alice?secret=JBFHX9CSUMMI2IFV&issuer=Example"));
    // The second key reuses the existing category instead of creating another.
    EXPECT_EQ(CategoriesNamed("Zwei-Faktor"), 1u);
    // This time the name comes from the issuer parameter, because the label has no "issuer:" part.
    EXPECT_EQ(window->EntryList()->currentItem()->text(1), QStringLiteral("Example"));
}

TEST_F(TotpWindowTest, CtrlTAndTheRowMenuCopyTheCodeAsASecret)
{
    // Set to 1 so that the clearing comes well within the five-second wait below.
    settings.Write(settings::kConfig, settings::kClipboardClear, "1");
    PasteAndAdd(QString::fromLatin1(kRfcUri));
    // PasteAndAdd left the URI on the clipboard; emptying it lets the copy be told apart.
    Clipboard().clear();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // RFC 6238 Appendix B gives 89005924 at 1234567890 s and 69279037 at 2000000000 s for the
    // SHA-1 key.
    now = 1234567890;
    QTest::keyClick(window->EntryList(), Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(Clipboard().text(), QStringLiteral("89005924"));
    auto& copier = *window->findChild<EntryClipboard*>();
    // The copied code is treated like a password: a clear is scheduled and the title tells of it.
    EXPECT_TRUE(copier.Guard().ClearPending());
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("Code in der Zwischenablage")));
    // Cleared like a copied password.
    EXPECT_SOON(Clipboard().text().isEmpty(), 5000);

    now = 2000000000;
    std::unique_ptr<QMenu> menu = copier.RowMenu(window->EntryList()->currentItem());
    ASSERT_TRUE(menu);
    // The fourth item exists only for entries with a key; the keyless row below has just three.
    ASSERT_EQ(menu->actions().size(), 4);
    EXPECT_EQ(menu->actions()[3]->text(), QStringLiteral("Code kopieren\tStrg+T"));
    menu->actions()[3]->trigger();
    EXPECT_EQ(Clipboard().text(), QStringLiteral("69279037"));

    // An entry without a key: its menu as before, and Ctrl+T says why it copies nothing.
    Clipboard().setText(QStringLiteral("unchanged"));
    // Leaves the "Zwei-Faktor" filter so that the "Server" row is listed again.
    window->CategoryFilter()->setCurrentIndex(0);
    SelectRowNamed(QStringLiteral("Server"));
    std::unique_ptr<QMenu> plain = copier.RowMenu(window->EntryList()->currentItem());
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->actions().size(), 3);
    QTest::keyClick(window->EntryList(), Qt::Key_T, Qt::ControlModifier);
    // Ctrl+T must leave the clipboard untouched and show exactly one message instead.
    EXPECT_EQ(Clipboard().text(), QStringLiteral("unchanged"));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "Der gewählte Eintrag hat keinen Zwei-Faktor-Schlüssel.");
}

// The countdown must not take over an ordinary password field: after a clock change and 700 ms the
// mask stays as it was.
TEST_F(TotpWindowTest, AnEntryWithoutAKeyKeepsItsMask)
{
    SelectRowNamed(QStringLiteral("Server"));
    QLineEdit* password = window->DetailField(2);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(password->text(), QStringLiteral("*******"));
    now = 1111111109;
    QTest::qWait(700);
    EXPECT_EQ(password->text(), QStringLiteral("*******"));
}

TEST_F(TotpWindowTest, RefusedKeysAreNamedAndNothingIsStored)
{
    // One refused URI per message, covering base32, digits, period, algorithm, missing secret and
    // a counter-based key.
    const std::pair<const char*, const char*> cases[] = {
        {"otpauth://totp/x?secret=JBRUF4RFHVWA9RB8", "Das Geheimnis (\"secret=\") ist kein gültiges Base32 (Buchstaben "
                                                     "A-Z und Ziffern 2-7)."},
        {"otpauth://totp/x?secret=JBFHX9CSUMMI2IFV&digits=12", "Die Stellenzahl (\"digits=\") muss 6, 7 oder 8 sein."},
        {"otpauth://totp/x?secret=JBFHX9CSUMMI2IFV&period=0",
         "Die Gültigkeitsdauer (\"period=\") muss zwischen 1 und 3600 Sekunden liegen."},
        {"otpauth://totp/x?secret=JBFHX9CSUMMI2IFV&algorithm=MD5",
         "Das Verfahren (\"algorithm=\") ist unbekannt: Möglich sind SHA1, SHA256 und SHA512."},
        {"otpauth://totp/x", "Dem Zwei-Faktor-Schlüssel fehlt das Geheimnis (\"secret=\")."},
        {"otpauth://hotp/x?secret=JBFHX9CSUMMI2IFV&counter=3",
         "Der Schlüssel ist nicht zeitbasiert (\"otpauth://totp/\"): Zählerbasierte Codes werden nicht unterstützt."},
    };
    const std::size_t before = window->Store().GetCount();
    for (const auto& [uri, text] : cases)
    {
        messages.messages.clear();
        PasteAndAdd(QString::fromLatin1(uri));
        ASSERT_EQ(messages.messages.size(), 1u) << uri;
        EXPECT_EQ(messages.messages[0].text, text);
        EXPECT_EQ(messages.messages[0].caption, "Zwei-Faktor-Code");
        // A refused key adds nothing, not even the category.
        EXPECT_EQ(window->Store().GetCount(), before) << uri;
    }
    messages.messages.clear();
    PasteAndAdd(QStringLiteral("otpauth://totp/") + QString(10 * 1024, QLatin1Char('a')) +
                QStringLiteral("?secret=JBFHX9CSUMMI2IFV"));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text,
              "Der Name des Kontos oder des Ausstellers ist zu lang (höchstens 1024 Zeichen).");
    EXPECT_EQ(window->Store().GetCount(), before);
    // The category is only created together with a first accepted key.
    EXPECT_FALSE(window->Store().FindCategory("Zwei-Faktor"));
}

TEST_F(TotpWindowTest, AQrCodeFromAFileOrTheClipboardAddsItsKey)
{
    // GTEST_SKIP ends the test here, so no picture is made.
    if (!Installed("qrencode"))
    {
        GTEST_SKIP() << "qrencode is not installed";
    }
    const std::string one = QrFile("one.png", kRfcUri);
    const std::string empty = (folder / "empty.png").string();
    // A plain white picture, which holds no code at all.
    QImage white(300, 200, QImage::Format_RGB32);
    white.fill(Qt::white);
    ASSERT_TRUE(white.save(QString::fromStdString(empty)));
    // Two codes beside each other in one picture.
    const QImage left(QString::fromStdString(QrFile("a.png", "otpauth://totp/a?secret=JBFHX9CSUMMI2IFV")));
    const QImage right(QString::fromStdString(QrFile("b.png", "otpauth://totp/b?secret=MZXW6YTBOI")));
    // The canvas is as wide as both codes together and as tall as the taller one; the white fill
    // keeps the quiet zone around each code.
    QImage both(left.width() + right.width(), std::max(left.height(), right.height()), QImage::Format_RGB32);
    both.fill(Qt::white);
    {
        QPainter painter(&both);
        painter.drawImage(0, 0, left);
        painter.drawImage(left.width(), 0, right);
    }
    const std::string two = (folder / "two.png").string();
    ASSERT_TRUE(both.save(QString::fromStdString(two)));

    const std::size_t before = window->Store().GetCount();
    std::string chosen;
    // Replaces the file dialog; the lambda captures chosen by reference, so each loop pass can
    // point it at another file.
    TotpCommands::SetImageChooser([&chosen](QWidget*) { return QString::fromStdString(chosen); });
    for (const auto& [file, text] :
         {std::pair{empty, "Im Bild wurde kein QR-Code gefunden."},
          std::pair{two, "Im Bild sind mehrere QR-Codes: Bitte ein Bild mit genau einem Code wählen."},
          std::pair{(folder / "missing.png").string(), "Das Bild konnte nicht gelesen werden."}})
    {
        messages.messages.clear();
        chosen = file;
        // The clipboard holds neither text nor an image here, so the command asks the chooser for
        // a file.
        Choose(Qt::Key_Z);
        ASSERT_EQ(messages.messages.size(), 1u) << file;
        EXPECT_EQ(messages.messages[0].text, text);
        EXPECT_EQ(window->Store().GetCount(), before);
    }

    messages.messages.clear();
    chosen = one;
    Choose(Qt::Key_Z);
    ASSERT_TRUE(messages.messages.empty()) << messages.messages[0].text;
    // The same RFC key and time as the pasted text, so the same code and remaining second.
    EXPECT_EQ(window->DetailField(2)->text(), QStringLiteral("94287082 (noch 1 s)"));

    // A screenshot on the clipboard: no file is asked for.
    chosen = "/nonexistent";
    Clipboard().setImage(QImage(QString::fromStdString(
        QrFile("c.png", "otpauth://totp/Shot:bob?secret=" + std::string(kSecret) + "&digits=7"))));
    Choose(Qt::Key_Z);
    ASSERT_TRUE(messages.messages.empty()) << messages.messages[0].text;
    EXPECT_EQ(window->EntryList()->currentItem()->text(1), QStringLiteral("Shot"));
    // The last 7 digits of the 8-digit code at 59 s.
    EXPECT_EQ(window->DetailField(2)->text(), QStringLiteral("4287082 (noch 1 s)"));
}

} // namespace
} // namespace kavelmark
