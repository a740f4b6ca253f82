#pragma once

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QString>
#include <QTest>
#include <gtest/gtest.h>

#include "WaitFor.h"

// Opens the menu titled title ("&Datei") by a click on the menu bar and picks an item by its
// key, as a user does.
inline void ChooseFromMenu(QMenuBar& bar, const QString& title, Qt::Key key)
{
    QAction* menuTitle = nullptr;
    for (QAction* action : bar.actions())
    {
        if (action->text() == title)
        {
            menuTitle = action;
        }
    }
    ASSERT_NE(menuTitle, nullptr) << "no menu " << title.toStdString();
    QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.actionGeometry(menuTitle).center());
    QMenu* menu = nullptr;
    ASSERT_SOON((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr, 5000);
    QTest::keyClick(menu, key);
}
