/*
 * Drives the dish list window, its dish editor, the search window, the recipe editor and the goods
 * picker through their widgets, and checks what they show, what the scripted prompter receives and
 * what reaches the database. Each test gets a fresh WindowFixture from init, seeded with the
 * categories and units the editor's combo boxes use, and cleanup drops it. Dishes are stored
 * either directly through DishStore by addDish or through the editor, which addEditor opens from
 * the list and fill completes. Modal windows are handled by onModal, which queues its checks to
 * run inside the window's own event loop. recipe reads a dish's recipe rows back so tests can tell
 * saved rows from unsaved ones.
 */
#include "DishStore.h"
#include "FindMdlg.h"
#include "Frmselectfgoods.h"
#include "MInfordlg.h"
#include "MInputdlg.h"
#include "RecipeStore.h"
#include "RecordGrid.h"
#include "RecordListModel.h"
#include "ScriptedPrompter.h"
#include "Taocandlg.h"
#include "TestData.h"
#include "WindowFixture.h"
#include "WindowTesting.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;

// The dish list, editor, search and recipe editor, driven through their widgets.
class TestDishWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void dishAddedThroughTheEditor();
    void lastNumberNotANumber();
    void saveChecksInOrder_data();
    void saveChecksInOrder();
    void duplicateNumberRefused();
    void modifyReturnsToTheRow();
    void modifyStartsFromTheStoredDish();
    void modifyOfADishGone();
    void finder();
    void recipeRowsGoWhenTheEditorCloses_data();
    void recipeRowsGoWhenTheEditorCloses();
    void recipeKeptWhenTheDishIsSaved();
    void recipeQuantityMustBeANumber();
    void recipeFilterIsLiteral_data();
    void recipeFilterIsLiteral();
    void recipeNeedsTheFullName();
    void pickerFillsNameAndUnit();
    void deleteRefusedOnAnOpenBill_data();
    void deleteRefusedOnAnOpenBill();
    void printedMenu();
    void lookOfTheWindows();

private:
    // Every query here goes through the connection held by the fixture's context, the same context
    // each window is built with, so the checks see what the windows wrote.
    Database &db() { return m_win->context().ADOConnection1(); }
    // Texts of the messages the prompter has shown since it was last cleared; tests compare the
    // whole list, so any extra message fails the check.
    QStringList texts() const { return m_prompter.texts(); }
    void addDish(const QString &number, const QString &name, const QString &price = u"28"_s);
    QStringList recipe(const QString &dish);
    static void click(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Opens the editor of the list by "添加" and fills a complete dish.
    TMInfordlg *addEditor(TMInputdlg &list);
    static void fill(TMInfordlg *e, const QString &name, const QString &price = u"28"_s);
    // Runs `inside` on the modal window that `open` shows.
    template <class W> static void onModal(const std::function<void()> &open, const std::function<void(W *)> &inside)
    {
        // Records that the checks were reached; if open() never shows a W, the QVERIFY after
        // open() fails.
        bool ran = false;
        // A zero timer fires only once control is back in an event loop, which for a modal window
        // is its own exec loop, so `inside` runs while the window is up and before open() returns.
        QTimer::singleShot(0, [&] {
            if (auto *w = qobject_cast<W *>(QApplication::activeModalWidget())) {
                inside(w);
                ran = true;
                // A window that `inside` left open is rejected so that open() can return; one
                // already closed by a button is left alone.
                if (w->isVisible())
                    w->reject();
            }
        });
        open();
        // QVERIFY returns only from this helper, so the failure is recorded but the calling test
        // goes on.
        QVERIFY(ran);
    }

    // A member of the test object, so it outlives every fixture; it collects the messages the
    // windows show and supplies scripted answers such as the one given before a delete.
    ScriptedPrompter m_prompter;
    // Qt calls init and cleanup around each test function and each data row, so each run gets its
    // own fixture.
    std::unique_ptr<WindowFixture> m_win;
};

void TestDishWindows::init()
{
    m_win = std::make_unique<WindowFixture>();
    // If starting fails, the failed QVERIFY in init makes Qt skip the test function.
    QVERIFY(m_win->start(m_prompter, u"VIRTUAL=0.00\nPOINT_COUNT=0\nPORT=SINGLE\nCOMPUTERNAME=前台一\n"_s));
    // Seeds the choices the editor offers; fill types 份, 热菜 and 川菜, and
    // modifyStartsFromTheStoredDish switches a dish to 例 and 凉菜.
    for (const QString &c : {u"凉菜"_s, u"热菜"_s})
        db().exec(u"insert into 菜品大类 (类型) values (?)"_s, {c});
    for (const QString &c : {u"川菜"_s, u"粤菜"_s})
        db().exec(u"insert into 菜品小类 (小类) values (?)"_s, {c});
    for (const QString &c : {u"份"_s, u"例"_s})
        db().exec(u"insert into 菜品单位 (单位) values (?)"_s, {c});
}

void TestDishWindows::cleanup()
{
    // Releases the fixture and its windows so the next init builds a new one.
    m_win.reset();
}

void TestDishWindows::addDish(const QString &number, const QString &name, const QString &price)
{
    // Stores a dish without opening any window, so tests can set up existing dishes; the small
    // category is left unset.
    DishStore::Draft d;
    d.number = number;
    d.fullName = name;
    d.unit = u"份"_s;
    d.bigCategory = u"热菜"_s;
    d.price = price;
    // save returns a refusal when it rejects the draft; qFatal then ends the whole run, because
    // every later check rests on this dish.
    if (const auto refusal = DishStore(db(), m_win->context().Bast1()).save(d))
        qFatal("dish refused: %s", qPrintable(refusal->message.text));
}

// "名称|数量|成本|saved" per row of the dish.
QStringList TestDishWindows::recipe(const QString &dish)
{
    // Rows are read in id order and the cost goes through plainPrice, so tests compare plain text
    // such as 鸡肉|3|36|unsaved.
    QStringList out;
    for (const QSqlRecord &r :
         db().rows(u"select 名称, 数量, 成本, 保存 from 套餐成分 where 所属编号 = ? order by id"_s, {dish}))
        out << r.value(0).toString() + u'|' + r.value(1).toString() + u'|'
                + DishStore::plainPrice(Money::fromVariant(r.value(2))) + u'|'
                + (r.value(3).toBool() ? u"saved"_s : u"unsaved"_s);
    return out;
}

TMInfordlg *TestDishWindows::addEditor(TMInputdlg &list)
{
    // ToolButton1 is the list's add command; the editor is not returned by the click but found
    // afterwards as a child of the list.
    click(list.command(u"ToolButton1"_s));
    auto *e = list.findChild<TMInfordlg *>();
    // A null editor is returned as it is so the caller's QVERIFY reports it; a window that never
    // becomes active only warns, so the field checks still run.
    if (e && !QTest::qWaitForWindowActive(e))
        qWarning("editor not active");
    return e;
}

void TestDishWindows::fill(TMInfordlg *e, const QString &name, const QString &price)
{
    // Fills every field the save checks require except the number, which the editor generates;
    // combo texts are typed in, not chosen from the items.
    e->DBEdit2->setText(name);
    e->ComboBox1->setEditText(u"份"_s);
    e->ComboBox2->setEditText(u"热菜"_s);
    e->ComboBox3->setEditText(u"川菜"_s);
    e->DBEdit4->setText(price);
}

void TestDishWindows::dishAddedThroughTheEditor()
{
    // One dish numbered 000007 makes the next generated number 000008.
    addDish(u"000007"_s, u"凉拌黄瓜"_s, u"12"_s);
    TMInputdlg list(m_win->context());
    WindowTesting::showAndWait(&list);
    QCOMPARE(list.windowTitle(), u"菜品录入"_s);
    QCOMPARE(list.footer->text(), u"合计菜品:1种"_s);
    TMInfordlg *e = addEditor(list);
    QVERIFY(e);
    QCOMPARE(e->windowTitle(), u"菜品信息设置"_s);
    // EditMode is 0 while adding; modifyReturnsToTheRow sees 1 while modifying.
    QCOMPARE(list.EditMode, 0);
    // The last number plus one, six digits wide.
    QCOMPARE(e->DBEdit1->text(), u"000008"_s);
    QCOMPARE(list.NewNumber, u"000008"_s);
    QVERIFY(e->BitBtn1->isEnabled());
    QVERIFY(!e->BitBtn3->isEnabled());
    fill(e, u"宫保鸡丁"_s);
    // The short code is derived from the full name as soon as the name is set.
    QCOMPARE(e->DBEdit3->text(), u"GBJD"_s);
    // A short code typed by hand is replaced at once.
    e->DBEdit3->setText(u"XX"_s);
    QCOMPARE(e->DBEdit3->text(), u"GBJD"_s);
    // CheckBox1 lands in 不打折 and dxCurrencyEdit1 in 成本, as the row read below shows.
    e->CheckBox1->setChecked(true);
    e->dxCurrencyEdit1->setText(u"9.5"_s);
    click(e->BitBtn1);
    QCOMPARE(texts(), QStringList{u"操作完成！"_s});
    QCOMPARE(m_prompter.messages().back().caption, u"完成"_s);
    const auto rows
        = db().rows(u"select 菜品全名, 菜品简称, 单位, 大类, 小类, 单价, 成本, 不打折 from 菜品 where 菜品编号 = ?"_s,
                    {u"000008"_s});
    // QCOMPARE needs both sides of one type, hence size_t(1) against the container's size.
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].value(0).toString(), u"宫保鸡丁"_s);
    QCOMPARE(rows[0].value(1).toString(), u"GBJD"_s);
    QCOMPARE(rows[0].value(2).toString(), u"份"_s);
    QCOMPARE(rows[0].value(3).toString(), u"热菜"_s);
    QCOMPARE(rows[0].value(4).toString(), u"川菜"_s);
    QCOMPARE(DishStore::plainPrice(Money::fromVariant(rows[0].value(5))), u"28"_s);
    QCOMPARE(DishStore::plainPrice(Money::fromVariant(rows[0].value(6))), u"9.5"_s);
    QVERIFY(rows[0].value(7).toBool());
    // The list went to its last row; the editor stays for the next dish.
    QCOMPARE(list.rowCount(), 2);
    QCOMPARE(list.currentRow(), 1);
    QCOMPARE(list.footer->text(), u"合计菜品:2种"_s);
    QVERIFY(e->isVisible());
    QVERIFY(!e->BitBtn1->isEnabled());
    QVERIFY(e->BitBtn3->isEnabled());

    // BitBtn3 (下一条) resets the form for another dish: the number advances to 000009, unit,
    // category and cost are emptied, save is enabled again and focus goes to the big category.
    click(e->BitBtn3);
    QCOMPARE(e->DBEdit1->text(), u"000009"_s);
    QCOMPARE(e->ComboBox1->currentText(), QString());
    QCOMPARE(e->ComboBox2->currentText(), QString());
    QCOMPARE(e->dxCurrencyEdit1->text(), u"0"_s);
    QVERIFY(!e->CheckBox1->isChecked());
    QVERIFY(e->BitBtn1->isEnabled());
    QVERIFY(!e->BitBtn3->isEnabled());
    // Focus changes arrive through later events, so QTRY keeps polling until it moves.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(e->ComboBox2));
}

void TestDishWindows::lastNumberNotANumber()
{
    // With A001 stored beside 000001, the message names A001 as the last number, which cannot be
    // incremented.
    addDish(u"000001"_s, u"凉拌黄瓜"_s, u"12"_s);
    addDish(u"A001"_s, u"拍黄瓜"_s, u"10"_s);
    const QString notANumber = u"最后一个编号“A001”不是数字，无法生成新的编号！"_s;
    TMInputdlg list(m_win->context());
    WindowTesting::showAndWait(&list);
    TMInfordlg *e = addEditor(list);
    QCOMPARE(texts(), QStringList{notANumber});
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Error);
    // The editor opens all the same, the number left to the operator.
    QVERIFY(e);
    QVERIFY(e->isVisible());
    QVERIFY(e->DBEdit1->text().isEmpty());
    // Cleared so the next comparisons see only the messages from saving.
    m_prompter.clear();
    e->DBEdit1->setText(u"000002"_s);
    fill(e, u"宫保鸡丁"_s);
    click(e->BitBtn1);
    QCOMPARE(texts(), QStringList{u"操作完成！"_s});
    QCOMPARE(db().scalar(u"select 菜品全名 from 菜品 where 菜品编号 = '000002'"_s).toString(), u"宫保鸡丁"_s);
    // "下一条" goes on the same way.
    m_prompter.clear();
    click(e->BitBtn3);
    QCOMPARE(texts(), QStringList{notANumber});
    QVERIFY(e->isVisible());
    QVERIFY(e->DBEdit1->text().isEmpty());
    QVERIFY(e->BitBtn1->isEnabled());
    QVERIFY(list.isVisible());
}

void TestDishWindows::saveChecksInOrder_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("big");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // Each row passes one more check than the row before, so together they show the order of the
    // checks; focus names the widget that must get focus after the refusal.
    const QString first = u"为了方便您的管理，菜品编号与菜品名称不能为空！"_s;
    // An empty number gives the same message as an empty name and still puts focus on the name.
    QTest::newRow("no number") << u""_s << u"鱼香肉丝"_s << u""_s << u""_s << u""_s << first << u"DBEdit2"_s;
    // A name of spaces alone counts as empty, as does the single space given for the unit in the
    // next row.
    QTest::newRow("no name") << u"000001"_s << u"  "_s << u""_s << u""_s << u""_s << first << u"DBEdit2"_s;
    QTest::newRow("no unit") << u"000001"_s << u"鱼香肉丝"_s << u" "_s << u""_s << u""_s
                             << u"请您为该菜品添加出售单位！"_s << u"ComboBox1"_s;
    QTest::newRow("no big category") << u"000001"_s << u"鱼香肉丝"_s << u"份"_s << u""_s << u""_s
                                     << u"请您为该菜品设置所属大类！"_s << u"ComboBox2"_s;
    QTest::newRow("no price") << u"000001"_s << u"鱼香肉丝"_s << u"份"_s << u"热菜"_s << u""_s
                              << u"请您为该菜品设置出售单价！"_s << u"DBEdit4"_s;
}

void TestDishWindows::saveChecksInOrder()
{
    QFETCH(QString, number);
    QFETCH(QString, name);
    QFETCH(QString, unit);
    QFETCH(QString, big);
    QFETCH(QString, price);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TMInputdlg list(m_win->context());
    WindowTesting::showAndWait(&list);
    TMInfordlg *e = addEditor(list);
    QVERIFY(e);
    e->DBEdit1->setText(number);
    e->DBEdit2->setText(name);
    e->ComboBox1->setEditText(unit);
    e->ComboBox2->setEditText(big);
    e->DBEdit4->setText(price);
    // Focus is moved off the fields first so the focus check proves the refusal moved it.
    e->BitBtn4->setFocus();
    click(e->BitBtn1);
    QCOMPARE(texts(), QStringList{message});
    QCOMPARE(m_prompter.messages().back().caption, u"提示"_s);
    QTRY_COMPARE(QApplication::focusWidget(), e->findChild<QWidget *>(focus));
    QCOMPARE(db().scalar(u"select count(*) from 菜品"_s).toInt(), 0);
    QVERIFY(e->isVisible());
}

void TestDishWindows::duplicateNumberRefused()
{
    addDish(u"000001"_s, u"宫保鸡丁"_s);
    TMInputdlg list(m_win->context());
    WindowTesting::showAndWait(&list);
    TMInfordlg *e = addEditor(list);
    QVERIFY(e);
    // Overwrites the generated number with one already stored.
    e->DBEdit1->setText(u"000001"_s);
    fill(e, u"鱼香肉丝"_s);
    click(e->BitBtn1);
    QCOMPARE(texts(), QStringList{u"菜品\"000001\"已经存在!"_s});
    QCOMPARE(db().scalar(u"select count(*) from 菜品"_s).toInt(), 1);
    QVERIFY(e->isVisible());
}

void TestDishWindows::modifyReturnsToTheRow()
{
    addDish(u"000001"_s, u"宫保鸡丁"_s);
    addDish(u"000002"_s, u"鱼香肉丝"_s);
    addDish(u"000003"_s, u"麻婆豆腐"_s);
    TMInputdlg list(m_win->context());
    WindowTesting::showAndWait(&list);
    // Selects the second dish, 000002; ToolButton2 is the modify command.
    list.grid()->moveTo(1);
    click(list.command(u"ToolButton2"_s));
    auto *e = list.findChild<TMInfordlg *>();
    QVERIFY(e);
    QCOMPARE(list.EditMode, 1);
    QCOMPARE(e->DBEdit2->text(), u"鱼香肉丝"_s);
    QCOMPARE(e->ComboBox1->currentText(), u"份"_s);
    // While modifying, BitBtn2 reads 取消 and 下一条 is hidden.
    QCOMPARE(e->BitBtn2->text(), u"取消"_s);
    QVERIFY(e->BitBtn3->isHidden());
    e->DBEdit4->setText(u"32"_s);
    click(e->BitBtn1);
    QCOMPARE(texts(), QStringList{u"操作完成！"_s});
    QCOMPARE(DishStore::plainPrice(
                 Money::fromVariant(db().scalar(u"select 单价 from 菜品 where 菜品编号 = ?"_s, {u"000002"_s}))),
             u"32"_s);
    // After a modify save the editor goes away later rather than at once, hence QTRY; the list
    // keeps the modified row current.
    QTRY_VERIFY(!list.findChild<TMInfordlg *>());
    QCOMPARE(list.currentRow(), 1);
    QCOMPARE(list.rowCount(), 3);

    // An empty menu cannot be modified.
    db().exec(u"delete from 菜品"_s);
    click(list.command(u"ToolButton6"_s));
    m_prompter.clear();
    click(list.command(u"ToolButton2"_s));
    QCOMPARE(texts(), QStringList{u"菜品库中数据为空，无法执行修改操作！"_s});
    QVERIFY(!list.findChild<TMInfordlg *>());
}

void TestDishWindows::modifyStartsFromTheStoredDish()
{
    addDish(u"000001"_s, u"宫保鸡丁"_s, u"28"_s);
    TMInputdlg list(m_win->context());
    WindowTesting::showAndWait(&list);
    // Another workstation changes the dish after this list was read.
    m_win->fx().openAnother()->exec(u"update 菜品 set 单价 = 35, 单位 = '例', 大类 = '凉菜', 成本 = 11, 不打折 = ? "
                                    u"where 菜品编号 = '000001'"_s,
                                    {QVariant(true)});
    // The editor reads the dish again from the database instead of the list's row, so the other
    // connection's values appear.
    click(list.command(u"ToolButton2"_s));
    auto *e = list.findChild<TMInfordlg *>();
    QVERIFY(e);
    QCOMPARE(e->DBEdit2->text(), u"宫保鸡丁"_s);
    QCOMPARE(e->DBEdit4->text(), u"35"_s);
    QCOMPARE(e->ComboBox1->currentText(), u"例"_s);
    QCOMPARE(e->ComboBox2->currentText(), u"凉菜"_s);
    QCOMPARE(e->dxCurrencyEdit1->text(), u"11"_s);
    QVERIFY(e->CheckBox1->isChecked());
    // Saved unchanged, the other workstation's change stays.
    click(e->BitBtn1);
    QCOMPARE(texts(), QStringList{u"操作完成！"_s});
    const auto rows = db().rows(u"select 单价, 单位, 大类, 成本, 不打折 from 菜品 where 菜品编号 = '000001'"_s);
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(DishStore::plainPrice(Money::fromVariant(rows[0].value(0))), u"35"_s);
    QCOMPARE(rows[0].value(1).toString(), u"例"_s);
    QCOMPARE(rows[0].value(2).toString(), u"凉菜"_s);
    QCOMPARE(DishStore::plainPrice(Money::fromVariant(rows[0].value(3))), u"11"_s);
    QVERIFY(rows[0].value(4).toBool());
}

void TestDishWindows::modifyOfADishGone()
{
    addDish(u"000001"_s, u"宫保鸡丁"_s);
    addDish(u"000002"_s, u"鱼香肉丝"_s);
    TMInputdlg list(m_win->context());
    WindowTesting::showAndWait(&list);
    // Deletes the dish that is current in the list through a second connection.
    m_win->fx().openAnother()->exec(u"delete from 菜品 where 菜品编号 = '000001'"_s);
    click(list.command(u"ToolButton2"_s));
    QCOMPARE(texts(), QStringList{u"该菜品已被删除，无法修改！"_s});
    QVERIFY(!list.findChild<TMInfordlg *>());
    // The refusal also reloads the list, leaving the remaining dish current.
    QCOMPARE(list.rowCount(), 1);
    QCOMPARE(list.currentValue(u"菜品编号"_s).toString(), u"000002"_s);
    QCOMPARE(db().scalar(u"select count(*) from 菜品"_s).toInt(), 1);
}

void TestDishWindows::finder()
{
    addDish(u"000001"_s, u"宫保鸡丁"_s, u"28"_s);
    addDish(u"000002"_s, u"鱼香肉丝"_s, u"22"_s);
    addDish(u"000003"_s, u"辣子鸡"_s, u"46"_s);
    TMInputdlg list(m_win->context());
    WindowTesting::showAndWait(&list);
    // ToolButton5 opens the search window as a child of the list.
    click(list.command(u"ToolButton5"_s));
    auto *f = list.findChild<TFindMdlg *>();
    QVERIFY(f);
    QVERIFY(QTest::qWaitForWindowExposed(f));
    QCOMPARE(f->windowTitle(), u"菜品查询"_s);
    // Not modal: the list stays usable while the search is open.
    QVERIFY(!f->isModal());
    QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget *>(&list));
    auto *find = f->findChild<QPushButton *>(u"BitBtn1"_s);
    QVERIFY(find);

    // Nothing filled: refused, the list left empty, the search stays open.
    click(find);
    QCOMPARE(texts(), QStringList{u"请您输入查询条件！"_s});
    QCOMPARE(list.rowCount(), 0);
    QVERIFY(f->isVisible());

    // One price bound alone is ignored.
    m_prompter.clear();
    // A lower price bound alone adds no condition, so the search still counts as empty.
    f->findChild<QLineEdit *>(u"Edit4"_s)->setText(u"20"_s);
    click(find);
    QCOMPARE(texts(), QStringList{u"请您输入查询条件！"_s});

    // Nothing found: reported, the search stays open.
    m_prompter.clear();
    // With Edit4 still at 20, this asks for names containing 鱼 priced 20 to 21; 鱼香肉丝 at 22 falls
    // outside.
    f->findChild<QLineEdit *>(u"Edit2"_s)->setText(u"鱼"_s);
    f->findChild<QLineEdit *>(u"Edit5"_s)->setText(u"21"_s);
    click(find);
    QCOMPARE(texts(), QStringList{u"库中不存在符合查询条件的信息！"_s});
    QVERIFY(f->isVisible());

    // Name and price range: the matching dishes, and the search closes.
    m_prompter.clear();
    // Now 20 to 30 with 鸡: 宫保鸡丁 at 28 matches, 辣子鸡 at 46 does not.
    f->findChild<QLineEdit *>(u"Edit2"_s)->setText(u"鸡"_s);
    f->findChild<QLineEdit *>(u"Edit5"_s)->setText(u"30"_s);
    click(find);
    QCOMPARE(texts(), QStringList());
    QCOMPARE(list.rowCount(), 1);
    QCOMPARE(list.currentValue(u"菜品全名"_s).toString(), u"宫保鸡丁"_s);
    QTRY_VERIFY(!list.findChild<TFindMdlg *>());

    // "全部" brings every dish back.
    click(list.command(u"ToolButton6"_s));
    QCOMPARE(list.rowCount(), 3);
}

void TestDishWindows::recipeRowsGoWhenTheEditorCloses_data()
{
    // Three ways of closing an unsaved editor: its close box, the Escape key and its 退出 button.
    QTest::addColumn<int>("how");
    QTest::newRow("close box") << 0;
    QTest::newRow("Escape") << 1;
    QTest::newRow("退出") << 2;
}

void TestDishWindows::recipeRowsGoWhenTheEditorCloses()
{
    QFETCH(int, how);
    // Two goods costing 12 and 6 with the codes JR and HS, which the recipe filter matches.
    TestData::addStock(db(), u"鸡肉"_s, u"斤"_s, u"12"_s, u"JR"_s);
    TestData::addStock(db(), u"花生"_s, u"斤"_s, u"6"_s, u"HS"_s);
    TMInputdlg list(m_win->context());
    WindowTesting::showAndWait(&list);
    // QPointer turns null once the editor is deleted, which the test waits for after closing it.
    QPointer<TMInfordlg> e = addEditor(list);
    QVERIFY(e);
    fill(e, u"宫保鸡丁"_s);
    onModal<Ttaocandlg>([&] { click(e->BitBtn4); },
                        [&](Ttaocandlg *r) {
                            QCOMPARE(r->windowTitle(), u"添加菜品成分"_s);
                            QCOMPARE(r->cp_name->text(), u"宫保鸡丁"_s);
                            // The recipe is tied to the number generated for the dish, although
                            // the dish is not yet saved.
                            QCOMPARE(r->DishNo, u"000001"_s);
                            QCOMPARE(r->DBGridEh1->rowCount(), 2);
                            // The filter narrows by name or code.
                            r->Edit1->setText(u"HS"_s);
                            QCOMPARE(r->DBGridEh1->rowCount(), 1);
                            r->Edit1->clear();
                            // The first click adds one 鸡肉; with quantity 2 the second adds two
                            // more, and the quantity field returns to 1; the third click adds one
                            // 花生.
                            r->DBGridEh1->moveTo(0);
                            click(r->SpeedButton1);
                            r->Edit2->setText(u"2"_s);
                            click(r->SpeedButton1);
                            QCOMPARE(r->Edit2->text(), u"1"_s);
                            r->DBGridEh1->moveTo(1);
                            click(r->SpeedButton1);
                            QCOMPARE(r->DBGridEh2->rowCount(), 2);
                            // One unit off the second good deletes its row of one.
                            r->DBGridEh2->moveTo(1);
                            click(r->SpeedButton2);
                            QCOMPARE(r->DBGridEh2->rowCount(), 1);
                            // SpeedButton3 finishes the recipe and copies its cost into the
                            // editor.
                            click(r->SpeedButton3);
                        });
    // Rows are written at once but marked unsaved; the cost is 3 × 12 = 36, the single 花生 having
    // been removed.
    QCOMPARE(recipe(u"000001"_s), QStringList{u"鸡肉|3|36|unsaved"_s});
    QCOMPARE(e->dxCurrencyEdit1->text(), u"36"_s);
    QCOMPARE(e->recipeModel->rowCount(), 1);

    switch (how) {
    case 0:
        e->close();
        break;
    case 1:
        QTest::keyClick(e, Qt::Key_Escape);
        break;
    default:
        click(e->BitBtn2);
        break;
    }
    // However the editor closes, it is deleted, its unsaved recipe rows are removed, no dish is
    // stored and no question is asked.
    QTRY_VERIFY(e.isNull());
    QCOMPARE(recipe(u"000001"_s), QStringList());
    QCOMPARE(db().scalar(u"select count(*) from 菜品"_s).toInt(), 0);
    QCOMPARE(texts(), QStringList());
}

void TestDishWindows::recipeKeptWhenTheDishIsSaved()
{
    TestData::addStock(db(), u"鸡肉"_s, u"斤"_s, u"12"_s);
    TMInputdlg list(m_win->context());
    WindowTesting::showAndWait(&list);
    QPointer<TMInfordlg> e = addEditor(list);
    QVERIFY(e);
    fill(e, u"宫保鸡丁"_s);
    onModal<Ttaocandlg>([&] { click(e->BitBtn4); },
                        [&](Ttaocandlg *r) {
                            r->DBGridEh1->moveTo(0);
                            click(r->SpeedButton1);
                            click(r->SpeedButton3);
                        });
    // Saving the dish marks its recipe rows saved and stores the recipe cost, 12, as the dish
    // cost.
    click(e->BitBtn1);
    QCOMPARE(texts(), QStringList{u"操作完成！"_s});
    QCOMPARE(recipe(u"000001"_s), QStringList{u"鸡肉|1|12|saved"_s});
    QCOMPARE(DishStore::plainPrice(Money::fromVariant(db().scalar(u"select 成本 from 菜品"_s))), u"12"_s);
    // Closing after a save keeps the saved rows.
    e->close();
    QTRY_VERIFY(e.isNull());
    QCOMPARE(recipe(u"000001"_s), QStringList{u"鸡肉|1|12|saved"_s});

    // Modifying: a row added and not saved goes; the saved one stays, even with a removal
    // taken back ("removals take effect at once").
    TestData::addStock(db(), u"花生"_s, u"斤"_s, u"6"_s);
    list.grid()->moveTo(0);
    click(list.command(u"ToolButton2"_s));
    e = list.findChild<TMInfordlg *>();
    QVERIFY(e);
    QCOMPARE(e->recipeModel->rowCount(), 1);
    onModal<Ttaocandlg>([&] { click(e->BitBtn4); },
                        [&](Ttaocandlg *r) {
                            // Adds the second good without finishing, so its row stays unsaved.
                            r->DBGridEh1->moveTo(1);
                            click(r->SpeedButton1);
                            // Closing without "[F6]完成" leaves the unit cost as it was.
                        });
    QCOMPARE(e->dxCurrencyEdit1->text(), u"12"_s);
    // Cancelling the modify removes the unsaved row and leaves the saved one.
    click(e->BitBtn2);
    QTRY_VERIFY(e.isNull());
    QCOMPARE(recipe(u"000001"_s), QStringList{u"鸡肉|1|12|saved"_s});
}

void TestDishWindows::recipeQuantityMustBeANumber()
{
    TestData::addStock(db(), u"鸡肉"_s, u"斤"_s, u"12"_s);
    TMInputdlg list(m_win->context());
    WindowTesting::showAndWait(&list);
    TMInfordlg *e = addEditor(list);
    QVERIFY(e);
    fill(e, u"宫保鸡丁"_s);
    onModal<Ttaocandlg>([&] { click(e->BitBtn4); },
                        [&](Ttaocandlg *r) {
                            r->DBGridEh1->moveTo(0);
                            // A quantity that is not a number is refused with a conversion message
                            // and adds no row.
                            r->Edit2->setText(u"两"_s);
                            click(r->SpeedButton1);
                            QCOMPARE(texts(), QStringList{u"'两' is not a valid floating point value"_s});
                            QCOMPARE(r->DBGridEh2->rowCount(), 0);
                        });
    QCOMPARE(recipe(u"000001"_s), QStringList());
}

void TestDishWindows::recipeFilterIsLiteral_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("message");
    const QStringList all{u"100%牛肉"_s, u"a_b"_s, u"a\\b"_s, u"鸡丁"_s};
    QTest::newRow("percent") << u"%"_s << QStringList{u"100%牛肉"_s} << QString();
    QTest::newRow("underscore") << u"_"_s << QStringList{u"a_b"_s} << QString();
    QTest::newRow("backslash") << u"\\"_s << QStringList{u"a\\b"_s} << QString();
    // Names and codes match regardless of case: gbjd finds the code GBJD, A_B finds a_b.
    QTest::newRow("code in lower case") << u"gbjd"_s << QStringList{u"鸡丁"_s} << QString();
    QTest::newRow("name in upper case") << u"A_B"_s << QStringList{u"a_b"_s} << QString();
    // Invalid filters leave every good shown and report why: a NUL character, or more than 200
    // characters.
    QTest::newRow("NUL") << u"牛"_s + QChar(0) << all << u"查询内容中含有无效的字符，请您重新输入！"_s;
    QTest::newRow("long text") << QString(201, u'牛') << all << u"查询内容太长，最多200个字，请您重新输入！"_s;
}

void TestDishWindows::recipeFilterIsLiteral()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, shown);
    QFETCH(QString, message);
    TestData::addStock(db(), u"100%牛肉"_s, u"公斤"_s, u"40"_s, u"NR"_s);
    TestData::addStock(db(), u"a_b"_s, u"个"_s, u"1"_s);
    TestData::addStock(db(), u"a\\b"_s, u"个"_s, u"1"_s);
    TestData::addStock(db(), u"鸡丁"_s, u"份"_s, u"1"_s, u"GBJD"_s);
    TMInputdlg list(m_win->context());
    WindowTesting::showAndWait(&list);
    TMInfordlg *e = addEditor(list);
    QVERIFY(e);
    fill(e, u"宫保鸡丁"_s);
    // Cleared so only messages from the filter are compared.
    m_prompter.clear();
    onModal<Ttaocandlg>([&] { click(e->BitBtn4); },
                        [&](Ttaocandlg *r) {
                            r->Edit1->setText(filter);
                            QStringList names;
                            for (int row = 0; row < r->DBGridEh1->rowCount(); ++row)
                                names << r->stockModel->value(row, u"货名"_s).toString();
                            QCOMPARE(names, shown);
                            QCOMPARE(texts(), message.isEmpty() ? QStringList() : QStringList{message});
                        });
}

void TestDishWindows::recipeNeedsTheFullName()
{
    TMInputdlg list(m_win->context());
    WindowTesting::showAndWait(&list);
    TMInfordlg *e = addEditor(list);
    QVERIFY(e);
    // Spaces alone count as no full name, so the recipe editor does not open.
    e->DBEdit2->setText(u"  "_s);
    click(e->BitBtn4);
    QCOMPARE(texts(), QStringList{u"请先输入菜品全名！"_s});
    QCOMPARE(m_prompter.messages().back().caption, u"提示"_s);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(e->DBEdit2));
    QVERIFY(!e->findChild<Ttaocandlg *>());
}

void TestDishWindows::pickerFillsNameAndUnit()
{
    TestData::addStock(db(), u"可乐"_s, u"瓶"_s, u"2"_s);
    TestData::addStock(db(), u"雪碧"_s, u"听"_s, u"2"_s);
    TMInputdlg list(m_win->context());
    WindowTesting::showAndWait(&list);
    TMInfordlg *e = addEditor(list);
    QVERIFY(e);
    onModal<Tfrmselectfgoods>([&] { click(e->SpeedButton1); },
                              [&](Tfrmselectfgoods *p) {
                                  QCOMPARE(p->windowTitle(), u"选择商品"_s);
                                  // Opened with the mode menu.
                                  QCOMPARE(p->Mode, u"menu"_s);
                                  // Choosing the second good, 雪碧, fills the name, the unit 听 and
                                  // the short code XB.
                                  p->DBGrid1->moveTo(1);
                                  click(p->BitBtn1);
                              });
    QCOMPARE(e->DBEdit2->text(), u"雪碧"_s);
    QCOMPARE(e->ComboBox1->currentText(), u"听"_s);
    QCOMPARE(e->DBEdit3->text(), u"XB"_s);
    // Cancelling the picker with BitBtn2 leaves the fields as they were.
    onModal<Tfrmselectfgoods>([&] { click(e->SpeedButton1); }, [&](Tfrmselectfgoods *p) { click(p->BitBtn2); });
    QCOMPARE(e->DBEdit2->text(), u"雪碧"_s);
}

void TestDishWindows::deleteRefusedOnAnOpenBill_data()
{
    // A table holds bill B001 with the dish on it; only a table in state 占用 blocks the delete.
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("refused");
    QTest::newRow("open bill") << u"占用"_s << true;
    QTest::newRow("paid bill") << u"空闲"_s << false;
}

void TestDishWindows::deleteRefusedOnAnOpenBill()
{
    QFETCH(QString, state);
    QFETCH(bool, refused);
    addDish(u"000001"_s, u"宫保鸡丁"_s);
    db().exec(u"insert into 台位信息 (名称, 状态, 单号) values (?, ?, ?)"_s, {u"A01"_s, state, u"B001"_s});
    db().exec(u"insert into 消费菜品 (消费单号, 菜品编号, 数量, 价格) values (?, ?, ?, ?)"_s,
              {u"B001"_s, u"000001"_s, 1, u"28"_s});
    TMInputdlg list(m_win->context());
    WindowTesting::showAndWait(&list);
    // Answers the delete confirmation, which is asked before the bill check.
    m_prompter.answer(Prompter::Ok);
    click(list.command(u"ToolButton3"_s));
    QStringList expected{u"您确实要删除此条记录吗？"_s};
    if (refused)
        expected << u"该菜品还在未结帐的消费单上，不能删除！请在结帐后再删除。"_s;
    QCOMPARE(texts(), expected);
    QCOMPARE(db().scalar(u"select count(*) from 菜品"_s).toInt(), refused ? 1 : 0);
    QCOMPARE(list.rowCount(), refused ? 1 : 0);
}

void TestDishWindows::printedMenu()
{
    addDish(u"000001"_s, u"宫保鸡丁"_s, u"28"_s);
    addDish(u"000002"_s, u"鱼香肉丝"_s, u"22.5"_s);
    TMInputdlg list(m_win->context());
    WindowTesting::showAndWait(&list);
    QString text;
    QString font;
    QString title;
    // The viewer receives the built document instead of showing it, so its text and definition are
    // captured.
    list.setReportViewer([&](ReportDocument &doc) {
        text = doc.toPlainText();
        font = doc.definition().titleFont;
        title = doc.definition().title;
    });
    click(list.command(u"ToolButton9"_s));
    QCOMPARE(font, u"华文行楷"_s);
    QCOMPARE(title, u"菜    单"_s);
    // The title is spaced out; spaces are removed from its first line to compare it.
    QCOMPARE(text.section(u'\n', 0, 0).remove(u' '), u"菜单"_s);
    for (const QString &s : {u"菜品编号"_s, u"菜品名称"_s, u"类型"_s, u"单价"_s, u"000002"_s, u"鱼香肉丝"_s, u"热菜"_s,
                             u"22.5元/份"_s, u"28元/份"_s})
        QVERIFY2(text.contains(s), qPrintable(s));
    // In the list's order: after a descending sort by number the second dish comes first.
    const int numberColumn = list.model()->fieldIndex(u"菜品编号"_s);
    QVERIFY(text.indexOf(u"宫保鸡丁"_s) < text.indexOf(u"鱼香肉丝"_s));
    // Emits the header signal directly, twice, to reach the descending order without mouse clicks.
    list.grid()->horizontalHeader()->sectionClicked(numberColumn);
    list.grid()->horizontalHeader()->sectionClicked(numberColumn);
    QCOMPARE(list.currentValue(u"菜品编号"_s).toString().isEmpty(), false);
    click(list.command(u"ToolButton9"_s));
    QVERIFY(text.indexOf(u"鱼香肉丝"_s) < text.indexOf(u"宫保鸡丁"_s));
}

void TestDishWindows::lookOfTheWindows()
{
    // Saves a picture of each window into folder; nothing is compared with them.
    LUNET_SCREENSHOT_FOLDER(folder);
    addDish(u"000001"_s, u"宫保鸡丁"_s, u"28"_s);
    addDish(u"000002"_s, u"鱼香肉丝"_s, u"22.5"_s);
    TestData::addStock(db(), u"鸡肉"_s, u"斤"_s, u"12"_s);
    TestData::addStock(db(), u"花生米"_s, u"斤"_s, u"6"_s);
    auto save = [&](QWidget *w, const QString &name) {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(w->grab().save(folder + u'/' + name + u".png"_s));
    };
    TMInputdlg list(m_win->context());
    list.showNormal();
    list.resize(1000, 500);
    save(&list, u"MInputdlg"_s);
    TMInfordlg *e = addEditor(list);
    QVERIFY(e);
    fill(e, u"辣子鸡"_s);
    save(e, u"MInfordlg"_s);
    {
        // Built on the stack with the editor as parent instead of through onModal, so it is shown
        // without exec and destroyed at the end of the block.
        Ttaocandlg r(m_win->context(), *e, e);
        r.DBGridEh1->moveTo(0);
        // Calls the add slot directly so the picture shows one recipe row.
        r.SpeedButton1Click();
        save(&r, u"taocandlg"_s);
    }
    {
        Tfrmselectfgoods p(db(), m_prompter, u"menu"_s, e);
        save(&p, u"frmselectfgoods"_s);
    }
    {
        TFindMdlg f(m_win->context(), list, &list);
        save(&f, u"FindMdlg"_s);
    }
    // Closes the editor before the list and the fixture are destroyed.
    e->close();
}

LUNET_DB_TEST_MAIN(TestDishWindows)
#include "tst_dishwindows.moc"
