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

// A main window that counts the notices it sends the other workstations.
class NoticeCountingMain : public TMaindlg {
public:
    using TMaindlg::TMaindlg;
    void NotifyPeers() override
    {
        ++notices;
        TMaindlg::NotifyPeers();
    }
    int notices = 0;
};

template <typename Main = TMaindlg>
std::unique_ptr<Main> showMain(AppContext &context, ScriptedPrompter &prompter, const QSqlRecord &rights)
{
    auto m = std::make_unique<Main>(context);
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

// From now on each message the prompter shows is noted in `notes` as "text|n": n is how many notices
// `main` had sent by the moment the message showed.
inline void noteNoticesAtMessages(ScriptedPrompter &prompter, const NoticeCountingMain &main, QStringList &notes)
{
    prompter.onAsk
        = [&main, &notes](const Prompter::Message &m) { notes << m.text + u'|' + QString::number(main.notices); };
}

} // namespace BoardTestSupport
