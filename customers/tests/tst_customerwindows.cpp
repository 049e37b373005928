/*
 * Tests the customer-type editor, the upgrade reminder, the visit list with its entry and finder
 * windows, and the birthday reminder against a database set up by a fresh fixture for each test.
 * Helpers insert rows with plain SQL, then each test clicks buttons and reads both the widgets and
 * the database to check the result. A scripted prompter records every message box and gives
 * pre-set answers to questions and save-file dialogs. A fake clock fixed at 30 May 2024 10:00
 * makes the birthday windows deterministic. Modal windows are handled by registering an onModal
 * callback before the click that opens them, and the callback must close the window so that the
 * click returns.
 */
#include "Cgradedlg.h"
#include "CustomerTypes.h"
#include "FakeClock.h"
#include "FakeDesktop.h"
#include "FinderWindow.h"
#include "RecordGrid.h"
#include "RecordListModel.h"
#include "ScriptedPrompter.h"
#include "TestData.h"
#include "UpTypedlg.h"
#include "Visitadlg.h"
#include "Visitdlg.h"
#include "Warningbirthdlg.h"
#include "WindowFixture.h"
#include "WindowTesting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace Qt::StringLiterals;
using WindowTesting::onModal;

// The customer type editor, the upgrade reminder, the visit windows and the birthday reminder, driven
// as a manager would.
class TestCustomerWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls init before each test function and cleanup after it, so every test starts on a
    // fresh fixture; each _data slot supplies rows to the test of the same name.
    void init();
    void cleanup();

    void typeAddedWithRange();
    void typeRefused_data();
    void typeRefused();
    void rangeBoxFollowsTheTick();
    void typeModifiedTakesItsRangeAndRenamesCustomers();
    void typeDuplicate();
    void typeDelete_data();
    void typeDelete();
    void typeEmptyList();

    void upgradeReminderWhenNobodyIsDue_data();
    void upgradeReminderWhenNobodyIsDue();
    void upgradeReminderUpgradesTicked();
    void upgradeReminderNeedsATick();
    void upgradeReminderReport();
    void upgradeReminderExport();

    void visitListNewestFirst();
    void visitAddedThenNext();
    void visitRefused_data();
    void visitRefused();
    void visitModifiedKeepsFemale();
    void visitDeleteAsks();
    void visitEmptyList();
    void visitFinder();

    void birthdayReminder_data();
    void birthdayReminder();
    void birthdayReportBlocks();

    void lookOfTheWindows();

private:
    // Goes through the fixture's current context, so after restart it returns the new fixture's
    // connection.
    Database &db() { return m_win->context().ADOConnection1(); }
    // Inserts a type with rate 9, which typeModifiedTakesItsRangeAndRenamesCustomers relies on
    // when it checks the stored rate after a cancel.
    void addType(const QString &name, bool ranged, int lower, int upper);
    // Builds the name and phone from the number, e.g. "00001" gives "顾客00001" and "13900001", and
    // always stores a savings amount of 12.5. An invalid born date stores a typed NULL birthday.
    void addMember(const QString &number, const QString &type, int points, const QDate &born = {},
                   const QString &sex = u"男"_s);
    QString typeOf(const QString &number);
    // Every visit gets the date 1 May 2024 and the opinion '好', so the time alone decides which
    // visit is newer.
    void addVisit(const QString &customer, const QString &sex, const QString &time);
    // The lower and upper limits are used only when ranged is true, because the limit boxes stay
    // disabled while the box is unticked.
    void fillType(Tcgradedlg &w, const QString &name, const QString &rate, bool ranged, const QString &lower = {},
                  const QString &upper = {});
    void restart(const QString &settings);

    ScriptedPrompter m_prompter;
    // The birthday rows depend on this date: 30 May plus 3 days is 2 June.
    FakeClock m_clock{QDateTime(QDate(2024, 5, 30), QTime(10, 0))};
    // Held by pointer so that restart can replace the whole fixture with one started from
    // different settings.
    std::unique_ptr<WindowFixture> m_win;
};

void TestCustomerWindows::init()
{
    // No settings text is passed, so the windows run with their defaults until a test calls
    // restart.
    m_win = std::make_unique<WindowFixture>();
    QVERIFY(m_win->start(m_prompter, QString(), m_clock));
}

void TestCustomerWindows::cleanup()
{
    m_win.reset();
}

// Used by the birthday tests and the screenshot test, which need a WARNDATE value; the old fixture
// is destroyed when the pointer is reassigned.
void TestCustomerWindows::restart(const QString &settings)
{
    m_win = std::make_unique<WindowFixture>();
    QVERIFY(m_win->start(m_prompter, settings, m_clock));
}

void TestCustomerWindows::addType(const QString &name, bool ranged, int lower, int upper)
{
    db().exec(u"insert into 顾客类型 (类型, 折率, 启用, 积分下限, 积分上限) values (?, 9, ?, ?, ?)"_s,
              {name, ranged, lower, upper});
}

void TestCustomerWindows::addMember(const QString &number, const QString &type, int points, const QDate &born,
                                    const QString &sex)
{
    // A QVariant holding a null QDate is passed instead of an empty QVariant, so the birthday
    // parameter keeps a date type even when it is NULL.
    db().exec(
        u"insert into 顾客信息 (顾客编号, 顾客名, 性别, 类型, 联系电话, 积分, 生日, 储蓄金额) values (?, ?, ?, ?, ?, ?, ?, 12.5)"_s,
        {number, QString(u"顾客"_s + number), sex, type, QString(u"139"_s + number), points,
         born.isValid() ? QVariant(born) : QVariant(QMetaType(QMetaType::QDate))});
}

QString TestCustomerWindows::typeOf(const QString &number)
{
    return db().scalar(u"select 类型 from 顾客信息 where 顾客编号 = ?"_s, {number}).toString();
}

void TestCustomerWindows::addVisit(const QString &customer, const QString &sex, const QString &time)
{
    db().exec(u"insert into 客户回访 (客户名, 性别, 回访日期, 回访时间, 客户意见) values (?, ?, ?, ?, '好')"_s,
              {customer, sex, QDate(2024, 5, 1), time});
}

void TestCustomerWindows::fillType(Tcgradedlg &w, const QString &name, const QString &rate, bool ranged,
                                   const QString &lower, const QString &upper)
{
    w.DBEdit1->setText(name);
    w.DBEdit2->setText(rate);
    // The box is clicked rather than set, so its toggle handler runs and enables or clears the
    // limit boxes, and it is clicked only when the current state differs, because click toggles.
    if (w.CheckBox1->isChecked() != ranged)
        w.CheckBox1->click();
    if (ranged) {
        w.DBEdit3->setText(lower);
        w.DBEdit4->setText(upper);
    }
}

// ToolButton1 starts a new record and ToolButton5 saves it; the editor is read-only until a button
// puts it into editing.
void TestCustomerWindows::typeAddedWithRange()
{
    Tcgradedlg w(m_win->services());
    QCOMPARE(w.windowTitle(), u"顾客类型设置"_s);
    QVERIFY(!w.DBEdit1->isEnabled());
    QTest::mouseClick(w.ToolButton1, Qt::LeftButton);
    QCOMPARE(w.focusWidget(), static_cast<QWidget *>(w.DBEdit1));
    QVERIFY(!w.CheckBox1->isChecked());
    QVERIFY(!w.DBEdit3->isEnabled());
    // Before the box is ticked, the lower-limit box is disabled and already shows "0".
    QCOMPARE(w.DBEdit3->text(), u"0"_s);
    fillType(w, u"金卡"_s, u"8.5"_s, true, u"100"_s, u"499"_s);
    QTest::mouseClick(w.ToolButton5, Qt::LeftButton);
    // An empty prompter log means the save was accepted without any message.
    QVERIFY(m_prompter.messages().isEmpty());
    QVERIFY(!w.isEditing());
    QCOMPARE(w.rowCount(), 1);
    const auto rows = db().rows(u"select 类型, 折率, 启用, 积分下限, 积分上限 from 顾客类型"_s);
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].value(0).toString(), u"金卡"_s);
    QCOMPARE(rows[0].value(1).toDouble(), 8.5);
    QVERIFY(rows[0].value(2).toBool());
    QCOMPARE(rows[0].value(3).toInt(), 100);
    QCOMPARE(rows[0].value(4).toInt(), 499);
    // The grid reads the rate as "折".
    const int rate = w.model()->fieldIndex(u"折率"_s);
    // Formats the stored value 8.5 through the rate column's delegate to check the suffix shown in
    // the grid.
    QCOMPARE(static_cast<QStyledItemDelegate *>(w.grid()->itemDelegateForColumn(rate))
                 ->displayText(w.model()->index(0, rate).data(), QLocale()),
             u"8.5折"_s);
}

void TestCustomerWindows::typeRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<bool>("ranged");
    QTest::addColumn<QString>("lower");
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("focus");
    // One message covers both ends of the 1-10 rate range, so the 0.5 and 10.5 rows expect the
    // same text.
    const QString rateWrong = u"您输入的折率有误！正确的折率应该在1-10之间！请您重新输入！"_s;
    QTest::newRow("no name") << u""_s << u"9"_s << false << QString() << QString() << u"类型不能为空请您填写！"_s
                             << u"DBEdit1"_s;
    QTest::newRow("no rate") << u"金卡"_s << u""_s << false << QString() << QString() << u"享受折率不能为空请您填写！"_s
                             << u"DBEdit2"_s;
    QTest::newRow("rate 0.5") << u"金卡"_s << u"0.5"_s << false << QString() << QString() << rateWrong << u"DBEdit2"_s;
    QTest::newRow("rate 10.5") << u"金卡"_s << u"10.5"_s << false << QString() << QString() << rateWrong
                               << u"DBEdit2"_s;
    // Lower 500 against upper 100 is refused, and focus moves to the lower-limit box rather than
    // the upper one.
    QTest::newRow("lower 500 upper 100") << u"金卡"_s << u"9"_s << true << u"500"_s << u"100"_s
                                         << u"积分下限值不能大于积分上限值！请您重新输入！"_s << u"DBEdit3"_s;
}

void TestCustomerWindows::typeRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, rate);
    QFETCH(bool, ranged);
    QFETCH(QString, lower);
    QFETCH(QString, upper);
    QFETCH(QString, text);
    QFETCH(QString, focus);
    Tcgradedlg w(m_win->services());
    w.show();
    QTest::mouseClick(w.ToolButton1, Qt::LeftButton);
    fillType(w, name, rate, ranged, lower, upper);
    QTest::mouseClick(w.ToolButton5, Qt::LeftButton);
    // Exactly one message is expected: validation stops at the first failing field.
    QCOMPARE(m_prompter.texts(), QStringList{text});
    QCOMPARE(m_prompter.messages().front().caption, u"提示"_s);
    QVERIFY(w.isEditing());
    // focusWidget can be null, so a missing focus compares as an empty name rather than
    // dereferencing null.
    QCOMPARE(w.focusWidget() ? w.focusWidget()->objectName() : QString(), focus);
    // The editor stays in editing and nothing is written, so the user can correct the field in
    // place.
    QCOMPARE(db().scalar(u"select count(*) from 顾客类型"_s).toInt(), 0);
}

void TestCustomerWindows::rangeBoxFollowsTheTick()
{
    Tcgradedlg w(m_win->services());
    w.show();
    QTest::mouseClick(w.ToolButton1, Qt::LeftButton);
    // Ticking enables both limit boxes and moves focus to the lower limit.
    w.CheckBox1->click();
    QVERIFY(w.DBEdit3->isEnabled());
    QVERIFY(w.DBEdit4->isEnabled());
    QCOMPARE(w.focusWidget(), static_cast<QWidget *>(w.DBEdit3));
    w.DBEdit3->setText(u"100"_s);
    w.DBEdit4->setText(u"200"_s);
    // Unticking disables the boxes again and resets both limits to "0", discarding 100 and 200.
    w.CheckBox1->click();
    QVERIFY(!w.DBEdit3->isEnabled());
    QCOMPARE(w.DBEdit3->text(), u"0"_s);
    QCOMPARE(w.DBEdit4->text(), u"0"_s);
    // Saved unticked: no range, both limits 0.
    w.DBEdit1->setText(u"普通"_s);
    w.DBEdit2->setText(u"10"_s);
    QTest::mouseClick(w.ToolButton5, Qt::LeftButton);
    QVERIFY(m_prompter.messages().isEmpty());
    const auto rows = db().rows(u"select 启用, 积分下限, 积分上限 from 顾客类型"_s);
    QVERIFY(!rows.at(0).value(0).toBool());
    QCOMPARE(rows.at(0).value(1).toInt(), 0);
    QCOMPARE(rows.at(0).value(2).toInt(), 0);
    // Nine digits at most: past 99999999 the box takes no further key.
    QCOMPARE(w.DBEdit3->maxLength(), 9);
}

void TestCustomerWindows::typeModifiedTakesItsRangeAndRenamesCustomers()
{
    // Type A is stored with its range enabled (0-99), so starting a modify must tick the box and
    // load both limits.
    addType(u"A"_s, true, 0, 99);
    addMember(u"00001"_s, u"A"_s, 10);
    Tcgradedlg w(m_win->services());
    QVERIFY(!w.CheckBox1->isChecked());
    QTest::mouseClick(w.ToolButton2, Qt::LeftButton);
    QVERIFY(w.CheckBox1->isChecked());
    QVERIFY(w.DBEdit3->isEnabled());
    QCOMPARE(w.DBEdit1->text(), u"A"_s);
    QCOMPARE(w.DBEdit4->text(), u"99"_s);
    w.DBEdit1->setText(u"普通会员"_s);
    // Saving a new type name also rewrites the 类型 column of customers who held the old name, as
    // typeOf shows for 00001.
    QTest::mouseClick(w.ToolButton5, Qt::LeftButton);
    QVERIFY(m_prompter.messages().isEmpty());
    QCOMPARE(typeOf(u"00001"_s), u"普通会员"_s);
    // "取消" unticks the box and leaves the row as stored.
    QTest::mouseClick(w.ToolButton2, Qt::LeftButton);
    w.DBEdit2->setText(u"5"_s);
    // ToolButton6 is the cancel button; the rate typed as 5 is dropped and the stored rate stays
    // at the 9 written by addType.
    QTest::mouseClick(w.ToolButton6, Qt::LeftButton);
    QVERIFY(!w.CheckBox1->isChecked());
    QVERIFY(!w.isEditing());
    QCOMPARE(db().scalar(u"select 折率 from 顾客类型"_s).toDouble(), 9.0);
}

void TestCustomerWindows::typeDuplicate()
{
    addType(u"金卡"_s, false, 0, 0);
    Tcgradedlg w(m_win->services());
    w.show();
    QTest::mouseClick(w.ToolButton1, Qt::LeftButton);
    fillType(w, u"金卡"_s, u"9"_s, false);
    QTest::mouseClick(w.ToolButton5, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"您输入的信息库中已存在，请您重新录入！"_s});
    // A duplicate name is reported with the caption "错误", unlike the "提示" caption used for field
    // validation.
    QCOMPARE(m_prompter.messages().front().caption, u"错误"_s);
    QVERIFY(w.isEditing());
    QCOMPARE(db().scalar(u"select count(*) from 顾客类型"_s).toInt(), 1);
}

void TestCustomerWindows::typeDelete_data()
{
    QTest::addColumn<bool>("used");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("left");
    const QString question = u"您确实要删除此贵宾类型吗？"_s;
    // Each row gives the scripted answer to the delete question and the number of type rows
    // expected afterwards.
    QTest::newRow("OK deletes") << false << int(Prompter::Ok) << QStringList{question} << 0;
    QTest::newRow("Cancel keeps") << false << int(Prompter::Cancel) << QStringList{question} << 1;
    // When a customer uses the type, a different message is shown and the OK answer is never
    // consumed, so the row stays.
    QTest::newRow("a type in use stays") << true << int(Prompter::Ok)
                                         << QStringList{u"已有顾客属于此类型，不能删除！请先更改这些顾客的类型。"_s}
                                         << 1;
}

void TestCustomerWindows::typeDelete()
{
    QFETCH(bool, used);
    QFETCH(int, answer);
    QFETCH(QStringList, texts);
    QFETCH(int, left);
    addType(u"金卡"_s, false, 0, 0);
    if (used)
        addMember(u"00001"_s, u"金卡"_s, 0);
    Tcgradedlg w(m_win->services());
    // The answer is queued before the click because the question is asked while the click is being
    // handled.
    m_prompter.answer(Prompter::Button(answer));
    QTest::mouseClick(w.ToolButton3, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), texts);
    QCOMPARE(db().scalar(u"select count(*) from 顾客类型"_s).toInt(), left);
    QCOMPARE(w.rowCount(), left);
}

void TestCustomerWindows::typeEmptyList()
{
    Tcgradedlg w(m_win->services());
    // On an empty list, modify and delete each report a message and leave the editor out of
    // editing mode.
    QTest::mouseClick(w.ToolButton2, Qt::LeftButton);
    QTest::mouseClick(w.ToolButton3, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), (QStringList{u"记录为空,没有可以修改的对象！"_s, u"记录已经为空！"_s}));
    QVERIFY(!w.isEditing());
}

void TestCustomerWindows::upgradeReminderWhenNobodyIsDue_data()
{
    QTest::addColumn<bool>("showWhenNone");
    QTest::addColumn<QStringList>("texts");
    // When called from the menu (showWhenNone true), an empty result is reported; at start-up it
    // stays silent.
    QTest::newRow("menu") << true << QStringList{u"暂无可升级类型的顾客!"_s};
    QTest::newRow("start-up") << false << QStringList{};
}

void TestCustomerWindows::upgradeReminderWhenNobodyIsDue()
{
    QFETCH(bool, showWhenNone);
    QFETCH(QStringList, texts);
    addType(u"A"_s, true, 0, 99);
    addType(u"B"_s, true, 100, 499);
    // 50 points lies in A's range 0-99, but the member holds B; no one is listed, so a move to a
    // lower type is not offered.
    addMember(u"00001"_s, u"B"_s, 50);
    QWidget owner;
    CheckCustomerUpgrades(m_win->context(), &owner, showWhenNone);
    QCOMPARE(m_prompter.texts(), texts);
    // Only checked when a message is expected, since front() on an empty log would be invalid.
    if (showWhenNone)
        QCOMPARE(m_prompter.messages().front().caption, u"系统提示"_s);
    // UpTypedlg stays null: no reminder window was created because no one was due.
    QVERIFY(!UpTypedlg);
}

void TestCustomerWindows::upgradeReminderUpgradesTicked()
{
    addType(u"A"_s, true, 0, 99);
    addType(u"B"_s, true, 100, 499);
    addType(u"C"_s, true, 500, 999);
    // 120 points falls in B's range 100-499 and 600 falls in C's range 500-999, so the two rows
    // offer B and C.
    addMember(u"00001"_s, u"A"_s, 120);
    addMember(u"00002"_s, u"A"_s, 600);
    QWidget owner;
    bool seen = false;
    QStringList shown;
    // The callback runs when the reminder opens as a modal window; seen records that it ran, so
    // the test can tell a skipped callback from a passing one.
    onModal(
        this,
        [&](QWidget *w) {
            auto *dlg = qobject_cast<TUpTypedlg *>(w);
            QVERIFY(dlg);
            QCOMPARE(dlg->windowTitle(), u"顾客类型升级提醒"_s);
            QTreeWidget *list = dlg->ListView1;
            QCOMPARE(list->topLevelItemCount(), 2);
            // Header texts are collected one per column, and each data row is joined with '|' into
            // one entry.
            for (int c = 0; c < list->columnCount(); ++c)
                shown << list->headerItem()->text(c);
            for (int i = 0; i < 2; ++i) {
                QStringList row;
                for (int c = 0; c < list->columnCount(); ++c)
                    row << list->topLevelItem(i)->text(c);
                shown << row.join(u'|');
                QCOMPARE(list->topLevelItem(i)->checkState(0), Qt::Unchecked);
            }
            // Only the second row (00002) is ticked, so only that customer changes type; 00001
            // stays A despite being due.
            list->topLevelItem(1)->setCheckState(0, Qt::Checked);
            // BitBtn1 applies the ticked upgrades and closes the window, which lets
            // CheckCustomerUpgrades return.
            QTest::mouseClick(dlg->BitBtn1, Qt::LeftButton);
        },
        &seen);
    CheckCustomerUpgrades(m_win->context(), &owner, true);
    QVERIFY(seen);
    QCOMPARE(
        shown,
        (QStringList{u"升级|顾客编号"_s, u"顾客名"_s, u"性别"_s, u"联系电话"_s, u"当前所属类型"_s, u"可升级类型为"_s,
                     u"00001|顾客00001|男|13900001|A|B"_s, u"00002|顾客00002|男|13900002|A|C"_s}));
    QCOMPARE(m_prompter.texts(), QStringList{u"操作完成!"_s});
    QCOMPARE(typeOf(u"00001"_s), u"A"_s);
    QCOMPARE(typeOf(u"00002"_s), u"C"_s);
    // After the window closes, the UpTypedlg pointer is null again.
    QVERIFY(!UpTypedlg);
}

void TestCustomerWindows::upgradeReminderNeedsATick()
{
    addType(u"A"_s, true, 0, 99);
    addType(u"B"_s, true, 100, 499);
    addMember(u"00001"_s, u"A"_s, 120);
    QWidget owner;
    bool seen = false;
    onModal(
        this,
        [&](QWidget *w) {
            auto *dlg = qobject_cast<TUpTypedlg *>(w);
            QVERIFY(dlg);
            // Applying with no row ticked gives a warning and leaves the window open; BitBtn4 then
            // closes it unchanged.
            QTest::mouseClick(dlg->BitBtn1, Qt::LeftButton);
            QCOMPARE(m_prompter.texts(), QStringList{u"请在要更新的顾客信息前打钩!"_s});
            QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Warning);
            QVERIFY(dlg->isVisible());
            QTest::mouseClick(dlg->BitBtn4, Qt::LeftButton);
        },
        &seen);
    // showWhenNone is false here, yet the window still opens because a customer is due.
    CheckCustomerUpgrades(m_win->context(), &owner, false);
    QVERIFY(seen);
    QCOMPARE(typeOf(u"00001"_s), u"A"_s);
}

void TestCustomerWindows::upgradeReminderReport()
{
    addType(u"A"_s, true, 0, 99);
    addType(u"B"_s, true, 100, 499);
    addMember(u"00001"_s, u"A"_s, 120);
    TUpTypedlg dlg(m_win->context());
    // The window lives on the stack, so delete-on-close is turned off; otherwise closing it would
    // delete a stack object.
    dlg.setAttribute(Qt::WA_DeleteOnClose, false);
    // Loads the due rows the same way CheckCustomerUpgrades would, without going through the modal
    // flow.
    dlg.ado->load(db(), CustomerTypes::dueStatement(), CustomerTypes::dueValues());
    QStringList printed;
    // The viewer callback receives the built report in place of showing it, so its title,
    // first-page footer and rows can be read.
    dlg.setReportViewer([&](ReportDocument &doc) {
        printed << doc.definition().title << doc.footerText(1);
        for (const QSqlRecord &r : doc.rows())
            printed << doc.cells(r).join(u'|');
    });
    QTest::mouseClick(dlg.BitBtn2, Qt::LeftButton);
    QCOMPARE(printed, (QStringList{u"可升级类型的顾客列表"_s, u"第1页"_s, u"00001|顾客00001|男|13900001|A|B"_s}));
}

void TestCustomerWindows::upgradeReminderExport()
{
    addType(u"A"_s, true, 0, 99);
    addType(u"B"_s, true, 100, 499);
    addMember(u"00001"_s, u"A"_s, 120);
    FakeDesktop desktop;
    // The fake desktop records the paths the window asks to open, so the test can see that the
    // export opens the saved file.
    m_win->context().setDesktop(&desktop);
    TUpTypedlg dlg(m_win->context());
    dlg.setAttribute(Qt::WA_DeleteOnClose, false);
    dlg.ado->load(db(), CustomerTypes::dueStatement(), CustomerTypes::dueValues());
    const QString path = m_win->home().path() + u"/升级.xlsx"_s;
    // Queues the path the save-file dialog will return, placing the workbook under the fixture's
    // home directory.
    m_prompter.answerSaveFile(path);
    QTest::mouseClick(dlg.BitBtn3, Qt::LeftButton);
    QCOMPARE(desktop.opened, QStringList{path});
    const QString xml = TestData::sheetXml(path);
    // Each expected value must appear as a whole text cell in the sheet XML; the failure message
    // names the missing text.
    for (const QString &t : {u"顾客编号"_s, u"可升级类型为"_s, u"00001"_s, u"顾客00001"_s, u"B"_s})
        QVERIFY2(xml.contains(u"<t>"_s + t + u"</t>"_s), qPrintable(t));
}

void TestCustomerWindows::visitListNewestFirst()
{
    addVisit(u"王女士"_s, u"女"_s, u"09:00:00"_s);
    addVisit(u"李先生"_s, u"男"_s, u"10:00:00"_s);
    Tvisitdlg w(m_win->context());
    QCOMPARE(w.windowTitle(), u"客户回访纪录"_s);
    QVERIFY(w.findChild<RecordGrid *>(u"dxDBGrid1"_s));
    // Both visits share a date, so the 10:00 visit is newer and is current when the list opens.
    QCOMPARE(w.currentValue(u"客户名"_s).toString(), u"李先生"_s);
    QCOMPARE(w.Footer->text(), u"纪录总数: 2"_s);
    QTest::mouseClick(w.command(u"ToolButton6"_s), Qt::LeftButton); // 全部: oldest first
    QCOMPARE(w.currentValue(u"客户名"_s).toString(), u"王女士"_s);
    QStringList captions;
    // The command names are not in caption order (12, 14, 13, 15), so the list maps each name to
    // its caption.
    for (const QString &name :
         {u"ToolButton1"_s, u"ToolButton2"_s, u"ToolButton3"_s, u"ToolButton12"_s, u"ToolButton14"_s, u"ToolButton13"_s,
          u"ToolButton15"_s, u"ToolButton5"_s, u"ToolButton6"_s, u"ToolButton8"_s, u"ToolButton9"_s, u"ToolButton11"_s})
        captions << w.command(name)->text();
    QCOMPARE(captions,
             (QStringList{u"添加"_s, u"修改"_s, u"删除"_s, u"第一条"_s, u"上一条"_s, u"下一条"_s, u"最后一条"_s,
                          u"查找"_s, u"全部"_s, u"Excel"_s, u"打印报表"_s, u"退出"_s}));
    // The report is taken after switching to "全部", and its first row is the 09:00 visit, matching
    // that order.
    const ReportDocument doc = w.report();
    QCOMPARE(doc.definition().title, u"客户回访明细"_s);
    QVERIFY(doc.definition().printTime);
    // mid(1) drops the first cell, so the comparison starts at the customer name.
    QCOMPARE(doc.cells(doc.rows().front()).mid(1),
             (QStringList{u"王女士"_s, u"女"_s, u"2024-05-01"_s, u"09:00:00"_s, u"好"_s}));
}

void TestCustomerWindows::visitAddedThenNext()
{
    Tvisitdlg w(m_win->context());
    bool seen = false;
    onModal(
        this,
        [&](QWidget *m) {
            auto *e = qobject_cast<Tvisitadlg *>(m);
            QVERIFY(e);
            QCOMPARE(e->windowTitle(), u"添加客户回访纪录"_s);
            // A new form starts with the first sex button selected and only save enabled; next is
            // disabled until a save succeeds.
            QVERIFY(e->RadioButton1->isChecked());
            QVERIFY(e->BitBtn2->isEnabled());
            QVERIFY(!e->BitBtn1->isEnabled());
            e->dxDBEdit1->setText(u"王女士"_s);
            // Choosing the second button stores "女", as the row check after the window closes
            // shows.
            QTest::mouseClick(e->RadioButton2, Qt::LeftButton);
            e->dxDBDateEdit1->setDate(QDate(2024, 5, 30));
            e->dxTimeEdit1->setText(u"14:30:00"_s);
            e->dxDBMemo1->setPlainText(u"服务很好"_s);
            QTest::mouseClick(e->BitBtn2, Qt::LeftButton);
            QVERIFY(m_prompter.messages().isEmpty());
            QVERIFY(e->BitBtn1->isEnabled());
            QVERIFY(!e->BitBtn2->isEnabled());
            // The save refreshes the list window behind the form while the form is still open.
            QCOMPARE(w.rowCount(), 1);
            QCOMPARE(w.Footer->text(), u"纪录总数: 1"_s);
            // Next clears the form for another entry and re-enables save; that second entry is
            // never saved, so only one row exists.
            QTest::mouseClick(e->BitBtn1, Qt::LeftButton); // 下一条
            QVERIFY(e->RadioButton1->isChecked());
            QVERIFY(e->dxDBEdit1->text().isEmpty());
            QVERIFY(e->BitBtn2->isEnabled());
            // BitBtn3 closes the form so that the ToolButton1 click can return.
            QTest::mouseClick(e->BitBtn3, Qt::LeftButton);
        },
        &seen);
    QTest::mouseClick(w.command(u"ToolButton1"_s), Qt::LeftButton);
    QVERIFY(seen);
    const auto rows = db().rows(u"select 客户名, 性别, 回访日期, 回访时间, 客户意见 from 客户回访"_s);
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].value(1).toString(), u"女"_s);
    QCOMPARE(rows[0].value(2).toDate(), QDate(2024, 5, 30));
    QCOMPARE(rows[0].value(3).toString(), u"14:30:00"_s);
    QCOMPARE(rows[0].value(4).toString(), u"服务很好"_s);
}

void TestCustomerWindows::visitRefused_data()
{
    QTest::addColumn<QString>("customer");
    QTest::addColumn<bool>("dated");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("focus");
    // A name of a single space counts as empty.
    QTest::newRow("no customer") << u" "_s << true << u"10:00:00"_s << u"请您填写客户名！"_s << u"dxDBEdit1"_s;
    // In the "no date" row the date is never set, so the date field stays unfilled.
    QTest::newRow("no date") << u"王女士"_s << false << u"10:00:00"_s << u"请您填写回访日期！"_s << u"dxDBDateEdit1"_s;
    QTest::newRow("no time") << u"王女士"_s << true << QString() << u"请您填写回访时间！"_s << u"dxTimeEdit1"_s;
}

void TestCustomerWindows::visitRefused()
{
    QFETCH(QString, customer);
    QFETCH(bool, dated);
    QFETCH(QString, time);
    QFETCH(QString, text);
    QFETCH(QString, focus);
    Tvisitdlg w(m_win->context());
    bool seen = false;
    QString focused;
    onModal(
        this,
        [&](QWidget *m) {
            auto *e = qobject_cast<Tvisitadlg *>(m);
            e->dxDBEdit1->setText(customer);
            if (dated)
                e->dxDBDateEdit1->setDate(QDate(2024, 5, 30));
            e->dxTimeEdit1->setText(time);
            QTest::mouseClick(e->BitBtn2, Qt::LeftButton);
            // Focus is captured before reject, because it can no longer be read usefully once the
            // form has closed.
            focused = e->focusWidget() ? e->focusWidget()->objectName() : QString();
            // reject closes the form without saving, since a refused save leaves it open.
            e->reject();
        },
        &seen);
    QTest::mouseClick(w.command(u"ToolButton1"_s), Qt::LeftButton);
    QVERIFY(seen);
    QCOMPARE(m_prompter.texts(), QStringList{text});
    QCOMPARE(focused, focus);
    QCOMPARE(db().scalar(u"select count(*) from 客户回访"_s).toInt(), 0);
}

void TestCustomerWindows::visitModifiedKeepsFemale()
{
    addVisit(u"王女士"_s, u"女"_s, u"09:15:00"_s);
    Tvisitdlg w(m_win->context());
    bool seen = false;
    onModal(
        this,
        [&](QWidget *m) {
            auto *e = qobject_cast<Tvisitadlg *>(m);
            // Opened through modify, the form is in "edit" mode: next is hidden and the close
            // button reads "取消".
            QCOMPARE(e->Mode, u"edit"_s);
            QVERIFY(!e->BitBtn1->isVisible());
            QCOMPARE(e->BitBtn3->text(), u"取消"_s);
            // The stored "女" selects the second sex button, and the stored time is loaded as it
            // is.
            QVERIFY(e->RadioButton2->isChecked());
            QCOMPARE(e->dxTimeEdit1->text(), u"09:15:00"_s);
            e->dxDBMemo1->setPlainText(u"已改进"_s);
            // Saving in edit mode reports success and closes the form; sex and time are written
            // back unchanged.
            QTest::mouseClick(e->BitBtn2, Qt::LeftButton);
        },
        &seen);
    QTest::mouseClick(w.command(u"ToolButton2"_s), Qt::LeftButton);
    QVERIFY(seen);
    QCOMPARE(m_prompter.texts(), QStringList{u"数据修改成功！"_s});
    const auto rows = db().rows(u"select 性别, 客户意见, 回访时间 from 客户回访"_s);
    QCOMPARE(rows.at(0).value(0).toString(), u"女"_s);
    QCOMPARE(rows.at(0).value(1).toString(), u"已改进"_s);
    QCOMPARE(rows.at(0).value(2).toString(), u"09:15:00"_s);
    QCOMPARE(w.currentValue(u"客户意见"_s).toString(), u"已改进"_s);
}

void TestCustomerWindows::visitDeleteAsks()
{
    addVisit(u"王女士"_s, u"女"_s, u"09:00:00"_s);
    addVisit(u"李先生"_s, u"男"_s, u"10:00:00"_s);
    Tvisitdlg w(m_win->context());
    // The first delete is answered No and keeps both rows; the second, answered Yes, removes the
    // current row.
    m_prompter.answer(Prompter::No);
    QTest::mouseClick(w.command(u"ToolButton3"_s), Qt::LeftButton);
    m_prompter.answer(Prompter::Yes);
    QTest::mouseClick(w.command(u"ToolButton3"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), (QStringList{u"您确信要删除此条记录吗？"_s, u"您确信要删除此条记录吗？"_s}));
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Warning);
    // The current row is the newer 10:00 visit, so 王女士 is the one left.
    QCOMPARE(db().scalar(u"select 客户名 from 客户回访"_s).toString(), u"王女士"_s);
    QCOMPARE(w.Footer->text(), u"纪录总数: 1"_s);
}

void TestCustomerWindows::visitEmptyList()
{
    // On an empty list, modify and delete each report their own message and no form opens.
    Tvisitdlg w(m_win->context());
    QTest::mouseClick(w.command(u"ToolButton2"_s), Qt::LeftButton);
    QTest::mouseClick(w.command(u"ToolButton3"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(),
             (QStringList{u"数据为空，没有可以修改的数据！"_s, u"数据为空，没有可以删除的数据！"_s}));
    QCOMPARE(w.Footer->text(), u"纪录总数: 0"_s);
}

void TestCustomerWindows::visitFinder()
{
    addVisit(u"王女士"_s, u"女"_s, u"09:00:00"_s);
    addVisit(u"王先生"_s, u"男"_s, u"10:00:00"_s);
    addVisit(u"李女士"_s, u"女"_s, u"11:00:00"_s);
    Tvisitdlg w(m_win->context());
    bool seen = false;
    onModal(
        this,
        [&](QWidget *m) {
            auto *f = qobject_cast<TFinderWindow *>(m);
            QVERIFY(f);
            QCOMPARE(f->windowTitle(), u"客户回访纪录查询"_s);
            // Searching with no name gives a prompt; a name with no match gives another and leaves
            // the finder open.
            QTest::mouseClick(f->findButton, Qt::LeftButton);
            QCOMPARE(m_prompter.texts(), QStringList{u"请您输入查询条件！"_s});
            f->findChild<QLineEdit *>(u"Edit1"_s)->setText(u"赵"_s);
            QTest::mouseClick(f->findButton, Qt::LeftButton);
            QCOMPARE(m_prompter.lastText(), u"库中不存在符合查询条件的信息！"_s);
            QVERIFY(f->isVisible());
            f->findChild<QLineEdit *>(u"Edit1"_s)->setText(u"王"_s);
            // The name "王" matches 王女士 and 王先生, and the sex "女" narrows it to 王女士 alone.
            f->findChild<QComboBox *>(u"ComboBox1"_s)->setEditText(u"女"_s);
            // A matching search closes the finder, since nothing else here closes it and the
            // ToolButton5 click has to return.
            QTest::mouseClick(f->findButton, Qt::LeftButton);
        },
        &seen);
    QTest::mouseClick(w.command(u"ToolButton5"_s), Qt::LeftButton);
    QVERIFY(seen);
    QCOMPARE(w.rowCount(), 1);
    QCOMPARE(w.currentValue(u"客户名"_s).toString(), u"王女士"_s);
}

void TestCustomerWindows::birthdayReminder_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("days");
    // The rows show that only a birthday exactly WARNDATE days after 30 May is listed: 3 gives 2
    // June (00001) but not 00003 born on 30 May, 0 gives only 00003, and 10 (9 June) gives no one.
    QTest::newRow("three days ahead") << u"WARNDATE=3\n"_s << QStringList{u"00001|顾客00001|女|1980-06-02|13900001"_s}
                                      << u"3"_s;
    QTest::newRow("today") << u"WARNDATE=0\n"_s << QStringList{u"00003|顾客00003|男|1990-05-30|13900003"_s} << u"0"_s;
    QTest::newRow("nobody") << u"WARNDATE=10\n"_s << QStringList{} << u"10"_s;
}

void TestCustomerWindows::birthdayReminder()
{
    QFETCH(QString, settings);
    QFETCH(QStringList, listed);
    QFETCH(QString, days);
    // The fixture is restarted with the row's WARNDATE so the window reads it at construction.
    restart(settings);
    addMember(u"00001"_s, u"A"_s, 0, QDate(1980, 6, 2), u"女"_s);
    // 00002 has no birthday and is never listed.
    addMember(u"00002"_s, u"A"_s, 0);
    addMember(u"00003"_s, u"A"_s, 0, QDate(1990, 5, 30));
    Twarningbirthdlg w(m_win->context());
    w.show();
    QCOMPARE(w.windowTitle(), u"会员生日提醒"_s);
    QStringList rows;
    for (int i = 0; i < w.ListView1->topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < 5; ++c)
            cells << w.ListView1->topLevelItem(i)->text(c);
        rows << cells.join(u'|');
    }
    QCOMPARE(rows, listed);
    // Label2 shows the configured day count even when no one is listed.
    QCOMPARE(w.Label2->text(), days);
    const bool any = !listed.isEmpty();
    // The labels around the list are shown when someone is due; Label4 replaces them when no one
    // is.
    QCOMPARE(w.Label1->isVisible(), any);
    QCOMPARE(w.Label3->isVisible(), any);
    QCOMPARE(w.Label4->isVisible(), !any);
    QCOMPARE(w.ADOQuery1->rowCount(), int(listed.size()));
    if (!any) {
        // Printing an empty result gives a message instead of a report.
        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
        QCOMPARE(m_prompter.texts(), QStringList{u"当前没有可以打印的数据!"_s});
    }
}

void TestCustomerWindows::birthdayReportBlocks()
{
    restart(u"WARNDATE=3\n"_s);
    addMember(u"00001"_s, u"A"_s, 7, QDate(1980, 6, 2), u"女"_s);
    Twarningbirthdlg w(m_win->context());
    w.show();
    QStringList printed;
    w.setReportViewer([&](ReportDocument &doc) {
        printed << doc.definition().title;
        for (const ReportColumn &c : doc.definition().columns)
            printed << c.caption;
        printed << doc.cells(doc.rows().front()).join(u'|');
    });
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    // The report lists 15 columns, though only 5 show in the reminder list; unset fields print
    // empty, points print as 7, and savings print as "12.50元".
    QCOMPARE(printed,
             (QStringList{u"顾客信息一览表"_s, u"顾客编号"_s, u"顾客名"_s, u"性别"_s, u"生日"_s, u"联系电话"_s,
                          u"电子邮箱"_s, u"通信地址"_s, u"邮编"_s, u"工作单位"_s, u"兴趣"_s, u"爱好"_s, u"会员类型"_s,
                          u"积分"_s, u"卡内余额"_s, u"备注"_s,
                          u"00001|顾客00001|女|1980-06-02|13900001|||||||A|7|12.50元|"_s}));
}

void TestCustomerWindows::lookOfTheWindows()
{
    // Defines folder, the directory the screenshots below are written to.
    LUNET_SCREENSHOT_FOLDER(folder);
    restart(u"WARNDATE=3\n"_s);
    addType(u"普通会员"_s, true, 0, 99);
    addType(u"金卡会员"_s, true, 100, 499);
    addType(u"贵宾"_s, false, 0, 0);
    addMember(u"00001"_s, u"普通会员"_s, 120, QDate(1980, 6, 2), u"女"_s);
    addMember(u"00002"_s, u"普通会员"_s, 300, QDate(1985, 6, 2));
    addVisit(u"王女士"_s, u"女"_s, u"09:00:00"_s);
    addVisit(u"李先生"_s, u"男"_s, u"10:00:00"_s);
    // Waits until the window is exposed before grabbing it, so the image holds the painted window.
    const auto save = [&](QWidget &w, const QString &name) {
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.grab().save(folder + u'/' + name + u".png"_s));
    };
    {
        Tcgradedlg w(m_win->services());
        save(w, u"cgradedlg"_s);
    }
    {
        TUpTypedlg w(m_win->context());
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.ado->load(db(), CustomerTypes::dueStatement(), CustomerTypes::dueValues());
        save(w, u"uptypedlg"_s);
    }
    {
        Tvisitdlg w(m_win->context());
        // Any non-normal window state is cleared first so that the fixed 900 by 420 size takes
        // effect.
        w.setWindowState(Qt::WindowNoState);
        w.resize(900, 420);
        save(w, u"visitdlg"_s);
        // The entry form is built against the list window and put into new-record mode without
        // exec, so it can be shown and grabbed directly.
        Tvisitadlg e(w);
        e.startNew();
        save(e, u"visitadlg"_s);
    }
    {
        Twarningbirthdlg w(m_win->context());
        save(w, u"warningbirthdlg"_s);
    }
}

LUNET_DB_TEST_MAIN(TestCustomerWindows)
#include "tst_customerwindows.moc"
