/*
 * Drives the customer windows as a user would: the Tcumgradefdlg list, the Tcustodlg editor it
 * opens from its tool buttons, the Tcusfcdlg finder, and the Tcustomerdlg quick entry. Every
 * message goes to a ScriptedPrompter, which records text, caption and icon and gives scripted
 * answers to confirmations, so tests assert on what was said without blocking. init seeds two
 * enabled member types and sends the HCE300 card functions to a temporary folder, where a card is
 * a file per port. Data is written either through CustomerStore or by direct SQL, and each test
 * reads the outcome back from the database.
 */
#include "Cumgradefdlg.h"
#include "Cusfcdlg.h"
#include "Custodlg.h"
#include "CustomerMenus.h"
#include "CustomerStore.h"
#include "Customerdlg.h"
#include "Hce300.h"
#include "MenuRegistry.h"
#include "RecordGrid.h"
#include "RecordListModel.h"
#include "ScriptedPrompter.h"
#include "WindowFixture.h"
#include "WindowTesting.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

using Store = CustomerStore;

// The customer windows driven as a manager and a cashier would: the list, its editor with the card
// and the referrer, its finder, and the front desk's quick entry.
class TestMemberWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void listWindow();
    void menuEntriesOpenTheList();
    void addThenNext();
    void editorChecksInOrder_data();
    void editorChecksInOrder();
    void duplicateNumberKeepsTheEditor();
    void modifyKeepsTheStoredReferrer();
    void modifyChangesTheNumberWithItsBills();
    void modifyOnEmptyList();
    void referrerEntry_data();
    void referrerEntry();
    void referrerFromTheCard();
    void cardTextOutsideAsciiRefused();
    void cardWrittenOnlyForAStoredNumber();
    void failedCardWriteKeepsTheRow();
    void deleteAsksAndKeepsHistory();
    void finderEmptySearch();
    void finderFindsByBills_data();
    void finderFindsByBills();
    void finderNothingFoundThenRefresh();
    void finderRangeTakesDigitsOnly();
    void printedList();
    void quickEntryAddsWithItsNumber();
    void quickEntryWithoutANextNumberLeavesItEmpty();
    void quickEntryChecksInOrder_data();
    void quickEntryChecksInOrder();
    void quickEntryNumberBoxPutsTheNumberBack();
    void quickEntryDuplicateStaysEditing();
    void quickEntryDeleteAsks();
    void quickEntryTellsItsOpener();
    void lookOfTheWindows();

private:
    // Database and Bast1 both come from the window fixture's context. The store is rebuilt on each
    // call, so it always reads the current rows.
    Database &db() { return m_win->context().ADOConnection1(); }
    // Builds a new CustomerStore on each call, so every read sees the rows the windows have just
    // written.
    Store store() { return Store(db(), m_win->context().Bast1()); }
    // Stores a customer through CustomerStore, with sex 女 and a phone made from the number (00001
    // gives 139000000001). The test fails unless the store reports Saved.
    void addCustomer(const QString &number, const QString &name, const QString &type = u"普通会员"_s);
    // Writes a bill row straight into 消费单, so a customer has consumption history that blocks
    // deletion and feeds the finder's bill counts.
    void addBill(const QString &number, const QString &member, const QDate &day, double amount);
    // Clicks the list's add button (ToolButton13) and returns whatever editor the list now holds.
    Tcustodlg *openAdd(Tcumgradefdlg &list);
    // Moves the grid to the row whose number matches, then clicks modify (ToolButton14). If no row
    // matches, modify acts on the current row.
    Tcustodlg *openModify(Tcumgradefdlg &list, const QString &number);
    void fillEditor(Tcustodlg &e, const QString &name, const QString &phone, const QString &type);
    // Collects the numbers of the list's rows, sorted, so comparisons do not depend on the grid's
    // order.
    QStringList listed(TListWindow &list);
    // A reader on COM1 with `text` on its card (no card file: no reader).
    void insertCard(const QByteArray &text);
    QByteArray cardText();

    // Declared before m_win, so it is destroyed after the fixture and outlives every window that
    // still prompts through it.
    ScriptedPrompter m_prompter;
    std::unique_ptr<WindowFixture> m_win;
    // Folder the reader functions use for card files. It is reset only after HCE300_Close in
    // cleanup.
    std::unique_ptr<QTemporaryDir> m_cards;
};

void TestMemberWindows::init()
{
    m_win = std::make_unique<WindowFixture>();
    // The fixture is started with the prompter, so all window messages are recorded there instead
    // of being shown.
    QVERIFY(m_win->start(m_prompter));
    // Two enabled types with rate 10 and point bounds 0, which is why the editor's type box lists
    // 2 entries.
    for (const QString &t : {u"普通会员"_s, u"金卡"_s})
        db().write(u"insert into 顾客类型 (类型, 折率, 启用, 积分下限, 积分上限) values (?, 10, ?, 0, 0)"_s, {t, true});
    m_cards = std::make_unique<QTemporaryDir>();
    // Card files live in this test's own folder, so no card carries over between tests.
    HCE300_SetCardFolder(m_cards->path());
}

void TestMemberWindows::cleanup()
{
    // Closes the reader before the windows and the card folder are torn down.
    HCE300_Close();
    m_win.reset();
    m_cards.reset();
}

void TestMemberWindows::addCustomer(const QString &number, const QString &name, const QString &type)
{
    Store::Customer c;
    c.number = number;
    c.name = name;
    c.sex = u"女"_s;
    c.type = type;
    c.phone = u"1390000"_s + number;
    QCOMPARE(store().insert(c), Store::SaveResult::Saved);
}

void TestMemberWindows::addBill(const QString &number, const QString &member, const QDate &day, double amount)
{
    db().write(u"insert into 消费单 (单号, 营业日期, 客户编号, 折后金额) values (?, ?, ?, ?)"_s,
               {number, day, member, amount});
}

Tcustodlg *TestMemberWindows::openAdd(Tcumgradefdlg &list)
{
    QTest::mouseClick(list.command(u"ToolButton13"_s), Qt::LeftButton);
    return list.editor();
}

Tcustodlg *TestMemberWindows::openModify(Tcumgradefdlg &list, const QString &number)
{
    for (int r = 0; r < list.rowCount(); ++r)
        if (list.model()->value(r, u"顾客编号"_s).toString() == number)
            list.grid()->moveTo(r);
    QTest::mouseClick(list.command(u"ToolButton14"_s), Qt::LeftButton);
    return list.editor();
}

void TestMemberWindows::fillEditor(Tcustodlg &e, const QString &name, const QString &phone, const QString &type)
{
    e.DBEdit1->setText(name);
    e.DBEdit3->setText(phone);
    e.DBLookupComboBox1->setCurrentIndex(e.DBLookupComboBox1->findText(type));
}

QStringList TestMemberWindows::listed(TListWindow &list)
{
    QStringList out;
    for (int r = 0; r < list.rowCount(); ++r)
        out << list.model()->value(r, u"顾客编号"_s).toString();
    out.sort();
    return out;
}

void TestMemberWindows::insertCard(const QByteArray &text)
{
    // Writes the card file for port 1 first, because the reader is opened on that port right
    // after.
    QFile f(HCE300_CardFile(1));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    // Without this open, card reads and writes run with no reader, as failedCardWriteKeepsTheRow
    // relies on.
    QVERIFY(CardReader::open(1));
}

QByteArray TestMemberWindows::cardText()
{
    QFile f(HCE300_CardFile(1));
    // A missing card file means no reader, reported as a marker text that no test's card can
    // match.
    if (!f.open(QIODevice::ReadOnly))
        return "<no reader>";
    QByteArray all = f.readAll();
    // Card text ends at the first NUL. With no NUL the whole file counts, so writing 00001 over
    // OLD reads back as 00001.
    return all.left(all.indexOf('\0') < 0 ? all.size() : all.indexOf('\0'));
}

void TestMemberWindows::listWindow()
{
    Tcumgradefdlg empty(m_win->context());
    QCOMPARE(empty.windowTitle(), u"顾客信息管理 "_s);
    // On an empty list the first-record button (ToolButton4) is disabled.
    QVERIFY(!empty.command(u"ToolButton4"_s)->isEnabled());
    QCOMPARE(empty.footer()->text(), u"合计:    0人    储蓄金额 ￥0.00    总积分 0    可用积分 0    已用积分 0"_s);

    addCustomer(u"00002"_s, u"李四"_s);
    addCustomer(u"00001"_s, u"张三"_s);
    db().write(
        u"update 顾客信息 set 储蓄金额 = 1234.5, 积分 = 20, 可用积分 = 15, 已用积分 = 5 where 顾客编号 = '00001'"_s);
    db().write(u"update 顾客信息 set 储蓄金额 = 10, 积分 = 1, 可用积分 = 1 where 顾客编号 = '00002'"_s);
    Tcumgradefdlg list(m_win->context());
    QStringList captions;
    for (const char *name :
         {"ToolButton13", "ToolButton14", "ToolButton15", "ToolButton1", "ToolButton2", "ToolButton4", "ToolButton5",
          "ToolButton6", "ToolButton7", "ToolButton9", "ToolButton10", "ToolButton12"})
        captions << list.command(QString::fromLatin1(name))->text();
    QCOMPARE(captions,
             (QStringList{u" 添加 "_s, u" 修改 "_s, u" 删除 "_s, u" 刷新 "_s, u" 查询 "_s, u"第一条"_s, u"上一条"_s,
                          u"下一条"_s, u"末一条"_s, u"Excel"_s, u" 打印 "_s, u" 退出 "_s}));
    QCOMPARE(list.rowCount(), 2);
    // 00001 is the first row although 00002 was inserted first.
    QCOMPARE(list.model()->value(0, u"顾客编号"_s).toString(), u"00001"_s);
    RecordListModel *m = list.model();
    QCOMPARE(m->headerData(m->fieldIndex(u"顾客编号"_s), Qt::Horizontal).toString(), u"编号"_s);
    QCOMPARE(m->headerData(m->fieldIndex(u"积分"_s), Qt::Horizontal).toString(), u"总积分"_s);
    // Balances are shown with two decimals, so 1234.5 is shown as 1234.50.
    QCOMPARE(m->data(m->index(0, m->fieldIndex(u"储蓄金额"_s))).toString(), u"1234.50"_s);
    QVERIFY(list.command(u"ToolButton4"_s)->isEnabled());
    QCOMPARE(list.footer()->text(), u"合计:    2人    储蓄金额 ￥1,244.50    总积分 21    可用积分 16    已用积分 5"_s);
    QStringList bands;
    for (QLabel *l : list.findChild<QWidget *>(u"bands"_s)->findChildren<QLabel *>())
        bands << l->text();
    QCOMPARE(bands, (QStringList{u"顾客基本信息"_s, u"积分及储蓄金信息"_s, u"推荐人信息"_s, u"顾客其他信息"_s}));
}

void TestMemberWindows::menuEntriesOpenTheList()
{
    MenuRegistry r;
    registerCustomerMenus(r);
    // Both menu names must be registered with the same caption and position, and each must open
    // the list.
    for (const QString &name : {u"N21_顾客信息管理"_s, u"Customer_顾客信息管理"_s}) {
        const auto it
            = std::find_if(r.entries().begin(), r.entries().end(), [&](const MenuEntry &e) { return e.name == name; });
        QVERIFY2(it != r.entries().end(), qPrintable(name));
        QCOMPARE(it->caption, u"顾客信息管理"_s);
        QCOMPARE(it->position, 30);
        QVERIFY(it->open);
    }
}

void TestMemberWindows::addThenNext()
{
    Tcumgradefdlg list(m_win->context());
    WindowTesting::showAndWait(&list);
    Tcustodlg *e = openAdd(list);
    QVERIFY(e);
    QVERIFY(!e->isModal());
    QCOMPARE(e->windowTitle(), u"添加顾客"_s);
    QVERIFY(QTest::qWaitForWindowActive(e));
    // On an empty table the editor proposes 00001 as the number, and focus goes to the name entry.
    QCOMPARE(e->Edit1->text(), u"00001"_s);
    QCOMPARE(e->focusWidget(), static_cast<QWidget *>(e->DBEdit1));
    QVERIFY(e->RadioButton1->isChecked());
    QVERIFY(e->BitBtn1->isEnabled());
    // Next (BitBtn3) stays disabled until the current customer has been saved.
    QVERIFY(!e->BitBtn3->isEnabled());
    QCOMPARE(e->DBLookupComboBox1->count(), 2);
    fillEditor(*e, u"张三"_s, u"13800001111"_s, u"金卡"_s);
    e->RadioButton2->setChecked(true);
    e->dxDBDateEdit1->setDate(QDate(1985, 6, 1));
    e->DBMemo1->setPlainText(u"爱吃辣"_s);
    QTest::mouseClick(e->BitBtn1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"操作完成！"_s});
    QCOMPARE(m_prompter.messages().front().caption, u"完成"_s);
    QVERIFY(!e->BitBtn1->isEnabled());
    QVERIFY(e->BitBtn3->isEnabled());
    QCOMPARE(list.rowCount(), 1);
    const auto stored = store().find(u"00001"_s);
    QVERIFY(stored);
    QCOMPARE(stored->name, u"张三"_s);
    QCOMPARE(stored->sex, u"女"_s);
    QCOMPARE(stored->type, u"金卡"_s);
    // The second sex button, the birthday and the remark all reach the stored row, and sex is
    // stored as 女.
    QCOMPARE(stored->birthday, QDate(1985, 6, 1));
    QCOMPARE(stored->remark, u"爱吃辣"_s);
    // A new customer starts with all points and the balance at zero.
    QCOMPARE(
        db().scalar(
                u"select count(*) from 顾客信息 where 积分 = 0 and 可用积分 = 0 and 已用积分 = 0 and 储蓄金额 = 0"_s)
            .toInt(),
        1);

    // Next proposes the number after the saved one (00001 gives 00002), clears the name and turns
    // save back on.
    QTest::mouseClick(e->BitBtn3, Qt::LeftButton);
    QCOMPARE(e->Edit1->text(), u"00002"_s);
    QVERIFY(e->DBEdit1->text().isEmpty());
    QVERIFY(e->RadioButton2->isChecked()); // the sex choice stays
    QVERIFY(e->BitBtn1->isEnabled());
    QVERIFY(!e->BitBtn3->isEnabled());
    e->close();
}

void TestMemberWindows::editorChecksInOrder_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // Each row fills one more field than the one before, so the message names the first empty
    // field in the order number, name, phone, type. The number row uses a blank, which counts as
    // empty.
    QTest::newRow("number") << u" "_s << u""_s << u""_s << u""_s << u"为了方便您的管理，会员编号不能为空！"_s
                            << u"Edit1"_s;
    QTest::newRow("name") << u"00001"_s << u""_s << u""_s << u""_s << u"为了方便您的管理，顾客姓名不能为空！"_s
                          << u"DBEdit1"_s;
    QTest::newRow("phone") << u"00001"_s << u"张三"_s << u""_s << u""_s << u"为了方便您的管理，联系电话不能为空！"_s
                           << u"DBEdit3"_s;
    QTest::newRow("type") << u"00001"_s << u"张三"_s << u"139"_s << u""_s << u"为了方便您的管理，会员类型不能为空！"_s
                          << u"DBLookupComboBox1"_s;
}

void TestMemberWindows::editorChecksInOrder()
{
    QFETCH(QString, number);
    QFETCH(QString, name);
    QFETCH(QString, phone);
    QFETCH(QString, type);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    Tcumgradefdlg list(m_win->context());
    WindowTesting::showAndWait(&list);
    Tcustodlg *e = openAdd(list);
    QVERIFY(QTest::qWaitForWindowActive(e));
    e->Edit1->setText(number);
    fillEditor(*e, name, phone, type);
    QTest::mouseClick(e->BitBtn1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{message});
    QCOMPARE(m_prompter.messages().front().caption, u"警告"_s);
    // Focus moves to the entry the message complains about.
    QCOMPARE(e->focusWidget()->objectName(), focus);
    // A refused save writes nothing.
    QCOMPARE(db().scalar(u"select count(*) from 顾客信息"_s).toInt(), 0);
    e->close();
}

void TestMemberWindows::duplicateNumberKeepsTheEditor()
{
    addCustomer(u"00007"_s, u"老七"_s);
    Tcumgradefdlg list(m_win->context());
    Tcustodlg *e = openAdd(list);
    e->Edit1->setText(u"00007"_s);
    fillEditor(*e, u"张三"_s, u"139"_s, u"金卡"_s);
    QTest::mouseClick(e->BitBtn1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"您录入的顾客编号已经存在，请您重新输入！"_s});
    QCOMPARE(m_prompter.messages().front().caption, u"警告"_s);
    // After a duplicate number the editor stays open with the user's entries kept, and the stored
    // row is untouched.
    QVERIFY(e->isVisible());
    QVERIFY(e->BitBtn1->isEnabled());
    QCOMPARE(e->DBEdit1->text(), u"张三"_s);
    QCOMPARE(store().find(u"00007"_s)->name, u"老七"_s);
    e->close();
}

void TestMemberWindows::modifyKeepsTheStoredReferrer()
{
    addCustomer(u"00007"_s, u"老七"_s, u"金卡"_s);
    addCustomer(u"00009"_s, u"老九"_s);
    addCustomer(u"00010"_s, u"小十"_s);
    db().write(
        u"update 顾客信息 set 推荐人编号 = '00007', 推荐人姓名 = '老七', 推荐人性别 = '女', 推荐人类型 = '金卡', "
        "积分 = 50, 储蓄金额 = 20 where 顾客编号 = '00010'"_s);
    Tcumgradefdlg list(m_win->context());
    Tcustodlg *e = openModify(list, u"00010"_s);
    QVERIFY(e);
    QCOMPARE(e->windowTitle(), u"修改顾客信息"_s);
    QVERIFY(e->BitBtn3->isHidden());
    QCOMPARE(e->BitBtn2->text(), u"取消"_s);
    QCOMPARE(e->Edit1->text(), u"00010"_s);
    QCOMPARE(e->DBEdit1->text(), u"小十"_s);
    QVERIFY(e->RadioButton2->isChecked());
    // The editor keeps the stored referrer apart from what the referrer entries show.
    QCOMPARE(e->OldReferrer.number, u"00007"_s);
    QCOMPARE(e->DBEdit2->text(), u"老七"_s);
    e->DBEdit10->setText(u"00009"_s);
    // Return in the referrer number entry looks the number up and fills the name from the found
    // customer.
    QTest::keyClick(e->DBEdit10, Qt::Key_Return);
    QCOMPARE(e->DBEdit2->text(), u"老九"_s);
    QPointer<Tcustodlg> alive = e;
    QTest::mouseClick(e->BitBtn1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"操作完成！"_s});
    // QTRY_VERIFY lets the event loop run until the editor has gone, because it closes itself
    // after a successful modify.
    QTRY_VERIFY(!alive);
    const auto stored = store().find(u"00010"_s);
    // Although the entries showed 00009, the stored referrer is still 00007 with its name, sex and
    // type.
    QCOMPARE(stored->referrer, (Store::Referrer{u"00007"_s, u"老七"_s, u"女"_s, u"金卡"_s}));
    QCOMPARE(stored->points, 50);
    QCOMPARE(stored->balance, Money::fromYuan(20));
    // After the save the list is back on the modified row.
    QCOMPARE(list.currentValue(u"顾客编号"_s).toString(), u"00010"_s);
}

void TestMemberWindows::modifyChangesTheNumberWithItsBills()
{
    addCustomer(u"00001"_s, u"张三"_s);
    addCustomer(u"00002"_s, u"李四"_s);
    addBill(u"202401010001"_s, u"00001"_s, QDate(2024, 1, 1), 88);
    Tcumgradefdlg list(m_win->context());
    Tcustodlg *e = openModify(list, u"00001"_s);
    e->Edit1->setText(u"VIP01"_s);
    QTest::mouseClick(e->BitBtn1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"操作完成！"_s});
    // Renaming the customer also moves the customer's bill to the new number.
    QCOMPARE(db().scalar(u"select 客户编号 from 消费单"_s).toString(), u"VIP01"_s);
    QCOMPARE(listed(list), (QStringList{u"00002"_s, u"VIP01"_s}));
    // The list reloads and selects the row under its new number.
    QCOMPARE(list.currentValue(u"顾客编号"_s).toString(), u"VIP01"_s);
}

void TestMemberWindows::modifyOnEmptyList()
{
    Tcumgradefdlg list(m_win->context());
    QTest::mouseClick(list.command(u"ToolButton14"_s), Qt::LeftButton);
    // Modify on an empty list only warns and opens no editor.
    QCOMPARE(m_prompter.texts(), QStringList{u"库中数据为空，无法执行修改操作！"_s});
    QVERIFY(!list.editor());
}

void TestMemberWindows::referrerEntry_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("message");
    // A known number is trimmed, and the name, sex and type of 00007 fill the other entries with
    // no message.
    QTest::newRow("known") << u" 00007 "_s << QStringList{u"00007"_s, u"老七"_s, u"女"_s, u"金卡"_s} << QString();
    // The number equals the one in Edit1, so the lookup is refused and the old referrer entries
    // stay as they were.
    QTest::newRow("own number") << u"00002"_s << QStringList{u"00002"_s, u"旧名"_s, u"男"_s, u"银卡"_s}
                                << u"推荐人编号不能与当前顾客编号相同!"_s;
    // An unknown number stays typed, and the other three entries are cleared.
    QTest::newRow("unknown") << u"00099"_s << QStringList{u"00099"_s, u""_s, u""_s, u""_s}
                             << u"未检索到拥有此编号的顾客信息,请检查编号输入是否正确!"_s;
    // Emptying the number clears all the entries and raises no message.
    QTest::newRow("emptied") << u""_s << QStringList{u""_s, u""_s, u""_s, u""_s} << QString();
}

void TestMemberWindows::referrerEntry()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, shown);
    QFETCH(QString, message);
    addCustomer(u"00001"_s, u"张三"_s);
    addCustomer(u"00007"_s, u"老七"_s, u"金卡"_s);
    Tcumgradefdlg list(m_win->context());
    WindowTesting::showAndWait(&list);
    Tcustodlg *e = openAdd(list);
    QVERIFY(QTest::qWaitForWindowActive(e));
    // The proposed number follows the highest stored one: with 00001 and 00007 stored, it is
    // 00008.
    QCOMPARE(e->Edit1->text(), u"00008"_s);
    e->Edit1->setText(u"00002"_s);
    // What the referrer entries held before.
    e->DBEdit2->setText(u"旧名"_s);
    e->DBEdit12->setText(u"男"_s);
    e->DBEdit11->setText(u"银卡"_s);
    e->DBEdit10->setText(typed);
    QTest::keyClick(e->DBEdit10, Qt::Key_Return);
    // Order of the four referrer entries as shown: number, name, sex, type.
    QCOMPARE((QStringList{e->DBEdit10->text(), e->DBEdit2->text(), e->DBEdit12->text(), e->DBEdit11->text()}), shown);
    QCOMPARE(m_prompter.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    if (!message.isEmpty()) {
        QCOMPARE(m_prompter.messages().front().caption, u"系统提示"_s);
        QCOMPARE(e->focusWidget(), static_cast<QWidget *>(e->DBEdit10));
        // After a refusal the number entry has focus and is fully selected, so retyping replaces
        // it.
        QCOMPARE(e->DBEdit10->selectedText(), e->DBEdit10->text());
    }
    e->close();
}

void TestMemberWindows::referrerFromTheCard()
{
    addCustomer(u"00007"_s, u"老七"_s, u"金卡"_s);
    // The explicit length keeps the NUL and the bytes after it. The read stops at the NUL and
    // trims, giving 00007.
    insertCard(QByteArray(" 00007 \0rest", 12));
    Tcumgradefdlg list(m_win->context());
    Tcustodlg *e = openAdd(list);
    e->DBEdit10->setText(u"00001"_s); // the card wins over what is typed
    QTest::mouseClick(e->SpeedButton1, Qt::LeftButton);
    QCOMPARE(e->DBEdit10->text(), u"00007"_s);
    QCOMPARE(e->DBEdit2->text(), u"老七"_s);
    QVERIFY(m_prompter.texts().isEmpty());
    e->close();
}

void TestMemberWindows::cardTextOutsideAsciiRefused()
{
    addCustomer(u"00007"_s, u"老七"_s);
    // A control byte after the number makes the whole card refused, and nothing is filled in.
    insertCard(QByteArray("00007\x01", 6));
    Tcumgradefdlg list(m_win->context());
    Tcustodlg *e = openAdd(list);
    QTest::mouseClick(e->SpeedButton1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"卡内的会员编号无效，请检查会员卡！"_s});
    QVERIFY(e->DBEdit10->text().isEmpty());
    QVERIFY(e->DBEdit2->text().isEmpty());
    e->close();
}

void TestMemberWindows::cardWrittenOnlyForAStoredNumber()
{
    insertCard("OLD");
    Tcumgradefdlg list(m_win->context());
    WindowTesting::showAndWait(&list);
    Tcustodlg *e = openAdd(list);
    QVERIFY(QTest::qWaitForWindowActive(e));
    // Writing a card needs a number first, so a blank number warns and puts focus on Edit1.
    e->Edit1->setText(u" "_s);
    QTest::mouseClick(e->Button1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"请先输入会员卡号，在写卡！"_s});
    QCOMPARE(e->focusWidget(), static_cast<QWidget *>(e->Edit1));
    m_prompter.clear();
    e->Edit1->setText(u"00001"_s);
    QTest::mouseClick(e->Button1, Qt::LeftButton);
    // A number that is not yet stored is refused, and the card keeps its OLD text.
    QCOMPARE(m_prompter.texts(), QStringList{u"请先保存顾客信息，再写卡！"_s});
    QCOMPARE(cardText(), QByteArray("OLD"));
    m_prompter.clear();
    fillEditor(*e, u"张三"_s, u"139"_s, u"金卡"_s);
    QTest::mouseClick(e->BitBtn1, Qt::LeftButton);
    QTest::mouseClick(e->Button1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), (QStringList{u"操作完成！"_s, u"写卡成功！请继续输入其它信息！"_s}));
    // Once saved, the number is written to the card, and focus moves on to the name entry.
    QCOMPARE(cardText(), QByteArray("00001"));
    QCOMPARE(e->focusWidget(), static_cast<QWidget *>(e->DBEdit1));
    e->close();
}

void TestMemberWindows::failedCardWriteKeepsTheRow()
{
    addCustomer(u"00003"_s, u"王五"_s);
    Tcumgradefdlg list(m_win->context());
    // No card was inserted here, so no reader is open for port 1.
    Tcustodlg *e = openModify(list, u"00003"_s);
    // No reader was opened.
    QTest::mouseClick(e->Button1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"初始化失败！请重新写入！"_s});
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Error);
    // A failed write reports an error and leaves both the stored row and the editor as they were.
    QCOMPARE(store().find(u"00003"_s)->name, u"王五"_s);
    QVERIFY(e->isVisible());
    e->close();
}

void TestMemberWindows::deleteAsksAndKeepsHistory()
{
    Tcumgradefdlg empty(m_win->context());
    QTest::mouseClick(empty.command(u"ToolButton15"_s), Qt::LeftButton);
    // Delete on an empty list only says the list is empty.
    QCOMPARE(m_prompter.texts(), QStringList{u"记录已经为空！"_s});
    m_prompter.clear();

    addCustomer(u"00001"_s, u"张三"_s);
    addCustomer(u"00002"_s, u"李四"_s);
    addBill(u"1"_s, u"00001"_s, QDate(2024, 1, 1), 10);
    Tcumgradefdlg list(m_win->context());
    // A Cancel answer to the confirmation leaves both rows in place.
    m_prompter.answer(Prompter::Cancel);
    QTest::mouseClick(list.command(u"ToolButton15"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"您确实要删除此条记录吗？"_s});
    QCOMPARE(m_prompter.messages().front().caption, u"确认"_s);
    m_prompter.clear();
    m_prompter.answer(Prompter::Ok);
    QTest::mouseClick(list.command(u"ToolButton15"_s), Qt::LeftButton);
    // With Ok, 00001 is still refused because it has a bill, and both rows stay.
    QCOMPARE(m_prompter.texts(),
             (QStringList{u"您确实要删除此条记录吗？"_s,
                          u"该顾客已有消费、挂帐、预定、充值、积分或推荐记录，不能删除！"_s}));
    QCOMPARE(listed(list), (QStringList{u"00001"_s, u"00002"_s}));
    m_prompter.clear();
    // Row 1 is 00002, which has no history, so this time the delete goes through.
    list.grid()->moveTo(1);
    m_prompter.answer(Prompter::Ok);
    QTest::mouseClick(list.command(u"ToolButton15"_s), Qt::LeftButton);
    QCOMPARE(listed(list), QStringList{u"00001"_s});
}

void TestMemberWindows::finderEmptySearch()
{
    addCustomer(u"00001"_s, u"张三"_s);
    Tcumgradefdlg list(m_win->context());
    Tcusfcdlg f(list);
    QCOMPARE(f.windowTitle(), u"输入查询条件"_s);
    // The finder opens with two choices in ComboBox1.
    QCOMPARE(f.findChild<QComboBox *>(u"ComboBox1"_s)->count(), 2);
    f.show();
    QTest::mouseClick(f.findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"请您输入查询条件！"_s});
    QVERIFY(f.isVisible());
    // After the refused search the list holds no rows.
    QCOMPARE(list.rowCount(), 0);
}

void TestMemberWindows::finderFindsByBills_data()
{
    QTest::addColumn<QString>("countFrom");
    QTest::addColumn<QString>("countTo");
    QTest::addColumn<bool>("period");
    QTest::addColumn<QStringList>("found");
    // Bills: 00001 on March 1, 00002 on February 1, and a bill with no customer on March 2. Zero
    // March bills matches 00002 and 00003, and the customerless bill counts for nobody.
    QTest::newRow("no bill in the period") << u"0"_s << u"0"_s << true << QStringList{u"00002"_s, u"00003"_s};
    // Without a period, 00003 has no bill at all and is not found, as the row's name says.
    QTest::newRow("one to five bills") << u"0"_s << u"5"_s << false << QStringList{u"00001"_s, u"00002"_s};
    // Empty counts with a March period find only 00001, the one customer with a bill in that
    // month.
    QTest::newRow("some bill in the period") << u""_s << u""_s << true << QStringList{u"00001"_s};
}

void TestMemberWindows::finderFindsByBills()
{
    QFETCH(QString, countFrom);
    QFETCH(QString, countTo);
    QFETCH(bool, period);
    QFETCH(QStringList, found);
    addCustomer(u"00001"_s, u"张三"_s);
    addCustomer(u"00002"_s, u"李四"_s);
    addCustomer(u"00003"_s, u"王五"_s);
    addBill(u"202403010001"_s, u"00001"_s, QDate(2024, 3, 1), 50);
    addBill(u"202402010001"_s, u"00002"_s, QDate(2024, 2, 1), 50);
    db().write(u"insert into 消费单 (单号, 营业日期, 折后金额) values ('202403020001', ?, 10)"_s, {QDate(2024, 3, 2)});
    Tcumgradefdlg list(m_win->context());
    Tcusfcdlg f(list);
    f.show();
    f.findChild<QLineEdit *>(u"Edit7"_s)->setText(countFrom);
    f.findChild<QLineEdit *>(u"Edit2"_s)->setText(countTo);
    if (period) {
        f.findChild<QDateEdit *>(u"dxDateEdit1"_s)->setDate(QDate(2024, 3, 1));
        f.findChild<QDateEdit *>(u"dxDateEdit2"_s)->setDate(QDate(2024, 3, 31));
    }
    QTest::mouseClick(f.findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);
    QCOMPARE(listed(list), found);
    QVERIFY(m_prompter.texts().isEmpty());
    // A search that finds rows closes the finder silently.
    QVERIFY(!f.isVisible());
}

void TestMemberWindows::finderNothingFoundThenRefresh()
{
    addCustomer(u"00001"_s, u"张三"_s);
    Tcumgradefdlg list(m_win->context());
    Tcusfcdlg f(list);
    f.show();
    f.findChild<QLineEdit *>(u"Edit3"_s)->setText(u"赵"_s);
    QTest::mouseClick(f.findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);
    // A search that finds nothing warns, closes the finder, and leaves the list empty with its
    // first-record button disabled.
    QCOMPARE(m_prompter.texts(), QStringList{u"库中不存在符合查询条件的信息！"_s});
    QCOMPARE(m_prompter.messages().front().caption, u"提示"_s);
    QVERIFY(!f.isVisible());
    QCOMPARE(list.rowCount(), 0);
    QVERIFY(!list.command(u"ToolButton4"_s)->isEnabled());
    // Refresh (ToolButton1) brings back every customer after the empty result.
    QTest::mouseClick(list.command(u"ToolButton1"_s), Qt::LeftButton);
    QCOMPARE(listed(list), QStringList{u"00001"_s});
}

void TestMemberWindows::finderRangeTakesDigitsOnly()
{
    Tcumgradefdlg list(m_win->context());
    Tcusfcdlg f(list);
    f.show();
    for (const QString &name : {u"Edit5"_s, u"Edit6"_s, u"Edit7"_s, u"Edit2"_s, u"Edit8"_s, u"Edit9"_s}) {
        auto *edit = f.findChild<QLineEdit *>(name);
        QTest::keyClicks(edit, u"1a-2.3"_s);
        // The range entries drop every non-digit typed, including minus and point, so 1a-2.3
        // becomes 123.
        QCOMPARE(edit->text(), u"123"_s);
    }
    // BitBtn3 clears the entries that were just filled.
    QTest::mouseClick(f.findChild<QPushButton *>(u"BitBtn3"_s), Qt::LeftButton);
    QVERIFY(f.findChild<QLineEdit *>(u"Edit9"_s)->text().isEmpty());
}

void TestMemberWindows::printedList()
{
    addCustomer(u"00001"_s, u"张三"_s, u"金卡"_s);
    // There is no where clause, so this updates the only customer.
    db().write(u"update 顾客信息 set 储蓄金额 = 12.5, 积分 = 30"_s);
    Tcumgradefdlg list(m_win->context());
    QString text;
    // The report is handed to this callback instead of a viewer, so its text can be checked.
    list.setReportViewer([&](ReportDocument &doc) { text = doc.toPlainText(); });
    QTest::mouseClick(list.command(u"ToolButton10"_s), Qt::LeftButton);
    for (const QString &part : {u"顾客信息一览表"_s, u"顾客编号"_s, u"00001"_s, u"会员类型"_s, u"金卡"_s, u"卡内余额"_s,
                                u"12.50元"_s, u"身份证号"_s})
        QVERIFY2(text.contains(part), qPrintable(part));
}

void TestMemberWindows::quickEntryAddsWithItsNumber()
{
    addCustomer(u"00004"_s, u"老四"_s);
    Tcustomerdlg w(m_win->context());
    QCOMPARE(w.windowTitle(), u"顾客信息录入"_s);
    WindowTesting::showAndWait(&w);
    // The number box is disabled until a new or modify action starts.
    QVERIFY(!w.DBEdit1->isEnabled());
    QTest::mouseClick(w.ToolButton1, Qt::LeftButton);
    // With 00004 stored, new proposes 00005 and moves focus to the name.
    QCOMPARE(w.NewNumber, u"00005"_s);
    QCOMPARE(w.DBEdit1->text(), u"00005"_s);
    QCOMPARE(QApplication::focusWidget()->objectName(), u"DBEdit2"_s);
    w.setFieldText(u"DBEdit2"_s, u"王五"_s);
    w.setFieldText(u"DBEdit3"_s, u"13912345678"_s);
    w.setFieldText(u"DBLookupComboBox1"_s, u"金卡"_s);
    QTest::mouseClick(w.ToolButton5, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"操作完成！"_s});
    QCOMPARE(m_prompter.messages().front().caption, u"成功"_s);
    QVERIFY(!w.isEditing());
    QCOMPARE(w.rowCount(), 2);
    const QSqlRecord r = db().rows(u"select * from 顾客信息 where 顾客编号 = '00005'"_s).front();
    QCOMPARE(r.value(u"类型"_s).toString(), u"金卡"_s);
    for (const QString &column : {u"积分"_s, u"可用积分"_s, u"已用积分"_s, u"储蓄金额"_s})
        QVERIFY2(!r.value(column).isNull() && r.value(column).toDouble() == 0, qPrintable(column));
}

void TestMemberWindows::quickEntryWithoutANextNumberLeavesItEmpty()
{
    addCustomer(u"00004"_s, u"老四"_s);
    Tcustomerdlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    QTest::mouseClick(w.ToolButton1, Qt::LeftButton);
    w.setFieldText(u"DBEdit2"_s, u"王五"_s);
    w.setFieldText(u"DBEdit3"_s, u"13912345678"_s);
    w.setFieldText(u"DBLookupComboBox1"_s, u"金卡"_s);
    QTest::mouseClick(w.ToolButton5, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"操作完成！"_s});
    // A number with a letter: no next number can be made from it.
    addCustomer(u"A0001"_s, u"老A"_s);
    m_prompter.clear();
    QTest::mouseClick(w.ToolButton1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts().size(), 1);
    QVERIFY2(m_prompter.texts().front().contains(u"A0001"_s), qPrintable(m_prompter.texts().front()));
    QCOMPARE(w.NewNumber, QString());
    QCOMPARE(w.DBEdit1->text(), QString());
    // Entering the number box does not bring back the customer just saved.
    w.DBEdit1->setFocus();
    QCOMPARE(w.DBEdit1->text(), QString());
    w.setFieldText(u"DBEdit2"_s, u"赵六"_s);
    w.setFieldText(u"DBEdit3"_s, u"13800000000"_s);
    w.setFieldText(u"DBLookupComboBox1"_s, u"金卡"_s);
    m_prompter.clear();
    QTest::mouseClick(w.ToolButton5, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"为了方便您的管理，贵宾编号不能为空！"_s});
    QVERIFY(w.isEditing());
    // The save is refused for the empty number. The three rows are 00004, 00005 and A0001.
    QCOMPARE(db().scalar(u"select count(*) from 顾客信息"_s).toInt(), 3);
}

void TestMemberWindows::quickEntryChecksInOrder_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("message");
    // Like the editor's checks, the message names the first empty field in order. The quick
    // entry's own wording calls the number and type 贵宾.
    QTest::newRow("number") << u""_s << u""_s << u""_s << u""_s << u"为了方便您的管理，贵宾编号不能为空！"_s;
    QTest::newRow("name") << u"00001"_s << u""_s << u""_s << u""_s << u"为了方便您的管理，顾客名不能为空！"_s;
    QTest::newRow("phone") << u"00001"_s << u"王五"_s << u""_s << u""_s << u"为了方便您的管理，联系电话不能为空！"_s;
    QTest::newRow("type") << u"00001"_s << u"王五"_s << u"139"_s << u""_s << u"为了方便您的管理，贵宾类型不能为空！"_s;
}

void TestMemberWindows::quickEntryChecksInOrder()
{
    QFETCH(QString, number);
    QFETCH(QString, name);
    QFETCH(QString, phone);
    QFETCH(QString, type);
    QFETCH(QString, message);
    Tcustomerdlg w(m_win->context());
    QTest::mouseClick(w.ToolButton1, Qt::LeftButton);
    w.setFieldText(u"DBEdit1"_s, number);
    w.setFieldText(u"DBEdit2"_s, name);
    w.setFieldText(u"DBEdit3"_s, phone);
    w.setFieldText(u"DBLookupComboBox1"_s, type);
    QTest::mouseClick(w.ToolButton5, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{message});
    QCOMPARE(m_prompter.messages().front().caption, u"警告"_s);
    QVERIFY(w.isEditing());
    QCOMPARE(db().scalar(u"select count(*) from 顾客信息"_s).toInt(), 0);
}

void TestMemberWindows::quickEntryNumberBoxPutsTheNumberBack()
{
    addCustomer(u"00001"_s, u"张三"_s);
    Tcustomerdlg w(m_win->context());
    WindowTesting::showAndWait(&w);
    QTest::mouseClick(w.ToolButton1, Qt::LeftButton);
    w.DBEdit1->setText(u"XYZ"_s);
    w.field(u"DBEdit2"_s)->setFocus();
    w.DBEdit1->setFocus();
    // In new mode, coming back to the number box replaces XYZ with the proposed 00002.
    QCOMPARE(w.DBEdit1->text(), u"00002"_s);
    QTest::mouseClick(w.ToolButton6, Qt::LeftButton);

    // ToolButton2 starts modifying the current row, and the number box then restores the stored
    // 00001.
    QTest::mouseClick(w.ToolButton2, Qt::LeftButton);
    QVERIFY(w.isEditing());
    w.DBEdit1->setText(u"XYZ"_s);
    w.field(u"DBEdit2"_s)->setFocus();
    w.DBEdit1->setFocus();
    QCOMPARE(w.DBEdit1->text(), u"00001"_s);
}

void TestMemberWindows::quickEntryDuplicateStaysEditing()
{
    addCustomer(u"00001"_s, u"张三"_s);
    Tcustomerdlg w(m_win->context());
    QTest::mouseClick(w.ToolButton1, Qt::LeftButton);
    w.setFieldText(u"DBEdit1"_s, u"00001"_s);
    w.setFieldText(u"DBEdit2"_s, u"王五"_s);
    w.setFieldText(u"DBEdit3"_s, u"139"_s);
    w.setFieldText(u"DBLookupComboBox1"_s, u"普通会员"_s);
    QTest::mouseClick(w.ToolButton5, Qt::LeftButton);
    // A duplicate keeps the window editing, and the stored 00001 keeps its name.
    QCOMPARE(m_prompter.texts(), QStringList{u"您录入的贵宾编号已经存在，请您重新输入！"_s});
    QCOMPARE(m_prompter.messages().front().caption, u"警告"_s);
    QVERIFY(w.isEditing());
    QCOMPARE(store().find(u"00001"_s)->name, u"张三"_s);
}

void TestMemberWindows::quickEntryDeleteAsks()
{
    Tcustomerdlg empty(m_win->context());
    QTest::mouseClick(empty.ToolButton3, Qt::LeftButton);
    QTest::mouseClick(empty.ToolButton2, Qt::LeftButton);
    // On an empty window, delete and then modify each only warn that there is nothing to act on.
    QCOMPARE(m_prompter.texts(), (QStringList{u"记录已经为空！"_s, u"数据为空,没有可以修改的数据!"_s}));
    m_prompter.clear();
    addCustomer(u"00001"_s, u"张三"_s);
    addCustomer(u"00002"_s, u"李四"_s);
    // An account row for 00001 in 挂帐信息 is enough to block its deletion.
    db().write(u"insert into 挂帐信息 (消费单号, 顾客编号) values ('1', '00001')"_s);
    Tcustomerdlg w(m_win->context());
    m_prompter.answer(Prompter::Ok);
    QTest::mouseClick(w.ToolButton3, Qt::LeftButton);
    QCOMPARE(m_prompter.messages().front().caption, u"提示"_s);
    QCOMPARE(m_prompter.texts(),
             (QStringList{u"您确实要删除此顾客信息吗？"_s,
                          u"该顾客已有消费、挂帐、预定、充值、积分或推荐记录，不能删除！"_s}));
    QCOMPARE(w.rowCount(), 2);
    m_prompter.clear();
    // Row 1 has no history, so its delete succeeds and one row is left.
    w.grid()->moveTo(1);
    m_prompter.answer(Prompter::Ok);
    QTest::mouseClick(w.ToolButton3, Qt::LeftButton);
    QCOMPARE(w.rowCount(), 1);
}

void TestMemberWindows::quickEntryTellsItsOpener()
{
    QStringList told;
    {
        Tcustomerdlg w(m_win->context());
        w.Opener = u"挂帐"_s;
        // Closing with ToolButton8 hands back the Opener text, here 挂帐.
        w.onClose = [&](const QString &opener) { told << opener; };
        w.show();
        QTest::mouseClick(w.ToolButton8, Qt::LeftButton);
        QVERIFY(!w.isVisible());
    }
    QCOMPARE(told, QStringList{u"挂帐"_s});
}

void TestMemberWindows::lookOfTheWindows()
{
    LUNET_SCREENSHOT_FOLDER(folder);
    addCustomer(u"00001"_s, u"张三"_s, u"金卡"_s);
    addCustomer(u"00002"_s, u"李四"_s);
    db().write(
        u"update 顾客信息 set 储蓄金额 = 1280.5, 积分 = 320, 可用积分 = 300, 已用积分 = 20, 推荐人编号 = '00001', "
        "推荐人姓名 = '张三', 推荐人性别 = '女', 推荐人类型 = '金卡' where 顾客编号 = '00002'"_s);
    Tcumgradefdlg list(m_win->context());
    // A normal window state and a fixed size keep the screenshots the same size from run to run.
    list.setWindowState(Qt::WindowNoState);
    list.resize(1100, 500);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // Events still queued are handled before the grab, so the picture shows the loaded rows.
    WindowTesting::deliverQueued();
    QVERIFY(list.grab().save(folder + u"/cumgradefdlg.png"_s));
    Tcustodlg *e = openModify(list, u"00002"_s);
    QVERIFY(QTest::qWaitForWindowExposed(e));
    QVERIFY(e->grab().save(folder + u"/custodlg.png"_s));
    e->close();
    {
        Tcusfcdlg f(list);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QVERIFY(f.grab().save(folder + u"/cusfcdlg.png"_s));
    }
    Tcustomerdlg w(m_win->context());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.grab().save(folder + u"/customerdlg.png"_s));
}

LUNET_DB_TEST_MAIN(TestMemberWindows)
#include "tst_memberwindows.moc"
