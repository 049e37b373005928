/*
 * Tests the board's cancel-bill action and the table-name dialog. init gives a hall with A01 free,
 * A02 occupied by Bill1, A05 occupied by Bill2 and B01 reserved. Each bill has one row in each of
 * 消费单, 消费菜品, 消费菜品明细 and 退菜记录, which billRows adds up to 4. 老王 lacks 退单 and 老李 holds it. The tests
 * log in, build the board with makeMain, select a table, script the prompter's answers and press
 * keys or buttons. They then compare the prompter's texts, the rows, the table's state and the
 * board's widgets.
 */
#include "AreaStore.h"
#include "BillStore.h"
#include "BoardTestSupport.h"
#include "DishStore.h"
#include "EmployeeStore.h"
#include "FakeClock.h"
#include "ListWindow.h"
#include "Maindlg.h"
#include "MinimumConsumption.h"
#include "OperatorStore.h"
#include "ScriptedPrompter.h"
#include "Secrets.h"
#include "SetMealStore.h"
#include "Tablenumdlg.h"
#include "TestData.h"
#include "WindowFixture.h"
#include "WindowTesting.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

// The board's cancel-bill action and the table-name dialog, on a restaurant with two open bills.
class TestTableActions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void cancelWithTheRight();
    void cancelAnsweredNo();
    void peersHearBeforeTheMessage_data();
    void peersHearBeforeTheMessage();
    void cancelAnsweredWithEnter();
    void destructiveQuestionsDefaultToTheSafeAnswer_data();
    void destructiveQuestionsDefaultToTheSafeAnswer();
    void buttonAndPopupRunTheSameAction();
    void refusedByState_data();
    void refusedByState();
    void withoutTheRightAnAuthorisationIsUsedOnce();
    void cancelledAuthorisationChangesNothing();
    void rightReadWhenTheActionRuns_data();
    void rightReadWhenTheActionRuns();
    void withoutOperationsNothingHappens();
    void tableNameDialogSelectsAndRuns();
    void tableNameDialogRefusesAnUnknownName();
    void tableNameDialogModes();

private:
    // The board is given every right except those named in `denied`.
    std::unique_ptr<TMaindlg> makeMain(const QStringList &denied = {});
    void logIn(const QString &name);
    void select(TMaindlg &m, const QString &table);
    int billRows(const QString &billNo);
    QString state(const QString &table);
    // Answers the next modal window with `f` once it is open.
    void onModal(std::function<void(QWidget *)> f);

    std::unique_ptr<WindowFixture> m_win;
    // One prompter for all tests. It records each message shown and answers it from the script;
    // with no scripted answer, the message's default button is taken.
    ScriptedPrompter m_prompter;
    FakeClock m_clock;
    // Set by the modal helper once a modal window has opened; each test resets it before it looks
    // again.
    bool m_modalSeen = false;
    Database &db() { return m_win->db(); }
};

// Bill1 belongs to A02 and Bill2 to A05; Question and Done are the texts for cancelling A02.
const QString Bill1 = u"202612160001"_s;
const QString Bill2 = u"202612160002"_s;
const QString Done = u"“A02”上“202612160001”号单成功退掉！"_s;
const QString Question = u"您确实要退掉为“A02”台位所开的单吗？"_s;

void TestTableActions::init()
{
    m_win = std::make_unique<WindowFixture>();
    db().exec(u"insert into 台位区域设置 (区域名) values ('大厅')"_s);
    // The two bound values go to A02 and A05, in the order of the question marks.
    db().exec(u"insert into 台位信息 (名称, 位置, 状态, 单号) values ('A01', '大厅', '空闲', ''), "
              u"('A02', '大厅', '占用', ?), ('B01', '大厅', '预定', ''), ('A05', '大厅', '占用', ?)"_s,
              {Bill1, Bill2});
    for (const QString &bill : {Bill1, Bill2}) {
        db().exec(u"insert into 消费单 (单号, 营业日期, 点菜时间) values (?, ?, '09:54:50')"_s,
                  {bill, QDate(2026, 12, 16)});
        for (const QString &table : {u"消费菜品"_s, u"消费菜品明细"_s})
            db().exec(u"insert into "_s + table + u" (消费单号, 菜品编号, 数量, 价格) values (?, '000001', 1, 28)"_s,
                      {bill});
        db().exec(u"insert into 退菜记录 (所属单号, 菜品名称, 退菜数量) values (?, '拍黄瓜', 1)"_s, {bill});
    }
    // 老王 runs the board without 退单; 老李 holds it.
    db().exec(u"insert into 管理员设置 (编号, 姓名, 密码, 运营管理, 退单) values ('0001', '老王', ?, ?, ?), "
              u"('0002', '老李', ?, ?, ?)"_s,
              {Secrets::hashPassword(u"1"_s), true, false, Secrets::hashPassword(u"2"_s), true, true});
    // The prompter and the flag are members that outlive each test, so they are reset here before
    // the window starts.
    m_prompter.clear();
    m_modalSeen = false;
    m_clock.set(QDateTime(QDate(2026, 12, 16), QTime(12, 0, 0)));
    QVERIFY(m_win->start(m_prompter, u"VIRTUAL=0.00\nPOINT_COUNT=0\nPORT=SINGLE\nCOMPUTERNAME=前台一\n"_s, m_clock));
}

void TestTableActions::cleanup()
{
    // QtTest reuses this one object, so a callback set by one test must not reach the next.
    m_prompter.onAsk = nullptr;
    m_win.reset();
}

void TestTableActions::logIn(const QString &name)
{
    QVERIFY(m_win->beginSession(name));
}

std::unique_ptr<TMaindlg> TestTableActions::makeMain(const QStringList &denied)
{
    return BoardTestSupport::showMain(m_win->context(), m_prompter, TestData::rightsWithout(denied));
}

void TestTableActions::select(TMaindlg &m, const QString &table)
{
    BoardTestSupport::selectTable(m, table);
}

// Four rows for an untouched bill, 0 once it is cancelled, and 8 for both bills.
int TestTableActions::billRows(const QString &billNo)
{
    int n = db().scalar(u"select count(*) from 消费单 where 单号 = ?"_s, {billNo}).toInt();
    for (const QString &table : {u"消费菜品"_s, u"消费菜品明细"_s})
        n += db().scalar(u"select count(*) from "_s + table + u" where 消费单号 = ?"_s, {billNo}).toInt();
    return n + db().scalar(u"select count(*) from 退菜记录 where 所属单号 = ?"_s, {billNo}).toInt();
}

QString TestTableActions::state(const QString &table)
{
    // Trimmed so that a state padded with blanks still compares equal.
    return db().scalar(u"select 状态 from 台位信息 where 名称 = ?"_s, {table}).toString().trimmed();
}

void TestTableActions::onModal(std::function<void(QWidget *)> f)
{
    WindowTesting::onModal(this, std::move(f), &m_modalSeen);
}

void TestTableActions::cancelWithTheRight()
{
    logIn(u"老李"_s);
    auto m = makeMain();
    select(*m, u"A02"_s);
    // The dishes grid shows only while an occupied table is selected.
    QVERIFY(m->dxDBGrid1->isVisibleTo(m.get()));
    m_prompter.answer(Prompter::Yes);
    QTest::keyClick(m.get(), Qt::Key_F11);
    QCOMPARE(m_prompter.texts(), QStringList({Question, Done}));
    // The question offers Yes and No. Its default is checked in cancelAnsweredWithEnter.
    QCOMPARE(m_prompter.messages().front().buttons, Prompter::Yes | Prompter::No);
    QCOMPARE(billRows(Bill1), 0);
    QCOMPARE(state(u"A02"_s), u"空闲"_s);
    QCOMPARE(db().scalar(u"select 单号 from 台位信息 where 名称 = 'A02'"_s).toString().trimmed(), QString());
    // The other open bill is untouched.
    QCOMPARE(billRows(Bill2), 4);
    QCOMPARE(state(u"A05"_s), u"占用"_s);
    // The board shows the table free, still selected, without dishes; its popup follows.
    QListWidgetItem *item = m->ListView1->findItems(u"A02"_s, Qt::MatchExactly).front();
    QCOMPARE(item->data(Qt::UserRole).toString(), u"空闲"_s);
    QVERIFY(item->isSelected());
    QVERIFY(!m->dxDBGrid1->isVisibleTo(m.get()));
    QVERIFY(!m->PopupMenu1->findChild<QAction *>(u"Popup_退单"_s)->isEnabled());
    // A cancel made with the operator's own right leaves no authorisation behind.
    QVERIFY(m->CancelAuthorized.isEmpty());

    // A second F11 on the now free table is refused.
    m_prompter.clear();
    QTest::keyClick(m.get(), Qt::Key_F11);
    QCOMPARE(m_prompter.texts(), QStringList({u"此台位尚未开单，处于空闲状态，请您选择开单台位！"_s}));
}

void TestTableActions::peersHearBeforeTheMessage_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("key");
    // Each entry is a message text, then "|", then the number of notices sent when it was shown.
    // So 0 for the question and 1 for the result means the peers were told between the two
    // messages.
    QTest::addColumn<QStringList>("notes"); // each message with the notices sent when it showed
    QTest::newRow("bill cancelled") << u"A02"_s << int(Qt::Key_F11) << QStringList{Question + u"|0"_s, Done + u"|1"_s};
    QTest::newRow("reservation cancelled")
        << u"B01"_s << int(Qt::Key_F10)
        << QStringList{u"您确信要撤消对B01的预定吗？"_s + u"|0"_s, u"B01的预定信息已经被撤消！|1"_s};
}

void TestTableActions::peersHearBeforeTheMessage()
{
    QFETCH(QString, table);
    QFETCH(int, key);
    QFETCH(QStringList, notes);
    logIn(u"老李"_s);
    QStringList seen;
    auto m = BoardTestSupport::showMain<BoardTestSupport::NoticeCountingMain>(m_win->context(), m_prompter,
                                                                              TestData::rightsWithout());
    select(*m, table);
    BoardTestSupport::noteNoticesAtMessages(m_prompter, *m, seen);
    m_prompter.answer(Prompter::Yes);
    QTest::keyClick(m.get(), Qt::Key(key));
    // The change is committed when the box shows: the other boards are told then, and only once.
    QCOMPARE(seen, notes);
    QCOMPARE(m->notices, 1);
    QCOMPARE(state(table), u"空闲"_s);
}

void TestTableActions::cancelAnsweredNo()
{
    logIn(u"老李"_s);
    auto m = makeMain();
    select(*m, u"A02"_s);
    m_prompter.answer(Prompter::No);
    QTest::keyClick(m.get(), Qt::Key_F11);
    QCOMPARE(m_prompter.texts(), QStringList({Question}));
    QCOMPARE(billRows(Bill1), 4);
    QCOMPARE(state(u"A02"_s), u"占用"_s);
    QCOMPARE(db().scalar(u"select 单号 from 台位信息 where 名称 = 'A02'"_s).toString(), Bill1);
    QCOMPARE(m->ListView1->findItems(u"A02"_s, Qt::MatchExactly).front()->data(Qt::UserRole).toString(), u"占用"_s);
}

void TestTableActions::cancelAnsweredWithEnter()
{
    logIn(u"老李"_s);
    auto m = makeMain();
    select(*m, u"A02"_s);
    // No scripted answer: the box's default button, the one Enter presses.
    QTest::keyClick(m.get(), Qt::Key_F11);
    QCOMPARE(m_prompter.texts(), QStringList({Question}));
    // No is the default, so an unanswered box cancels nothing.
    QCOMPARE(m_prompter.messages().front().defaultButton, Prompter::No);
    QCOMPARE(billRows(Bill1), 4);
    QCOMPARE(state(u"A02"_s), u"占用"_s);
}

void TestTableActions::destructiveQuestionsDefaultToTheSafeAnswer_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<int>("safe");
    // Each row is named after the question's text and pairs its default button with the button
    // that keeps the data. The delete questions for dishes, set meals, employees and the list
    // window keep the data with Cancel; the rest keep it with No.
    auto row = [](const Prompter::Message &m, Prompter::Button safe) {
        QTest::newRow(qPrintable(m.text)) << m.text << int(m.defaultButton) << int(safe);
    };
    row(BillStore::cancelQuestion(u"A01"_s), Prompter::No);
    row(BillStore::cancelReservationQuestion(u"B01"_s), Prompter::No);
    row(AreaStore::deleteQuestion(), Prompter::No);
    row(MinimumConsumption::deleteQuestion(), Prompter::No);
    row(OperatorStore::firstOperatorQuestion(), Prompter::No);
    row(OperatorStore::deleteQuestion(), Prompter::No);
    row(DishStore::deleteQuestion(), Prompter::Cancel);
    row(SetMealStore::deleteQuestion(), Prompter::Cancel);
    row(EmployeeStore::deleteQuestion(), Prompter::Cancel);
    // The default config's deleteQuestion is an optional, and it is dereferenced here.
    row(*ListWindowConfig{}.deleteQuestion, Prompter::Cancel);
}

void TestTableActions::destructiveQuestionsDefaultToTheSafeAnswer()
{
    QFETCH(QString, text);
    QFETCH(int, defaultButton);
    QFETCH(int, safe);
    QVERIFY(!text.isEmpty());
    QCOMPARE(defaultButton, safe);
}

void TestTableActions::buttonAndPopupRunTheSameAction()
{
    logIn(u"老李"_s);
    auto m = makeMain();
    // Every action of the board has its window.
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 12})
        QVERIFY2(m->SpeedButton[n]->isEnabled(), qPrintable(QString::number(n)));
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 13})
        QVERIFY2(m->findChild<QAction *>(u"Action"_s + QString::number(n))->isEnabled(),
                 qPrintable(QString::number(n)));

    select(*m, u"A02"_s);
    QAction *popup = m->PopupMenu1->findChild<QAction *>(u"Popup_退单"_s);
    QVERIFY(popup->isEnabled());
    // On an occupied table, 退单 is offered and 开单 is not.
    QVERIFY(!m->PopupMenu1->findChild<QAction *>(u"Popup_开单"_s)->isEnabled());
    m_prompter.answer(Prompter::No);
    // Speed button 7, the popup and Action7 must all lead to the same question.
    QTest::mouseClick(m->SpeedButton[7], Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList({Question}));

    m_prompter.clear();
    m_prompter.answer(Prompter::Yes);
    popup->trigger();
    QCOMPARE(m_prompter.texts(), QStringList({Question, Done}));
    QCOMPARE(billRows(Bill1), 0);

    m_prompter.clear();
    select(*m, u"A05"_s);
    m_prompter.answer(Prompter::Yes);
    m->findChild<QAction *>(u"Action7"_s)->trigger();
    QCOMPARE(m_prompter.texts(),
             QStringList({u"您确实要退掉为“A05”台位所开的单吗？"_s, u"“A05”上“202612160002”号单成功退掉！"_s}));
    QCOMPARE(billRows(Bill2), 0);
}

void TestTableActions::refusedByState_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("text");
    QTest::newRow("空闲") << u"A01"_s << u"此台位尚未开单，处于空闲状态，请您选择开单台位！"_s;
    QTest::newRow("预定") << u"B01"_s << u"此台位处于预定状态，尚未开单，请您选择开单台位！"_s;
}

void TestTableActions::refusedByState()
{
    QFETCH(QString, table);
    QFETCH(QString, text);
    // Without the right as well: the state is checked first, so no authorisation is asked for.
    logIn(u"老王"_s);
    auto m = makeMain();
    select(*m, table);
    const QString before = state(table);
    QTest::keyClick(m.get(), Qt::Key_F11);
    QCOMPARE(m_prompter.texts(), QStringList({text}));
    QCOMPARE(m_prompter.messages().front().caption, u"提示"_s);
    QCOMPARE(m_prompter.messages().front().buttons, Prompter::Ok);
    QCOMPARE(state(table), before);
    // 8 means neither bill lost a row.
    QCOMPARE(billRows(Bill1) + billRows(Bill2), 8);
}

void TestTableActions::withoutTheRightAnAuthorisationIsUsedOnce()
{
    logIn(u"老王"_s);
    auto m = makeMain();
    select(*m, u"A02"_s);
    // Fills in the authorisation window as 老李 with his password and confirms it.
    auto authorise = [this](QWidget *w) {
        QCOMPARE(w->objectName(), u"tuidanpasdlg"_s);
        auto *name = w->findChild<QComboBox *>(u"ComboBox1"_s);
        name->setCurrentText(u"老李"_s);
        w->findChild<QLineEdit *>(u"Edit1"_s)->setText(u"2"_s);
        QTest::mouseClick(w->findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);
    };
    // The first F11 only authorises.
    onModal(authorise);
    QTest::keyClick(m.get(), Qt::Key_F11);
    QVERIFY(m_modalSeen);
    QCOMPARE(m_prompter.texts(), QStringList({u"密码已经确认，可以执行一次退单操作！"_s}));
    // CancelAuthorized holds the name that authorised the cancel until it is used.
    QCOMPARE(m->CancelAuthorized, u"老李"_s);
    QCOMPARE(billRows(Bill1), 4);

    // The second cancels without asking for the right.
    m_prompter.clear();
    m_modalSeen = false;
    // The board is reactivated after the modal window so that the key reaches it.
    m->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m.get()));
    m_prompter.answer(Prompter::Yes);
    QTest::keyClick(m.get(), Qt::Key_F11);
    QVERIFY(!m_modalSeen);
    QCOMPARE(m_prompter.texts(), QStringList({Question, Done}));
    QCOMPARE(billRows(Bill1), 0);
    // One cancel uses up the authorisation.
    QVERIFY(m->CancelAuthorized.isEmpty());

    // The next one needs a new authorisation.
    m_prompter.clear();
    select(*m, u"A05"_s);
    m->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m.get()));
    onModal([](QWidget *w) {
        QCOMPARE(w->objectName(), u"tuidanpasdlg"_s);
        // BitBtn2 closes the window with no message and no cancel.
        QTest::mouseClick(w->findChild<QPushButton *>(u"BitBtn2"_s), Qt::LeftButton);
    });
    QTest::keyClick(m.get(), Qt::Key_F11);
    QVERIFY(m_modalSeen);
    QVERIFY(m_prompter.texts().isEmpty());
    QCOMPARE(billRows(Bill2), 4);
}

void TestTableActions::cancelledAuthorisationChangesNothing()
{
    logIn(u"老王"_s);
    auto m = makeMain();
    select(*m, u"A02"_s);
    // 老王 himself lacks the right: his authorisation is refused and the window closed.
    onModal([](QWidget *w) {
        w->findChild<QComboBox *>(u"ComboBox1"_s)->setCurrentText(u"老王"_s);
        w->findChild<QLineEdit *>(u"Edit1"_s)->setText(u"1"_s);
        QTest::mouseClick(w->findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);
        QTest::mouseClick(w->findChild<QPushButton *>(u"BitBtn2"_s), Qt::LeftButton);
    });
    QTest::keyClick(m.get(), Qt::Key_F11);
    QVERIFY(m_modalSeen);
    QCOMPARE(m_prompter.texts(), QStringList({u"该用户没有退单的权限，请您选择有退单权限的用户！"_s}));
    QVERIFY(m->CancelAuthorized.isEmpty());
    QCOMPARE(billRows(Bill1), 4);
    QCOMPARE(state(u"A02"_s), u"占用"_s);
}

void TestTableActions::rightReadWhenTheActionRuns_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("rightNow");
    QTest::newRow("revoked since the login") << u"老李"_s << false;
    QTest::newRow("granted since the login") << u"老王"_s << true;
}

void TestTableActions::rightReadWhenTheActionRuns()
{
    QFETCH(QString, name);
    QFETCH(bool, rightNow);
    logIn(name);
    auto m = makeMain();
    select(*m, u"A02"_s);
    // Another workstation changes the right while this operator is logged in.
    m_win->fx().openAnother()->exec(u"update 管理员设置 set 退单 = ? where 姓名 = ?"_s, {rightNow, name});
    // Whatever window opens is closed again, so that a wrong one cannot hang the test.
    QString opened;
    QTimer closer;
    closer.setSingleShot(true);
    // Whichever modal window is active after 100 ms is recorded and closed. Without the right,
    // only the authorisation window may open; with it, the scripted prompter answers and no window
    // is expected.
    connect(&closer, &QTimer::timeout, this, [&] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            m_modalSeen = true;
            opened = w->objectName();
            w->close();
        }
    });
    closer.start(100);
    if (rightNow)
        m_prompter.answer(Prompter::Yes);
    QTest::keyClick(m.get(), Qt::Key_F11);
    if (!rightNow)
        QCOMPARE(opened, u"tuidanpasdlg"_s);
    QCOMPARE(m_modalSeen, !rightNow);
    if (rightNow) {
        QCOMPARE(m_prompter.texts(), QStringList({Question, Done}));
        QCOMPARE(billRows(Bill1), 0);
    } else {
        QVERIFY(m_prompter.texts().isEmpty());
        QCOMPARE(billRows(Bill1), 4);
        QCOMPARE(state(u"A02"_s), u"占用"_s);
    }
}

void TestTableActions::withoutOperationsNothingHappens()
{
    logIn(u"老李"_s);
    // Without 运营管理, none of the four ways in (key, button, popup and a direct call) may act.
    auto m = makeMain({u"运营管理"_s});
    select(*m, u"A02"_s);
    QTest::keyClick(m.get(), Qt::Key_F11);
    m->SpeedButton[7]->click();
    m->PopupMenu1->findChild<QAction *>(u"Popup_退单"_s)->trigger();
    m->Action7Execute();
    // Nor with nothing selected: no table-name dialog.
    m->ListView1->clearSelection();
    m->Action7Execute();
    QVERIFY(m->findChild<Ttablenumdlg *>() == nullptr);
    QVERIFY(m_prompter.messages().isEmpty());
    QCOMPARE(billRows(Bill1), 4);
    QCOMPARE(state(u"A02"_s), u"占用"_s);
}

void TestTableActions::tableNameDialogSelectsAndRuns()
{
    logIn(u"老李"_s);
    auto m = makeMain();
    // With nothing selected, F11 opens the dialog instead of a message.
    QVERIFY(m->selectedTableName().isEmpty());
    QTest::keyClick(m.get(), Qt::Key_F11);
    QVERIFY(m_prompter.messages().isEmpty());
    QPointer<Ttablenumdlg> d = m->findChild<Ttablenumdlg *>();
    QVERIFY(d);
    QVERIFY(d->isVisible());
    // The dialog is not modal and no modal widget is active, so the board stays usable.
    QVERIFY(!d->isModal());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QCOMPARE(d->windowTitle(), u"输入台位名称"_s);
    QVERIFY(d->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(d->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(d->Edit1->font().bold());
    QCOMPARE(d->BitBtn1->text(), u"确定"_s);
    QCOMPARE(d->BitBtn2->text(), u"取消"_s);
    // Mode 7 is the cancel action, Action7.
    QCOMPARE(d->ActionMode, 7);
    QVERIFY(d->Edit1->hasFocus() || QApplication::focusWidget() == d->Edit1 || d->focusWidget() == d->Edit1);
    // A screenshot is saved only when HOTEL_SHOT_DIR names a folder.
    if (const QString dir = qEnvironmentVariable("HOTEL_SHOT_DIR"); !dir.isEmpty())
        d->grab().save(QDir(dir).filePath(u"tablenumdlg.png"_s));

    // Blanks around the name are ignored.
    d->Edit1->setText(u" A02 "_s);
    m_prompter.answer(Prompter::Yes);
    QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
    // The dialog selects the trimmed name on the board and then runs the action on it.
    QCOMPARE(m->selectedTableName(), u"A02"_s);
    QCOMPARE(m_prompter.texts(), QStringList({Question, Done}));
    QCOMPARE(billRows(Bill1), 0);
    // QPointer turns null once the dialog is destroyed; QTRY waits, because that can happen after
    // the event loop turns.
    QTRY_VERIFY(d.isNull());
}

void TestTableActions::tableNameDialogRefusesAnUnknownName()
{
    logIn(u"老李"_s);
    auto m = makeMain();
    QTest::keyClick(m.get(), Qt::Key_F11);
    QPointer<Ttablenumdlg> d = m->findChild<Ttablenumdlg *>();
    QVERIFY(d);
    d->Edit1->setText(u"   "_s);
    QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList({u"请输入台位名称！"_s}));
    QCOMPARE(m_prompter.messages().back().icon, Prompter::Icon::Warning);

    m_prompter.clear();
    // Names match exactly: a part of a name is not a table.
    for (const QString &wrong : {u"Z99"_s, u"A0"_s, u"a02"_s}) {
        d->Edit1->setText(wrong);
        QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
        QCOMPARE(m_prompter.lastText(), u"台位名称输入有误！"_s);
        QCOMPARE(m_prompter.messages().back().icon, Prompter::Icon::Warning);
        QCOMPARE(d->Edit1->selectedText(), wrong);
    }
    // Three warnings, one per wrong name, and the dialog stays open.
    QCOMPARE(m_prompter.messages().size(), 3);
    QVERIFY(d->isVisible());
    QVERIFY(m->selectedTableName().isEmpty());
    QCOMPARE(billRows(Bill1) + billRows(Bill2), 8);

    // 取消 closes the dialog and runs nothing.
    m_prompter.clear();
    d->Edit1->setText(u"A02"_s);
    QTest::mouseClick(d->BitBtn2, Qt::LeftButton);
    QTRY_VERIFY(d.isNull());
    QVERIFY(m_prompter.messages().isEmpty());
    QCOMPARE(billRows(Bill1), 4);
}

void TestTableActions::tableNameDialogModes()
{
    // The dialog's modes follow the keys; the actions keep their menu numbers.
    const QStringList expected{u""_s,        u"Action1"_s, u"Action2"_s, u"Action3"_s, u"Action6"_s,
                               u"Action4"_s, u"Action8"_s, u"Action7"_s, u""_s};
    for (int mode = 0; mode <= 8; ++mode)
        QCOMPARE(Ttablenumdlg::actionName(mode), expected[mode]);
}

QTEST_MAIN(TestTableActions)
#include "tst_tableactions.moc"
