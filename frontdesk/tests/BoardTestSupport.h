#pragma once

#include "Login.h"
#include "Maindlg.h"
#include "Operators.h"
#include "ScriptedPrompter.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlField>
#include <QSqlRecord>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QtTest>

#include <functional>

#include <memory>

// What the tests of the board and the windows it opens share: logging in through the login window,
// a shown main window with chosen rights, and selecting a table on its board.
namespace BoardTestSupport {

inline void logIn(TLogin &login, ScriptedPrompter &prompter, const QString &name, const QString &password)
{
    login.DBLookupComboBox1->setCurrentText(name);
    login.Edit1->setText(password);
    QTest::mouseClick(login.Button1, Qt::LeftButton);
    QCOMPARE(login.ADOQuery2().value(QStringLiteral("姓名")).toString().trimmed(), name);
    prompter.clear();
}

// Every right granted but the denied ones.
inline QSqlRecord rightsWithout(const QStringList &denied = {})
{
    QSqlRecord rights;
    for (const QString &right : Operators::rightColumns()) {
        QSqlField f(right, QMetaType(QMetaType::Bool));
        f.setValue(!denied.contains(right));
        rights.append(f);
    }
    return rights;
}

inline std::unique_ptr<TMaindlg> showMain(TLogin &login, ScriptedPrompter &prompter, const QSqlRecord &rights)
{
    auto m = std::make_unique<TMaindlg>(login.context());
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

// Acts on the modal window open 100 ms from now with `f`, then closes it if `f` left it open; notes the
// window's object name in `seen` ("<none>" when no modal window was open). `context` owns the timer, so
// a test that ends first cancels it.
inline void onNextModal(QObject *context, QStringList &seen, std::function<void(QWidget *)> f)
{
    QTimer::singleShot(100, context, [&seen, f] {
        QPointer<QWidget> w = QApplication::activeModalWidget();
        if (!w) {
            seen << QStringLiteral("<none>");
            return;
        }
        seen << w->objectName();
        f(w);
        if (w && w->isVisible())
            w->close();
    });
}

} // namespace BoardTestSupport
