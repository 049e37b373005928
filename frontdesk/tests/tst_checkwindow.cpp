/*
 * Drives the credit settlement window and its search dialog through the cashier's own actions,
 * such as button clicks, a grid double-click and scripted answers to prompts. The checks then read
 * the list, the detail fields, the total and the database afterwards. Each test builds a
 * WindowFixture in init, which seeds three credits: two for customer 00001 (128.6 and 20) and one
 * for customer 00002 (56.5). The search tests fill Tcreditfinddlg by widget name, press its search
 * button and then read the filtered list back from the Tcheckdlg that owns it. ScriptedPrompter
 * records every message and supplies the answers, so no dialog ever blocks.
 */
#include "Checkdlg.h"
#include "CommandBar.h"
#include "CreditSettlement.h"
#include "Creditfinddlg.h"
#include "FakeClock.h"
#include "FakeDesktop.h"
#include "Maindlg.h"
#include "RecordGrid.h"
#include "RecordListModel.h"
#include "ScriptedPrompter.h"
#include "SearchFilter.h"
#include "TestData.h"
#include "WindowFixture.h"
#include "WindowTesting.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The credit settlement and its search as the cashier drives them, over three credits of two
// customers.
class TestCheckWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void opensWithEveryCreditAndTheTotal();
    void clockShowsTheTimeEverySecond();
    void groupFollowsTheCurrentRow();
    void moves();
    void settle_data();
    void settle();
    void doubleClickSettles();
    void settlingTheLastRowLeavesTheTotalAtZero();
    void emptyListHasNothingToSettle();
    void allWithoutCreditsSaysSo();
    void creditSettledElsewhereIsRefused();
    void creditOfARemovedCustomerIsSettled();
    void search_data();
    void search();
    void searchFindingNothingStaysOpen();
    void searchResultStaysAfterSettling();
    void searchEntriesPickListsAndClear();
    void amountEntriesTakeOnlyNumbers();
    void excelAndReport();
    void menuAndToolbarOpenTheWindow_data();
    void menuAndToolbarOpenTheWindow();
    void screenshots();

private:
    Database &db() { return m_win->db(); }
    void addCredit(const QString &bill, const QString &customer, const QString &amount, const QDate &day,
                   const QString &cashier);
    static QStringList bills(const Tcheckdlg &w);
    QStringList details(const Tcheckdlg &w);
    static void fill(Tcreditfinddlg &f, const QStringList &entries);
    QString points(const QString &customer)
    {
        // Returns the customer's 积分 and 可用积分 joined by '|', for example "10|8" for 00001 as
        // seeded. It returns an empty string when no customer has that number.
        const auto r = db().rows(u"select 积分, 可用积分 from 顾客信息 where 顾客编号 = ?"_s, {customer});
        return r.empty() ? QString() : r[0].value(0).toString() + u'|' + r[0].value(1).toString();
    }

    // Queued answers and the recorded messages persist across a test and are cleared in cleanup,
    // so each test sees only its own prompts.
    ScriptedPrompter m_prompter;
    // All shown times come from this clock. init resets it because some tests move it forward.
    FakeClock m_clock{QDateTime(QDate(2026, 12, 16), QTime(19, 5, 30))};
    std::unique_ptr<WindowFixture> m_win;
};

void TestCheckWindow::init()
{
    m_clock.set(QDateTime(QDate(2026, 12, 16), QTime(19, 5, 30)));
    m_win = std::make_unique<WindowFixture>();
    // The [GRADE] values feed the point awards checked later. The expected results fit
    // floor(amount / BRIM) × STANDARD: 128.60 gives 12 × 2 = 24, so 10|8 becomes 34|32. Likewise
    // 56.50 gives 10 and 20 gives 4.
    QVERIFY(m_win->start(m_prompter, u"[GRADE]\nBRIM=10\nSTANDARD=2\n"_s, m_clock));
    db().exec(u"insert into 顾客类型 (类型, 折率, 启用) values ('金卡', 8.5, ?), ('普通', 10, ?), ('银卡', 9, ?)"_s,
              {true, true, true});
    db().exec(
        u"insert into 顾客信息 (顾客编号, 顾客名, 类型, 联系电话, 工作单位, 积分, 可用积分, 已用积分, 储蓄金额) values "
        u"('00001', '张三', '金卡', '13800000001', '华新公司', 10, 8, 2, 0), "
        u"('00002', '李四', '普通', '13900000002', '100%_公司', 0, 0, 0, 0)"_s);
    // The cashiers are inserted out of number order. The search dialog's pick list is expected to
    // show them in ascending 编号 order (老王 first), not in insertion order.
    db().exec(u"insert into 管理员设置 (编号, 姓名, 密码) values ('0002', '小李', ''), ('0001', '老王', '')"_s);
    // Together these three credits total 128.6 + 56.5 + 20 = 205.1, the figure the window must
    // show on opening.
    addCredit(u"202612010003"_s, u"00001"_s, u"128.6"_s, QDate(2026, 12, 1), u"小李"_s);
    addCredit(u"202612050002"_s, u"00002"_s, u"56.5"_s, QDate(2026, 12, 5), u"老王"_s);
    addCredit(u"202612100001"_s, u"00001"_s, u"20"_s, QDate(2026, 12, 10), u"老王"_s);
}

void TestCheckWindow::cleanup()
{
    // The fixture is destroyed after every test, so the rows that a test deletes or settles are
    // rebuilt by the next init.
    m_win.reset();
    m_prompter.clear();
}

void TestCheckWindow::addCredit(const QString &bill, const QString &customer, const QString &amount, const QDate &day,
                                const QString &cashier)
{
    // Each credit needs both a bill with 是否挂帐 set and 实付金额 at 0, and a matching 挂帐信息 row. Settling
    // flips the bill and removes the credit, and the tests inspect both sides.
    db().exec(
        u"insert into 消费单 (单号, 营业日期, 点菜时间, 台位编号, 结帐时间, 收银员, 实付金额, 是否挂帐, 客户编号) "
        u"values (?, ?, '12:00:00', 'A1', '12:30:15', ?, 0, ?, ?)"_s,
        {bill, day, cashier, true, customer});
    db().exec(u"insert into 挂帐信息 (消费单号, 顾客编号, 挂帐日期, 挂帐金额) values (?, ?, ?, ?)"_s,
              {bill, customer, day, Money::parse(amount)->toVariant()});
}

QStringList TestCheckWindow::bills(const Tcheckdlg &w)
{
    QStringList out;
    // Reads the bill numbers in the model's row order, which is the order the grid lists them.
    for (int r = 0; r < w.rowCount(); ++r)
        out << w.model()->value(r, u"单号"_s).toString();
    return out;
}

QStringList TestCheckWindow::details(const Tcheckdlg &w)
{
    QStringList out;
    // The eight detail fields are named DBEdit1 to DBEdit8. Their order is bill, name, phone,
    // date, amount, cashier, type and work unit, as the expectations below show.
    for (int i = 1; i <= 8; ++i)
        out << w.findChild<QLineEdit *>(u"DBEdit"_s + QString::number(i))->text();
    return out;
}

void TestCheckWindow::fill(Tcreditfinddlg &f, const QStringList &entries)
{
    for (const QString &entry : entries) {
        // Each entry has the form "objectName=value". Everything after the first '=' is the value,
        // so the value itself may contain '='.
        const QString name = entry.section(u'=', 0, 0), value = entry.section(u'=', 1);
        // A name is tried as a date edit first, which takes an ISO date such as 2026-12-01, then
        // as a combo box, whose edit text is set. Only otherwise is it treated as a line edit.
        // Every name passed in must belong to one of these three widget types.
        if (auto *date = f.findChild<QDateEdit *>(name))
            date->setDate(QDate::fromString(value, Qt::ISODate));
        else if (auto *combo = f.findChild<QComboBox *>(name))
            combo->setEditText(value);
        else
            f.findChild<QLineEdit *>(name)->setText(value);
    }
}

void TestCheckWindow::opensWithEveryCreditAndTheTotal()
{
    Tcheckdlg w(m_win->context());
    QCOMPARE(w.windowTitle(), u"挂帐结算"_s);
    QCOMPARE(bills(w), (QStringList{u"202612010003"_s, u"202612050002"_s, u"202612100001"_s}));
    // Edit1 holds the clock and stays empty until the timer's first tick. Edit2 holds the total,
    // and both are display-only.
    QCOMPARE(w.Edit1->text(), QString());
    QVERIFY(w.Edit1->isReadOnly() && w.Edit2->isReadOnly());
    QCOMPARE(w.Edit2->text(), u"205.1"_s);
    auto *grid = w.findChild<RecordGrid *>(u"DBGrid1"_s);
    QVERIFY(grid);
    QStringList captions;
    // The headers are walked in visual order, mapped to logical columns and filtered for hidden
    // ones, so the comparison matches what the cashier actually sees in the grid.
    for (int v = 0; v < grid->horizontalHeader()->count(); ++v) {
        const int c = grid->horizontalHeader()->logicalIndex(v);
        if (!grid->isColumnHidden(c))
            captions << grid->model()->headerData(c, Qt::Horizontal).toString();
    }
    QCOMPARE(captions,
             (QStringList{u"客户类型"_s, u"顾客名"_s, u"联系电话"_s, u"工作单位"_s, u"单号"_s, u"挂帐金额"_s,
                          u"挂帐日期"_s, u"当日收银员"_s}));
    QStringList buttons;
    // The buttons are listed in toolbar order (first, prior, next, last, find, all, Excel, print,
    // exit). Their object names are not in numeric order.
    for (const QString &name :
         {u"ToolButton12"_s, u"ToolButton14"_s, u"ToolButton13"_s, u"ToolButton15"_s, u"ToolButton5"_s,
          u"ToolButton6"_s, u"ToolButton8"_s, u"ToolButton9"_s, u"ToolButton11"_s})
        buttons << w.command(name)->text();
    QCOMPARE(buttons,
             (QStringList{u"第一条"_s, u"上一条"_s, u"下一条"_s, u"最后一条"_s, u"查找"_s, u"全部"_s, u"Excel"_s,
                          u"打印记录"_s, u"退出"_s}));
    QCOMPARE(w.GroupBox1->title(), u"挂帐信息"_s);
    QCOMPARE(w.SpeedButton1->text(), u"结算"_s);
    // Opening the window must raise no prompt of any kind.
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestCheckWindow::clockShowsTheTimeEverySecond()
{
    Tcheckdlg w(m_win->context());
    QCOMPARE(w.Timer1->interval(), 1000);
    QVERIFY(w.Timer1->isActive());
    // The tick is called directly rather than waited for. The text must follow the fake clock,
    // including the wrap past midnight to 00:00:01.
    w.Timer1Timer();
    QCOMPARE(w.Edit1->text(), u"19:05:30"_s);
    m_clock.set(QDateTime(QDate(2026, 12, 17), QTime(0, 0, 1)));
    w.Timer1Timer();
    QCOMPARE(w.Edit1->text(), u"00:00:01"_s);
}

void TestCheckWindow::groupFollowsTheCurrentRow()
{
    Tcheckdlg w(m_win->context());
    QCOMPARE(details(w),
             (QStringList{u"202612010003"_s, u"张三"_s, u"13800000001"_s, u"2026-12-01"_s, u"128.60"_s, u"小李"_s,
                          u"金卡"_s, u"华新公司"_s}));
    // Moving the grid's current row must refill all eight detail fields from that row. The amount
    // is shown with two decimals (56.50), while the total uses one.
    w.grid()->moveTo(1);
    QCOMPARE(details(w),
             (QStringList{u"202612050002"_s, u"李四"_s, u"13900000002"_s, u"2026-12-05"_s, u"56.50"_s, u"老王"_s,
                          u"普通"_s, u"100%_公司"_s}));
    for (int i = 1; i <= 8; ++i)
        QVERIFY(w.findChild<QLineEdit *>(u"DBEdit"_s + QString::number(i))->isReadOnly());
}

void TestCheckWindow::moves()
{
    Tcheckdlg w(m_win->context());
    QToolButton *prior = w.command(u"ToolButton14"_s), *next = w.command(u"ToolButton13"_s);
    // ToolButton15 jumps to the last row (index 2). After that, pressing next must leave "next"
    // disabled. Two presses of prior reach row 0, which disables "prior". Pressing first at row 0
    // keeps the row at 0.
    QTest::mouseClick(w.command(u"ToolButton15"_s), Qt::LeftButton);
    QCOMPARE(w.currentRow(), 2);
    QCOMPARE(details(w).first(), u"202612100001"_s);
    QVERIFY(prior->isEnabled());
    QTest::mouseClick(next, Qt::LeftButton);
    QVERIFY(!next->isEnabled());
    QTest::mouseClick(prior, Qt::LeftButton);
    QTest::mouseClick(prior, Qt::LeftButton);
    QCOMPARE(w.currentRow(), 0);
    QVERIFY(!prior->isEnabled() && next->isEnabled());
    QTest::mouseClick(w.command(u"ToolButton12"_s), Qt::LeftButton);
    QCOMPARE(w.currentRow(), 0);
}

void TestCheckWindow::settle_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("points");
    // Answering Yes settles the current first row, 128.6. The total drops to 205.1 − 128.6 = 76.5
    // and 00001 gains 24 points. Answering No leaves the list, the total and the points untouched,
    // and shows no completion message.
    QTest::newRow("yes") << int(Prompter::Yes) << QStringList{u"您确信要与张三结算吗？"_s, u"操作完成！"_s}
                         << QStringList{u"202612050002"_s, u"202612100001"_s} << u"76.5"_s << u"34|32"_s;
    QTest::newRow("no") << int(Prompter::No) << QStringList{u"您确信要与张三结算吗？"_s}
                        << QStringList{u"202612010003"_s, u"202612050002"_s, u"202612100001"_s} << u"205.1"_s
                        << u"10|8"_s;
}

void TestCheckWindow::settle()
{
    QFETCH(int, answer);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, left);
    QFETCH(QString, total);
    QFETCH(QString, points);
    Tcheckdlg w(m_win->context());
    // The tick sets the clock text before settling. The settled bill's 结帐时间 is expected to equal
    // that shown time, 19:05:30.
    w.Timer1Timer();
    m_prompter.answer(Prompter::Button(answer));
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), texts);
    QCOMPARE(bills(w), left);
    QCOMPARE(w.Edit2->text(), total);
    QCOMPARE(this->points(u"00001"_s), points);
    const auto bill = db().rows(u"select 实付金额, 结帐时间, 是否挂帐 from 消费单 where 单号 = '202612010003'"_s);
    if (answer == Prompter::Yes) {
        // Settling writes the credit amount into 实付金额, which was 0 when seeded, stamps the
        // checkout time and clears 是否挂帐.
        QCOMPARE(Money::fromVariant(bill[0].value(0)).format(u"0.00"_s), u"128.60"_s);
        QCOMPARE(bill[0].value(1).toString(), u"19:05:30"_s);
        QVERIFY(!bill[0].value(2).toBool());
    } else {
        QVERIFY(bill[0].value(2).toBool());
    }
}

void TestCheckWindow::doubleClickSettles()
{
    Tcheckdlg w(m_win->context());
    w.resize(1000, 640);
    // The window must really be shown and laid out, or visualRect would not give a clickable cell
    // position for the double-click.
    WindowTesting::showAndWait(&w);
    w.grid()->moveTo(1);
    m_prompter.answer(Prompter::Yes);
    // Before the clock's first tick the settlement takes the current time.
    m_clock.set(QDateTime(QDate(2026, 12, 16), QTime(19, 6, 0)));
    // The targeted cell is row 1's 单号 column. The double-click settles that row, which is 李四's
    // 56.5 credit.
    const QRect cell = w.grid()->visualRect(w.grid()->model()->index(1, w.model()->fieldIndex(u"单号"_s)));
    WindowTesting::doubleClick(w.grid()->viewport(), cell.center());
    QCOMPARE(m_prompter.texts(), (QStringList{u"您确信要与李四结算吗？"_s, u"操作完成！"_s}));
    QCOMPARE(bills(w), (QStringList{u"202612010003"_s, u"202612100001"_s}));
    QCOMPARE(db().scalar(u"select 结帐时间 from 消费单 where 单号 = '202612050002'"_s).toString(), u"19:06:00"_s);
    // 李四 started at 0|0, and 56.50 gives floor(5.65) × 2 = 10 points to both counters.
    QCOMPARE(points(u"00002"_s), u"10|10"_s);
}

void TestCheckWindow::settlingTheLastRowLeavesTheTotalAtZero()
{
    // Only the 20.0 credit is left. Settling it must leave an empty list, blank details and the
    // zero total "00.0". Customer 00001 goes from 10|8 to 14|12.
    db().exec(u"delete from 挂帐信息 where 消费单号 <> '202612100001'"_s);
    Tcheckdlg w(m_win->context());
    QCOMPARE(w.Edit2->text(), u"20.0"_s);
    m_prompter.answer(Prompter::Yes);
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    QCOMPARE(w.rowCount(), 0);
    QCOMPARE(w.Edit2->text(), u"00.0"_s);
    QCOMPARE(details(w), QStringList(8, QString()));
    QCOMPARE(points(u"00001"_s), u"14|12"_s);
}

void TestCheckWindow::emptyListHasNothingToSettle()
{
    db().exec(u"delete from 挂帐信息"_s);
    Tcheckdlg w(m_win->context());
    QCOMPARE(w.Edit2->text(), u"00.0"_s);
    QVERIFY(m_prompter.messages().isEmpty());
    // With no rows, the settle button only informs the user: there is no confirmation and nothing
    // is written.
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"挂帐记录为空，无须结算！"_s});
    QCOMPARE(m_prompter.messages().front().caption, u"提示"_s);
}

void TestCheckWindow::allWithoutCreditsSaysSo()
{
    Tcheckdlg w(m_win->context());
    // "All" reloads the full list. It is silent while credits exist but shows a notice once the
    // table is empty, and then the total reads 00.0.
    QTest::mouseClick(w.command(u"ToolButton6"_s), Qt::LeftButton);
    QVERIFY(m_prompter.messages().isEmpty());
    QCOMPARE(w.rowCount(), 3);
    db().exec(u"delete from 挂帐信息"_s);
    QTest::mouseClick(w.command(u"ToolButton6"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"挂帐记录为零！"_s});
    QCOMPARE(m_prompter.messages().front().caption, u"提示"_s);
    QCOMPARE(w.Edit2->text(), u"00.0"_s);
}

void TestCheckWindow::creditSettledElsewhereIsRefused()
{
    // The window keeps its loaded list while the database changes underneath it, which imitates a
    // second workstation.
    Tcheckdlg w(m_win->context());
    // Another workstation settles the first credit while this one still lists it.
    db().exec(u"delete from 挂帐信息 where 消费单号 = '202612010003'"_s);
    db().exec(u"update 消费单 set 是否挂帐 = ? where 单号 = '202612010003'"_s, {false});
    m_prompter.answer(Prompter::Yes);
    // The user confirms, then the settlement finds the credit gone and refuses. The stale row is
    // still dropped from the list, and no points are awarded.
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(),
             (QStringList{u"您确信要与张三结算吗？"_s, u"挂帐已被其他工作站结算，请您重新查看挂帐记录！"_s}));
    QCOMPARE(bills(w), (QStringList{u"202612050002"_s, u"202612100001"_s}));
    QCOMPARE(points(u"00001"_s), u"10|8"_s);
}

void TestCheckWindow::creditOfARemovedCustomerIsSettled()
{
    // The customer row is deleted but the credit keeps the customer number. The list still shows
    // the credit, with name, phone, type and work unit blank, and it can still be settled.
    db().exec(u"delete from 顾客信息 where 顾客编号 = '00002'"_s);
    Tcheckdlg w(m_win->context());
    QCOMPARE(bills(w), (QStringList{u"202612010003"_s, u"202612050002"_s, u"202612100001"_s}));
    w.grid()->moveTo(1);
    QCOMPARE(details(w),
             (QStringList{u"202612050002"_s, QString(), QString(), u"2026-12-05"_s, u"56.50"_s, u"老王"_s, QString(),
                          QString()}));
    m_prompter.answer(Prompter::Yes);
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    // The question names the customer by the number the credit keeps.
    QCOMPARE(m_prompter.texts(), (QStringList{u"您确信要与00002结算吗？"_s, u"操作完成！"_s}));
    QCOMPARE(bills(w), (QStringList{u"202612010003"_s, u"202612100001"_s}));
}

void TestCheckWindow::search_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("found");
    // Text conditions match substrings: "0002" finds only the phone 13900000002 and "50002" finds
    // only one bill. An amount range or a date range takes effect only when both ends are filled,
    // and both ends are inclusive. All filled conditions must hold together, so 张 plus 老 leaves
    // only 张三's credit taken by 老王.
    QTest::newRow("nothing filled lists every credit")
        << QStringList{} << QStringList{u"202612010003"_s, u"202612050002"_s, u"202612100001"_s};
    QTest::newRow("name") << QStringList{u"Edit1=张"_s} << QStringList{u"202612010003"_s, u"202612100001"_s};
    QTest::newRow("blank name is no condition")
        << QStringList{u"Edit1=  "_s} << QStringList{u"202612010003"_s, u"202612050002"_s, u"202612100001"_s};
    QTest::newRow("phone") << QStringList{u"Edit2=0002"_s} << QStringList{u"202612050002"_s};
    QTest::newRow("type") << QStringList{u"Edit3=金"_s} << QStringList{u"202612010003"_s, u"202612100001"_s};
    QTest::newRow("cashier") << QStringList{u"ComboBox1=老王"_s} << QStringList{u"202612050002"_s, u"202612100001"_s};
    QTest::newRow("company, literally") << QStringList{u"Edit6=%_"_s} << QStringList{u"202612050002"_s};
    QTest::newRow("bill") << QStringList{u"Edit9=50002"_s} << QStringList{u"202612050002"_s};
    QTest::newRow("amounts inclusive") << QStringList{u"Edit4=20"_s, u"Edit5=56.5"_s}
                                       << QStringList{u"202612050002"_s, u"202612100001"_s};
    QTest::newRow("one amount is ignored")
        << QStringList{u"Edit4=100"_s} << QStringList{u"202612010003"_s, u"202612050002"_s, u"202612100001"_s};
    QTest::newRow("dates inclusive") << QStringList{u"dxDateEdit1=2026-12-01"_s, u"dxDateEdit2=2026-12-05"_s}
                                     << QStringList{u"202612010003"_s, u"202612050002"_s};
    QTest::newRow("one date is ignored") << QStringList{u"dxDateEdit2=2026-12-01"_s}
                                         << QStringList{u"202612010003"_s, u"202612050002"_s, u"202612100001"_s};
    QTest::newRow("conditions joined") << QStringList{u"Edit1=张"_s, u"ComboBox1=老"_s}
                                       << QStringList{u"202612100001"_s};
}

void TestCheckWindow::search()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, found);
    Tcheckdlg w(m_win->context());
    Tcreditfinddlg f(w);
    QCOMPARE(f.windowTitle(), u"挂帐查询"_s);
    fill(f, entries);
    QTest::mouseClick(f.findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);
    // A successful search raises no prompt. If one appears, its texts are printed to explain the
    // failure.
    QVERIFY2(m_prompter.messages().isEmpty(), qPrintable(m_prompter.texts().join(u" / "_s)));
    QCOMPARE(bills(w), found);
    QCOMPARE(f.result(), int(QDialog::Accepted));
    // The expected total is rebuilt from the filtered rows with CreditSettlement::totalText, so
    // each case checks that the total follows the filter.
    Money total;
    for (int r = 0; r < w.rowCount(); ++r)
        total += Money::fromVariant(w.model()->value(r, u"挂帐金额"_s));
    QCOMPARE(w.Edit2->text(), CreditSettlement::totalText(total));
}

void TestCheckWindow::searchFindingNothingStaysOpen()
{
    Tcheckdlg w(m_win->context());
    Tcreditfinddlg f(w);
    f.show();
    // No customer name contains 王, so the dialog stays open. The list behind it is still emptied
    // and the total reads 00.0.
    fill(f, {u"Edit1=王"_s});
    QTest::mouseClick(f.findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"库中不存在符合查询条件的信息！"_s});
    QCOMPARE(m_prompter.messages().front().caption, u"提示"_s);
    QVERIFY(f.isVisible());
    QCOMPARE(w.rowCount(), 0);
    QCOMPARE(w.Edit2->text(), u"00.0"_s);
}

void TestCheckWindow::searchResultStaysAfterSettling()
{
    Tcheckdlg w(m_win->context());
    {
        Tcreditfinddlg f(w);
        fill(f, {u"Edit1=张"_s});
        QTest::mouseClick(f.findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);
    }
    QCOMPARE(w.Edit2->text(), u"148.6"_s);
    m_prompter.answer(Prompter::Yes);
    // After settling, the list stays filtered to 张 and shows only the 20.0 credit. Only "all"
    // brings back the other customer's credit.
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    QCOMPARE(bills(w), QStringList{u"202612100001"_s});
    QCOMPARE(w.Edit2->text(), u"20.0"_s);
    QTest::mouseClick(w.command(u"ToolButton6"_s), Qt::LeftButton);
    QCOMPARE(bills(w), (QStringList{u"202612050002"_s, u"202612100001"_s}));
}

void TestCheckWindow::searchEntriesPickListsAndClear()
{
    Tcheckdlg w(m_win->context());
    Tcreditfinddlg f(w);
    QCOMPARE(f.GroupBox1->title(), u"查询条件"_s);
    QStringList labels;
    for (const QLabel *l : f.GroupBox1->findChildren<QLabel *>())
        labels << l->text();
    for (const QString &caption : {u"顾客姓名"_s, u"联系电话"_s, u"客户类型"_s, u"当日收银员"_s, u"工作单位"_s,
                                   u"单    号"_s, u"挂帐金额"_s, u"至"_s, u"元"_s, u"挂帐日期"_s, u"到"_s})
        QVERIFY2(labels.contains(caption), qPrintable(caption));
    const auto items = [](QComboBox *c) {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    };
    auto *types = f.findChild<QComboBox *>(u"Edit3"_s);
    auto *cashiers = f.findChild<QComboBox *>(u"ComboBox1"_s);
    // Both pick lists come filled from the database but start with no selection, so an untouched
    // combo adds no condition.
    QCOMPARE(items(types), (QStringList{u"普通"_s, u"金卡"_s, u"银卡"_s}));
    QCOMPARE(items(cashiers), (QStringList{u"老王"_s, u"小李"_s}));
    QCOMPARE(types->currentText(), QString());
    QCOMPARE(cashiers->currentText(), QString());
    QCOMPARE(f.findChild<QPushButton *>(u"BitBtn3"_s)->text(), u"清空"_s);
    QCOMPARE(f.findChild<QPushButton *>(u"BitBtn2"_s)->text(), u"退出"_s);
    fill(f,
         {u"Edit1=张"_s, u"Edit2=138"_s, u"Edit3=金卡"_s, u"ComboBox1=小李"_s, u"Edit6=华"_s, u"Edit9=2026"_s,
          u"Edit4=1"_s, u"Edit5=2"_s, u"dxDateEdit1=2026-12-01"_s, u"dxDateEdit2=2026-12-02"_s});
    // Clear must empty every line edit and both combos and leave an empty filter. No expectation
    // is set here for the date edits.
    QTest::mouseClick(f.findChild<QPushButton *>(u"BitBtn3"_s), Qt::LeftButton);
    for (const QString &name : {u"Edit1"_s, u"Edit2"_s, u"Edit6"_s, u"Edit9"_s, u"Edit4"_s, u"Edit5"_s})
        QCOMPARE(f.findChild<QLineEdit *>(name)->text(), QString());
    QCOMPARE(types->currentText(), QString());
    QCOMPARE(cashiers->currentText(), QString());
    QVERIFY(f.filter().isEmpty());
}

void TestCheckWindow::amountEntriesTakeOnlyNumbers()
{
    Tcheckdlg w(m_win->context());
    Tcreditfinddlg f(w);
    auto *from = f.findChild<QLineEdit *>(u"Edit4"_s);
    // Letters and the minus sign are rejected keystroke by keystroke, so "1a2.5-x" leaves "12.5".
    // Backspace then removes only the last digit.
    QTest::keyClicks(from, u"1a2.5-x"_s);
    QCOMPARE(from->text(), u"12.5"_s);
    QTest::keyClick(from, Qt::Key_Backspace);
    QCOMPARE(from->text(), u"12."_s);
}

void TestCheckWindow::excelAndReport()
{
    FakeDesktop desktop;
    // The desktop is replaced so that opening the exported file only records its path.
    m_win->context().setDesktop(&desktop);
    Tcheckdlg w(m_win->context());
    const QString path = m_win->home().path() + u"/挂帐.xlsx"_s;
    m_prompter.answerSaveFile(path);
    QTest::mouseClick(w.command(u"ToolButton8"_s), Qt::LeftButton);
    QCOMPARE(desktop.opened, QStringList{path});
    const QString xml = TestData::sheetXml(path);
    // The sheet also carries 电子邮箱, which is not among the grid's visible captions. The export
    // therefore covers more than the visible columns.
    for (const QString &t : {u"顾客名"_s, u"电子邮箱"_s, u"工作单位"_s, u"张三"_s, u"202612050002"_s, u"100%_公司"_s})
        QVERIFY2(xml.contains(u"<t>"_s + t + u"</t>"_s), qPrintable(t));

    QStringList printed;
    QString title, font;
    // The viewer callback captures the report definition and its rendered rows instead of showing
    // a preview. The report uses its own column set and order, with money shown to two decimals.
    w.setReportViewer([&](ReportDocument &doc) {
        title = doc.definition().title;
        font = doc.definition().titleFont;
        for (const ReportColumn &c : doc.definition().columns)
            printed << c.caption;
        printed << u"--"_s;
        for (const QSqlRecord &r : doc.rows())
            printed << doc.cells(r).join(u'|');
        printed << doc.footerText(1);
    });
    QTest::mouseClick(w.command(u"ToolButton9"_s), Qt::LeftButton);
    QCOMPARE(title, u"挂帐记录"_s);
    QCOMPARE(font, u"华文新魏"_s);
    QCOMPARE(printed,
             (QStringList{u"顾客名"_s, u"联系电话"_s, u"单号"_s, u"挂帐金额"_s, u"挂帐日期"_s, u"收银员"_s,
                          u"客户类型"_s, u"--"_s, u"张三|13800000001|202612010003|128.60|2026-12-01|小李|金卡"_s,
                          u"李四|13900000002|202612050002|56.50|2026-12-05|老王|普通"_s,
                          u"张三|13800000001|202612100001|20.00|2026-12-10|老王|金卡"_s, u"第1页"_s}));
}

void TestCheckWindow::menuAndToolbarOpenTheWindow_data()
{
    QTest::addColumn<QString>("entry");
    QTest::newRow("查询统计 menu") << u"N17_挂帐结算"_s;
    QTest::newRow("toolbar") << u"ToolButton4"_s;
}

void TestCheckWindow::menuAndToolbarOpenTheWindow()
{
    QFETCH(QString, entry);
    TMaindlg main(m_win->context());
    // Rights are applied before the lookup. The test then requires that the chosen entry is
    // enabled.
    main.applyRights(TestData::rightsWithout());
    QAction *item = main.findChild<QAction *>(entry);
    auto *button = main.findChild<QToolButton *>(entry);
    // Each row names either a menu action or a toolbar button, and either kind opens the same
    // window.
    QVERIFY(item || button);
    QStringList seen;
    QString caption;
    int rows = -1;
    // The hook handles the next modal window. It reads the title and row count and then closes the
    // window, so the click or trigger below returns.
    WindowTesting::onNextModal(this, seen, [&](QWidget *w) {
        caption = w->windowTitle();
        if (auto *d = qobject_cast<Tcheckdlg *>(w))
            rows = d->rowCount();
        w->close();
    });
    if (button) {
        QVERIFY(button->isEnabled());
        QCOMPARE(button->text(), u"挂帐结算"_s);
        button->click();
    } else {
        QVERIFY(item->isEnabled());
        QCOMPARE(item->text(), u"挂帐结算"_s);
        item->trigger();
    }
    QCOMPARE(seen, QStringList{u"checkdlg"_s});
    QCOMPARE(caption, u"挂帐结算"_s);
    QCOMPARE(rows, 3);
}

void TestCheckWindow::screenshots()
{
    LUNET_SCREENSHOT_FOLDER(folder);
    Tcheckdlg w(m_win->context());
    // The tick fills the clock field so the screenshot shows a time.
    w.Timer1Timer();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.grab().save(folder + u"/checkdlg.png"_s));
    Tcreditfinddlg f(w);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // The entries are filled after the dialog is exposed, so the saved image shows them filled in.
    fill(f, {u"Edit1=张"_s, u"Edit4=10"_s, u"Edit5=200"_s, u"dxDateEdit1=2026-12-01"_s, u"dxDateEdit2=2026-12-16"_s});
    QVERIFY(f.grab().save(folder + u"/creditfinddlg.png"_s));
}

QTEST_MAIN(TestCheckWindow)
#include "tst_checkwindow.moc"
