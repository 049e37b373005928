/*
 * Drives the basic-settings dialog Tdeportdlg and the goods picker Tgoodsdlg through their
 * widgets, as a user would. A WindowFixture supplies the services and the database, and a
 * ScriptedPrompter records each message instead of showing it, so the tests can read prompts back.
 * The settings dialog has one tab per WarehouseLists list, each with an entry, a grid and numbered
 * tool buttons; tests find the buttons by object name through firstButton plus a Command offset.
 * After each click, the tests compare what the dialog shows with what WarehouseLists reads back
 * from the database. The picker tests seed the stock table with addStock, filter it through Edit1,
 * and check which fields, if any, come back through taken.
 */
#include "Deportdlg.h"
#include "Goodsdlg.h"
#include "RecordGrid.h"
#include "RecordListModel.h"
#include "ScriptedPrompter.h"
#include "WindowFixture.h"
#include "WindowTesting.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using List = WarehouseLists::List;

Q_DECLARE_METATYPE(WarehouseLists::List)

namespace {

// The first button number of each tab: 添加, 修改, 删除 at +0..2, 保存, 取消 at +4, +5, 退出 at +7.
int firstButton(List list)
{
    // Each tab owns eight consecutive numbers starting at 1, so tabs 0, 1 and 2 begin at 1, 9 and
    // 17. For example, Save on the stock units tab is ToolButton13, that is 9 + 4.
    return 1 + 8 * int(list);
}

// Each value is an offset added to firstButton. No command uses +3 or +6.
enum Command { Add = 0, Modify = 1, Delete = 2, Save = 4, Cancel = 5, Quit = 7 };

// Adds the list column and one row per list, for the tests whose only data is which tab to use.
void addListRows()
{
    QTest::addColumn<List>("list");
    QTest::newRow("库房") << List::Warehouses;
    QTest::newRow("存货单位") << List::StockUnits;
    QTest::newRow("物品类型") << List::GoodsTypes;
}

} // namespace

// The warehouse's basic lists and the goods picker, driven as a storekeeper would.
class TestWarehouseWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void windowAndNames();
    void sheetNames_data();
    void sheetNames();
    void addStoresAsTyped_data();
    void addStoresAsTyped();
    void emptyEntryIsRefused_data();
    void emptyEntryIsRefused();
    void repeatedNameIsRefused_data();
    void repeatedNameIsRefused();
    void renameKeepsTheRow_data();
    void renameKeepsTheRow();
    void deleteAtOnce_data();
    void deleteAtOnce();
    void emptyList_data();
    void emptyList();
    void cancelGivesUp_data();
    void cancelGivesUp();
    void layoutIsSharedByTheTabs();
    void changingTabDiscardsTheNewUnit();
    void deletedWarehouseKeepsItsStock();
    void quitCloses();

    void pickerListsByName();
    void pickerFilter_data();
    void pickerFilter();
    void pickerFilterIsLiteral_data();
    void pickerFilterIsLiteral();
    void pickerTakesOverARow_data();
    void pickerTakesOverARow();
    void pickerDoubleClickTakesTheRow();
    void pickerCancelTakesNothing();

    void lookOfTheWindows();

private:
    // This is the dialogs' own connection, so rows seeded here are what the windows load.
    Database &db() { return m_win->context().ADOConnection1(); }
    QToolButton *button(Tdeportdlg &w, List list, Command c) const;
    void click(Tdeportdlg &w, List list, Command c);
    QStringList stored(List list);
    void addItem(List list, const QString &name);
    void addStock(const QString &goods, const QString &type, const QString &warehouse, const QString &unit,
                  const QString &cost);
    void showTab(Tdeportdlg &w, List list) { w.PageControl1->setCurrentIndex(int(list)); }

    ScriptedPrompter m_prompter;
    std::unique_ptr<WindowFixture> m_win;
};

void TestWarehouseWindows::init()
{
    m_win = std::make_unique<WindowFixture>();
    QVERIFY(m_win->start(m_prompter));
}

void TestWarehouseWindows::cleanup()
{
    m_win.reset();
}

QToolButton *TestWarehouseWindows::button(Tdeportdlg &w, List list, Command c) const
{
    // Returns null when no child has that name, and click turns that into a test failure.
    return w.findChild<QToolButton *>(u"ToolButton"_s + QString::number(firstButton(list) + int(c)));
}

void TestWarehouseWindows::click(Tdeportdlg &w, List list, Command c)
{
    QToolButton *b = button(w, list, c);
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
}

QStringList TestWarehouseWindows::stored(List list)
{
    QStringList out;
    for (const WarehouseLists::Item &i : WarehouseLists(db()).items(list))
        out << i.name;
    return out;
}

void TestWarehouseWindows::addItem(List list, const QString &name)
{
    // Seeds through WarehouseLists rather than raw SQL, and stops the test at once if the name was
    // not saved.
    QCOMPARE(WarehouseLists(db()).add(list, name), WarehouseLists::SaveResult::Saved);
}

void TestWarehouseWindows::addStock(const QString &goods, const QString &type, const QString &warehouse,
                                    const QString &unit, const QString &cost)
{
    // Each row gets quantity 2, with the cost as both unit price and total value. The cost is
    // passed as text, so 50 is later shown by the picker as 50.00.
    db().exec(
        u"insert into 库存表 (货名, 货品类型, 存货库房, 存货单位, 存货数量, 进货单价, 总价值) values (?, ?, ?, ?, ?, ?, ?)"_s,
        {goods, type, warehouse, unit, 2, cost, cost});
}

void TestWarehouseWindows::windowAndNames()
{
    Tdeportdlg w(m_win->services());
    QCOMPARE(w.objectName(), u"deportdlg"_s);
    QCOMPARE(w.windowTitle(), u"基本设置"_s);
    // The dialog must be modal, and it opens on the warehouses tab.
    QVERIFY(w.isModal());
    QCOMPARE(w.PageControl1->objectName(), u"PageControl1"_s);
    QCOMPARE(w.PageControl1->count(), 3);
    const QStringList captions{u"库房设置"_s, u"存货单位"_s, u"货品类型"_s};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(w.PageControl1->tabText(i), captions[i]);
        // The tab pages are named TabSheet1 to TabSheet3 in tab order.
        QCOMPARE(w.PageControl1->widget(i)->objectName(), u"TabSheet"_s + QString::number(i + 1));
    }
    QCOMPARE(w.PageControl1->currentIndex(), 0);
    // A freshly opened dialog is not editing and has shown no message.
    QVERIFY(!w.isEditing());
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestWarehouseWindows::sheetNames_data()
{
    QTest::addColumn<List>("list");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("column");
    QTest::newRow("库房") << List::Warehouses << u"DBEdit1"_s << u"库房名称"_s << u"DBGrid1"_s << u"库房名"_s;
    QTest::newRow("存货单位") << List::StockUnits << u"DBEdit2"_s << u"存货单位"_s << u"DBGrid2"_s << u"存货单位"_s;
    QTest::newRow("物品类型") << List::GoodsTypes << u"DBEdit3"_s << u"货品类型"_s << u"DBGrid3"_s << u"物品类型"_s;
}

void TestWarehouseWindows::sheetNames()
{
    QFETCH(List, list);
    QFETCH(QString, entry);
    QFETCH(QString, label);
    QFETCH(QString, grid);
    QFETCH(QString, column);
    addItem(list, u"甲"_s);
    Tdeportdlg w(m_win->services());
    // The tab page for the list, whose index equals int(list).
    QWidget *page = w.PageControl1->widget(int(list));
    auto *edit = page->findChild<QLineEdit *>(entry);
    QVERIFY(edit);
    // The entry stays read-only until Add or Modify, and it shows the current grid row, which here
    // is the only seeded name.
    QVERIFY(!edit->isEnabled());
    QCOMPARE(edit->text(), u"甲"_s); // bound to the current row
    auto *grid_ = page->findChild<RecordGrid *>(grid);
    QVERIFY(grid_);
    QCOMPARE(grid_->rowCount(), 1);
    const auto *model = grid_->recordModel();
    // Through columnOf, the header of the list's field column must read the caption given in the
    // data row.
    QCOMPARE(model->headerData(model->fieldIndex(WarehouseLists::columnOf(list)), Qt::Horizontal).toString(), column);
    bool labelled = false;
    // At least one label on the page must be the entry's buddy and carry the expected text.
    for (QLabel *l : page->findChildren<QLabel *>())
        labelled = labelled || (l->buddy() == edit && l->text() == label);
    QVERIFY(labelled);

    const std::pair<Command, QString> commands[] = {{Add, u"添加"_s},  {Modify, u"修改"_s}, {Delete, u"删除"_s},
                                                    {Save, u"保存"_s}, {Cancel, u"取消"_s}, {Quit, u"退出"_s}};
    for (const auto &[c, caption] : commands) {
        QToolButton *b = button(w, list, c);
        QVERIFY2(b, qPrintable(caption));
        QCOMPARE(b->text(), caption);
        QVERIFY(page->isAncestorOf(b));
        // Outside editing, only Add, Modify, Delete and Quit are enabled. Save and Cancel wait for
        // an edit.
        QCOMPARE(b->isEnabled(), c == Add || c == Modify || c == Delete || c == Quit);
    }
}

void TestWarehouseWindows::addStoresAsTyped_data()
{
    QTest::addColumn<List>("list");
    QTest::addColumn<QString>("typed");
    const std::pair<List, const char *> lists[]
        = {{List::Warehouses, "库房"}, {List::StockUnits, "存货单位"}, {List::GoodsTypes, "物品类型"}};
    for (const auto &[list, name] : lists) {
        // Names are stored exactly as typed. Surrounding blanks are not trimmed, and a blanks-only
        // name is not refused.
        QTest::addRow("%s plain", name) << list << u"冷藏一号"_s;
        QTest::addRow("%s blanks around", name) << list << u"  干货 "_s;
        QTest::addRow("%s blanks only", name) << list << u"   "_s;
    }
}

void TestWarehouseWindows::addStoresAsTyped()
{
    QFETCH(List, list);
    QFETCH(QString, typed);
    addItem(list, u"原有"_s);
    Tdeportdlg w(m_win->services());
    w.show();
    // The window must be active, or the focus check after Add could not pass.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    showTab(w, list);
    Tdeportdlg::Sheet &s = w.sheet(list);
    click(w, list, Add);
    QVERIFY(w.isEditing());
    QVERIFY(s.entry->isEnabled());
    // Add empties the entry, enables it and gives it focus.
    QVERIFY(s.entry->hasFocus());
    QVERIFY(s.entry->text().isEmpty());
    WindowTesting::typeText(s.entry, typed);
    click(w, list, Save);
    QVERIFY(m_prompter.messages().isEmpty());
    // The new name comes after the seeded one.
    QCOMPARE(stored(list), (QStringList{u"原有"_s, typed}));
    QVERIFY(!w.isEditing());
    QVERIFY(!s.entry->isEnabled());
    QCOMPARE(s.grid->rowCount(), 2);
    // The grid stays on the row just saved, and the entry keeps the typed text.
    QCOMPARE(s.grid->currentRow(), 1); // the saved row stays current
    QCOMPARE(s.entry->text(), typed);
}

void TestWarehouseWindows::emptyEntryIsRefused_data()
{
    addListRows();
}

void TestWarehouseWindows::emptyEntryIsRefused()
{
    QFETCH(List, list);
    addItem(list, u"原有"_s);
    Tdeportdlg w(m_win->services());
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    showTab(w, list);
    Tdeportdlg::Sheet &s = w.sheet(list);
    // A new row with nothing typed, and a modified row whose name was wiped.
    for (Command start : {Add, Modify}) {
        m_prompter.clear();
        click(w, list, start);
        // Wipes whatever Add or Modify left in the entry, so that Save sees empty text.
        s.entry->clear();
        // Focus moves off the entry before saving, so the hasFocus check afterwards shows that the
        // dialog put it back.
        button(w, list, Save)->setFocus();
        click(w, list, Save);
        QCOMPARE(m_prompter.messages().size(), 1);
        const Prompter::Message m = m_prompter.messages().front();
        QCOMPARE(m.caption, u"提示"_s);
        QCOMPARE(m.text, u"字段不能为空！请您填写或者取消操作！"_s);
        // After this refusal the edit stays open. Cancel ends it before the next round, and
        // nothing is stored.
        QVERIFY(w.isEditing());
        QVERIFY(s.entry->hasFocus());
        click(w, list, Cancel);
    }
    QCOMPARE(stored(list), QStringList{u"原有"_s});
}

void TestWarehouseWindows::repeatedNameIsRefused_data()
{
    addListRows();
}

void TestWarehouseWindows::repeatedNameIsRefused()
{
    QFETCH(List, list);
    addItem(list, u"甲"_s);
    addItem(list, u"乙"_s);
    Tdeportdlg w(m_win->services());
    showTab(w, list);
    Tdeportdlg::Sheet &s = w.sheet(list);

    // A new row typed as an existing name must be refused.
    click(w, list, Add);
    WindowTesting::typeText(s.entry, u"乙"_s);
    click(w, list, Save);
    // The current row is 甲: renaming it to 乙 repeats a name as well.
    s.grid->moveTo(0);
    click(w, list, Modify);
    QCOMPARE(s.entry->text(), u"甲"_s);
    s.entry->setText(u"乙"_s);
    click(w, list, Save);

    // The new row and the rename each produce the duplicate message once.
    QCOMPARE(m_prompter.texts(), QStringList(2, u"您输入的信息已经存在，请您重新输入！"_s));
    for (const Prompter::Message &m : m_prompter.messages())
        QCOMPARE(m.caption, u"提示"_s);
    QCOMPARE(stored(list), (QStringList{u"甲"_s, u"乙"_s}));
    // Unlike the empty-entry refusal, a refused duplicate closes the edit and returns the buttons
    // to their idle state.
    QVERIFY(!w.isEditing());
    QVERIFY(!s.entry->isEnabled());
    QVERIFY(button(w, list, Add)->isEnabled());
    QVERIFY(!button(w, list, Save)->isEnabled());
}

void TestWarehouseWindows::renameKeepsTheRow_data()
{
    addListRows();
}

void TestWarehouseWindows::renameKeepsTheRow()
{
    QFETCH(List, list);
    addItem(list, u"甲"_s);
    addItem(list, u"乙"_s);
    addItem(list, u"丙"_s);
    const std::vector<WarehouseLists::Item> before = WarehouseLists(db()).items(list);
    Tdeportdlg w(m_win->services());
    showTab(w, list);
    Tdeportdlg::Sheet &s = w.sheet(list);
    // Row 1 is 乙, the middle of the three rows.
    s.grid->moveTo(1);
    QCOMPARE(s.entry->text(), u"乙"_s);
    click(w, list, Modify);
    QVERIFY(s.entry->isEnabled());
    s.entry->setText(u" 乙二 "_s);
    click(w, list, Save);
    QVERIFY(m_prompter.messages().isEmpty());
    const std::vector<WarehouseLists::Item> after = WarehouseLists(db()).items(list);
    QCOMPARE(after.size(), std::size_t(3));
    // The rename changes the name in place: same id, same position, with the blanks around the new
    // name kept.
    QCOMPARE(after[1].id, before[1].id);
    QCOMPARE(after[1].name, u" 乙二 "_s);
    // Both neighbouring items compare equal to how they were before the rename.
    QCOMPARE(after[0], before[0]);
    QCOMPARE(after[2], before[2]);
    QCOMPARE(s.grid->currentRow(), 1);
}

void TestWarehouseWindows::deleteAtOnce_data()
{
    addListRows();
}

void TestWarehouseWindows::deleteAtOnce()
{
    QFETCH(List, list);
    addItem(list, u"甲"_s);
    addItem(list, u"乙"_s);
    addItem(list, u"丙"_s);
    Tdeportdlg w(m_win->services());
    showTab(w, list);
    Tdeportdlg::Sheet &s = w.sheet(list);
    s.grid->moveTo(1);
    click(w, list, Delete);
    QVERIFY(m_prompter.messages().isEmpty()); // no question
    QCOMPARE(stored(list), (QStringList{u"甲"_s, u"丙"_s}));
    QCOMPARE(s.grid->rowCount(), 2);
    // After the middle row is deleted, the entry shows whichever row the grid made current, read
    // straight from the sheet's query.
    QCOMPARE(s.entry->text(), s.query->value(s.grid->currentRow(), WarehouseLists::columnOf(list)).toString());
}

void TestWarehouseWindows::emptyList_data()
{
    addListRows();
}

void TestWarehouseWindows::emptyList()
{
    QFETCH(List, list);
    Tdeportdlg w(m_win->services());
    showTab(w, list);
    // With no rows, Modify and Delete each answer with a message, and neither starts an edit.
    click(w, list, Modify);
    click(w, list, Delete);
    QCOMPARE(m_prompter.messages().size(), 2);
    const Prompter::Message modify = m_prompter.messages()[0];
    // The Modify message is checked by its warning icon, and the Delete message by its caption.
    QCOMPARE(modify.icon, Prompter::Icon::Warning);
    QCOMPARE(modify.text, u"数据为空,没有可以修改的数据!"_s);
    const Prompter::Message remove = m_prompter.messages()[1];
    QCOMPARE(remove.caption, u"提示"_s);
    QCOMPARE(remove.text, u"记录已经为空！"_s);
    QVERIFY(!w.isEditing());
}

void TestWarehouseWindows::cancelGivesUp_data()
{
    addListRows();
}

void TestWarehouseWindows::cancelGivesUp()
{
    QFETCH(List, list);
    addItem(list, u"甲"_s);
    Tdeportdlg w(m_win->services());
    showTab(w, list);
    Tdeportdlg::Sheet &s = w.sheet(list);
    for (Command start : {Add, Modify}) {
        click(w, list, start);
        // Text typed before Cancel must never reach the database.
        s.entry->setText(u"不要"_s);
        click(w, list, Cancel);
        QVERIFY(!w.isEditing());
        QVERIFY(!s.entry->isEnabled());
        // Cancel puts the current row's name, 甲, back in the entry.
        QCOMPARE(s.entry->text(), u"甲"_s);
        // A later save has nothing pending.
        QVERIFY(!button(w, list, Save)->isEnabled());
    }
    QCOMPARE(stored(list), QStringList{u"甲"_s});
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestWarehouseWindows::layoutIsSharedByTheTabs()
{
    Tdeportdlg w(m_win->services());
    // Add on one tab changes the buttons of all three tabs alike.
    click(w, List::Warehouses, Add);
    for (List list : {List::Warehouses, List::StockUnits, List::GoodsTypes}) {
        QVERIFY(!button(w, list, Add)->isEnabled());
        QVERIFY(!button(w, list, Modify)->isEnabled());
        QVERIFY(!button(w, list, Delete)->isEnabled());
        // While editing, every grid is disabled, so the current row cannot move under the edit.
        QVERIFY(!w.sheet(list).grid->isEnabled());
        QVERIFY(button(w, list, Save)->isEnabled());
        QVERIFY(button(w, list, Cancel)->isEnabled());
        QVERIFY(button(w, list, Quit)->isEnabled());
    }
    // Only the tab that edits opens its entry.
    QVERIFY(w.sheet(List::Warehouses).entry->isEnabled());
    QVERIFY(!w.sheet(List::StockUnits).entry->isEnabled());
    QVERIFY(!w.sheet(List::GoodsTypes).entry->isEnabled());
}

void TestWarehouseWindows::changingTabDiscardsTheNewUnit()
{
    addItem(List::StockUnits, u"箱"_s);
    Tdeportdlg w(m_win->services());
    showTab(w, List::StockUnits);
    Tdeportdlg::Sheet &units = w.sheet(List::StockUnits);
    click(w, List::StockUnits, Add);
    WindowTesting::typeText(units.entry, u"斤"_s);
    // Switching tabs in the middle of Add ends the edit and drops the typed unit without saving
    // it.
    showTab(w, List::GoodsTypes);
    QVERIFY(!w.isEditing());
    QVERIFY(button(w, List::GoodsTypes, Add)->isEnabled());
    QVERIFY(!button(w, List::GoodsTypes, Save)->isEnabled());
    showTab(w, List::StockUnits);
    QVERIFY(!units.entry->isEnabled());
    // The entry is back to showing the stored unit.
    QCOMPARE(units.entry->text(), u"箱"_s);
    click(w, List::StockUnits, Save); // disabled: nothing left to post
    QCOMPARE(stored(List::StockUnits), QStringList{u"箱"_s});
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestWarehouseWindows::deletedWarehouseKeepsItsStock()
{
    addItem(List::Warehouses, u"一号库"_s);
    addStock(u"大米"_s, u"粮油"_s, u"一号库"_s, u"袋"_s, u"50"_s);
    Tdeportdlg w(m_win->services());
    // The warehouses tab is open by default, so Delete removes its only row, and no question is
    // asked.
    click(w, List::Warehouses, Delete);
    QVERIFY(stored(List::Warehouses).isEmpty());
    const std::vector<QSqlRecord> rows = db().rows(u"select 货名, 存货库房 from 库存表"_s);
    QCOMPARE(rows.size(), std::size_t(1));
    // The stock row still names the deleted warehouse.
    QCOMPARE(rows.front().value(1).toString(), u"一号库"_s);
}

void TestWarehouseWindows::quitCloses()
{
    for (List list : {List::Warehouses, List::StockUnits, List::GoodsTypes}) {
        Tdeportdlg w(m_win->services());
        w.show();
        showTab(w, list);
        click(w, list, Quit);
        QVERIFY(!w.isVisible());
        // On each tab, Quit hides the dialog and returns Rejected.
        QCOMPARE(w.result(), int(QDialog::Rejected));
    }
}

void TestWarehouseWindows::pickerListsByName()
{
    addStock(u"猪肉"_s, u"肉类"_s, u"一号库"_s, u"斤"_s, u"12.5"_s);
    addStock(u"大米"_s, u"粮油"_s, u"一号库"_s, u"袋"_s, u"50"_s);
    addStock(u"白菜"_s, u"蔬菜"_s, u"二号库"_s, u"斤"_s, u"1.2"_s);
    // The second argument is the mode, and the dialog keeps it in Mode.
    Tgoodsdlg w(m_win->services(), u"instocka"_s);
    QCOMPARE(w.objectName(), u"goodsdlg"_s);
    QCOMPARE(w.windowTitle(), u"已存物品"_s);
    QCOMPARE(w.Mode, u"instocka"_s);
    QCOMPARE(w.BitBtn1->text(), u"确定"_s);
    QVERIFY(w.BitBtn1->isDefault());
    QCOMPARE(w.BitBtn2->text(), u"取消"_s);
    QCOMPARE(w.findChild<QLineEdit *>(u"Edit1"_s), w.Edit1);
    QCOMPARE(w.findChild<RecordGrid *>(u"DBGrid1"_s), w.DBGrid1);
    // All three stock rows show when there is no filter.
    QCOMPARE(w.DBGrid1->rowCount(), 3);
    QStringList names;
    for (int r = 0; r < 3; ++r)
        names << w.ADOQuery1->value(r, u"货名"_s).toString();
    // In the database's order of the names.
    const std::vector<QSqlRecord> expected = db().rows(u"select 货名 from 库存表 order by 货名"_s);
    // The grid's order must match the database's own ordering by name, whatever collation it uses.
    for (int r = 0; r < 3; ++r)
        QCOMPARE(names[r], expected[r].value(0).toString());
    // Only the three columns show, in this order.
    QStringList shown;
    for (int c = 0; c < w.ADOQuery1->columnCount(); ++c)
        if (!w.DBGrid1->isColumnHidden(w.DBGrid1->horizontalHeader()->logicalIndex(c)))
            shown << w.ADOQuery1->headerData(w.DBGrid1->horizontalHeader()->logicalIndex(c), Qt::Horizontal).toString();
    QCOMPARE(shown, (QStringList{u"货名"_s, u"货品类型"_s, u"进货单价"_s}));
    // Row 0's unit price is shown with two decimals: the stored 50 reads 50.00.
    QCOMPARE(w.ADOQuery1->index(0, w.ADOQuery1->fieldIndex(u"进货单价"_s)).data().toString(), u"50.00"_s);
}

void TestWarehouseWindows::pickerFilter_data()
{
    // The filter matches the name or the goods type. Surrounding blanks are trimmed, a blank
    // filter lists everything, and a quote is matched as a value, not as SQL.
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("name") << u"猪"_s << QStringList{u"猪肉"_s};
    QTest::newRow("goods type only") << u"蔬"_s << QStringList{u"白菜"_s};
    QTest::newRow("trimmed") << u" 粮油 "_s << QStringList{u"大米"_s};
    QTest::newRow("nothing") << u"海鲜"_s << QStringList{};
    QTest::newRow("empty lists all") << u" "_s << QStringList{u"大米"_s, u"猪肉"_s, u"白菜"_s};
    QTest::newRow("quote is bound") << u"'"_s << QStringList{};
}

void TestWarehouseWindows::pickerFilter()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, shown);
    addStock(u"猪肉"_s, u"肉类"_s, u"一号库"_s, u"斤"_s, u"12.5"_s);
    addStock(u"大米"_s, u"粮油"_s, u"一号库"_s, u"袋"_s, u"50"_s);
    addStock(u"白菜"_s, u"蔬菜"_s, u"二号库"_s, u"斤"_s, u"1.2"_s);
    Tgoodsdlg w(m_win->services(), u"stockedit"_s);
    WindowTesting::typeText(w.Edit1, filter);
    QStringList names;
    for (int r = 0; r < w.DBGrid1->rowCount(); ++r)
        names << w.ADOQuery1->value(r, u"货名"_s).toString();
    // Both sides are sorted, so the rows may come back in any order.
    names.sort();
    shown.sort();
    QCOMPARE(names, shown);
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestWarehouseWindows::pickerFilterIsLiteral_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("message");
    // When a filter is refused, the list stays unfiltered and shows all four rows.
    const QStringList all{u"100%牛肉"_s, u"a\\b"_s, u"a_b"_s, u"白菜"_s};
    // Percent, underscore and backslash match themselves, not as LIKE wildcards or escapes.
    QTest::newRow("percent") << u"%"_s << QStringList{u"100%牛肉"_s} << QString();
    QTest::newRow("underscore") << u"_"_s << QStringList{u"a_b"_s} << QString();
    QTest::newRow("backslash") << u"\\"_s << QStringList{u"a\\b"_s} << QString();
    QTest::newRow("backslash before a letter") << u"\\b"_s << QStringList{u"a\\b"_s} << QString();
    // Matching ignores letter case: veg finds the type VEG蔬菜, and A_B finds a_b.
    QTest::newRow("goods type in lower case") << u"veg"_s << QStringList{u"白菜"_s} << QString();
    QTest::newRow("name in upper case") << u"A_B"_s << QStringList{u"a_b"_s} << QString();
    // A NUL character is refused with an error, and the full list remains.
    QTest::newRow("NUL") << u"牛"_s + QChar(0) << all << u"查询内容中含有无效的字符，请您重新输入！"_s;
    // 201 characters is one over the limit and is refused, while exactly 200 is accepted and
    // simply matches nothing.
    QTest::newRow("201 characters") << QString(201, u'牛') << all << u"查询内容太长，最多200个字，请您重新输入！"_s;
    QTest::newRow("200 characters") << QString(200, u'牛') << QStringList() << QString();
}

void TestWarehouseWindows::pickerFilterIsLiteral()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, shown);
    QFETCH(QString, message);
    addStock(u"100%牛肉"_s, u"肉类"_s, u"一号库"_s, u"斤"_s, u"12.5"_s);
    addStock(u"a_b"_s, u"杂项"_s, u"一号库"_s, u"个"_s, u"1"_s);
    addStock(u"a\\b"_s, u"杂项"_s, u"一号库"_s, u"个"_s, u"1"_s);
    addStock(u"白菜"_s, u"VEG蔬菜"_s, u"二号库"_s, u"斤"_s, u"1.2"_s);
    Tgoodsdlg w(m_win->services(), u"stockedit"_s);
    w.Edit1->setText(filter);
    QStringList names;
    for (int r = 0; r < w.DBGrid1->rowCount(); ++r)
        names << w.ADOQuery1->value(r, u"货名"_s).toString();
    names.sort();
    shown.sort();
    QCOMPARE(names, shown);
    // Either no message is shown, or exactly the expected one with the caption 错误.
    QCOMPARE(m_prompter.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    if (!message.isEmpty())
        QCOMPARE(m_prompter.messages().front().caption, u"错误"_s);
}

void TestWarehouseWindows::pickerTakesOverARow_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("rows");
    QTest::addColumn<QStringList>("taken"); // goods, price, type, warehouse, unit; "-" left as it was
    // Purchase mode hands back every field, with the price shown to two decimals. Correction mode
    // hands back only the goods name.
    QTest::newRow("purchase") << u"instocka"_s << true
                              << QStringList{u"猪肉"_s, u"12.50"_s, u"肉类"_s, u"一号库"_s, u"斤"_s};
    // Accepting an empty purchase list leaves the goods unset, while the other four fields are
    // present but empty.
    QTest::newRow("purchase, empty list") << u"instocka"_s << false << QStringList{u"-"_s, {}, {}, {}, {}};
    QTest::newRow("correction") << u"stockedit"_s << true << QStringList{u"猪肉"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s};
    // Correction mode with no rows takes nothing at all.
    QTest::newRow("correction, empty list")
        << u"stockedit"_s << false << QStringList{u"-"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s};
}

void TestWarehouseWindows::pickerTakesOverARow()
{
    QFETCH(QString, mode);
    QFETCH(bool, rows);
    QFETCH(QStringList, taken);
    if (rows)
        addStock(u"猪肉"_s, u"肉类"_s, u"一号库"_s, u"斤"_s, u"12.5"_s);
    Tgoodsdlg w(m_win->services(), mode);
    w.show();
    // OK is clicked without choosing a row, so the current row, which is the only one, is taken.
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QVERIFY(w.taken().has_value());
    const Tgoodsdlg::Taken &t = *w.taken();
    // The fields are in the same order as the data row: goods, price, type, warehouse, unit.
    const std::optional<QString> got[] = {t.goods, t.unitPrice, t.goodsType, t.warehouse, t.unit};
    for (int i = 0; i < 5; ++i) {
        if (taken[i] == u"-"_s)
            QVERIFY2(!got[i].has_value(), qPrintable(QString::number(i)));
        else
            QCOMPARE(got[i].value_or(u"(none)"_s), taken[i]);
    }
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestWarehouseWindows::pickerDoubleClickTakesTheRow()
{
    addStock(u"大米"_s, u"粮油"_s, u"一号库"_s, u"袋"_s, u"50"_s);
    addStock(u"猪肉"_s, u"肉类"_s, u"二号库"_s, u"斤"_s, u"12.5"_s);
    Tgoodsdlg w(m_win->services(), u"instocka"_s);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    WindowTesting::typeText(w.Edit1, u"肉"_s);
    // The filter 肉 leaves only 猪肉, since 大米's name and type do not contain it.
    QCOMPARE(w.DBGrid1->rowCount(), 1);
    // The cell's rectangle is in viewport coordinates, where the mouse events are sent.
    const QRect cell = w.DBGrid1->visualRect(w.ADOQuery1->index(0, w.ADOQuery1->fieldIndex(u"货名"_s)));
    QVERIFY(cell.isValid());
    // A real double click presses first; the view only accepts the double click on the pressed cell.
    QTest::mousePress(w.DBGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseRelease(w.DBGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(w.DBGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QVERIFY(w.taken().has_value());
    QCOMPARE(w.taken()->goods.value_or(QString()), u"猪肉"_s);
    QCOMPARE(w.taken()->warehouse.value_or(QString()), u"二号库"_s);
    // The double click accepts the dialog, just as OK does, and takes the row that was clicked.
    QCOMPARE(w.result(), int(QDialog::Accepted));
}

void TestWarehouseWindows::pickerCancelTakesNothing()
{
    addStock(u"大米"_s, u"粮油"_s, u"一号库"_s, u"袋"_s, u"50"_s);
    Tgoodsdlg w(m_win->services(), u"instocka"_s);
    w.show();
    QTest::mouseClick(w.BitBtn2, Qt::LeftButton);
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Rejected));
    // Cancel leaves taken empty.
    QVERIFY(!w.taken().has_value());
}

void TestWarehouseWindows::lookOfTheWindows()
{
    LUNET_SCREENSHOT_FOLDER(folder);
    // Lists and stock are seeded so that the screenshots show filled grids.
    for (const QString &n : {u"一号库"_s, u"冷藏库"_s, u"酒水库"_s})
        addItem(List::Warehouses, n);
    for (const QString &n : {u"斤"_s, u"箱"_s})
        addItem(List::StockUnits, n);
    addItem(List::GoodsTypes, u"肉类"_s);
    addStock(u"猪肉"_s, u"肉类"_s, u"一号库"_s, u"斤"_s, u"12.5"_s);
    addStock(u"青岛啤酒"_s, u"酒水"_s, u"酒水库"_s, u"箱"_s, u"48"_s);
    {
        // The settings dialog lives in its own block, so it is destroyed before the picker opens.
        Tdeportdlg w(m_win->services());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.grab().save(folder + u"/deportdlg.png"_s));
        showTab(w, List::StockUnits);
        click(w, List::StockUnits, Modify);
        // The second shot shows the stock units tab in edit mode after Modify.
        QVERIFY(w.grab().save(folder + u"/deportdlg-edit.png"_s));
    }
    Tgoodsdlg g(m_win->services(), u"instocka"_s);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    QVERIFY(g.grab().save(folder + u"/goodsdlg.png"_s));
}

LUNET_DB_TEST_MAIN(TestWarehouseWindows)
#include "tst_warehousewindows.moc"
