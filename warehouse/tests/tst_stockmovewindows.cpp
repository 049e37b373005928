/*
 * Drives the stock-movement windows as a storekeeper would: the transfer and issue logs, the modal
 * move dialogs opened from them, the stock search and the logs' finders. A WindowFixture starts
 * the program with a ScriptedPrompter that records every message box and supplies scripted
 * answers, and a FakeClock fixed at Today. The test reads and writes through its own connection,
 * db(), while the program runs on program(), on which failures can be injected. onModal registers
 * what to do when the next modal window opens and records its object name in m_modals. Rows are
 * seeded directly, buttons are clicked by object name, and table snapshots show that refusals and
 * failures write nothing.
 */
#include "Allotadlg.h"
#include "Allotdlg.h"
#include "Allotfdlg.h"
#include "CommandBar.h"
#include "DateEntry.h"
#include "FakeClock.h"
#include "ItemViewHitTest.h"
#include "Outstockadlg.h"
#include "Outstockdlg.h"
#include "Outstockfdlg.h"
#include "RecordGrid.h"
#include "RecordListModel.h"
#include "ScriptedPrompter.h"
#include "StockLedger.h"
#include "StockListView.h"
#include "StockMoves.h"
#include "Stockfinddlg.h"
#include "TestData.h"
#include "WarehouseLists.h"
#include "WindowFixture.h"
#include "WindowTesting.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The fake clock starts at 10:00 on this day, so rows and log entries made through the windows are
// dated with it.
const QDate Today(2026, 12, 16);
// The tables a transfer or issue can write; snapshots over them prove that nothing was stored.
const QStringList StockTables{u"库存表"_s, u"调拨表"_s, u"出库表"_s};
// The success messages are compared in full, so the transfer and issue texts must each match
// exactly.
const QString TransferDone = u"调拨成功！您可以继续其他货品的调拨，若要退出请按[关闭返回]！"_s;
const QString IssueDone = u"调拨成功！您可以继续其他货品的出库操作，若要退出请按[关闭返回]！"_s;
// Shown when the ticked row was deleted by another connection before the command ran.
const QString Gone = u"该库存记录已被其他工作站删除！"_s;

// Looks a child up by object name and only warns when it is missing, so the log names the absent
// widget and the caller's own check decides the failure.
template <typename T> T *child(QWidget &w, const QString &name)
{
    T *c = w.findChild<T *>(name);
    if (!c)
        qWarning("no %s named %s", T::staticMetaObject.className(), qPrintable(name));
    return c;
}

// Types or sets a value the way each kind of field takes it; dates as yyyy-MM-dd.
void setField(QWidget &w, const QString &name, const QString &text)
{
    if (auto *c = w.findChild<QComboBox *>(name))
        c->setEditText(text);
    else if (auto *d = w.findChild<QDateEdit *>(name))
        DateEntry::setDate(d, QDate::fromString(text, Qt::ISODate));
    else if (auto *e = w.findChild<QLineEdit *>(name))
        e->setText(text);
    else
        QFAIL(qPrintable(u"no field "_s + name));
}

// Lists the combo's items in index order, independent of what is typed in its edit field.
QStringList itemsOf(const QComboBox *c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

// Walks the header in visual order and skips hidden sections, so the result is the captions a user
// sees from left to right.
QStringList shownCaptions(QTableView &grid)
{
    QStringList out;
    QHeaderView *h = grid.horizontalHeader();
    for (int v = 0; v < h->count(); ++v)
        if (const int l = h->logicalIndex(v); !h->isSectionHidden(l))
            out << grid.model()->headerData(l, Qt::Horizontal).toString();
    return out;
}

// The captions of the toolbar's buttons in the order they stand.
QStringList toolbarCaptions(TListWindow &w)
{
    QStringList out;
    for (QAction *a : w.toolBar()->actions())
        if (auto *b = qobject_cast<QToolButton *>(w.toolBar()->widgetForAction(a)); b && !b->objectName().isEmpty())
            out << b->objectName() + u'=' + b->text();
    return out;
}

} // namespace

// The transfer and issue logs, their dialogs, the stock search and the logs' finders, driven as a
// storekeeper would.
class TestStockMoveWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void logsShowTheirColumns_data();
    void logsShowTheirColumns();
    void emptyLogs_data();
    void emptyLogs();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void deleteOfALogRowGoneMeanwhile_data();
    void deleteOfALogRowGoneMeanwhile();
    void reportsOfTheLogs_data();
    void reportsOfTheLogs();

    void dialogsListTheStock_data();
    void dialogsListTheStock();
    void filtersAndShowAll_data();
    void filtersAndShowAll();
    void oneTickAtATime_data();
    void oneTickAtATime();
    void checksInOrder_data();
    void checksInOrder();
    void storedQuantityDecides_data();
    void storedQuantityDecides();
    void rowDeletedMeanwhile_data();
    void rowDeletedMeanwhile();
    void failedCommandWritesNothing_data();
    void failedCommandWritesNothing();

    void transferToTheFrontDesk();
    void laterTransfersFillOrAddTargetRows();
    void issueTakesOutAtCost_data();
    void issueTakesOutAtCost();
    void issueThroughTheLog();

    void stockSearchConditions_data();
    void stockSearchConditions();
    void stockSearchWithoutCondition_data();
    void stockSearchWithoutCondition();
    void stockSearchFindingNothing();

    void findersHaveTheirConditions_data();
    void findersHaveTheirConditions();
    void findersNarrowTheLogs_data();
    void findersNarrowTheLogs();

    void lookOfTheWindows();

private:
    // Queries from the test go through this connection, separate from the program's.
    Database &db() { return m_win->db(); } // the test's own connection
    // The program's own connection; failAtStatement is set on it to make the program's statements
    // fail.
    Database &program() { return m_win->services().ADOConnection1; }
    qint64 addRow(const QString &goods, const QString &type, const QString &warehouse, double quantity,
                  const QString &cost, const QString &value, const QString &unit = u"公斤"_s,
                  const QDate &in = QDate(2026, 11, 3), const QString &handler = QString());
    // 牛肉 (一号库, 10 at 4), 啤酒 (冷藏库, 24 箱 at 3.5), 鸡翅 (冷藏库, 2.5 at 9), 羊肉 (前台, 3 at 30).
    void seedStock();
    // Three transfer rows and three issue rows, IDs 1 to 3 in each log. Transfer values add up to
    // 16 + 35 + 9 = 60 and issue values to 10 + 21 + 30 = 61, the footers' sums.
    void seedLogs();
    // Shows the log and then clears the prompter, so messages raised while loading never count
    // against a test.
    std::unique_ptr<MoveLogWindow> openLog(bool transfer);
    // Shows the dialog, waits until it is on screen, then clears the prompter.
    std::unique_ptr<StockMoveDialog> openDialog(bool transfer);
    static StockListView *listOf(QWidget &w) { return child<StockListView>(w, u"ListView1"_s); }
    // The goods name sits in column 1 of the stock list, after the ID.
    static QStringList goodsListed(QWidget &w);
    // Joins every column of the row with '|'; a missing row yields an empty string rather than
    // failing.
    static QString rowText(QWidget &w, int row);
    // Any state other than Unchecked counts. The IDs come from StockListView::idOf, the item's
    // data, not from the text shown in column 0.
    static QList<qint64> ticked(QWidget &w);
    // Scans the row at its vertical centre from left to right until the hit test reports the check
    // box, then clicks there, so the tick goes through the view as a real mouse click.
    void clickTick(QWidget &w, int row);
    static void click(QWidget &w, const QString &button)
    {
        QTest::mouseClick(child<QPushButton>(w, button), Qt::LeftButton);
    }
    // Only the transfer dialog has a target in ComboBox1; in the issue dialog that combo is a
    // department filter, so fillMove leaves it alone there.
    static void fillMove(QWidget &w, const QString &target, const QString &quantity, const QString &handler);
    QStringList snapshot() { return TestData::tableSnapshot(db(), StockTables); }
    // Queues a handler for the next modal window; the window's object name is appended to m_modals
    // when it opens.
    void onModal(std::function<void(QWidget *)> f) { WindowTesting::onNextModal(this, m_modals, std::move(f)); }

    // Fixed at 10:00 on Today, so every date the program takes from the clock is Today.
    FakeClock m_clock{QDateTime(Today, QTime(10, 0))};
    ScriptedPrompter m_prompter;
    std::unique_ptr<WindowFixture> m_win;
    QStringList m_modals;
};

// Registers two warehouses, two stock units and two goods types. 前台 is never registered, yet the
// tests expect it first in the transfer dialog's target list and accepted as a target.
void TestStockMoveWindows::init()
{
    m_win = std::make_unique<WindowFixture>();
    QVERIFY(m_win->start(m_prompter, QString(), m_clock));
    WarehouseLists lists(db());
    using L = WarehouseLists::List;
    for (const QString &n : {u"一号库"_s, u"冷藏库"_s})
        lists.add(L::Warehouses, n);
    for (const QString &n : {u"公斤"_s, u"箱"_s})
        lists.add(L::StockUnits, n);
    for (const QString &n : {u"肉类"_s, u"酒水"_s})
        lists.add(L::GoodsTypes, n);
    // Clears the modal names left over from any earlier test function.
    m_modals.clear();
}

void TestStockMoveWindows::cleanup()
{
    m_win.reset();
    m_prompter.clear();
}

// Always uses purchase ID 7; unit, in-date and handler are optional for rows whose details do not
// matter.
qint64 TestStockMoveWindows::addRow(const QString &goods, const QString &type, const QString &warehouse,
                                    double quantity, const QString &cost, const QString &value, const QString &unit,
                                    const QDate &in, const QString &handler)
{
    return db()
        .scalar(u"insert into 库存表 (货名, 货品类型, 存货库房, 存货单位, 存货数量, 进货单价, 总价值, 入库时间, "
                u"进货ID, 经手人) "
                u"values (?, ?, ?, ?, ?, ?, ?, ?, 7, ?) returning ID"_s,
                {goods, type, warehouse, unit, quantity, cost, value, in, handler})
        .toLongLong();
}

void TestStockMoveWindows::seedStock()
{
    // 10 × 4 = 40, 24 × 3.5 = 84, 2.5 × 9 = 22.5 and 3 × 30 = 90: each value is quantity times
    // cost.
    addRow(u"牛肉"_s, u"肉类"_s, u"一号库"_s, 10, u"4"_s, u"40"_s, u"公斤"_s, QDate(2026, 11, 3), u"老张"_s);
    addRow(u"啤酒"_s, u"酒水"_s, u"冷藏库"_s, 24, u"3.5"_s, u"84"_s, u"箱"_s, QDate(2026, 11, 20), u"小王"_s);
    // This row and the next have no handler, so a handler search in the stock finder can only
    // match the first two.
    addRow(u"鸡翅"_s, u"肉类"_s, u"冷藏库"_s, 2.5, u"9"_s, u"22.5"_s, u"公斤"_s, QDate(2026, 12, 1));
    addRow(u"羊肉"_s, u"肉类"_s, u"前台"_s, 3, u"30"_s, u"90"_s, u"公斤"_s, QDate(2026, 12, 10));
}

void TestStockMoveWindows::seedLogs()
{
    const QString transfer
        = u"insert into 调拨表 (货名, 货品类型, 存货库房, 调入库房, 存货单位, 存货数量, 进货单价, 总价值, 入库时间) "
          u"values (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s;
    db().exec(transfer,
              {u"牛肉"_s, u"肉类"_s, u"一号库"_s, u"前台"_s, u"公斤"_s, 5, u"3.2"_s, u"16"_s, QDate(2026, 12, 1)});
    db().exec(transfer,
              {u"啤酒"_s, u"酒水"_s, u"冷藏库"_s, u"一号库"_s, u"箱"_s, 10, u"3.5"_s, u"35"_s, QDate(2026, 12, 10)});
    db().exec(transfer,
              {u"鸡翅"_s, u"肉类"_s, u"冷藏库"_s, u"前台"_s, u"公斤"_s, 1, u"9"_s, u"9"_s, QDate(2026, 12, 15)});
    const QString issue
        = u"insert into 出库表 (货品名称, 货品类型, 出货库房, 出货单位, 出货数量, 进货单价, 总价值, 出货时间, 经手人) "
          u"values (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s;
    db().exec(issue,
              {u"牛肉"_s, u"肉类"_s, u"一号库"_s, u"公斤"_s, 2.5, u"4"_s, u"10"_s, QDate(2026, 12, 1), u"老张"_s});
    db().exec(issue,
              {u"啤酒"_s, u"酒水"_s, u"冷藏库"_s, u"箱"_s, 6, u"3.5"_s, u"21"_s, QDate(2026, 12, 10), u"小王"_s});
    db().exec(issue, {u"羊肉"_s, u"肉类"_s, u"前台"_s, u"公斤"_s, 1, u"30"_s, u"30"_s, QDate(2026, 12, 15), u"老张"_s});
}

// Tallotdlg serves the transfer log and Toutstockdlg the issue log; both are MoveLogWindow, so the
// tests share one path for them.
std::unique_ptr<MoveLogWindow> TestStockMoveWindows::openLog(bool transfer)
{
    std::unique_ptr<MoveLogWindow> w;
    if (transfer)
        w = std::make_unique<Tallotdlg>(m_win->context());
    else
        w = std::make_unique<Toutstockdlg>(m_win->context());
    w->show();
    m_prompter.clear();
    return w;
}

std::unique_ptr<StockMoveDialog> TestStockMoveWindows::openDialog(bool transfer)
{
    std::unique_ptr<StockMoveDialog> w;
    if (transfer)
        w = std::make_unique<Tallotadlg>(m_win->services());
    else
        w = std::make_unique<Toutstockadlg>(m_win->services());
    WindowTesting::showAndWait(w.get());
    m_prompter.clear();
    return w;
}

QStringList TestStockMoveWindows::goodsListed(QWidget &w)
{
    QStringList out;
    QTreeWidget *list = listOf(w);
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(1);
    return out;
}

QString TestStockMoveWindows::rowText(QWidget &w, int row)
{
    QStringList texts;
    const QTreeWidgetItem *item = listOf(w)->topLevelItem(row);
    for (int c = 0; item && c < item->columnCount(); ++c)
        texts << item->text(c);
    return texts.join(u'|');
}

QList<qint64> TestStockMoveWindows::ticked(QWidget &w)
{
    QList<qint64> out;
    QTreeWidget *list = listOf(w);
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->checkState(0) != Qt::Unchecked)
            out << StockListView::idOf(list->topLevelItem(i));
    return out;
}

void TestStockMoveWindows::clickTick(QWidget &w, int row)
{
    QTreeWidget *list = listOf(w);
    QVERIFY(list->topLevelItem(row));
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    const ItemViewHitTest hit(*list);
    for (int x = rect.left(); x <= rect.right(); ++x) {
        const QPoint at(x, rect.center().y());
        if (hit.partAt(at.x(), at.y()) == ListViewHitTest::Part::StateIcon) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            return;
        }
    }
    QFAIL("no check box in the row");
}

void TestStockMoveWindows::fillMove(QWidget &w, const QString &target, const QString &quantity, const QString &handler)
{
    if (w.inherits("Tallotadlg"))
        child<QComboBox>(w, u"ComboBox1"_s)->setEditText(target);
    child<QLineEdit>(w, u"Edit1"_s)->setText(quantity);
    child<QLineEdit>(w, u"Edit2"_s)->setText(handler);
}

// ---- The logs -------------------------------------------------------------------------------------

void TestStockMoveWindows::logsShowTheirColumns_data()
{
    QTest::addColumn<bool>("transfer");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("sum");
    // The two logs differ in object name, caption, command caption, column order and footer
    // wording; the transfer sum shows one decimal and the issue sum two.
    QTest::newRow("transfers") << true << u"allotdlg"_s << u"存货调拨明细"_s << u"调拨"_s
                               << QStringList{u"ID"_s,       u"货名"_s,   u"货品类型"_s, u"调拨单位"_s, u"调拨数量"_s,
                                              u"进货单价"_s, u"总价值"_s, u"调拨时间"_s, u"存货库房"_s, u"调入库房"_s}
                               << u"纪录总数: 3条"_s << u"合计金额:60.0元"_s;
    QTest::newRow("issues") << false << u"outstockdlg"_s << u"货品出库"_s << u"出货"_s
                            << QStringList{u"ID"_s,       u"货品名称"_s, u"货品类型"_s, u"出货单位"_s, u"出货数量"_s,
                                           u"出货时间"_s, u"经手人"_s,   u"出货库房"_s, u"进货单价"_s, u"总价值"_s}
                            << u"总记录数:3条"_s << u"价值总额:61.00元"_s;
}

void TestStockMoveWindows::logsShowTheirColumns()
{
    QFETCH(bool, transfer);
    QFETCH(QString, objectName);
    QFETCH(QString, caption);
    QFETCH(QString, command);
    QFETCH(QStringList, headers);
    QFETCH(QString, count);
    QFETCH(QString, sum);
    seedLogs();
    auto w = openLog(transfer);
    QCOMPARE(w->objectName(), objectName);
    QCOMPARE(w->windowTitle(), caption);
    // Log windows open maximized.
    QVERIFY(w->windowState() & Qt::WindowMaximized);
    // Only the first button's caption differs between the two logs; the rest of the toolbar and
    // its order are shared.
    QCOMPARE(toolbarCaptions(*w),
             (QStringList{u"ToolButton13="_s + command, u"ToolButton15= 删除 "_s, u"ToolButton1= 刷新 "_s,
                          u"ToolButton2= 查询 "_s, u"ToolButton4=第一条"_s, u"ToolButton5=上一条"_s,
                          u"ToolButton6=下一条"_s, u"ToolButton7=末一条"_s, u"ToolButton9=Excel"_s,
                          u"ToolButton10= 打印 "_s, u"ToolButton12= 退出 "_s}));
    auto *grid = child<RecordGrid>(*w, u"dxDBGrid1"_s);
    QVERIFY(grid);
    QCOMPARE(shownCaptions(*grid), headers);
    // The log lists its rows in ID order, first to last.
    QCOMPARE(w->rowCount(), 3);
    QCOMPARE(w->model()->value(0, u"ID"_s).toLongLong(), qint64(1));
    QCOMPARE(w->model()->value(2, u"ID"_s).toLongLong(), qint64(3));
    QCOMPARE(child<QLabel>(*w, u"FooterCount"_s)->text(), count);
    QCOMPARE(child<QLabel>(*w, u"Footer"_s)->text(), sum);
    // The moves of the end buttons: "上一条" at the beginning disables "第一条", "下一条" enables it.
    QTest::mouseClick(child<QToolButton>(*w, u"ToolButton5"_s), Qt::LeftButton);
    QVERIFY(!child<QToolButton>(*w, u"ToolButton4"_s)->isEnabled());
    QTest::mouseClick(child<QToolButton>(*w, u"ToolButton6"_s), Qt::LeftButton);
    QVERIFY(child<QToolButton>(*w, u"ToolButton4"_s)->isEnabled());
    // One 下一条 from the first row moves the current row to index 1.
    QCOMPARE(w->currentRow(), 1);
}

void TestStockMoveWindows::emptyLogs_data()
{
    QTest::addColumn<bool>("transfer");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("sum");
    QTest::newRow("transfers") << true << u"纪录总数: 0条"_s << u"合计金额:0.0元"_s;
    QTest::newRow("issues") << false << u"总记录数:0条"_s << u"价值总额:0.00元"_s;
}

// On an empty log the delete button shows an information message instead of asking, and the
// footers show zero in each log's own format.
void TestStockMoveWindows::emptyLogs()
{
    QFETCH(bool, transfer);
    QFETCH(QString, count);
    QFETCH(QString, sum);
    auto w = openLog(transfer);
    QCOMPARE(child<QLabel>(*w, u"FooterCount"_s)->text(), count);
    QCOMPARE(child<QLabel>(*w, u"Footer"_s)->text(), sum);
    QTest::mouseClick(child<QToolButton>(*w, u"ToolButton15"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"数据为空，没有可以删除的数据！"_s});
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Information);
}

void TestStockMoveWindows::deleteAsksFirst_data()
{
    QTest::addColumn<bool>("transfer");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("rowsLeft");
    // Answer 0 scripts no reply, so the prompter falls back to the default button; three rows left
    // shows that default is No.
    for (const bool transfer : {true, false}) {
        const char *kind = transfer ? "transfer" : "issue";
        QTest::addRow("%s yes", kind) << transfer << int(Prompter::Yes) << 2;
        QTest::addRow("%s no", kind) << transfer << int(Prompter::No) << 3;
        QTest::addRow("%s enter (default)", kind) << transfer << 0 << 3;
    }
}

void TestStockMoveWindows::deleteAsksFirst()
{
    QFETCH(bool, transfer);
    QFETCH(int, answer);
    QFETCH(int, rowsLeft);
    seedLogs();
    seedStock();
    const QStringList stock = TestData::tableSnapshot(db(), {u"库存表"_s});
    auto w = openLog(transfer);
    // Moves to the second row, ID 2, which is the row the delete asks about.
    QTest::mouseClick(child<QToolButton>(*w, u"ToolButton6"_s), Qt::LeftButton); // the second row
    if (answer != 0)
        m_prompter.answer(Prompter::Button(answer));
    QTest::mouseClick(child<QToolButton>(*w, u"ToolButton15"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{transfer ? u"您确信要删除此条记录吗？"_s : u"您确信要删除此条信息吗？"_s});
    const Prompter::Message &question = m_prompter.messages().front();
    // The two logs ask with different icons, Question for transfers and Warning for issues, but
    // the same Yes/No buttons with No as the default.
    QCOMPARE(question.icon, transfer ? Prompter::Icon::Question : Prompter::Icon::Warning);
    QCOMPARE(question.buttons, Prompter::Yes | Prompter::No);
    QCOMPARE(question.defaultButton, Prompter::No);
    const QString table = transfer ? u"调拨表"_s : u"出库表"_s;
    QCOMPARE(db().scalar(u"select count(*) from "_s + table).toInt(), rowsLeft);
    // ID 2 disappears only when Yes was answered.
    QCOMPARE(db().scalar(u"select count(*) from "_s + table + u" where ID = 2"_s).toInt(), rowsLeft == 3 ? 1 : 0);
    QCOMPARE(w->rowCount(), rowsLeft);
    // Deleting a log row never touches the stock table.
    QCOMPARE(TestData::tableSnapshot(db(), {u"库存表"_s}), stock);
}

void TestStockMoveWindows::deleteOfALogRowGoneMeanwhile_data()
{
    QTest::addColumn<bool>("transfer");
    QTest::newRow("transfer") << true;
    QTest::newRow("issue") << false;
}

// The first row is deleted on the test's connection while the log still shows it, and then the
// user confirms the delete.
void TestStockMoveWindows::deleteOfALogRowGoneMeanwhile()
{
    QFETCH(bool, transfer);
    seedLogs();
    auto w = openLog(transfer);
    db().exec(u"delete from "_s + (transfer ? u"调拨表"_s : u"出库表"_s) + u" where ID = 1"_s);
    m_prompter.answer(Prompter::Yes);
    QTest::mouseClick(child<QToolButton>(*w, u"ToolButton15"_s), Qt::LeftButton);
    // Nothing more to say: the reloaded list no longer has the row.
    QCOMPARE(m_prompter.messages().size(), 1);
    QCOMPARE(w->rowCount(), 2);
    QCOMPARE(w->model()->value(0, u"ID"_s).toLongLong(), qint64(2));
}

// The printed report orders its columns differently from the grid. The transfer report puts
// quantity before unit, and the issue report puts the time fourth. Amounts are printed with two
// decimals and 元, dates as ISO text.
void TestStockMoveWindows::reportsOfTheLogs_data()
{
    QTest::addColumn<bool>("transfer");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("headings");
    QTest::addColumn<QStringList>("cells");
    QTest::newRow("transfers") << true << u"货品调拨明细"_s
                               << QStringList{u"ID"_s,       u"货名"_s,   u"货品类型"_s, u"调拨数量"_s, u"调拨单位"_s,
                                              u"货品单价"_s, u"总价值"_s, u"调拨时间"_s, u"存货库房"_s, u"调入库房"_s}
                               << QStringList{u"1"_s,      u"牛肉"_s,    u"肉类"_s,       u"5"_s,      u"公斤"_s,
                                              u"3.20元"_s, u"16.00元"_s, u"2026-12-01"_s, u"一号库"_s, u"前台"_s};
    QTest::newRow("issues") << false << u"库房出货明细"_s
                            << QStringList{u"ID"_s,       u"货品名称"_s, u"货品类型"_s, u"出货时间"_s, u"出货数量"_s,
                                           u"进货单价"_s, u"总价值"_s,   u"经手人"_s,   u"出货库房"_s, u"出货单位"_s}
                            << QStringList{u"1"_s,      u"牛肉"_s,    u"肉类"_s, u"2026-12-01"_s, u"2.5"_s,
                                           u"4.00元"_s, u"10.00元"_s, u"老张"_s, u"一号库"_s,     u"公斤"_s};
}

void TestStockMoveWindows::reportsOfTheLogs()
{
    QFETCH(bool, transfer);
    QFETCH(QString, title);
    QFETCH(QStringList, headings);
    QFETCH(QStringList, cells);
    seedLogs();
    auto w = openLog(transfer);
    const ReportDocument r = w->report();
    QCOMPARE(r.definition().title, title);
    QStringList shown;
    for (const ReportColumn &c : r.definition().columns)
        shown << c.caption;
    QCOMPARE(shown, headings);
    QCOMPARE(int(r.rows().size()), 3);
    QCOMPARE(r.cells(r.rows().front()), cells);
    // Each page footer carries a page-number placeholder for the report engine, and the print time
    // is enabled.
    QCOMPARE(r.definition().pageFooter, u"第[PAGE#]页"_s);
    QVERIFY(r.definition().printTime);
}

// ---- The dialogs ----------------------------------------------------------------------------------

void TestStockMoveWindows::dialogsListTheStock_data()
{
    QTest::addColumn<bool>("transfer");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("caption");
    // Labels are matched to their fields through QLabel::buddy, so the order follows this field
    // list rather than the layout.
    QTest::addColumn<QStringList>("labels"); // of ComboBox1, Edit1, Edit2, ComboBox2
    QTest::addColumn<QStringList>("firstItems");
    QTest::addColumn<QString>("command");
    // The transfer target list starts with 前台 and then the registered warehouses; the issue
    // department filter lists the registered warehouses only.
    QTest::newRow("transfer") << true << u"allotadlg"_s << u"存货调拨"_s
                              << QStringList{u"调往部门"_s, u"调拨数量"_s, u"经 手 人"_s, u"类型过滤"_s}
                              << QStringList{u"前台"_s, u"一号库"_s, u"冷藏库"_s} << u"确定调拨"_s;
    QTest::newRow("issue") << false << u"outstockadlg"_s << u"出货"_s
                           << QStringList{u"部门过滤"_s, u"出货数量"_s, u"经 手 人"_s, u"类型过滤"_s}
                           << QStringList{u"一号库"_s, u"冷藏库"_s} << u"确定出货"_s;
}

void TestStockMoveWindows::dialogsListTheStock()
{
    QFETCH(bool, transfer);
    QFETCH(QString, objectName);
    QFETCH(QString, caption);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, firstItems);
    QFETCH(QString, command);
    seedStock();
    auto w = openDialog(transfer);
    QCOMPARE(w->objectName(), objectName);
    QCOMPARE(w->windowTitle(), caption);
    QVERIFY(w->isModal());
    QStringList shownLabels;
    for (const QString &name : {u"ComboBox1"_s, u"Edit1"_s, u"Edit2"_s, u"ComboBox2"_s}) {
        QWidget *field = child<QWidget>(*w, name);
        QVERIFY(field);
        for (QLabel *l : w->findChildren<QLabel *>())
            if (l->buddy() == field)
                shownLabels << l->text();
    }
    QCOMPARE(shownLabels, labels);
    auto *first = child<QComboBox>(*w, u"ComboBox1"_s);
    // The first combo is editable and starts empty, so neither dialog preselects a target or
    // department.
    QVERIFY(first->isEditable());
    QCOMPARE(itemsOf(first), firstItems);
    QCOMPARE(first->currentText(), QString());
    QCOMPARE(itemsOf(child<QComboBox>(*w, u"ComboBox2"_s)), (QStringList{u"肉类"_s, u"酒水"_s}));
    QCOMPARE(child<QComboBox>(*w, u"ComboBox2"_s)->currentText(), QString());
    // The quantity takes only the keys of a number.
    QTest::keyClicks(child<QLineEdit>(*w, u"Edit1"_s), u"2a.5-"_s);
    QCOMPARE(child<QLineEdit>(*w, u"Edit1"_s)->text(), u"2.5"_s);

    auto *group = child<QGroupBox>(*w, u"GroupBox1"_s);
    QCOMPARE(group->title(), u"库存信息"_s);
    QTreeWidget *list = listOf(*w);
    QCOMPARE(list->parentWidget(), group);
    QStringList headers;
    for (int c = 0; c < list->headerItem()->columnCount(); ++c)
        headers << list->headerItem()->text(c);
    QCOMPARE(headers,
             (QStringList{u"ID"_s, u"货品名称"_s, u"货品类型"_s, u"存货数量"_s, u"存货单位"_s, u"进货单价"_s,
                          u"总价值"_s, u"所属部门"_s, u"入库时间"_s}));
    // Every stock row is listed in ID order, 前台's row included, whichever dialog it is.
    QCOMPARE(goodsListed(*w), (QStringList{u"牛肉"_s, u"啤酒"_s, u"鸡翅"_s, u"羊肉"_s}));
    // Quantities drop trailing zeros, money shows two decimals without a currency sign, and the
    // in-date is ISO text.
    QCOMPARE(rowText(*w, 0), u"1|牛肉|肉类|10|公斤|4.00|40.00|一号库|2026-11-03"_s);
    QCOMPARE(rowText(*w, 2), u"3|鸡翅|肉类|2.5|公斤|9.00|22.50|冷藏库|2026-12-01"_s);
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = list->topLevelItem(i);
        QVERIFY(item->flags() & Qt::ItemIsUserCheckable);
        QCOMPARE(item->checkState(0), Qt::Unchecked);
        // idOf returns the row ID 1 to 4 in list order, matching the seeding order.
        QCOMPARE(StockListView::idOf(item), qint64(i + 1));
    }

    const QStringList buttons{u"BitBtn1"_s, u"BitBtn4"_s, u"BitBtn2"_s, u"BitBtn3"_s};
    const QStringList captions{u"库存查询"_s, u"显示全部"_s, command, u"关闭返回"_s};
    for (int i = 0; i < buttons.size(); ++i)
        QCOMPARE(child<QPushButton>(*w, buttons[i])->text(), captions[i]);
    // The confirm button is the default, so Enter in a field runs the command.
    QVERIFY(child<QPushButton>(*w, u"BitBtn2"_s)->isDefault());
    // Closing only hides the dialog and shows no message.
    click(*w, u"BitBtn3"_s);
    QVERIFY(!w->isVisible());
    QVERIFY(m_prompter.texts().isEmpty());
}

void TestStockMoveWindows::filtersAndShowAll_data()
{
    QTest::addColumn<bool>("transfer");
    QTest::addColumn<QString>("field");
    // "pick" presses Down in the empty combo, which selects its first item: 肉类 for the type or 一号库
    // for the department.
    QTest::addColumn<QString>("how"); // "type": typed; "pick": the next item by keyboard
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("goods");
    const QStringList meat{u"牛肉"_s, u"鸡翅"_s, u"羊肉"_s};
    const QStringList all{u"牛肉"_s, u"啤酒"_s, u"鸡翅"_s, u"羊肉"_s};
    QTest::newRow("transfer: type typed") << true << u"ComboBox2"_s << u"type"_s << u"肉类"_s << meat;
    QTest::newRow("transfer: type picked") << true << u"ComboBox2"_s << u"pick"_s << QString() << meat;
    // Blanks around the typed type are ignored.
    QTest::newRow("transfer: type with blanks")
        << true << u"ComboBox2"_s << u"type"_s << u" 酒水 "_s << QStringList{u"啤酒"_s};
    // The type filter needs the whole name: "肉" matches no type and the list empties.
    QTest::newRow("transfer: no such type") << true << u"ComboBox2"_s << u"type"_s << u"肉"_s << QStringList();
    // In the transfer dialog the first combo is the target, so typing a warehouse there does not
    // filter the list.
    QTest::newRow("transfer: target filters nothing") << true << u"ComboBox1"_s << u"type"_s << u"冷藏库"_s << all;
    QTest::newRow("issue: type typed") << false << u"ComboBox2"_s << u"type"_s << u"酒水"_s << QStringList{u"啤酒"_s};
    QTest::newRow("issue: department typed")
        << false << u"ComboBox1"_s << u"type"_s << u"冷藏库"_s << QStringList{u"啤酒"_s, u"鸡翅"_s};
    QTest::newRow("issue: department picked")
        << false << u"ComboBox1"_s << u"pick"_s << QString() << QStringList{u"牛肉"_s};
    // 前台 filters the issue list even though it is not a registered warehouse.
    QTest::newRow("issue: the front desk")
        << false << u"ComboBox1"_s << u"type"_s << u"前台"_s << QStringList{u"羊肉"_s};
}

void TestStockMoveWindows::filtersAndShowAll()
{
    QFETCH(bool, transfer);
    QFETCH(QString, field);
    QFETCH(QString, how);
    QFETCH(QString, text);
    QFETCH(QStringList, goods);
    seedStock();
    auto w = openDialog(transfer);
    auto *box = child<QComboBox>(*w, field);
    box->setFocus();
    if (how == u"pick"_s)
        QTest::keyClick(box, Qt::Key_Down);
    else
        WindowTesting::typeText(box->lineEdit(), text);
    // The list follows the typed or picked text at once, without pressing any button.
    QCOMPARE(goodsListed(*w), goods);
    QVERIFY(m_prompter.texts().isEmpty());
    // "显示全部" empties the type filter and lists every row.
    child<QComboBox>(*w, u"ComboBox2"_s)->setEditText(u"肉类"_s);
    // Clears the type filter and lists every row again.
    click(*w, u"BitBtn4"_s);
    QCOMPARE(child<QComboBox>(*w, u"ComboBox2"_s)->currentText(), QString());
    QCOMPARE(goodsListed(*w), (QStringList{u"牛肉"_s, u"啤酒"_s, u"鸡翅"_s, u"羊肉"_s}));
}

void TestStockMoveWindows::oneTickAtATime_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("transfer");
    // Each way of ticking runs for both dialogs.
    for (const QString &how : {u"mouse"_s, u"keyboard"_s, u"program"_s}) {
        QTest::addRow("%s, transfer", qPrintable(how)) << how << true;
        QTest::addRow("%s, issue", qPrintable(how)) << how << false;
    }
}

void TestStockMoveWindows::oneTickAtATime()
{
    QFETCH(QString, how);
    QFETCH(bool, transfer);
    seedStock();
    auto w = openDialog(transfer);
    QTreeWidget *list = listOf(*w);
    // The three ways tick through the mouse, through Space on the current item, or by setting the
    // check state directly; all must behave alike.
    const auto tick = [&](int row) {
        if (how == u"mouse"_s) {
            clickTick(*w, row);
        } else if (how == u"keyboard"_s) {
            list->setFocus();
            list->setCurrentItem(list->topLevelItem(row));
            QTest::keyClick(list, Qt::Key_Space);
        } else {
            list->topLevelItem(row)->setCheckState(0, Qt::Checked);
        }
    };
    // Ticking one row unticks any other, so only the latest row's ID remains.
    tick(2);
    QCOMPARE(ticked(*w), QList<qint64>{3});
    tick(1);
    QCOMPARE(ticked(*w), QList<qint64>{2});
    tick(0);
    QCOMPARE(ticked(*w), QList<qint64>{1});
    // The command takes the row's ID from the line's data, whatever the line shows.
    list->topLevelItem(0)->setText(0, u"4"_s);
    const QStringList before = snapshot();
    // 冷藏库 is a valid target for the transfer; the issue dialog ignores it because fillMove does
    // not set its first combo.
    fillMove(*w, u"冷藏库"_s, u"1"_s, u"老张"_s);
    click(*w, u"BitBtn2"_s);
    QCOMPARE(m_prompter.texts(), QStringList{transfer ? TransferDone : IssueDone});
    StockLedger ledger(db());
    // ID 1 went from 10 to 9 and the rows whose text was not changed kept their quantities, so the
    // command used the item data.
    QCOMPARE(ledger.row(1)->quantity, 9.0);
    for (qint64 id : {2, 3, 4})
        QCOMPARE(ledger.row(id)->quantity, id == 2 ? 24.0 : id == 3 ? 2.5 : 3.0);
    QVERIFY(snapshot() != before);
    // A successful command clears the tick.
    QVERIFY(ticked(*w).isEmpty());
}

void TestStockMoveWindows::checksInOrder_data()
{
    QTest::addColumn<bool>("transfer");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("handler");
    // When set, the first row, 牛肉 in 一号库 holding 10, is ticked.
    QTest::addColumn<bool>("tick"); // 牛肉 (一号库, 10)
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("focused");
    const int info = int(Prompter::Icon::Information);
    const int warning = int(Prompter::Icon::Warning);
    // Each row fails every check after its own too: its message comes first.
    QTest::newRow("transfer: no target") << true << QString() << QString() << QString() << false
                                         << u"请您选择货品要调往的部门！"_s << info << u"ComboBox1"_s;
    QTest::newRow("transfer: blank target")
        << true << u"  "_s << u"3"_s << u"老张"_s << true << u"请您选择货品要调往的部门！"_s << info << u"ComboBox1"_s;
    QTest::newRow("transfer: no quantity")
        << true << u"冷藏库"_s << u" "_s << QString() << false << u"请您选择要调拨的数量！"_s << info << u"Edit1"_s;
    QTest::newRow("transfer: no handler")
        << true << u"冷藏库"_s << u"3"_s << u"  "_s << false << u"请您填写经手人！"_s << info << u"Edit2"_s;
    // Nothing ticked and quantity 0: the tick check comes before the zero check.
    QTest::newRow("transfer: none ticked")
        << true << u"冷藏库"_s << u"0"_s << u"老张"_s << false << u"请您选择要调拨的商品！"_s << info << u"ListView1"_s;
    // Ticked with quantity 0 and an unknown warehouse: the zero check comes before the warehouse
    // check.
    QTest::newRow("transfer: quantity 0")
        << true << u"三号库"_s << u"0"_s << u"老张"_s << true << u"数量必须大于0！"_s << info << u"Edit1"_s;
    // 11 exceeds the 10 held, but the unknown warehouse is reported first.
    QTest::newRow("transfer: no such warehouse") << true << u"三号库"_s << u"11"_s << u"老张"_s << true
                                                 << u"您选择的库房不存在，请您重新选择！"_s << info << u"ComboBox1"_s;
    // The same-warehouse check also comes before the quantity check.
    QTest::newRow("transfer: same warehouse")
        << true << u"一号库"_s << u"11"_s << u"老张"_s << true << u"您所要调拨的商品已经在一号库里，无须调拨！"_s
        << info << u"ComboBox1"_s;
    // Only the quantity check shows a warning icon; the checks before it show information.
    QTest::newRow("transfer: too much") << true << u"冷藏库"_s << u"10.5"_s << u"老张"_s << true
                                        << u"库存数量为10,无法调拨您需要的数量！"_s << warning << u"Edit1"_s;
    QTest::newRow("issue: no quantity") << false << QString() << QString() << QString() << false
                                        << u"请您选择出货数量！"_s << info << u"Edit1"_s;
    QTest::newRow("issue: no handler") << false << QString() << u"3"_s << QString() << false << u"请您填写经手人！"_s
                                       << info << u"Edit2"_s;
    QTest::newRow("issue: none ticked") << false << QString() << u"0"_s << u"老张"_s << false
                                        << u"请您选择要出的商品！"_s << info << u"ListView1"_s;
    QTest::newRow("issue: quantity 0") << false << QString() << u"0"_s << u"老张"_s << true << u"数量必须大于0！"_s
                                       << info << u"Edit1"_s;
    QTest::newRow("issue: too much") << false << QString() << u"11"_s << u"老张"_s << true
                                     << u"库存数量为10,无法调出您需要的数量！"_s << warning << u"Edit1"_s;
}

void TestStockMoveWindows::checksInOrder()
{
    QFETCH(bool, transfer);
    QFETCH(QString, target);
    QFETCH(QString, quantity);
    QFETCH(QString, handler);
    QFETCH(bool, tick);
    QFETCH(QString, message);
    QFETCH(int, icon);
    QFETCH(QString, focused);
    seedStock();
    auto w = openDialog(transfer);
    const QStringList before = snapshot();
    fillMove(*w, target, quantity, handler);
    // Ticks by setting the check state directly, which the tick tests show is handled like a
    // click.
    if (tick)
        listOf(*w)->topLevelItem(0)->setCheckState(0, Qt::Checked);
    // Focus is moved away first, so the focus assertion shows the dialog itself moved it to the
    // field at fault.
    child<QPushButton>(*w, u"BitBtn3"_s)->setFocus();
    click(*w, u"BitBtn2"_s);
    QCOMPARE(m_prompter.texts(), QStringList{message});
    QCOMPARE(int(m_prompter.messages().front().icon), icon);
    QVERIFY(w->isVisible());
    QCOMPARE(snapshot(), before);
    QWidget *f = QApplication::focusWidget();
    QVERIFY(f);
    // Accepts the named widget or its direct child, since an editable combo passes focus to its
    // inner line edit.
    QVERIFY2(f->objectName() == focused || (f->parentWidget() && f->parentWidget()->objectName() == focused),
             qPrintable(f->objectName()));
    // Nothing is emptied or unticked.
    QCOMPARE(child<QLineEdit>(*w, u"Edit1"_s)->text(), quantity);
    QCOMPARE(child<QLineEdit>(*w, u"Edit2"_s)->text(), handler);
    QCOMPARE(ticked(*w), tick ? QList<qint64>{1} : QList<qint64>());
}

void TestStockMoveWindows::storedQuantityDecides_data()
{
    QTest::addColumn<bool>("transfer");
    QTest::addColumn<QString>("message");
    QTest::newRow("transfer") << true << u"库存数量为2.5,无法调拨您需要的数量！"_s;
    QTest::newRow("issue") << false << u"库存数量为2.5,无法调出您需要的数量！"_s;
}

// The list is filled with 10 in the first row, then the row is cut to 2.5 on the test's
// connection. Asking for 3 must be refused against the stored 2.5. The list then shows 2.5 with
// the tick kept, and asking for 2.5 succeeds and empties the row.
void TestStockMoveWindows::storedQuantityDecides()
{
    QFETCH(bool, transfer);
    QFETCH(QString, message);
    seedStock();
    auto w = openDialog(transfer);
    QCOMPARE(rowText(*w, 0).section(u'|', 3, 3), u"10"_s);
    // Another workstation takes most of the row after the list was filled.
    db().exec(u"update 库存表 set 存货数量 = 2.5, 总价值 = 10 where ID = 1"_s);
    const QStringList before = snapshot();
    listOf(*w)->topLevelItem(0)->setCheckState(0, Qt::Checked);
    fillMove(*w, u"冷藏库"_s, u"3"_s, u"老张"_s);
    click(*w, u"BitBtn2"_s);
    QCOMPARE(m_prompter.texts(), QStringList{message});
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Warning);
    // The refusal writes nothing.
    QCOMPARE(snapshot(), before);
    // The list shows the row as stored now, still ticked.
    QCOMPARE(rowText(*w, 0).section(u'|', 3, 3), u"2.5"_s);
    QCOMPARE(ticked(*w), QList<qint64>{1});
    // Within what it holds now, the same row moves.
    m_prompter.clear();
    child<QLineEdit>(*w, u"Edit1"_s)->setText(u"2.5"_s);
    click(*w, u"BitBtn2"_s);
    QCOMPARE(m_prompter.texts(), QStringList{transfer ? TransferDone : IssueDone});
    // 2.5 − 2.5 leaves the row at zero rather than removing it.
    QCOMPARE(StockLedger(db()).row(1)->quantity, 0.0);
}

void TestStockMoveWindows::rowDeletedMeanwhile_data()
{
    QTest::addColumn<bool>("transfer");
    QTest::newRow("transfer") << true;
    QTest::newRow("issue") << false;
}

// Ticks 啤酒, ID 2, and deletes it on the test's connection before the command runs.
void TestStockMoveWindows::rowDeletedMeanwhile()
{
    QFETCH(bool, transfer);
    seedStock();
    auto w = openDialog(transfer);
    listOf(*w)->topLevelItem(1)->setCheckState(0, Qt::Checked);
    db().exec(u"delete from 库存表 where ID = 2"_s);
    const QStringList before = snapshot();
    // 一号库 differs from 啤酒's warehouse, so the same-warehouse check cannot stop the transfer before
    // the row is found gone.
    fillMove(*w, u"一号库"_s, u"1"_s, u"老张"_s);
    click(*w, u"BitBtn2"_s);
    QCOMPARE(m_prompter.texts(), QStringList{Gone});
    QCOMPARE(snapshot(), before);
    QVERIFY(w->isVisible());
    // The list is reloaded without the deleted row, and no tick is left.
    QCOMPARE(goodsListed(*w), (QStringList{u"牛肉"_s, u"鸡翅"_s, u"羊肉"_s}));
    QVERIFY(ticked(*w).isEmpty());
}

void TestStockMoveWindows::failedCommandWritesNothing_data()
{
    QTest::addColumn<bool>("transfer");
    QTest::addColumn<QString>("target");
    QTest::newRow("transfer to a new row") << true << u"一号库"_s;
    QTest::newRow("transfer into a row") << true << u"前台"_s;
    QTest::newRow("issue") << false << QString();
}

// Runs the command with the program's nth statement failing, for n = 1 and up, until one run
// succeeds. Every failed run must leave the tables, the typed quantity and the tick as they were.
void TestStockMoveWindows::failedCommandWritesNothing()
{
    QFETCH(bool, transfer);
    QFETCH(QString, target);
    seedStock();
    // 前台 already holds 鸡翅 at the same cost.
    addRow(u"鸡翅"_s, u"肉类"_s, u"前台"_s, 1, u"9"_s, u"9"_s);
    auto w = openDialog(transfer);
    const QStringList before = snapshot();
    int failures = 0;
    for (int n = 1; n <= 40; ++n) {
        fillMove(*w, target, u"1.5"_s, u"老张"_s);
        // The tick and the fields are set again on every round, so each attempt starts from the
        // same input.
        listOf(*w)->topLevelItem(2)->setCheckState(0, Qt::Checked);
        m_prompter.clear();
        // Only the nth statement sent on the program's connection fails; 0 afterwards turns the
        // injection off.
        program().failAtStatement(n);
        click(*w, u"BitBtn2"_s);
        program().failAtStatement(0);
        // Past the command's own statements the move is stored; a failing reload of the list after it
        // is shown before the done message.
        if (m_prompter.lastText() == (transfer ? TransferDone : IssueDone))
            break;
        // A failed attempt shows one error message and no success message.
        QCOMPARE(m_prompter.messages().size(), 1);
        // The failure is shown; nothing of the command stays; the dialog keeps what was typed.
        QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Error);
        QCOMPARE(snapshot(), before);
        QCOMPARE(child<QLineEdit>(*w, u"Edit1"_s)->text(), u"1.5"_s);
        QCOMPARE(ticked(*w), QList<qint64>{3});
        ++failures;
    }
    // At least three statement positions must have failed before the command succeeded.
    QVERIFY2(failures >= 3, qPrintable(QString::number(failures)));
    QCOMPARE(m_prompter.lastText(), transfer ? TransferDone : IssueDone);
    // 2.5 − 1.5 = 1.0, and there is one log row: the failed attempts left none.
    QCOMPARE(StockLedger(db()).row(3)->quantity, 1.0);
    QCOMPARE(db().scalar(u"select count(*) from "_s + (transfer ? u"调拨表"_s : u"出库表"_s)).toInt(), 1);
}

void TestStockMoveWindows::transferToTheFrontDesk()
{
    // 5 at 3.2 is worth 16; the second row has another type so the type filter can exclude it.
    const qint64 source = addRow(u"牛肉"_s, u"肉类"_s, u"一号库"_s, 5, u"3.2"_s, u"16"_s);
    addRow(u"啤酒"_s, u"酒水"_s, u"冷藏库"_s, 24, u"3.5"_s, u"84"_s, u"箱"_s);
    auto log = openLog(true);
    // The handler runs when the log's command button opens the transfer dialog modally.
    onModal([&](QWidget *d) {
        QVERIFY(qobject_cast<Tallotadlg *>(d));
        WindowTesting::typeText(child<QComboBox>(*d, u"ComboBox2"_s)->lineEdit(), u"肉类"_s);
        QCOMPARE(goodsListed(*d), QStringList{u"牛肉"_s});
        auto *target = child<QComboBox>(*d, u"ComboBox1"_s);
        // Chooses 前台 from the list; fillMove then writes the same text into the combo's edit.
        target->setCurrentIndex(target->findText(u"前台"_s));
        listOf(*d)->topLevelItem(0)->setCheckState(0, Qt::Checked);
        fillMove(*d, u"前台"_s, u"5"_s, u"老张"_s);
        click(*d, u"BitBtn2"_s);
        QCOMPARE(m_prompter.texts(), QStringList{TransferDone});
        QCOMPARE(m_prompter.messages().front().caption, u"成功"_s);
        QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Information);
        // The log reloaded behind the dialog, which stays open for the next transfer.
        QCOMPARE(log->rowCount(), 1);
        QVERIFY(d->isVisible());
        for (const QString &c : {u"ComboBox1"_s, u"ComboBox2"_s})
            QCOMPARE(child<QComboBox>(*d, c)->currentText(), QString());
        for (const QString &e : {u"Edit1"_s, u"Edit2"_s})
            QCOMPARE(child<QLineEdit>(*d, e)->text(), QString());
        // Rebuilt with the type filter as it was: the emptied source and the new row, none ticked.
        QCOMPARE(goodsListed(*d), (QStringList{u"牛肉"_s, u"牛肉"_s}));
        // The emptied source row stays listed at 0.
        QCOMPARE(rowText(*d, 0).section(u'|', 3, 3), u"0"_s);
        // The new row holds 5 at 3.20 worth 16.00 in 前台, dated Today.
        QCOMPARE(rowText(*d, 1).section(u'|', 3), u"5|公斤|3.20|16.00|前台|2026-12-16"_s);
        QVERIFY(ticked(*d).isEmpty());
        click(*d, u"BitBtn3"_s);
        QVERIFY(!d->isVisible());
    });
    QTest::mouseClick(child<QToolButton>(*log, u"ToolButton13"_s), Qt::LeftButton);
    QCOMPARE(m_modals, QStringList{u"allotadlg"_s});

    StockLedger ledger(db());
    const StockRow from = *ledger.row(source);
    QCOMPARE(from.quantity, 0.0);
    QCOMPARE(from.value, Money());
    // Looks up the 前台 rows of this goods name and unit; exactly one must exist.
    const std::vector<StockRow> front = ledger.rowsOf(StockKey::ofPurchase(u"牛肉"_s, u"公斤"_s, u"前台"_s));
    QCOMPARE(int(front.size()), 1);
    QCOMPARE(front[0].goodsType, u"肉类"_s);
    QCOMPARE(front[0].quantity, 5.0);
    QCOMPARE(front[0].unitCost, *Money::parse(u"3.2"_s));
    QCOMPARE(front[0].value, Money::fromYuan(16));
    QCOMPARE(front[0].inDate, Today);
    QCOMPARE(front[0].purchaseId, qint64(7));
    // The new row gets an empty short code.
    QCOMPARE(front[0].shortCode, QString());
    QCOMPARE(TestData::querySnapshot(db(), {u"select 货名, 货品类型, 存货单位, 存货库房, 调入库房 from 调拨表"_s}),
             (QStringList{u"牛肉|肉类|公斤|一号库|前台"_s, u"--"_s}));
    const QSqlRecord logged = db().rows(u"select * from 调拨表"_s).front();
    QCOMPARE(logged.value(u"存货数量"_s).toDouble(), 5.0);
    QCOMPARE(Money::fromVariant(logged.value(u"进货单价"_s)), *Money::parse(u"3.2"_s));
    QCOMPARE(Money::fromVariant(logged.value(u"总价值"_s)), Money::fromYuan(16));
    QCOMPARE(logged.value(u"入库时间"_s).toDate(), Today);
    QCOMPARE(child<QLabel>(*log, u"FooterCount"_s)->text(), u"纪录总数: 1条"_s);
    // The transfer footer shows its single log row and the sum with one decimal.
    QCOMPARE(child<QLabel>(*log, u"Footer"_s)->text(), u"合计金额:16.0元"_s);
}

// Two 牛肉 rows in 一号库 at costs 4 and 5, IDs 1 and 2.
void TestStockMoveWindows::laterTransfersFillOrAddTargetRows()
{
    addRow(u"牛肉"_s, u"肉类"_s, u"一号库"_s, 10, u"4"_s, u"40"_s);
    addRow(u"牛肉"_s, u"肉类"_s, u"一号库"_s, 4, u"5"_s, u"20"_s);
    auto w = openDialog(true);
    const auto transfer = [&](int row, const QString &quantity) {
        listOf(*w)->topLevelItem(row)->setCheckState(0, Qt::Checked);
        fillMove(*w, u"冷藏库"_s, quantity, u"老张"_s);
        m_prompter.clear();
        click(*w, u"BitBtn2"_s);
        QCOMPARE(m_prompter.texts(), QStringList{TransferDone});
    };
    transfer(0, u"2"_s);
    // After each success the list is rebuilt, so the new 冷藏库 row appears at the end.
    QCOMPARE(listOf(*w)->topLevelItemCount(), 3);
    transfer(0, u"3"_s);
    // The second transfer at the same cost filled the row the first one made.
    QCOMPARE(listOf(*w)->topLevelItemCount(), 3);
    // 2 + 3 = 5 at 4 gives 20 in the row the first transfer made.
    QCOMPARE(rowText(*w, 2).section(u'|', 3), u"5|公斤|4.00|20.00|冷藏库|2026-12-16"_s);
    // Another cost lies in a row of its own.
    transfer(1, u"1"_s);
    // Moving 1 at cost 5 cannot join the cost-4 row, so a fourth row appears.
    QCOMPARE(listOf(*w)->topLevelItemCount(), 4);
    const std::vector<StockRow> cold
        = StockLedger(db()).rowsOf(StockKey::ofPurchase(u"牛肉"_s, u"公斤"_s, u"冷藏库"_s));
    QCOMPARE(int(cold.size()), 2);
    QCOMPARE(cold[0].quantity, 5.0);
    QCOMPARE(cold[0].value, Money::fromYuan(20));
    QCOMPARE(cold[1].quantity, 1.0);
    QCOMPARE(cold[1].unitCost, Money::fromYuan(5));
    // ID 1 lost 2 + 3, leaving 5 worth 20; ID 2 lost 1 of 4.
    QCOMPARE(StockLedger(db()).row(1)->quantity, 5.0);
    QCOMPARE(StockLedger(db()).row(1)->value, Money::fromYuan(20));
    QCOMPARE(StockLedger(db()).row(2)->quantity, 3.0);
    QCOMPARE(db().scalar(u"select count(*) from 调拨表"_s).toInt(), 3);
}

void TestStockMoveWindows::issueTakesOutAtCost_data()
{
    QTest::addColumn<QString>("warehouse");
    QTest::addColumn<double>("held");
    QTest::addColumn<QString>("cost");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<double>("left");
    QTest::addColumn<QString>("valueLeft");
    QTest::addColumn<QString>("logged");
    // 2.5 × 4 = 10 logged, leaving 7.5 worth 30.
    QTest::newRow("2.5 of 10 at 4") << u"一号库"_s << 10.0 << u"4"_s << u"40"_s << u"2.5"_s << 7.5 << u"30"_s
                                    << u"10"_s;
    // All 3 at 3.2 from a 前台 row: 9.6 logged and the row left empty at zero value.
    QTest::newRow("all of a front-desk row")
        << u"前台"_s << 3.0 << u"3.2"_s << u"9.6"_s << u"3"_s << 0.0 << u"0"_s << u"9.6"_s;
}

void TestStockMoveWindows::issueTakesOutAtCost()
{
    QFETCH(QString, warehouse);
    QFETCH(double, held);
    QFETCH(QString, cost);
    QFETCH(QString, value);
    QFETCH(QString, quantity);
    QFETCH(double, left);
    QFETCH(QString, valueLeft);
    QFETCH(QString, logged);
    const qint64 id = addRow(u"牛肉"_s, u"肉类"_s, warehouse, held, cost, value);
    auto w = openDialog(false);
    listOf(*w)->topLevelItem(0)->setCheckState(0, Qt::Checked);
    // Issues take no target; the first combo is left untouched.
    fillMove(*w, QString(), quantity, u"小王"_s);
    click(*w, u"BitBtn2"_s);
    QCOMPARE(m_prompter.texts(), QStringList{IssueDone});
    QCOMPARE(m_prompter.messages().front().caption, u"成功"_s);
    const StockRow r = *StockLedger(db()).row(id);
    QCOMPARE(r.quantity, left);
    QCOMPARE(r.value, *Money::parse(valueLeft));
    QCOMPARE(TestData::querySnapshot(db(), {u"select 货品名称, 货品类型, 出货库房, 出货单位, 经手人 from 出库表"_s}),
             (QStringList{u"牛肉|肉类|"_s + warehouse + u"|公斤|小王"_s, u"--"_s}));
    const QSqlRecord log = db().rows(u"select * from 出库表"_s).front();
    QCOMPARE(log.value(u"出货数量"_s).toDouble(), quantity.toDouble());
    QCOMPARE(Money::fromVariant(log.value(u"进货单价"_s)), *Money::parse(cost));
    QCOMPARE(Money::fromVariant(log.value(u"总价值"_s)), *Money::parse(logged));
    QCOMPARE(log.value(u"出货时间"_s).toDate(), Today);
    // The row stays in the book, emptied or not.
    QCOMPARE(goodsListed(*w), QStringList{u"牛肉"_s});
    // The list shows the remaining quantity in the same form as StockMoves::quantityText.
    QCOMPARE(rowText(*w, 0).section(u'|', 3, 3), StockMoves::quantityText(left));
}

void TestStockMoveWindows::issueThroughTheLog()
{
    seedStock();
    auto log = openLog(false);
    onModal([&](QWidget *d) {
        QVERIFY(qobject_cast<Toutstockadlg *>(d));
        // Typing the department narrows the list to the one row held there.
        WindowTesting::typeText(child<QComboBox>(*d, u"ComboBox1"_s)->lineEdit(), u"一号库"_s);
        QCOMPARE(goodsListed(*d), QStringList{u"牛肉"_s});
        listOf(*d)->topLevelItem(0)->setCheckState(0, Qt::Checked);
        fillMove(*d, QString(), u"2.5"_s, u"小王"_s);
        // Enter in the quantity presses the default button.
        child<QLineEdit>(*d, u"Edit1"_s)->setFocus();
        // Return in the quantity field presses the default confirm button.
        QTest::keyClick(child<QLineEdit>(*d, u"Edit1"_s), Qt::Key_Return);
        QCOMPARE(m_prompter.texts(), QStringList{IssueDone});
        QCOMPARE(log->rowCount(), 1);
        QCOMPARE(child<QLabel>(*log, u"FooterCount"_s)->text(), u"总记录数:1条"_s);
        // 2.5 × 4 gives the footer sum of 10.00.
        QCOMPARE(child<QLabel>(*log, u"Footer"_s)->text(), u"价值总额:10.00元"_s);
        // Every row again, the filters not applied, the fields emptied.
        QCOMPARE(goodsListed(*d), (QStringList{u"牛肉"_s, u"啤酒"_s, u"鸡翅"_s, u"羊肉"_s}));
        QCOMPARE(rowText(*d, 0).section(u'|', 3, 3), u"7.5"_s);
        QCOMPARE(child<QComboBox>(*d, u"ComboBox1"_s)->currentText(), QString());
        QCOMPARE(child<QLineEdit>(*d, u"Edit1"_s)->text(), QString());
        QCOMPARE(child<QLineEdit>(*d, u"Edit2"_s)->text(), QString());
        QVERIFY(d->isVisible());
        click(*d, u"BitBtn3"_s);
    });
    QTest::mouseClick(child<QToolButton>(*log, u"ToolButton13"_s), Qt::LeftButton);
    QCOMPARE(m_modals, QStringList{u"outstockadlg"_s});
    // The log's handler column shows the name typed in the dialog.
    QCOMPARE(log->model()->value(0, u"经手人"_s).toString(), u"小王"_s);
}

// ---- The stock search ---------------------------------------------------------------------------

void TestStockMoveWindows::stockSearchConditions_data()
{
    QTest::addColumn<bool>("transfer");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("second"); // the pair's other field
    QTest::addColumn<QString>("secondText");
    QTest::addColumn<QStringList>("goods");
    // Name, type, handler and warehouse conditions match any part of the stored text; "肉" finds
    // two of the four rows.
    QTest::newRow("name") << true << u"ComboBox1"_s << u"肉"_s << QString() << QString()
                          << QStringList{u"牛肉"_s, u"羊肉"_s};
    QTest::newRow("type") << true << u"ComboBox2"_s << u"酒"_s << QString() << QString() << QStringList{u"啤酒"_s};
    QTest::newRow("handler") << true << u"Edit1"_s << u"王"_s << QString() << QString() << QStringList{u"啤酒"_s};
    // Both ends are included: cost 4 to 9 matches the rows at 4 and at 9.
    QTest::newRow("cost") << true << u"Edit2"_s << u"4"_s << u"Edit3"_s << u"9"_s << QStringList{u"牛肉"_s, u"鸡翅"_s};
    // Values 40 to 90 take 40, 84 and 90 but not 22.5.
    QTest::newRow("value") << true << u"Edit4"_s << u"40"_s << u"Edit5"_s << u"90"_s
                           << QStringList{u"牛肉"_s, u"啤酒"_s, u"羊肉"_s};
    // Quantities 2.5 to 10 take 10, 2.5 and 3 but not 24.
    QTest::newRow("quantity") << true << u"Edit6"_s << u"2.5"_s << u"Edit7"_s << u"10"_s
                              << QStringList{u"牛肉"_s, u"鸡翅"_s, u"羊肉"_s};
    // A lone end of the quantity range is ignored, so only the name condition applies.
    QTest::newRow("quantity, one end only")
        << true << u"ComboBox1"_s << u"肉"_s << u"Edit6"_s << u"5"_s << QStringList{u"牛肉"_s, u"羊肉"_s};
    // Both in-dates at the range ends are included.
    QTest::newRow("dates") << true << u"dxDateEdit1"_s << u"2026-11-20"_s << u"dxDateEdit2"_s << u"2026-12-01"_s
                           << QStringList{u"啤酒"_s, u"鸡翅"_s};
    QTest::newRow("warehouse") << true << u"ComboBox3"_s << u"冷藏"_s << QString() << QString()
                               << QStringList{u"啤酒"_s, u"鸡翅"_s};
    QTest::newRow("name and warehouse") << true << u"ComboBox1"_s << u"鸡"_s << u"ComboBox3"_s << u"冷藏库"_s
                                        << QStringList{u"鸡翅"_s};
    QTest::newRow("issue dialog") << false << u"ComboBox3"_s << u"前台"_s << QString() << QString()
                                  << QStringList{u"羊肉"_s};
}

void TestStockMoveWindows::stockSearchConditions()
{
    QFETCH(bool, transfer);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, second);
    QFETCH(QString, secondText);
    QFETCH(QStringList, goods);
    seedStock();
    auto w = openDialog(transfer);
    // The tick set before the search is dropped when the results are listed.
    listOf(*w)->topLevelItem(0)->setCheckState(0, Qt::Checked);
    onModal([&](QWidget *s) {
        QCOMPARE(s->objectName(), u"stockfinddlg"_s);
        setField(*s, field, text);
        if (!second.isEmpty())
            setField(*s, second, secondText);
        click(*s, u"BitBtn2"_s);
        QVERIFY(!s->isVisible());
    });
    click(*w, u"BitBtn1"_s);
    QCOMPARE(m_modals, QStringList{u"stockfinddlg"_s});
    QVERIFY(m_prompter.texts().isEmpty());
    QCOMPARE(goodsListed(*w), goods);
    QVERIFY(ticked(*w).isEmpty());
}

void TestStockMoveWindows::stockSearchWithoutCondition_data()
{
    QTest::addColumn<bool>("transfer");
    QTest::addColumn<QString>("mode");
    // Each dialog opens the search with its own mode text, which the search window keeps in Mode.
    QTest::newRow("transfer") << true << u"diaobo"_s;
    QTest::newRow("issue") << false << u"chuhuo"_s;
}

void TestStockMoveWindows::stockSearchWithoutCondition()
{
    QFETCH(bool, transfer);
    QFETCH(QString, mode);
    seedStock();
    auto w = openDialog(transfer);
    // The type filter narrows the list first, so the test can show that a refused search and a
    // cancel leave it as filtered.
    WindowTesting::typeText(child<QComboBox>(*w, u"ComboBox2"_s)->lineEdit(), u"酒水"_s);
    QCOMPARE(goodsListed(*w), QStringList{u"啤酒"_s});
    onModal([&](QWidget *s) {
        auto *search = qobject_cast<Tstockfinddlg *>(s);
        QVERIFY(search);
        QCOMPARE(search->windowTitle(), u"库存查询"_s);
        QCOMPARE(search->Mode, mode);
        QCOMPARE(child<QGroupBox>(*s, u"GroupBox1"_s)->title(), u"查询条件"_s);
        // The name list holds the goods in stock, while the warehouse list holds only the
        // registered warehouses and omits 前台.
        QCOMPARE(itemsOf(child<QComboBox>(*s, u"ComboBox1"_s)),
                 (QStringList{u"牛肉"_s, u"啤酒"_s, u"鸡翅"_s, u"羊肉"_s}));
        QCOMPARE(itemsOf(child<QComboBox>(*s, u"ComboBox2"_s)), (QStringList{u"肉类"_s, u"酒水"_s}));
        QCOMPARE(itemsOf(child<QComboBox>(*s, u"ComboBox3"_s)), (QStringList{u"一号库"_s, u"冷藏库"_s}));
        QCOMPARE(child<QPushButton>(*s, u"BitBtn1"_s)->text(), u"清空条件"_s);
        QCOMPARE(child<QPushButton>(*s, u"BitBtn2"_s)->text(), u"查询"_s);
        QCOMPARE(child<QPushButton>(*s, u"BitBtn3"_s)->text(), u"取消"_s);
        // The cost field, like the dialog's quantity, keeps only the keys of a number.
        QTest::keyClicks(child<QLineEdit>(*s, u"Edit2"_s), u"3x.5"_s);
        QCOMPARE(child<QLineEdit>(*s, u"Edit2"_s)->text(), u"3.5"_s);
        // One end of a pair is no condition.
        click(*s, u"BitBtn2"_s);
        QCOMPARE(m_prompter.texts(), QStringList{u"请您输入查询条件！"_s});
        QVERIFY(s->isVisible());
        // The refused search leaves the dialog's list as the type filter made it.
        QCOMPARE(goodsListed(*w), QStringList{u"啤酒"_s});
        click(*s, u"BitBtn3"_s);
        QVERIFY(!s->isVisible());
    });
    click(*w, u"BitBtn1"_s);
    QCOMPARE(m_modals, QStringList{u"stockfinddlg"_s});
    QCOMPARE(goodsListed(*w), QStringList{u"啤酒"_s});
}

// "%" as a name finds nothing, so the search matches the text literally rather than as a pattern.
void TestStockMoveWindows::stockSearchFindingNothing()
{
    seedStock();
    auto w = openDialog(true);
    onModal([&](QWidget *s) {
        setField(*s, u"ComboBox1"_s, u"%"_s);
        click(*s, u"BitBtn2"_s);
        QCOMPARE(m_prompter.texts(), QStringList{u"库中不存在符合查询条件的信息！"_s});
        QCOMPARE(m_prompter.messages().front().caption, u"提示"_s);
        QVERIFY(s->isVisible());
        // The dialog's list is emptied even though the search found nothing and stays open.
        QVERIFY(goodsListed(*w).isEmpty());
        // Clears every condition field in the search window.
        click(*s, u"BitBtn1"_s);
        QCOMPARE(child<QComboBox>(*s, u"ComboBox1"_s)->currentText(), QString());
        click(*s, u"BitBtn3"_s);
    });
    click(*w, u"BitBtn1"_s);
    QCOMPARE(m_modals, QStringList{u"stockfinddlg"_s});
    // Show all brings back all four rows after the empty search.
    click(*w, u"BitBtn4"_s);
    QCOMPARE(goodsListed(*w).size(), 4);
}

// ---- The logs' finders --------------------------------------------------------------------------

void TestStockMoveWindows::findersHaveTheirConditions_data()
{
    QTest::addColumn<QString>("finder");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("captions");
    // Paired entries such as the two dates add a second object name but one caption, so names
    // outnumber captions.
    QTest::newRow("transfers") << u"allotfdlg"_s << QStringList{u"Edit1"_s,     u"ComboBox1"_s,   u"ComboBox2"_s,
                                                                u"ComboBox3"_s, u"dxDateEdit1"_s, u"dxDateEdit2"_s}
                               << QStringList{u"货    名"_s, u"货品类型"_s, u"调出库房"_s, u"调入库房"_s,
                                              u"入库日期"_s};
    QTest::newRow("issues") << u"outstockfdlg"_s
                            << QStringList{u"Edit1"_s,       u"ComboBox1"_s,  u"ComboBox2"_s, u"Edit8"_s,
                                           u"Edit4"_s,       u"Edit5"_s,      u"Edit6"_s,     u"Edit7"_s,
                                           u"dxDateEdit1"_s, u"dxDateEdit2"_s}
                            << QStringList{u"货    名"_s, u"出库库房"_s, u"货品类型"_s, u"经 手 人"_s,
                                           u"进货单价"_s, u"出货数量"_s, u"出库日期"_s};
    QTest::newRow("stock search") << u"stockfinddlg"_s
                                  << QStringList{u"ComboBox1"_s, u"ComboBox2"_s,   u"Edit1"_s,       u"Edit2"_s,
                                                 u"Edit3"_s,     u"Edit4"_s,       u"Edit5"_s,       u"Edit6"_s,
                                                 u"Edit7"_s,     u"dxDateEdit1"_s, u"dxDateEdit2"_s, u"ComboBox3"_s}
                                  << QStringList{u"物品名称"_s, u"物品类型"_s, u"经 手 人"_s, u"物品单价"_s,
                                                 u"总 金 额"_s, u"入库数量"_s, u"入库日期"_s, u"存储库房"_s};
}

void TestStockMoveWindows::findersHaveTheirConditions()
{
    QFETCH(QString, finder);
    QFETCH(QStringList, names);
    QFETCH(QStringList, captions);
    // The three configurations come from static functions, so no finder window is needed to read
    // them.
    const FinderConfig config = finder == u"allotfdlg"_s ? Tallotfdlg::finderConfig()
        : finder == u"outstockfdlg"_s                    ? Toutstockfdlg::finderConfig()
                                                         : Tstockfinddlg::finderConfig();
    QCOMPARE(config.objectName, finder);
    QStringList shownNames, shownCaptions;
    for (const FinderField &f : config.fields) {
        shownNames << f.objectName;
        if (!f.secondName.isEmpty())
            shownNames << f.secondName;
        shownCaptions << f.caption;
    }
    QCOMPARE(shownNames, names);
    QCOMPARE(shownCaptions, captions);
    // The entries stand in that order, top to bottom.
    auto log = openLog(finder != u"outstockfdlg"_s);
    // Builds a finder window straight from the configuration on the program's connection, with the
    // log as its target.
    TFinderWindow window(program(), m_prompter, config, *log, log.get());
    window.show();
    int lastY = -1;
    // Each field must sit lower than the one before it, so the configuration order is the order
    // shown from top to bottom.
    for (const FinderField &f : config.fields) {
        QWidget *w = child<QWidget>(window, f.objectName);
        QVERIFY(w);
        const int y = w->mapTo(&window, QPoint()).y();
        QVERIFY2(y > lastY, qPrintable(f.objectName));
        lastY = y;
    }
}

void TestStockMoveWindows::findersNarrowTheLogs_data()
{
    QTest::addColumn<bool>("transfer");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("secondText");
    QTest::addColumn<QList<qint64>>("ids");
    using Ids = QList<qint64>;
    // "肉" matches 牛肉 but not 鸡翅, so only ID 1 of the transfers is found.
    QTest::newRow("transfer: goods") << true << u"Edit1"_s << u"肉"_s << QString() << QString() << Ids{1};
    QTest::newRow("transfer: type") << true << u"ComboBox1"_s << u"酒水"_s << QString() << QString() << Ids{2};
    QTest::newRow("transfer: from") << true << u"ComboBox2"_s << u"冷藏"_s << QString() << QString() << Ids{2, 3};
    QTest::newRow("transfer: to") << true << u"ComboBox3"_s << u"前台"_s << QString() << QString() << Ids{1, 3};
    QTest::newRow("transfer: dates") << true << u"dxDateEdit1"_s << u"2026-12-05"_s << u"dxDateEdit2"_s
                                     << u"2026-12-15"_s << Ids{2, 3};
    QTest::newRow("transfer: goods and to") << true << u"Edit1"_s << u"鸡"_s << u"ComboBox3"_s << u"前台"_s << Ids{3};
    QTest::newRow("issue: goods") << false << u"Edit1"_s << u"肉"_s << QString() << QString() << Ids{1, 3};
    QTest::newRow("issue: warehouse") << false << u"ComboBox1"_s << u"前台"_s << QString() << QString() << Ids{3};
    QTest::newRow("issue: type") << false << u"ComboBox2"_s << u"酒"_s << QString() << QString() << Ids{2};
    QTest::newRow("issue: handler") << false << u"Edit8"_s << u"老张"_s << QString() << QString() << Ids{1, 3};
    // Costs 3.5 to 4 take the issues at 4 and 3.5; both ends are included.
    QTest::newRow("issue: cost") << false << u"Edit4"_s << u"3.5"_s << u"Edit5"_s << u"4"_s << Ids{1, 2};
    // Quantities 1 to 2.5 take IDs 1 and 3, leaving out the 6 boxes.
    QTest::newRow("issue: quantity") << false << u"Edit6"_s << u"1"_s << u"Edit7"_s << u"2.5"_s << Ids{1, 3};
    QTest::newRow("issue: dates") << false << u"dxDateEdit1"_s << u"2026-12-10"_s << u"dxDateEdit2"_s << u"2026-12-31"_s
                                  << Ids{2, 3};
}

void TestStockMoveWindows::findersNarrowTheLogs()
{
    QFETCH(bool, transfer);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, second);
    QFETCH(QString, secondText);
    QFETCH(QList<qint64>, ids);
    seedLogs();
    auto log = openLog(transfer);
    onModal([&](QWidget *f) {
        QCOMPARE(f->objectName(), transfer ? u"allotfdlg"_s : u"outstockfdlg"_s);
        QCOMPARE(f->windowTitle(), transfer ? u"货品调拨查询"_s : u"货品出库查询"_s);
        QCOMPARE(child<QPushButton>(*f, u"BitBtn1"_s)->text(), u"查找"_s);
        QCOMPARE(child<QPushButton>(*f, u"BitBtn2"_s)->text(), u"退出"_s);
        QCOMPARE(child<QPushButton>(*f, u"BitBtn3"_s)->text(), u"清空"_s);
        setField(*f, field, text);
        if (!second.isEmpty())
            setField(*f, second, secondText);
        click(*f, u"BitBtn1"_s);
        QVERIFY(!f->isVisible());
    });
    // The query button opens the finder modally; a search with results closes it and narrows the
    // log with no message.
    QTest::mouseClick(child<QToolButton>(*log, u"ToolButton2"_s), Qt::LeftButton);
    QCOMPARE(m_modals.size(), 1);
    QVERIFY(m_prompter.texts().isEmpty());
    QList<qint64> found;
    for (int r = 0; r < log->rowCount(); ++r)
        found << log->model()->value(r, u"ID"_s).toLongLong();
    QCOMPARE(found, ids);
}

// ---- Looks ----------------------------------------------------------------------------------------

void TestStockMoveWindows::lookOfTheWindows()
{
    // Saves a picture of each window into the screenshot folder; the test checks only that every
    // grab could be saved.
    LUNET_SCREENSHOT_FOLDER(folder);
    seedStock();
    seedLogs();
    for (const bool transfer : {true, false}) {
        const QString name = transfer ? u"allot"_s : u"outstock"_s;
        auto log = openLog(transfer);
        // The log is un-maximized and given a fixed size so every picture has the same size.
        log->showNormal();
        log->resize(1100, 480);
        QVERIFY(QTest::qWaitForWindowExposed(log.get()));
        QVERIFY(log->grab().save(folder + u'/' + name + u"dlg.png"_s));
        auto dialog = openDialog(transfer);
        // A tick is set so the picture shows a ticked row.
        listOf(*dialog)->topLevelItem(1)->setCheckState(0, Qt::Checked);
        QVERIFY(dialog->grab().save(folder + u'/' + name + u"adlg.png"_s));
        if (transfer) {
            // The search window opens in transfer mode over the transfer dialog.
            Tstockfinddlg search(m_win->services(), *dialog, u"diaobo"_s, dialog.get());
            search.show();
            QVERIFY(QTest::qWaitForWindowExposed(&search));
            QVERIFY(search.grab().save(folder + u"/stockfinddlg.png"_s));
            Tallotfdlg finder(*log);
            finder.show();
            QVERIFY(QTest::qWaitForWindowExposed(&finder));
            QVERIFY(finder.grab().save(folder + u"/allotfdlg.png"_s));
        } else {
            Toutstockfdlg finder(*log);
            finder.show();
            QVERIFY(QTest::qWaitForWindowExposed(&finder));
            QVERIFY(finder.grab().save(folder + u"/outstockfdlg.png"_s));
        }
    }
}

LUNET_DB_TEST_MAIN(TestStockMoveWindows)
#include "tst_stockmovewindows.moc"
