/*
 * Drives the dining-area, table, batch-entry, rule-picker, minimum-consumption-rule and
 * voucher-rights dialogs through their widgets and checks the results. Each test looks at the
 * messages the scripted prompter recorded, at focus and enabled states, and at rows read back with
 * SQL. init builds a WindowFixture and cleanup drops it, so each test function gets a fresh
 * fixture. Helpers insert areas, tables and rules straight into the database, so each test sets up
 * only what it checks. Data-driven tests pair a _data function with the test of the same name, one
 * row per case.
 */
#include "Batchdlg.h"
#include "ConsumptionSlots.h"
#include "Daijinquandlg.h"
#include "M_countdlg.h"
#include "Maindlg.h"
#include "MinimumConsumption.h"
#include "Positiondlg.h"
#include "RecordGrid.h"
#include "RecordListModel.h"
#include "ScriptedPrompter.h"
#include "Tabledlg.h"
#include "TestData.h"
#include "WindowFixture.h"
#include "WindowTesting.h"
#include "Zuidijinlistdlg.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The windows of the dining areas, tables, minimum-consumption rules and voucher rights, driven
// through their widgets as a manager would.
class TestDiningRoomWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void windows_data();
    void windows();
    void areaAdded();
    void areaRefused_data();
    void areaRefused();
    void areaRenamedLeavesItsTables();
    void areaDeleted_data();
    void areaDeleted();
    void areaEditorRebuildsTheBoardOnClose_data();
    void areaEditorRebuildsTheBoardOnClose();
    void tableChecksInOrder_data();
    void tableChecksInOrder();
    void tableSaved();
    void tableDuplicateName();
    void tableRuleBox();
    void tableAreaOnlyFromTheList();
    void tableModifyReadsTheStoredRule();
    void tableDeleted_data();
    void tableDeleted();
    void tableEditorRefreshesTheBoardOnExit();
    void batchAdds_data();
    void batchAdds();
    void batchWithAnExistingName();
    void batchChecksInOrder_data();
    void batchChecksInOrder();
    void batchNumberKeys();
    void batchTabOrder();
    void pickerFillsItsOpener_data();
    void pickerFillsItsOpener();
    void pickerWithoutRules();
    void ruleEditorNewRule();
    void ruleEditorChaining();
    void ruleEditorChecks_data();
    void ruleEditorChecks();
    void ruleEditorSavesAndModifies();
    void ruleEditorDuplicateName();
    void ruleDeletedUnlinksTables();
    void ruleEditorNeverDeletesWhileAdding();
    void ruleEditorCancel();
    void voucherRights();
    void menuItemsOpenTheWindows_data();
    void menuItemsOpenTheWindows();
    void editorsPrintTheirLists();
    void lookOfTheWindows();

private:
    // The connection held by the fixture's context, which is the same context most dialogs below
    // are built with. Rows inserted through it are therefore the rows those dialogs list.
    Database &db() { return m_win->context().ADOConnection1(); }
    Services &services() { return m_win->services(); }
    // Writes straight to the area table and skips the area dialog, so no trimming or duplicate
    // check happens here.
    void addArea(const QString &name) { db().exec(u"insert into 台位区域设置 (区域名) values (?)"_s, {name}); }
    // Inserts one table with 4 seats and an empty bill number. The rule flag column comes from
    // ruleId: any id above zero stores true. The default 0 stores false with an empty rule name,
    // which is the shape ruleDeletedUnlinksTables expects after a rule is deleted.
    void addTable(const QString &name, const QString &area, const QString &state = u"空闲"_s, int ruleId = 0,
                  const QString &ruleName = QString())
    {
        db().exec(
            u"insert into 台位信息 (名称, 座位数, 位置, 状态, 单号, 最低消费, 类型, id) values (?, ?, ?, ?, ?, ?, ?, ?)"_s,
            {name, 4, area, state, u""_s, QVariant(ruleId > 0), ruleName, ruleId});
    }
    int addRule(const QString &name, const QString &amount = u"100"_s);
    QStringList column(const QString &sql);
    // The texts of every message recorded so far, in order. Tests compare the whole list, so an
    // extra or a missing prompt fails them.
    QStringList texts() const { return m_prompter.texts(); }
    // Dialogs may set focus through queued events after a click returns, which is why focus checks
    // on this go through QTRY_ macros.
    static QWidget *focused() { return QApplication::focusWidget(); }
    static void showAndWait(QWidget *w);
    // A check box is clicked on its box, where a click ticks it.
    static void click(QAbstractButton *b)
    {
        if (qobject_cast<QCheckBox *>(b))
            QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
        else
            QTest::mouseClick(b, Qt::LeftButton);
    }
    // Finds a descendant by type and object name. If none is found, it warns and returns null, and
    // the caller is left to fail on that.
    template <class T> static T *child(QWidget *w, const QString &name)
    {
        T *found = w->findChild<T *>(name);
        if (!found)
            qWarning("no %s", qPrintable(name));
        return found;
    }
    // Acts like typing: only the edit text changes and no index is chosen. The rule editor tests
    // show it chains slots on this path as well as on a list choice.
    static void pick(QComboBox *combo, const QString &text) { combo->setEditText(text); }

    // Records each message the dialogs show and returns scripted answers. With no answer queued it
    // returns the default button, which is what the enter row of areaDeleted relies on.
    ScriptedPrompter m_prompter;
    // Built in init and dropped in cleanup, so the fixture lives for exactly one test function.
    std::unique_ptr<WindowFixture> m_win;
};

void TestDiningRoomWindows::init()
{
    m_win = std::make_unique<WindowFixture>();
    // Starts the fixture with the prompter and a key=value settings text. The test function is
    // abandoned if start fails.
    QVERIFY(m_win->start(m_prompter, u"VIRTUAL=0.00\nPOINT_COUNT=0\nPORT=SINGLE\nCOMPUTERNAME=前台一\n"_s));
}

void TestDiningRoomWindows::cleanup()
{
    m_win.reset();
}

// Builds a rule through MinimumConsumption: one slot whose amount is the given text (default 100),
// saved as id 0, meaning new. It then looks up by name the id the table assigned. That id is what
// addTable links tables to. If no row matched, toInt on the empty result gives 0.
int TestDiningRoomWindows::addRule(const QString &name, const QString &amount)
{
    ConsumptionSlots slots;
    slots.startNew();
    // Only slot 0 gets an amount; the other slots are left as startNew set them.
    slots.setAmount(0, amount);
    MinimumConsumption rules(db());
    if (rules.save(0, name, slots))
        qWarning("rule not saved");
    return db().scalar(u"select id from 最低消费设置 where name = ?"_s, {name}).toInt();
}

// Returns the first column of every row as text, in the order the SQL yields. Callers add order by
// wherever the order is compared. An empty result gives an empty list.
QStringList TestDiningRoomWindows::column(const QString &sql)
{
    QStringList out;
    for (const QSqlRecord &r : db().rows(sql))
        out << r.value(0).toString();
    return out;
}

// Waits until the window is active so that keyboard input and focus checks reach it. A timeout
// only warns, and the test then fails on its own checks.
void TestDiningRoomWindows::showAndWait(QWidget *w)
{
    w->show();
    if (!QTest::qWaitForWindowActive(w))
        qWarning("window not active");
}

void TestDiningRoomWindows::windows_data()
{
    // Each row holds the key that windows() dispatches on, the expected object name, window title
    // and modality, and the child names that must exist. The picker row expects an empty title and
    // a non-modal window.
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("modal");
    QTest::addColumn<QStringList>("widgets");
    QTest::newRow("areas") << u"areas"_s << u"positiondlg"_s << u"台位所属区域设置"_s << true
                           << QStringList{u"ToolButton1"_s, u"ToolButton2"_s, u"ToolButton3"_s, u"ToolButton5"_s,
                                          u"ToolButton6"_s, u"ToolButton8"_s, u"DBEdit1"_s,     u"DBGrid1"_s};
    QTest::newRow("tables") << u"tables"_s << u"Tabledlg"_s << u"台位设置"_s << true
                            << QStringList{u"ToolButton9"_s, u"ToolButton1"_s, u"ToolButton8"_s,
                                           u"DBEdit3"_s,     u"DBEdit2"_s,     u"DBLookupComboBox1"_s,
                                           u"DBCheckBox1"_s, u"DBEdit1"_s,     u"SpeedButton1"_s,
                                           u"Label4"_s,      u"dxDBGrid1"_s};
    QTest::newRow("batch") << u"batch"_s << u"batchdlg"_s << u"台位录入"_s << true
                           << QStringList{u"Edit1"_s,     u"Edit2"_s, u"DBLookupComboBox1"_s, u"Edit3"_s,  u"Edit4"_s,
                                          u"CheckBox1"_s, u"Edit5"_s, u"SpeedButton1"_s,      u"Label5"_s, u"BitBtn1"_s,
                                          u"BitBtn2"_s};
    QTest::newRow("picker") << u"picker"_s << u"zuidijinlistdlg"_s << QString() << false
                            << QStringList{u"dxDBGrid1"_s, u"BitBtn1"_s, u"BitBtn2"_s};
    // For the rule editor, the loop over i = 1..4 adds dxCheckEditi and dxDBEdit(i+1), which gives
    // dxDBEdit2..dxDBEdit5 beside dxDBEdit1. The second loop adds dxPickEdit1..8. In
    // ruleEditorChecks, dxDBEdit2 and dxDBEdit3 are the focus targets for the A and B amount
    // checks.
    QStringList rule{u"ToolButton1"_s, u"ToolButton2"_s, u"ToolButton3"_s, u"ToolButton5"_s,
                     u"ToolButton6"_s, u"ToolButton8"_s, u"dxDBEdit1"_s,   u"dxDBGrid1"_s};
    for (int i = 1; i <= 4; ++i)
        rule << u"dxCheckEdit"_s + QString::number(i) << u"dxDBEdit"_s + QString::number(i + 1);
    for (int i = 1; i <= 8; ++i)
        rule << u"dxPickEdit"_s + QString::number(i);
    QTest::newRow("rules") << u"rules"_s << u"m_countdlg"_s << u"最低消费设置"_s << true << rule;
    QTest::newRow("vouchers") << u"vouchers"_s << u"daijinquandlg"_s << u"代金券使用设置"_s << true
                              << QStringList{u"GroupBox1"_s, u"CheckListBox1"_s, u"BitBtn2"_s, u"BitBtn4"_s,
                                             u"BitBtn5"_s};
}

void TestDiningRoomWindows::windows()
{
    QFETCH(QString, which);
    QFETCH(QString, objectName);
    QFETCH(QString, caption);
    QFETCH(bool, modal);
    QFETCH(QStringList, widgets);
    // The constructors differ. The area and table editors take the context and a callback, which
    // is null here. The batch and voucher dialogs take services. The picker takes the database,
    // the prompter and a mode text.
    std::unique_ptr<QDialog> w;
    if (which == u"areas"_s)
        w = std::make_unique<Tpositiondlg>(m_win->context(), nullptr);
    else if (which == u"tables"_s)
        w = std::make_unique<TTabledlg>(m_win->context(), nullptr);
    else if (which == u"batch"_s)
        w = std::make_unique<Tbatchdlg>(services(), nullptr);
    else if (which == u"picker"_s)
        w = std::make_unique<Tzuidijinlistdlg>(db(), m_prompter, u"dan"_s, nullptr);
    else if (which == u"rules"_s)
        w = std::make_unique<Tm_countdlg>(m_win->context());
    else
        w = std::make_unique<Tdaijinquandlg>(services());
    QCOMPARE(w->objectName(), objectName);
    QCOMPARE(w->windowTitle(), caption);
    QCOMPARE(w->isModal(), modal);
    for (const QString &name : widgets)
        QVERIFY2(w->findChild<QWidget *>(name), qPrintable(name));
    // Building a dialog must not raise any prompt on its own.
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestDiningRoomWindows::areaAdded()
{
    // Walks the add path. ToolButton1 starts editing: it enables the name edit and ToolButton5 and
    // disables itself. The padded name is stored trimmed, and after the save the dialog leaves
    // editing with one row listed.
    Tpositiondlg w(m_win->context(), nullptr);
    auto *edit = child<QLineEdit>(&w, u"DBEdit1"_s);
    QVERIFY(!edit->isEnabled());
    click(w.ToolButton1);
    QVERIFY(edit->isEnabled());
    QVERIFY(!w.ToolButton1->isEnabled());
    QVERIFY(w.ToolButton5->isEnabled());
    edit->setText(u" 大厅 "_s);
    click(w.ToolButton5);
    QCOMPARE(texts(), QStringList{u"操作完成！"_s});
    // The success message is also checked for its caption, not just its text.
    QCOMPARE(m_prompter.messages().front().caption, u"成功"_s);
    QCOMPARE(column(u"select 区域名 from 台位区域设置"_s), QStringList{u"大厅"_s});
    QVERIFY(!w.isEditing());
    QCOMPARE(w.rowCount(), 1);
}

void TestDiningRoomWindows::areaRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("caption");
    // An empty name and an all-blank name get the same refusal, so the name is trimmed before the
    // emptiness check. The existing row clashes with the area that areaRefused seeds.
    QTest::newRow("empty") << QString() << u"不能添加空纪录！"_s << u"警告"_s;
    QTest::newRow("spaces") << u"   "_s << u"不能添加空纪录！"_s << u"警告"_s;
    QTest::newRow("existing") << u"包间"_s << u"您录入的信息已经存在，请您重新输入！"_s << u"警告"_s;
}

void TestDiningRoomWindows::areaRefused()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, caption);
    addArea(u"包间"_s);
    Tpositiondlg w(m_win->context(), nullptr);
    showAndWait(&w);
    click(w.ToolButton1);
    auto *edit = child<QLineEdit>(&w, u"DBEdit1"_s);
    edit->setText(typed);
    // Focus is put on the save button first. The later check then proves the dialog moved focus
    // back to the edit, rather than focus never having left it.
    w.ToolButton5->setFocus();
    click(w.ToolButton5);
    QCOMPARE(texts(), QStringList{message});
    QCOMPARE(m_prompter.messages().front().caption, caption);
    QTRY_COMPARE(focused(), static_cast<QWidget *>(edit));
    QVERIFY(w.isEditing());
    QVERIFY(w.ToolButton5->isEnabled());
    // Only the seeded area remains, because a refused save writes nothing. ToolButton6 then
    // cancels and ends editing.
    QCOMPARE(column(u"select 区域名 from 台位区域设置"_s), QStringList{u"包间"_s});
    click(w.ToolButton6);
    QVERIFY(!w.isEditing());
}

void TestDiningRoomWindows::areaRenamedLeavesItsTables()
{
    // Renaming an area rewrites only the area table. Tables keep their area by name in 位置, and A1
    // still holds the old name after the save.
    addArea(u"大厅"_s);
    addTable(u"A1"_s, u"大厅"_s);
    Tpositiondlg w(m_win->context(), nullptr);
    // ToolButton2 modifies the current row and loads its name into the edit.
    click(w.ToolButton2);
    auto *edit = child<QLineEdit>(&w, u"DBEdit1"_s);
    QCOMPARE(edit->text(), u"大厅"_s);
    edit->setText(u"一楼大厅"_s);
    click(w.ToolButton5);
    QCOMPARE(texts(), QStringList{u"操作完成！"_s});
    QCOMPARE(column(u"select 区域名 from 台位区域设置"_s), QStringList{u"一楼大厅"_s});
    QCOMPARE(column(u"select 位置 from 台位信息"_s), QStringList{u"大厅"_s});
}

void TestDiningRoomWindows::areaDeleted_data()
{
    // answer holds a Prompter button as an int, so 0 can mean that no answer is scripted. Yes
    // removes 大厅 together with its tables A1 and A2, leaving 包间 and B1. No and the default both
    // keep both areas and all three tables.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("areasLeft");
    QTest::addColumn<QStringList>("tablesLeft");
    QTest::newRow("yes") << int(Prompter::Yes) << QStringList{u"包间"_s} << QStringList{u"B1"_s};
    QTest::newRow("no") << int(Prompter::No) << QStringList{u"大厅"_s, u"包间"_s}
                        << QStringList{u"A1"_s, u"A2"_s, u"B1"_s};
    // No scripted answer: the default button, the one Enter presses.
    QTest::newRow("enter") << 0 << QStringList{u"大厅"_s, u"包间"_s} << QStringList{u"A1"_s, u"A2"_s, u"B1"_s};
}

void TestDiningRoomWindows::areaDeleted()
{
    QFETCH(int, answer);
    QFETCH(QStringList, areasLeft);
    QFETCH(QStringList, tablesLeft);
    addArea(u"大厅"_s);
    addArea(u"包间"_s);
    addTable(u"A1"_s, u"大厅"_s);
    addTable(u"A2"_s, u"大厅"_s);
    addTable(u"B1"_s, u"包间"_s);
    Tpositiondlg w(m_win->context(), nullptr);
    // Row 0 is 大厅, the first area inserted, so it is the area the delete applies to.
    w.grid()->moveTo(0);
    // Only a nonzero answer is queued. With 0 the prompter returns its default button.
    if (answer)
        m_prompter.answer(Prompter::Button(answer));
    click(w.ToolButton3);
    QCOMPARE(texts(), QStringList{u"删除该区域，将附带删除属于该区域的台位，您确信要删除吗？"_s});
    // The confirmation must offer Yes and No in every row, whatever the answer is.
    QCOMPARE(m_prompter.messages().front().buttons, Prompter::Yes | Prompter::No);
    QCOMPARE(column(u"select 区域名 from 台位区域设置 order by ID"_s), areasLeft);
    QCOMPARE(column(u"select 名称 from 台位信息 order by 编号"_s), tablesLeft);
    // The dialog's list is reloaded to match what is stored, one row per area left.
    QCOMPARE(w.rowCount(), int(areasLeft.size()));
}

void TestDiningRoomWindows::areaEditorRebuildsTheBoardOnClose_data()
{
    QTest::addColumn<bool>("byExit");
    QTest::newRow("退出") << true;
    QTest::newRow("title bar") << false;
}

void TestDiningRoomWindows::areaEditorRebuildsTheBoardOnClose()
{
    // The callback passed to the area editor must not run when the window is shown. It must run
    // exactly once when the window closes, whether by ToolButton8 or by the window's own close.
    QFETCH(bool, byExit);
    int rebuilt = 0;
    Tpositiondlg w(m_win->context(), [&] { ++rebuilt; });
    showAndWait(&w);
    QCOMPARE(rebuilt, 0);
    if (byExit)
        click(w.ToolButton8);
    else
        w.close();
    QCOMPARE(rebuilt, 1);
    QVERIFY(!w.isVisible());
}

void TestDiningRoomWindows::tableChecksInOrder_data()
{
    // Each row fills one more field than the row before, so the message shows the order of the
    // checks: name, seats, area, then the ticked rule box with no rule chosen. focus names the
    // widget that must hold focus after the warning. ticked is true in every row.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("seats");
    QTest::addColumn<QString>("area");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("all empty: name first")
        << QString() << QString() << QString() << true << u"为了方便您的管理，台位名称不能为空！"_s << u"DBEdit3"_s;
    QTest::newRow("seats before area") << u"A1"_s << QString() << QString() << true
                                       << u"为了方便您的管理，座位数不能为空！"_s << u"DBEdit2"_s;
    QTest::newRow("area before rule") << u"A1"_s << u"4"_s << QString() << true
                                      << u"为了方便您的管理，台位所属区域不能为空！"_s << u"DBLookupComboBox1"_s;
    QTest::newRow("rule last") << u"A1"_s << u"4"_s << u"大厅"_s << true << u"最低消费设置项不能为空！"_s
                               << u"DBEdit1"_s;
}

void TestDiningRoomWindows::tableChecksInOrder()
{
    QFETCH(QString, name);
    QFETCH(QString, seats);
    QFETCH(QString, area);
    QFETCH(bool, ticked);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    addArea(u"大厅"_s);
    TTabledlg w(m_win->context(), nullptr);
    showAndWait(&w);
    click(w.ToolButton1);
    child<QLineEdit>(&w, u"DBEdit3"_s)->setText(name);
    child<QLineEdit>(&w, u"DBEdit2"_s)->setText(seats);
    auto *areaBox = child<QComboBox>(&w, u"DBLookupComboBox1"_s);
    // findText returns -1 for an empty or unknown area, and index -1 leaves no area selected.
    areaBox->setCurrentIndex(areaBox->findText(area));
    if (ticked)
        click(w.DBCheckBox1);
    w.ToolButton5->setFocus();
    click(w.ToolButton5);
    QCOMPARE(texts(), QStringList{message});
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Warning);
    QWidget *expected = w.findChild<QWidget *>(focus);
    // Focus may land on the named widget itself or on a child of it.
    QTRY_VERIFY(focused() == expected || (focused() && focused()->parentWidget() == expected));
    QVERIFY(w.isEditing());
    // A refused save leaves the table list empty.
    QCOMPARE(db().scalar(u"select count(*) from 台位信息"_s).toInt(), 0);
}

void TestDiningRoomWindows::tableSaved()
{
    // The name is trimmed from " A01 " to A01. Typing 6x into the seat edit still stores 6. Index
    // 1 is the second area inserted, 包间. A new table starts as 空闲 with the rule flag off.
    addArea(u"大厅"_s);
    addArea(u"包间"_s);
    TTabledlg w(m_win->context(), nullptr);
    auto *area = child<QComboBox>(&w, u"DBLookupComboBox1"_s);
    QCOMPARE(area->count(), 2);
    click(w.ToolButton1);
    child<QLineEdit>(&w, u"DBEdit3"_s)->setText(u" A01 "_s);
    QTest::keyClicks(child<QLineEdit>(&w, u"DBEdit2"_s), u"6x"_s);
    area->setCurrentIndex(1);
    click(w.ToolButton5);
    QCOMPARE(texts(), QStringList{u"操作完成！"_s});
    QCOMPARE(m_prompter.messages().front().caption, u"成功"_s);
    const auto rows = db().rows(u"select 名称, 座位数, 位置, 状态, 最低消费, 类型, id from 台位信息"_s);
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].value(0).toString(), u"A01"_s);
    QCOMPARE(rows[0].value(1).toInt(), 6);
    QCOMPARE(rows[0].value(2).toString(), u"包间"_s);
    QCOMPARE(rows[0].value(3).toString(), u"空闲"_s);
    QVERIFY(!rows[0].value(4).toBool());
    QVERIFY(!w.isEditing());
    QCOMPARE(w.rowCount(), 1);
}

void TestDiningRoomWindows::tableDuplicateName()
{
    // A name already used by a table is refused. The editor stays in editing with save still
    // enabled, and the count stays at the seeded 1.
    addArea(u"大厅"_s);
    addTable(u"A01"_s, u"大厅"_s);
    TTabledlg w(m_win->context(), nullptr);
    click(w.ToolButton1);
    child<QLineEdit>(&w, u"DBEdit3"_s)->setText(u"A01"_s);
    child<QLineEdit>(&w, u"DBEdit2"_s)->setText(u"4"_s);
    child<QComboBox>(&w, u"DBLookupComboBox1"_s)->setCurrentIndex(0);
    click(w.ToolButton5);
    QCOMPARE(texts(), QStringList{u"您录入的台位已经存在，请您重新输入！"_s});
    QCOMPARE(m_prompter.messages().front().caption, u"警告"_s);
    QVERIFY(w.isEditing());
    QVERIFY(w.ToolButton5->isEnabled());
    QCOMPARE(db().scalar(u"select count(*) from 台位信息"_s).toInt(), 1);
}

void TestDiningRoomWindows::tableRuleBox()
{
    // Outside editing, the linked rule's name shows but the picker button is off. In modify,
    // Label4 shows the stored rule id, and the tick box turns the name edit and the picker button
    // on.
    addArea(u"大厅"_s);
    const int rule = addRule(u"晚市"_s);
    addTable(u"A01"_s, u"大厅"_s, u"空闲"_s, rule, u"晚市"_s);
    TTabledlg w(m_win->context(), nullptr);
    QCOMPARE(w.DBEdit1->text(), u"晚市"_s);
    QVERIFY(!w.SpeedButton1->isEnabled());
    click(w.ToolButton2);
    QCOMPARE(w.Label4->text(), QString::number(rule));
    QVERIFY(w.DBCheckBox1->isChecked());
    QVERIFY(w.DBEdit1->isEnabled());
    QVERIFY(w.SpeedButton1->isEnabled());
    // Unticking forgets the rule; saving stores no rule at all.
    click(w.DBCheckBox1);
    QVERIFY(w.DBEdit1->text().isEmpty());
    QVERIFY(w.Label4->text().isEmpty());
    QVERIFY(!w.DBEdit1->isEnabled());
    QVERIFY(!w.SpeedButton1->isEnabled());
    // Saving after the box is unticked stores a false flag, an empty rule name and id 0.
    click(w.ToolButton5);
    QCOMPARE(texts(), QStringList{u"操作完成！"_s});
    const QSqlRecord r = db().rows(u"select 最低消费, 类型, id from 台位信息"_s).front();
    QVERIFY(!r.value(0).toBool());
    QCOMPARE(r.value(1).toString(), QString());
    QCOMPARE(r.value(2).toInt(), 0);
}

void TestDiningRoomWindows::tableAreaOnlyFromTheList()
{
    // The area combo is not editable, so typed keys only move within the list and never become the
    // text. The chosen area is then deleted through a separate connection, and the save rechecks
    // the database and refuses it.
    addArea(u"大厅"_s);
    addArea(u"包间"_s);
    TTabledlg w(m_win->context(), nullptr);
    showAndWait(&w);
    auto *area = child<QComboBox>(&w, u"DBLookupComboBox1"_s);
    QVERIFY(!area->isEditable());
    click(w.ToolButton1);
    child<QLineEdit>(&w, u"DBEdit3"_s)->setText(u"A01"_s);
    child<QLineEdit>(&w, u"DBEdit2"_s)->setText(u"4"_s);
    area->setFocus();
    QTest::keyClicks(area, u"hy"_s);
    QVERIFY(area->currentText() != u"hy"_s);
    // An area of the list that another workstation deleted meanwhile is refused.
    area->setCurrentIndex(area->findText(u"包间"_s));
    // The delete goes through a second connection, so the list the dialog already loaded still
    // shows 包间.
    m_win->fx().openAnother()->exec(u"delete from 台位区域设置 where 区域名 = '包间'"_s);
    w.ToolButton5->setFocus();
    click(w.ToolButton5);
    QCOMPARE(texts(), QStringList{u"您选择的台位区域不存在，请您重新选择！"_s});
    QCOMPARE(m_prompter.messages().front().caption, u"警告"_s);
    QTRY_COMPARE(focused(), static_cast<QWidget *>(area));
    QVERIFY(w.isEditing());
    QCOMPARE(db().scalar(u"select count(*) from 台位信息"_s).toInt(), 0);
}

void TestDiningRoomWindows::tableModifyReadsTheStoredRule()
{
    // Modify must reread the row from the database. The update made through another connection
    // after the list was loaded (rule dinner, 8 seats) is what the edits show and what the save
    // keeps.
    addArea(u"大厅"_s);
    const int lunch = addRule(u"午市"_s);
    const int dinner = addRule(u"晚市"_s);
    addTable(u"A1"_s, u"大厅"_s, u"空闲"_s, lunch, u"午市"_s);
    TTabledlg w(m_win->context(), nullptr);
    // Another workstation links the table to another rule after this list was read.
    m_win->fx().openAnother()->exec(u"update 台位信息 set 类型 = '晚市', id = ?, 座位数 = 8 where 名称 = 'A1'"_s,
                                    {dinner});
    click(w.ToolButton2);
    QVERIFY(w.isEditing());
    QCOMPARE(w.Label4->text(), QString::number(dinner));
    QCOMPARE(w.DBEdit1->text(), u"晚市"_s);
    QCOMPARE(child<QLineEdit>(&w, u"DBEdit2"_s)->text(), u"8"_s);
    click(w.ToolButton5);
    QCOMPARE(texts(), QStringList{u"操作完成！"_s});
    const auto rows = db().rows(u"select 座位数, 类型, id from 台位信息"_s);
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].value(0).toInt(), 8);
    QCOMPARE(rows[0].value(1).toString(), u"晚市"_s);
    QCOMPARE(rows[0].value(2).toInt(), dinner);
}

void TestDiningRoomWindows::tableDeleted_data()
{
    // Only a 空闲 table is deleted, and without any prompt. 占用 and 预定 each get their own warning and
    // the row stays.
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("message"); // empty: deleted at once
    QTest::newRow("free") << u"空闲"_s << QString();
    QTest::newRow("occupied") << u"占用"_s << u"此台位处于占用状态，无法删除！"_s;
    QTest::newRow("reserved") << u"预定"_s << u"此台位处于预定状态，无法删除！"_s;
}

void TestDiningRoomWindows::tableDeleted()
{
    QFETCH(QString, state);
    QFETCH(QString, message);
    addArea(u"大厅"_s);
    addTable(u"A01"_s, u"大厅"_s, state);
    TTabledlg w(m_win->context(), nullptr);
    click(w.ToolButton3);
    // Once the only row is gone, a second delete reports the empty list with the caption 提示.
    if (message.isEmpty()) {
        QVERIFY(texts().isEmpty());
        QCOMPARE(db().scalar(u"select count(*) from 台位信息"_s).toInt(), 0);
        QCOMPARE(w.rowCount(), 0);
        click(w.ToolButton3);
        QCOMPARE(texts(), QStringList{u"记录已经为空！"_s});
        QCOMPARE(m_prompter.messages().front().caption, u"提示"_s);
        return;
    }
    QCOMPARE(texts(), QStringList{message});
    QCOMPARE(m_prompter.messages().front().caption, u"警告"_s);
    QCOMPARE(db().scalar(u"select count(*) from 台位信息"_s).toInt(), 1);
}

void TestDiningRoomWindows::tableEditorRefreshesTheBoardOnExit()
{
    // The table editor's callback runs on ToolButton8 only. Unlike the area editor, closing the
    // first editor through the window's close leaves the count at 0. The block destroys that
    // editor before the count is checked.
    int refreshed = 0;
    {
        TTabledlg w(m_win->context(), [&] { ++refreshed; });
        showAndWait(&w);
        w.close();
    }
    QCOMPARE(refreshed, 0);
    TTabledlg w(m_win->context(), [&] { ++refreshed; });
    showAndWait(&w);
    click(w.ToolButton8);
    QCOMPARE(refreshed, 1);
    QVERIFY(!w.isVisible());
}

void TestDiningRoomWindows::batchAdds_data()
{
    // Names are the trimmed prefix followed by each number from first to last inclusive. A with
    // 1..3 gives A1, A2, A3. No prefix gives bare numbers 8, 9, 10. " B " with 5..5 gives one row,
    // B5. 07..08 become 7 and 8, so the zeros vanish.
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("prefix A, 1 to 3") << u"A"_s << u"1"_s << u"3"_s << QStringList{u"A1"_s, u"A2"_s, u"A3"_s};
    QTest::newRow("no prefix, 8 to 10") << QString() << u"8"_s << u"10"_s << QStringList{u"8"_s, u"9"_s, u"10"_s};
    QTest::newRow("equal numbers") << u" B "_s << u"5"_s << u"5"_s << QStringList{u"B5"_s};
    QTest::newRow("leading zeros dropped") << u"C"_s << u"07"_s << u"08"_s << QStringList{u"C7"_s, u"C8"_s};
}

void TestDiningRoomWindows::batchAdds()
{
    QFETCH(QString, prefix);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QStringList, names);
    addArea(u"大厅"_s);
    addArea(u"包间"_s);
    TTabledlg editor(m_win->context(), nullptr);
    showAndWait(&editor);
    bool checked = false;
    // ToolButton9 opens the batch dialog as a modal window. This zero-delay timer fires inside
    // that dialog's event loop, then fills and submits it, and checked proves the callback ran.
    // Every added row must get 8 seats and index 1, which is 包间.
    QTimer::singleShot(0, this, [&] {
        auto *b = qobject_cast<Tbatchdlg *>(QApplication::activeModalWidget());
        QVERIFY(b);
        QCOMPARE(b->DBLookupComboBox1->count(), 2);
        b->Edit1->setText(prefix);
        b->Edit2->setText(u"8"_s);
        b->DBLookupComboBox1->setCurrentIndex(1);
        b->Edit3->setText(first);
        b->Edit4->setText(last);
        click(b->BitBtn1);
        checked = true;
    });
    click(editor.ToolButton9);
    QVERIFY(checked);
    QCOMPARE(texts(), QStringList{u"添加成功！"_s});
    QCOMPARE(column(u"select 名称 from 台位信息 order by 编号"_s), names);
    QCOMPARE(column(u"select distinct 位置 from 台位信息"_s), QStringList{u"包间"_s});
    QCOMPARE(column(u"select distinct 状态 from 台位信息"_s), QStringList{u"空闲"_s});
    QCOMPARE(column(u"select distinct 座位数 from 台位信息"_s), QStringList{u"8"_s});
    // The editor's list shows the new tables.
    QCOMPARE(editor.rowCount(), int(names.size()));
    QVERIFY(!editor.findChild<Tbatchdlg *>());
}

void TestDiningRoomWindows::batchWithAnExistingName()
{
    // A batch of A1..A5 would clash with the seeded A3, so the whole batch is refused and the
    // window stays open. Changing the prefix to B then adds B1..B5: five new rows plus A3 makes 6.
    addArea(u"大厅"_s);
    addTable(u"A3"_s, u"大厅"_s);
    Tbatchdlg b(services(), nullptr);
    showAndWait(&b);
    b.Edit1->setText(u"A"_s);
    b.Edit2->setText(u"4"_s);
    b.DBLookupComboBox1->setCurrentIndex(0);
    b.Edit3->setText(u"1"_s);
    b.Edit4->setText(u"5"_s);
    click(b.BitBtn1);
    QCOMPARE(texts(), QStringList{u"台位“A3”已经存在，本次没有录入任何台位，请您重新输入！"_s});
    // Nothing of the batch stays; the window stays open for a correction.
    QCOMPARE(column(u"select 名称 from 台位信息"_s), QStringList{u"A3"_s});
    QVERIFY(b.isVisible());
    QTRY_COMPARE(focused(), static_cast<QWidget *>(b.Edit1));
    b.Edit1->setText(u"B"_s);
    click(b.BitBtn1);
    QCOMPARE(m_prompter.lastText(), u"添加成功！"_s);
    QCOMPARE(db().scalar(u"select count(*) from 台位信息"_s).toInt(), 6);
}

void TestDiningRoomWindows::batchChecksInOrder_data()
{
    // The checks run in this order: first number, an ascending range, seats (a lone space counts
    // as empty), area, then the rule box with no rule. An empty focus means the descending case
    // moves no focus. The test ticks the rule box in every row.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("seats");
    QTest::addColumn<bool>("area");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus"); // empty: stays where it was
    QTest::newRow("first number first") << QString() << u"1"_s << QString() << false << u"请您输入要录入数量！"_s
                                        << u"Edit3"_s;
    QTest::newRow("descending") << u"5"_s << u"3"_s << QString() << false
                                << u"请您正确填写填写所要录入台位的号码，必须以生序填写！"_s << QString();
    QTest::newRow("seats") << u"1"_s << u"3"_s << u" "_s << false << u"请您输入座位数！"_s << u"Edit2"_s;
    QTest::newRow("area") << u"1"_s << u"3"_s << u"4"_s << false << u"请您选择录入台位所在区域！"_s
                          << u"DBLookupComboBox1"_s;
    QTest::newRow("rule") << u"1"_s << u"3"_s << u"4"_s << true << u"最低消费设置项不能为空！"_s << u"Edit5"_s;
}

void TestDiningRoomWindows::batchChecksInOrder()
{
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, seats);
    QFETCH(bool, area);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    addArea(u"大厅"_s);
    Tbatchdlg b(services(), nullptr);
    showAndWait(&b);
    QTRY_COMPARE(focused(), static_cast<QWidget *>(b.Edit1));
    QVERIFY(!b.Edit5->isEnabled());
    QVERIFY(!b.SpeedButton1->isEnabled());
    b.Edit3->setText(first);
    b.Edit4->setText(last);
    b.Edit2->setText(seats);
    if (area)
        b.DBLookupComboBox1->setCurrentIndex(0);
    // Ticking the rule box enables the rule name edit, which lets the last row reach the rule
    // check.
    click(b.CheckBox1);
    QVERIFY(b.Edit5->isEnabled());
    b.BitBtn1->setFocus();
    click(b.BitBtn1);
    QCOMPARE(texts(), QStringList{message});
    if (!focus.isEmpty())
        QTRY_COMPARE(focused(), b.findChild<QWidget *>(focus));
    QCOMPARE(db().scalar(u"select count(*) from 台位信息"_s).toInt(), 0);
    QVERIFY(b.isVisible());
}

void TestDiningRoomWindows::batchTabOrder()
{
    addArea(u"大厅"_s);
    Tbatchdlg b(services(), nullptr);
    showAndWait(&b);
    QTRY_COMPARE(focused(), static_cast<QWidget *>(b.Edit1));
    // Top to bottom: prefix, seats, area, first and last number, the rule box.
    const QList<QWidget *> order{b.Edit2, b.DBLookupComboBox1, b.Edit3, b.Edit4, b.CheckBox1};
    for (QWidget *next : order) {
        // Each Tab goes to whatever currently has focus, so a wrong stop breaks the chain at that
        // step.
        QTest::keyClick(focused(), Qt::Key_Tab);
        QTRY_COMPARE(focused(), next);
    }
}

void TestDiningRoomWindows::batchNumberKeys()
{
    // The seat edit and both number edits keep only digits, so 1a.-2 3 becomes 123. The prefix
    // edit accepts any text, such as A-.
    Tbatchdlg b(services(), nullptr);
    for (QLineEdit *e : {b.Edit2, b.Edit3, b.Edit4}) {
        QTest::keyClicks(e, u"1a.-2 3"_s);
        QCOMPARE(e->text(), u"123"_s);
    }
    QTest::keyClicks(b.Edit1, u"A-"_s);
    QCOMPARE(b.Edit1->text(), u"A-"_s);
}

void TestDiningRoomWindows::pickerFillsItsOpener_data()
{
    // The picker's mode text depends on its opener: the table editor passes dan and batch entry
    // passes duo.
    QTest::addColumn<bool>("batch");
    QTest::newRow("table editor (dan)") << false;
    QTest::newRow("batch entry (duo)") << true;
}

void TestDiningRoomWindows::pickerFillsItsOpener()
{
    QFETCH(bool, batch);
    addArea(u"大厅"_s);
    addRule(u"午市"_s);
    const int rule = addRule(u"晚市"_s);
    std::unique_ptr<QDialog> opener;
    QToolButton *button = nullptr;
    QCheckBox *box = nullptr;
    // The table editor needs ToolButton1 first, because its rule box and picker button are only
    // live while editing. Batch entry is live as soon as it opens.
    if (batch) {
        auto b = std::make_unique<Tbatchdlg>(services(), nullptr);
        button = b->SpeedButton1;
        box = b->CheckBox1;
        opener = std::move(b);
    } else {
        auto t = std::make_unique<TTabledlg>(m_win->context(), nullptr);
        click(t->ToolButton1);
        button = t->SpeedButton1;
        box = t->DBCheckBox1;
        opener = std::move(t);
    }
    showAndWait(opener.get());
    click(box);
    click(button);
    // The picker is created as a child of its opener and shown without being modal. It lists both
    // rules.
    auto *picker = opener->findChild<Tzuidijinlistdlg *>();
    QVERIFY(picker);
    QVERIFY(picker->isVisible());
    QVERIFY(!picker->isModal());
    QCOMPARE(picker->SelectMode, batch ? u"duo"_s : u"dan"_s);
    QCOMPARE(picker->grid()->rowCount(), 2);
    // Row 1 is the second rule inserted, 晚市. BitBtn1 closes the picker and copies that rule's name
    // and id into the opener.
    picker->grid()->moveTo(1);
    click(child<QPushButton>(picker, u"BitBtn1"_s));
    QVERIFY(!picker->isVisible());
    const QString nameEdit = batch ? u"Edit5"_s : u"DBEdit1"_s;
    const QString idLabel = batch ? u"Label5"_s : u"Label4"_s;
    QCOMPARE(child<QLineEdit>(opener.get(), nameEdit)->text(), u"晚市"_s);
    QCOMPARE(child<QLabel>(opener.get(), idLabel)->text(), QString::number(rule));

    // Saving from either opener must copy the rule into every stored table: flag true, name 晚市, id
    // rule. The batch numbers 1..2 give two rows, the table editor one.
    if (batch) {
        auto *b = static_cast<Tbatchdlg *>(opener.get());
        b->Edit2->setText(u"4"_s);
        b->DBLookupComboBox1->setCurrentIndex(0);
        b->Edit3->setText(u"1"_s);
        b->Edit4->setText(u"2"_s);
        click(b->BitBtn1);
    } else {
        auto *t = static_cast<TTabledlg *>(opener.get());
        child<QLineEdit>(t, u"DBEdit3"_s)->setText(u"A1"_s);
        child<QLineEdit>(t, u"DBEdit2"_s)->setText(u"4"_s);
        child<QComboBox>(t, u"DBLookupComboBox1"_s)->setCurrentIndex(0);
        click(t->ToolButton5);
    }
    QVERIFY(!m_prompter.lastText().isEmpty());
    const auto rows = db().rows(u"select 最低消费, 类型, id from 台位信息"_s);
    QCOMPARE(rows.size(), size_t(batch ? 2 : 1));
    for (const QSqlRecord &r : rows) {
        QVERIFY(r.value(0).toBool());
        QCOMPARE(r.value(1).toString(), u"晚市"_s);
        QCOMPARE(r.value(2).toInt(), rule);
    }
}

void TestDiningRoomWindows::pickerWithoutRules()
{
    // The picker is parented to opener so it is destroyed along with it. With no rules, BitBtn1
    // warns and keeps the picker open, and BitBtn2 closes it.
    QDialog opener;
    auto *picker = new Tzuidijinlistdlg(db(), m_prompter, u"dan"_s, &opener);
    picker->show();
    click(child<QPushButton>(picker, u"BitBtn1"_s));
    QCOMPARE(texts(), QStringList{u"数据为空，没有可以选择的对象！"_s});
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Warning);
    QVERIFY(picker->isVisible());
    click(child<QPushButton>(picker, u"BitBtn2"_s));
    QVERIFY(!picker->isVisible());
}

void TestDiningRoomWindows::ruleEditorNewRule()
{
    // Before an add, every slot control is off but delete is available. A new rule ticks slot A
    // from 00:00:00 to 23:00:00 and enables A's start and amount. The tick boxes of B to D are
    // enabled but unticked, and their end and amount edits stay off. The start lists hold 24
    // hourly entries, with index 23 being 23:00:00.
    Tm_countdlg w(m_win->context());
    for (int i = 0; i < 4; ++i) {
        QVERIFY(!w.dxCheckEdit[size_t(i)]->isEnabled());
        QVERIFY(!w.startEdit[size_t(i)]->isEnabled());
        QVERIFY(!w.amountEdit[size_t(i)]->isEnabled());
    }
    QVERIFY(!w.field(u"dxDBEdit1"_s)->isEnabled());
    QVERIFY(w.ToolButton3->isEnabled());
    click(w.ToolButton1);
    QVERIFY(!w.ToolButton3->isEnabled()); // a rule being added has nothing stored to delete
    QVERIFY(w.dxCheckEdit[0]->isChecked());
    QCOMPARE(w.startEdit[0]->currentText(), u"00:00:00"_s);
    QCOMPARE(w.endEdit[0]->currentText(), u"23:00:00"_s);
    QVERIFY(w.startEdit[0]->isEnabled());
    QVERIFY(w.amountEdit[0]->isEnabled());
    for (int i = 1; i < 4; ++i) {
        QVERIFY(!w.dxCheckEdit[size_t(i)]->isChecked());
        QVERIFY(w.dxCheckEdit[size_t(i)]->isEnabled());
        QVERIFY(!w.endEdit[size_t(i)]->isEnabled());
        QVERIFY(!w.amountEdit[size_t(i)]->isEnabled());
    }
    QCOMPARE(w.startEdit[0]->count(), 24);
    QCOMPARE(w.startEdit[0]->itemText(23), u"23:00:00"_s);
    // The operator cannot tick a slot.
    click(w.dxCheckEdit[1]);
    QVERIFY(!w.dxCheckEdit[1]->isChecked());
}

void TestDiningRoomWindows::ruleEditorChaining()
{
    Tm_countdlg w(m_win->context());
    showAndWait(&w);
    click(w.ToolButton1);
    // A's end chosen from its list turns B on from that hour to the last.
    w.endEdit[0]->setCurrentIndex(w.endEdit[0]->findText(u"18:00:00"_s));
    QVERIFY(w.dxCheckEdit[1]->isChecked());
    QCOMPARE(w.startEdit[1]->currentText(), u"18:00:00"_s);
    QCOMPARE(w.endEdit[1]->currentText(), u"23:00:00"_s);
    QVERIFY(w.endEdit[1]->isEnabled());
    QVERIFY(w.amountEdit[1]->isEnabled());
    QVERIFY(!w.dxCheckEdit[2]->isChecked());
    // After a choice from the list, focus stays on A's end box or on its line edit.
    QTRY_VERIFY(w.endEdit[0]->hasFocus() || w.endEdit[0]->lineEdit()->hasFocus());
    // B's end typed in turns C on; C then runs to the last hour, so D stays off.
    w.endEdit[1]->setEditText(u"21:00:00"_s);
    QVERIFY(w.dxCheckEdit[2]->isChecked());
    QCOMPARE(w.startEdit[2]->currentText(), u"21:00:00"_s);
    QVERIFY(!w.dxCheckEdit[3]->isChecked());
    // A back to the last hour turns B off and leaves its texts; B's follower is not touched.
    pick(w.endEdit[0], u"23:00:00"_s);
    QVERIFY(!w.dxCheckEdit[1]->isChecked());
    QVERIFY(!w.endEdit[1]->isEnabled());
    QVERIFY(!w.startEdit[1]->isEnabled());
    QCOMPARE(w.startEdit[1]->currentText(), u"18:00:00"_s);
    QVERIFY(w.dxCheckEdit[2]->isChecked());
    // The shared slot state agrees with the widgets: B is no longer in force.
    QCOMPARE(w.slotState().slot(1).inForce, false);
}

void TestDiningRoomWindows::ruleEditorChecks_data()
{
    // The checks run in this order: name (all blank counts as empty), A's start, A's amount, then
    // B's amount once A's end at 18:00:00 turns B on. Focus goes to dxDBEdit1, dxPickEdit1,
    // dxDBEdit2 and dxDBEdit3 in turn.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("aAmount");
    QTest::addColumn<QString>("aStart");
    QTest::addColumn<bool>("bOn");
    QTest::addColumn<QString>("bAmount");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("name first") << u"  "_s << QString() << u"00:00:00"_s << false << QString() << u"名称不能为空！"_s
                                << u"dxDBEdit1"_s;
    QTest::newRow("A start") << u"晚市"_s << u"100"_s << u" "_s << false << QString() << u"A段起始时间不能为空！"_s
                             << u"dxPickEdit1"_s;
    QTest::newRow("A amount") << u"晚市"_s << QString() << u"00:00:00"_s << false << QString()
                              << u"A段最低消费金额不能为空值！"_s << u"dxDBEdit2"_s;
    QTest::newRow("B amount") << u"晚市"_s << u"100"_s << u"00:00:00"_s << true << QString()
                              << u"B段最低消费金额不能为空值！"_s << u"dxDBEdit3"_s;
}

void TestDiningRoomWindows::ruleEditorChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, aAmount);
    QFETCH(QString, aStart);
    QFETCH(bool, bOn);
    QFETCH(QString, bAmount);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    Tm_countdlg w(m_win->context());
    showAndWait(&w);
    click(w.ToolButton1);
    qobject_cast<QLineEdit *>(w.field(u"dxDBEdit1"_s))->setText(name);
    w.startEdit[0]->setEditText(aStart);
    w.amountEdit[0]->setText(aAmount);
    if (bOn)
        pick(w.endEdit[0], u"18:00:00"_s);
    w.amountEdit[1]->setText(bAmount);
    w.ToolButton5->setFocus();
    click(w.ToolButton5);
    QCOMPARE(texts(), QStringList{message});
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Warning);
    QWidget *expected = w.findChild<QWidget *>(focus);
    QTRY_VERIFY(focused() == expected || (focused() && focused()->parentWidget() == expected));
    QVERIFY(w.isEditing());
    QCOMPARE(db().scalar(u"select count(*) from 最低消费设置"_s).toInt(), 0);
}

void TestDiningRoomWindows::ruleEditorSavesAndModifies()
{
    // A ends at 17:00:00, so B runs from 17:00:00 to 23:00:00. Typing 2a00.5 into B's amount
    // stores 200.50, with the letter dropped. At 18:00 amountAt picks B's amount, and 200.5
    // formatted with no decimals gives 201.
    Tm_countdlg w(m_win->context());
    click(w.ToolButton1);
    qobject_cast<QLineEdit *>(w.field(u"dxDBEdit1"_s))->setText(u"晚市"_s);
    w.amountEdit[0]->setText(u"80"_s);
    pick(w.endEdit[0], u"17:00:00"_s);
    QTest::keyClicks(w.amountEdit[1], u"2a00.5"_s);
    click(w.ToolButton5);
    QCOMPARE(texts(), QStringList{u"数据保存成功！"_s});
    QVERIFY(!w.isEditing());
    QVERIFY(!w.amountEdit[0]->isEnabled());
    QCOMPARE(w.rowCount(), 1);
    const int id = db().scalar(u"select id from 最低消费设置"_s).toInt();
    const auto rule = MinimumConsumption(db()).find(id);
    QVERIFY(rule);
    QCOMPARE(rule->name, u"晚市"_s);
    QVERIFY(rule->slots[0].inForce && rule->slots[1].inForce && !rule->slots[2].inForce);
    QCOMPARE(rule->slots[0].end, u"17:00:00"_s);
    QCOMPARE(rule->slots[1].start, u"17:00:00"_s);
    QCOMPARE(rule->slots[1].end, u"23:00:00"_s);
    QCOMPARE(rule->slots[1].amount.format(u"0.00"_s), u"200.50"_s);
    QCOMPARE(MinimumConsumption::amountAt(*rule, QTime(18, 0)).format(u"0"_s), u"201"_s);

    // "修改" shows the stored rule again, with B's follower off.
    m_prompter.clear();
    click(w.ToolButton2);
    QCOMPARE(qobject_cast<QLineEdit *>(w.field(u"dxDBEdit1"_s))->text(), u"晚市"_s);
    QVERIFY(w.dxCheckEdit[1]->isChecked());
    QVERIFY(!w.dxCheckEdit[2]->isChecked());
    QCOMPARE(w.endEdit[0]->currentText(), u"17:00:00"_s);
    QCOMPARE(w.amountEdit[1]->text(), u"200.5"_s);
    // Setting A's end back to 23:00:00 turns B off, and the saved rule no longer has B in force.
    pick(w.endEdit[0], u"23:00:00"_s);
    click(w.ToolButton5);
    QCOMPARE(texts(), QStringList{u"数据保存成功！"_s});
    QVERIFY(!MinimumConsumption(db()).find(id)->slots[1].inForce);
    QCOMPARE(db().scalar(u"select count(*) from 最低消费设置"_s).toInt(), 1);
}

void TestDiningRoomWindows::ruleEditorDuplicateName()
{
    // A duplicate name is reported with the Error icon, not Warning. The editor stays in editing,
    // so a rename followed by a save succeeds and leaves two rules.
    addRule(u"晚市"_s);
    Tm_countdlg w(m_win->context());
    click(w.ToolButton1);
    qobject_cast<QLineEdit *>(w.field(u"dxDBEdit1"_s))->setText(u"晚市"_s);
    w.amountEdit[0]->setText(u"50"_s);
    click(w.ToolButton5);
    QCOMPARE(texts(), QStringList{u"名称重复！数据无法保存！"_s});
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Error);
    QVERIFY(w.isEditing());
    qobject_cast<QLineEdit *>(w.field(u"dxDBEdit1"_s))->setText(u"早市"_s);
    click(w.ToolButton5);
    QCOMPARE(m_prompter.lastText(), u"数据保存成功！"_s);
    QCOMPARE(db().scalar(u"select count(*) from 最低消费设置"_s).toInt(), 2);
}

void TestDiningRoomWindows::ruleDeletedUnlinksTables()
{
    // Row 0 is the first rule added. No keeps the rule, and so does no scripted answer. Yes
    // deletes it: three identical confirmations in all. Every table linked to the deleted rule
    // goes back to id 0, an empty name and a false flag, while B1 keeps its other rule.
    addArea(u"大厅"_s);
    const int rule = addRule(u"晚市"_s);
    const int other = addRule(u"午市"_s);
    for (const QString &t : {u"A1"_s, u"A2"_s, u"A3"_s})
        addTable(t, u"大厅"_s, u"空闲"_s, rule, u"晚市"_s);
    addTable(u"B1"_s, u"大厅"_s, u"空闲"_s, other, u"午市"_s);
    Tm_countdlg w(m_win->context());
    w.grid()->moveTo(0);
    QCOMPARE(w.currentRecord().value(u"id"_s).toInt(), rule);
    m_prompter.answer(Prompter::No);
    click(w.ToolButton3);
    QCOMPARE(db().scalar(u"select count(*) from 最低消费设置"_s).toInt(), 2);
    // Enter (no scripted answer) keeps the rule too.
    click(w.ToolButton3);
    QCOMPARE(db().scalar(u"select count(*) from 最低消费设置"_s).toInt(), 2);
    m_prompter.answer(Prompter::Yes);
    click(w.ToolButton3);
    QCOMPARE(texts(), (QStringList{u"是否确定删除该数据！"_s, u"是否确定删除该数据！"_s, u"是否确定删除该数据！"_s}));
    QCOMPARE(column(u"select name from 最低消费设置"_s), QStringList{u"午市"_s});
    QCOMPARE(
        db().scalar(u"select count(*) from 台位信息 where id = 0 and 类型 = '' and 最低消费 = ?"_s, {QVariant(false)})
            .toInt(),
        3);
    QCOMPARE(column(u"select 类型 from 台位信息 where 名称 = 'B1'"_s), QStringList{u"午市"_s});
}

void TestDiningRoomWindows::ruleEditorNeverDeletesWhileAdding()
{
    // While a new rule is being added, ToolButton3 is disabled, and calling its handler directly
    // shows nothing and deletes nothing. In modify mode it asks for confirmation, deletes the rule
    // and ends editing.
    addArea(u"大厅"_s);
    const int rule = addRule(u"晚市"_s);
    addTable(u"A1"_s, u"大厅"_s, u"空闲"_s, rule, u"晚市"_s);
    Tm_countdlg w(m_win->context());
    QVERIFY(w.ToolButton3->isEnabled());
    click(w.ToolButton1);
    QVERIFY(w.isEditing());
    QVERIFY(!w.ToolButton3->isEnabled());
    // Even called directly, "删除" leaves the stored rule and its tables alone.
    m_prompter.answer(Prompter::Yes);
    w.ToolButton3Click();
    QCOMPARE(texts(), QStringList());
    QCOMPARE(column(u"select name from 最低消费设置"_s), QStringList{u"晚市"_s});
    QCOMPARE(column(u"select 类型 from 台位信息"_s), QStringList{u"晚市"_s});
    QVERIFY(w.isEditing());
    // Modifying a stored rule, "删除" stays at hand.
    click(w.ToolButton6);
    click(w.ToolButton2);
    QVERIFY(w.isEditing());
    QVERIFY(w.ToolButton3->isEnabled());
    click(w.ToolButton3);
    QCOMPARE(texts(), QStringList{u"是否确定删除该数据！"_s});
    QCOMPARE(column(u"select name from 最低消费设置"_s), QStringList());
    QVERIFY(!w.isEditing());
}

void TestDiningRoomWindows::ruleEditorCancel()
{
    // With no rules stored, modify and delete each warn. Cancelling an add clears every start and
    // end, disables the end boxes and saves nothing.
    Tm_countdlg w(m_win->context());
    click(w.ToolButton2);
    click(w.ToolButton3);
    QCOMPARE(texts(), (QStringList{u"数据为空，没有可以修改的数据！"_s, u"数据为空，没有可以删除的数据！"_s}));
    click(w.ToolButton1);
    pick(w.endEdit[0], u"12:00:00"_s);
    click(w.ToolButton6);
    QVERIFY(!w.isEditing());
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(w.startEdit[size_t(i)]->currentText(), QString());
        QCOMPARE(w.endEdit[size_t(i)]->currentText(), QString());
        QVERIFY(!w.endEdit[size_t(i)]->isEnabled());
    }
    QCOMPARE(db().scalar(u"select count(*) from 最低消费设置"_s).toInt(), 0);
}

void TestDiningRoomWindows::voucherRights()
{
    // The list shows the three classes from 菜品大类, ticked where 代金券权限 names them. The stored 已删除
    // right matches no class, so it neither shows nor counts. Saving replaces the rights with
    // exactly the ticked set.
    for (const QString &c : {u"凉菜"_s, u"热菜"_s, u"酒水"_s})
        db().exec(u"insert into 菜品大类 (类型) values (?)"_s, {c});
    db().exec(u"insert into 代金券权限 (获准类型) values (?)"_s, {u"热菜"_s});
    db().exec(u"insert into 代金券权限 (获准类型) values (?)"_s, {u"已删除"_s});
    Tdaijinquandlg w(services());
    QCOMPARE(w.CheckListBox1->count(), 3);
    QStringList ticked;
    for (int i = 0; i < 3; ++i)
        if (w.CheckListBox1->item(i)->checkState() == Qt::Checked)
            ticked << w.CheckListBox1->item(i)->text();
    QCOMPARE(ticked, QStringList{u"热菜"_s});
    w.CheckListBox1->item(0)->setCheckState(Qt::Checked);
    w.CheckListBox1->item(2)->setCheckState(Qt::Checked);
    click(w.BitBtn4);
    QCOMPARE(texts(), QStringList{u"设置成功！"_s});
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Information);
    // The stored order is not fixed, so both lists are sorted before they are compared.
    QStringList stored = column(u"select 获准类型 from 代金券权限"_s);
    stored.sort();
    QStringList expected{u"凉菜"_s, u"热菜"_s, u"酒水"_s};
    expected.sort();
    QCOMPARE(stored, expected);
    // "重置" writes nothing; saving with nothing ticked empties the rights.
    click(w.BitBtn2);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(w.CheckListBox1->item(i)->checkState(), Qt::Unchecked);
    QCOMPARE(db().scalar(u"select count(*) from 代金券权限"_s).toInt(), 3);
    click(w.BitBtn4);
    QCOMPARE(db().scalar(u"select count(*) from 代金券权限"_s).toInt(), 0);
}

void TestDiningRoomWindows::menuItemsOpenTheWindows_data()
{
    // boardRebuilt marks the items whose window rebuilds the main window's board when it closes:
    // the area and table editors. The page count then goes from 2 to 3 because an area was added
    // while the main window was open.
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("boardRebuilt");
    QTest::newRow("区域设置") << u"N1_区域设置"_s << u"positiondlg"_s << true;
    QTest::newRow("台位设置") << u"N1_台位设置"_s << u"Tabledlg"_s << true;
    QTest::newRow("最低消费设置") << u"N1_最低消费设置"_s << u"m_countdlg"_s << false;
    QTest::newRow("代金券设置") << u"N1_代金券设置"_s << u"daijinquandlg"_s << false;
}

void TestDiningRoomWindows::menuItemsOpenTheWindows()
{
    QFETCH(QString, item);
    QFETCH(QString, window);
    QFETCH(bool, boardRebuilt);
    addArea(u"大厅"_s);
    TMaindlg main(m_win->context());
    main.applyRights(TestData::rightsWithout());
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // The board starts at two pages, counted before the second area is added.
    QCOMPARE(main.PageControl1->count(), 2);
    // An area added meanwhile shows once the window that changes areas or tables closes.
    addArea(u"包间"_s);
    QAction *action = main.findChild<QAction *>(item);
    QVERIFY(action);
    QVERIFY(action->isEnabled());
    QString seen;
    // The callback runs for each modal window that opens. It records the window's name and closes
    // it, through ToolButton8 where the window has one and through reject otherwise, so that
    // trigger returns.
    WindowTesting::onModal(this, [&](QWidget *w) {
        if (!w)
            return;
        seen = w->objectName();
        // 退出 of every window: the editors' ToolButton8, the voucher window's BitBtn5.
        if (auto *exit = w->findChild<QToolButton *>(u"ToolButton8"_s))
            click(exit);
        else
            static_cast<QDialog *>(w)->reject();
    });
    action->trigger();
    QCOMPARE(seen, window);
    // No modal window may be left open once the triggered action returns.
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(main.PageControl1->count(), boardRebuilt ? 3 : 2);
}

void TestDiningRoomWindows::editorsPrintTheirLists()
{
    addArea(u"大厅"_s);
    addArea(u"包间"_s);
    addTable(u"A1"_s, u"大厅"_s);
    Tpositiondlg areas(m_win->context(), nullptr);
    QString printed;
    // reportViewer is replaced by a lambda that receives the report document, so printing shows
    // nothing and the test reads the document directly. In the table report, each row starts with
    // name, seats and area.
    areas.reportViewer = [&](ReportDocument &doc) { printed = doc.toPlainText(); };
    click(child<QToolButton>(&areas, u"PrintButton"_s));
    QVERIFY2(printed.contains(u"大厅"_s) && printed.contains(u"包间"_s), qPrintable(printed));
    TTabledlg tables(m_win->context(), nullptr);
    std::vector<QStringList> rows;
    tables.reportViewer = [&](ReportDocument &doc) {
        for (const QSqlRecord &r : doc.rows())
            rows.push_back(doc.cells(r));
    };
    click(child<QToolButton>(&tables, u"PrintButton"_s));
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].mid(0, 3), (QStringList{u"A1"_s, u"4"_s, u"大厅"_s}));
    QVERIFY(child<QToolButton>(&tables, u"ExcelButton"_s));
}

void TestDiningRoomWindows::lookOfTheWindows()
{
    // Fills each dialog with sample data and saves a grab of it as a PNG in the folder the macro
    // provides. Each dialog lives in its own block, so it is destroyed before the next one is
    // built.
    LUNET_SCREENSHOT_FOLDER(folder);
    for (const QString &a : {u"大厅"_s, u"包间"_s, u"露台"_s})
        addArea(a);
    const int rule = addRule(u"晚市最低消费"_s, u"300"_s);
    addRule(u"午市"_s, u"150"_s);
    addTable(u"A01"_s, u"大厅"_s);
    addTable(u"A02"_s, u"大厅"_s, u"占用"_s);
    addTable(u"V01"_s, u"包间"_s, u"空闲"_s, rule, u"晚市最低消费"_s);
    for (const QString &c : {u"凉菜"_s, u"热菜"_s, u"酒水饮料"_s})
        db().exec(u"insert into 菜品大类 (类型) values (?)"_s, {c});
    auto save = [&](QWidget *w, const QString &name) {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(w->grab().save(folder + u'/' + name + u".png"_s));
    };
    {
        Tpositiondlg w(m_win->context(), nullptr);
        save(&w, u"positiondlg"_s);
    }
    {
        TTabledlg w(m_win->context(), nullptr);
        // Modify is entered on row 2 before the grab. The picker button is then clicked so the
        // picker can be grabbed too, and that grab is skipped if no picker opened.
        w.grid()->moveTo(2);
        click(w.ToolButton2);
        save(&w, u"Tabledlg-edit"_s);
        click(w.SpeedButton1);
        if (auto *p = w.findChild<Tzuidijinlistdlg *>())
            save(p, u"zuidijinlistdlg"_s);
    }
    {
        Tbatchdlg w(services(), nullptr);
        w.Edit1->setText(u"A"_s);
        // The box is ticked in code before the window is shown, so the grab shows the rule name
        // edit enabled.
        w.CheckBox1->click();
        save(&w, u"batchdlg"_s);
    }
    {
        Tm_countdlg w(m_win->context());
        click(w.ToolButton1);
        pick(w.endEdit[0], u"14:00:00"_s);
        pick(w.endEdit[1], u"20:00:00"_s);
        w.amountEdit[0]->setText(u"100"_s);
        save(&w, u"m_countdlg-edit"_s);
    }
    {
        Tdaijinquandlg w(services());
        save(&w, u"daijinquandlg"_s);
    }
}

LUNET_DB_TEST_MAIN(TestDiningRoomWindows)
#include "tst_diningroomwindows.moc"
