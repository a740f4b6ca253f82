/*
 * Squeezes the main window into a 480-pixel tile and checks the narrow layout that Narrow()
 * reports as Active: the controls stay inside the window and apart, and every button, label and
 * detail value fits. The fixture fills the store with one entry per built-in category, each value
 * taken from kValueByLabel by the label it stands under. Other tests check that widening again
 * restores the wide geometry to the pixel, and that a narrow width saved in the placement settings
 * is restored on create and written back on destroy.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTreeWidget>
#include <map>
#include <string>
#include <vector>

#include "platform/CommandIds.h"
#include "settings/Settings.h"
#include "support/MessageRecorder.h"
#include "ui/MainWindow.h"

namespace kavelmark
{
namespace
{

// A half-width tile of a 960-pixel screen.
constexpr int kTile = 480;

// Values as people keep them, by the label they stand under: the longest of each kind that a
// detail field must show whole.
const std::map<std::string, std::string> kValueByLabel = {
    {"User", "anna.mueller@example.org"},
    {"Password (*)", "Tr0ub4dor&3-Sommer"},
    {"Host", "ftp.rechenzentrum-nord.example.de"},
    {"Phone No", "+49 30 1234567-89"},
    {"Konto", "DE89 3704 0044 0532 0130 00"},
    {"PIN (*)", "4711"},
    {"TAN (*)", "839201"},
    {"Key", "Haust\xFCr Keller"},
    {"Details", "Tresor im B\xFCro, zweites Fach"},
};

class NarrowLayoutTest : public ::testing::Test
{
protected:
    // One entry of every category, each value as long as people write it.
    void FillEveryCategory()
    {
        // Category records are collected first and entries added afterwards, so the walk sees only
        // records.
        PasswordStore& store = window.Store();
        std::vector<PasswordStore::Position> categories;
        for (PasswordStore::Position pos = store.GetHeadPosition(); pos; pos = store.GetNextPosition(pos))
        {
            if (PasswordStore::IsCategoryRecord(store.GetAt(pos)))
            {
                categories.push_back(pos);
            }
        }
        for (PasswordStore::Position category : categories)
        {
            std::string values[3];
            for (int i = 0; i < 3; ++i)
            {
                // Fields 2 to 4 of a category record hold its three labels; a label with no value
                // in kValueByLabel fails the test, so a new built-in label needs a value there.
                const std::string label(std::string_view(store.GetEntryField(category, 2 + i)));
                ASSERT_TRUE(kValueByLabel.count(label)) << label;
                values[i] = kValueByLabel.at(label);
            }
            // Field 1 is the category name; the entry is named "Zugang " followed by it.
            const std::string name(std::string_view(store.GetEntryField(category, 1)));
            store.AddEntry(name, "Zugang " + name, "", values[0], values[1], values[2]);
        }
    }

    // The room a line edit gives its text: its contents less the frame and Qt's margin of 2.
    static int TextRoom(const QLineEdit& field)
    {
        QStyleOptionFrame option;
        option.initFrom(&field);
        option.rect = field.rect();
        option.lineWidth =
            field.hasFrame() ? field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &field) : 0;
        const QRect contents = field.style()->subElementRect(QStyle::SE_LineEditContents, &option, &field);
        const QMargins margins = field.textMargins();
        return contents.width() - margins.left() - margins.right() - 2 * 2;
    }

    std::vector<QWidget*> Controls() const
    {
        std::vector<QWidget*> controls;
        // A fixed order, so geometry lists taken at two moments compare control by control.
        for (int id : {MainWindow::kFilterLabelId, MainWindow::kFilterId, MainWindow::kEntryListId, MainWindow::kAddId,
                       MainWindow::kDeleteId, MainWindow::kChangeId, IDOK, IDCANCEL, command::kHelp})
        {
            controls.push_back(window.Control(id));
        }
        for (int i = 1; i <= 3; ++i)
        {
            controls.push_back(window.DetailLabel(i));
            controls.push_back(window.DetailField(i));
        }
        return controls;
    }

    InMemorySettingsBackend settings;
    ScopedSettingsBackend scopedSettings{settings};
    testing::MessageRecorder messages;
    MainWindow window;
};

TEST_F(NarrowLayoutTest, InAHalfWidthTileEveryDetailShowsWhole)
{
    FillEveryCategory();
    window.Create();
    window.show();
    // If the wide layout already fit into 480 pixels there would be no narrow case to check.
    ASSERT_GT(window.Narrow().WideMinimum().width(), kTile) << "the tree alone fits the tile: nothing to test";
    window.resize(kTile, window.height());
    // Processing events lets the resize and the layout switch take effect before anything is
    // measured.
    QApplication::processEvents();
    ASSERT_EQ(window.width(), kTile);
    ASSERT_TRUE(window.Narrow().Active());

    const QRect client = window.rect();
    for (const QWidget* control : Controls())
    {
        SCOPED_TRACE(control->accessibleName().toStdString() + " " + control->metaObject()->className());
        // Every control must lie inside the client area and overlap no other control.
        EXPECT_TRUE(client.contains(control->geometry())) << "outside the window";
        for (const QWidget* other : Controls())
        {
            EXPECT_TRUE(other == control || !other->geometry().intersects(control->geometry()))
                << "overlaps " << other->accessibleName().toStdString();
        }
    }
    for (int id : {MainWindow::kAddId, MainWindow::kDeleteId, MainWindow::kChangeId, IDOK, IDCANCEL, command::kHelp})
    {
        const auto* button = window.ControlAs<QPushButton>(id);
        QString text = button->text();
        text.remove(QLatin1Char('&'));
        EXPECT_GE(button->width(), QFontMetrics(button->font()).horizontalAdvance(text)) << text.toStdString();
    }
    const QComboBox* filter = window.CategoryFilter();
    // The combo must be at least as wide as its size hint, which makes room for its longest item.
    EXPECT_GE(filter->width(), filter->sizeHint().width()) << "the filter's longest item is cut";

    QTreeWidget* list = window.EntryList();
    ASSERT_GT(list->height(), 2 * QFontMetrics(list->font()).height());
    // Nine labels less two gives seven rows, one per built-in category.
    ASSERT_EQ(list->topLevelItemCount(), static_cast<int>(kValueByLabel.size()) - 2);
    int secretsSeen = 0;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
    {
        list->setCurrentItem(list->topLevelItem(row));
        for (int i = 1; i <= 3; ++i)
        {
            const QLabel* label = window.DetailLabel(i);
            QString shown = label->text();
            shown.remove(QLatin1Char('&'));
            SCOPED_TRACE(shown.toStdString());
            EXPECT_GE(label->width(), QFontMetrics(label->font()).horizontalAdvance(shown));
            EXPECT_LE(label->geometry().right(), window.DetailField(i)->x());

            // Masked or in clear, the value shows whole.
            QLineEdit* field = window.DetailField(i);
            const QString masked = field->text();
            // Revealing gives the clear text to measure; masking again restores the shown state
            // before the next field.
            window.RevealSecretField(i);
            const QString clear = field->text();
            // secretsSeen counts the fields whose masked and clear texts differ, proving that some
            // secret values were measured.
            secretsSeen += masked != clear;
            window.MaskSecretField(i);
            ASSERT_FALSE(clear.isEmpty());
            const QFontMetrics metrics(field->font());
            EXPECT_GE(TextRoom(*field), metrics.horizontalAdvance(clear)) << clear.toStdString();
            EXPECT_GE(TextRoom(*field), metrics.horizontalAdvance(masked));
        }
    }
    EXPECT_GT(secretsSeen, 0);
}

TEST_F(NarrowLayoutTest, WideEnoughTheWindowLooksAsItAlwaysDid)
{
    window.Create();
    window.show();
    const QSize wide = window.Narrow().WideMinimum();
    // The first start opens at the tree's own minimum, as it always did.
    EXPECT_EQ(window.size(), wide);
    // Checked at exactly the wide minimum and at 100 pixels wider.
    for (const int extra : {0, 100})
    {
        SCOPED_TRACE(extra);
        window.resize(wide.width() + extra, wide.height());
        QApplication::processEvents();
        std::vector<QRect> before;
        for (const QWidget* control : Controls())
        {
            before.push_back(control->geometry());
        }
        EXPECT_FALSE(window.Narrow().Active());

        // A trip to the tile width and back must leave every control where it was.
        window.resize(kTile, wide.height());
        QApplication::processEvents();
        ASSERT_TRUE(window.Narrow().Active());
        window.resize(wide.width() + extra, wide.height());
        QApplication::processEvents();
        EXPECT_FALSE(window.Narrow().Active());
        std::vector<QRect> after;
        for (const QWidget* control : Controls())
        {
            after.push_back(control->geometry());
        }
        EXPECT_EQ(after, before);
    }
}

TEST_F(NarrowLayoutTest, ANarrowWidthSavedLastTimeComesBack)
{
    for (const auto& [name, value] : std::map<std::string, int>{
             {"ShowCmd", 1}, {"Left", 100}, {"Top", 60}, {"Right", 100 + kTile}, {"Bottom", 60 + 500}})
    {
        // A placement as saved from a window 480 pixels wide, at left 100 and top 60.
        Settings::SetInt("DlgPos_Kavelmark", name, value);
    }
    window.Create();
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(window.width(), kTile);
    EXPECT_TRUE(window.Narrow().Active());

    // Destroying the window saves its placement; the saved width is again 480.
    window.DestroyWindow();
    EXPECT_EQ(Settings::GetInt("DlgPos_Kavelmark", "Right", 0, false) -
                  Settings::GetInt("DlgPos_Kavelmark", "Left", 0, false),
              kTile);
}

} // namespace
} // namespace kavelmark
