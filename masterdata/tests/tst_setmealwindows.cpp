/*
 * Drives the set-meal list window, its add and modify editors and its search dialog through their
 * widgets against a test database, checking what each window shows, what the prompter records and
 * what lands in the set-meal and member tables. init builds a fresh WindowFixture for every test,
 * seeded with two big categories, two small categories, one unit and four dishes, and cleanup
 * drops it. ScriptedPrompter collects every message text and hands out scripted answers, and
 * FakeDesktop records the files the export asks to open. Helpers insert set meals straight through
 * SetMealStore so a window opens on known rows, and read member rows back sorted so comparisons
 * don't depend on table order.
 */
#include "DishEditdlg.h"
#include "DishFinddlg.h"
#include "DishInfordlg.h"
#include "DishStore.h"
#include "DishTestSupport.h"
#include "FakeDesktop.h"
#include "RecordGrid.h"
#include "RecordListModel.h"
#include "ScriptedPrompter.h"
#include "SetDishdlg.h"
#include "SetMealStore.h"
#include "TestData.h"
#include "WindowFixture.h"
#include "WindowTesting.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The set-meal list, its two editors and its search, driven through their widgets.
class TestSetMealWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void setMealAddedWithNumberAndMembers();
    void addDishesChecksInOrder_data();
    void addDishesChecksInOrder();
    void saveNeedsMembers();
    void dishListByCategory();
    void repeatedNumberEmptiesTheLists();
    void modifyReplacesTheMembers();
    void modifyStartsFromTheStoredSetMeal();
    void modifyChecksTheFields_data();
    void modifyChecksTheFields();
    void deleteAsksFirst();
    void emptyList();
    void finder_data();
    void finder();
    void finderTextIsLiteral_data();
    void finderTextIsLiteral();
    void lastNumberNotANumber();
    void excelExportsBothLists();
    void lookOfTheWindows();

private:
    // The window context's own connection, so rows written or read here are the ones the windows
    // see.
    Database &db() { return m_win->context().ADOConnection1(); }
    // Every prompt text recorded since the prompter was last cleared, in the order shown.
    QStringList texts() const { return m_prompter.texts(); }
    void addDish(const QString &number, const QString &name, const QString &big, const QString &small,
                 const QString &price);
    void addSetMeal(const QString &number, const QString &name, const QString &price, const QStringList &members);
    QStringList memberRows(const QString &number);
    static void click(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton); }
    // Checks every item whose text starts with the prefix, not just the first; items read
    // "name---price元/份", so a dish name works as the prefix.
    static void tick(QListWidget *list, const QString &prefix);
    static QStringList items(const QListWidget *list);
    // Returns null when the add command opens no editor, as when the next number can't be made.
    TDishInfordlg *addEditor(TSetDishdlg &list);
    // Opens the new-set-meal editor, fills the four fields and opens the dish picking.
    TDishInfordlg *pickingEditor(TSetDishdlg &list, const QString &name);

    // Kept across tests, so tests that look at a later message call clear() first to drop earlier
    // ones.
    ScriptedPrompter m_prompter;
    FakeDesktop m_desktop;
    // Held by pointer so each test gets a new fixture and cleanup can destroy it with all its
    // windows.
    std::unique_ptr<WindowFixture> m_win;
};

void TestSetMealWindows::init()
{
    m_win = std::make_unique<WindowFixture>();
    // A failed start stops the test here, before any seeding touches the database.
    QVERIFY(m_win->start(m_prompter, u"VIRTUAL=0.00\nPOINT_COUNT=0\nPORT=SINGLE\nCOMPUTERNAME=前台一\n"_s));
    // Reassigning empties the list of opened files left over from the previous test, since this
    // member outlives each test.
    m_desktop = FakeDesktop();
    m_win->context().setDesktop(&m_desktop);
    // The order of insertion is the order the picker's category combo shows: dishListByCategory
    // expects 凉菜 at index 0 and 热菜 at index 1.
    for (const QString &c : {u"凉菜"_s, u"热菜"_s})
        db().exec(u"insert into 菜品大类 (类型) values (?)"_s, {c});
    for (const QString &c : {u"川菜"_s, u"粤菜"_s})
        db().exec(u"insert into 菜品小类 (小类) values (?)"_s, {c});
    db().exec(u"insert into 菜品单位 (单位) values (?)"_s, {u"份"_s});
    // Three dishes are 热菜, two of them 川菜, and one is 凉菜; the picker counts 4, 3, 2 and 1 in
    // dishListByCategory come from this mix.
    addDish(u"000001"_s, u"宫保鸡丁"_s, u"热菜"_s, u"川菜"_s, u"28"_s);
    addDish(u"000002"_s, u"鱼香肉丝"_s, u"热菜"_s, u"川菜"_s, u"24.5"_s);
    addDish(u"000003"_s, u"白切鸡"_s, u"热菜"_s, u"粤菜"_s, u"48"_s);
    addDish(u"000004"_s, u"拍黄瓜"_s, u"凉菜"_s, u"川菜"_s, u"12"_s);
}

void TestSetMealWindows::cleanup()
{
    m_win.reset();
}

void TestSetMealWindows::addDish(const QString &number, const QString &name, const QString &big, const QString &small,
                                 const QString &price)
{
    DishTestSupport::saveDish(db(), m_win->context().Bast1(), number, name, big, small, price);
}

void TestSetMealWindows::addSetMeal(const QString &number, const QString &name, const QString &price,
                                    const QStringList &members)
{
    // Every seeded set meal carries cost 30 and the same remark, which is why the finder's
    // cost-range and remark rows match all three set meals.
    const SetMealStore::Draft d{number, name, price, u"30"_s, u"周末供应"_s, members};
    // insert hands back a refusal only when it rejects the draft; seeding that fails makes every
    // later check meaningless, so the whole run stops.
    if (const auto refusal = SetMealStore(db(), m_win->context().Bast1()).insert(d))
        qFatal("set meal refused: %s", qPrintable(refusal->message.text));
}

QStringList TestSetMealWindows::memberRows(const QString &number)
{
    QStringList out;
    for (const QSqlRecord &r : db().rows(u"select 菜品编号 from 套菜与菜品 where 套菜编号 = ?"_s, {number}))
        out << r.value(0).toString();
    // Sorted so the order rows come back in can't matter: members stored as 000004 then 000001
    // still compare as {000001, 000004}.
    out.sort();
    return out;
}

void TestSetMealWindows::tick(QListWidget *list, const QString &prefix)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().startsWith(prefix))
            list->item(i)->setCheckState(Qt::Checked);
}

QStringList TestSetMealWindows::items(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

TDishInfordlg *TestSetMealWindows::addEditor(TSetDishdlg &list)
{
    click(list.command(u"ToolButton1"_s));
    // The editor is created as a child of the list, so findChild finds it; it is null when none
    // opened.
    auto *e = list.findChild<TDishInfordlg *>();
    // Only a warning: callers check the returned pointer with QVERIFY themselves.
    if (e && !QTest::qWaitForWindowActive(e))
        qWarning("editor not active");
    return e;
}

TDishInfordlg *TestSetMealWindows::pickingEditor(TSetDishdlg &list, const QString &name)
{
    // Leaves the offered number as it is and sets price 88 and cost 40, so BitBtn5's field check
    // passes and the dish picking opens.
    TDishInfordlg *e = addEditor(list);
    if (!e)
        return nullptr;
    e->DBEdit2->setText(name);
    e->DBEdit4->setText(u"88"_s);
    e->DBEdit5->setText(u"40"_s);
    click(e->BitBtn5);
    return e;
}

void TestSetMealWindows::setMealAddedWithNumberAndMembers()
{
    // One stored set meal numbered 0001, so the editor should offer 0002 next.
    addSetMeal(u"0001"_s, u"情侣套餐"_s, u"66"_s, {u"000003"_s});
    TSetDishdlg list(m_win->context());
    WindowTesting::showAndWait(&list);
    QCOMPARE(list.windowTitle(), u"套菜设置"_s);
    QVERIFY(list.isMaximized());
    QCOMPARE(list.GroupBox1->title(), u"套菜库"_s);
    QCOMPARE(list.countLabel->text(), u"1条"_s);
    QCOMPARE(list.GroupBox2->title(), u"情侣套餐"_s);
    QCOMPARE(list.memberModel->rowCount(), 1);
    QCOMPARE(list.memberModel->item(0, 2)->text(), u"白切鸡"_s);

    TDishInfordlg *e = addEditor(list);
    QVERIFY(e);
    QCOMPARE(e->windowTitle(), u"套菜信息设置"_s);
    QCOMPARE(e->GroupBox1->title(), u"套菜信息"_s);
    // The new number is the last one plus one, kept at four digits: 0001 gives 0002.
    QCOMPARE(list.NewCode, u"0002"_s);
    QCOMPARE(e->DBEdit1->text(), u"0002"_s);
    // Nothing to pick until the fields are filled.
    for (QWidget *w : std::initializer_list<QWidget *>{e->CheckListBox1, e->RadioButton1, e->RadioButton2, e->ComboBox1,
                                                       e->ComboBox2, e->BitBtn1, e->BitBtn2, e->BitBtn3})
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    QVERIFY(e->BitBtn5->isEnabled());
    // Focus starts on the name because the number is already filled in.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(e->DBEdit2));

    // The number typed over comes back when its field is entered.
    e->DBEdit1->setText(u"9999"_s);
    e->DBEdit1->setFocus();
    QTRY_COMPARE(e->DBEdit1->text(), u"0002"_s);

    // Leading space on purpose: the stored name comes back trimmed and the short name is derived
    // without it.
    e->DBEdit2->setText(u" 双人套餐"_s);
    QCOMPARE(e->DBEdit3->text(), u"SRTC"_s);
    // The short name follows the name rather than keeping what is typed into it.
    e->DBEdit3->setText(u"XX"_s);
    QCOMPARE(e->DBEdit3->text(), u"SRTC"_s);
    e->DBEdit4->setText(u"88"_s);
    e->DBEdit5->setText(u"40"_s);
    e->DBMemo1->setPlainText(u"周末供应"_s);
    // Accepted fields raise no prompt and switch the picking on.
    click(e->BitBtn5);
    QVERIFY(texts().isEmpty());
    for (QWidget *w : std::initializer_list<QWidget *>{e->CheckListBox1, e->RadioButton1, e->RadioButton2, e->BitBtn1,
                                                       e->BitBtn2, e->BitBtn3})
        QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
    // With RadioButton1 checked the whole dish list shows, so the category combos stay off.
    QVERIFY(!e->ComboBox1->isEnabled());
    QVERIFY(!e->ComboBox2->isEnabled());
    QVERIFY(e->RadioButton1->isChecked());
    // Dishes come in dish-number order, each as name---price元/份; 24.5 keeps its decimals and 28
    // shows none.
    QCOMPARE(items(e->CheckListBox1),
             (QStringList{u"宫保鸡丁---28元/份"_s, u"鱼香肉丝---24.5元/份"_s, u"白切鸡---48元/份"_s,
                          u"拍黄瓜---12元/份"_s}));

    // Adding with nothing ticked only prompts and moves nothing across.
    click(e->BitBtn1);
    QCOMPARE(texts(), QStringList{u"请您选择要加入套菜的菜品！"_s});
    QCOMPARE(m_prompter.messages().back().caption, u"提示"_s);
    QCOMPARE(e->ListBox1->count(), 0);

    tick(e->CheckListBox1, u"宫保鸡丁"_s);
    tick(e->CheckListBox1, u"拍黄瓜"_s);
    // Ticked dishes move to ListBox1 in the order of the dish list.
    click(e->BitBtn1);
    QCOMPARE(items(e->ListBox1), (QStringList{u"宫保鸡丁---28元/份"_s, u"拍黄瓜---12元/份"_s}));
    // Cleared so the next comparison sees only the save message.
    m_prompter.clear();
    click(e->BitBtn3);
    QCOMPARE(texts(), QStringList{u"新套菜成功添加！"_s});
    QCOMPARE(m_prompter.messages().back().caption, u"成功"_s);

    const auto rows
        = db().rows(u"select 套菜名称, 套菜简名, 单价, 成本单价, 备注 from 套菜 where 编号 = ?"_s, {u"0002"_s});
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].value(0).toString(), u"双人套餐"_s);
    QCOMPARE(rows[0].value(1).toString(), u"SRTC"_s);
    // Prices are compared as Money so the stored numeric format can't affect the result.
    QCOMPARE(Money::fromVariant(rows[0].value(2)), *Money::parse(u"88"_s));
    QCOMPARE(Money::fromVariant(rows[0].value(3)), *Money::parse(u"40"_s));
    QCOMPARE(rows[0].value(4).toString(), u"周末供应"_s);
    // Members are stored by dish number: 宫保鸡丁 and 拍黄瓜 are 000001 and 000004.
    QCOMPARE(memberRows(u"0002"_s), (QStringList{u"000001"_s, u"000004"_s}));

    // The editor went; the list shows the new set meal with its members.
    QTRY_VERIFY(!list.findChild<TDishInfordlg *>());
    QCOMPARE(list.countLabel->text(), u"2条"_s);
    // The list selects the new set meal, row 1 after 0001, and its members replace the member
    // grid.
    QCOMPARE(list.currentRow(), 1);
    QCOMPARE(list.currentValue(u"编号"_s).toString(), u"0002"_s);
    QCOMPARE(list.GroupBox2->title(), u"双人套餐"_s);
    QCOMPARE(list.memberModel->rowCount(), 2);
    // Column 0 of the member grid holds the set-meal number.
    QCOMPARE(list.memberModel->item(0, 0)->text(), u"0002"_s);

    // Moving back shows the other set meal's members.
    click(list.command(u"ToolButton12"_s));
    QCOMPARE(list.GroupBox2->title(), u"情侣套餐"_s);
    QCOMPARE(list.memberModel->rowCount(), 1);
}

void TestSetMealWindows::addDishesChecksInOrder_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("cost");
    QTest::addColumn<QString>("focus");
    // Each row leaves the first field that fails empty; fields are checked in the order number,
    // name, price, cost, and focus lands on the first empty one.
    QTest::newRow("no number") << u""_s << u""_s << u""_s << u""_s << u"DBEdit1"_s;
    // Whitespace alone counts as empty for the name.
    QTest::newRow("no name") << u"0001"_s << u"  "_s << u""_s << u""_s << u"DBEdit2"_s;
    // The cost is filled here so only the blank price can cause the refusal.
    QTest::newRow("no price") << u"0001"_s << u"双人套餐"_s << u" "_s << u"40"_s << u"DBEdit4"_s;
    QTest::newRow("no cost price") << u"0001"_s << u"双人套餐"_s << u"88"_s << u""_s << u"DBEdit5"_s;
}

void TestSetMealWindows::addDishesChecksInOrder()
{
    QFETCH(QString, number);
    QFETCH(QString, name);
    QFETCH(QString, price);
    QFETCH(QString, cost);
    QFETCH(QString, focus);
    TSetDishdlg list(m_win->context());
    WindowTesting::showAndWait(&list);
    TDishInfordlg *e = addEditor(list);
    QVERIFY(e);
    e->DBEdit1->setText(number);
    e->DBEdit2->setText(name);
    e->DBEdit4->setText(price);
    e->DBEdit5->setText(cost);
    // Focus starts on the button so a move to the empty field can be seen.
    e->BitBtn5->setFocus();
    click(e->BitBtn5);
    QCOMPARE(texts(), QStringList{u"为了便于您的管理，套菜编号、套菜名称、单价以及成本价不能为空！"_s});
    QCOMPARE(m_prompter.messages().back().caption, u"提示"_s);
    QTRY_COMPARE(QApplication::focusWidget(), e->findChild<QWidget *>(focus));
    QVERIFY(!e->CheckListBox1->isEnabled());
    QVERIFY(!e->BitBtn3->isEnabled());
    // A refused check leaves the dish list unfilled and saving off.
    QCOMPARE(e->CheckListBox1->count(), 0);
    // An emptied number goes back to the one offered as soon as its field is entered.
    if (focus == u"DBEdit1"_s)
        QCOMPARE(e->DBEdit1->text(), u"0001"_s);
}

void TestSetMealWindows::saveNeedsMembers()
{
    TSetDishdlg list(m_win->context());
    WindowTesting::showAndWait(&list);
    TDishInfordlg *e = pickingEditor(list, u"双人套餐"_s);
    QVERIFY(e);
    // Saving with ListBox1 empty is refused and writes nothing; the editor stays open.
    click(e->BitBtn3);
    QCOMPARE(texts(), QStringList{u"请您添加菜品！"_s});
    QCOMPARE(m_prompter.messages().back().caption, u"提示"_s);
    QCOMPARE(db().scalar(u"select count(*) from 套菜"_s).toInt(), 0);
    QVERIFY(e->isVisible());

    // Members chosen and removed again leave nothing to save.
    tick(e->CheckListBox1, u"白切鸡"_s);
    tick(e->CheckListBox1, u"鱼香肉丝"_s);
    click(e->BitBtn1);
    QCOMPARE(e->ListBox1->count(), 2);
    // ListBox1 follows dish-list order, not tick order: 鱼香肉丝 (000002) sits above 白切鸡 (000003), so
    // removing item 0 leaves 白切鸡.
    e->ListBox1->item(0)->setSelected(true);
    click(e->BitBtn2);
    QCOMPARE(items(e->ListBox1), QStringList{u"白切鸡---48元/份"_s});
    e->ListBox1->item(0)->setSelected(true);
    click(e->BitBtn2);
    m_prompter.clear();
    click(e->BitBtn3);
    QCOMPARE(texts(), QStringList{u"请您添加菜品！"_s});

    // "取消" closes without saving.
    click(e->BitBtn4);
    QTRY_VERIFY(!list.findChild<TDishInfordlg *>());
    QCOMPARE(db().scalar(u"select count(*) from 套菜"_s).toInt(), 0);
}

void TestSetMealWindows::dishListByCategory()
{
    TSetDishdlg list(m_win->context());
    WindowTesting::showAndWait(&list);
    TDishInfordlg *e = pickingEditor(list, u"双人套餐"_s);
    QVERIFY(e);
    // The big-category combo lists the two seeded categories in insertion order.
    QCOMPARE(e->ComboBox1->count(), 2);
    QCOMPARE(e->ComboBox1->itemText(0), u"凉菜"_s);
    QCOMPARE(e->ComboBox2->itemText(1), u"粤菜"_s);
    // RadioButton2 switches to filtering by category and turns both combos on.
    e->RadioButton2->setChecked(true);
    QVERIFY(e->ComboBox1->isEnabled());
    QVERIFY(e->ComboBox2->isEnabled());
    // Index 1 is 热菜, which holds three of the four dishes.
    e->ComboBox1->setCurrentIndex(1); // 热菜
    QCOMPARE(e->CheckListBox1->count(), 3);
    // The two combos filter together: 热菜 and 川菜 leave two dishes.
    e->ComboBox2->setCurrentIndex(0); // 川菜, within 热菜
    QCOMPARE(items(e->CheckListBox1), (QStringList{u"宫保鸡丁---28元/份"_s, u"鱼香肉丝---24.5元/份"_s}));
    e->ComboBox1->setCurrentIndex(0); // 凉菜
    QCOMPARE(items(e->CheckListBox1), QStringList{u"拍黄瓜---12元/份"_s});
    // Back to all dishes: the combos go off and the full four dishes return.
    e->RadioButton1->setChecked(true);
    QVERIFY(!e->ComboBox1->isEnabled());
    QVERIFY(!e->ComboBox2->isEnabled());
    QCOMPARE(e->CheckListBox1->count(), 4);
    QVERIFY(texts().isEmpty());
}

void TestSetMealWindows::repeatedNumberEmptiesTheLists()
{
    TSetDishdlg list(m_win->context());
    WindowTesting::showAndWait(&list);
    TDishInfordlg *e = pickingEditor(list, u"双人套餐"_s);
    QVERIFY(e);
    QCOMPARE(e->DBEdit1->text(), u"0001"_s);
    // Another workstation takes the number in the meantime.
    addSetMeal(u"0001"_s, u"情侣套餐"_s, u"66"_s, {u"000003"_s});
    tick(e->CheckListBox1, u"宫保鸡丁"_s);
    click(e->BitBtn1);
    // The save is refused; both lists are emptied and picking is switched off, while the editor
    // stays open for another number.
    click(e->BitBtn3);
    QCOMPARE(texts(), QStringList{u"您录入的套菜信息已经存在，请您重新录入！"_s});
    QCOMPARE(m_prompter.messages().back().caption, u"提示"_s);
    QCOMPARE(e->CheckListBox1->count(), 0);
    QCOMPARE(e->ListBox1->count(), 0);
    QVERIFY(!e->CheckListBox1->isEnabled());
    QVERIFY(!e->BitBtn3->isEnabled());
    QVERIFY(e->isVisible());
    // The set meal stored by the other insert is left as it was.
    QCOMPARE(db().scalar(u"select 套菜名称 from 套菜 where 编号 = ?"_s, {u"0001"_s}).toString(), u"情侣套餐"_s);
    QCOMPARE(memberRows(u"0001"_s), QStringList{u"000003"_s});
    // "添加菜品" opens the picking again.
    click(e->BitBtn5);
    QVERIFY(e->CheckListBox1->isEnabled());
    QCOMPARE(e->CheckListBox1->count(), 4);
}

void TestSetMealWindows::modifyReplacesTheMembers()
{
    addSetMeal(u"0001"_s, u"情侣套餐"_s, u"66"_s, {u"000003"_s});
    addSetMeal(u"0002"_s, u"双人套餐"_s, u"88"_s, {u"000001"_s, u"000002"_s});
    TSetDishdlg list(m_win->context());
    WindowTesting::showAndWait(&list);
    // Row 1 is 0002, the set meal with two members.
    list.grid()->moveTo(1);
    QCOMPARE(list.GroupBox2->title(), u"双人套餐"_s);
    // ToolButton2 opens the modify editor on the selected row.
    click(list.command(u"ToolButton2"_s));
    auto *e = list.findChild<TDishEditdlg *>();
    QVERIFY(e);
    QVERIFY(QTest::qWaitForWindowActive(e));
    QCOMPARE(e->windowTitle(), u"套菜菜品修改"_s);
    QCOMPARE(e->GroupBox1->title(), u"双人套餐"_s);
    QCOMPARE(e->DBEdit1->text(), u"0002"_s);
    // The number is the key of the row being changed, so it can't be edited.
    QVERIFY(!e->DBEdit1->isEnabled());
    QCOMPARE(e->DBEdit2->text(), u"双人套餐"_s);
    QCOMPARE(e->DBEdit4->text(), u"88"_s);
    QCOMPARE(e->DBMemo1->toPlainText(), u"周末供应"_s);
    // The picker opens with all four dishes and saving is on at once, because the stored members
    // already fill ListBox1.
    QCOMPARE(e->CheckListBox1->count(), 4);
    QVERIFY(e->BitBtn3->isEnabled());
    QCOMPARE(items(e->ListBox1), (QStringList{u"宫保鸡丁---28元/份"_s, u"鱼香肉丝---24.5元/份"_s}));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(e->DBEdit2));

    // Removes 宫保鸡丁 and adds 拍黄瓜, so the members become 000002 and 000004.
    e->ListBox1->item(0)->setSelected(true);
    click(e->BitBtn2);
    tick(e->CheckListBox1, u"拍黄瓜"_s);
    click(e->BitBtn1);
    e->DBEdit2->setText(u"双人特惠套餐"_s);
    e->DBEdit4->setText(u"99.5"_s);
    click(e->BitBtn3);
    QCOMPARE(texts(), QStringList{u"套菜成功修改！"_s});
    QCOMPARE(m_prompter.messages().back().caption, u"成功"_s);
    // The old member rows are replaced, not added to, and the other set meal's members stay
    // untouched.
    QCOMPARE(memberRows(u"0002"_s), (QStringList{u"000002"_s, u"000004"_s}));
    QCOMPARE(memberRows(u"0001"_s), QStringList{u"000003"_s});
    const auto rows = db().rows(u"select 套菜名称, 套菜简名, 单价 from 套菜 where 编号 = ?"_s, {u"0002"_s});
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].value(0).toString(), u"双人特惠套餐"_s);
    // The short name is derived again from the new name.
    QCOMPARE(rows[0].value(1).toString(), u"SRTHTC"_s);
    QCOMPARE(Money::fromVariant(rows[0].value(2)), *Money::parse(u"99.5"_s));
    // Modifying updates the row in place; no second row is added.
    QCOMPARE(db().scalar(u"select count(*) from 套菜"_s).toInt(), 2);

    QTRY_VERIFY(!list.findChild<TDishEditdlg *>());
    QCOMPARE(list.currentRow(), 1);
    QCOMPARE(list.GroupBox2->title(), u"双人特惠套餐"_s);
    QCOMPARE(list.memberModel->rowCount(), 2);
}

void TestSetMealWindows::modifyStartsFromTheStoredSetMeal()
{
    addSetMeal(u"0001"_s, u"情侣套餐"_s, u"66"_s, {u"000003"_s});
    addSetMeal(u"0002"_s, u"双人套餐"_s, u"88"_s, {u"000001"_s});
    TSetDishdlg list(m_win->context());
    WindowTesting::showAndWait(&list);
    // Another workstation changes the first set meal and deletes the second after the list was read.
    auto other = m_win->fx().openAnother();
    other->exec(u"update 套菜 set 单价 = 70, 套菜名称 = '情人套餐' where 编号 = '0001'"_s);
    other->exec(u"delete from 套菜 where 编号 = '0002'"_s);
    other.reset();
    list.grid()->moveTo(0);
    // The editor shows the stored row, with the new name and price 70, not the values the list
    // read earlier.
    click(list.command(u"ToolButton2"_s));
    auto *e = list.findChild<TDishEditdlg *>();
    QVERIFY(e);
    QCOMPARE(e->DBEdit2->text(), u"情人套餐"_s);
    QCOMPARE(e->DBEdit4->text(), u"70"_s);
    e->close();
    QTRY_VERIFY(!list.findChild<TDishEditdlg *>());

    list.grid()->moveTo(1);
    QCOMPARE(list.currentValue(u"编号"_s).toString(), u"0002"_s);
    // The selected row no longer exists: the modify command prompts, opens no editor and reloads
    // the list down to one row.
    click(list.command(u"ToolButton2"_s));
    QCOMPARE(texts(), QStringList{u"该套菜已被删除，无法修改！"_s});
    QVERIFY(!list.findChild<TDishEditdlg *>());
    QCOMPARE(list.rowCount(), 1);
}

void TestSetMealWindows::modifyChecksTheFields_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("cost");
    QTest::addColumn<bool>("members");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    const QString fields = u"为了便于您的管理，套菜编号、套菜名称、单价以及成本价不能为空！"_s;
    // The fields come before the members.
    QTest::newRow("no name") << u""_s << u"88"_s << u"30"_s << false << fields << u"DBEdit2"_s;
    // Price and cost are both empty; focus goes to the price, the first empty field.
    QTest::newRow("no price") << u"双人套餐"_s << u""_s << u""_s << true << fields << u"DBEdit4"_s;
    QTest::newRow("no cost price") << u"双人套餐"_s << u"88"_s << u""_s << true << fields << u"DBEdit5"_s;
    // Only the members are missing here, and focus goes to ListBox1.
    QTest::newRow("no members") << u"双人套餐"_s << u"88"_s << u"30"_s << false << u"请您添加菜品！"_s << u"ListBox1"_s;
}

void TestSetMealWindows::modifyChecksTheFields()
{
    QFETCH(QString, name);
    QFETCH(QString, price);
    QFETCH(QString, cost);
    QFETCH(bool, members);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    addSetMeal(u"0001"_s, u"双人套餐"_s, u"88"_s, {u"000001"_s});
    TSetDishdlg list(m_win->context());
    WindowTesting::showAndWait(&list);
    click(list.command(u"ToolButton2"_s));
    auto *e = list.findChild<TDishEditdlg *>();
    QVERIFY(e);
    QVERIFY(QTest::qWaitForWindowActive(e));
    e->DBEdit2->setText(name);
    e->DBEdit4->setText(price);
    e->DBEdit5->setText(cost);
    // Selects and removes every stored member, leaving ListBox1 empty.
    if (!members) {
        e->ListBox1->selectAll();
        click(e->BitBtn2);
    }
    // Focus is put elsewhere first so the move to the failing field can be seen.
    e->BitBtn4->setFocus();
    click(e->BitBtn3);
    QCOMPARE(texts(), QStringList{message});
    QCOMPARE(m_prompter.messages().back().caption, u"提示"_s);
    QTRY_COMPARE(QApplication::focusWidget(), e->findChild<QWidget *>(focus));
    QVERIFY(e->isVisible());
    // A refused save leaves the stored row and its members as they were.
    QCOMPARE(db().scalar(u"select 套菜名称 from 套菜 where 编号 = ?"_s, {u"0001"_s}).toString(), u"双人套餐"_s);
    QCOMPARE(memberRows(u"0001"_s), QStringList{u"000001"_s});
}

void TestSetMealWindows::deleteAsksFirst()
{
    addSetMeal(u"0001"_s, u"情侣套餐"_s, u"66"_s, {u"000003"_s});
    addSetMeal(u"0002"_s, u"双人套餐"_s, u"88"_s, {u"000001"_s, u"000002"_s});
    TSetDishdlg list(m_win->context());
    WindowTesting::showAndWait(&list);
    list.grid()->moveTo(1);
    // The next confirmation is answered with Cancel, so nothing is deleted.
    m_prompter.answer(Prompter::Cancel);
    click(list.command(u"ToolButton3"_s));
    QCOMPARE(texts(), QStringList{u"您确实要删除此条记录吗？"_s});
    const Prompter::Message &question = m_prompter.messages().back();
    QCOMPARE(question.caption, u"确认"_s);
    // The confirmation offers Ok and Cancel.
    QCOMPARE(question.buttons, Prompter::Ok | Prompter::Cancel);
    QCOMPARE(db().scalar(u"select count(*) from 套菜"_s).toInt(), 2);
    QCOMPARE(memberRows(u"0002"_s).size(), 2);

    m_prompter.clear();
    // Answering Ok removes the set meal and its member rows; the other set meal keeps its members.
    m_prompter.answer(Prompter::Ok);
    click(list.command(u"ToolButton3"_s));
    QCOMPARE(texts(), QStringList{u"您确实要删除此条记录吗？"_s});
    QCOMPARE(db().scalar(u"select count(*) from 套菜 where 编号 = ?"_s, {u"0002"_s}).toInt(), 0);
    QCOMPARE(memberRows(u"0002"_s), QStringList());
    QCOMPARE(memberRows(u"0001"_s), QStringList{u"000003"_s});
    QCOMPARE(list.countLabel->text(), u"1条"_s);
    QCOMPARE(list.rowCount(), 1);
    // The selection moves to the remaining set meal and the member grid follows.
    QCOMPARE(list.GroupBox2->title(), u"情侣套餐"_s);

    m_prompter.clear();
    m_prompter.answer(Prompter::Ok);
    // Deleting the last row empties the count, the member grid and the group title.
    click(list.command(u"ToolButton3"_s));
    QCOMPARE(list.countLabel->text(), u"0条"_s);
    QCOMPARE(list.memberModel->rowCount(), 0);
    QCOMPARE(list.GroupBox2->title(), QString());
    m_prompter.clear();
    // On an empty list delete asks nothing and only tells that the records are already empty.
    click(list.command(u"ToolButton3"_s));
    QCOMPARE(texts(), QStringList{u"记录已经为空！"_s});
    QCOMPARE(m_prompter.messages().back().caption, u"提示"_s);
}

void TestSetMealWindows::emptyList()
{
    TSetDishdlg list(m_win->context());
    WindowTesting::showAndWait(&list);
    QCOMPARE(list.countLabel->text(), u"0条"_s);
    // All four move commands are off while the list has no rows.
    for (const QString &move : {u"ToolButton12"_s, u"ToolButton14"_s, u"ToolButton13"_s, u"ToolButton15"_s})
        QVERIFY2(!list.command(move)->isEnabled(), qPrintable(move));
    // ToolButton6 reloads everything; on an empty table it only prompts.
    click(list.command(u"ToolButton6"_s));
    QCOMPARE(texts(), QStringList{u"您的菜品库中没有任何数据！"_s});
    QCOMPARE(m_prompter.messages().back().caption, u"提示"_s);
    // A set meal added elsewhere turns up with "全部", and the moves come on.
    addSetMeal(u"0001"_s, u"情侣套餐"_s, u"66"_s, {u"000003"_s});
    m_prompter.clear();
    click(list.command(u"ToolButton6"_s));
    QVERIFY(texts().isEmpty());
    QCOMPARE(list.countLabel->text(), u"1条"_s);
    QVERIFY(list.command(u"ToolButton12"_s)->isEnabled());
    QVERIFY(list.command(u"ToolButton15"_s)->isEnabled());
    QCOMPARE(list.GroupBox2->title(), u"情侣套餐"_s);
    // Changing nothing: "修改" on an empty list opens no editor.
    db().exec(u"delete from 套菜与菜品"_s);
    db().exec(u"delete from 套菜"_s);
    // The list is reloaded after both tables are emptied, so modify finds no current row.
    list.refresh();
    click(list.command(u"ToolButton2"_s));
    QVERIFY(!list.findChild<TDishEditdlg *>());
}

void TestSetMealWindows::finder_data()
{
    QTest::addColumn<QStringList>("entries"); // objectName=text
    QTest::addColumn<QStringList>("found");
    QTest::addColumn<QString>("message");
    // With no condition typed the search returns every set meal.
    QTest::newRow("nothing typed: all") << QStringList() << QStringList{u"0001"_s, u"0002"_s, u"0003"_s} << QString();
    // The number matches by contained text: 02 matches only 0002.
    QTest::newRow("number") << QStringList{u"Edit1=02"_s} << QStringList{u"0002"_s} << QString();
    QTest::newRow("name contains") << QStringList{u"Edit2=人"_s} << QStringList{u"0002"_s, u"0003"_s} << QString();
    QTest::newRow("short name") << QStringList{u"Edit3=LT"_s} << QStringList{u"0001"_s} << QString();
    // Both bounds make a range: 60 to 90 keeps 66 and 88 and drops 128.
    QTest::newRow("price range") << QStringList{u"Edit4=60"_s, u"Edit5=90"_s} << QStringList{u"0001"_s, u"0002"_s}
                                 << QString();
    // A single price bound filters nothing: all three set meals still show.
    QTest::newRow("one bound only") << QStringList{u"Edit4=100"_s} << QStringList{u"0001"_s, u"0002"_s, u"0003"_s}
                                    << QString();
    // Every seeded cost is 30, so a 30-to-30 range together with the name 套餐 keeps all three.
    QTest::newRow("cost range and name") << QStringList{u"Edit6=30"_s, u"Edit7=30"_s, u"Edit2=套餐"_s}
                                         << QStringList{u"0001"_s, u"0002"_s, u"0003"_s} << QString();
    QTest::newRow("remark") << QStringList{u"Edit8=周末"_s} << QStringList{u"0001"_s, u"0002"_s, u"0003"_s}
                            << QString();
    // A search that matches nothing prompts and leaves the list empty.
    QTest::newRow("nothing found") << QStringList{u"Edit2=火锅"_s} << QStringList()
                                   << u"库中不存在符合查询条件的信息！"_s;
}

void TestSetMealWindows::finder()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, found);
    QFETCH(QString, message);
    addSetMeal(u"0001"_s, u"情侣套餐"_s, u"66"_s, {u"000003"_s});
    addSetMeal(u"0002"_s, u"双人套餐"_s, u"88"_s, {u"000001"_s});
    addSetMeal(u"0003"_s, u"三人套餐"_s, u"128"_s, {u"000002"_s});
    TSetDishdlg list(m_win->context());
    WindowTesting::showAndWait(&list);
    click(list.command(u"ToolButton5"_s));
    auto *f = list.findChild<TDishFinddlg *>();
    QVERIFY(f);
    QVERIFY(QTest::qWaitForWindowExposed(f));
    QCOMPARE(f->windowTitle(), u"套菜查询"_s);
    QCOMPARE(f->GroupBox1->title(), u"查询条件"_s);
    // Not modal: the list stays usable while the search is open.
    QVERIFY(!f->isModal());
    // The list itself stays the active modal widget, so the search didn't take over as modal.
    QCOMPARE(QApplication::activeModalWidget(), static_cast<QWidget *>(&list));
    // The clear button starts hidden.
    QVERIFY(f->clearButton->isHidden());
    // The price bounds take digits only.
    for (const QString &bound : {u"Edit4"_s, u"Edit5"_s, u"Edit6"_s, u"Edit7"_s}) {
        auto *edit = f->findChild<QLineEdit *>(bound);
        QVERIFY2(edit, qPrintable(bound));
        // Letters, the dot and the minus are dropped as typed: 1a.-5 becomes 15.
        QTest::keyClicks(edit, u"1a.-5"_s);
        QCOMPARE(edit->text(), u"15"_s);
        edit->clear();
    }
    for (const QString &e : entries) {
        // Each entry is objectName=text; the part before = names the line edit.
        const QStringList parts = e.split(u'=');
        auto *edit = f->findChild<QLineEdit *>(parts[0]);
        QVERIFY2(edit, qPrintable(parts[0]));
        edit->setText(parts[1]);
    }
    click(f->findButton);
    QCOMPARE(texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QStringList shown;
    // Reads the number column of every row the list now shows.
    for (int row = 0; row < list.rowCount(); ++row)
        shown << list.model()->value(row, u"编号"_s).toString();
    QCOMPARE(shown, found);
    // The count label follows the rows found, for example 2条 for two.
    QCOMPARE(list.countLabel->text(), QString::number(found.size()) + u"条"_s);
    // The search closes itself after a search, whether or not anything was found.
    QTRY_VERIFY(!list.findChild<TDishFinddlg *>());
}

void TestSetMealWindows::finderTextIsLiteral_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    QTest::addColumn<QString>("message");
    const QStringList all{u"0001"_s, u"0002"_s, u"0003"_s};
    // The short name matches regardless of case: lt finds the same row as LT.
    QTest::newRow("short name in lower case") << u"Edit3"_s << u"lt"_s << QStringList{u"0001"_s} << QString();
    // % matches only the name that contains it, so it is not a wildcard.
    QTest::newRow("percent") << u"Edit2"_s << u"%"_s << QStringList{u"0003"_s} << QString();
    // _ in the remark matches nothing, so it is not a single-character wildcard either.
    QTest::newRow("underscore") << u"Edit8"_s << u"_"_s << QStringList() << u"库中不存在符合查询条件的信息！"_s;
    // A NUL character is refused and the list keeps all three rows.
    QTest::newRow("NUL") << u"Edit2"_s << u"套餐"_s + QChar(0) << all << u"查询内容中含有无效的字符，请您重新输入！"_s;
    // 201 characters is one over the 200 the search accepts, so it is refused.
    QTest::newRow("long text") << u"Edit8"_s << QString(201, u'周') << all
                               << u"查询内容太长，最多200个字，请您重新输入！"_s;
}

void TestSetMealWindows::finderTextIsLiteral()
{
    QFETCH(QString, entry);
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    QFETCH(QString, message);
    addSetMeal(u"0001"_s, u"情侣套餐"_s, u"66"_s, {u"000003"_s});
    addSetMeal(u"0002"_s, u"双人套餐"_s, u"88"_s, {u"000001"_s});
    addSetMeal(u"0003"_s, u"100%满意套餐"_s, u"128"_s, {u"000002"_s});
    TSetDishdlg list(m_win->context());
    WindowTesting::showAndWait(&list);
    click(list.command(u"ToolButton5"_s));
    // Guarded pointer so the dialog's deletion after a search can be seen as null.
    QPointer<TDishFinddlg> f = list.findChild<TDishFinddlg *>();
    QVERIFY(f);
    QVERIFY(QTest::qWaitForWindowExposed(f));
    f->findChild<QLineEdit *>(entry)->setText(text);
    click(f->findButton);
    QCOMPARE(texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QStringList shown;
    for (int row = 0; row < list.rowCount(); ++row)
        shown << list.model()->value(row, u"编号"_s).toString();
    QCOMPARE(shown, found);
    // Both refusal messages begin with 查询内容; those leave the search open, and reject closes it.
    if (message.startsWith(u"查询内容"_s)) {
        // Refused: the search stays open for another try.
        QVERIFY(f && f->isVisible());
        f->reject();
    }
    QTRY_VERIFY(f.isNull());
}

void TestSetMealWindows::lastNumberNotANumber()
{
    addSetMeal(u"0001"_s, u"情侣套餐"_s, u"66"_s, {u"000003"_s});
    // A0001 is not the issue here: A001 is the last number and isn't numeric, so no next number
    // can be made.
    addSetMeal(u"A001"_s, u"双人套餐"_s, u"88"_s, {u"000001"_s});
    TSetDishdlg list(m_win->context());
    WindowTesting::showAndWait(&list);
    click(list.command(u"ToolButton1"_s));
    // The add command prompts and opens no editor.
    QCOMPARE(texts(), QStringList{u"最后一个编号“A001”不是数字，无法生成新的编号！"_s});
    // The list goes on.
    QVERIFY(list.isVisible());
    m_prompter.clear();
    // Modify still works after the refused add.
    click(list.command(u"ToolButton2"_s));
    QTRY_VERIFY(list.findChild<TDishEditdlg *>());
}

void TestSetMealWindows::excelExportsBothLists()
{
    addSetMeal(u"0001"_s, u"情侣套餐"_s, u"66"_s, {u"000003"_s});
    addSetMeal(u"0002"_s, u"双人套餐"_s, u"88"_s, {u"000001"_s, u"000002"_s});
    FakeDesktop &desktop = m_desktop;
    TSetDishdlg list(m_win->context());
    WindowTesting::showAndWait(&list);
    const QString meals = m_win->home().path() + u"/meals.xlsx"_s;
    const QString members = m_win->home().path() + u"/members.xlsx"_s;
    // Two save answers are queued in order: the set meals first, then the members.
    m_prompter.answerSaveFile(meals);
    m_prompter.answerSaveFile(members);
    click(list.command(u"ToolButton8"_s));
    // Each saved workbook is handed to the desktop to open, in the order saved.
    QCOMPARE(desktop.opened, (QStringList{meals, members}));
    const QString first = TestData::sheetXml(meals);
    QVERIFY2(first.contains(u"<t>情侣套餐</t>"_s) && first.contains(u"<t>双人套餐</t>"_s), qPrintable(first));
    QVERIFY2(first.contains(u"<t>周末供应</t>"_s), qPrintable(first));
    const QString second = TestData::sheetXml(members);
    for (const QString &cell : {u"套菜编号"_s, u"白切鸡"_s, u"宫保鸡丁"_s, u"鱼香肉丝"_s, u"000002"_s})
        QVERIFY2(second.contains(u"<t>"_s + cell + u"</t>"_s), qPrintable(cell));
    // The members by set meal.
    QVERIFY(second.indexOf(u"<t>白切鸡</t>"_s) < second.indexOf(u"<t>宫保鸡丁</t>"_s));

    // Both workbooks are offered even when the first is given up.
    m_prompter.clear();
    desktop.opened.clear();
    // An empty path gives up the first workbook; the second save is still offered and only it gets
    // opened.
    m_prompter.answerSaveFile(QString());
    m_prompter.answerSaveFile(members);
    click(list.command(u"ToolButton8"_s));
    QCOMPARE(m_prompter.proposedSavePaths().size(), 2);
    QCOMPARE(desktop.opened, QStringList{members});
}

void TestSetMealWindows::lookOfTheWindows()
{
    // Names the folder the screenshots are written into.
    LUNET_SCREENSHOT_FOLDER(folder);
    addSetMeal(u"0001"_s, u"情侣套餐"_s, u"66"_s, {u"000003"_s, u"000004"_s});
    addSetMeal(u"0002"_s, u"双人套餐"_s, u"88"_s, {u"000001"_s, u"000002"_s});
    // Shows the window, waits until it is exposed and saves a grab of it as a PNG named after the
    // window.
    auto save = [&](QWidget *w, const QString &name) {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(w->grab().save(folder + u'/' + name + u".png"_s));
    };
    TSetDishdlg list(m_win->context());
    // Shown normal at a fixed size, so the screenshot doesn't take the maximized size.
    list.showNormal();
    list.resize(1000, 600);
    save(&list, u"SetDishdlg"_s);
    TDishInfordlg *e = pickingEditor(list, u"三人套餐"_s);
    QVERIFY(e);
    tick(e->CheckListBox1, u"白切鸡"_s);
    click(e->BitBtn1);
    save(e, u"DishInfordlg"_s);
    // Closes the add editor before the other dialogs are shown.
    e->close();
    {
        // The modify editor is built directly on the current record; the scope destroys it before
        // the search is shown.
        TDishEditdlg edit(m_win->context(), list, list.currentRecord(), &list);
        save(&edit, u"DishEditdlg"_s);
    }
    {
        TDishFinddlg f(m_win->context(), list, &list);
        save(&f, u"DishFinddlg"_s);
    }
}

LUNET_DB_TEST_MAIN(TestSetMealWindows)
#include "tst_setmealwindows.moc"
