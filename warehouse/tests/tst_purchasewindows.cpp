/*
 * Drives the purchase list window (Tinstockdlg), its editor for new purchases and balance payments
 * (Tinstockadlg) and its finder (Tinstockfdlg) through their widgets. It then checks what the
 * windows show, what they asked the ScriptedPrompter to say, and what reached the purchase and
 * stock tables. Each test gets a fresh WindowFixture from init, seeded with two handlers, two
 * warehouses, two units and two goods types, and adds suppliers and purchases through
 * SupplierStore and PurchaseStore. Windows are opened with openList or openEditor, which clear the
 * prompter so that only messages caused by the test's own steps are compared. Modal dialogs are
 * handled by callbacks registered before the click that opens them, and changes from another
 * workstation are made through a second database handle from the fixture.
 */
#include "DateEntry.h"
#include "Goodsdlg.h"
#include "Instockadlg.h"
#include "Instockdlg.h"
#include "Instockfdlg.h"
#include "MenuRegistry.h"
#include "PurchaseStore.h"
#include "RecordGrid.h"
#include "RecordListModel.h"
#include "ScriptedPrompter.h"
#include "StockLedger.h"
#include "SupplierStore.h"
#include "Supplyerdlg.h"
#include "TestData.h"
#include "WarehouseLists.h"
#include "WarehouseMenus.h"
#include "WindowFixture.h"
#include "WindowTesting.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QString FirstHandler = u"王五"_s; // entered second, listed first (by name)
const QString SecondHandler = u"赵六"_s;
// These texts are compared exactly with what the windows pass to the prompter, so a change of
// wording in a window fails every test that expects the old text.
const QString SupplierQuestion = u"您没有填写供货商信息，是否放弃此信息！"_s;
const QString DeleteQuestion = u"您确信要删除此条记录吗？"_s;
const QString NoBalance = u"当前记录无赊欠金额!"_s;
const QString TooMuch = u"当前支付金额不能大于赊欠金额!"_s;
const QString Gone = u"该入库记录已被其他工作站删除！"_s;
const QString SaveFailed = u"数据库出现异常，存储失败！请您检查数据库是否损坏！"_s;
const QString Modified = u"数据修改成功！"_s;

// What the editor is given for a new purchase.
struct Typed {
    // The fields are in declaration order, so a brace list such as Typed{a, b, c} overrides goods,
    // goods type and warehouse in that order and leaves every later field at its default.
    QString goods = u"牛肉"_s;
    QString goodsType = u"肉类"_s;
    QString warehouse = u"一号库"_s;
    QString unit = u"公斤"_s;
    QString handler = FirstHandler;
    // With the defaults, quantity 3 at unit price 12.5 gives the proposed amount 37.50, which is
    // also what is owed and what is offered as payment; many tests check these figures.
    QString quantity = u"3"_s;
    QString unitPrice = u"12.5"_s;
    // fill passes this through DateEntry::setDate; tests that need an empty date entry set an
    // invalid QDate here instead.
    QDate date = QDate(2026, 3, 5);
};

} // namespace

// The purchase list, its editor (new purchases and the payment of a balance) and its finder, driven
// by object name as a storekeeper would.
class TestPurchaseWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init before and cleanup after every test function and every data row, so each
    // row starts with a new fixture and an empty prompter.
    void init();
    void cleanup();

    void listShowsThePurchases();
    void emptyListFooters();
    void reportOfThePurchases();
    void supplierLineFollowsTheCurrentPurchase();
    // Each function ending in _data adds rows that the test function of the same name reads with
    // QFETCH, running once per row.
    void amountFollowsQuantityAndPrice_data();
    void amountFollowsQuantityAndPrice();
    void amountNeverStaysStale_data();
    void amountNeverStaysStale();
    void paymentIsCheckedAsTyped_data();
    void paymentIsCheckedAsTyped();
    void numberFieldsTakeOnlyNumberKeys();
    void requiredFieldsInOrder_data();
    void requiredFieldsInOrder();
    void supplierQuestion_data();
    void supplierQuestion();
    void newPurchaseFromTheList();
    void secondPurchaseAveragesTheCost();
    void refusedWarehouseWritesNothing();
    void failedSaveWritesNothing_data();
    void failedSaveWritesNothing();
    void payTheBalanceFromTheList();
    void balancePaymentIsReplacedByTyping_data();
    void balancePaymentIsReplacedByTyping();
    void balanceModeLocksWhatWasBought();
    void typedDateIsSaved_data();
    void typedDateIsSaved();
    void payOnAnEmptyOrPaidList_data();
    void payOnAnEmptyOrPaidList();
    void paidOffMeanwhile_data();
    void paidOffMeanwhile();
    void partlyPaidMeanwhileOffersWhatIsOwed();
    void deletedMeanwhile_data();
    void deletedMeanwhile();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void deleteOnAnEmptyList();
    void goodsPickerFillsTheEditor_data();
    void goodsPickerFillsTheEditor();
    void supplierPickerSetsTheSupplier();
    void finderConditions_data();
    void finderConditions();
    void finderLooksTheSupplierUpByName();
    void finderClearsEveryCondition();

    // Opens the list through the warehouse menu entry rather than by constructing the window
    // directly.
    void menuOpensTheList();

    // Saves screenshots of the list, the editor in both modes and the finder to a folder; it
    // compares no pixels.
    void lookOfTheWindows();

private:
    // The fixture's own connection, used to seed rows and to read back what the windows wrote.
    Database &db() { return m_win->db(); }
    // The connection held by the services that the windows are built with; statement failures are
    // injected into this one, and its transaction depth is checked after each failure.
    Database &programDb() { return m_win->services().ADOConnection1; }
    // Inserts a supplier with fixed contact details and returns its ID; two calls with the same
    // name give two suppliers, as finderLooksTheSupplierUpByName relies on.
    qint64 supplier(const QString &name, const QString &contact = u"李经理"_s);
    // Stores a purchase through PurchaseStore::buy with the amount proposed from quantity and unit
    // price, and returns the new purchase ID, or -1 when the store refuses the draft.
    qint64 purchase(const QString &goods, const QString &quantity, const QString &unitPrice, const QString &payment,
                    qint64 supplierId = 0, const QDate &date = QDate(2026, 3, 1),
                    const QString &warehouse = u"一号库"_s, const QString &handler = FirstHandler,
                    const QString &goodsType = u"肉类"_s);
    // Opens and shows the list, then clears the prompter so messages raised while it loads are not
    // counted.
    std::unique_ptr<Tinstockdlg> openList();
    // Opens a new-purchase editor, shown and exposed, with the prompter cleared afterwards.
    std::unique_ptr<Tinstockadlg> openEditor();
    // Puts every field of Typed into the editor by setting texts directly, not by typing.
    static void fill(Tinstockadlg &e, const Typed &t);
    // Snapshot of both the purchase table and the stock table; tests compare it before and after
    // an action to show that nothing was written.
    QStringList stored() { return TestData::tableSnapshot(db(), {u"物品入库"_s, u"库存表"_s}); }
    // The goods name of each row, in the list's current row order.
    QStringList goodsOf(const Tinstockdlg &list) const;
    // Captions of the visible columns, in the order they appear on screen.
    static QStringList shownCaptions(QTableView &grid);
    static QToolButton *tool(QWidget &w, const QString &name) { return w.findChild<QToolButton *>(name); }
    // Whether the focus widget is the named widget or lies inside it.
    static bool hasFocus(const QString &objectName);
    // Runs `f` on the purchase editor once it is open; leaves it closed whatever `f` did.
    void onEditor(std::function<void(Tinstockadlg &)> f, bool *seen);

    // Records each message the windows raise and answers their questions with whatever answer()
    // last set; texts() and messages() read the record back.
    ScriptedPrompter m_prompter;
    // Built in init and destroyed in cleanup; it owns the database and the services that every
    // window in these tests is built from.
    std::unique_ptr<WindowFixture> m_win;
};

void TestPurchaseWindows::init()
{
    m_win = std::make_unique<WindowFixture>();
    // A failed start fails the test here, before any of the seeding below runs against an unusable
    // database.
    QVERIFY(m_win->start(m_prompter));
    // SecondHandler gets the lower 编号 and is inserted first, so the editor's handler list opening
    // with FirstHandler shows it is sorted by name, not by insertion or 编号.
    db().exec(u"insert into 管理员设置 (编号, 姓名) values ('1', ?)"_s, {SecondHandler});
    db().exec(u"insert into 管理员设置 (编号, 姓名) values ('2', ?)"_s, {FirstHandler});
    // Fills the pick lists the editor offers; newPurchaseFromTheList checks that each list shows
    // these entries in this order.
    WarehouseLists lists(db());
    using L = WarehouseLists::List;
    for (const QString &n : {u"一号库"_s, u"冷藏库"_s})
        lists.add(L::Warehouses, n);
    for (const QString &n : {u"公斤"_s, u"箱"_s})
        lists.add(L::StockUnits, n);
    for (const QString &n : {u"肉类"_s, u"酒水"_s})
        lists.add(L::GoodsTypes, n);
}

void TestPurchaseWindows::cleanup()
{
    // Dropping the fixture releases its database and services; clearing the prompter keeps
    // recorded messages and queued answers from reaching the next test.
    m_win.reset();
    m_prompter.clear();
}

qint64 TestPurchaseWindows::supplier(const QString &name, const QString &contact)
{
    return SupplierStore(db()).insert({name, contact, u"li@haixian.cn"_s, u"0411-8888"_s, u"139"_s, u"海鲜"_s});
}

qint64 TestPurchaseWindows::purchase(const QString &goods, const QString &quantity, const QString &unitPrice,
                                     const QString &payment, qint64 supplierId, const QDate &date,
                                     const QString &warehouse, const QString &handler, const QString &goodsType)
{
    // proposedAmount gives nothing when quantity or price is no number; an empty amount is then
    // passed on in the draft.
    const PurchaseStore::Draft d{
        goods,   goodsType, warehouse, u"公斤"_s,
        handler, quantity,  unitPrice, PurchaseStore::proposedAmount(quantity, unitPrice).value_or(QString()),
        payment, date,      supplierId};
    const PurchaseStore::BuyResult r = PurchaseStore(db()).buy(d);
    // A refusal is logged so that a seeding mistake shows in the test output rather than only as a
    // later mismatch.
    if (r.refusal)
        qWarning("purchase refused: %s", qPrintable(r.refusal->message.text));
    return r.refusal ? -1 : r.bought.purchaseId;
}

std::unique_ptr<Tinstockdlg> TestPurchaseWindows::openList()
{
    auto w = std::make_unique<Tinstockdlg>(m_win->context());
    // Shown before the prompter is cleared, so anything said while the list loads its rows is left
    // out of the test's comparisons.
    w->show();
    m_prompter.clear();
    return w;
}

std::unique_ptr<Tinstockadlg> TestPurchaseWindows::openEditor()
{
    // Built without a parent, so the editor is a top-level window of its own in these tests.
    auto e = std::make_unique<Tinstockadlg>(m_win->services(), nullptr);
    // Puts the editor into its new-purchase state before it is shown: save allowed, next-purchase
    // off, every field emptied.
    e->SetSaved(false);
    e->ClearFields();
    WindowTesting::showAndWait(e.get());
    m_prompter.clear();
    return e;
}

void TestPurchaseWindows::fill(Tinstockadlg &e, const Typed &t)
{
    // Setting texts bypasses key filters but still emits the change signals, which is how the
    // editor recomputes Edit5 to 37.50 after fill with the defaults.
    e.Edit1->setText(t.goods);
    e.ComboBox1->setEditText(t.goodsType);
    e.ComboBox2->setEditText(t.warehouse);
    e.ComboBox3->setEditText(t.unit);
    e.ComboBox4->setEditText(t.handler);
    e.Edit3->setText(t.quantity);
    e.Edit4->setText(t.unitPrice);
    DateEntry::setDate(e.dxDateEdit1, t.date);
}

QStringList TestPurchaseWindows::goodsOf(const Tinstockdlg &list) const
{
    QStringList out;
    // Reads by field name through the model, so hidden or reordered columns do not change the
    // result.
    for (int r = 0; r < list.rowCount(); ++r)
        out << list.model()->value(r, u"物品"_s).toString();
    return out;
}

QStringList TestPurchaseWindows::shownCaptions(QTableView &grid)
{
    QStringList out;
    QHeaderView *h = grid.horizontalHeader();
    // Walks the header in visual order and maps each position to its logical section, so the
    // captions come out as a user reads them left to right, hidden columns skipped.
    for (int v = 0; v < h->count(); ++v)
        if (const int l = h->logicalIndex(v); !h->isSectionHidden(l))
            out << grid.model()->headerData(l, Qt::Horizontal).toString();
    return out;
}

bool TestPurchaseWindows::hasFocus(const QString &objectName)
{
    // A pick list's or a date entry's own line edit may hold the focus for it.
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (w->objectName() == objectName)
            return true;
    return false;
}

void TestPurchaseWindows::onEditor(std::function<void(Tinstockadlg &)> f, bool *seen)
{
    WindowTesting::onModal(
        this,
        [f](QWidget *w) {
            // QPointer becomes null if f destroys the dialog, so the visibility check below never
            // touches a deleted window.
            QPointer<Tinstockadlg> e = qobject_cast<Tinstockadlg *>(w);
            // On failure QVERIFY returns from this callback only, and f is not called on a missing
            // editor.
            QVERIFY(e);
            f(*e);
            // An editor that f left open is rejected so its modal loop ends and the click that
            // opened it can return.
            if (e && e->isVisible())
                e->reject();
        },
        seen);
}

void TestPurchaseWindows::listShowsThePurchases()
{
    const qint64 sea = supplier(u"海鲜行"_s);
    purchase(u"牛肉"_s, u"3"_s, u"12.5"_s, u"10"_s, sea);
    purchase(u"啤酒"_s, u"2.5"_s, u"4"_s, u"10"_s);
    auto w = openList();
    QCOMPARE(w->objectName(), u"instockdlg"_s);
    QCOMPARE(w->windowTitle(), u"货品入库"_s);
    QVERIFY(w->windowState() & Qt::WindowMaximized);
    QCOMPARE(w->grid()->objectName(), u"dxDBGrid1"_s);
    QCOMPARE(w->band()->text(), u"物品入库清单"_s);
    // The supplier ID column is absent from this list because it is hidden, which the following
    // lines check directly.
    QCOMPARE(shownCaptions(*w->grid()),
             (QStringList{u"ID"_s, u"物品"_s, u"单位"_s, u"单价"_s, u"数量"_s, u"总金额"_s, u"已付金额"_s,
                          u"赊欠金额"_s, u"入库日期"_s, u"经手人"_s, u"物品类型"_s, u"库房"_s}));
    // The supplier's ID is in the rows (and their export), not on screen.
    const int supplierColumn = w->model()->fieldIndex(u"供货商ID"_s);
    QVERIFY(supplierColumn >= 0);
    QVERIFY(w->grid()->isColumnHidden(supplierColumn));
    // Row 0 is the purchase seeded first with the supplier, so the rows come in the order they
    // were stored.
    QCOMPARE(w->model()->value(0, u"供货商ID"_s).toLongLong(), sea);
    QCOMPARE(goodsOf(*w), (QStringList{u"牛肉"_s, u"啤酒"_s}));

    const std::pair<QString, QString> toolbar[]
        = {{u"ToolButton13"_s, u" 添加 "_s}, {u"ToolButton14"_s, u"支付余额"_s}, {u"ToolButton15"_s, u" 删除 "_s},
           {u"ToolButton1"_s, u" 刷新 "_s},  {u"ToolButton2"_s, u" 查询 "_s},    {u"ToolButton4"_s, u"第一条"_s},
           {u"ToolButton5"_s, u"上一条"_s},  {u"ToolButton6"_s, u"下一条"_s},    {u"ToolButton7"_s, u"末一条"_s},
           {u"ToolButton9"_s, u"Excel"_s},   {u"ToolButton10"_s, u" 打印 "_s},   {u"ToolButton12"_s, u" 退出 "_s}};
    int lastX = -1;
    // Besides the caption, each button must sit to the right of the one before it, which checks
    // the toolbar order.
    for (const auto &[name, caption] : toolbar) {
        QToolButton *b = tool(*w, name);
        QVERIFY2(b, qPrintable(name));
        QCOMPARE(b->text(), caption);
        QVERIFY2(b->x() > lastX, qPrintable(name)); // in this order
        lastX = b->x();
    }

    // Worked totals: 3 × 12.5 = 37.5 and 2.5 × 4 = 10 make 47.50; paid 10 + 10 = 20.00; owed 27.5
    // + 0 = 27.50; quantity 3 + 2.5 = 5.5.
    QCOMPARE(w->FooterCount->text(), u"总计:2"_s);
    QCOMPARE(w->FooterQuantity->text(), u"总量:5.5"_s);
    QCOMPARE(w->FooterAmount->text(), u"合计:47.50元"_s);
    QCOMPARE(w->FooterPaid->text(), u"合计:20.00元"_s);
    QCOMPARE(w->FooterOwed->text(), u"合计:27.50元"_s);
    // Each footer stands under its column.
    const QHeaderView *h = w->grid()->horizontalHeader();
    // Maps the left edge of the field's header section into window coordinates and requires the
    // footer to lie wholly within that section's width.
    const auto under = [&](QLabel *footer, const QString &field) {
        const int section = w->model()->fieldIndex(field);
        const int left = w->grid()->viewport()->mapTo(w.get(), QPoint(h->sectionViewportPosition(section), 0)).x();
        const int at = footer->mapTo(w.get(), QPoint(0, 0)).x();
        return at >= left && at + footer->width() <= left + h->sectionSize(section);
    };
    QVERIFY(under(w->FooterCount, u"ID"_s));
    QVERIFY(under(w->FooterQuantity, u"数量"_s));
    QVERIFY(under(w->FooterAmount, u"总金额"_s));
    QVERIFY(under(w->FooterPaid, u"已付金额"_s));
    QVERIFY(under(w->FooterOwed, u"赊欠金额"_s));
    // A footer whose preferred width exceeds its actual width would be clipped on screen.
    for (QLabel *footer : {w->FooterCount, w->FooterQuantity, w->FooterAmount, w->FooterPaid, w->FooterOwed})
        QVERIFY2(footer->sizeHint().width() <= footer->width(), qPrintable(footer->text())); // not clipped

    // Moves: "上一条" at the beginning disables "第一条", "下一条" at the end disables "末一条".
    QTest::mouseClick(tool(*w, u"ToolButton6"_s), Qt::LeftButton);
    // With two rows the list opens on row 0; ToolButton6 moves to row 1, the last, which disables
    // ToolButton7 and enables ToolButton4; ToolButton5 then returns to row 0 and reverses both.
    QVERIFY(!tool(*w, u"ToolButton7"_s)->isEnabled());
    QVERIFY(tool(*w, u"ToolButton4"_s)->isEnabled());
    QTest::mouseClick(tool(*w, u"ToolButton5"_s), Qt::LeftButton);
    QVERIFY(!tool(*w, u"ToolButton4"_s)->isEnabled());
    QVERIFY(tool(*w, u"ToolButton7"_s)->isEnabled());
    // Moving between rows raises no message at all.
    QCOMPARE(m_prompter.texts(), QStringList());
}

void TestPurchaseWindows::emptyListFooters()
{
    auto w = openList();
    // With no rows the count and quantity footers show plain 0, while the three money footers keep
    // two decimals.
    QCOMPARE(w->FooterCount->text(), u"总计:0"_s);
    QCOMPARE(w->FooterQuantity->text(), u"总量:0"_s);
    for (QLabel *footer : {w->FooterAmount, w->FooterPaid, w->FooterOwed})
        QCOMPARE(footer->text(), u"合计:0.00元"_s);
    // No current purchase means no supplier line under the grid.
    QCOMPARE(w->ListView1->topLevelItemCount(), 0);
}

void TestPurchaseWindows::reportOfThePurchases()
{
    purchase(u"牛肉"_s, u"3"_s, u"12.5"_s, u"10"_s, 0, QDate(2026, 3, 1), u"冷藏库"_s);
    auto w = openList();
    const ReportDocument r = w->report();
    QCOMPARE(r.definition().title, u"货品入库明细"_s);
    QStringList headings;
    for (const ReportColumn &c : r.definition().columns)
        headings << c.caption;
    // The report's columns differ from the grid's: no ID, a different order, and the warehouse
    // heading reads 存储库房 rather than 库房.
    QCOMPARE(headings,
             (QStringList{u"物品"_s, u"数量"_s, u"单价"_s, u"单位"_s, u"总金额"_s, u"入库日期"_s, u"已付金额"_s,
                          u"赊欠金额"_s, u"经手人"_s, u"物品类型"_s, u"存储库房"_s}));
    QCOMPARE(int(r.rows().size()), 1);
    // Money is printed with two decimals (12.50, 37.50, 10.00, 27.50 owed after paying 10 of
    // 37.5), the quantity as stored, and the warehouse given to purchase above.
    QCOMPARE(r.cells(r.rows().front()),
             (QStringList{u"牛肉"_s, u"3"_s, u"12.50"_s, u"公斤"_s, u"37.50"_s, u"2026-03-01"_s, u"10.00"_s, u"27.50"_s,
                          FirstHandler, u"肉类"_s, u"冷藏库"_s}));
    QCOMPARE(r.definition().pageFooter, u"第[PAGE#]页"_s);
    // footerText substitutes the page number given for the [PAGE#] placeholder in the footer
    // definition.
    QCOMPARE(r.footerText(2), u"第2页"_s);
    QVERIFY(r.definition().printTime);
}

void TestPurchaseWindows::supplierLineFollowsTheCurrentPurchase()
{
    // Inserted with its fields spelled out so the supplier line below can be compared with them;
    // the line shows the two phones before the email.
    const qint64 sea = SupplierStore(db()).insert(
        {u"海鲜行"_s, u"李经理"_s, u"li@haixian.cn"_s, u"0411-8888"_s, u"139"_s, u"海鲜"_s});
    const qint64 gone = supplier(u"关门店"_s);
    purchase(u"牛肉"_s, u"3"_s, u"12.5"_s, u"10"_s, sea);
    purchase(u"啤酒"_s, u"2"_s, u"4"_s, u"8"_s);
    purchase(u"羊肉"_s, u"1"_s, u"40"_s, u"40"_s, gone);
    // Removed after the purchase was stored, so 羊肉 keeps a supplier ID that no longer has a row.
    SupplierStore(db()).remove(gone);
    auto w = openList();
    QCOMPARE(w->ListView1->objectName(), u"ListView1"_s);
    QStringList headings;
    for (int c = 0; c < w->ListView1->columnCount(); ++c)
        headings << w->ListView1->headerItem()->text(c);
    QCOMPARE(headings,
             (QStringList{u"单位名"_s, u"联系人"_s, u"联系电话1"_s, u"联系电话2"_s, u"电子邮箱"_s, u"备注"_s}));
    // When there is not exactly one line it returns the count instead of texts, so a failed
    // comparison shows how many lines there were.
    const auto line = [&]() -> QStringList {
        if (w->ListView1->topLevelItemCount() != 1)
            return {QString::number(w->ListView1->topLevelItemCount()) + u" lines"_s};
        QStringList texts;
        for (int c = 0; c < w->ListView1->columnCount(); ++c)
            texts << w->ListView1->topLevelItem(0)->text(c);
        return texts;
    };
    QCOMPARE(line(), (QStringList{u"海鲜行"_s, u"李经理"_s, u"0411-8888"_s, u"139"_s, u"li@haixian.cn"_s, u"海鲜"_s}));
    // Row 1 is 啤酒, stored with supplier ID 0, which gives no line at all.
    QTest::mouseClick(tool(*w, u"ToolButton6"_s), Qt::LeftButton);
    QCOMPARE(w->ListView1->topLevelItemCount(), 0); // no supplier
    // The last row is 羊肉, whose supplier was removed: one line still appears, with all six texts
    // empty.
    QTest::mouseClick(tool(*w, u"ToolButton7"_s), Qt::LeftButton);
    QCOMPARE(line(), QStringList(6, QString())); // a supplier deleted since
    // A click on a row of the grid follows as well.
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const QRect first = w->grid()->visualRect(w->model()->index(0, w->model()->fieldIndex(u"物品"_s)));
    QTest::mouseClick(w->grid()->viewport(), Qt::LeftButton, {}, first.center());
    QCOMPARE(w->currentRow(), 0);
    QCOMPARE(line().front(), u"海鲜行"_s);
    // An empty list shows no supplier.
    db().exec(u"delete from 物品入库"_s);
    QTest::mouseClick(tool(*w, u"ToolButton1"_s), Qt::LeftButton);
    QCOMPARE(w->rowCount(), 0);
    QCOMPARE(w->ListView1->topLevelItemCount(), 0);
    QCOMPARE(m_prompter.texts(), QStringList());
}

void TestPurchaseWindows::amountFollowsQuantityAndPrice_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("unitPrice");
    QTest::addColumn<QString>("amount"); // 总 金 额
    QTest::addColumn<QString>("owed"); // 赊欠金额 and 当前支付
    // Edit5 shows the amount with two decimals while Edit8 and Edit9 drop trailing zeros: 3 × 12.5
    // gives 37.50 and 37.5.
    QTest::newRow("3 x 12.5") << u"3"_s << u"12.5"_s << u"37.50"_s << u"37.5"_s;
    QTest::newRow("whole") << u"2"_s << u"10"_s << u"20.00"_s << u"20"_s;
    // 0.5 × 3.33 = 1.665, which rounds up to 1.67 in both forms.
    QTest::newRow("rounded to cents") << u"0.5"_s << u"3.33"_s << u"1.67"_s << u"1.67"_s;
    QTest::newRow("zero price") << u"4"_s << u"0"_s << u"0.00"_s << u"0"_s;
    // Without both numbers there is no amount, and the owed and payment fields stay empty too.
    QTest::newRow("price missing") << u"3"_s << QString() << QString() << QString();
    QTest::newRow("quantity missing") << QString() << u"12.5"_s << QString() << QString();
    // A lone point is accepted as a key but is no number, so nothing is proposed.
    QTest::newRow("not a number") << u"."_s << u"12.5"_s << QString() << QString();
}

void TestPurchaseWindows::amountFollowsQuantityAndPrice()
{
    QFETCH(QString, quantity);
    QFETCH(QString, unitPrice);
    QFETCH(QString, amount);
    QFETCH(QString, owed);
    auto e = openEditor();
    // Edit7, which shows what was paid when a balance is paid, starts at 0 for a new purchase.
    QCOMPARE(e->Edit7->text(), u"0"_s);
    // keyClicks goes through the key filter one character at a time, so the amount is recomputed
    // after each key lands.
    QTest::keyClicks(e->Edit3, quantity);
    QTest::keyClicks(e->Edit4, unitPrice);
    QCOMPARE(e->Edit5->text(), amount);
    QCOMPARE(e->Edit8->text(), owed);
    QCOMPARE(e->Edit9->text(), owed);
    // An amount typed over the proposed one is owed and paid in full.
    e->Edit5->setText(u"50"_s);
    QCOMPARE(e->Edit8->text(), u"50"_s);
    QCOMPARE(e->Edit9->text(), u"50"_s);
    // An amount that is no number changes nothing.
    e->Edit5->setText(u"."_s);
    QCOMPARE(e->Edit8->text(), u"50"_s);
    QCOMPARE(m_prompter.texts(), QStringList());
}

void TestPurchaseWindows::amountNeverStaysStale_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("box"); // where the keys go, after 3 and the price
    QTest::addColumn<bool>("replace"); // the box emptied first
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("amount"); // 总 金 额 afterwards
    QTest::addColumn<QStringList>("told");
    // %1 names the field and %2 its lower bound; the amount and price must be at least 0, the
    // quantity above 0, and all below 10000000000.
    const QString bad = u"您输入的%1有误！%1应%2且小于10000000000，请您重新输入！"_s;
    // Quantity 3 plus nine zeros is 3000000000; × 12.5 = 37500000000, past the bound, so the
    // amount is emptied. One key earlier, 300000000 × 12.5 = 3750000000 was still in range, so
    // only one message is given.
    QTest::newRow("product beyond any amount") << u"12.5"_s << u"Edit3"_s << false << u"000000000"_s << QString()
                                               << QStringList{bad.arg(u"总金额"_s, u"不小于0"_s)};
    // Price 1 plus ten zeros reaches 10000000000 itself, which is not below the bound, so the
    // price message is given.
    QTest::newRow("price beyond any amount") << u"1"_s << u"Edit4"_s << false << u"0000000000"_s << QString()
                                             << QStringList{bad.arg(u"物品单价"_s, u"不小于0"_s)};
    // The quantity is emptied first and then typed as 10000000000, again exactly the bound.
    QTest::newRow("quantity beyond any amount") << u"0.5"_s << u"Edit3"_s << true << u"10000000000"_s << QString()
                                                << QStringList{bad.arg(u"入库数量"_s, u"大于0"_s)};
    // A quantity of only a point empties the amount without any message.
    QTest::newRow("not yet a number") << u"12.5"_s << u"Edit3"_s << true << u"."_s << QString() << QStringList{};
    // After the out-of-range key, Backspace brings the quantity back to 300000000, and 300000000 ×
    // 12.5 = 3750000000.00 is shown again; only the earlier message is recorded.
    QTest::newRow("back in range") << u"12.5"_s << u"Edit3"_s << false << u"000000000\b"_s << u"3750000000.00"_s
                                   << QStringList{bad.arg(u"总金额"_s, u"不小于0"_s)};
}

void TestPurchaseWindows::amountNeverStaysStale()
{
    QFETCH(QString, price);
    QFETCH(QString, box);
    QFETCH(bool, replace);
    QFETCH(QString, keys);
    QFETCH(QString, amount);
    QFETCH(QStringList, told);
    auto e = openEditor();
    QTest::keyClicks(e->Edit3, u"3"_s);
    QTest::keyClicks(e->Edit4, price);
    QVERIFY(!e->Edit5->text().isEmpty());
    // The box is looked up by the object name from the data row.
    QLineEdit *typed = e->findChild<QLineEdit *>(box);
    QVERIFY(typed);
    if (replace) {
        // Selecting all and pressing Backspace empties the box through a key, so the following
        // keys are typed into an empty field.
        typed->selectAll();
        QTest::keyClick(typed, Qt::Key_Backspace);
    }
    // A backspace character in the data stands for pressing the Backspace key.
    for (const QChar c : keys) {
        if (c == u'\b')
            QTest::keyClick(typed, Qt::Key_Backspace);
        else
            QTest::keyClicks(typed, QString(c));
    }
    QCOMPARE(e->Edit5->text(), amount);
    QCOMPARE(m_prompter.texts(), told);
}

void TestPurchaseWindows::paymentIsCheckedAsTyped_data()
{
    QTest::addColumn<QString>("typed"); // into 当前支付, over 37.5 owed
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<bool>("selected");
    // Any payment up to the 37.5 owed is kept as typed without a message.
    QTest::newRow("less") << u"10"_s << u"10"_s << QStringList() << false << false;
    QTest::newRow("all of it") << u"37.5"_s << u"37.5"_s << QStringList() << false << false;
    QTest::newRow("nothing now") << u"0"_s << u"0"_s << QStringList() << false << false;
    // Anything above the 37.5 owed, even by a cent, is put back to 37.5 with a warning, and Edit9
    // keeps the focus with its text selected for retyping.
    QTest::newRow("more than owed") << u"40"_s << u"37.5"_s << QStringList{TooMuch} << true << true;
    QTest::newRow("a cent too much") << u"37.51"_s << u"37.5"_s << QStringList{TooMuch} << true << true;
    // A text that is no number is put back to 37.5 without a message and keeps the focus,
    // unselected.
    QTest::newRow("not a number") << u"."_s << u"37.5"_s << QStringList() << true << false;
    QTest::newRow("two points") << u"1.2.3"_s << u"37.5"_s << QStringList() << true << false;
    // An emptied payment stays empty and says nothing.
    QTest::newRow("emptied") << QString() << QString() << QStringList() << false << false;
}

void TestPurchaseWindows::paymentIsCheckedAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QStringList, told);
    QFETCH(bool, focused);
    QFETCH(bool, selected);
    auto e = openEditor();
    fill(*e, Typed{});
    QCOMPARE(e->Edit5->text(), u"37.50"_s);
    QCOMPARE(e->Edit8->text(), u"37.5"_s);
    QCOMPARE(e->Edit9->text(), u"37.5"_s);
    // The focus is moved away first, so a focused Edit9 afterwards can only have been put there by
    // the editor.
    e->Edit1->setFocus();
    e->Edit9->setText(typed);
    QCOMPARE(e->Edit9->text(), shown);
    QCOMPARE(m_prompter.texts(), told);
    // Only a refused payment gives a message, and it must carry the warning icon.
    if (!told.isEmpty())
        QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Warning);
    QCOMPARE(hasFocus(u"Edit9"_s), focused);
    QCOMPARE(e->Edit9->selectedText(), selected ? shown : QString());
    QCOMPARE(e->Edit8->text(), u"37.5"_s); // what is owed stays
}

void TestPurchaseWindows::numberFieldsTakeOnlyNumberKeys()
{
    auto e = openEditor();
    // Each of these fields turns the keys 1a-2.5x into 12.5: letters and the minus sign are
    // dropped.
    for (QLineEdit *number : {e->Edit3, e->Edit4, e->Edit5, e->Edit9}) {
        number->clear();
        QTest::keyClicks(number, u"1a-2.5x"_s);
        QCOMPARE(number->text(), u"12.5"_s);
    }
    // With nothing owed yet a payment is no number to compare: it goes back to the empty amount owed.
    e->ClearFields();
    QTest::keyClicks(e->Edit9, u"5"_s);
    QCOMPARE(e->Edit9->text(), QString());
    QCOMPARE(m_prompter.texts(), QStringList());
    // A text field takes any key.
    QTest::keyClicks(e->Edit1, u"a-1"_s);
    QCOMPARE(e->Edit1->text(), u"a-1"_s);
}

void TestPurchaseWindows::requiredFieldsInOrder_data()
{
    QTest::addColumn<QStringList>("emptied");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focused");
    // The fields in the order the editor checks them on save; messages lists the text for each at
    // the same index.
    const QStringList all{u"Edit1"_s, u"ComboBox1"_s, u"ComboBox4"_s, u"ComboBox2"_s,  u"ComboBox3"_s,
                          u"Edit3"_s, u"Edit4"_s,     u"Edit5"_s,     u"dxDateEdit1"_s};
    const QStringList messages{
        u"请您填写入库物品！"_s, u"请您填写物品类型！"_s, u"请您填写经手人！"_s,   u"请您选择存储库房！"_s,
        u"请您选择单位！"_s,     u"请您填写入库数量！"_s, u"请您填写物品单价！"_s, u"请您填写入库物品总价值金额！"_s,
        u"请您填写入库日期！"_s};
    // Each field empty with every later one empty too: its message comes first.
    for (int i = 0; i < all.size(); ++i)
        QTest::newRow(qPrintable(all[i])) << all.mid(i) << messages[i] << all[i];
    // The blanks rows fill a single field with two spaces instead, so whitespace alone must count
    // as empty for goods and handler.
    QTest::newRow("goods of blanks") << QStringList{u"Edit1"_s} << messages[0] << all[0];
    QTest::newRow("handler of blanks") << QStringList{u"ComboBox4"_s} << messages[2] << all[2];
}

void TestPurchaseWindows::requiredFieldsInOrder()
{
    QFETCH(QStringList, emptied);
    QFETCH(QString, message);
    QFETCH(QString, focused);
    // The blanks rows are recognised by their data tag rather than by a column of their own.
    const bool blanks = QString::fromUtf8(QTest::currentDataTag()).contains(u"blanks"_s);
    auto e = openEditor();
    fill(*e, Typed{});
    const QStringList before = stored();
    for (const QString &n : emptied) {
        // Combo boxes and date entries are emptied their own way; any other name is taken to be a
        // line edit.
        if (auto *c = e->findChild<QComboBox *>(n))
            c->setEditText(blanks ? u"  "_s : QString());
        else if (auto *d = e->findChild<QDateEdit *>(n))
            DateEntry::setDate(d, {});
        else
            e->findChild<QLineEdit *>(n)->setText(blanks ? u"  "_s : QString());
    }
    e->BitBtn1->setFocus();
    QTest::mouseClick(e->BitBtn2, Qt::LeftButton);
    // Only the first missing field is reported, once, and with the information icon.
    QCOMPARE(m_prompter.texts(), QStringList{message});
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Information);
    // On failure the message names the widget that does hold the focus, or none.
    QVERIFY2(hasFocus(focused),
             qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : u"none"_s));
    QVERIFY(e->BitBtn2->isEnabled());
    // A refused save leaves the save button enabled and both tables exactly as before.
    QCOMPARE(stored(), before);
}

void TestPurchaseWindows::supplierQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saved");
    // Yes saves without a supplier; No and closing the box both go back to the supplier field
    // without saving.
    QTest::newRow("yes: without a supplier") << int(Prompter::Yes) << true;
    QTest::newRow("no: back to the supplier") << int(Prompter::No) << false;
    QTest::newRow("closed") << int(Prompter::Cancel) << false;
}

void TestPurchaseWindows::supplierQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, saved);
    auto e = openEditor();
    fill(*e, Typed{});
    // A supplier picked before and then given up is not stored.
    e->SupplierId = supplier(u"海鲜行"_s);
    const QStringList before = stored();
    m_prompter.answer(Prompter::Button(answer));
    QTest::mouseClick(e->BitBtn2, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{SupplierQuestion});
    const Prompter::Message &q = m_prompter.messages().front();
    // The question offers only Yes and No, with No as the default.
    QCOMPARE(q.buttons, Prompter::Yes | Prompter::No);
    QCOMPARE(q.defaultButton, Prompter::No);
    // After a save the next-purchase button is enabled and save disabled; when the save is refused
    // it is the reverse.
    QCOMPARE(e->BitBtn1->isEnabled(), saved);
    QCOMPARE(e->BitBtn2->isEnabled(), !saved);
    if (!saved) {
        QVERIFY(hasFocus(u"Edit6"_s));
        QCOMPARE(stored(), before);
        return;
    }
    const auto rows = db().rows(u"select 供货商ID, 物品 from 物品入库"_s);
    QCOMPARE(int(rows.size()), 1);
    QCOMPARE(rows.front().value(0).toLongLong(), 0);
    // A single purchase also creates a single stock row.
    QCOMPARE(db().scalar(u"select count(*) from 库存表"_s).toInt(), 1);
}

void TestPurchaseWindows::newPurchaseFromTheList()
{
    const qint64 sea = supplier(u"海鲜行"_s);
    auto w = openList();
    bool seen = false;
    qint64 purchaseId = 0;
    // The callback is registered before the click on ToolButton13 that opens the editor as a modal
    // dialog.
    onEditor(
        [&](Tinstockadlg &e) {
            QCOMPARE(e.objectName(), u"instockadlg"_s);
            QCOMPARE(e.windowTitle(), u"货品入库"_s);
            QCOMPARE(e.GroupBox1->title(), u"基本信息"_s);
            // An empty Mode and supplier ID 0 mark a new purchase, with the next-purchase button
            // visible but off until a save.
            QVERIFY(e.Mode.isEmpty());
            QCOMPARE(e.SupplierId, 0);
            QVERIFY(e.BitBtn1->isVisible());
            QVERIFY(!e.BitBtn1->isEnabled());
            QVERIFY(e.BitBtn2->isEnabled());
            QVERIFY(e.BitBtn2->isDefault());
            QCOMPARE(e.BitBtn1->text(), u"下一条"_s);
            QCOMPARE(e.BitBtn2->text(), u"保存"_s);
            QCOMPARE(e.BitBtn3->text(), u"退出"_s);
            QCOMPARE(e.Edit7->text(), u"0"_s);
            QVERIFY(e.Edit6->isReadOnly() && e.Edit7->isReadOnly() && e.Edit8->isReadOnly());
            QVERIFY(DateEntry::isEmpty(e.dxDateEdit1));
            QVERIFY(hasFocus(u"Edit1"_s));
            const auto items = [](QComboBox *c) {
                QStringList out;
                for (int i = 0; i < c->count(); ++i)
                    out << c->itemText(i);
                return out;
            };
            QCOMPARE(items(e.ComboBox1), (QStringList{u"肉类"_s, u"酒水"_s}));
            QCOMPARE(items(e.ComboBox2), (QStringList{u"一号库"_s, u"冷藏库"_s}));
            QCOMPARE(items(e.ComboBox3), (QStringList{u"公斤"_s, u"箱"_s}));
            // Handlers by name, not by the order init inserted them.
            QCOMPARE(items(e.ComboBox4), (QStringList{FirstHandler, SecondHandler}));
            for (QComboBox *c : {e.ComboBox1, e.ComboBox2, e.ComboBox3, e.ComboBox4}) {
                QVERIFY(c->isEditable());
                QVERIFY(c->currentText().isEmpty());
            }

            // The goods name is padded with spaces here; the stored record below holds it trimmed.
            fill(e, Typed{u" 牛肉 "_s});
            e.Edit6->setText(u"海鲜行"_s);
            e.SupplierId = sea;
            // Paying 10 of 37.5 leaves 27.5 owed, checked in the stored record and in the list's
            // footer.
            e.Edit9->setText(u"10"_s); // part on credit
            QTest::mouseClick(e.BitBtn2, Qt::LeftButton);
            QCOMPARE(m_prompter.texts(), QStringList());
            // After the save the editor stays open with next-purchase enabled and save disabled,
            // and the list behind it has already reloaded.
            QVERIFY(e.isVisible());
            QVERIFY(e.BitBtn1->isEnabled());
            QVERIFY(!e.BitBtn2->isEnabled());
            QCOMPARE(w->rowCount(), 1); // the list reloaded behind the editor
            // The reloaded list's current row is the new purchase, so its ID is read from there.
            purchaseId = w->currentValue(u"ID"_s).toLongLong();

            // "下一条": everything empty again for the next purchase.
            QTest::mouseClick(e.BitBtn1, Qt::LeftButton);
            for (QLineEdit *f : {e.Edit1, e.Edit3, e.Edit4, e.Edit5, e.Edit6, e.Edit8, e.Edit9})
                QVERIFY2(f->text().isEmpty(), qPrintable(f->objectName()));
            for (QComboBox *c : {e.ComboBox1, e.ComboBox2, e.ComboBox3, e.ComboBox4})
                QVERIFY(c->currentText().isEmpty());
            QCOMPARE(e.Edit7->text(), u"0"_s);
            QCOMPARE(e.SupplierId, 0);
            QVERIFY(DateEntry::isEmpty(e.dxDateEdit1));
            QVERIFY(!e.BitBtn1->isEnabled());
            QVERIFY(e.BitBtn2->isEnabled());
            // BitBtn3 closes the editor itself, so onEditor has nothing left to reject.
            QTest::mouseClick(e.BitBtn3, Qt::LeftButton);
            QVERIFY(!e.isVisible());
        },
        &seen);
    QTest::mouseClick(tool(*w, u"ToolButton13"_s), Qt::LeftButton);
    QVERIFY(seen);

    const QSqlRecord p = PurchaseStore(db()).find(purchaseId);
    QCOMPARE(p.value(u"物品"_s).toString(), u"牛肉"_s);
    QCOMPARE(p.value(u"物品类型"_s).toString(), u"肉类"_s);
    QCOMPARE(p.value(u"库房"_s).toString(), u"一号库"_s);
    QCOMPARE(p.value(u"单位"_s).toString(), u"公斤"_s);
    QCOMPARE(p.value(u"经手人"_s).toString(), FirstHandler);
    QCOMPARE(p.value(u"数量"_s).toDouble(), 3.0);
    QCOMPARE(Money::fromVariant(p.value(u"单价"_s)), *Money::parse(u"12.5"_s));
    QCOMPARE(Money::fromVariant(p.value(u"总金额"_s)), *Money::parse(u"37.5"_s));
    QCOMPARE(Money::fromVariant(p.value(u"已付金额"_s)), Money::fromYuan(10));
    QCOMPARE(Money::fromVariant(p.value(u"赊欠金额"_s)), *Money::parse(u"27.5"_s));
    QCOMPARE(p.value(u"供货商ID"_s).toLongLong(), sea);
    QCOMPARE(p.value(u"入库日期"_s).toDate(), QDate(2026, 3, 5));

    // The stock row is keyed by goods, unit and warehouse; the first purchase sets its type,
    // quantity, cost, value and date and records which purchase it came from.
    const auto found = StockLedger(db()).findRow(StockKey::ofPurchase(u"牛肉"_s, u"公斤"_s, u"一号库"_s));
    QVERIFY(found);
    const StockRow r = *found;
    QCOMPARE(r.goodsType, u"肉类"_s);
    QCOMPARE(r.quantity, 3.0);
    QCOMPARE(r.unitCost, *Money::parse(u"12.5"_s));
    QCOMPARE(r.value, *Money::parse(u"37.5"_s));
    QCOMPARE(r.inDate, QDate(2026, 3, 5));
    QCOMPARE(r.purchaseId, purchaseId);
    QCOMPARE(r.shortCode, u"NR"_s);
    QCOMPARE(w->FooterOwed->text(), u"合计:27.50元"_s);
}

void TestPurchaseWindows::secondPurchaseAveragesTheCost()
{
    auto e = openEditor();
    // 3 × 13.5 = 40.5 for the first purchase into this stock row.
    fill(*e, Typed{u"牛肉"_s, u"肉类"_s, u"一号库"_s, u"公斤"_s, FirstHandler, u"3"_s, u"13.5"_s});
    // No supplier is given, so each save first asks SupplierQuestion; the queued Yes goes on
    // without one.
    m_prompter.answer(Prompter::Yes);
    QTest::mouseClick(e->BitBtn2, Qt::LeftButton);
    // BitBtn1 empties the editor for the next purchase after a save.
    QTest::mouseClick(e->BitBtn1, Qt::LeftButton);
    fill(*e, Typed{u"牛肉"_s, u"肉类"_s, u"一号库"_s, u"公斤"_s, FirstHandler, u"2"_s, u"15"_s, QDate(2026, 3, 9)});
    // 2 × 15 = 30.00 proposed for the second purchase.
    QCOMPARE(e->Edit5->text(), u"30.00"_s);
    m_prompter.answer(Prompter::Yes);
    QTest::mouseClick(e->BitBtn2, Qt::LeftButton);
    // In another warehouse: a row of its own.
    QTest::mouseClick(e->BitBtn1, Qt::LeftButton);
    fill(*e, Typed{u"牛肉"_s, u"肉类"_s, u"冷藏库"_s, u"公斤"_s, FirstHandler, u"1"_s, u"20"_s});
    m_prompter.answer(Prompter::Yes);
    QTest::mouseClick(e->BitBtn2, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList(3, SupplierQuestion));
    // Same goods, unit and warehouse, so the row adds up: 3 + 2 = 5, 40.5 + 30 = 70.5, and the
    // unit cost becomes 70.5 / 5 = 14.10, with the later purchase's date.
    const auto found = StockLedger(db()).findRow(StockKey::ofPurchase(u"牛肉"_s, u"公斤"_s, u"一号库"_s));
    QVERIFY(found);
    const StockRow r = *found;
    QCOMPARE(r.quantity, 5.0);
    QCOMPARE(r.value, *Money::parse(u"70.5"_s));
    QCOMPARE(r.unitCost, *Money::parse(u"14.10"_s));
    QCOMPARE(r.inDate, QDate(2026, 3, 9));
    // The 冷藏库 purchase has a stock row of its own: two stock rows for three purchases.
    QCOMPARE(db().scalar(u"select count(*) from 库存表"_s).toInt(), 2);
    QCOMPARE(db().scalar(u"select count(*) from 物品入库"_s).toInt(), 3);
}

void TestPurchaseWindows::refusedWarehouseWritesNothing()
{
    auto e = openEditor();
    // The warehouse is padded and not among those seeded, so the save is refused after the
    // supplier question and the focus goes to ComboBox2.
    fill(*e, Typed{u"牛肉"_s, u"肉类"_s, u" 三号库 "_s});
    const QStringList before = stored();
    m_prompter.answer(Prompter::Yes);
    QTest::mouseClick(e->BitBtn2, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), (QStringList{SupplierQuestion, u"您选择的库房不存在，请您重新选择！"_s}));
    QVERIFY(hasFocus(u"ComboBox2"_s));
    QVERIFY(e->BitBtn2->isEnabled());
    QVERIFY(!e->BitBtn1->isEnabled());
    QCOMPARE(stored(), before);
    // The front desk is a warehouse of its own.
    e->ComboBox2->setEditText(u"前台"_s);
    m_prompter.clear();
    m_prompter.answer(Prompter::Yes);
    QTest::mouseClick(e->BitBtn2, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{SupplierQuestion});
    QVERIFY(StockLedger(db()).findRow(StockKey::ofPurchase(u"牛肉"_s, u"公斤"_s, u"前台"_s)));
}

void TestPurchaseWindows::failedSaveWritesNothing_data()
{
    QTest::addColumn<bool>("paying");
    QTest::newRow("new purchase") << false;
    QTest::newRow("balance payment") << true;
}

void TestPurchaseWindows::failedSaveWritesNothing()
{
    QFETCH(bool, paying);
    const qint64 sea = supplier(u"海鲜行"_s);
    std::unique_ptr<Tinstockadlg> e;
    if (paying) {
        const qint64 id = purchase(u"牛肉"_s, u"3"_s, u"12.5"_s, u"10"_s, sea);
        // A stored purchase loaded into the editor puts it into balance mode; the date must then
        // be given, so it is set before the first save.
        e = std::make_unique<Tinstockadlg>(m_win->services(), nullptr);
        e->load(PurchaseStore(db()).find(id));
        WindowTesting::showAndWait(e.get());
        DateEntry::setDate(e->dxDateEdit1, QDate(2026, 4, 2));
    } else {
        e = openEditor();
        fill(*e, Typed{});
        // A supplier is named and set, so no supplier question interrupts the failing saves.
        e->Edit6->setText(u"海鲜行"_s);
        e->SupplierId = sea;
    }
    const QStringList before = stored();
    // Kept to check that a failed save does not change the offered payment.
    const QString payment = e->Edit9->text();
    m_prompter.clear();
    // Each statement of the save fails in turn; the save that finally gets through stores it all.
    int failures = 0;
    // Statement n of the save fails on each pass; the save gets through once n is past its last
    // statement, and that pass ends the loop.
    for (int n = 1; n < 60; ++n) {
        programDb().failAtStatement(n);
        QTest::mouseClick(e->BitBtn2, Qt::LeftButton);
        // Reset right after the click, so stored() and later statements are not failed too.
        programDb().failAtStatement(0);
        if (m_prompter.texts() != QStringList{SaveFailed})
            break;
        ++failures;
        QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Error);
        // A failed save leaves no transaction open and no rows written.
        QCOMPARE(programDb().transactionDepth(), 0);
        QCOMPARE(stored(), before);
        // The editor stays as it was, ready to try again.
        QVERIFY(e->isVisible());
        QVERIFY(e->BitBtn2->isEnabled());
        QCOMPARE(e->Edit9->text(), payment);
        QCOMPARE(e->Edit6->text(), u"海鲜行"_s);
        m_prompter.clear();
    }
    // At least two failures show that the save runs more than one statement and that all of them
    // are rolled back together.
    QVERIFY(failures >= 2);
    // A balance payment reports Modified and closes; a new purchase says nothing and stays open
    // with save disabled.
    QCOMPARE(m_prompter.texts(), paying ? QStringList{Modified} : QStringList());
    QVERIFY(stored() != before);
    if (paying) {
        QVERIFY(!e->isVisible());
        // The whole 27.5 owed was offered and paid, so owed becomes 0.
        QCOMPARE(db().scalar(u"select count(*) from 物品入库 where 赊欠金额 = 0"_s).toInt(), 1);
    } else {
        QVERIFY(!e->BitBtn2->isEnabled());
        QCOMPARE(db().scalar(u"select count(*) from 物品入库"_s).toInt(), 1);
        QCOMPARE(db().scalar(u"select count(*) from 库存表"_s).toInt(), 1);
    }
}

void TestPurchaseWindows::payTheBalanceFromTheList()
{
    const qint64 sea = supplier(u"海鲜行"_s);
    purchase(u"啤酒"_s, u"1"_s, u"5"_s, u"5"_s);
    const qint64 id = purchase(u"牛肉"_s, u"3"_s, u"12.5"_s, u"10"_s, sea, QDate(2026, 3, 1));
    auto w = openList();
    // Row 1 is 牛肉, the purchase with a balance.
    w->grid()->moveTo(1);
    // Another workstation changed the handler after the list was read: the editor starts from the
    // purchase as stored.
    db().exec(u"update 物品入库 set 经手人 = ? where ID = ?"_s, {SecondHandler, id});
    // Paying a balance must leave the stock table as it was.
    const QString stockBefore = TestData::tableSnapshot(db(), {u"库存表"_s}).join(u'\n');
    bool seen = false;
    onEditor(
        [&](Tinstockadlg &e) {
            QCOMPARE(e.Mode, u"edit"_s);
            QCOMPARE(e.SupplierId, sea);
            QVERIFY(e.BitBtn1->isHidden());
            QCOMPARE(e.BitBtn3->text(), u"取消"_s);
            QVERIFY(e.BitBtn2->isEnabled());
            QCOMPARE(e.Edit1->text(), u"牛肉"_s);
            QCOMPARE(e.ComboBox1->currentText(), u"肉类"_s);
            QCOMPARE(e.ComboBox2->currentText(), u"一号库"_s);
            QCOMPARE(e.ComboBox3->currentText(), u"公斤"_s);
            QCOMPARE(e.ComboBox4->currentText(), SecondHandler);
            const QStringList figures{e.Edit3->text(), e.Edit4->text(), e.Edit5->text(),
                                      e.Edit7->text(), e.Edit8->text(), e.Edit9->text()};
            // Quantity 3, price 12.5, amount 37.5, paid 10, owed 37.5 − 10 = 27.5 and the full
            // 27.5 offered; in this mode the amount has no trailing zero.
            QCOMPARE(figures, (QStringList{u"3"_s, u"12.5"_s, u"37.5"_s, u"10"_s, u"27.5"_s, u"27.5"_s}));
            QCOMPARE(e.Edit6->text(), u"海鲜行"_s);
            // The date starts empty in balance mode, and the focus on the payment.
            QVERIFY(DateEntry::isEmpty(e.dxDateEdit1));
            QVERIFY(hasFocus(u"Edit9"_s));
            // The date must be given.
            QTest::mouseClick(e.BitBtn2, Qt::LeftButton);
            QCOMPARE(m_prompter.texts(), QStringList{u"请您填写入库日期！"_s});
            QVERIFY(hasFocus(u"dxDateEdit1"_s));
            m_prompter.clear();
            DateEntry::setDate(e.dxDateEdit1, QDate(2026, 4, 2));
            QTest::mouseClick(e.BitBtn2, Qt::LeftButton);
            QVERIFY(!e.isVisible());
        },
        &seen);
    QTest::mouseClick(tool(*w, u"ToolButton14"_s), Qt::LeftButton);
    QVERIFY(seen);
    QCOMPARE(m_prompter.texts(), QStringList{Modified});
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Information);
    const QSqlRecord p = PurchaseStore(db()).find(id);
    // 10 + 27.5 = 37.5 paid, nothing owed, the new date stored, and the handler changed by the
    // other workstation kept.
    QCOMPARE(Money::fromVariant(p.value(u"已付金额"_s)), *Money::parse(u"37.5"_s));
    QCOMPARE(Money::fromVariant(p.value(u"赊欠金额"_s)), Money());
    QCOMPARE(p.value(u"入库日期"_s).toDate(), QDate(2026, 4, 2));
    QCOMPARE(p.value(u"经手人"_s).toString(), SecondHandler);
    QCOMPARE(p.value(u"供货商ID"_s).toLongLong(), sea);
    QCOMPARE(TestData::tableSnapshot(db(), {u"库存表"_s}).join(u'\n'), stockBefore);
    // The list reloaded, on the purchase paid.
    QCOMPARE(w->currentRow(), 1);
    QCOMPARE(Money::fromVariant(w->currentValue(u"赊欠金额"_s)), Money());
    QCOMPARE(w->FooterOwed->text(), u"合计:0.00元"_s);
    // Paid off, it owes nothing any more.
    m_prompter.clear();
    QTest::mouseClick(tool(*w, u"ToolButton14"_s), Qt::LeftButton);
    // With nothing owed, 支付余额 warns with NoBalance instead of opening the editor.
    QCOMPARE(m_prompter.texts(), QStringList{NoBalance});
}

// "当前支付" opens holding what is owed (80); a click into it or Tab into it and 50 typed pays 50.
void TestPurchaseWindows::balancePaymentIsReplacedByTyping_data()
{
    QTest::addColumn<QString>("route");
    QTest::newRow("click") << u"click"_s;
    QTest::newRow("tab") << u"tab"_s;
}

void TestPurchaseWindows::balancePaymentIsReplacedByTyping()
{
    QFETCH(QString, route);
    // 8 × 12.5 = 100 with 20 paid, so 80 is owed and offered.
    const qint64 id = purchase(u"牛肉"_s, u"8"_s, u"12.5"_s, u"20"_s, supplier(u"海鲜行"_s));
    auto w = openList();
    bool seen = false;
    onEditor(
        [&](Tinstockadlg &e) {
            QCOMPARE(e.Edit8->text(), u"80"_s);
            QCOMPARE(e.Edit9->text(), u"80"_s);
            if (route == u"tab"_s)
                WindowTesting::tabInto(e.Edit9);
            else
                WindowTesting::clickInto(e.Edit9);
            // The typed keys replace the offered 80 rather than being added to it, which would
            // have read 8050.
            QTest::keyClicks(e.Edit9, u"50"_s);
            QCOMPARE(e.Edit9->text(), u"50"_s);
            QCOMPARE(m_prompter.texts(), QStringList());
            DateEntry::setDate(e.dxDateEdit1, QDate(2026, 4, 2));
            QTest::mouseClick(e.BitBtn2, Qt::LeftButton);
            QVERIFY(!e.isVisible());
        },
        &seen);
    QTest::mouseClick(tool(*w, u"ToolButton14"_s), Qt::LeftButton);
    QVERIFY(seen);
    QCOMPARE(m_prompter.texts(), QStringList{Modified});
    const QSqlRecord p = PurchaseStore(db()).find(id);
    // 20 + 50 = 70 paid and 100 − 70 = 30 owed.
    QCOMPARE(Money::fromVariant(p.value(u"已付金额"_s)), Money::fromYuan(70));
    QCOMPARE(Money::fromVariant(p.value(u"赊欠金额"_s)), Money::fromYuan(30));
}

void TestPurchaseWindows::balanceModeLocksWhatWasBought()
{
    const qint64 sea = supplier(u"海鲜行"_s);
    const qint64 other = supplier(u"蔬菜行"_s, u"王"_s);
    // Nothing paid yet, so the whole 37.5 is owed and offered.
    const qint64 id = purchase(u"牛肉"_s, u"3"_s, u"12.5"_s, u"0"_s, sea);
    auto w = openList();
    // The grid must be exposed before a cell can be double-clicked below.
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    bool seen = false;
    onEditor(
        [&](Tinstockadlg &e) {
            QCOMPARE(e.Mode, u"edit"_s);
            // Everything except the payment is read-only in balance mode.
            for (QLineEdit *f : {e.Edit1, e.Edit3, e.Edit4, e.Edit5, e.Edit6, e.Edit7, e.Edit8})
                QVERIFY2(f->isReadOnly(), qPrintable(f->objectName()));
            // What was bought, where and in which unit stays as the stock received it.
            for (QWidget *f : std::initializer_list<QWidget *>{e.ComboBox1, e.ComboBox2, e.ComboBox3, e.SpeedButton1})
                QVERIFY2(!f->isEnabled(), qPrintable(f->objectName()));
            QVERIFY(!e.Edit9->isReadOnly());
            for (QWidget *f : std::initializer_list<QWidget *>{e.ComboBox4, e.dxDateEdit1, e.SpeedButton2, e.Edit9})
                QVERIFY2(f->isEnabled(), qPrintable(f->objectName()));
            // Typing into the locked figures changes nothing.
            e.Edit3->setFocus();
            // A key typed into the read-only quantity changes neither it nor the offered payment.
            QTest::keyClicks(e.Edit3, u"9"_s);
            QCOMPARE(e.Edit3->text(), u"3"_s);
            QCOMPARE(e.Edit9->text(), u"37.5"_s);
            // The handler and the supplier may change with the payment.
            e.ComboBox4->setEditText(SecondHandler);
            // Nested handler for the supplier picker opened by SpeedButton2: it filters by 蔬菜 and
            // accepts the first match.
            WindowTesting::onModal(this, [&](QWidget *picker) {
                auto *p = qobject_cast<Tsupplyerdlg *>(picker);
                QVERIFY(p);
                WindowTesting::typeText(p->Edit1, u"蔬菜"_s);
                QTest::mouseClick(p->BitBtn1, Qt::LeftButton);
            });
            QTest::mouseClick(e.SpeedButton2, Qt::LeftButton);
            QCOMPARE(e.Edit6->text(), u"蔬菜行"_s);
            QCOMPARE(e.SupplierId, other);
            // Paying 7.5 of 37.5 leaves 30 owed.
            e.Edit9->setText(u"7.5"_s);
            DateEntry::setDate(e.dxDateEdit1, QDate(2026, 4, 2));
            QTest::mouseClick(e.BitBtn2, Qt::LeftButton);
        },
        &seen);
    // A double click on the grid pays the balance as well.
    const QRect cell = w->grid()->visualRect(w->model()->index(0, w->model()->fieldIndex(u"物品"_s)));
    // A double click on a row opens the same balance editor as ToolButton14.
    WindowTesting::doubleClick(w->grid()->viewport(), cell.center());
    QVERIFY(seen);
    QCOMPARE(m_prompter.texts(), QStringList{Modified});
    const QSqlRecord p = PurchaseStore(db()).find(id);
    QCOMPARE(Money::fromVariant(p.value(u"已付金额"_s)), *Money::parse(u"7.5"_s));
    QCOMPARE(Money::fromVariant(p.value(u"赊欠金额"_s)), Money::fromYuan(30));
    QCOMPARE(p.value(u"经手人"_s).toString(), SecondHandler);
    // The handler and supplier changed with the payment; goods and quantity are as first stored.
    QCOMPARE(p.value(u"供货商ID"_s).toLongLong(), other);
    QCOMPARE(p.value(u"物品"_s).toString(), u"牛肉"_s);
    QCOMPARE(p.value(u"数量"_s).toDouble(), 3.0);
}

void TestPurchaseWindows::typedDateIsSaved_data()
{
    QTest::addColumn<bool>("balance");
    QTest::newRow("new purchase") << false;
    QTest::newRow("balance payment") << true;
}

void TestPurchaseWindows::typedDateIsSaved()
{
    QFETCH(bool, balance);
    // Today is taken from the services' clock, which the calendar check below compares against.
    const QDate today = m_win->services().clock.today();
    // The empty date's calendar opens at today; the date itself is typed as it is written.
    const auto typeTheDate = [&](Tinstockadlg &e) {
        QVERIFY(DateEntry::isEmpty(e.dxDateEdit1));
        // Opening the calendar of an empty date shows today and its month, and closing it with
        // Escape leaves the date still empty.
        QCalendarWidget *calendar = WindowTesting::openCalendar(e.dxDateEdit1);
        QVERIFY(calendar);
        QCOMPARE(calendar->selectedDate(), today);
        QCOMPARE(QDate(calendar->yearShown(), calendar->monthShown(), 1), QDate(today.year(), today.month(), 1));
        QTest::keyClick(calendar->findChild<QTableView *>(), Qt::Key_Escape);
        QVERIFY(DateEntry::isEmpty(e.dxDateEdit1));
        // The date is typed as text in year-month-day form and shown back the same way.
        WindowTesting::typeDate(e.dxDateEdit1, u"2026-12-17"_s);
        QCOMPARE(e.dxDateEdit1->text(), u"2026-12-17"_s);
        QTest::mouseClick(e.BitBtn2, Qt::LeftButton);
    };
    const qint64 sea = supplier(u"海鲜行"_s);
    qint64 id = 0;
    if (balance) {
        id = purchase(u"牛肉"_s, u"3"_s, u"12.5"_s, u"10"_s, sea);
        auto w = openList();
        bool seen = false;
        onEditor(
            [&](Tinstockadlg &e) {
                typeTheDate(e);
                QVERIFY(!e.isVisible());
            },
            &seen);
        QTest::mouseClick(tool(*w, u"ToolButton14"_s), Qt::LeftButton);
        QVERIFY(seen);
        QCOMPARE(m_prompter.texts(), QStringList{Modified});
    } else {
        auto e = openEditor();
        Typed t;
        // An invalid date makes fill leave the date entry empty, so it can be typed.
        t.date = QDate();
        fill(*e, t);
        e->Edit6->setText(u"海鲜行"_s);
        e->SupplierId = sea;
        typeTheDate(*e);
        QCOMPARE(m_prompter.texts(), QStringList());
        // The only purchase stored, found by its goods name.
        id = db().scalar(u"select ID from 物品入库 where 物品 = ?"_s, {t.goods}).toLongLong();
    }
    QCOMPARE(PurchaseStore(db()).find(id).value(u"入库日期"_s).toDate(), QDate(2026, 12, 17));
}

void TestPurchaseWindows::payOnAnEmptyOrPaidList_data()
{
    QTest::addColumn<bool>("withPurchase");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("icon");
    QTest::newRow("empty") << false << u"数据为空，没有可以修改的数据！"_s << int(Prompter::Icon::Information);
    QTest::newRow("paid") << true << NoBalance << int(Prompter::Icon::Warning);
}

void TestPurchaseWindows::payOnAnEmptyOrPaidList()
{
    QFETCH(bool, withPurchase);
    QFETCH(QString, message);
    QFETCH(int, icon);
    // Paid in full at 37.5, so nothing is owed.
    if (withPurchase)
        purchase(u"牛肉"_s, u"3"_s, u"12.5"_s, u"37.5"_s);
    // Not shown, so that only an editor would be a modal window.
    Tinstockdlg w(m_win->context());
    m_prompter.clear();
    QStringList opened;
    WindowTesting::onNextModal(this, opened, [](QWidget *) {});
    QTest::mouseClick(tool(w, u"ToolButton14"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{message});
    // The empty list gives an information icon; the paid purchase a warning.
    QCOMPARE(int(m_prompter.messages().front().icon), icon);
    QTRY_COMPARE(opened, QStringList{u"<none>"_s});
}

void TestPurchaseWindows::paidOffMeanwhile_data()
{
    QTest::addColumn<bool>("editorOpen"); // the other workstation pays while the editor is open
    QTest::newRow("before 支付余额") << false;
    QTest::newRow("while the editor is open") << true;
}

void TestPurchaseWindows::paidOffMeanwhile()
{
    QFETCH(bool, editorOpen);
    const qint64 id = purchase(u"牛肉"_s, u"3"_s, u"12.5"_s, u"10"_s);
    auto w = openList();
    const auto payOff = [&] {
        // openAnother gives a second handle on the same database, acting as another workstation;
        // an empty result from payBalance is taken as success.
        auto other = m_win->fx().openAnother();
        // Pays the whole 27.5 owed from the other workstation.
        QVERIFY(!PurchaseStore(*other).payBalance({id, u"27.5"_s, QDate(2026, 3, 20), SecondHandler, 0}));
    };
    QStringList after;
    bool seen = false;
    if (editorOpen) {
        onEditor(
            [&](Tinstockadlg &e) {
                payOff();
                // Snapshot after the other payment: the editor's save must add nothing to it.
                after = stored();
                DateEntry::setDate(e.dxDateEdit1, QDate(2026, 4, 2));
                // The purchase has no supplier, so the save first asks; Yes goes on without one.
                m_prompter.answer(Prompter::Yes); // without a supplier
                QTest::mouseClick(e.BitBtn2, Qt::LeftButton);
                QVERIFY(!e.isVisible()); // nothing is left to pay here
            },
            &seen);
    } else {
        payOff();
        after = stored();
    }
    QTest::mouseClick(tool(*w, u"ToolButton14"_s), Qt::LeftButton);
    QCOMPARE(seen, editorOpen);
    // With the editor open, the save finds nothing owed as stored and gives NoBalance; otherwise
    // 支付余额 itself finds it and opens no editor.
    QCOMPARE(m_prompter.texts(), editorOpen ? (QStringList{SupplierQuestion, NoBalance}) : QStringList{NoBalance});
    QCOMPARE(stored(), after);
    const QSqlRecord p = PurchaseStore(db()).find(id);
    // The date and payment from the other workstation stand.
    QCOMPARE(p.value(u"入库日期"_s).toDate(), QDate(2026, 3, 20));
    QCOMPARE(Money::fromVariant(p.value(u"已付金额"_s)), *Money::parse(u"37.5"_s));
    // The list shows it paid.
    QCOMPARE(Money::fromVariant(w->currentValue(u"赊欠金额"_s)), Money());
}

void TestPurchaseWindows::partlyPaidMeanwhileOffersWhatIsOwed()
{
    const qint64 id = purchase(u"牛肉"_s, u"3"_s, u"12.5"_s, u"10"_s);
    auto w = openList();
    bool seen = false;
    onEditor(
        [&](Tinstockadlg &e) {
            // 27.5 was owed when the editor opened.
            QCOMPARE(e.Edit9->text(), u"27.5"_s);
            auto other = m_win->fx().openAnother();
            // The other workstation pays 20, so 30 is paid and 7.5 owed.
            QVERIFY(!PurchaseStore(*other).payBalance({id, u"20"_s, QDate(2026, 3, 20), SecondHandler, 0}));
            DateEntry::setDate(e.dxDateEdit1, QDate(2026, 4, 2));
            QTest::mouseClick(e.BitBtn2, Qt::LeftButton);
            // The offered 27.5 now exceeds the 7.5 owed as stored, so the save is refused with
            // TooMuch and the editor stays open.
            QCOMPARE(m_prompter.texts(), (QStringList{SupplierQuestion, TooMuch}));
            QVERIFY(e.isVisible());
            // What is owed now, as stored, is offered instead.
            QCOMPARE(e.Edit7->text(), u"30"_s);
            QCOMPARE(e.Edit8->text(), u"7.5"_s);
            QCOMPARE(e.Edit9->text(), u"7.5"_s);
            QVERIFY(hasFocus(u"Edit9"_s));
            m_prompter.clear();
            // The answer is set again for the second save's supplier question.
            m_prompter.answer(Prompter::Yes);
            QTest::mouseClick(e.BitBtn2, Qt::LeftButton);
            QCOMPARE(m_prompter.texts(), (QStringList{SupplierQuestion, Modified}));
        },
        &seen);
    // Set before the click so it answers the editor's first supplier question.
    m_prompter.answer(Prompter::Yes);
    QTest::mouseClick(tool(*w, u"ToolButton14"_s), Qt::LeftButton);
    QVERIFY(seen);
    const QSqlRecord p = PurchaseStore(db()).find(id);
    QCOMPARE(Money::fromVariant(p.value(u"已付金额"_s)), *Money::parse(u"37.5"_s));
    // 30 + 7.5 = 37.5 paid, nothing owed, with the editor's date.
    QCOMPARE(Money::fromVariant(p.value(u"赊欠金额"_s)), Money());
    QCOMPARE(p.value(u"入库日期"_s).toDate(), QDate(2026, 4, 2));
}

void TestPurchaseWindows::deletedMeanwhile_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("editorOpen");
    QTest::addColumn<QStringList>("told");
    QTest::newRow("支付余额") << u"ToolButton14"_s << false << QStringList{Gone};
    QTest::newRow("支付余额, editor open") << u"ToolButton14"_s << true << QStringList{SupplierQuestion, Gone};
    // 删除 asks first; the queued Yes lets it go on and find the purchase gone.
    QTest::newRow("删除") << u"ToolButton15"_s << false << QStringList{DeleteQuestion, Gone};
}

void TestPurchaseWindows::deletedMeanwhile()
{
    QFETCH(QString, command);
    QFETCH(bool, editorOpen);
    QFETCH(QStringList, told);
    const qint64 id = purchase(u"牛肉"_s, u"3"_s, u"12.5"_s, u"10"_s);
    auto w = openList();
    // Removes the purchase through the other workstation's handle.
    const auto deleteElsewhere = [&] { QVERIFY(PurchaseStore(*m_win->fx().openAnother()).remove(id)); };
    bool seen = false;
    if (editorOpen) {
        onEditor(
            [&](Tinstockadlg &e) {
                deleteElsewhere();
                DateEntry::setDate(e.dxDateEdit1, QDate(2026, 4, 2));
                m_prompter.answer(Prompter::Yes);
                QTest::mouseClick(e.BitBtn2, Qt::LeftButton);
                QVERIFY(!e.isVisible());
            },
            &seen);
    } else {
        deleteElsewhere();
        m_prompter.answer(Prompter::Yes);
    }
    QTest::mouseClick(tool(*w, command), Qt::LeftButton);
    QCOMPARE(seen, editorOpen);
    QCOMPARE(m_prompter.texts(), told);
    // Neither action recreates the purchase deleted elsewhere.
    QCOMPARE(db().scalar(u"select count(*) from 物品入库"_s).toInt(), 0);
    // The list shows the rows as they are now.
    QCOMPARE(w->rowCount(), 0);
    // Its stock stays.
    QCOMPARE(db().scalar(u"select count(*) from 库存表"_s).toInt(), 1);
}

void TestPurchaseWindows::deleteAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("yes") << int(Prompter::Yes) << QStringList{u"啤酒"_s};
    QTest::newRow("no") << int(Prompter::No) << QStringList{u"牛肉"_s, u"啤酒"_s};
    QTest::newRow("esc") << int(Prompter::Cancel) << QStringList{u"牛肉"_s, u"啤酒"_s};
    // No answer is queued for this row, and it expects the same outcome as No, the question's
    // default.
    QTest::newRow("enter") << 0 << QStringList{u"牛肉"_s, u"啤酒"_s};
}

void TestPurchaseWindows::deleteAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(QStringList, left);
    purchase(u"牛肉"_s, u"3"_s, u"12.5"_s, u"10"_s);
    purchase(u"啤酒"_s, u"2"_s, u"4"_s, u"8"_s, 0, QDate(2026, 3, 1), u"冷藏库"_s);
    auto w = openList();
    const QString stockBefore = TestData::tableSnapshot(db(), {u"库存表"_s}).join(u'\n');
    if (answer != 0)
        m_prompter.answer(Prompter::Button(answer));
    QTest::mouseClick(tool(*w, u"ToolButton15"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{DeleteQuestion});
    const Prompter::Message &q = m_prompter.messages().front();
    QCOMPARE(q.icon, Prompter::Icon::Warning);
    QCOMPARE(q.buttons, Prompter::Yes | Prompter::No);
    QCOMPARE(q.defaultButton, Prompter::No);
    QStringList stored;
    // Reads the stored goods by ID, which is the order they were seeded in.
    for (const QSqlRecord &r : db().rows(u"select 物品 from 物品入库 order by ID"_s))
        stored << r.value(0).toString();
    QCOMPARE(stored, left);
    QCOMPARE(goodsOf(*w), left);
    // The count footer follows the rows left.
    QCOMPARE(w->FooterCount->text(), u"总计:%1"_s.arg(left.size()));
    // The stock a deleted purchase brought in stays.
    QCOMPARE(TestData::tableSnapshot(db(), {u"库存表"_s}).join(u'\n'), stockBefore);
}

void TestPurchaseWindows::deleteOnAnEmptyList()
{
    auto w = openList();
    QTest::mouseClick(tool(*w, u"ToolButton15"_s), Qt::LeftButton);
    // An empty list refuses to delete with an information message.
    QCOMPARE(m_prompter.texts(), QStringList{u"数据为空，没有可以删除的数据！"_s});
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Information);
}

void TestPurchaseWindows::goodsPickerFillsTheEditor_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("fields"); // 物品名称, 物品单价, 物品类型, 存储库房, 入库单位, 总 金 额
    // 啤 picks 啤酒: price 3.50, type, warehouse and unit come from its stock row, and the amount 4 ×
    // 3.5 = 14.00 uses the quantity already typed.
    QTest::newRow("a row") << u"啤"_s
                           << QStringList{u"啤酒"_s, u"3.50"_s, u"酒水"_s, u"冷藏库"_s, u"公斤"_s, u"14.00"_s};
    // With an empty list the name stays and the other fields are emptied.
    QTest::newRow("empty list") << u"鱼"_s
                                << QStringList{u"自带"_s, QString(), QString(), QString(), QString(), u"40.00"_s};
}

void TestPurchaseWindows::goodsPickerFillsTheEditor()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, fields);
    purchase(u"牛肉"_s, u"3"_s, u"12.5"_s, u"10"_s);
    purchase(u"啤酒"_s, u"24"_s, u"3.5"_s, u"84"_s, 0, QDate(2026, 3, 1), u"冷藏库"_s, FirstHandler, u"酒水"_s);
    auto e = openEditor();
    // Fields are filled before picking so the test sees which ones the picker overwrites.
    e->Edit1->setText(u"自带"_s);
    e->ComboBox1->setEditText(u"肉类"_s);
    e->Edit3->setText(u"4"_s);
    e->Edit4->setText(u"10"_s);
    bool seen = false;
    WindowTesting::onModal(
        this,
        [&](QWidget *w) {
            auto *picker = qobject_cast<Tgoodsdlg *>(w);
            QVERIFY(picker);
            // The editor opens the goods picker in mode instocka.
            QCOMPARE(picker->Mode, u"instocka"_s);
            WindowTesting::typeText(picker->Edit1, filter);
            QTest::mouseClick(picker->BitBtn1, Qt::LeftButton);
        },
        &seen);
    QTest::mouseClick(e->SpeedButton1, Qt::LeftButton);
    QVERIFY(seen);
    const QStringList shown{e->Edit1->text(),
                            e->Edit4->text(),
                            e->ComboBox1->currentText(),
                            e->ComboBox2->currentText(),
                            e->ComboBox3->currentText(),
                            e->Edit5->text()};
    QCOMPARE(shown, fields);
    // The stock's cost is offered as the price: focused, its text selected.
    // (The editor is active again once the picker has gone; the offscreen platform leaves that to us.)
    QCOMPARE(e->focusWidget(), e->Edit4);
    // The selected text equals the offered price, empty when the list had nothing.
    QCOMPARE(e->Edit4->selectedText(), fields[1]);
    QCOMPARE(m_prompter.texts(), QStringList());
}

void TestPurchaseWindows::supplierPickerSetsTheSupplier()
{
    supplier(u"海鲜行"_s);
    const qint64 greens = supplier(u"蔬菜行"_s, u"王"_s);
    auto e = openEditor();
    bool seen = false;
    WindowTesting::onModal(
        this,
        [&](QWidget *w) {
            auto *picker = qobject_cast<Tsupplyerdlg *>(w);
            QVERIFY(picker);
            // Row 1 is 蔬菜行, the supplier inserted second.
            picker->DBGridEh1->moveTo(1);
            QTest::mouseClick(picker->BitBtn1, Qt::LeftButton);
        },
        &seen);
    QTest::mouseClick(e->SpeedButton2, Qt::LeftButton);
    QVERIFY(seen);
    QCOMPARE(e->Edit6->text(), u"蔬菜行"_s);
    QCOMPARE(e->SupplierId, greens);
    // Given up: the supplier stays.
    seen = false;
    WindowTesting::onModal(
        this, [&](QWidget *w) { QTest::mouseClick(w->findChild<QPushButton *>(u"BitBtn2"_s), Qt::LeftButton); }, &seen);
    QTest::mouseClick(e->SpeedButton2, Qt::LeftButton);
    QVERIFY(seen);
    QCOMPARE(e->Edit6->text(), u"蔬菜行"_s);
    QCOMPARE(e->SupplierId, greens);
    // Saved with it.
    fill(*e, Typed{});
    // A supplier name is set, so the save asks no supplier question.
    QTest::mouseClick(e->BitBtn2, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList());
    QCOMPARE(db().scalar(u"select 供货商ID from 物品入库"_s).toLongLong(), greens);
}

void TestPurchaseWindows::finderConditions_data()
{
    // Each condition as "object name=text" (dates yyyy-MM-dd); the goods found, and what is said.
    QTest::addColumn<QStringList>("conditions");
    QTest::addColumn<QStringList>("found");
    QTest::addColumn<QString>("told");
    const QString nothing = u"库中不存在符合查询条件的信息！"_s;
    // The padded text is trimmed and matched as a part of the goods name: 牛肉 and 羊肉.
    QTest::newRow("goods contains") << QStringList{u"Edit1= 肉 "_s} << QStringList{u"牛肉"_s, u"羊肉"_s} << QString();
    // The warehouse condition matches a part of the name, so 冷藏 finds both 冷藏库 purchases.
    QTest::newRow("warehouse") << QStringList{u"ComboBox1=冷藏"_s} << QStringList{u"啤酒"_s, u"羊肉"_s} << QString();
    QTest::newRow("goods type") << QStringList{u"ComboBox2=酒水"_s} << QStringList{u"啤酒"_s} << QString();
    QTest::newRow("handler") << QStringList{u"Edit8=赵"_s} << QStringList{u"啤酒"_s} << QString();
    // Both ends are included: prices 12.5 and 40 lie within 10 to 40, while 3.5 does not.
    QTest::newRow("price between") << QStringList{u"Edit4=10"_s, u"Edit5=40"_s} << QStringList{u"牛肉"_s, u"羊肉"_s}
                                   << QString();
    // Quantities 3 and 5.5 lie within 3 to 5.5 inclusive; 24 does not.
    QTest::newRow("quantity between") << QStringList{u"Edit6=3"_s, u"Edit7=5.5"_s} << QStringList{u"牛肉"_s, u"羊肉"_s}
                                      << QString();
    // Both dates are included, so the purchases on each end are found and the later 羊肉 is not.
    QTest::newRow("dates") << QStringList{u"dxDateEdit1=2026-03-01"_s, u"dxDateEdit2=2026-03-10"_s}
                           << QStringList{u"牛肉"_s, u"啤酒"_s} << QString();
    // The padded supplier name is trimmed and then matched exactly.
    QTest::newRow("supplier") << QStringList{u"ComboBox3= 海鲜行 "_s} << QStringList{u"牛肉"_s} << QString();
    // No supplier of that name: the purchases entered without one.
    QTest::newRow("unknown supplier") << QStringList{u"ComboBox3=无名行"_s} << QStringList{u"羊肉"_s} << QString();
    // A part of a name is no supplier name either, so it too selects purchases without a supplier.
    QTest::newRow("part of a name") << QStringList{u"ComboBox3=海鲜"_s} << QStringList{u"羊肉"_s} << QString();
    // Every condition must hold: only 牛肉 contains 肉, lies in 一号库 and comes from 海鲜行.
    QTest::newRow("joined by and") << QStringList{u"Edit1=肉"_s, u"ComboBox1=一号"_s, u"ComboBox3=海鲜行"_s}
                                   << QStringList{u"牛肉"_s} << QString();
    QTest::newRow("nothing found") << QStringList{u"Edit1=鱼"_s} << QStringList() << nothing;
    // A percent sign is matched as itself, not as a pattern, so nothing is found.
    QTest::newRow("literal percent") << QStringList{u"Edit1=%"_s} << QStringList() << nothing;
    // A pair adds its condition only with both ends.
    QTest::newRow("half a range") << QStringList{u"Edit4=10"_s} << QStringList() << u"请您输入查询条件！"_s;
    QTest::newRow("no condition") << QStringList() << QStringList() << u"请您输入查询条件！"_s;
}

void TestPurchaseWindows::finderConditions()
{
    QFETCH(QStringList, conditions);
    QFETCH(QStringList, found);
    QFETCH(QString, told);
    const qint64 sea = supplier(u"海鲜行"_s);
    const qint64 drinks = supplier(u"酒水行"_s);
    purchase(u"牛肉"_s, u"3"_s, u"12.5"_s, u"10"_s, sea, QDate(2026, 3, 1));
    purchase(u"啤酒"_s, u"24"_s, u"3.5"_s, u"84"_s, drinks, QDate(2026, 3, 10), u"冷藏库"_s, SecondHandler, u"酒水"_s);
    purchase(u"羊肉"_s, u"5.5"_s, u"40"_s, u"0"_s, 0, QDate(2026, 4, 1), u"冷藏库"_s);
    auto w = openList();
    bool seen = false;
    WindowTesting::onModal(
        this,
        [&](QWidget *f) {
            QCOMPARE(f->objectName(), u"instockfdlg"_s);
            QCOMPARE(f->windowTitle(), u"入库纪录查询"_s);
            for (const QString &c : conditions) {
                // Splits at the first = only, so the text keeps any later one.
                const QString name = c.section(u'=', 0, 0), text = c.section(u'=', 1);
                if (auto *combo = f->findChild<QComboBox *>(name))
                    combo->setEditText(text);
                else if (auto *date = f->findChild<QDateEdit *>(name))
                    DateEntry::setDate(date, QDate::fromString(text, Qt::ISODate));
                else
                    f->findChild<QLineEdit *>(name)->setText(text);
            }
            QTest::mouseClick(f->findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);
            // Found: it closes; else it stays open for another try.
            QCOMPARE(f->isVisible(), found.isEmpty());
            // A finder left open is closed with BitBtn2.
            if (f->isVisible())
                QTest::mouseClick(f->findChild<QPushButton *>(u"BitBtn2"_s), Qt::LeftButton);
        },
        &seen);
    QTest::mouseClick(tool(*w, u"ToolButton2"_s), Qt::LeftButton);
    QVERIFY(seen);
    QCOMPARE(m_prompter.texts(), told.isEmpty() ? QStringList() : QStringList{told});
    QCOMPARE(goodsOf(*w), found);
    // " 刷新 " brings every purchase back.
    QTest::mouseClick(tool(*w, u"ToolButton1"_s), Qt::LeftButton);
    // All three purchases are listed again after the refresh.
    QCOMPARE(w->rowCount(), 3);
}

void TestPurchaseWindows::finderLooksTheSupplierUpByName()
{
    const qint64 sea = supplier(u"海鲜行"_s);
    supplier(u"酒水行"_s);
    supplier(u"海鲜行"_s, u"另一家"_s); // two of one name: the first one counts
    auto w = openList();
    Tinstockfdlg finder(*w);
    QCOMPARE(finder.ComboBox3->objectName(), u"ComboBox3"_s);
    QVERIFY(finder.ComboBox3->isEditable());
    QStringList items;
    for (int i = 0; i < finder.ComboBox3->count(); ++i)
        items << finder.ComboBox3->itemText(i);
    // The supplier list keeps every supplier in insertion order, duplicates included, with nothing
    // chosen at first.
    QCOMPARE(items, (QStringList{u"海鲜行"_s, u"酒水行"_s, u"海鲜行"_s}));
    QVERIFY(finder.ComboBox3->currentText().isEmpty());
    const std::pair<QString, qint64> names[]
        = {{u"海鲜行"_s, sea}, {u"  海鲜行 "_s, sea}, {u"海鲜"_s, 0}, {u"无名行"_s, 0}};
    for (const auto &[name, id] : names) {
        finder.ComboBox3->setEditText(name);
        QCOMPARE(finder.getPro_id(), id);
    }
    // The conditions in their order, the supplier last.
    const QStringList order{u"Edit1"_s, u"ComboBox1"_s, u"ComboBox2"_s,   u"Edit8"_s,       u"Edit4"_s,    u"Edit5"_s,
                            u"Edit6"_s, u"Edit7"_s,     u"dxDateEdit1"_s, u"dxDateEdit2"_s, u"ComboBox3"_s};
    finder.show();
    QVERIFY(QTest::qWaitForWindowExposed(&finder));
    int lastY = -1, lastX = -1;
    for (const QString &n : order) {
        QWidget *f = finder.findChild<QWidget *>(n);
        QVERIFY2(f, qPrintable(n));
        const QPoint at = f->mapTo(&finder, QPoint(0, 0));
        // Each condition must lie below the one before, or on the same row to its right.
        QVERIFY2(at.y() > lastY || (at.y() == lastY && at.x() > lastX), qPrintable(n));
        lastY = at.y();
        lastX = at.x();
    }
    const QStringList captions{u"货    名"_s, u"入库库房"_s, u"货品类型"_s, u"经 手 人"_s, u"进货单价"_s, u"进货数量"_s,
                               u"入库日期"_s, u"供 货 商"_s, u"至"_s,       u"元"_s,       u"到"_s};
    QStringList labels;
    // Only labels inside GroupBox1 are collected, and each expected caption must be among them.
    for (QLabel *l : finder.GroupBox1->findChildren<QLabel *>())
        labels << l->text();
    for (const QString &c : captions)
        QVERIFY2(labels.contains(c), qPrintable(c));
}

void TestPurchaseWindows::finderClearsEveryCondition()
{
    supplier(u"海鲜行"_s);
    auto w = openList();
    Tinstockfdlg finder(*w);
    finder.show();
    finder.findChild<QLineEdit *>(u"Edit1"_s)->setText(u"肉"_s);
    finder.ComboBox3->setEditText(u"海鲜行"_s);
    DateEntry::setDate(finder.findChild<QDateEdit *>(u"dxDateEdit1"_s), QDate(2026, 3, 1));
    // clearButton empties line edits, combo boxes and date entries alike.
    QTest::mouseClick(finder.clearButton, Qt::LeftButton);
    QVERIFY(finder.findChild<QLineEdit *>(u"Edit1"_s)->text().isEmpty());
    QVERIFY(finder.ComboBox3->currentText().isEmpty());
    QVERIFY(DateEntry::isEmpty(finder.findChild<QDateEdit *>(u"dxDateEdit1"_s)));
    finder.find();
    // With every condition cleared, find asks for a condition.
    QCOMPARE(m_prompter.texts(), QStringList{u"请您输入查询条件！"_s});
    QCOMPARE(w->rowCount(), 0); // closed until " 刷新 "
}

void TestPurchaseWindows::menuOpensTheList()
{
    // Minimal MenuHost whose host window is a plain widget, so the test can check the list is
    // parented to it; the other hooks do nothing.
    class Host : public MenuHost {
    public:
        explicit Host(AppContext &c) : m_context(c) { }
        AppContext &context() override { return m_context; }
        QWidget &hostWindow() override { return window; }
        void rebuildBoard() override { }
        void shopNameChanged(const QString &) override { }
        void endProgram() override { }
        QWidget window;

    private:
        AppContext &m_context;
    } host(m_win->context());
    MenuRegistry r;
    registerWarehouseMenus(r);
    // Entries of the N106 menu, searched by name for the purchase entry.
    const auto entries = r.in(u"N106"_s);
    const auto at = std::find_if(entries.begin(), entries.end(),
                                 [](const MenuEntry *e) { return e->name == u"N106_购买入库"_s; });
    QVERIFY(at != entries.end());
    QCOMPARE((*at)->caption, u"购买入库"_s);
    // The entry must carry an open function for the call below.
    QVERIFY((*at)->open);
    QString title;
    bool seen = false;
    WindowTesting::onModal(
        this,
        [&](QWidget *w) {
            title = w->windowTitle();
            QVERIFY(qobject_cast<Tinstockdlg *>(w));
            // The list opened from the menu is a modal child of the host's window.
            QCOMPARE(w->parentWidget(), &host.window);
            QTest::mouseClick(w->findChild<QToolButton *>(u"ToolButton12"_s), Qt::LeftButton); //  退出
        },
        &seen);
    (*at)->open(host);
    QVERIFY(seen);
    QCOMPARE(title, u"货品入库"_s);
}

void TestPurchaseWindows::lookOfTheWindows()
{
    // Gives the folder the screenshots below are saved into.
    LUNET_SCREENSHOT_FOLDER(folder);
    const qint64 sea = SupplierStore(db()).insert(
        {u"大连海鲜批发行"_s, u"李经理"_s, u"li@haixian.cn"_s, u"0411-88886666"_s, u"13800138000"_s, u"海鲜"_s});
    const qint64 beer = supplier(u"青岛啤酒经销部"_s, u"张"_s);
    purchase(u"牛肉"_s, u"3"_s, u"12.5"_s, u"10"_s, sea, QDate(2026, 3, 1));
    purchase(u"青岛啤酒"_s, u"240"_s, u"3.5"_s, u"840"_s, beer, QDate(2026, 3, 10), u"冷藏库"_s, SecondHandler,
             u"酒水"_s);
    // 15.5 × 1240 = 19220, a large amount to show how the columns and footers fit wide figures.
    const qint64 lamb = purchase(u"羊肉"_s, u"15.5"_s, u"1240"_s, u"0"_s, 0, QDate(2026, 4, 1), u"冷藏库"_s);
    auto w = openList();
    // The list opens maximized, so it is made normal first, for the resize to take effect.
    w->showNormal();
    w->resize(1280, 560);
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QVERIFY(w->grab().save(folder + u"/instockdlg.png"_s));
    {
        Tinstockadlg e(m_win->services(), w.get());
        // The same new-purchase state as openEditor, here parented to the list.
        e.SetSaved(false);
        e.ClearFields();
        fill(e, Typed{});
        e.Edit6->setText(u"大连海鲜批发行"_s);
        e.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e));
        QVERIFY(e.grab().save(folder + u"/instockadlg.png"_s));
    }
    {
        Tinstockadlg e(m_win->services(), w.get());
        // Loading a stored purchase puts this editor into balance mode.
        e.load(PurchaseStore(db()).find(lamb));
        e.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e));
        QVERIFY(e.grab().save(folder + u"/instockadlg-edit.png"_s));
    }
    // The finder is built on the list it searches.
    Tinstockfdlg f(*w);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QVERIFY(f.grab().save(folder + u"/instockfdlg.png"_s));
}

LUNET_DB_TEST_MAIN(TestPurchaseWindows)
#include "tst_purchasewindows.moc"
