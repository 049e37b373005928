#include "BillReview.h"
#include "IniIo.h"
#include "ScriptedPrompter.h"
#include "SettingsKeys.h"
#include "Tmtotaldlg.h"
#include "WindowFixture.h"
#include "WindowTesting.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The bill review over more bills than a page: the first page shows before the bills are counted, and
// the totals and the page count follow with the same texts as a counted list shows.
class TestBillPaging : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void firstPageBeforeTheCount();
    void onePageCountsWithThePage();
    void windowShowsTheCountAfterThePage();
    void anotherPageComesWithItsTotals();

private:
    Database &db() { return m_win->db(); }
    // Bills 202612010001.. in one statement, one guest and 2 yuan due and paid each.
    void addBills(int count);
    QStringList statementsOf(const std::function<void()> &f);

    ScriptedPrompter m_prompter;
    std::unique_ptr<WindowFixture> m_win;
};

void TestBillPaging::init()
{
    m_win = std::make_unique<WindowFixture>();
    QVERIFY(m_win->start(m_prompter));
    m_win->context().IniIo1().WriteString(Settings::Tavro::Section, Settings::Tavro::Virtual, u"0.00"_s);
    m_win->context().IniIo1().WriteBool(Settings::Tavro::Section, Settings::Tavro::ServerF, false);
    db().exec(u"insert into 管理员设置 (编号, 姓名, 密码, 开单数据删除) values ('0101', '经理', '1', ?)"_s, {true});
    QVERIFY(m_win->beginSession(u"经理"_s));
    m_prompter.clear();
}

void TestBillPaging::cleanup()
{
    m_win.reset();
}

void TestBillPaging::addBills(int count)
{
    db().exec(u"insert into 消费单 (单号, 人数, 应付金额, 实付金额) with recursive n(i) as (select 1 union all "
              u"select i + 1 from n where i < ?) select cast(202612010000 + i as text), 1, 2, 2 from n"_s,
              {count});
}

QStringList TestBillPaging::statementsOf(const std::function<void()> &f)
{
    QStringList seen;
    db().setStatementObserver([&](const QString &s) {
        // The snapshot's own statements are not reads of the list.
        if (!s.startsWith(u"select"_s, Qt::CaseInsensitive))
            return;
        seen << s;
    });
    f();
    db().setStatementObserver({});
    return seen;
}

void TestBillPaging::firstPageBeforeTheCount()
{
    addBills(2500);
    BillReview::BillList list(db());
    PageModel page;
    QString label;
    const QStringList first = statementsOf(
        [&] { QCOMPARE(list.showFirst(SearchFilter(), page, label, m_prompter), RecordPager::Outcome::Shown); });
    QCOMPARE(first, QStringList{BillReview::listStatement(SearchFilter()) + u" limit ? offset ?"_s});
    QCOMPARE(page.rowCount(), 1000);
    QCOMPARE(page.rows().front().value(0).toString(), u"202612012500"_s);
    QVERIFY(!list.settled());
    QCOMPARE(label, u"总计:…页    当前第1页"_s);
    QCOMPARE(list.pageLabel(), label);
    QCOMPARE(list.totals(), BillReview::Totals());
    // The totals and the count of pages in one read, with the page shown read again beside them.
    const QStringList settled = statementsOf([&] { QVERIFY(list.settle(page, label)); });
    QCOMPARE(settled.size(), 2);
    QVERIFY(settled.front().contains(u"count(*)"_s));
    QCOMPARE(settled.back(), first.front());
    QVERIFY(list.settled());
    QCOMPARE(list.pageCount(), 3);
    QCOMPARE(list.totals().guests, qint64(2500));
    QCOMPARE(list.totals().due, Money::fromYuan(5000));
    QCOMPARE(label, u"总计:3页    当前第1页"_s);
    QCOMPARE(page.rows().front().value(0).toString(), u"202612012500"_s);
    QCOMPARE(statementsOf([&] { QVERIFY(!list.settle(page, label)); }), QStringList());
    // Another page comes with the totals and the count of the same moment.
    const QStringList next = statementsOf(
        [&] { QCOMPARE(list.show(RecordPager::Next, page, label, m_prompter), RecordPager::Outcome::Shown); });
    QCOMPARE(next.size(), 2);
    QVERIFY(next.front().contains(u"count(*)"_s));
    QCOMPARE(label, u"总计:3页    当前第2页"_s);
    QCOMPARE(list.pageLabel(), u"总计:3页    当前第2页"_s);
    QCOMPARE(list.show(RecordPager::Last, page, label, m_prompter), RecordPager::Outcome::Shown);
    QCOMPARE(page.rowCount(), 500);
    QCOMPARE(label, u"总计:3页    当前第3页"_s);
    QVERIFY(m_prompter.texts().isEmpty());
}

void TestBillPaging::onePageCountsWithThePage()
{
    addBills(40);
    BillReview::BillList list(db());
    PageModel page;
    QString label;
    const QStringList seen = statementsOf(
        [&] { QCOMPARE(list.showFirst(SearchFilter(), page, label, m_prompter), RecordPager::Outcome::Shown); });
    // The page holds every bill: the totals come with it, no count.
    QCOMPARE(seen.size(), 2);
    QVERIFY(list.settled());
    QCOMPARE(label, u"总计:1页    当前第1页"_s);
    QCOMPARE(list.totals().guests, qint64(40));
    QCOMPARE(list.pageCount(), 1);
}

void TestBillPaging::windowShowsTheCountAfterThePage()
{
    addBills(2500);
    Ttmtotaldlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    QCOMPARE(w.dxDBGrid1->model()->rowCount(), 1000);
    QTRY_COMPARE(w.Label11->text(), u"总计:3页    当前第1页"_s);
    QCOMPARE(w.Label5->text(), u"2500人"_s);
    QCOMPARE(w.Label6->text(), u"5000.00元"_s);
    // Listed again: the page at once, the count and the totals on a later turn.
    QCOMPARE(w.showBills(SearchFilter()), 1000);
    QCOMPARE(w.Label11->text(), u"总计:…页    当前第1页"_s);
    QCOMPARE(w.Label5->text(), u"…"_s);
    QVERIFY(!w.bills().settled());
    QTRY_COMPARE(w.Label11->text(), u"总计:3页    当前第1页"_s);
    QCOMPARE(w.Label5->text(), u"2500人"_s);
    QCOMPARE(w.Label8->text(), u"5000.00元"_s);
    // A report before the count settles it first, so that its footer has the totals.
    QCOMPARE(w.showBills(SearchFilter()), 1000);
    QVERIFY(w.settleTotals());
    QVERIFY(w.reportForm().footerLines.contains(u"光顾人数总计：2500人"_s));
    QVERIFY(m_prompter.texts().isEmpty());
}

void TestBillPaging::anotherPageComesWithItsTotals()
{
    addBills(2500);
    Ttmtotaldlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    QTRY_COMPARE(w.Label11->text(), u"总计:3页    当前第1页"_s);
    QCOMPARE(w.Label5->text(), u"2500人"_s);
    // Another workstation adds the newest bill: the next page counts from it, and so do the totals.
    db().exec(u"insert into 消费单 (单号, 人数, 应付金额, 实付金额) values ('202612020001', 3, 7, 7)"_s);
    QTest::mouseClick(w.BitBtn3, Qt::LeftButton);
    QVERIFY(m_prompter.texts().isEmpty());
    QCOMPARE(w.Label11->text(), u"总计:3页    当前第2页"_s);
    QCOMPARE(w.dxDBGrid1->model()->index(0, 0).data().toString(), u"202612011501"_s);
    QCOMPARE(w.Label5->text(), u"2503人"_s);
    QCOMPARE(w.Label6->text(), u"5007.00元"_s);
    QCOMPARE(w.Label8->text(), u"5007.00元"_s);
    // Refused at the last page: the page stays, and so do the totals read with it.
    QTest::mouseClick(w.BitBtn4, Qt::LeftButton);
    db().exec(u"delete from 消费单 where 单号 = '202612020001'"_s);
    m_prompter.clear();
    QTest::mouseClick(w.BitBtn3, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"已经是尾页！"_s});
    QCOMPARE(w.Label11->text(), u"总计:3页    当前第3页"_s);
    QCOMPARE(w.Label5->text(), u"2503人"_s);
}

LUNET_DB_TEST_MAIN(TestBillPaging)
#include "tst_billpaging.moc"
