/*
 * Drives the bill review window Ttmtotaldlg, its finder Tmfinddlg and its day clean-up dialog by
 * clicks and key strokes against a seeded database, and checks the listed bills, the totals
 * labels, the lines grid, the messages and the printed, PDF and spreadsheet output. Each test gets
 * a fresh WindowFixture from init, seeded with a settled bill that has three dish lines, a credit
 * bill and an open bill still on table A1, plus two operators (one with the delete right, one
 * without); the one with the right is logged in. ScriptedPrompter records every message text and
 * hands out the answer queued with answer(), so a test queues an answer before the click that asks
 * and compares the recorded texts afterwards. FakeDesktop records what the window opens, and
 * cleanup drops the fixture so no state carries over to the next test.
 */
#include "DateEntry.h"
#include "FakeDesktop.h"
#include "IniIo.h"
#include "Mfinddlg.h"
#include "ScriptedPrompter.h"
#include "Selectdatedlg.h"
#include "SettingsKeys.h"
#include "TestData.h"
#include "Tmtotaldlg.h"
#include "WindowFixture.h"
#include "WindowTesting.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The bill review and its finder and clean-up, driven as a manager drives them.
class TestBillReviewWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void showsBillsAndTotals_data();
    void showsBillsAndTotals();
    void serviceChargeTotalInThePlaceOfTheDiscounted();
    void totalsThroughTheMoneyMask_data();
    void totalsThroughTheMoneyMask();
    void clickShowsTheLinesWithFooters();
    void deleteAsksAndRefreshes();
    void deleteRefusedForAnOpenBill();
    void deleteOfAnEmptyList();
    void finderRefusesANonNumber();
    void finderNarrowsListAndTotals();
    void finderWithoutMatch();
    void finderWithoutConditions();
    void cleanUpOfDays();
    void reportOfEveryListedBill();
    void reportAndWindowFromOneRead();
    void exportOfEveryListedBill();
    void lookOfTheWindows();

private:
    // Shorthand for the fixture's database; valid only between init and cleanup, while m_win
    // exists.
    Database &db() { return m_win->db(); }
    // QVERIFY returns from this helper only, so a failed login marks the test failed while the
    // caller goes on; showsBillsAndTotals logs in a second time over the session that init opened.
    void login(const QString &name) { QVERIFY(m_win->beginSession(name)); }
    // Column 0 of every grid row in model order, which is the order the window lists its bills in.
    QStringList numbers(Ttmtotaldlg &w);
    // Clicks the row like a user does, so the window's own click handling loads the bill's lines
    // into dxDBGrid2.
    void selectBill(Ttmtotaldlg &w, const QString &number);

    // Collects the texts of the messages the windows show and gives back the answers queued with
    // answer(); init clears it after login so each test sees only its own messages.
    ScriptedPrompter m_prompter;
    // Set on the context in init; records the paths the window opens, which
    // exportOfEveryListedBill compares.
    FakeDesktop m_desktop;
    // Created in init and reset in cleanup, so every test starts from a newly seeded database.
    std::unique_ptr<WindowFixture> m_win;
};

void TestBillReviewWindows::init()
{
    m_win = std::make_unique<WindowFixture>();
    // The prompter is handed over at start, so any message raised while starting is recorded too;
    // init clears it at the end.
    QVERIFY(m_win->start(m_prompter));
    m_win->context().setDesktop(&m_desktop);
    // A money mask of "0.00" gives the two-decimal totals the other tests compare;
    // totalsThroughTheMoneyMask rewrites this key to try other masks.
    m_win->context().IniIo1().WriteString(Settings::Tavro::Section, Settings::Tavro::Virtual, u"0.00"_s);
    // With ServerF off, Label7 (the discounted total) is shown and Label15 (the service charge
    // total) is hidden; serviceChargeTotalInThePlaceOfTheDiscounted turns it on.
    m_win->context().IniIo1().WriteBool(Settings::Tavro::Section, Settings::Tavro::ServerF, false);
    // due goes into both 应付金额 and 折后金额, so the two totals stay equal; a null paidAt leaves 结帐时间
    // empty, which marks the bill as still open; 开单标识 is "m" plus the number, a value the export
    // must leave out.
    const auto bill = [&](const QString &no, const QDate &day, const QVariant &paidAt, int guests, int due, int paid,
                          int service, bool credit) {
        db().exec(u"insert into 消费单 (单号, 营业日期, 点菜时间, 结帐时间, 台位编号, 台位区域, 人数, 应付金额, "
                  u"折后金额, 实付金额, "
                  "服务费, 是否挂帐, 收银员, 开单服务员, 开单标识) values (?, ?, '12:00:00', ?, 'A1', '大厅', ?, ?, ?, "
                  "?, ?, ?, "
                  "'经理', '张三', ?)"_s,
                  {no, QVariant(day), paidAt, guests, due, due, paid, service, credit, QVariant(u"m"_s + no)});
    };
    // Settled bill: 2 guests, 100 due, 100 paid, a service charge of 5.
    bill(u"202612150001"_s, {2026, 12, 15}, u"12:30:00"_s, 2, 100, 100, 5, false);
    // Credit bill: 4 guests, 300 due, nothing paid, credit flag set.
    bill(u"202612160001"_s, {2026, 12, 16}, u"13:00:00"_s, 4, 300, 0, 0, true);
    // Open bill: 3 guests, 50 due, no checkout time. Totals over all three: 2+4+3=9 guests,
    // 100+300+50=450 due, 100 paid and 5 service, which match Label5, Label6, Label8 and Label15.
    bill(u"202612160003"_s, {2026, 12, 16}, QVariant(), 3, 50, 0, 0, false);
    // Credit record tying the credit bill to customer 00001 for the full 300.
    db().exec(
        u"insert into 挂帐信息 (消费单号, 顾客编号, 挂帐日期, 挂帐金额) values ('202612160001', '00001', ?, 300)"_s,
        {QDate(2026, 12, 16)});
    // Marks A1 as occupied by the open bill; the update covers a schema that already has A1, and
    // the insert below creates A1 when it does not.
    db().exec(u"update 台位信息 set 状态 = '占用', 单号 = '202612160003' where 名称 = 'A1'"_s);
    if (db().scalar(u"select count(*) from 台位信息 where 名称 = 'A1'"_s).toInt() == 0)
        db().exec(
            u"insert into 台位信息 (名称, 位置, 状态, 单号, 座位数) values ('A1', '大厅', '占用', '202612160003', 4)"_s);
    // Only dishes 1 and 2 are on the menu, so the line for dish 7 has no menu row and shows by its
    // number with an empty category.
    db().exec(u"insert into 菜品 (菜品编号, 菜品全名, 单价, 单位, 大类, 小类) values ('1', '宫保鸡丁', 28, '份', "
              u"'热菜', '川菜'), "
              "('2', '米饭', 2, '碗', '主食', '米饭')"_s);
    // Lines of the settled bill: quantities 2+3+1=6 and prices 56+6+38=100, the values the footers
    // show.
    for (const auto &[dish, quantity, price] : {std::tuple{u"1"_s, 2, 56}, {u"2"_s, 3, 6}, {u"7"_s, 1, 38}})
        db().exec(u"insert into 消费菜品明细 (消费单号, 菜品编号, 数量, 价格) values ('202612150001', ?, ?, ?)"_s,
                  {dish, quantity, price});
    // The first operator may delete bill data and the second may not, which is what decides
    // whether the two tool buttons are visible.
    db().exec(
        u"insert into 管理员设置 (编号, 姓名, 密码, 开单数据删除) values ('0101', '经理', '1', ?), ('0102', '收银', '1', ?)"_s,
        {true, false});
    // Staff row that the finder's ComboBox4 lists.
    db().exec(u"insert into 员工信息 (编号, 姓名) values ('01', '张三')"_s);
    login(u"经理"_s);
    // Drops whatever the login showed, so a test that expects no message starts from an empty
    // list.
    m_prompter.clear();
}

void TestBillReviewWindows::cleanup()
{
    // Destroys the window fixture and its database before the next init builds a new one.
    m_win.reset();
}

QStringList TestBillReviewWindows::numbers(Ttmtotaldlg &w)
{
    QStringList out;
    for (int r = 0; r < w.dxDBGrid1->model()->rowCount(); ++r)
        out << w.dxDBGrid1->model()->index(r, 0).data().toString();
    return out;
}

void TestBillReviewWindows::selectBill(Ttmtotaldlg &w, const QString &number)
{
    // indexOf gives -1 for a number not listed; the QVERIFY stops the helper before an invalid
    // index is used.
    const int row = int(numbers(w).indexOf(number));
    QVERIFY(row >= 0);
    const QModelIndex index = w.dxDBGrid1->model()->index(row, 0);
    // Scrolls first so visualRect gives a point inside the viewport; without this, a row below the
    // visible area would not be hit by the click.
    w.dxDBGrid1->scrollTo(index);
    QTest::mouseClick(w.dxDBGrid1->viewport(), Qt::LeftButton, {}, w.dxDBGrid1->visualRect(index).center());
    // Confirms the click actually moved the current row.
    QCOMPARE(w.dxDBGrid1->currentIndex().row(), row);
}

void TestBillReviewWindows::showsBillsAndTotals_data()
{
    QTest::addColumn<QString>("operatorName");
    QTest::addColumn<bool>("mayDelete");
    QTest::newRow("with the right") << u"经理"_s << true;
    QTest::newRow("without it") << u"收银"_s << false;
}

void TestBillReviewWindows::showsBillsAndTotals()
{
    QFETCH(QString, operatorName);
    QFETCH(bool, mayDelete);
    login(operatorName);
    Ttmtotaldlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    QCOMPARE(w.windowTitle(), u"开单盘点"_s);
    QVERIFY(w.windowState() & Qt::WindowMaximized);
    // Both buttons are visible only to an operator whose delete right is set.
    QCOMPARE(w.ToolButton1->isVisible(), mayDelete);
    QCOMPARE(w.ToolButton2->isVisible(), mayDelete);
    QCOMPARE(w.ToolButton2->text(), u"删除"_s);
    QCOMPARE(w.ToolButton1->text(), u"数据清理"_s);
    // Bills are listed from the highest number down.
    QCOMPARE(numbers(w), (QStringList{u"202612160003"_s, u"202612160001"_s, u"202612150001"_s}));
    // Three bills fit on one page.
    QCOMPARE(w.Label11->text(), u"总计:1页    当前第1页"_s);
    QCOMPARE(w.Label5->text(), u"9人"_s);
    QCOMPARE(w.Label6->text(), u"450.00元"_s);
    QCOMPARE(w.Label7->text(), u"450.00元"_s);
    QVERIFY(w.Label7->isVisible());
    // Label15 stays hidden because ServerF was written as false in init.
    QVERIFY(!w.Label15->isVisible());
    QCOMPARE(w.Label8->text(), u"100.00元"_s);
    QCOMPARE(w.Label10->text(), u"0.00元"_s);
    QCOMPARE(w.Label14->text(), u"0.00元"_s);
    QStringList captions;
    const QHeaderView *h = w.dxDBGrid1->horizontalHeader();
    // Walks the header in visual order through logicalIndex and skips hidden columns, so the list
    // holds exactly the captions a user sees, left to right.
    for (int c = 0; c < h->count(); ++c)
        if (!w.dxDBGrid1->isColumnHidden(h->logicalIndex(c)))
            captions << w.dxDBGrid1->model()->headerData(h->logicalIndex(c), Qt::Horizontal).toString();
    QCOMPARE(captions,
             (QStringList{u"单号"_s,     u"台位"_s,     u"台位区域"_s, u"人数"_s,     u"服务费"_s,   u"应付金额"_s,
                          u"折扣"_s,     u"折后金额"_s, u"抹零金额"_s, u"代金券"_s,   u"实付金额"_s, u"服务员"_s,
                          u"营业日期"_s, u"点菜时间"_s, u"结帐时间"_s, u"支票结帐"_s, u"是否挂帐"_s, u"银行卡支付"_s,
                          u"卡内扣除"_s, u"收银员"_s,   u"开单机器"_s, u"备注"_s}));
    // The credit flag as a tick, amounts with two decimals.
    QCOMPARE(w.dxDBGrid1->model()->index(1, 16).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // Row 2 is the settled bill; column 5 (应付金额) shows 100 with the two decimals of the "0.00"
    // mask.
    QCOMPARE(w.dxDBGrid1->model()->index(2, 5).data().toString(), u"100.00"_s);
    QVERIFY(m_prompter.texts().isEmpty());
}

void TestBillReviewWindows::serviceChargeTotalInThePlaceOfTheDiscounted()
{
    // Written before the window is built, since the window reads the setting when it is shown.
    m_win->context().IniIo1().WriteBool(Settings::Tavro::Section, Settings::Tavro::ServerF, true);
    Ttmtotaldlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    QVERIFY(w.ServiceChargeOn);
    QVERIFY(!w.Label7->isVisible());
    QVERIFY(w.Label15->isVisible());
    QCOMPARE(w.ServiceCaption->text(), u"收服务费总计："_s);
    // Only the settled bill carries a service charge, 5, so the total is 5.00.
    QCOMPARE(w.Label15->text(), u"5.00元"_s);
    // The report's footer carries the same caption and value as the label.
    QVERIFY(w.reportForm().footerLines.contains(u"收服务费总计：5.00元"_s));
}

void TestBillReviewWindows::totalsThroughTheMoneyMask_data()
{
    QTest::addColumn<QString>("setting"); // a null string: the key was never saved
    QTest::addColumn<QString>("due"); // 450.25
    QTest::addColumn<QString>("paid");
    QTest::addColumn<QString>("roundedOff");
    QTest::newRow("never saved") << QString() << u"450.25元"_s << u"100.00元"_s << u"0.00元"_s;
    QTest::newRow("empty") << u""_s << u"450.25元"_s << u"100.00元"_s << u"0.00元"_s;
    // A mask that is neither "0" nor "0.0" gives the same output as no mask: two decimals.
    QTest::newRow("unknown") << u"#.##"_s << u"450.25元"_s << u"100.00元"_s << u"0.00元"_s;
    QTest::newRow("to the yuan") << u"0"_s << u"450元"_s << u"100元"_s << u"0元"_s;
    // 450.25 is shown as 450.3 with one decimal.
    QTest::newRow("to the jiao") << u"0.0"_s << u"450.3元"_s << u"100.0元"_s << u"0.0元"_s;
    QTest::newRow("to the fen") << u"0.00"_s << u"450.25元"_s << u"100.00元"_s << u"0.00元"_s;
}

void TestBillReviewWindows::totalsThroughTheMoneyMask()
{
    QFETCH(QString, setting);
    QFETCH(QString, due);
    QFETCH(QString, paid);
    QFETCH(QString, roundedOff);
    TIniIo &ini = m_win->context().IniIo1();
    // Rewrites the section without the Virtual key and adds it back only for a non-null setting,
    // so "never saved" really has no key while "empty" saves an empty value.
    auto entries = ini.ReadSectionEntries(Settings::Tavro::Section);
    entries.removeIf([](const auto &e) { return e.first == Settings::Tavro::Virtual; });
    if (!setting.isNull())
        entries.append({Settings::Tavro::Virtual, setting});
    ini.RewriteSectionEntries(Settings::Tavro::Section, entries);
    // Raises the settled bill's due amount by 0.25, making the total 450.25 so the number of
    // decimals the mask keeps becomes visible.
    db().exec(u"update 消费单 set 应付金额 = 应付金额 + 0.25 where 单号 = '202612150001'"_s);
    Ttmtotaldlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    // MoneyFormat keeps only "0" and "0.0"; every other setting, null included, is expected to
    // become "0.00".
    QCOMPARE(w.MoneyFormat, setting == u"0"_s || setting == u"0.0"_s ? setting : u"0.00"_s);
    QCOMPARE(w.Label6->text(), due);
    QCOMPARE(w.Label8->text(), paid);
    QCOMPARE(w.Label10->text(), roundedOff);
    QCOMPARE(w.reportForm().footerLines.at(1), u"应付金额总计："_s + w.Label6->text());
    QVERIFY(m_prompter.texts().isEmpty());
}

void TestBillReviewWindows::clickShowsTheLinesWithFooters()
{
    Ttmtotaldlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    selectBill(w, u"202612150001"_s);
    QCOMPARE(w.dxDBGrid2->rowCount(), 3);
    QStringList rows;
    for (int r = 0; r < 3; ++r)
        rows << w.dxDBGrid2->item(r, 0)->text() + u'|' + w.dxDBGrid2->item(r, 1)->text() + u'|'
                + w.dxDBGrid2->item(r, 2)->text() + u'|' + w.dxDBGrid2->item(r, 3)->text();
    // A dish that left the menu goes by its number.
    QCOMPARE(rows, (QStringList{u"|7|1.00|38.00"_s, u"主食|米饭|3.00|6.00"_s, u"热菜|宫保鸡丁|2.00|56.00"_s}));
    // FooterCount shows 6 for three rows: it matches the quantity sum 2+3+1, not the row count.
    QCOMPARE(w.FooterCount->text(), u"6"_s);
    QCOMPARE(w.FooterQuantity->text(), u"6.00"_s);
    // Sum of the line prices, 56+6+38=100, with the currency sign.
    QCOMPARE(w.FooterPrice->text(), u"￥100.00"_s);
    selectBill(w, u"202612160001"_s);
    // The credit bill has no lines, so the grid empties and the price footer drops to zero.
    QCOMPARE(w.dxDBGrid2->rowCount(), 0);
    QCOMPARE(w.FooterPrice->text(), u"￥0.00"_s);
}

void TestBillReviewWindows::deleteAsksAndRefreshes()
{
    Ttmtotaldlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    selectBill(w, u"202612150001"_s);
    // The first click is answered No, which must leave all three bills in place.
    m_prompter.answer(Prompter::No);
    QTest::mouseClick(w.ToolButton2, Qt::LeftButton);
    QCOMPARE(numbers(w).size(), 3);
    // No is the default button of the question.
    QCOMPARE(m_prompter.messages().back().defaultButton, Prompter::No);
    m_prompter.answer(Prompter::Yes);
    QTest::mouseClick(w.ToolButton2, Qt::LeftButton);
    // The same question came up for both clicks, and the Yes delete added no further message.
    QCOMPARE(m_prompter.texts(), (QStringList{u"确信要删除此条数据吗？"_s, u"确信要删除此条数据吗？"_s}));
    QCOMPARE(numbers(w), (QStringList{u"202612160003"_s, u"202612160001"_s}));
    // The settled bill's 2 guests leave the total: 9-2=7.
    QCOMPARE(w.Label5->text(), u"7人"_s);
    QCOMPARE(w.dxDBGrid2->rowCount(), 0);
    // Its lines went with it; they were the only rows in 消费菜品明细.
    QCOMPARE(db().scalar(u"select count(*) from 消费菜品明细"_s).toInt(), 0);
}

void TestBillReviewWindows::deleteRefusedForAnOpenBill()
{
    Ttmtotaldlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    // The open bill (no checkout time) and the credit bill are refused, and only after the
    // confirmation question has been answered Yes.
    for (const auto &[bill, text] : {std::pair{u"202612160003"_s, u"此单尚未结帐，不能删除！"_s},
                                     {u"202612160001"_s, u"此单为挂帐单，请先结算后再删除！"_s}}) {
        // Cleared on each pass so the comparison sees only one attempt.
        m_prompter.clear();
        selectBill(w, bill);
        m_prompter.answer(Prompter::Yes);
        QTest::mouseClick(w.ToolButton2, Qt::LeftButton);
        QCOMPARE(m_prompter.texts(), (QStringList{u"确信要删除此条数据吗？"_s, text}));
    }
    // The right withdrawn after the login: the stored right decides.
    db().exec(u"update 管理员设置 set 开单数据删除 = ? where 姓名 = '经理'"_s, {false});
    m_prompter.clear();
    selectBill(w, u"202612150001"_s);
    m_prompter.answer(Prompter::Yes);
    QTest::mouseClick(w.ToolButton2, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), (QStringList{u"确信要删除此条数据吗？"_s, u"您没有删除开单数据的权限！"_s}));
    // Nothing was deleted.
    QCOMPARE(numbers(w).size(), 3);
}

void TestBillReviewWindows::deleteOfAnEmptyList()
{
    // An empty table leaves the pager showing its empty label.
    db().exec(u"delete from 消费单"_s);
    Ttmtotaldlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    QCOMPARE(w.Label11->text(), RecordPager::EmptyLabel);
    QTest::mouseClick(w.ToolButton2, Qt::LeftButton);
    // For an empty list, the only message is this notice; no confirmation question comes first.
    QCOMPARE(m_prompter.texts(), QStringList{u"数据为空，没有可以删除的数据！"_s});
}

void TestBillReviewWindows::finderRefusesANonNumber()
{
    Ttmtotaldlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    // The finder is given the review window, whose list and totals it narrows.
    Tmfinddlg f(m_win->context(), w, &w);
    WindowTesting::showAndWait(&f);
    QCOMPARE(f.windowTitle(), u"消费单查询"_s);
    // The keys of the box let no letter in; a pasted one is refused all the same.
    QTest::keyClicks(f.Edit4, u"1a2"_s);
    // The key filter dropped the letter.
    QCOMPARE(f.Edit4->text(), u"12"_s);
    // setText skips the key filter, so the check behind BitBtn1 is what has to refuse the letters.
    f.Edit4->setText(u"abc"_s);
    // Fills the other end of the range so the search does not stop at the missing-conditions
    // message.
    f.Edit5->setText(u"100"_s);
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"“abc”不是有效的数值"_s});
    // QTRY waits for the event loop, since the focus may move back to the offending field only
    // after the message has closed.
    QTRY_COMPARE(QApplication::focusWidget(), f.Edit4);
    QVERIFY(f.isVisible());
    QCOMPARE(numbers(w).size(), 3);
}

void TestBillReviewWindows::finderNarrowsListAndTotals()
{
    Ttmtotaldlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    Tmfinddlg f(m_win->context(), w, &w);
    WindowTesting::showAndWait(&f);
    QCOMPARE(f.ComboBox1->count(), 2);
    QCOMPARE(f.ComboBox4->itemText(0), u"张三"_s);
    // Typing 挂帐 into the editable combo narrows the list to the credit bill.
    WindowTesting::typeText(f.ComboBox2->lineEdit(), u"挂帐"_s);
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    // A search that matches closes the finder.
    QVERIFY(!f.isVisible());
    QCOMPARE(numbers(w), QStringList{u"202612160001"_s});
    QCOMPARE(w.Label5->text(), u"4人"_s);
    // The credit bill alone: 4 guests and 300 due.
    QCOMPARE(w.Label6->text(), u"300.00元"_s);
    // 刷新 lists every bill again.
    QTest::mouseClick(w.ToolButton6, Qt::LeftButton);
    QCOMPARE(numbers(w).size(), 3);
    QCOMPARE(w.Label5->text(), u"9人"_s);
}

void TestBillReviewWindows::finderWithoutMatch()
{
    Ttmtotaldlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    Tmfinddlg f(m_win->context(), w, &w);
    WindowTesting::showAndWait(&f);
    // A number prefix that no bill has.
    f.Edit1->setText(u"209901"_s);
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"库中不存在符合查询条件的信息！"_s});
    QCOMPARE(m_prompter.messages().front().caption, u"提示"_s);
    // The finder stays open, but the review list is already emptied.
    QVERIFY(f.isVisible());
    QVERIFY(numbers(w).isEmpty());
    QCOMPARE(w.Label5->text(), u"0人"_s);
    // With no bills, every money label reads "0元", without the decimals of the mask.
    for (QLabel *l : {w.Label6, w.Label7, w.Label15, w.Label8, w.Label10, w.Label14})
        QCOMPARE(l->text(), u"0元"_s);
    // 清空 keeps the customer number.
    f.Edit2->setText(u"00001"_s);
    // BitBtn3 (清空) empties Edit1 and leaves the customer number in Edit2.
    QTest::mouseClick(f.BitBtn3, Qt::LeftButton);
    QVERIFY(f.Edit1->text().isEmpty());
    QCOMPARE(f.Edit2->text(), u"00001"_s);
}

void TestBillReviewWindows::finderWithoutConditions()
{
    Ttmtotaldlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    Tmfinddlg f(m_win->context(), w, &w);
    WindowTesting::showAndWait(&f);
    // Edit4 with Edit5 left empty does not count as a condition, so the search reports that none
    // were given.
    f.Edit4->setText(u"10"_s); // one end alone adds nothing
    QTest::mouseClick(f.BitBtn1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"请您输入查询条件！"_s});
    QCOMPARE(numbers(w).size(), 3);
}

void TestBillReviewWindows::cleanUpOfDays()
{
    Ttmtotaldlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    // seen collects a name for each modal that onNextModal catches; after the click it must hold
    // only selectdatedlg.
    QStringList seen;
    WindowTesting::onNextModal(&w, seen, [&](QWidget *dialog) {
        auto *d = qobject_cast<Tselectdatedlg *>(dialog);
        QVERIFY(d);
        QCOMPARE(d->Mode, u"tmtotaldlg"_s);
        QCOMPARE(d->windowTitle(), u"数据清理"_s);
        // A range covering the days of all three bills.
        d->setDates(QDate(2026, 12, 1), QDate(2026, 12, 31));
        // Queued before BitBtn1, so it answers the confirmation that the range triggers.
        m_prompter.answer(Prompter::Yes);
        QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
    });
    QTest::mouseClick(w.ToolButton1, Qt::LeftButton);
    QCOMPARE(seen, QStringList{u"selectdatedlg"_s});
    QCOMPARE(m_prompter.texts(),
             (QStringList{u"您确信要删除2026-12-01至2026-12-31期间的数据吗？"_s, u"消费数据清理完毕！"_s}));
    // The open and the credit bill stay; the list was refreshed.
    QCOMPARE(numbers(w), (QStringList{u"202612160003"_s, u"202612160001"_s}));
}

void TestBillReviewWindows::reportOfEveryListedBill()
{
    Ttmtotaldlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    QString label;
    // The report is built from allRows rather than from the model the grid shows.
    ReportDocument doc(w.reportForm(), w.bills().allRows(w.page(), label));
    const QString text = doc.toPlainText();
    for (const QString &t : {u"消费单统计表"_s, u"打印时间："_s, u"202612150001"_s, u"202612160003"_s, u"100.00元"_s,
                             u"光顾人数总计：9人"_s, u"应付金额总计：450.00元"_s, u"折后金额总计：450.00元"_s,
                             u"实付金额总计：100.00元"_s, u"抹零金额总计：0.00元"_s, u"代金券额总计：0.00元"_s})
        QVERIFY2(text.contains(t), qPrintable(t));
    // Row 1 is the credit bill, in the report's own column order, with amounts under the mask and
    // the credit flag as 是.
    QCOMPARE(doc.cells(doc.rows().at(1)),
             (QStringList{u"202612160001"_s, u"经理"_s, u"4"_s, u"张三"_s, u"2026-12-16"_s, u"12:00:00"_s,
                          u"13:00:00"_s, u"300.00元"_s, u"300.00元"_s, u"0.00元"_s, u"是"_s}));
    // Three bills fill a single page.
    QCOMPARE(doc.footerText(1), u"第1页"_s);
    const QString path = m_win->home().path() + u"/开单盘点.pdf"_s;
    QVERIFY(doc.savePdf(path));
    QFile pdf(path);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    // "/Type /Page" followed by anything but "s" matches the page objects and not the "/Pages"
    // tree, so a count of 1 means one printed page.
    static const QRegularExpression pageObject(u"/Type\\s*/Page[^s]"_s);
    QCOMPARE(QString::fromLatin1(bytes).count(pageObject), 1);
}

void TestBillReviewWindows::reportAndWindowFromOneRead()
{
    Ttmtotaldlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    // Selected first so the test can later check that printing keeps this selection and its lines.
    selectBill(w, u"202612150001"_s);
    QCOMPARE(w.Label5->text(), u"9人"_s);
    // Another workstation checks a bill out after the window showed its totals.
    db().exec(u"insert into 消费单 (单号, 营业日期, 人数, 应付金额, 折后金额, 实付金额, 开单标识) "
              "values ('202612170001', ?, 6, 80, 80, 80, 'm202612170001')"_s,
              {QDate(2026, 12, 17)});
    std::vector<QStringList> printed;
    QStringList footer;
    // The viewer is given the document instead of a preview opening; it keeps every printed row
    // and the footer lines.
    w.setReportViewer([&](ReportDocument &doc) {
        for (const QSqlRecord &r : doc.rows())
            printed.push_back(doc.cells(r));
        footer = doc.definition().footerLines;
    });
    // ToolButton9 prints; the bill inserted after the window was shown must be in the printout.
    QTest::mouseClick(w.ToolButton9, Qt::LeftButton);
    QVERIFY(m_prompter.texts().isEmpty());
    // Four rows, with the newly inserted bill first.
    QCOMPARE(printed.size(), size_t(4));
    QCOMPARE(printed.front().front(), u"202612170001"_s);
    // Totals with the new bill: 9+6=15 guests, 450+80=530 due, 100+80=180 paid.
    QCOMPARE(footer,
             (QStringList{u"光顾人数总计：15人"_s, u"应付金额总计：530.00元"_s, u"折后金额总计：530.00元"_s,
                          u"实付金额总计：180.00元"_s, u"抹零金额总计：0.00元"_s, u"代金券额总计：0.00元"_s}));
    // The window shows what was printed, and the bill clicked stays selected with its lines.
    QCOMPARE(numbers(w), (QStringList{u"202612170001"_s, u"202612160003"_s, u"202612160001"_s, u"202612150001"_s}));
    // The window's labels were refreshed from the same read the printout used, so they agree with
    // its footer.
    QCOMPARE(w.Label5->text(), u"15人"_s);
    QCOMPARE(w.Label6->text(), u"530.00元"_s);
    QCOMPARE(w.Label8->text(), u"180.00元"_s);
    // The clicked bill is still current and its three lines are still shown after the refresh.
    QCOMPARE(w.currentBill().first, u"202612150001"_s);
    QCOMPARE(w.dxDBGrid2->rowCount(), 3);
}

void TestBillReviewWindows::exportOfEveryListedBill()
{
    Ttmtotaldlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    const QString path = m_win->home().path() + u"/开单盘点.xlsx"_s;
    // The path the save dialog will return.
    m_prompter.answerSaveFile(path);
    QTest::mouseClick(w.ToolButton8, Qt::LeftButton);
    // The saved file is handed to the desktop once, and nothing else is opened.
    QCOMPARE(m_desktop.opened, QStringList{path});
    const QString xml = TestData::sheetXml(path);
    // 客户编号 is a column of the export and not of the window; both bill numbers are in the sheet.
    for (const QString &t :
         {u"<t>单号</t>"_s, u"<t>客户编号</t>"_s, u"<t>202612150001</t>"_s, u"<t>202612160003</t>"_s})
        QVERIFY2(xml.contains(t), qPrintable(t));
    // Neither the 开单标识 column nor its values are exported.
    QVERIFY(!xml.contains(u"开单标识"_s));
    QVERIFY(!xml.contains(u"m202612150001"_s));
}

void TestBillReviewWindows::lookOfTheWindows()
{
    LUNET_SCREENSHOT_FOLDER(folder);
    Ttmtotaldlg w(m_win->context());
    // Not maximized and of a fixed size, so the screenshots have the same size on every run.
    w.setWindowState(Qt::WindowNoState);
    w.resize(1366, 720);
    WindowTesting::showAndWait(&w);
    // A selected bill makes the lines grid and its footers show in the picture.
    selectBill(w, u"202612150001"_s);
    QVERIFY(w.grab().save(folder + u"/tmtotaldlg.png"_s));
    Tmfinddlg f(m_win->context(), w, &w);
    WindowTesting::showAndWait(&f);
    QVERIFY(f.grab().save(folder + u"/mfinddlg.png"_s));
}

LUNET_DB_TEST_MAIN(TestBillReviewWindows)
#include "tst_billreviewwindows.moc"
