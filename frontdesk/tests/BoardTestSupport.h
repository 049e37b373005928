#pragma once

#include "AppContext.h"
#include "Maindlg.h"
#include "ScriptedPrompter.h"

#include <QListWidget>
#include <QSqlRecord>
#include <QtTest>

#include <memory>

// What the tests of the board and the windows it opens share: a shown main window with chosen rights,
// and selecting a table on its board.
namespace BoardTestSupport {

inline std::unique_ptr<TMaindlg> showMain(AppContext &context, ScriptedPrompter &prompter, const QSqlRecord &rights)
{
    auto m = std::make_unique<TMaindlg>(context);
    m->applyRights(rights);
    m->show();
    if (!QTest::qWaitForWindowExposed(m.get()))
        qWarning("main window not exposed");
    prompter.clear();
    return m;
}

inline void selectTable(TMaindlg &m, const QString &table)
{
    const auto items = m.ListView1->findItems(table, Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    m.ListView1->setCurrentItem(items.front());
    QCOMPARE(m.selectedTableName(), table);
}

} // namespace BoardTestSupport
