/*
 * A Qt Test suite for the shift, settlement and expense list windows, their search and clear
 * dialogs, and ShiftRecords::clear underneath them. init() gives each test a fresh WindowFixture
 * on a fixed clock, two administrators and the seeded rows, and cleanup() drops it again, so no
 * test sees another's changes. Tests reach the real widgets by object name, use ScriptedPrompter
 * to answer and record message boxes, and read results either from the list models (listed) or
 * straight from the tables (keys). The clear is checked directly, through its dialog, with a fault
 * injected at each statement, and against a shift opened concurrently.
 */
#include "CommandBar.h"
#include "DbFixture.h"
#include "Expenddlg.h"
#include "Expendfinddlg.h"
#include "FakeClock.h"
#include "FakeDesktop.h"
#include "FaultInjection.h"
#include "IniIo.h"
#include "Maindlg.h"
#include "Phrases.h"
#include "Race.h"
#include "Reckfinddlg.h"
#include "Reckoninglistdlg.h"
#include "RecordGrid.h"
#include "RecordListModel.h"
#include "ScriptedPrompter.h"
#include "ShiftRecords.h"
#include "Shiftcleardlg.h"
#include "Shiftfinddlg.h"
#include "Shiftlistdlg.h"
#include "TestData.h"
#include "Transaction.h"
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
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

using Kind = ShiftRecords::Kind;
// Registers Kind with the meta-type system so it can be a QTest data column read back with QFETCH.
Q_DECLARE_METATYPE(ShiftRecords::Kind)

// The shift, settlement and expense lists, their searches and the clean-up by days, over four shifts
// (the last one still open on POS2), three settlements and five expenses.
class TestShiftLists : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void clear_data();
    void clear();
    void clearFailingAtEveryStatementDeletesNothing_data();
    void clearFailingAtEveryStatementDeletesNothing();
    void shiftOpenedElsewhereDuringTheClearIsKept();
    void shiftListShowsEveryShiftNewestFirst();
    void settlementListWithBandAndTotal();
    void expenseListWithBandAndTotal();
    void listsOrderTheirNumbersByValue_data();
    void listsOrderTheirNumbersByValue();
    void expenseSearchOpensFromTheListWithThePhrases();
    void moves();
    void shiftSearch_data();
    void shiftSearch();
    void settlementSearch_data();
    void settlementSearch();
    void expenseSearch_data();
    void expenseSearch();
    void searchWithoutConditionsEmptiesTheList();
    void searchFindingNothingStaysOpen();
    void clearEmptiesEveryEntry();
    void numberEntries();
    void clearWindow_data();
    void clearWindow();
    void clearWindowCancelDeletesNothing();
    void clearWindowShowsAFailure();
    void reports();
    void menuOpensTheLists_data();
    void menuOpensTheLists();
    void screenshots();

private:
    Database &db() { return m_win->db(); }
    void seed(Database &on);
    QStringList keys(Kind kind);
    // Reads one field per row from the window's model in row order, so the result shows the order
    // the list presents.
    static QStringList listed(const TListWindow &w, const QString &field);
    // Collects the captions of visible columns in on-screen order rather than model order.
    static QStringList shownCaptions(const TListWindow &w);
    static void checkToolbar(TListWindow &w);
    static void fill(TFinderWindow &f, const QStringList &entries);
    std::unique_ptr<TListWindow> expenseList();

    // Gives scripted answers to prompts and records every message text and caption, which the
    // tests compare after each action.
    ScriptedPrompter m_prompter;
    // Pins "now" to 2024-06-02 21:10:05; the clear dialog's default dates in clearWindow come from
    // this day.
    FakeClock m_clock{QDateTime(QDate(2024, 6, 2), QTime(21, 10, 5))};
    // Rebuilt by init() and released by cleanup() for each test function and data row.
    std::unique_ptr<WindowFixture> m_win;
};

void TestShiftLists::init()
{
    // The empty string passed to start() is kept as it stands.
    m_win = std::make_unique<WindowFixture>();
    QVERIFY(m_win->start(m_prompter, QString(), m_clock));
    // Number 0002 is inserted before 0001; clearEmptiesEveryEntry expects 0001 first in the
    // cashier box, so that list is not in insertion order.
    db().exec(u"insert into 管理员设置 (编号, 姓名, 密码) values ('0002', '小李', ''), ('0001', '老王', '')"_s);
    seed(db());
}

void TestShiftLists::cleanup()
{
    m_win.reset();
    // The fixture is reset before the prompter is cleared, and clearing drops queued answers and
    // recorded messages so they cannot leak into the next test.
    m_prompter.clear();
}

void TestShiftLists::seed(Database &on)
{
    // Parses a decimal literal through Money and stores its variant form, so seeded amounts go in
    // the same way the application writes them.
    const auto m = [](const char *t) { return Money::parse(QString::fromLatin1(t))->toVariant(); };
    const QString shift = u"insert into 交班表 (编号, 当班日期, 收银员, 客户机编号, 当班时间, 是否交班, 交班时间, "
                          u"当班时钱箱初始金额, 提款金额, 交班时钱箱余额, 当班营利额, 开单数, 是否结款) "
                          u"values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s;
    on.exec(shift,
            {u"0001"_s, QDate(2024, 4, 30), u"老王"_s, u"POS1"_s, u"09:00:00"_s, true, u"17:00:00"_s, m("200"), m("5"),
             m("295"), m("100"), 3, true});
    on.exec(shift,
            {u"0002"_s, QDate(2024, 5, 1), u"小李"_s, u"POS2"_s, u"09:30:00"_s, true, u"18:00:00"_s, m("200"), m("30"),
             m("520.5"), m("350.5"), 10, true});
    on.exec(shift,
            {u"0003"_s, QDate(2024, 5, 31), u"老王"_s, u"POS1"_s, u"10:00:00"_s, true, u"20:00:00"_s, m("295"), m("50"),
             m("325"), m("80"), 2, false});
    // Shift 0004 is still open (not handed over, no hand-over time), which the clear tests expect
    // to survive any date range.
    on.exec(shift,
            {u"0004"_s, QDate(2024, 6, 1), u"小李"_s, u"POS2"_s, u"08:45:00"_s, false, QString(), m("520.5"), m("10"),
             m("0"), m("0"), 0, false});
    const QString settlement
        = u"insert into 前台结款 (序号, 当班收款机, 结款日期, 结款时间, 结款时当班收银员, 结款金额, 结款人, "
          u"当班与交班编号) values (?, ?, ?, ?, ?, ?, ?, ?)"_s;
    on.exec(settlement,
            {u"0001"_s, u"POS2"_s, QDate(2024, 5, 1), u"18:05:00"_s, u"小李"_s, m("520.5"), u"张经理"_s, u"0002"_s});
    on.exec(settlement,
            {u"0002"_s, u"POS1"_s, QDate(2024, 6, 1), u"20:10:00"_s, u"老王"_s, m("325"), u"100%_王"_s, u"0003"_s});
    // Left by an interrupted settlement: it names the shift still open.
    on.exec(settlement,
            {u"0003"_s, u"POS2"_s, QDate(2024, 6, 1), u"21:00:00"_s, u"小李"_s, m("12.25"), u"张经理"_s, u"0004"_s});
    const QString expense
        = u"insert into 支出入帐 (入帐编号, 支出日期, 支出金额, 支出说明, 提款出处, 提款人, 提款机号, 当班收银员) "
          u"values (?, ?, ?, ?, ?, ?, ?, ?)"_s;
    on.exec(expense,
            {u"0001"_s, QDate(2024, 5, 2), m("20"), u"水电费"_s, u"财务提款"_s, u"张三"_s, u"POS1"_s, u"老王"_s});
    on.exec(expense,
            {u"0002"_s, QDate(2024, 6, 1), m("10"), u"买菜"_s, u"钱箱提款"_s, u"李四"_s, u"POS2"_s, u"小李"_s});
    on.exec(expense,
            {u"0003"_s, QDate(2024, 6, 2), m("15"), u"煤气费"_s, u"钱箱提款"_s, u"张三"_s, u"POS1"_s, u"老王"_s});
    on.exec(expense,
            {u"0004"_s, QDate(2024, 5, 31), m("30"), u"买菜"_s, u"钱箱提款"_s, u"李四"_s, u"POS2"_s, u"小李"_s});
    on.exec(expense,
            {u"0005"_s, QDate(2024, 5, 20), m("8.5"), u"50%_折扣"_s, u"财务提款"_s, u"王五"_s, u"POS2"_s, u"小李"_s});
}

// Returns the kind's primary keys straight from its table, sorted ascending as stored text,
// independent of any window's order or filter.
QStringList TestShiftLists::keys(Kind kind)
{
    const QString key = kind == Kind::Shifts ? u"编号"_s : kind == Kind::Settlements ? u"序号"_s : u"入帐编号"_s;
    QStringList out;
    // The key column and the ShiftRecords table name are concatenated into the SQL; only fixed
    // names are used, never test input.
    for (const QSqlRecord &r :
         db().rows(u"select "_s + key + u" from "_s + ShiftRecords::table(kind) + u" order by "_s + key))
        out << r.value(0).toString();
    return out;
}

QStringList TestShiftLists::listed(const TListWindow &w, const QString &field)
{
    QStringList out;
    for (int r = 0; r < w.rowCount(); ++r)
        out << w.model()->value(r, field).toString();
    return out;
}

QStringList TestShiftLists::shownCaptions(const TListWindow &w)
{
    QStringList captions;
    QHeaderView *header = w.grid()->horizontalHeader();
    for (int v = 0; v < header->count(); ++v) {
        // logicalIndex maps the visual position to the model column, so moved columns are reported
        // where the user sees them.
        const int c = header->logicalIndex(v);
        if (!w.grid()->isColumnHidden(c))
            captions << w.grid()->model()->headerData(c, Qt::Horizontal).toString();
    }
    return captions;
}

// Checks that each list uses the same ten object names for the same commands, in toolbar order.
void TestShiftLists::checkToolbar(TListWindow &w)
{
    QStringList buttons;
    for (const QString &name :
         {u"ToolButton5"_s, u"ToolButton6"_s, u"ToolButton1"_s, u"ToolButton12"_s, u"ToolButton14"_s, u"ToolButton13"_s,
          u"ToolButton15"_s, u"ToolButton8"_s, u"ToolButton9"_s, u"ToolButton11"_s})
        buttons << w.command(name)->text();
    QCOMPARE(buttons,
             (QStringList{u"查找"_s, u"刷新"_s, u"数据清理"_s, u"第一条"_s, u"上一条"_s, u"下一条"_s, u"最后一条"_s,
                          u"Excel"_s, u"打印报表"_s, u"退出"_s}));
}

// Each entry is "objectName=value"; widgets are tried as date edit, combo box, radio button, then
// line edit, in that order.
void TestShiftLists::fill(TFinderWindow &f, const QStringList &entries)
{
    for (const QString &entry : entries) {
        // section(u'=', 1) keeps everything after the first '=', so a value may itself contain
        // '='.
        const QString name = entry.section(u'=', 0, 0), value = entry.section(u'=', 1);
        // Dates must be ISO text such as 2024-05-01.
        if (auto *date = f.findChild<QDateEdit *>(name))
            date->setDate(QDate::fromString(value, Qt::ISODate));
        else if (auto *combo = f.findChild<QComboBox *>(name))
            combo->setEditText(value);
        else if (auto *radio = f.findChild<QRadioButton *>(name))
            radio->setChecked(true);
        else
            f.findChild<QLineEdit *>(name)->setText(value);
    }
}

// Hands back the expense list through the base type so it can share code paths with the other two
// lists.
std::unique_ptr<TListWindow> TestShiftLists::expenseList()
{
    return std::make_unique<Texpenddlg>(m_win->context());
}

void TestShiftLists::clear_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("deleted");
    QTest::addColumn<QStringList>("left");
    // From 05-01 to 06-30 catches shifts 0002, 0003 and 0004; 0004 is open, so 2 are deleted and
    // 0001 (04-30) is outside the range.
    QTest::newRow("shifts: the open one stays")
        << Kind::Shifts << QDate(2024, 5, 1) << QDate(2024, 6, 30) << 2 << QStringList{u"0001"_s, u"0004"_s};
    // 04-30 to 05-01 deletes 0001 and 0002, dated exactly on the two bounds.
    QTest::newRow("shifts: both ends inclusive")
        << Kind::Shifts << QDate(2024, 4, 30) << QDate(2024, 5, 1) << 2 << QStringList{u"0003"_s, u"0004"_s};
    QTest::newRow("shifts: nothing in the range") << Kind::Shifts << QDate(2023, 1, 1) << QDate(2023, 12, 31) << 0
                                                  << QStringList{u"0001"_s, u"0002"_s, u"0003"_s, u"0004"_s};
    // Settlements 0002 and 0003 are both dated 06-01, but 0003 names open shift 0004, so only 0002
    // goes.
    QTest::newRow("settlements: the open shift's stays")
        << Kind::Settlements << QDate(2024, 6, 1) << QDate(2024, 6, 1) << 1 << QStringList{u"0001"_s, u"0003"_s};
    // All five expenses fall in the range; only 0002, the drawer withdrawal on POS2 dated 06-01
    // like the open shift, is kept, while 0004, also from POS2's drawer but dated 05-31, is
    // deleted.
    QTest::newRow("expenses: the open shift's withdrawals stay")
        << Kind::Expenses << QDate(2024, 5, 1) << QDate(2024, 6, 30) << 4 << QStringList{u"0002"_s};
    QTest::newRow("expenses: one day") << Kind::Expenses << QDate(2024, 5, 2) << QDate(2024, 5, 2) << 1
                                       << QStringList{u"0002"_s, u"0003"_s, u"0004"_s, u"0005"_s};
}

void TestShiftLists::clear()
{
    QFETCH(Kind, kind);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, deleted);
    QFETCH(QStringList, left);
    // Snapshots the two tables not being cleared, to prove the clear touches only its own kind.
    const auto others = [&] {
        QStringList out;
        for (Kind k : {Kind::Shifts, Kind::Settlements, Kind::Expenses})
            if (k != kind)
                out << ShiftRecords::table(k);
        return TestData::tableSnapshot(db(), out);
    };
    const QStringList before = others();
    // The return value is the number of rows deleted, checked against the data row's count.
    QCOMPARE(ShiftRecords::clear(db(), kind, from, to), deleted);
    QCOMPARE(keys(kind), left);
    QCOMPARE(others(), before);
}

void TestShiftLists::clearFailingAtEveryStatementDeletesNothing_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("shifts") << Kind::Shifts << QStringList{u"0004"_s};
    QTest::newRow("settlements") << Kind::Settlements << QStringList{u"0003"_s};
    QTest::newRow("expenses") << Kind::Expenses << QStringList{u"0002"_s};
}

void TestShiftLists::clearFailingAtEveryStatementDeletesNothing()
{
    QFETCH(Kind, kind);
    QFETCH(QStringList, left);
    // Runs the whole-year clear with a fault injected in turn at each of its statements, giving
    // the helper a snapshot of all three tables to compare each failed run against.
    failAtEveryStatement(
        db(), [&] { ShiftRecords::clear(db(), kind, QDate(2024, 1, 1), QDate(2024, 12, 31)); },
        [&] {
            return TestData::tableSnapshot(db(), {u"交班表"_s, u"前台结款"_s, u"支出入帐"_s});
        });
    // Stops here when the helper has already reported a failure, so a second, misleading
    // comparison is not added.
    if (QTest::currentTestFailed())
        return;
    // After the runs the clear has gone through: the whole-year range leaves only the open shift's
    // own record in each table.
    QCOMPARE(keys(kind), left);
}

void TestShiftLists::shiftOpenedElsewhereDuringTheClearIsKept()
{
    // Runs the May clear on one connection while another inserts an open shift, with the
    // interleaving moved to every statement of the clear.
    raceAtEveryStatement(
        m_win->fx(),
        [&] {
            // Each run starts from a single closed shift 0001 dated 05-01 on POS1, which the clear
            // must delete.
            db().exec(u"delete from 交班表"_s);
            db().exec(u"insert into 交班表 (编号, 当班日期, 客户机编号, 是否交班) values ('0001', ?, 'POS1', ?)"_s,
                      {QDate(2024, 5, 1), true});
        },
        [&](Database &on) { ShiftRecords::clear(on, Kind::Shifts, QDate(2024, 5, 1), QDate(2024, 5, 31)); },
        [&](Database &on) {
            // The rival connection commits an open shift 0002 dated 05-02 inside the clear's date
            // range.
            runCommand(on, [&](Transaction &tx) {
                on.exec(u"insert into 交班表 (编号, 当班日期, 客户机编号, 是否交班) values ('0002', ?, 'POS2', ?)"_s,
                        {QDate(2024, 5, 2), false});
                tx.commit();
            });
        },
        [&](qint64) { QCOMPARE(keys(Kind::Shifts), QStringList{u"0002"_s}); });
}

void TestShiftLists::shiftListShowsEveryShiftNewestFirst()
{
    Tshiftlistdlg w(m_win->context());
    QCOMPARE(w.windowTitle(), u"交班记录明细"_s);
    QCOMPARE(listed(w, u"编号"_s), (QStringList{u"0004"_s, u"0003"_s, u"0002"_s, u"0001"_s}));
    QCOMPARE(shownCaptions(w),
             (QStringList{u"编号"_s, u"当班日期"_s, u"收银员"_s, u"客户机编号"_s, u"当班时间"_s, u"是否交班"_s,
                          u"交班时间"_s, u"当班时金额"_s, u"提款金额"_s, u"交班时金额"_s, u"当班营利额"_s, u"开单数"_s,
                          u"是否结款"_s, u"结款人"_s, u"结款日期"_s, u"结款时间"_s}));
    // The model column is looked up by field name and then read through the grid's model, so the
    // check sees the displayed text with currency formatting.
    const int takings = w.model()->fieldIndex(u"当班营利额"_s);
    QCOMPARE(w.grid()->model()->index(2, takings).data().toString(), u"￥350.50"_s);
    // 4 shifts; takings 100 + 350.5 + 80 + 0 = 530.50; bills 3 + 10 + 2 + 0 = 15.
    QCOMPARE(w.Footer->text(), u"合计:4        当班营利额 ￥530.50        开单数 15"_s);
    checkToolbar(w);
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestShiftLists::listsOrderTheirNumbersByValue_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("shifts") << Kind::Shifts;
    QTest::newRow("settlements") << Kind::Settlements;
    QTest::newRow("expenses") << Kind::Expenses;
}

void TestShiftLists::listsOrderTheirNumbersByValue()
{
    QFETCH(Kind, kind);
    const QString key = kind == Kind::Shifts ? u"编号"_s : kind == Kind::Settlements ? u"序号"_s : u"入帐编号"_s;
    const QString table = ShiftRecords::table(kind);
    const QString day = ShiftRecords::dateColumn(kind);
    // As text "10000" sorts before "9999"; the expected lists below put 10000 first, so every list
    // orders its numbers by value.
    for (const QString &number : {u"9999"_s, u"10000"_s, u"0010"_s})
        db().exec(u"insert into "_s + table + u" ("_s + key + u", "_s + day + u") values (?, ?)"_s,
                  {number, QDate(2024, 6, 2)});
    std::unique_ptr<TListWindow> w;
    if (kind == Kind::Shifts)
        w = std::make_unique<Tshiftlistdlg>(m_win->context());
    else if (kind == Kind::Settlements)
        w = std::make_unique<Treckoninglistdlg>(m_win->context());
    else
        w = expenseList();
    // New rows carry only key and date, and all three land ahead of the seeded ones.
    const QStringList newestFirst = kind == Kind::Settlements
        ? QStringList{u"10000"_s, u"9999"_s, u"0010"_s, u"0003"_s, u"0002"_s, u"0001"_s}
        : kind == Kind::Shifts
        ? QStringList{u"10000"_s, u"9999"_s, u"0010"_s, u"0004"_s, u"0003"_s, u"0002"_s, u"0001"_s}
        : QStringList{u"10000"_s, u"9999"_s, u"0010"_s, u"0005"_s, u"0004"_s, u"0003"_s, u"0002"_s, u"0001"_s};
    QCOMPARE(listed(*w, key), newestFirst);
    QStringList afterClear;
    for (const QSqlRecord &r : db().rows(ShiftRecords::afterClearStatement(kind)))
        afterClear << r.value(key).toString();
    // The statement used to reload after a clear lists settlements and expenses oldest first, but
    // shifts in the same newest-first order as the list.
    QStringList oldestFirst = newestFirst;
    if (kind != Kind::Shifts)
        std::reverse(oldestFirst.begin(), oldestFirst.end());
    QCOMPARE(afterClear, oldestFirst);
}

void TestShiftLists::settlementListWithBandAndTotal()
{
    Treckoninglistdlg w(m_win->context());
    QCOMPARE(w.windowTitle(), u"结款记录明细"_s);
    QCOMPARE(listed(w, u"序号"_s), (QStringList{u"0003"_s, u"0002"_s, u"0001"_s}));
    QCOMPARE(w.band()->text(), u"借款明细"_s);
    // 520.5 + 325 + 12.25 = 857.75, counting the leftover settlement of the open shift too.
    QCOMPARE(w.footer()->text(), u"总额: 857.75元"_s);
    QCOMPARE(w.model()->headerData(w.model()->fieldIndex(u"当班收款机"_s), Qt::Horizontal).toString(),
             u"结款收银机号"_s);
    // With the rows closed the footer total falls to zero rather than keeping the last value.
    w.closeRows();
    QCOMPARE(w.footer()->text(), u"总额: 0.00元"_s);
}

void TestShiftLists::expenseListWithBandAndTotal()
{
    Texpenddlg w(m_win->context());
    QCOMPARE(w.windowTitle(), u"额外支出明细"_s);
    QCOMPARE(listed(w, u"入帐编号"_s), (QStringList{u"0005"_s, u"0004"_s, u"0003"_s, u"0002"_s, u"0001"_s}));
    QCOMPARE(w.band()->text(), u"支出明细表"_s);
    QCOMPARE(shownCaptions(w),
             (QStringList{u"入帐编号"_s, u"支出金额"_s, u"支出日期"_s, u"提款出处"_s, u"提款机号"_s, u"提款人"_s,
                          u"当班收银员"_s, u"支出说明"_s}));
    const int amount = w.model()->fieldIndex(u"支出金额"_s);
    QCOMPARE(w.grid()->model()->index(0, amount).data().toString(), u"8.50"_s);
    // 8.5 + 10 + 15 + 30 + 20 = 83.50; this footer starts with a space and puts no space after the
    // colon, unlike the settlement list.
    QCOMPARE(w.footer()->text(), u" 总额:83.50元"_s);
    checkToolbar(w);
    w.closeRows();
    QCOMPARE(w.footer()->text(), u" 总额:0.00元"_s);
    // Refresh reopens the rows and recomputes the total.
    QTest::mouseClick(w.command(u"ToolButton6"_s), Qt::LeftButton);
    QCOMPARE(w.footer()->text(), u" 总额:83.50元"_s);
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestShiftLists::expenseSearchOpensFromTheListWithThePhrases()
{
    const QStringList phrases{u"水电费"_s, u"a=b"_s, u"[房租];"_s};
    // Stores the memo phrases in the ini under SPENDMEMO before the list opens; the finder must
    // offer them exactly, including the entries with '=', brackets and ';'.
    Phrases::write(m_win->context().IniIo1(), u"SPENDMEMO"_s, phrases);
    Texpenddlg w(m_win->context());
    QStringList seen, offered;
    QString title;
    // Handles the finder the list opens modally from its search button, recording its object name
    // in seen.
    WindowTesting::onNextModal(this, seen, [&](QWidget *modal) {
        auto *f = qobject_cast<Texpendfinddlg *>(modal);
        QVERIFY(f);
        title = f->windowTitle();
        auto *memo = f->findChild<QComboBox *>(u"ComboBox2"_s);
        for (int i = 0; i < memo->count(); ++i)
            offered << memo->itemText(i);
        // Drawer withdrawals whose workstation is POS2, which selects expenses 0004 and 0002.
        fill(*f, {u"RadioButton3"_s, u"Edit3=POS2"_s});
        QTest::mouseClick(f->findButton, Qt::LeftButton);
        // A search that finds rows hides the finder.
        QVERIFY(!f->isVisible());
    });
    QTest::mouseClick(w.command(u"ToolButton5"_s), Qt::LeftButton);
    QCOMPARE(seen, QStringList{u"expendfinddlg"_s});
    QCOMPARE(title, u"支出帐目查询"_s);
    QCOMPARE(offered, phrases);
    QCOMPARE(m_prompter.texts(), QStringList());
    // Newest first; footer total 30 + 10 = 40.00.
    QCOMPARE(listed(w, u"入帐编号"_s), (QStringList{u"0004"_s, u"0002"_s}));
    QCOMPARE(w.footer()->text(), u" 总额:40.00元"_s);
}

void TestShiftLists::moves()
{
    Treckoninglistdlg w(m_win->context());
    QToolButton *prior = w.command(u"ToolButton14"_s), *next = w.command(u"ToolButton13"_s);
    // Jumps to the last of the three settlements, row 2.
    QTest::mouseClick(w.command(u"ToolButton15"_s), Qt::LeftButton);
    QCOMPARE(w.currentRow(), 2);
    QTest::mouseClick(next, Qt::LeftButton);
    // At the last row Next is disabled and Prior stays enabled.
    QVERIFY(!next->isEnabled() && prior->isEnabled());
    QTest::mouseClick(prior, Qt::LeftButton);
    QTest::mouseClick(prior, Qt::LeftButton);
    QCOMPARE(w.currentRow(), 0);
    QVERIFY(!prior->isEnabled() && next->isEnabled());
    // First from row 0 keeps row 0.
    QTest::mouseClick(w.command(u"ToolButton12"_s), Qt::LeftButton);
    QCOMPARE(w.currentRow(), 0);
}

void TestShiftLists::shiftSearch_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("found");
    // Withdrawn 10 to 50 matches 0004 (10), 0003 (50) and 0002 (30) but not 0001 (5); with only
    // the lower bill bound 3 given, 0003 (2 bills) and 0004 (0) still match, so a half-filled bill
    // range is ignored.
    QTest::newRow("withdrawn 10 to 50, a half-filled bill range")
        << QStringList{u"Edit8=10"_s, u"Edit11=50"_s, u"Edit6=3"_s} << QStringList{u"0004"_s, u"0003"_s, u"0002"_s};
    QTest::newRow("May") << QStringList{u"dxDateEdit1=2024-05-01"_s, u"dxDateEdit2=2024-05-31"_s}
                         << QStringList{u"0003"_s, u"0002"_s};
    // Lower-case "pos1" still finds POS1 shifts, so the workstation match ignores case.
    QTest::newRow("cashier and workstation")
        << QStringList{u"ComboBox1=老王"_s, u"Edit3=pos1"_s} << QStringList{u"0003"_s, u"0001"_s};
    // Both takings bounds are inclusive: 0003 has 80 and 0001 has 100.
    QTest::newRow("takings") << QStringList{u"Edit4=80"_s, u"Edit5=100"_s} << QStringList{u"0003"_s, u"0001"_s};
    QTest::newRow("bills") << QStringList{u"Edit6=3"_s, u"Edit7=10"_s} << QStringList{u"0002"_s, u"0001"_s};
    // "4" matches as a substring of the number.
    QTest::newRow("number contains") << QStringList{u"Edit1=4"_s} << QStringList{u"0004"_s};
}

void TestShiftLists::shiftSearch()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, found);
    Tshiftlistdlg w(m_win->context());
    Tshiftfinddlg f(w);
    QCOMPARE(f.windowTitle(), u"交班纪录查询"_s);
    fill(f, entries);
    QTest::mouseClick(f.findButton, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList());
    QCOMPARE(f.result(), int(QDialog::Accepted));
    QCOMPARE(listed(w, u"编号"_s), found);
}

void TestShiftLists::settlementSearch_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("found");
    // 0001 (520.5) sits on the upper bound and 0002 (325) inside; 0003 (12.25) is below.
    QTest::newRow("amount") << QStringList{u"Edit4=300"_s, u"Edit5=520.5"_s} << QStringList{u"0002"_s, u"0001"_s};
    QTest::newRow("days") << QStringList{u"dxDateEdit1=2024-06-01"_s, u"dxDateEdit2=2024-06-01"_s}
                          << QStringList{u"0003"_s, u"0002"_s};
    // Only 0002, whose payer text contains "%_" literally, matches; the characters are not used as
    // wildcards.
    QTest::newRow("% and _ match themselves") << QStringList{u"Edit2=%_"_s} << QStringList{u"0002"_s};
    QTest::newRow("cashier and workstation")
        << QStringList{u"ComboBox1=小李"_s, u"Edit3=POS2"_s} << QStringList{u"0003"_s, u"0001"_s};
}

void TestShiftLists::settlementSearch()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, found);
    Treckoninglistdlg w(m_win->context());
    Treckfinddlg f(w);
    QCOMPARE(f.windowTitle(), u"结款纪录查询"_s);
    fill(f, entries);
    QTest::mouseClick(f.findButton, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList());
    QCOMPARE(listed(w, u"序号"_s), found);
}

void TestShiftLists::expenseSearch_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("found");
    // The radio buttons choose drawer withdrawals, finance-office withdrawals, or all of them (the
    // default).
    QTest::newRow("drawer only") << QStringList{u"RadioButton3"_s} << QStringList()
                                 << QStringList{u"0004"_s, u"0003"_s, u"0002"_s};
    QTest::newRow("finance office only") << QStringList{u"RadioButton2"_s} << QStringList()
                                         << QStringList{u"0005"_s, u"0001"_s};
    // "All" alone counts as no condition: the prompt asks for one and the list is left empty.
    QTest::newRow("all and nothing else")
        << QStringList{u"RadioButton1"_s} << QStringList{u"请您输入查询条件！"_s} << QStringList();
    QTest::newRow("description with % and _")
        << QStringList{u"ComboBox2=%_"_s} << QStringList() << QStringList{u"0005"_s};
    // 10 to 20 in June finds 0002 (10) and 0003 (15); 0001 (20) is dated in May.
    QTest::newRow("amount and days") << QStringList{u"Edit4=10"_s, u"Edit5=20"_s, u"dxDateEdit1=2024-06-01"_s,
                                                    u"dxDateEdit2=2024-06-30"_s}
                                     << QStringList() << QStringList{u"0003"_s, u"0002"_s};
    // The taker entry matches by substring.
    QTest::newRow("taker, cashier, workstation") << QStringList{u"Edit6=李"_s, u"ComboBox1=小李"_s, u"Edit3=POS2"_s}
                                                 << QStringList() << QStringList{u"0004"_s, u"0002"_s};
}

void TestShiftLists::expenseSearch()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, found);
    auto list = expenseList();
    // The second argument is the list of memo phrases the finder offers.
    Texpendfinddlg f(*list, {u"水电费"_s, u"买菜"_s});
    QCOMPARE(f.windowTitle(), u"支出帐目查询"_s);
    QVERIFY(f.RadioButton1->isChecked());
    fill(f, entries);
    QTest::mouseClick(f.findButton, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), texts);
    QCOMPARE(listed(*list, u"入帐编号"_s), found);
}

void TestShiftLists::searchWithoutConditionsEmptiesTheList()
{
    Tshiftlistdlg w(m_win->context());
    Tshiftfinddlg f(w);
    f.show();
    // With no condition entered the find prompts, empties the list and keeps the finder open;
    // refresh brings all 4 rows back.
    QTest::mouseClick(f.findButton, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"请您输入查询条件！"_s});
    QCOMPARE(w.rowCount(), 0);
    QVERIFY(f.isVisible());
    QTest::mouseClick(w.command(u"ToolButton6"_s), Qt::LeftButton);
    QCOMPARE(w.rowCount(), 4);
}

void TestShiftLists::searchFindingNothingStaysOpen()
{
    Treckoninglistdlg w(m_win->context());
    Treckfinddlg f(w);
    f.show();
    // No settlement number contains 9.
    fill(f, {u"Edit1=9"_s});
    QTest::mouseClick(f.findButton, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"库中不存在符合查询条件的信息！"_s});
    // The caption of the first recorded message box is checked as well as its text.
    QCOMPARE(m_prompter.messages().first().caption, u"提示"_s);
    QVERIFY(f.isVisible());
    QCOMPARE(w.rowCount(), 0);
}

void TestShiftLists::clearEmptiesEveryEntry()
{
    auto list = expenseList();
    Texpendfinddlg f(*list, {u"水电费"_s, u"买菜"_s});
    auto *memo = f.findChild<QComboBox *>(u"ComboBox2"_s);
    QCOMPARE(memo->count(), 2);
    auto *cashiers = f.findChild<QComboBox *>(u"ComboBox1"_s);
    // The cashier box starts with the administrator numbered 0001, although it was inserted
    // second.
    QCOMPARE(cashiers->itemText(0), u"老王"_s);
    // Clear empties line edits and the memo text and sets the radio back to the first button.
    fill(f, {u"Edit1=1"_s, u"Edit6=李"_s, u"ComboBox2=买菜"_s, u"Edit4=1"_s, u"RadioButton3"_s});
    QTest::mouseClick(f.clearButton, Qt::LeftButton);
    for (const QString &name : {u"Edit1"_s, u"Edit6"_s, u"Edit4"_s})
        QCOMPARE(f.findChild<QLineEdit *>(name)->text(), QString());
    QCOMPARE(memo->currentText(), QString());
    QVERIFY(f.RadioButton1->isChecked());
}

void TestShiftLists::numberEntries()
{
    Tshiftlistdlg shifts(m_win->context());
    Tshiftfinddlg s(shifts);
    auto *bills = s.findChild<QLineEdit *>(u"Edit6"_s);
    // The bill count takes only digits: "1a2.5" becomes "125".
    QTest::keyClicks(bills, u"1a2.5"_s);
    QCOMPARE(bills->text(), u"125"_s);

    auto list = expenseList();
    Texpendfinddlg e(*list, {});
    auto *amount = e.findChild<QLineEdit *>(u"Edit4"_s);
    // The amount takes digits and a decimal point: "1a2.5" becomes "12.5".
    QTest::keyClicks(amount, u"1a2.5"_s);
    QCOMPARE(amount->text(), u"12.5"_s);

    // The settlement's amounts take any key and refuse what is not a number when searching.
    Treckoninglistdlg settlements(m_win->context());
    Treckfinddlg r(settlements);
    // On a refused search the list keeps all 3 settlements.
    fill(r, {u"Edit4=abc"_s, u"Edit5=5"_s});
    QCOMPARE(r.findChild<QLineEdit *>(u"Edit4"_s)->text(), u"abc"_s);
    QTest::mouseClick(r.findButton, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"“abc”不是有效的数值"_s});
    QCOMPARE(settlements.rowCount(), 3);
}

void TestShiftLists::clearWindow_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("shifts")
        << u"shifts"_s
        << u"清理此时间段内的数据将使此时间段内的交班纪录无法完全清空！您确信要清理此时间段内的交班数据吗？"_s
        << u"编号"_s << QStringList{u"0004"_s, u"0002"_s, u"0001"_s};
    QTest::newRow("settlements, oldest first")
        << u"settlements"_s
        << u"清理此时间段内的数据将使此时间段内的结款纪录无法完全清空！您确信要清理此时间段内的结款数据吗？"_s
        << u"序号"_s << QStringList{u"0001"_s, u"0003"_s};
    QTest::newRow("expenses, oldest first")
        << u"expenses"_s
        << u"清理此时间段内的数据将使此时间段内的支出纪录无法完全清空！您确信要清理此时间段内的支出数据吗？"_s
        << u"入帐编号"_s << QStringList{u"0001"_s, u"0002"_s, u"0005"_s};
}

void TestShiftLists::clearWindow()
{
    QFETCH(QString, list);
    QFETCH(QString, question);
    QFETCH(QString, key);
    QFETCH(QStringList, shown);
    std::unique_ptr<TListWindow> w;
    if (list == u"shifts"_s)
        w = std::make_unique<Tshiftlistdlg>(m_win->context());
    else if (list == u"settlements"_s)
        w = std::make_unique<Treckoninglistdlg>(m_win->context());
    else
        w = expenseList();
    // Confirms the warning the clear dialog asks before deleting.
    m_prompter.answer(Prompter::Ok);
    QStringList seen;
    QString caption;
    WindowTesting::onNextModal(this, seen, [&](QWidget *modal) {
        auto *d = qobject_cast<Tshiftcleardlg *>(modal);
        QVERIFY(d);
        caption = d->windowTitle();
        QCOMPARE(d->GroupBox1->title(), u"选择所要清理数据的时间范围"_s);
        // Both pickers default to the fixed clock's day, 2024-06-02.
        QCOMPARE(d->DateTimePicker1->date(), QDate(2024, 6, 2));
        QCOMPARE(d->DateTimePicker2->date(), QDate(2024, 6, 2));
        QCOMPARE(d->SpeedButton2->text(), u"取消"_s);
        // 05-31 to 06-02: shift 0003, settlement 0002 and expenses 0003 and 0004 are deleted,
        // while the open shift's records stay.
        d->DateTimePicker1->setDate(QDate(2024, 5, 31));
        d->DateTimePicker2->setDate(QDate(2024, 6, 2));
        QTest::mouseClick(d->SpeedButton1, Qt::LeftButton);
        QVERIFY(!d->isVisible());
    });
    QTest::mouseClick(w->command(u"ToolButton1"_s), Qt::LeftButton);
    QCOMPARE(seen, QStringList{u"shiftcleardlg"_s});
    QCOMPARE(caption, u"交班数据清理"_s);
    // The warning question comes first, then the completion notice; the captions are checked next.
    QCOMPARE(m_prompter.texts(), (QStringList{question, u"消费数据清理完毕！"_s}));
    QCOMPARE(m_prompter.messages().first().caption, u"警告"_s);
    QCOMPARE(m_prompter.messages().last().caption, u"提示"_s);
    // After a clear the list reloads in the after-clear order: shifts newest first, the other two
    // oldest first.
    QCOMPARE(listed(*w, key), shown);
    // "刷新" brings back newest first.
    QTest::mouseClick(w->command(u"ToolButton6"_s), Qt::LeftButton);
    QStringList newest = shown;
    // Sorting the four-digit keys descending as text gives the newest-first order that refresh
    // restores.
    std::sort(newest.begin(), newest.end(), std::greater<>());
    QCOMPARE(listed(*w, key), newest);
}

void TestShiftLists::clearWindowCancelDeletesNothing()
{
    Tshiftlistdlg w(m_win->context());
    Tshiftcleardlg d(w);
    // Mode is set to the shift list's title before the dialog is used directly, without the list
    // opening it.
    d.Mode = u"交班记录明细"_s;
    d.DateTimePicker1->setDate(QDate(2024, 1, 1));
    m_prompter.answer(Prompter::Cancel);
    QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
    // Only the confirmation question is shown; cancelling it deletes nothing and leaves the list's
    // 4 rows.
    QCOMPARE(m_prompter.texts().size(), 1);
    QCOMPARE(keys(Kind::Shifts), (QStringList{u"0001"_s, u"0002"_s, u"0003"_s, u"0004"_s}));
    QCOMPARE(w.rowCount(), 4);
}

void TestShiftLists::clearWindowShowsAFailure()
{
    Tshiftlistdlg w(m_win->context());
    Tshiftcleardlg d(w);
    d.Mode = u"交班记录明细"_s;
    d.DateTimePicker1->setDate(QDate(2024, 1, 1));
    d.show();
    m_prompter.answer(Prompter::Ok);
    // Injects a statement failure into the clear and sets it back right after the click, before
    // keys() queries the table.
    w.db().failAtStatement(1);
    QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
    w.db().failAtStatement(0);
    // The question and a failure message, but not the completion notice; the dialog stays open and
    // all four shifts remain.
    QCOMPARE(m_prompter.texts().size(), 2);
    QVERIFY(!m_prompter.texts().contains(u"消费数据清理完毕！"_s));
    QVERIFY(d.isVisible());
    QCOMPARE(keys(Kind::Shifts), (QStringList{u"0001"_s, u"0002"_s, u"0003"_s, u"0004"_s}));
}

void TestShiftLists::reports()
{
    // Installs a report viewer that flattens the document into title, column captions, "--", one
    // '|'-joined line per row, totals and the page-1 footer, then prints through the print button.
    const auto capture = [](TListWindow &w) {
        QStringList printed;
        w.setReportViewer([&](ReportDocument &doc) {
            printed << doc.definition().title;
            for (const ReportColumn &c : doc.definition().columns)
                printed << c.caption;
            printed << u"--"_s;
            for (const QSqlRecord &r : doc.rows())
                printed << doc.cells(r).join(u'|');
            for (const ReportTotal &t : doc.definition().totals)
                printed << doc.totalText(t);
            // Every report must be set to print its time.
            printed << doc.footerText(1);
            QVERIFY(doc.definition().printTime);
        });
        QTest::mouseClick(w.command(u"ToolButton9"_s), Qt::LeftButton);
        return printed;
    };
    Tshiftlistdlg shifts(m_win->context());
    // Title, 11 captions, "--" and the first row make 14 entries; open shift 0004 comes first with
    // an empty hand-over time and amounts written to two decimals with 元.
    QCOMPARE(capture(shifts).mid(0, 14),
             (QStringList{u"交班明细表"_s, u"编号"_s, u"收银机号"_s, u"交班时间"_s, u"收银员"_s, u"当班时间"_s,
                          u"当班日期"_s, u"当班时钱箱金额"_s, u"交班时钱箱余额"_s, u"当班开单数"_s, u"当班时营利额"_s,
                          u"当班时提款金额"_s, u"--"_s,
                          u"0004|POS2||小李|08:45:00|2024-06-01|520.50元|0.00元|0|0.00元|10.00元"_s}));
    Treckoninglistdlg settlements(m_win->context());
    const QStringList printed = capture(settlements);
    QCOMPARE(printed.first(), u"结款明细表"_s);
    // The last three entries are the oldest settlement, the 857.75 total and the page footer, so
    // report rows follow the list's newest-first order.
    QCOMPARE(printed.mid(printed.size() - 3),
             (QStringList{u"0001|POS2|张经理|小李|2024-05-01|18:05:00|520.50元"_s, u"总额: 857.75元"_s, u"第1页"_s}));

    Texpenddlg expenses(m_win->context());
    // The expense report has no total line, writes amounts without 元, and prints its description
    // column last.
    QCOMPARE(
        capture(expenses),
        (QStringList{u"消费单统计表"_s, u"入帐编号"_s, u"支出日期"_s, u"当班收银员"_s, u"提款机号"_s, u"提款人"_s,
                     u"支出金额"_s, u"支出说明"_s, u"--"_s, u"0005|2024-05-20|小李|POS2|王五|8.50|50%_折扣"_s,
                     u"0004|2024-05-31|小李|POS2|李四|30.00|买菜"_s, u"0003|2024-06-02|老王|POS1|张三|15.00|煤气费"_s,
                     u"0002|2024-06-01|小李|POS2|李四|10.00|买菜"_s, u"0001|2024-05-02|老王|POS1|张三|20.00|水电费"_s,
                     u"第1页"_s}));

    // The fake desktop records files the export opens instead of launching an application.
    FakeDesktop desktop;
    m_win->context().setDesktop(&desktop);
    const QString path = m_win->home().path() + u"/交班.xlsx"_s;
    m_prompter.answerSaveFile(path);
    QTest::mouseClick(shifts.command(u"ToolButton8"_s), Qt::LeftButton);
    QCOMPARE(desktop.opened, QStringList{path});
    const QString xml = TestData::sheetXml(path);
    // Checks inline strings in the sheet XML; the shift export carries the settlement time column,
    // which the printed report lacks.
    for (const QString &t : {u"当班时金额"_s, u"结款时间"_s, u"0004"_s, u"POS2"_s})
        QVERIFY2(xml.contains(u"<t>"_s + t + u"</t>"_s), qPrintable(t));
    const QString expensePath = m_win->home().path() + u"/支出.xlsx"_s;
    m_prompter.answerSaveFile(expensePath);
    QTest::mouseClick(expenses.command(u"ToolButton8"_s), Qt::LeftButton);
    const QString expenseXml = TestData::sheetXml(expensePath);
    // The expense export includes the withdrawal source column and the "%_" text unchanged.
    for (const QString &t : {u"提款出处"_s, u"钱箱提款"_s, u"50%_折扣"_s})
        QVERIFY2(expenseXml.contains(u"<t>"_s + t + u"</t>"_s), qPrintable(t));
}

void TestShiftLists::menuOpensTheLists_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("window");
    QTest::newRow("shifts") << u"N17_交班明细"_s << u"交班明细"_s << u"交班记录明细"_s;
    QTest::newRow("settlements") << u"N17_结款明细"_s << u"结款明细"_s << u"结款记录明细"_s;
    QTest::newRow("expenses") << u"N17_支出明细"_s << u"支出明细"_s << u"额外支出明细"_s;
}

void TestShiftLists::menuOpensTheLists()
{
    QFETCH(QString, entry);
    QFETCH(QString, caption);
    QFETCH(QString, window);
    TMaindlg main(m_win->context());
    // Rights are applied before the menu action is looked up, since the test requires it to be
    // enabled.
    main.applyRights(TestData::rightsWithout());
    QAction *item = main.findChild<QAction *>(entry);
    QVERIFY(item);
    QVERIFY(item->isEnabled());
    QCOMPARE(item->text(), caption);
    QStringList seen;
    QString title;
    int rows = -1;
    // The list opens modally; the handler records its title and row count and closes it so
    // trigger() returns.
    WindowTesting::onNextModal(this, seen, [&](QWidget *w) {
        title = w->windowTitle();
        if (auto *list = qobject_cast<TListWindow *>(w))
            rows = list->rowCount();
        w->close();
    });
    item->trigger();
    QCOMPARE(title, window);
    // A positive row count shows the window opened loaded with the seeded data.
    QVERIFY(rows > 0);
}

void TestShiftLists::screenshots()
{
    LUNET_SCREENSHOT_FOLDER(folder);
    Tshiftlistdlg shifts(m_win->context());
    // Leaving any maximised state lets resize() set the captured size.
    shifts.setWindowState(Qt::WindowNoState);
    shifts.resize(1280, 420);
    shifts.show();
    // Waiting for exposure ensures the window is painted before grab().
    QVERIFY(QTest::qWaitForWindowExposed(&shifts));
    QVERIFY(shifts.grab().save(folder + u"/shiftlistdlg.png"_s));
    Tshiftfinddlg sf(shifts);
    sf.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sf));
    // The finder is filled before its picture so the image shows entered conditions.
    fill(sf, {u"Edit8=10"_s, u"Edit11=50"_s, u"dxDateEdit1=2024-05-01"_s, u"dxDateEdit2=2024-05-31"_s});
    QVERIFY(sf.grab().save(folder + u"/shiftfinddlg.png"_s));
    Tshiftcleardlg clear(shifts);
    clear.show();
    QVERIFY(QTest::qWaitForWindowExposed(&clear));
    QVERIFY(clear.grab().save(folder + u"/shiftcleardlg.png"_s));

    Treckoninglistdlg settlements(m_win->context());
    settlements.setWindowState(Qt::WindowNoState);
    settlements.resize(1000, 400);
    settlements.show();
    QVERIFY(QTest::qWaitForWindowExposed(&settlements));
    QVERIFY(settlements.grab().save(folder + u"/reckoninglistdlg.png"_s));
    Treckfinddlg rf(settlements);
    rf.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rf));
    QVERIFY(rf.grab().save(folder + u"/reckfinddlg.png"_s));

    Texpenddlg expenses(m_win->context());
    expenses.setWindowState(Qt::WindowNoState);
    expenses.resize(900, 360);
    expenses.show();
    QVERIFY(QTest::qWaitForWindowExposed(&expenses));
    QVERIFY(expenses.grab().save(folder + u"/expenddlg.png"_s));
    Texpendfinddlg ef(expenses, {u"水电费"_s, u"买菜"_s});
    ef.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ef));
    QVERIFY(ef.grab().save(folder + u"/expendfinddlg.png"_s));
}

QTEST_MAIN(TestShiftLists)
#include "tst_shiftlists.moc"
