/*
 * Drives the points windows through their widgets with QTest clicks and key presses, then checks
 * what they show, which messages they give, and what they write to the database and the settings
 * file. Every test starts from a fresh WindowFixture holding members 00001 (150/100/50) and 00002
 * (0/0/0). Messages go to the ScriptedPrompter, which records their texts and returns the answers
 * queued with answer() beforehand. Modal dialogs opened by a click are handled by onModal
 * callbacks set up before that click. failAtStatement on the shared connection makes a chosen
 * statement fail, to show that a failed operation leaves the data unchanged.
 */
#include "C_mark_fdlg.h"
#include "C_mark_listdlg.h"
#include "Changemarkdlg.h"
#include "CustomerMenus.h"
#include "Hce300.h"
#include "IniIo.h"
#include "Jifenshezhidlg.h"
#include "Markintroldlg.h"
#include "Markrecorddlg.h"
#include "Marrecordfinddlg.h"
#include "MenuRegistry.h"
#include "PointsNotes.h"
#include "PointsRule.h"
#include "RecordGrid.h"
#include "RecordListModel.h"
#include "ReportDocument.h"
#include "ReportMenus.h"
#include "ScriptedPrompter.h"
#include "WindowFixture.h"
#include "WindowTesting.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using WindowTesting::onModal;

// The points windows driven as a cashier or a manager would: the rule, a redemption with its preset
// notes, the redemption list and the points records with their finders.
class TestPointsWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void ruleShownAsStored();
    void ruleSaved();
    void ruleSwitchedOff_data();
    void ruleSwitchedOff();
    void ruleNotWholeIsRefused_data();
    void ruleNotWholeIsRefused();
    void emptiedRuleEntryShowsZero();

    void lookUpShowsTheMember();
    void lookUpOfNobody_data();
    void lookUpOfNobody();
    void typingTooManyPoints();
    void redeem_data();
    void redeem();
    void redeemRefused_data();
    void redeemRefused();
    void numberChangedAfterTheLookUp();
    void failedRedemptionLeavesNothing();
    void pointsSpentElsewhereMeanwhile();
    void cardRead_data();
    void cardRead();
    void presetNoteChosen();

    void notesKeptInPlace();
    void notesOnAnEmptyList();
    void noteNotSaved();

    void redemptionList();
    void redemptionDeletedAfterAQuestion();
    void redemptionDeleteOnEmptyList();
    void redemptionFinder_data();
    void redemptionFinder();
    void redemptionFinderWithoutConditions();

    void pointsRecords();
    void pointsRecordDeleted();
    void pointsRecordFinder();
    void pointsRecordFinderFindsNothing();
    void pointsRecordReport();

    void menuEntriesOpenTheWindows();
    void lookOfTheWindows();

private:
    // All database access goes through the fixture's connection, the same one the windows use.
    Database &db() { return m_win->db(); }
    AppContext &context() { return m_win->context(); }
    // A fresh TIniIo on the fixture's settings file, so values written here are what the rule
    // window reads.
    TIniIo ini() { return TIniIo(m_win->home().settingsPath()); }
    void addMember(const QString &number, const QString &name, int points, int usable, int used);
    QString pointsOf(const QString &number);
    void addRedemption(const QString &day, const QString &number, const QString &name, int points, const QString &note);
    void addRecord(const QString &day, const QString &number, const QString &name, const QString &source,
                   const QString &amount, int points);
    // A redemption window with member 00001 looked up.
    void lookUp(Tchangemarkdlg &w, const QString &number = u"00001"_s);
    // Static: it needs only the list window passed in.
    static QStringList column(const TListWindow &list, const QString &field);
    void insertCard(const QByteArray &content);

    // Passed to the fixture in init; it records every message and returns the queued answers. It
    // is cleared after seeding so that tests see only their own messages.
    ScriptedPrompter m_prompter;
    std::unique_ptr<WindowFixture> m_win;
    // Set only by insertCard; cleanup uses its presence to unset HOTEL_CARD_DIR.
    std::unique_ptr<QTemporaryDir> m_cards;
};

void TestPointsWindows::init()
{
    m_win = std::make_unique<WindowFixture>();
    // start must succeed before members can be written, or the rest of init has no database.
    QVERIFY(m_win->start(m_prompter));
    addMember(u"00001"_s, u"张三"_s, 150, 100, 50);
    addMember(u"00002"_s, u"李四"_s, 0, 0, 0);
    m_prompter.clear();
}

void TestPointsWindows::cleanup()
{
    // Closes the card port in every test, whether or not insertCard opened it. The environment
    // variable is unset before the temporary folder is removed.
    HCE300_Close();
    if (m_cards) {
        qunsetenv("HOTEL_CARD_DIR");
        m_cards.reset();
    }
    m_win.reset();
}

// Inserts a gold member whose phone is "1390000" followed by the number (00001 gives 139000000001)
// and whose e-mail is the number at a fixed domain. The look-up and list tests expect exactly
// these values.
void TestPointsWindows::addMember(const QString &number, const QString &name, int points, int usable, int used)
{
    db().write(
        u"insert into 顾客信息 (顾客编号, 顾客名, 性别, 类型, 联系电话, 电子邮箱, 积分, 可用积分, 已用积分, 储蓄金额) "
        "values (?, ?, '男', '金卡', ?, ?, ?, ?, ?, 0)"_s,
        {number, name, QString(u"1390000"_s + number), QString(number + u"@example.com"_s), points, usable, used});
}

QString TestPointsWindows::pointsOf(const QString &number)
{
    // Bound parameter, because the number varies here, unlike the fixed number in the race tests.
    const auto rows = db().rows(u"select 积分, 可用积分, 已用积分 from 顾客信息 where 顾客编号 = ?"_s, {number});
    if (rows.empty())
        return {};
    return u"%1/%2/%3"_s.arg(rows.front().value(0).toInt())
        .arg(rows.front().value(1).toInt())
        .arg(rows.front().value(2).toInt());
}

void TestPointsWindows::addRedemption(const QString &day, const QString &number, const QString &name, int points,
                                      const QString &note)
{
    // The day comes in ISO form and is stored as a QDate. The member type is always 金卡.
    db().write(
        u"insert into 积分兑换 (兑换日期, 会员编号, 会员姓名, 会员类型, 使用积分, 兑换说明) values (?, ?, ?, '金卡', ?, ?)"_s,
        {QDate::fromString(day, Qt::ISODate), number, name, points, note});
}

void TestPointsWindows::addRecord(const QString &day, const QString &number, const QString &name, const QString &source,
                                  const QString &amount, int points)
{
    // Every record uses voucher 000001 and type 金卡. The amount is passed as text, for example
    // "95.6".
    db().write(u"insert into 积分记录 (日期, 顾客编号, 顾客类型, 顾客姓名, 积分来源, 消费单, 对应金额, 获得积分) "
               "values (?, ?, '金卡', ?, ?, '000001', ?, ?)"_s,
               {QDate::fromString(day, Qt::ISODate), number, name, source, amount, points});
}

void TestPointsWindows::lookUp(Tchangemarkdlg &w, const QString &number)
{
    // setText alone does not look the member up; only the Enter key does.
    // numberChangedAfterTheLookUp relies on this.
    w.Edit1->setText(number);
    QTest::keyClick(w.Edit1, Qt::Key_Return);
}

// Collects one field over every row in display order, so comparisons check the sort order as well
// as the contents.
QStringList TestPointsWindows::column(const TListWindow &list, const QString &field)
{
    QStringList out;
    for (int r = 0; r < list.rowCount(); ++r)
        out << list.model()->value(r, field).toString();
    return out;
}

// Writes content as COM1.card in a new temporary folder named by HOTEL_CARD_DIR, then opens port 1
// and expects 0. cardRead calls it before creating the window.
void TestPointsWindows::insertCard(const QByteArray &content)
{
    m_cards = std::make_unique<QTemporaryDir>();
    qputenv("HOTEL_CARD_DIR", QFile::encodeName(m_cards->path()));
    QFile f(m_cards->path() + u"/COM1.card"_s);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    QCOMPARE(HCE300_Open(1), 0);
}

// ---- Points rule ---------------------------------------------------------------------------------

void TestPointsWindows::ruleShownAsStored()
{
    {
        // Inner scope: the first window, showing -1 for a rule that was never saved, is destroyed
        // before the rule is written.
        Tjifenshezhidlg w(context());
        WindowTesting::showAndWait(&w);
        QCOMPARE(w.windowTitle(), u"顾客积分设置"_s);
        QCOMPARE(w.Edit1->text(), u"-1"_s); // never saved
        QCOMPARE(w.Edit2->text(), u"-1"_s);
        QVERIFY(w.BitBtn1->isDefault());
    }
    // After writing BRIM 20 and STANDARD 3, a new window shows those values.
    ini().WriteInteger(u"GRADE"_s, u"BRIM"_s, 20);
    ini().WriteInteger(u"GRADE"_s, u"STANDARD"_s, 3);
    Tjifenshezhidlg w(context());
    WindowTesting::showAndWait(&w);
    QCOMPARE(w.Edit1->text(), u"20"_s);
    QCOMPARE(w.Edit2->text(), u"3"_s);
}

void TestPointsWindows::ruleSaved()
{
    // Saving 10 and 1 gives one OK message, accepts the dialog, and stores BRIM 10 and STANDARD 1.
    Tjifenshezhidlg w(context());
    WindowTesting::showAndWait(&w);
    w.Edit1->setText(u"10"_s);
    w.Edit2->setText(u"1"_s);
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"顾客积分设置完成：在录顾客每消费10元积1分！"_s});
    QCOMPARE(m_prompter.messages().front().buttons, Prompter::Ok);
    QCOMPARE(w.result(), int(QDialog::Accepted));
    const PointsRule rule = PointsRule::read(ini());
    QCOMPARE(rule.brim, 10);
    QCOMPARE(rule.standard, 1);
    // A bill of 95.6 yuan earns 9 points under it.
    QCOMPARE(rule.pointsFor(*Money::parse(u"95.6"_s)), 9);
}

void TestPointsWindows::ruleSwitchedOff_data()
{
    // Every row starts from a stored rule of 5/2. A 0 in either field raises the question. Yes
    // saves, and closes the window after a second message. No keeps 5/2 and leaves both fields at
    // 0 in the open window.
    QTest::addColumn<QString>("brim");
    QTest::addColumn<QString>("standard");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("stored"); // BRIM/STANDARD afterwards
    const QString question = u"数据设置为“0”将不实行顾客积分策略！您确信不实行此策略吗？"_s;
    // Switching off with 0 in the first field saves 0/1 and gives the cancelled message instead of
    // the completion one.
    QTest::newRow("first 0, yes") << u"0"_s << u"1"_s << true
                                  << QStringList{question, u"在录顾客消费积分策略已经取消！"_s} << u"0/1"_s;
    QTest::newRow("first 0, no") << u"0"_s << u"1"_s << false << QStringList{question} << u"5/2"_s;
    QTest::newRow("second 0, yes") << u"10"_s << u"0"_s << true
                                   << QStringList{question, u"顾客积分设置完成：在录顾客每消费10元积0分！"_s}
                                   << u"10/0"_s;
}

void TestPointsWindows::ruleSwitchedOff()
{
    QFETCH(QString, brim);
    QFETCH(QString, standard);
    QFETCH(bool, yes);
    QFETCH(QStringList, texts);
    QFETCH(QString, stored);
    // 5/2 is written first so that a refused save can be seen leaving the old rule in place.
    ini().WriteInteger(u"GRADE"_s, u"BRIM"_s, 5);
    ini().WriteInteger(u"GRADE"_s, u"STANDARD"_s, 2);
    Tjifenshezhidlg w(context());
    WindowTesting::showAndWait(&w);
    w.Edit1->setText(brim);
    w.Edit2->setText(standard);
    // The answer is queued before the click that asks the question.
    m_prompter.answer(yes ? Prompter::Yes : Prompter::No);
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), texts);
    const PointsRule rule = PointsRule::read(ini());
    QCOMPARE(QString::number(rule.brim) + u'/' + QString::number(rule.standard), stored);
    // The window closes only when the question is answered Yes.
    QCOMPARE(w.isVisible(), !yes);
    if (!yes) {
        QCOMPARE(w.Edit1->text(), u"0"_s);
        QCOMPARE(w.Edit2->text(), u"0"_s);
    }
}

void TestPointsWindows::ruleNotWholeIsRefused_data()
{
    // A value that is not a whole number is refused with an error caption. The settings file stays
    // byte for byte the same, the window stays open, and focus goes to the field holding the bad
    // value.
    QTest::addColumn<QString>("brim");
    QTest::addColumn<QString>("standard");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("focus");
    QTest::newRow("point in the first") << u"1.5"_s << u"1"_s << u"“1.5”不是有效的整数，积分策略未保存！"_s
                                        << u"Edit1"_s;
    QTest::newRow("point in the second") << u"10"_s << u"2."_s << u"“2.”不是有效的整数，积分策略未保存！"_s
                                         << u"Edit2"_s;
    // Refused before the question about 0 is asked.
    QTest::newRow("0 and a fraction") << u"0"_s << u"0.5"_s << u"“0.5”不是有效的整数，积分策略未保存！"_s << u"Edit2"_s;
}

void TestPointsWindows::ruleNotWholeIsRefused()
{
    QFETCH(QString, brim);
    QFETCH(QString, standard);
    QFETCH(QString, text);
    QFETCH(QString, focus);
    ini().WriteInteger(u"GRADE"_s, u"BRIM"_s, 5);
    ini().WriteInteger(u"GRADE"_s, u"STANDARD"_s, 2);
    // Raw bytes of the settings file, compared after the click to show that nothing was written.
    const QByteArray before = m_win->home().settingsBytes();
    Tjifenshezhidlg w(context());
    WindowTesting::showAndWait(&w);
    w.Edit1->setText(brim);
    w.Edit2->setText(standard);
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{text});
    QCOMPARE(m_prompter.messages().front().caption, u"错误"_s);
    QCOMPARE(m_win->home().settingsBytes(), before);
    QVERIFY(w.isVisible());
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
}

void TestPointsWindows::emptiedRuleEntryShowsZero()
{
    Tjifenshezhidlg w(context());
    WindowTesting::showAndWait(&w);
    // Clearing the whole field puts 0 back, selected, so the next key replaces it. In "8a" the 8
    // replaces the 0 and the letter is dropped.
    w.Edit1->setFocus();
    w.Edit1->selectAll();
    QTest::keyClick(w.Edit1, Qt::Key_Backspace);
    QCOMPARE(w.Edit1->text(), u"0"_s);
    QCOMPARE(w.Edit1->selectedText(), u"0"_s);
    QTest::keyClicks(w.Edit1, u"8a"_s); // the letter is dropped
    QCOMPARE(w.Edit1->text(), u"8"_s);
}

// ---- Redemption ----------------------------------------------------------------------------------

void TestPointsWindows::lookUpShowsTheMember()
{
    // The card field hides what is typed and has the focus at first. Label15 shows its caption
    // until a member is looked up.
    Tchangemarkdlg w(context());
    WindowTesting::showAndWait(&w);
    QCOMPARE(w.windowTitle(), u"积分兑换"_s);
    QCOMPARE(w.Edit1->echoMode(), QLineEdit::Password);
    QCOMPARE(w.Label15->text(), u"可用积分"_s);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.Edit1));
    w.Edit2->setText(u"5"_s);
    // The spaces around the number are trimmed: lookedUpNumber is "00001". The labels show 积分 150,
    // 已用积分 50 and 可用积分 100, and the earlier 5 in the points entry is cleared.
    lookUp(w, u" 00001 "_s);
    QVERIFY(m_prompter.messages().isEmpty());
    QCOMPARE(w.Label3->text(), u"张三"_s);
    QCOMPARE(w.Label5->text(), u"金卡"_s);
    QCOMPARE(w.Label7->text(), u"139000000001"_s);
    QCOMPARE(w.Label11->text(), u"150"_s);
    QCOMPARE(w.Label13->text(), u"50"_s);
    QCOMPARE(w.Label15->text(), u"100"_s);
    QCOMPARE(w.Edit2->text(), QString());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.Edit2));
    QCOMPARE(w.lookedUpNumber(), u"00001"_s);
    QVERIFY(w.isVisible()); // Enter is the look-up, no button's
}

void TestPointsWindows::lookUpOfNobody_data()
{
    // Three kinds of input that match no member: an unknown number, nothing, and non-ASCII text.
    // Each gives the same warning and sets no looked-up number.
    QTest::addColumn<QString>("typed");
    QTest::newRow("unknown") << u"00009"_s;
    QTest::newRow("empty") << u""_s;
    QTest::newRow("not ascii") << u"会员1"_s;
}

void TestPointsWindows::lookUpOfNobody()
{
    QFETCH(QString, typed);
    Tchangemarkdlg w(context());
    WindowTesting::showAndWait(&w);
    lookUp(w, typed);
    QCOMPARE(m_prompter.texts(), QStringList{u"卡号有误,不存在拥有此卡号的会员!"_s});
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Warning);
    QCOMPARE(w.lookedUpNumber(), QString());
}

void TestPointsWindows::typingTooManyPoints()
{
    Tchangemarkdlg w(context());
    WindowTesting::showAndWait(&w);
    lookUp(w);
    // Points are checked on every key press. "10" of 100 passes, but the next 1 makes 101, so the
    // entry is cleared and keeps the focus.
    QTest::keyClicks(w.Edit2, u"10"_s);
    QVERIFY(m_prompter.messages().isEmpty());
    QTest::keyClick(w.Edit2, Qt::Key_1); // 101 of 100
    QCOMPARE(m_prompter.texts(), QStringList{u"所使用的积分超过该会员所拥有的积分!请重新输入积分!"_s});
    QCOMPARE(w.Edit2->text(), QString());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.Edit2));
}

void TestPointsWindows::redeem_data()
{
    // With 150/100/50 to start, redeeming 100 gives 150/0/150, and redeeming 30 gives 100 − 30 =
    // 70 usable and 50 + 30 = 80 used. goOn answers the follow-up question: Yes keeps the window
    // for the next member, No closes it.
    QTest::addColumn<QString>("points");
    QTest::addColumn<bool>("goOn");
    QTest::addColumn<QString>("after"); // 积分/可用积分/已用积分
    QTest::newRow("all of them, then the next member") << u"100"_s << true << u"150/0/150"_s;
    QTest::newRow("some, then close") << u"30"_s << false << u"150/70/80"_s;
}

void TestPointsWindows::redeem()
{
    QFETCH(QString, points);
    QFETCH(bool, goOn);
    QFETCH(QString, after);
    Tchangemarkdlg w(context());
    WindowTesting::showAndWait(&w);
    lookUp(w);
    QTest::keyClicks(w.Edit2, points);
    // The surrounding spaces are trimmed before the note is stored.
    w.dxMemo1->setPlainText(u" 兑换毛巾一条 "_s);
    m_prompter.answer(goOn ? Prompter::Yes : Prompter::No);
    QTest::mouseClick(w.BitBtn2, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"积分兑换成功!是否继续进行积分兑换操作?"_s});
    QCOMPARE(pointsOf(u"00001"_s), after);
    // Exactly one row: today's date, the member's number, name and type, the points as typed, and
    // the trimmed note.
    const auto rows = db().rows(u"select 兑换日期, 会员编号, 会员姓名, 会员类型, 使用积分, 兑换说明 from 积分兑换"_s);
    QCOMPARE(rows.size(), size_t(1));
    const QStringList written{rows.front().value(0).toDate().toString(Qt::ISODate),
                              rows.front().value(1).toString(),
                              rows.front().value(2).toString(),
                              rows.front().value(3).toString(),
                              rows.front().value(4).toString(),
                              rows.front().value(5).toString()};
    QCOMPARE(written,
             (QStringList{QDate::currentDate().toString(Qt::ISODate), u"00001"_s, u"张三"_s, u"金卡"_s, points,
                          u"兑换毛巾一条"_s}));
    QCOMPARE(w.isVisible(), goOn);
    if (!goOn)
        return;
    // Ready for the next member.
    for (const QString &t : {w.Edit1->text(), w.Label3->text(), w.Label5->text(), w.Label7->text(), w.Edit2->text(),
                             w.dxMemo1->toPlainText()})
        QCOMPARE(t, QString());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.Edit1));
}

void TestPointsWindows::redeemRefused_data()
{
    // Each row is refused before anything is written. pointsAfter is what the points entry still
    // holds afterwards, and focus lands on the field named. Member 00002 has no points, and a note
    // of only a space counts as empty.
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("pointsAfter");
    QTest::newRow("no card number") << u""_s << u"10"_s << u"兑换"_s << u"请输入会员卡号,按回车键调用客户信息!"_s
                                    << u"Edit1"_s << u"10"_s;
    QTest::newRow("member without points")
        << u"00002"_s << u"10"_s << u"兑换"_s << u"顾客积分为空,无法兑换!"_s << u"Edit1"_s << u"10"_s;
    QTest::newRow("points 0") << u"00001"_s << u"0"_s << u"兑换"_s << u"请输入所要使用的积分数量!"_s << u"Edit2"_s
                              << u"0"_s;
    QTest::newRow("fraction") << u"00001"_s << u"1.5"_s << u"兑换"_s << u"会员积分有误!"_s << u"Edit2"_s << u"1.5"_s;
    QTest::newRow("no note") << u"00001"_s << u"10"_s << u" "_s
                             << u"请输入兑换说明,可以按[预制说明]按钮,选择预选设置好的兑换说明!"_s << u"dxMemo1"_s
                             << u"10"_s;
}

void TestPointsWindows::redeemRefused()
{
    QFETCH(QString, number);
    QFETCH(QString, points);
    QFETCH(QString, note);
    QFETCH(QString, text);
    QFETCH(QString, focus);
    QFETCH(QString, pointsAfter);
    Tchangemarkdlg w(context());
    WindowTesting::showAndWait(&w);
    // An empty number clears Edit1 instead of looking anyone up, so no member is loaded.
    if (!number.isEmpty())
        lookUp(w, number);
    else
        w.Edit1->clear();
    w.Edit2->setText(points);
    w.dxMemo1->setPlainText(note);
    QTest::mouseClick(w.BitBtn2, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{text});
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QCOMPARE(w.Edit2->text(), pointsAfter);
    // The refusal leaves no redemption row, and member 00001 stays at 150/100/50.
    QCOMPARE(db().scalar(u"select count(*) from 积分兑换"_s).toInt(), 0);
    QCOMPARE(pointsOf(u"00001"_s), u"150/100/50"_s);
}

void TestPointsWindows::numberChangedAfterTheLookUp()
{
    Tchangemarkdlg w(context());
    WindowTesting::showAndWait(&w);
    lookUp(w);
    w.Edit2->setText(u"50"_s);
    w.dxMemo1->setPlainText(u"兑换"_s);
    w.Edit1->setText(u"00002"_s); // typed over without Enter: the labels still show 00001
    QTest::mouseClick(w.BitBtn2, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"卡号与调出的会员不符,请按回车键重新调用客户信息!"_s});
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.Edit1));
    QCOMPARE(db().scalar(u"select count(*) from 积分兑换"_s).toInt(), 0);
    QCOMPARE(pointsOf(u"00001"_s), u"150/100/50"_s);
    QCOMPARE(pointsOf(u"00002"_s), u"0/0/0"_s);
}

void TestPointsWindows::failedRedemptionLeavesNothing()
{
    // Each statement of the redemption fails in turn, then it goes through.
    Tchangemarkdlg w(context());
    WindowTesting::showAndWait(&w);
    bool done = false;
    int failures = 0;
    // Makes statement n fail on the click, for n = 1, 2 and so on, until the redemption goes
    // through, with at most nine tries. Each failure gives one message, writes no row, keeps
    // 150/100/50 and leaves the inputs filled.
    for (int n = 1; n < 10 && !done; ++n) {
        // Cleared on every try, so texts() holds only the messages of this try.
        m_prompter.clear();
        lookUp(w);
        w.Edit2->setText(u"40"_s);
        w.dxMemo1->setPlainText(u"兑换"_s);
        // The failure is switched on just for the click and off straight after, so the checks' own
        // queries run normally.
        context().ADOConnection1().failAtStatement(n);
        // Answers the success question if this try gets that far.
        m_prompter.answer(Prompter::Yes);
        QTest::mouseClick(w.BitBtn2, Qt::LeftButton);
        context().ADOConnection1().failAtStatement(0);
        done = m_prompter.texts() == QStringList{u"积分兑换成功!是否继续进行积分兑换操作?"_s};
        if (done)
            break;
        ++failures;
        QCOMPARE(m_prompter.messages().size(), 1);
        QVERIFY2(m_prompter.lastText().startsWith(u"兑换操作失败!"_s), qPrintable(m_prompter.lastText()));
        QCOMPARE(db().scalar(u"select count(*) from 积分兑换"_s).toInt(), 0);
        QCOMPARE(pointsOf(u"00001"_s), u"150/100/50"_s);
        // The inputs stay for another try.
        QCOMPARE(w.Edit2->text(), u"40"_s);
        QCOMPARE(w.dxMemo1->toPlainText(), u"兑换"_s);
    }
    QVERIFY(done);
    QVERIFY(failures >= 2); // the update and the insert at least
    // After the successful try: 100 − 40 = 60 usable and 50 + 40 = 90 used.
    QCOMPARE(pointsOf(u"00001"_s), u"150/60/90"_s);
}

void TestPointsWindows::pointsSpentElsewhereMeanwhile()
{
    Tchangemarkdlg w(context());
    WindowTesting::showAndWait(&w);
    lookUp(w);
    QTest::keyClicks(w.Edit2, u"80"_s);
    w.dxMemo1->setPlainText(u"兑换"_s);
    // Another writer spends 50 after the window looked up 100 usable. The click reads the stored
    // 50 again and refuses 80, shows 50 in Label15, and clears the entry.
    db().write(u"update 顾客信息 set 可用积分 = 可用积分 - 50, 已用积分 = 已用积分 + 50 where 顾客编号 = '00001'"_s);
    QTest::mouseClick(w.BitBtn2, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"所使用的积分超过该顾客的可用积分!请重新输入积分!"_s});
    QCOMPARE(w.Label15->text(), u"50"_s); // what is stored now
    QCOMPARE(w.Edit2->text(), QString());
    QCOMPARE(db().scalar(u"select count(*) from 积分兑换"_s).toInt(), 0);
    QCOMPARE(pointsOf(u"00001"_s), u"150/50/100"_s);
}

void TestPointsWindows::cardRead_data()
{
    // Rows: a card with a valid number followed by a zero byte, no card file at all, and a card
    // whose bytes are not ASCII. Without a file, opening the reader fails, insertCard is skipped,
    // and the read reports that start-up failed.
    QTest::addColumn<QByteArray>("card"); // empty: no reader
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("member card") << QByteArray("00001\0", 6) << u"00001"_s << QStringList();
    QTest::newRow("no reader") << QByteArray() << u"x"_s << QStringList{u"初始化失败！"_s};
    QTest::newRow("not ascii") << QByteArray("\xbb\xe1\x31\0", 4) << u"x"_s
                               << QStringList{u"卡号有误,不存在拥有此卡号的会员!"_s};
}

void TestPointsWindows::cardRead()
{
    QFETCH(QByteArray, card);
    QFETCH(QString, edit);
    QFETCH(QStringList, texts);
    if (!card.isEmpty())
        insertCard(card);
    Tchangemarkdlg w(context());
    WindowTesting::showAndWait(&w);
    // Preset to "x" to show whether a read replaced the field.
    w.Edit1->setText(u"x"_s);
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), texts);
    QCOMPARE(w.Edit1->text(), edit);
    // Only Enter looks a member up, so after a read the window still has no member.
    QCOMPARE(w.lookedUpNumber(), QString()); // reading does not look the member up
}

void TestPointsWindows::presetNoteChosen()
{
    db().write(u"insert into 兑换说明 (兑换说明) values ('兑换毛巾一条')"_s);
    db().write(u"insert into 兑换说明 (兑换说明) values ('兑换饮料一瓶')"_s);
    Tchangemarkdlg w(context());
    WindowTesting::showAndWait(&w);
    // Set by onModal once the callback has run, proving that the notes dialog opened.
    bool seen = false;
    // Must be set up before the click that opens the notes dialog modally. The callback expects
    // both stored notes with the editing panel hidden, picks the second row and confirms it.
    onModal(
        this,
        [](QWidget *m) {
            auto *notes = qobject_cast<Tmarkintroldlg *>(m);
            QVERIFY(notes);
            QCOMPARE(notes->dxDBGrid1->rowCount(), 2);
            QVERIFY(notes->Panel2->isHidden());
            notes->dxDBGrid1->setCurrentCell(1, 0);
            QTest::mouseClick(notes->BitBtn2, Qt::LeftButton);
        },
        &seen);
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    QVERIFY(seen);
    QCOMPARE(w.dxMemo1->toPlainText(), u"兑换饮料一瓶"_s);
}

// ---- Preset notes --------------------------------------------------------------------------------

void TestPointsWindows::notesKeptInPlace()
{
    // The dialog opens with the editing panel hidden, and BitBtn1 toggles it. As the steps show,
    // ToolButton13 starts an add, 14 a change, 15 deletes, 16 saves and 17 gives the edit up;
    // saving and giving up are enabled only while editing.
    db().write(u"insert into 兑换说明 (兑换说明) values ('兑换毛巾一条')"_s);
    Tmarkintroldlg w(context());
    WindowTesting::showAndWait(&w);
    QCOMPARE(w.windowTitle(), u"预制兑换说明"_s);
    QVERIFY(w.Panel2->isHidden());
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    QVERIFY(w.Panel2->isVisible());
    QCOMPARE(w.BitBtn1->text(), u"取消编辑(&E)"_s);
    QVERIFY(w.ToolButton13->isEnabled());
    QVERIFY(!w.ToolButton16->isEnabled());

    // Add one.
    QTest::mouseClick(w.ToolButton13, Qt::LeftButton);
    QVERIFY(w.isEditing());
    QVERIFY(!w.ToolButton13->isEnabled());
    QVERIFY(w.ToolButton16->isEnabled() && w.ToolButton17->isEnabled());
    QVERIFY(w.noteEditor());
    w.noteEditor()->setText(u"兑换饮料一瓶"_s);
    QTest::mouseClick(w.ToolButton16, Qt::LeftButton);
    QVERIFY(!w.isEditing());
    QVERIFY(m_prompter.messages().isEmpty());
    QCOMPARE(w.dxDBGrid1->rowCount(), 2);

    // Modify the first, then give a change up.
    w.dxDBGrid1->setCurrentCell(0, 0);
    QTest::mouseClick(w.ToolButton14, Qt::LeftButton);
    w.noteEditor()->setText(u"兑换毛巾两条"_s);
    QTest::mouseClick(w.ToolButton16, Qt::LeftButton);
    w.dxDBGrid1->setCurrentCell(1, 0);
    QTest::mouseClick(w.ToolButton14, Qt::LeftButton);
    w.noteEditor()->setText(u"不要的"_s);
    QTest::mouseClick(w.ToolButton17, Qt::LeftButton);
    QVERIFY(!w.isEditing());
    QVERIFY(w.ToolButton15->isEnabled());

    // Delete the second without a question.
    w.dxDBGrid1->setCurrentCell(1, 0);
    QTest::mouseClick(w.ToolButton15, Qt::LeftButton);
    QVERIFY(m_prompter.messages().isEmpty());
    QStringList stored;
    for (const auto &n : PointsNotes(db()).list())
        stored << n.text;
    // Only the changed first note is left in the table.
    QCOMPARE(stored, QStringList{u"兑换毛巾两条"_s});

    // A pending change goes with "取消编辑".
    QTest::mouseClick(w.ToolButton13, Qt::LeftButton);
    // Leaving edit mode while an add is pending drops the add, so the table still holds one note.
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    QVERIFY(w.Panel2->isHidden());
    QCOMPARE(w.BitBtn1->text(), u"编辑(&E)"_s);
    QCOMPARE(w.dxDBGrid1->rowCount(), 1);
    QCOMPARE(PointsNotes(db()).list().size(), size_t(1));
}

void TestPointsWindows::notesOnAnEmptyList()
{
    Tmarkintroldlg w(context());
    WindowTesting::showAndWait(&w);
    // On an empty list, change and delete each give their own message and do nothing. Choosing
    // (BitBtn2) then leaves no chosen note.
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    QTest::mouseClick(w.ToolButton14, Qt::LeftButton);
    QTest::mouseClick(w.ToolButton15, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), (QStringList{u"数据为空,没有可以修改的对象!"_s, u"数据为空,没有可以删除的对象!"_s}));
    QTest::mouseClick(w.BitBtn2, Qt::LeftButton);
    QVERIFY(!w.chosenNote());
}

void TestPointsWindows::noteNotSaved()
{
    db().write(u"insert into 兑换说明 (兑换说明) values ('兑换毛巾一条')"_s);
    Tmarkintroldlg w(context());
    WindowTesting::showAndWait(&w);
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    QTest::mouseClick(w.ToolButton14, Qt::LeftButton);
    w.noteEditor()->setText(u"兑换毛巾两条"_s);
    // The save's first statement fails. The window reports the error, stops editing, and both the
    // grid and the table keep the old text.
    context().ADOConnection1().failAtStatement(1);
    QTest::mouseClick(w.ToolButton16, Qt::LeftButton);
    context().ADOConnection1().failAtStatement(0);
    QCOMPARE(m_prompter.texts(), QStringList{u"操作有误!"_s});
    // The change is given up.
    QVERIFY(!w.isEditing());
    QCOMPARE(w.dxDBGrid1->item(0, 0)->text(), u"兑换毛巾一条"_s);
    QCOMPARE(PointsNotes(db()).list().front().text, u"兑换毛巾一条"_s);
}

// ---- Redemption list -----------------------------------------------------------------------------

void TestPointsWindows::redemptionList()
{
    addRedemption(u"2026-12-01"_s, u"00001"_s, u"张三"_s, 30, u"兑换毛巾一条"_s);
    addRedemption(u"2026-12-05"_s, u"00002"_s, u"李四"_s, 20, u"兑换饮料一瓶"_s);
    // The list is built without being shown. Rows come newest first, and the footer counts 2 rows
    // and 30 + 20 = 50 points.
    Tc_mark_listdlg w(context());
    QCOMPARE(w.windowTitle(), u"积分兑换记录"_s);
    QVERIFY(w.findChild<RecordGrid *>(u"dxDBGrid1"_s));
    QCOMPARE(column(w, u"会员编号"_s), (QStringList{u"00002"_s, u"00001"_s})); // newest first
    QCOMPARE(w.Footer->text(), u"数量总计：2条        积分总计：50"_s);
    QStringList captions;
    for (const char *name : {"ToolButton2", "ToolButton5", "ToolButton6", "ToolButton1", "ToolButton7", "ToolButton8",
                             "ToolButton9", "ToolButton10", "ToolButton11"})
        captions << w.command(QString::fromLatin1(name))->text();
    QCOMPARE(captions,
             (QStringList{u"积分兑换"_s, u"查找"_s, u"刷新"_s, u"删除"_s, u"第一条"_s, u"上一条"_s, u"下一条"_s,
                          u"最后一条"_s, u"退出"_s}));

    // A click shows the member of the row.
    w.grid()->moveTo(1);
    // A row click fills the member labels from the member table.
    Q_EMIT w.grid()->clicked(w.grid()->currentIndex());
    QCOMPARE(w.Label2->text(), u"张三"_s);
    QCOMPARE(w.Label4->text(), u"男"_s);
    QCOMPARE(w.Label6->text(), u"金卡"_s);
    QCOMPARE(w.Label8->text(), u"139000000001"_s);
    QCOMPARE(w.Label10->text(), u"00001@example.com"_s);
    // A member no longer there leaves them.
    db().write(u"delete from 顾客信息 where 顾客编号 = '00002'"_s);
    w.grid()->moveTo(0);
    Q_EMIT w.grid()->clicked(w.grid()->currentIndex());
    QCOMPARE(w.Label2->text(), u"张三"_s);

    // "积分兑换" opens the redemption; the list is not reloaded afterwards.
    bool seen = false;
    // ToolButton2 opens the redemption modally. A row added while it is open appears only after
    // ToolButton6 reloads the list, taking it from 2 to 3 rows.
    onModal(
        this,
        [](QWidget *m) {
            QVERIFY(qobject_cast<Tchangemarkdlg *>(m));
            m->close();
        },
        &seen);
    addRedemption(u"2026-12-06"_s, u"00001"_s, u"张三"_s, 5, u"兑换"_s);
    QTest::mouseClick(w.command(u"ToolButton2"_s), Qt::LeftButton);
    QVERIFY(seen);
    QCOMPARE(w.rowCount(), 2);
    QTest::mouseClick(w.command(u"ToolButton6"_s), Qt::LeftButton);
    QCOMPARE(w.rowCount(), 3);
}

void TestPointsWindows::redemptionDeletedAfterAQuestion()
{
    addRedemption(u"2026-12-01"_s, u"00001"_s, u"张三"_s, 30, u"兑换毛巾一条"_s);
    addRedemption(u"2026-12-03"_s, u"00001"_s, u"张三"_s, 10, u"兑换饮料"_s);
    addRedemption(u"2026-12-05"_s, u"00002"_s, u"李四"_s, 20, u"兑换饮料一瓶"_s);
    Tc_mark_listdlg w(context());
    // Answering No keeps all 3 rows, newest first.
    m_prompter.answer(Prompter::No);
    QTest::mouseClick(w.command(u"ToolButton1"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"您确认要删除此记录？"_s});
    QCOMPARE(w.rowCount(), 3);
    QCOMPARE(column(w, u"使用积分"_s), (QStringList{u"20"_s, u"10"_s, u"30"_s}));

    m_prompter.clear();
    // Yes deletes the current row (20 points of 00002). The reloaded list then runs oldest first,
    // 30 then 10, with a footer of 40, and member 00002 is unchanged.
    m_prompter.answer(Prompter::Yes);
    QTest::mouseClick(w.command(u"ToolButton1"_s), Qt::LeftButton);
    // Gone, and the list now oldest first; the member keeps the points as they are.
    QCOMPARE(column(w, u"使用积分"_s), (QStringList{u"30"_s, u"10"_s}));
    QCOMPARE(pointsOf(u"00002"_s), u"0/0/0"_s);
    QCOMPARE(w.Footer->text(), u"数量总计：2条        积分总计：40"_s);
}

void TestPointsWindows::redemptionDeleteOnEmptyList()
{
    // On an empty list the navigation button is disabled, delete gives its message, and the footer
    // shows zeros.
    Tc_mark_listdlg w(context());
    QVERIFY(!w.command(u"ToolButton7"_s)->isEnabled());
    QTest::mouseClick(w.command(u"ToolButton1"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"数据为空，没有可以删除的对象！"_s});
    QCOMPARE(w.Footer->text(), u"数量总计：0条        积分总计：0"_s);
}

void TestPointsWindows::redemptionFinder_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QStringList>("points");
    QTest::addColumn<QStringList>("texts");
    // Four redemptions: 30, 10 (note 兑换饮料), 20 (兑换饮料一瓶) and 5 (兑换毛巾), on increasing days. Member
    // 00001 within a range that excludes the first row finds 5 and 10, newest first. A range from
    // the first row's day to the third's includes both ends. The note part 饮料 matches two rows,
    // and an unknown member finds nothing.
    QTest::newRow("member and days") << u"00001"_s << u"2026-12-02"_s << u"2026-12-10"_s << QString()
                                     << QStringList{u"5"_s, u"10"_s} << QStringList();
    QTest::newRow("days include both ends") << QString() << u"2026-12-01"_s << u"2026-12-05"_s << QString()
                                            << QStringList{u"20"_s, u"10"_s, u"30"_s} << QStringList();
    QTest::newRow("note") << QString() << QString() << QString() << u"饮料"_s << QStringList{u"20"_s, u"10"_s}
                          << QStringList();
    QTest::newRow("nothing found") << u"00009"_s << QString() << QString() << QString() << QStringList()
                                   << QStringList{u"库中不存在符合查询条件的信息！"_s};
}

void TestPointsWindows::redemptionFinder()
{
    QFETCH(QString, number);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, note);
    QFETCH(QStringList, points);
    QFETCH(QStringList, texts);
    addRedemption(u"2026-12-01"_s, u"00001"_s, u"张三"_s, 30, u"兑换毛巾一条"_s);
    addRedemption(u"2026-12-03"_s, u"00001"_s, u"张三"_s, 10, u"兑换饮料"_s);
    addRedemption(u"2026-12-05"_s, u"00002"_s, u"李四"_s, 20, u"兑换饮料一瓶"_s);
    addRedemption(u"2026-12-08"_s, u"00001"_s, u"张三"_s, 5, u"兑换毛巾"_s);
    Tc_mark_listdlg w(context());
    bool seen = false;
    onModal(
        this,
        [&](QWidget *m) {
            auto *f = qobject_cast<Tc_mark_fdlg *>(m);
            QVERIFY(f);
            QCOMPARE(f->windowTitle(), u"积分兑换查询"_s);
            f->findChild<QLineEdit *>(u"Edit1"_s)->setText(number);
            // Dates are set only when given, so the other rows search by number or note alone.
            if (!from.isEmpty()) {
                f->findChild<QDateEdit *>(u"dxDateEdit1"_s)->setDate(QDate::fromString(from, Qt::ISODate));
                f->findChild<QDateEdit *>(u"dxDateEdit2"_s)->setDate(QDate::fromString(to, Qt::ISODate));
            }
            f->findChild<QComboBox *>(u"ComboBox2"_s)->setEditText(note);
            QTest::mouseClick(f->findButton, Qt::LeftButton);
            QVERIFY(!f->isVisible()); // closes in both cases
        },
        &seen);
    QTest::mouseClick(w.command(u"ToolButton5"_s), Qt::LeftButton);
    QVERIFY(seen);
    QCOMPARE(m_prompter.texts(), texts);
    QCOMPARE(column(w, u"使用积分"_s), points);
}

void TestPointsWindows::redemptionFinderWithoutConditions()
{
    addRedemption(u"2026-12-01"_s, u"00001"_s, u"张三"_s, 30, u"兑换毛巾一条"_s);
    db().write(u"insert into 兑换说明 (兑换说明) values ('兑换毛巾一条')"_s);
    Tc_mark_listdlg w(context());
    // Built straight on the list without the button. Its note box is filled from the 兑换说明 table,
    // which holds one preset, and ComboBox1 starts empty.
    Tc_mark_fdlg f(w);
    QCOMPARE(f.findChild<QComboBox *>(u"ComboBox2"_s)->count(), 1);
    QCOMPARE(f.findChild<QComboBox *>(u"ComboBox1"_s)->count(), 0);
    f.show();
    // With no conditions the finder asks for one and stays open.
    QTest::mouseClick(f.findButton, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"请您输入查询条件！"_s});
    QVERIFY(f.isVisible());
    QCOMPARE(w.rowCount(), 0);
}

// ---- Points records ------------------------------------------------------------------------------

void TestPointsWindows::pointsRecords()
{
    // Rows come newest first. The footer sums 95.6 + 1200 = 1,295.60 yuan and 9 + 12 = 21 points,
    // and the grid shows the amount column in currency form.
    addRecord(u"2026-12-01"_s, u"00001"_s, u"张三"_s, u"消费获赠"_s, u"95.6"_s, 9);
    addRecord(u"2026-12-05"_s, u"00002"_s, u"李四"_s, u"推荐人获赠"_s, u"1200"_s, 12);
    Tmarkrecorddlg w(context());
    QCOMPARE(w.windowTitle(), u"积分记录"_s);
    auto *grid = w.findChild<RecordGrid *>(u"DBGridEh1"_s);
    QVERIFY(grid);
    QCOMPARE(column(w, u"顾客编号"_s), (QStringList{u"00002"_s, u"00001"_s}));
    QCOMPARE(w.Footer->text(), u"合计:2条记录        对应金额 ￥1,295.60        获得积分 21"_s);
    const int amount = w.model()->fieldIndex(u"对应金额"_s);
    QCOMPARE(grid->model()->index(0, amount).data().toString(), u"￥1,200.00"_s);
    QStringList captions;
    for (const char *name : {"ToolButton1", "ToolButton2", "ToolButton8", "ToolButton4", "ToolButton5", "ToolButton7"})
        captions << w.command(QString::fromLatin1(name))->text();
    QCOMPARE(captions, (QStringList{u"查询"_s, u"显示全部"_s, u"删除"_s, u"Excel导出"_s, u"打印报表"_s, u"退出"_s}));
}

void TestPointsWindows::pointsRecordDeleted()
{
    addRecord(u"2026-12-01"_s, u"00001"_s, u"张三"_s, u"消费获赠"_s, u"95.6"_s, 9);
    {
        // The window is made while one row exists, then the rows are deleted under it. refresh()
        // makes it see the empty table, so delete reports that there is nothing to delete.
        Tmarkrecorddlg empty(context());
        m_prompter.clear();
        db().write(u"delete from 积分记录"_s);
        empty.refresh();
        QTest::mouseClick(empty.command(u"ToolButton8"_s), Qt::LeftButton);
        QCOMPARE(m_prompter.texts(), QStringList{u"数据为空，没有可以删除的对象！"_s});
        m_prompter.clear();
    }
    addRecord(u"2026-12-01"_s, u"00001"_s, u"张三"_s, u"消费获赠"_s, u"95.6"_s, 9);
    Tmarkrecorddlg w(context());
    // Yes deletes the record, and the member's points stay at 150/100/50.
    m_prompter.answer(Prompter::Yes);
    QTest::mouseClick(w.command(u"ToolButton8"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"您确信要删除次条记录吗？"_s});
    QCOMPARE(w.rowCount(), 0);
    QCOMPARE(db().scalar(u"select count(*) from 积分记录"_s).toInt(), 0);
    QCOMPARE(pointsOf(u"00001"_s), u"150/100/50"_s);
}

void TestPointsWindows::pointsRecordFinder()
{
    addRecord(u"2026-12-01"_s, u"00001"_s, u"张三"_s, u"消费获赠"_s, u"95.6"_s, 9);
    addRecord(u"2026-12-03"_s, u"00001"_s, u"张三"_s, u"充值获赠"_s, u"500"_s, 50);
    addRecord(u"2026-12-05"_s, u"00002"_s, u"李四"_s, u"消费获赠"_s, u"1200"_s, 12);
    Tmarkrecorddlg w(context());
    bool seen = false;
    onModal(
        this,
        [&](QWidget *m) {
            auto *f = qobject_cast<Tmarrecordfinddlg *>(m);
            QVERIFY(f);
            QCOMPARE(f->windowTitle(), u"积分记录查询"_s);
            // The source containing 消费, within the first to the fifth day, matches the 9-point and
            // 12-point rows, newest first. ToolButton2 then shows all 3 again.
            f->findChild<QLineEdit *>(u"Edit3"_s)->setText(u"消费"_s);
            f->findChild<QDateEdit *>(u"dxDateEdit1"_s)->setDate(QDate(2026, 12, 1));
            f->findChild<QDateEdit *>(u"dxDateEdit2"_s)->setDate(QDate(2026, 12, 5));
            QTest::mouseClick(f->findButton, Qt::LeftButton);
            QVERIFY(!f->isVisible());
        },
        &seen);
    QTest::mouseClick(w.command(u"ToolButton1"_s), Qt::LeftButton);
    QVERIFY(seen);
    QVERIFY(m_prompter.messages().isEmpty());
    QCOMPARE(column(w, u"获得积分"_s), (QStringList{u"12"_s, u"9"_s}));
    QTest::mouseClick(w.command(u"ToolButton2"_s), Qt::LeftButton);
    QCOMPARE(w.rowCount(), 3);
}

void TestPointsWindows::pointsRecordFinderFindsNothing()
{
    addRecord(u"2026-12-01"_s, u"00001"_s, u"张三"_s, u"消费获赠"_s, u"95.6"_s, 9);
    Tmarkrecorddlg w(context());
    // Searching for the name 王五 finds nothing. The message has the caption 提示, the finder stays
    // open and the list has no rows. After clearButton empties the fields, finding again asks for
    // a condition.
    Tmarrecordfinddlg f(w);
    f.show();
    f.findChild<QLineEdit *>(u"Edit6"_s)->setText(u"王五"_s);
    QTest::mouseClick(f.findButton, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"库中不存在符合查询条件的信息！"_s});
    QCOMPARE(m_prompter.messages().front().caption, u"提示"_s);
    QVERIFY(f.isVisible()); // stays open for another try
    QCOMPARE(w.rowCount(), 0);
    m_prompter.clear();
    QTest::mouseClick(f.clearButton, Qt::LeftButton);
    QTest::mouseClick(f.findButton, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"请您输入查询条件！"_s});
}

void TestPointsWindows::pointsRecordReport()
{
    addRecord(u"2026-12-01"_s, u"00001"_s, u"张三"_s, u"消费获赠"_s, u"95.6"_s, 9);
    Tmarkrecorddlg w(context());
    QStringList lines;
    // Captures the report instead of showing it. The check reads the title, the column captions,
    // the single row with its amount formatted as 95.60, the first page's footer, and the
    // print-time line.
    w.setReportViewer([&](ReportDocument &doc) {
        lines << doc.definition().title;
        for (const ReportColumn &c : doc.definition().columns)
            lines << c.caption;
        lines << doc.cells(doc.rows().front()).join(u'|');
        lines << doc.footerText(1);
        QVERIFY(doc.toPlainText().contains(u"打印时间："_s));
    });
    QTest::mouseClick(w.command(u"ToolButton5"_s), Qt::LeftButton);
    QCOMPARE(lines,
             (QStringList{u"积分记录"_s, u"日期"_s, u"顾客编号"_s, u"顾客类型"_s, u"顾客姓名"_s, u"积分来源"_s,
                          u"消费单"_s, u"对应金额"_s, u"获得积分"_s,
                          u"2026-12-01|00001|金卡|张三|消费获赠|000001|95.60|9"_s, u"第1页"_s}));
}

// ---- Menus and looks ------------------------------------------------------------------------------

void TestPointsWindows::menuEntriesOpenTheWindows()
{
    // Both registries are filled into one. Each expected entry must exist and have an open action,
    // and its right must match; the two report entries need none.
    MenuRegistry r;
    registerCustomerMenus(r);
    registerReportMenus(r);
    QHash<QString, const MenuEntry *> byName;
    for (const MenuEntry &e : r.entries())
        byName.insert(e.name, &e);
    const QList<std::pair<QString, QString>> expected
        = {{u"N87"_s, u"顾客积分设置"_s},     {u"N66"_s, u"顾客积分设置"_s},  {u"N32"_s, u"积分兑换"_s},
           {u"ToolButton9"_s, u"积分兑换"_s}, {u"N17_积分记录"_s, QString()}, {u"N17_积分兑换"_s, QString()}};
    for (const auto &[name, right] : expected) {
        QVERIFY2(byName.contains(name), qPrintable(name));
        QVERIFY2(bool(byName.value(name)->open), qPrintable(name));
        QCOMPARE(byName.value(name)->right, right);
    }
    // Their neighbours stay where they were.
    QCOMPARE(byName.value(u"N17_积分记录"_s)->position, 18);
    QCOMPARE(byName.value(u"N17_积分兑换"_s)->position, 19);
    QCOMPARE(byName.value(u"N17_翻台统计"_s)->position, 20);
}

void TestPointsWindows::lookOfTheWindows()
{
    // Each window is grabbed into the screenshot folder after being shown.
    LUNET_SCREENSHOT_FOLDER(folder);
    addRedemption(u"2026-12-01"_s, u"00001"_s, u"张三"_s, 30, u"兑换毛巾一条"_s);
    addRecord(u"2026-12-01"_s, u"00001"_s, u"张三"_s, u"消费获赠"_s, u"95.6"_s, 9);
    db().write(u"insert into 兑换说明 (兑换说明) values ('兑换毛巾一条')"_s);
    // showAndWait before grab, so the image holds the laid-out window.
    auto save = [&](QWidget &w, const QString &name) {
        WindowTesting::showAndWait(&w);
        QVERIFY(w.grab().save(folder + u'/' + name + u".png"_s));
    };
    Tjifenshezhidlg rule(context());
    save(rule, u"jifenshezhidlg"_s);
    Tchangemarkdlg redemption(context());
    WindowTesting::showAndWait(&redemption);
    lookUp(redemption);
    // The redemption is captured with a member looked up and the inputs filled.
    redemption.Edit2->setText(u"30"_s);
    redemption.dxMemo1->setPlainText(u"兑换毛巾一条"_s);
    save(redemption, u"changemarkdlg"_s);
    Tmarkintroldlg notes(context());
    save(notes, u"markintroldlg"_s);
    QTest::mouseClick(notes.BitBtn1, Qt::LeftButton);
    save(notes, u"markintroldlg-edit"_s);
    Tc_mark_listdlg list(context());
    // A normal window state and a fixed size of 1000 by 500 keep the list images independent of
    // the screen.
    list.setWindowState(Qt::WindowNoState);
    list.resize(1000, 500);
    save(list, u"c_mark_listdlg"_s);
    Tc_mark_fdlg finder(list);
    save(finder, u"c_mark_fdlg"_s);
    Tmarkrecorddlg records(context());
    records.setWindowState(Qt::WindowNoState);
    records.resize(1000, 500);
    save(records, u"markrecorddlg"_s);
    Tmarrecordfinddlg recordFinder(records);
    save(recordFinder, u"marrecordfinddlg"_s);
}

LUNET_DB_TEST_MAIN(TestPointsWindows)
#include "tst_pointswindows.moc"
