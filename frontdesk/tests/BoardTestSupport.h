#pragma once

#include "AppContext.h"
#include "FakeBoard.h"
#include "IniIo.h"
#include "Maindlg.h"
#include "MoneyMask.h"
#include "ScriptedPrompter.h"
#include "SettingsKeys.h"
#include "Workstation.h"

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

// A fake board with the masks and the workstation's name the main window reads from the settings when
// it shows, for the windows that only need a board.
inline void readSettingsAsTheMainWindow(FakeBoard &board, AppContext &context)
{
    TIniIo &ini = context.IniIo1();
    board.quantity = ini.ReadString(Settings::Tavro::Section, Settings::Tavro::PointCount);
    board.money = MoneyMask::read(ini);
    board.workstation = Workstation::shownName(ini);
}

// From now on each message the prompter shows is noted in `notes` as "text|n": n is how many notices
// `main` had sent by the moment the message showed.
inline void noteNoticesAtMessages(ScriptedPrompter &prompter, const NoticeCountingMain &main, QStringList &notes)
{
    prompter.onAsk
        = [&main, &notes](const Prompter::Message &m) { notes << m.text + u'|' + QString::number(main.notices); };
}

// The same for a fake board: n is how many notices it was asked to send by then.
inline void noteNoticesAtMessages(ScriptedPrompter &prompter, const FakeBoard &board, QStringList &notes)
{
    prompter.onAsk = [&board, &notes](const Prompter::Message &m) {
        notes << m.text + u'|' + QString::number(board.calls.count(QStringLiteral("NotifyPeers")));
    };
}

} // namespace BoardTestSupport
