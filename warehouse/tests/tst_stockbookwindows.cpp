/*
 * Drives the stock book window, its correction editor and its finder through QTest the way a
 * storekeeper would. init starts a window fixture with a scripted prompter and seeds two users who
 * differ only in the 库存修改 right. It also seeds two warehouses, two units and two goods types, then
 * begins a session as the user holding the right. Tests seed stock rows with addRow, open the book
 * with openBook, and reach the modal editor through modifyInEditor, which arms onEditor before
 * clicking the modify button and closes the editor afterwards if the test left it open. Outcomes
 * are checked through the prompter's recorded messages, StockLedger rows, the count of rows in the
 * modification log and table snapshots.
 */
#include "RecordGrid.h"
#include "RecordListModel.h"
#include "ScriptedPrompter.h"
#include "StockLedger.h"
#include "Stockeditdlg.h"
#include "Stocknumdlg.h"
#include "Stocknumfdlg.h"
#include "TestData.h"
#include "WarehouseLists.h"
#include "WindowFixture.h"
#include "WindowTesting.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QString Manager = u"老张"_s;
const QString Clerk = u"小李"_s; // without 库存修改
// The question asked before the editor opens; every correction test answers it first.
const QString ModifyQuestion = u"您确信要修改库存数据吗？"_s;

} // namespace

// The stock book, its correction editor and its finder, driven as a storekeeper would.
class TestStockBookWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void bookShowsEveryRow();
    void rightEnablesModifyAndDelete_data();
    void rightEnablesModifyAndDelete();
    void emptyBook_data();
    void emptyBook();
    void declinedCorrectionOpensNothing();
    void editorShowsTheStoredRow_data();
    void editorShowsTheStoredRow();
    void editorRefusesToCloseWhileEditing();
    void cancelledCorrectionWritesNothing();
    void savedCorrectionReloadsTheBook();
    void correctionIntoNoWarehouseIsRefused();
    void bookShowsQuantitiesThroughTheMask();
    void typedFiguresProposeTheValue();
    void requiredFieldsInOrder_data();
    void requiredFieldsInOrder();
    void changedRowShowsTheFreshFigures();
    void revokedRightRefusesTheSave();
    void failedSaveKeepsTheEditorOpen_data();
    void failedSaveKeepsTheEditorOpen();
    void pickerTakesTheGoodsName();
    void deleteAsksAndDeletes_data();
    void deleteAsksAndDeletes();
    void deleteOfARowGoneMeanwhile();
    void reportOfTheBook();
    void finderNarrowsTheBook_data();
    void finderNarrowsTheBook();

    void lookOfTheWindows();

private:
    Database &db() { return m_win->db(); }
    qint64 addRow(const QString &goods, const QString &warehouse, double quantity, const QString &cost,
                  const QString &value, const QDate &in = QDate(2026, 11, 3));
    // Returns null when the window has no such button, which is how the absence of ToolButton13 is
    // checked.
    QToolButton *button(TListWindow &w, const QString &name) { return w.findChild<QToolButton *>(name); }
    // Runs `f` on the correction editor once it is open; leaves it closed whatever `f` did.
    void onEditor(std::function<void(Tstockeditdlg &)> f, bool *seen);
    // " 修改 " on the book, with `f` run in the editor it opens; true when the editor opened.
    bool modifyInEditor(Tstocknumdlg &book, std::function<void(Tstockeditdlg &)> f);
    // Counts the modification log; each successful save in these tests adds two rows and every
    // refused or cancelled one adds none.
    int logRows() { return db().scalar(u"select count(*) from 库存修改表"_s).toInt(); }
    std::unique_ptr<Tstocknumdlg> openBook();

    std::unique_ptr<WindowFixture> m_win;
    // Queued answers are handed to the window's questions in order, and every message shown is
    // recorded with its text, caption, icon and default button.
    ScriptedPrompter m_prompter;
};

void TestStockBookWindows::init()
{
    m_win = std::make_unique<WindowFixture>();
    // The fixture must start before db() is usable, since db() goes through it.
    QVERIFY(m_win->start(m_prompter));
    // Both users get the same columns apart from the right, so any difference in behaviour comes
    // from 库存修改 alone.
    db().exec(u"insert into 管理员设置 (编号, 姓名, 库存修改) values ('1', ?, ?)"_s, {Manager, true});
    db().exec(u"insert into 管理员设置 (编号, 姓名, 库存修改) values ('2', ?, ?)"_s, {Clerk, false});
    WarehouseLists lists(db());
    using L = WarehouseLists::List;
    // The editor's warehouse combo later offers exactly these two names, and a warehouse outside
    // them is refused on save.
    for (const QString &n : {u"一号库"_s, u"冷藏库"_s})
        lists.add(L::Warehouses, n);
    for (const QString &n : {u"公斤"_s, u"箱"_s})
        lists.add(L::StockUnits, n);
    for (const QString &n : {u"肉类"_s, u"酒水"_s})
        lists.add(L::GoodsTypes, n);
    // Tests run as the user with the right unless they begin another session.
    QVERIFY(m_win->beginSession(Manager));
}

void TestStockBookWindows::cleanup()
{
    m_win.reset();
    // Dropping queued answers and recorded messages keeps one test's prompts out of the next
    // test's checks.
    m_prompter.clear();
}

qint64 TestStockBookWindows::addRow(const QString &goods, const QString &warehouse, double quantity,
                                    const QString &cost, const QString &value, const QDate &in)
{
    // Type, unit and purchase ID 7 are fixed for every row; the editor's Edit6 shows that 7 and
    // its date picker and the report show the default in-date.
    return db()
        .scalar(
            u"insert into 库存表 (货名, 货品类型, 存货库房, 存货单位, 存货数量, 进货单价, 总价值, 入库时间, 进货ID) "
            u"values (?, '肉类', ?, '公斤', ?, ?, ?, ?, 7) returning ID"_s,
            {goods, warehouse, quantity, cost, value, in})
        .toLongLong();
}

std::unique_ptr<Tstocknumdlg> TestStockBookWindows::openBook()
{
    auto w = std::make_unique<Tstocknumdlg>(m_win->context());
    w->show();
    // Anything prompted while the book opens is dropped, so each test's text checks see only the
    // prompts its own actions cause.
    m_prompter.clear();
    return w;
}

bool TestStockBookWindows::modifyInEditor(Tstocknumdlg &book, std::function<void(Tstockeditdlg &)> f)
{
    bool seen = false;
    // Armed before the click so the handler is ready when the modal editor appears during it.
    onEditor(std::move(f), &seen);
    QTest::mouseClick(button(book, u"ToolButton14"_s), Qt::LeftButton);
    // false means the editor never opened, for instance after the question was declined.
    return seen;
}

void TestStockBookWindows::onEditor(std::function<void(Tstockeditdlg &)> f, bool *seen)
{
    WindowTesting::onModal(
        this,
        [f](QWidget *w) {
            // A QPointer goes null if f's actions deleted the editor, so the visibility check
            // below does not touch a dead widget.
            QPointer<Tstockeditdlg> e = qobject_cast<Tstockeditdlg *>(w);
            // On failure QVERIFY returns from this lambda, so f never runs on a widget that is not
            // the editor.
            QVERIFY(e);
            f(*e);
            if (e && e->isVisible()) {
                // Finished is set before reject because the editor refuses to close while it is
                // false, as editorRefusesToCloseWhileEditing shows.
                e->Finished = true;
                e->reject();
            }
        },
        seen);
}

void TestStockBookWindows::bookShowsEveryRow()
{
    addRow(u"牛肉"_s, u"一号库"_s, 10.5, u"20"_s, u"210"_s);
    addRow(u"啤酒"_s, u"冷藏库"_s, 4.25, u"3.5"_s, u"14.88"_s);
    auto w = openBook();
    QCOMPARE(w->objectName(), u"stocknumdlg"_s);
    QCOMPARE(w->windowTitle(), u"库存明细"_s);
    QVERIFY(w->windowState() & Qt::WindowMaximized);
    // The book offers modify and delete but no add command.
    QVERIFY(!button(*w, u"ToolButton13"_s)); // no " 添加 "
    QCOMPARE(button(*w, u"ToolButton14"_s)->text(), u" 修改 "_s);
    QCOMPARE(button(*w, u"ToolButton15"_s)->text(), u" 删除 "_s);
    auto *grid = w->findChild<RecordGrid *>(u"dxDBGrid1"_s);
    QVERIFY(grid);
    QStringList headers;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (!grid->isColumnHidden(c))
            headers << grid->model()->headerData(grid->horizontalHeader()->logicalIndex(c), Qt::Horizontal).toString();
    QCOMPARE(headers,
             (QStringList{u"ID"_s, u"货名"_s, u"货品类型"_s, u"存货单位"_s, u"存货数量"_s, u"成本均价"_s, u"总价值"_s,
                          u"存货库房"_s, u"最新入库"_s, u"进货单号"_s}));
    QCOMPARE(w->rowCount(), 2);
    QCOMPARE(w->model()->value(0, u"货名"_s).toString(), u"牛肉"_s);
    QCOMPARE(w->findChild<QLabel *>(u"FooterCount"_s)->text(), u"总记录数:2条"_s);
    // Quantities 10.5 and 4.25 sum to 14.75, shown with one decimal as 14.8.
    QCOMPARE(w->findChild<QLabel *>(u"FooterQuantity"_s)->text(), u"存货总数:14.8"_s);
    // Values 210 and 14.88 give the footer total of 224.88.
    QCOMPARE(w->findChild<QLabel *>(u"Footer"_s)->text(), u"合计: 224.88元"_s);
}

void TestStockBookWindows::rightEnablesModifyAndDelete_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("with 库存修改") << Manager << true;
    QTest::newRow("without") << Clerk << false;
}

void TestStockBookWindows::rightEnablesModifyAndDelete()
{
    QFETCH(QString, name);
    QFETCH(bool, enabled);
    addRow(u"牛肉"_s, u"一号库"_s, 10, u"20"_s, u"200"_s);
    QVERIFY(m_win->beginSession(name));
    auto w = openBook();
    // Modify and delete follow the user's right, while ToolButton1 stays enabled for both users.
    QCOMPARE(button(*w, u"ToolButton14"_s)->isEnabled(), enabled);
    QCOMPARE(button(*w, u"ToolButton15"_s)->isEnabled(), enabled);
    QVERIFY(button(*w, u"ToolButton1"_s)->isEnabled());
}

void TestStockBookWindows::emptyBook_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("message");
    // On an empty book each command only shows its own message and opens nothing.
    QTest::newRow("修改") << u"ToolButton14"_s << u"数据为空，没有可以修改的数据！"_s;
    QTest::newRow("删除") << u"ToolButton15"_s << u"数据为空，没有可以删除的数据！"_s;
}

void TestStockBookWindows::emptyBook()
{
    QFETCH(QString, command);
    QFETCH(QString, message);
    auto w = openBook();
    QCOMPARE(w->findChild<QLabel *>(u"FooterCount"_s)->text(), u"总记录数:0条"_s);
    // The quantity footer keeps one decimal even for a total of zero.
    QCOMPARE(w->findChild<QLabel *>(u"FooterQuantity"_s)->text(), u"存货总数:0.0"_s);
    QTest::mouseClick(button(*w, command), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{message});
}

void TestStockBookWindows::declinedCorrectionOpensNothing()
{
    addRow(u"牛肉"_s, u"一号库"_s, 10, u"20"_s, u"200"_s);
    auto w = openBook();
    m_prompter.answer(Prompter::No);
    QTest::mouseClick(button(*w, u"ToolButton14"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{ModifyQuestion});
    // No is the default button, so pressing Enter on the question declines the correction.
    QCOMPARE(m_prompter.messages().front().defaultButton, Prompter::No);
    QVERIFY(!w->findChild<Tstockeditdlg *>());
    QCOMPARE(logRows(), 0);
}

void TestStockBookWindows::editorShowsTheStoredRow_data()
{
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QString>("cost");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("shown"); // 存货数量, 存货单价, 总 价 值
    QTest::newRow("whole figures") << 10.0 << u"20"_s << u"200"_s << QStringList{u"10"_s, u"20"_s, u"200"_s};
    QTest::newRow("fractions") << 3.5 << u"2.5"_s << u"8.75"_s << QStringList{u"3.5"_s, u"2.5"_s, u"8.75"_s};
    QTest::newRow("checkout's four decimals")
        << 2.1235 << u"12.3456"_s << u"26.22"_s << QStringList{u"2.1235"_s, u"12.3456"_s, u"26.22"_s};
    // The value is shown as stored, not recomputed: 4 times 2.5 would be 10, yet 11 is shown.
    QTest::newRow("value not the product") << 4.0 << u"2.5"_s << u"11"_s << QStringList{u"4"_s, u"2.5"_s, u"11"_s};
    // As an older version's float arithmetic left the row.
    QTest::newRow("noise near zero") << 1.879e-14 << u"2.5"_s << u"0"_s << QStringList{u"0"_s, u"2.5"_s, u"0"_s};
    QTest::newRow("noise below a tenth") << 9.799999999999998 << u"1"_s << u"9.8"_s
                                         << QStringList{u"9.8"_s, u"1"_s, u"9.8"_s};
}

void TestStockBookWindows::editorShowsTheStoredRow()
{
    QFETCH(double, quantity);
    QFETCH(QString, cost);
    QFETCH(QString, value);
    QFETCH(QStringList, shown);
    // The list's copy is stale: the editor reads the row as stored when it opens.
    addRow(u"牛肉"_s, u"冷藏库"_s, 99, u"1"_s, u"99"_s);
    auto w = openBook();
    db().exec(u"update 库存表 set 存货数量 = ?, 进货单价 = ?, 总价值 = ?"_s, {quantity, cost, value});
    m_prompter.answer(Prompter::Yes);
    QVERIFY(modifyInEditor(*w, [&](Tstockeditdlg &e) {
        QCOMPARE(e.objectName(), u"stockeditdlg"_s);
        QCOMPARE(e.windowTitle(), u"库存修改"_s);
        QCOMPARE(e.Edit1->text(), u"牛肉"_s);
        QCOMPARE(e.findChild<QComboBox *>(u"ComboBox1"_s)->currentText(), u"肉类"_s);
        QCOMPARE(e.findChild<QComboBox *>(u"ComboBox2"_s)->currentText(), u"冷藏库"_s);
        QCOMPARE(e.findChild<QComboBox *>(u"ComboBox3"_s)->currentText(), u"公斤"_s);
        // The warehouse combo offers the two seeded names, 一号库 first.
        QCOMPARE(e.ComboBox2->count(), 2);
        QCOMPARE(e.ComboBox2->itemText(0), u"一号库"_s);
        const QStringList figures{e.findChild<QLineEdit *>(u"Edit3"_s)->text(),
                                  e.findChild<QLineEdit *>(u"Edit4"_s)->text(),
                                  e.findChild<QLineEdit *>(u"Edit5"_s)->text()};
        QCOMPARE(figures, shown);
        QCOMPARE(e.findChild<QLineEdit *>(u"Edit6"_s)->text(), u"7"_s);
        // The in-date is kept in a hidden picker and still carries the row's date.
        QVERIFY(!e.findChild<QDateEdit *>(u"DateTimePicker1"_s)->isVisible());
        QCOMPARE(e.DateTimePicker1->date(), QDate(2026, 11, 3));
        QTest::mouseClick(e.findChild<QPushButton *>(u"BitBtn3"_s), Qt::LeftButton);
    }));
}

void TestStockBookWindows::editorRefusesToCloseWhileEditing()
{
    addRow(u"牛肉"_s, u"一号库"_s, 10, u"20"_s, u"200"_s);
    auto w = openBook();
    m_prompter.answer(Prompter::Yes);
    QVERIFY(modifyInEditor(*w, [&](Tstockeditdlg &e) {
        // Neither Escape nor close() ends the edit; only BitBtn3 sets Finished and closes the
        // editor.
        QTest::keyClick(&e, Qt::Key_Escape);
        QVERIFY(e.isVisible());
        QVERIFY(!e.close());
        QVERIFY(e.isVisible());
        QVERIFY(!e.Finished);
        QTest::mouseClick(e.BitBtn3, Qt::LeftButton);
        QVERIFY(e.Finished);
        QVERIFY(!e.isVisible());
    }));
    QCOMPARE(logRows(), 0);
}

void TestStockBookWindows::cancelledCorrectionWritesNothing()
{
    const qint64 id = addRow(u"牛肉"_s, u"一号库"_s, 10, u"20"_s, u"200"_s);
    auto w = openBook();
    const QStringList before = TestData::tableSnapshot(db(), {u"库存表"_s, u"库存修改表"_s});
    m_prompter.answer(Prompter::Yes);
    QVERIFY(modifyInEditor(*w, [&](Tstockeditdlg &e) {
        // While the editor is open nothing is logged yet.
        QCOMPARE(logRows(), 0);
        // A figure is changed and then cancelled, so both tables must match the snapshot taken
        // before.
        e.Edit3->setText(u"3"_s);
        QTest::mouseClick(e.BitBtn3, Qt::LeftButton);
    }));
    QCOMPARE(TestData::tableSnapshot(db(), {u"库存表"_s, u"库存修改表"_s}), before);
    QCOMPARE(StockLedger(db()).row(id)->quantity, 10.0);
    QCOMPARE(m_prompter.texts(), QStringList{ModifyQuestion});
}

void TestStockBookWindows::savedCorrectionReloadsTheBook()
{
    const qint64 id = addRow(u"牛肉"_s, u"一号库"_s, 10, u"20"_s, u"200"_s);
    auto w = openBook();
    m_prompter.answer(Prompter::Yes);
    QVERIFY(modifyInEditor(*w, [&](Tstockeditdlg &e) {
        // Quantity 4 and cost 2.5 propose a value of 10, which is stored; the short code is
        // expected to follow the new name.
        e.Edit1->setText(u"羊肉"_s);
        e.Edit3->setText(u"4"_s);
        e.Edit4->setText(u"2.5"_s);
        QTest::mouseClick(e.BitBtn2, Qt::LeftButton);
        QVERIFY(e.Finished);
        QVERIFY(!e.isVisible());
    }));
    QCOMPARE(m_prompter.texts(), (QStringList{ModifyQuestion, u"数据修改成功！"_s}));
    QCOMPARE(m_prompter.messages().back().caption, u"成功"_s);
    const StockRow r = *StockLedger(db()).row(id);
    QCOMPARE(r.goods, u"羊肉"_s);
    QCOMPARE(r.shortCode, u"YR"_s);
    QCOMPARE(r.quantity, 4.0);
    QCOMPARE(r.value, Money::fromYuan(10));
    // Two log rows, matching the two images the save writes according to
    // failedSaveKeepsTheEditorOpen_data.
    QCOMPARE(logRows(), 2);
    QCOMPARE(w->model()->value(0, u"货名"_s).toString(), u"羊肉"_s);
    // The book reloads after the save, so the footer shows the new total of 10.00.
    QCOMPARE(w->findChild<QLabel *>(u"Footer"_s)->text(), u"合计: 10.00元"_s);
}

void TestStockBookWindows::correctionIntoNoWarehouseIsRefused()
{
    const qint64 id = addRow(u"牛肉"_s, u"一号库"_s, 10, u"20"_s, u"200"_s);
    auto w = openBook();
    m_prompter.answer(Prompter::Yes);
    QVERIFY(modifyInEditor(*w, [&](Tstockeditdlg &e) {
        e.activateWindow();
        // 一号 库 with a space is not a listed warehouse: the save is refused, the editor stays open
        // and focus returns to the combo.
        e.ComboBox2->setEditText(u"一号 库"_s);
        e.Edit3->setText(u"4"_s);
        QTest::mouseClick(e.BitBtn2, Qt::LeftButton);
        QVERIFY(e.isVisible());
        QWidget *f = QApplication::focusWidget();
        QVERIFY(f);
        // Focus may land on the combo's inner line edit, so its parent is accepted as well.
        QVERIFY(f == e.ComboBox2 || f->parentWidget() == e.ComboBox2);
        // Another name of the list goes through.
        e.ComboBox2->setEditText(u"冷藏库"_s);
        QTest::mouseClick(e.BitBtn2, Qt::LeftButton);
        QVERIFY(!e.isVisible());
    }));
    QCOMPARE(m_prompter.texts(),
             (QStringList{ModifyQuestion, u"您选择的库房不存在，请您重新选择！"_s, u"数据修改成功！"_s}));
    const StockRow r = *StockLedger(db()).row(id);
    QCOMPARE(r.warehouse, u"冷藏库"_s);
    QCOMPARE(r.quantity, 4.0);
    QCOMPARE(logRows(), 2);
}

void TestStockBookWindows::bookShowsQuantitiesThroughTheMask()
{
    // The book's display mask shows these stored quantities as 9.8 and 0.
    addRow(u"花生米"_s, u"一号库"_s, 9.799999999999998, u"1"_s, u"9.8"_s);
    addRow(u"牛肉"_s, u"一号库"_s, 1.879e-14, u"20"_s, u"0"_s);
    auto w = openBook();
    QStringList shown;
    for (int r = 0; r < w->model()->rowCount(); ++r)
        shown << w->model()->data(w->model()->index(r, w->model()->fieldIndex(u"存货数量"_s))).toString();
    QCOMPARE(shown, (QStringList{u"9.8"_s, u"0"_s}));
}

void TestStockBookWindows::typedFiguresProposeTheValue()
{
    addRow(u"牛肉"_s, u"一号库"_s, 10, u"20"_s, u"200"_s);
    auto w = openBook();
    m_prompter.answer(Prompter::Yes);
    QVERIFY(modifyInEditor(*w, [&](Tstockeditdlg &e) {
        e.Edit3->clear();
        // The field takes only the keys of a number, so "4x-" leaves "4"; 4 times the cost of 20
        // proposes 80.00, with two decimals.
        QTest::keyClicks(e.Edit3, u"4x-"_s); // only the keys of a number
        QCOMPARE(e.Edit3->text(), u"4"_s);
        QCOMPARE(e.Edit5->text(), u"80.00"_s);
        e.Edit4->clear();
        // A value is proposed only while both figures are present; clearing the cost leaves the
        // last proposal in place.
        QCOMPARE(e.Edit5->text(), u"80.00"_s); // one figure empty: the value stays
        QTest::keyClicks(e.Edit4, u"2.5"_s);
        // With cost 2.5 the proposal becomes 4 times 2.5, i.e. 10.00.
        QCOMPARE(e.Edit5->text(), u"10.00"_s);
        // A typed value overrides the proposal, and 11 is what gets stored.
        e.Edit5->setText(u"11"_s);
        QTest::mouseClick(e.BitBtn2, Qt::LeftButton);
    }));
    QCOMPARE(StockLedger(db()).row(w->currentValue(u"ID"_s).toLongLong())->value, Money::fromYuan(11));
}

void TestStockBookWindows::requiredFieldsInOrder_data()
{
    QTest::addColumn<QStringList>("emptied");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focused");
    // Save checks fields in this order: name, unit, type, warehouse, cost, quantity, value.
    const QStringList all{u"Edit1"_s, u"ComboBox3"_s, u"ComboBox1"_s, u"ComboBox2"_s,
                          u"Edit4"_s, u"Edit3"_s,     u"Edit5"_s};
    const QStringList messages{u"请您填写名称！"_s,
                               u"请您填写单位！"_s,
                               u"请您填写类型！"_s,
                               u"请您选择存储库房！"_s,
                               u"请您选择单价！"_s,
                               u"请您填写入库数量！"_s,
                               u"请您填写入库物品总价值金额！"_s};
    // Each field empty with every later one empty too: its message comes first.
    for (int i = 0; i < all.size(); ++i)
        QTest::newRow(qPrintable(all[i])) << all.mid(i) << messages[i] << all[i];
    // Two spaces in the name count as empty.
    QTest::newRow("blanks only") << QStringList{u"Edit1"_s} << messages[0] << all[0];
}

void TestStockBookWindows::requiredFieldsInOrder()
{
    QFETCH(QStringList, emptied);
    QFETCH(QString, message);
    QFETCH(QString, focused);
    addRow(u"牛肉"_s, u"一号库"_s, 10, u"20"_s, u"200"_s);
    auto w = openBook();
    m_prompter.answer(Prompter::Yes);
    const bool blanks = QString::fromUtf8(QTest::currentDataTag()) == u"blanks only"_s;
    QVERIFY(modifyInEditor(*w, [&](Tstockeditdlg &e) {
        e.activateWindow();
        for (const QString &n : emptied) {
            if (auto *c = e.findChild<QComboBox *>(n))
                c->setEditText(blanks ? u"  "_s : QString());
            else
                e.findChild<QLineEdit *>(n)->setText(blanks ? u"  "_s : QString());
        }
        // Clears the correction question so only the save's message is compared.
        m_prompter.clear();
        QTest::mouseClick(e.BitBtn2, Qt::LeftButton);
        QCOMPARE(m_prompter.texts(), QStringList{message});
        QVERIFY(e.isVisible());
        QWidget *f = QApplication::focusWidget();
        QVERIFY(f);
        // As with the warehouse check, focus on a combo's inner line edit counts through its
        // parent.
        QVERIFY(f->objectName() == focused || (f->parentWidget() && f->parentWidget()->objectName() == focused));
        QTest::mouseClick(e.BitBtn3, Qt::LeftButton);
    }));
    QCOMPARE(logRows(), 0);
}

void TestStockBookWindows::changedRowShowsTheFreshFigures()
{
    const qint64 id = addRow(u"牛肉"_s, u"一号库"_s, 10, u"20"_s, u"200"_s);
    auto w = openBook();
    m_prompter.answer(Prompter::Yes);
    QVERIFY(modifyInEditor(*w, [&](Tstockeditdlg &e) {
        // A checkout deducts while the correction is being typed.
        QVERIFY(StockLedger(*m_win->fx().openAnother()).deductSold(u"牛肉"_s, u"公斤"_s, QString(), 1.5));
        e.Edit3->setText(u"30"_s);
        m_prompter.clear();
        QTest::mouseClick(e.BitBtn2, Qt::LeftButton);
        QCOMPARE(m_prompter.texts(), QStringList{u"库存数据已被其他工作站修改，请您重新修改！"_s});
        QVERIFY(e.isVisible());
        QVERIFY(!e.Finished);
        // The refused save reloads the fresh figures and drops the typed 30, so the user corrects
        // again on what is now stored.
        QCOMPARE(e.Edit3->text(), u"8.5"_s);
        QCOMPARE(e.Edit5->text(), u"170"_s);
        QCOMPARE(logRows(), 0);
        // Corrected again on the fresh figures, it saves.
        e.Edit3->setText(u"30"_s);
        m_prompter.clear();
        QTest::mouseClick(e.BitBtn2, Qt::LeftButton);
        QCOMPARE(m_prompter.texts(), QStringList{u"数据修改成功！"_s});
    }));
    QCOMPARE(StockLedger(db()).row(id)->quantity, 30.0);
    QCOMPARE(logRows(), 2);
}

void TestStockBookWindows::revokedRightRefusesTheSave()
{
    const qint64 id = addRow(u"牛肉"_s, u"一号库"_s, 10, u"20"_s, u"200"_s);
    auto w = openBook();
    m_prompter.answer(Prompter::Yes);
    QVERIFY(modifyInEditor(*w, [&](Tstockeditdlg &e) {
        // The right is revoked through another connection while the editor is open, so the check
        // that refuses the save runs at save time, not when the editor opened.
        m_win->fx().openAnother()->exec(u"update 管理员设置 set 库存修改 = ? where 姓名 = ?"_s, {false, Manager});
        e.Edit3->setText(u"30"_s);
        m_prompter.clear();
        QTest::mouseClick(e.BitBtn2, Qt::LeftButton);
        QCOMPARE(m_prompter.texts(), QStringList{u"您没有修改库存的权限！"_s});
        QVERIFY(e.isVisible());
        QTest::mouseClick(e.BitBtn3, Qt::LeftButton);
    }));
    QCOMPARE(StockLedger(db()).row(id)->quantity, 10.0);
    QCOMPARE(logRows(), 0);
}

void TestStockBookWindows::failedSaveKeepsTheEditorOpen_data()
{
    QTest::addColumn<int>("statement");
    // Each statement of the save in turn (the right, the row's lock and read, the two images, the update).
    for (int n = 1; n <= 6; ++n)
        QTest::newRow(qPrintable(QString::number(n))) << n;
}

void TestStockBookWindows::failedSaveKeepsTheEditorOpen()
{
    QFETCH(int, statement);
    const qint64 id = addRow(u"牛肉"_s, u"一号库"_s, 10, u"20"_s, u"200"_s);
    auto w = openBook();
    const QStringList before = TestData::tableSnapshot(db(), {u"库存表"_s, u"库存修改表"_s});
    m_prompter.answer(Prompter::Yes);
    QVERIFY(modifyInEditor(*w, [&](Tstockeditdlg &e) {
        e.Edit3->setText(u"30"_s);
        m_prompter.clear();
        Database &program = m_win->services().ADOConnection1;
        // failAtStatement makes the numbered statement on the program's own connection fail; the
        // data row's number is shifted by one here.
        program.failAtStatement(statement + 1);
        QTest::mouseClick(e.BitBtn2, Qt::LeftButton);
        // Injection is switched off again before the retry below.
        program.failAtStatement(0);
        QCOMPARE(m_prompter.texts(), QStringList{u"数据库发生异常，库存修改失败！"_s});
        QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Error);
        QVERIFY(e.isVisible());
        // Whichever statement failed, neither the stock table nor the log changed.
        QCOMPARE(TestData::tableSnapshot(db(), {u"库存表"_s, u"库存修改表"_s}), before);
        // The same correction saves once the database answers again.
        m_prompter.clear();
        QTest::mouseClick(e.BitBtn2, Qt::LeftButton);
        QCOMPARE(m_prompter.texts(), QStringList{u"数据修改成功！"_s});
    }));
    QCOMPARE(StockLedger(db()).row(id)->quantity, 30.0);
    QCOMPARE(logRows(), 2);
}

void TestStockBookWindows::pickerTakesTheGoodsName()
{
    addRow(u"牛肉"_s, u"一号库"_s, 10, u"20"_s, u"200"_s);
    addRow(u"鸡翅"_s, u"冷藏库"_s, 3, u"9"_s, u"27"_s);
    auto w = openBook();
    m_prompter.answer(Prompter::Yes);
    bool pickerSeen = false;
    QVERIFY(modifyInEditor(*w, [&](Tstockeditdlg &e) {
        // The picker is itself modal, so its handler is armed before SpeedButton1 is clicked.
        WindowTesting::onModal(
            this,
            [&](QWidget *picker) {
                QCOMPARE(picker->windowTitle(), u"已存物品"_s);
                // Filtering on 鸡 leaves 鸡翅 as the only match.
                picker->findChild<QLineEdit *>(u"Edit1"_s)->setText(u"鸡"_s);
                QTest::mouseClick(picker->findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);
            },
            &pickerSeen);
        QTest::mouseClick(e.SpeedButton1, Qt::LeftButton);
        QVERIFY(pickerSeen);
        // Only the name is taken over; the row's other fields stay.
        QCOMPARE(e.Edit1->text(), u"鸡翅"_s);
        // The warehouse stays 一号库 from the edited row rather than the picked row's 冷藏库.
        QCOMPARE(e.ComboBox2->currentText(), u"一号库"_s);
        QCOMPARE(e.Edit3->text(), u"10"_s);
        QTest::mouseClick(e.BitBtn3, Qt::LeftButton);
    }));
}

void TestStockBookWindows::deleteAsksAndDeletes_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("rowsLeft");
    QTest::newRow("yes") << int(Prompter::Yes) << 1;
    QTest::newRow("no") << int(Prompter::No) << 2;
    // 0 queues no answer; the row must survive just as it does after No.
    QTest::newRow("unanswered") << 0 << 2;
}

void TestStockBookWindows::deleteAsksAndDeletes()
{
    QFETCH(int, answer);
    QFETCH(int, rowsLeft);
    addRow(u"牛肉"_s, u"一号库"_s, 10, u"20"_s, u"200"_s);
    addRow(u"鸡翅"_s, u"冷藏库"_s, 3, u"9"_s, u"27"_s);
    auto w = openBook();
    if (answer != 0)
        m_prompter.answer(Prompter::Button(answer));
    QTest::mouseClick(button(*w, u"ToolButton15"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"您确信要删除此条记录吗？"_s});
    QCOMPARE(db().scalar(u"select count(*) from 库存表"_s).toInt(), rowsLeft);
    QCOMPARE(w->rowCount(), rowsLeft);
    // Deleting writes nothing to the modification log.
    QCOMPARE(logRows(), 0);
}

void TestStockBookWindows::deleteOfARowGoneMeanwhile()
{
    addRow(u"牛肉"_s, u"一号库"_s, 10, u"20"_s, u"200"_s);
    auto w = openBook();
    // The row is removed behind the loaded book, so the confirmed delete finds it gone and says
    // so.
    db().exec(u"delete from 库存表"_s);
    m_prompter.answer(Prompter::Yes);
    QTest::mouseClick(button(*w, u"ToolButton15"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), (QStringList{u"您确信要删除此条记录吗？"_s, u"该库存记录已被其他工作站删除！"_s}));
}

void TestStockBookWindows::reportOfTheBook()
{
    addRow(u"牛肉"_s, u"一号库"_s, 10.5, u"20"_s, u"210"_s);
    auto w = openBook();
    const ReportDocument r = w->report();
    QCOMPARE(r.definition().title, u"库存明细"_s);
    QStringList headings;
    for (const ReportColumn &c : r.definition().columns)
        headings << c.caption;
    QCOMPARE(headings,
             (QStringList{u"ID"_s, u"货名"_s, u"货品类型"_s, u"存货单位"_s, u"存货数量"_s, u"成本均价"_s, u"总价值"_s,
                          u"最新入库"_s, u"存货库房"_s}));
    QCOMPARE(int(r.rows().size()), 1);
    const QStringList cells = r.cells(r.rows().front());
    // The first cell, the database-assigned ID, is skipped; money cells carry two decimals and 元,
    // and the date is year-month-day.
    QCOMPARE(cells.mid(1),
             (QStringList{u"牛肉"_s, u"肉类"_s, u"公斤"_s, u"10.5"_s, u"20.00元"_s, u"210.00元"_s, u"2026-11-03"_s,
                          u"一号库"_s}));
    QCOMPARE(r.definition().pageFooter, u"第[PAGE#]页"_s);
    QVERIFY(r.definition().printTime);
}

void TestStockBookWindows::finderNarrowsTheBook_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QStringList>("goods");
    // Name contains 肉 gives 牛肉 and 猪肉; quantity between 3 and 5.5 keeps both ends, listing 3 and
    // 5.5 but not 10.
    QTest::newRow("name contains") << u"Edit1"_s << u"肉"_s << QString() << QStringList{u"牛肉"_s, u"猪肉"_s};
    QTest::newRow("warehouse") << u"ComboBox2"_s << u"冷藏"_s << QString() << QStringList{u"鸡翅"_s};
    QTest::newRow("quantity between") << u"Edit4"_s << u"3"_s << u"5.5"_s << QStringList{u"鸡翅"_s, u"猪肉"_s};
}

void TestStockBookWindows::finderNarrowsTheBook()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, second);
    QFETCH(QStringList, goods);
    addRow(u"牛肉"_s, u"一号库"_s, 10, u"20"_s, u"200"_s);
    addRow(u"鸡翅"_s, u"冷藏库"_s, 3, u"9"_s, u"27"_s);
    addRow(u"猪肉"_s, u"一号库"_s, 5.5, u"2"_s, u"11"_s);
    auto w = openBook();
    bool seen = false;
    WindowTesting::onModal(
        this,
        [&](QWidget *f) {
            QCOMPARE(f->objectName(), u"stocknumfdlg"_s);
            QCOMPARE(f->windowTitle(), u"库存查询"_s);
            if (auto *c = f->findChild<QComboBox *>(field))
                c->setEditText(text);
            else
                f->findChild<QLineEdit *>(field)->setText(text);
            if (!second.isEmpty())
                f->findChild<QLineEdit *>(u"Edit5"_s)->setText(second);
            QTest::mouseClick(f->findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);
            QTest::mouseClick(f->findChild<QPushButton *>(u"BitBtn2"_s), Qt::LeftButton);
        },
        &seen);
    QTest::mouseClick(button(*w, u"ToolButton2"_s), Qt::LeftButton);
    QVERIFY(seen);
    QStringList found;
    for (int r = 0; r < w->rowCount(); ++r)
        found << w->model()->value(r, u"货名"_s).toString();
    QCOMPARE(found, goods);
}

void TestStockBookWindows::lookOfTheWindows()
{
    LUNET_SCREENSHOT_FOLDER(folder);
    addRow(u"牛肉"_s, u"一号库"_s, 10.5, u"20"_s, u"210"_s);
    addRow(u"青岛啤酒"_s, u"冷藏库"_s, 24, u"3.5"_s, u"84"_s);
    // A row with a negative quantity and value is part of the screenshot data.
    addRow(u"鸡翅"_s, u"前台"_s, -1.25, u"9"_s, u"-11.25"_s);
    auto w = openBook();
    w->showNormal();
    // A fixed normal size instead of maximized, so the screenshot has the same dimensions on every
    // machine.
    w->resize(1100, 500);
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QVERIFY(w->grab().save(folder + u"/stocknumdlg.png"_s));
    {
        const StockRow row = *StockLedger(db()).row(w->currentValue(u"ID"_s).toLongLong());
        // The editor is built straight on the current row, skipping the question that the modify
        // button asks.
        Tstockeditdlg e(m_win->services(), Manager, row, w.get());
        e.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e));
        QVERIFY(e.grab().save(folder + u"/stockeditdlg.png"_s));
        // Finished is set so the editor can close when it is destroyed at the end of this scope.
        e.Finished = true;
    }
    // The finder is built on the book it narrows.
    Tstocknumfdlg f(*w);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QVERIFY(f.grab().save(folder + u"/stocknumfdlg.png"_s));
}

LUNET_DB_TEST_MAIN(TestStockBookWindows)
#include "tst_stockbookwindows.moc"
