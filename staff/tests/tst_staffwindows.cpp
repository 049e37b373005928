/*
 * Drives the staff dialogs through their widgets as a user would: the duty editor Tdutydlg, the
 * staff list Temployeedlg, the record editor Tempinfordlg it opens, and its finder
 * Temployeefinddlg. WindowFixture supplies the database context, and the ScriptedPrompter started
 * with it records every message shown and gives the scripted answers. Clicks and typing go through
 * QTest, and results are read back through EmployeeStore, DutyStore or raw SQL on the same
 * connection the windows are built from. The list opens the editor through its add, modify or
 * double-click commands and exposes it through editor(); the finder replaces the list's rows with
 * those it finds.
 */
#include "Bast.h"
#include "DutyStore.h"
#include "Dutydlg.h"
#include "Empinfordlg.h"
#include "EmployeeStore.h"
#include "Employeedlg.h"
#include "Employeefinddlg.h"
#include "RecordGrid.h"
#include "RecordListModel.h"
#include "ScriptedPrompter.h"
#include "Secrets.h"
#include "WindowFixture.h"
#include "WindowTesting.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The staff windows driven as a manager would: duties, the staff list, its editor and its finder.
class TestStaffWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void dutyEditorAddsDuties();
    void dutyRefused_data();
    void dutyRefused();
    void dutyDeletedWithoutQuestion();
    void addedDutyIsOfferedAfterTheFixedOnes();

    void listWindow();
    void employeeAddedWithHashedPassword();
    void nextGivesTheFollowingNumber();
    void editorChecksInOrder_data();
    void editorChecksInOrder();
    void modifyKeepsOrReplacesPassword_data();
    void modifyKeepsOrReplacesPassword();
    void modifyOnEmptyList();
    void finderEmptySearch();
    void finderFinds_data();
    void finderFinds();
    void finderOpensFromTheList();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void deleteOnEmptyList();
    void printedList();
    void lookOfTheWindows();

private:
    // The connection from the fixture's context, so rows written here are the rows the windows
    // read.
    Database &db() { return m_win->context().ADOConnection1(); }
    // A new store per call over the same context the windows are built from.
    EmployeeStore store() { return EmployeeStore(db(), m_win->context().Bast1()); }
    // Inserts straight through the store with sex 男 and a phone of 1390000 followed by the number,
    // so 0001 gets 13900000001; a non-empty password is ticked, set and confirmed.
    void addEmployee(const QString &number, const QString &name, const QString &duty = u"服务员"_s,
                     const QString &password = QString());
    QString storedPassword(const QString &number);
    // Clicks the list's add command and returns the editor it opened, which may be null.
    Tempinfordlg *openAdd(Temployeedlg &list);
    QStringList dutiesStored();

    // Declared before m_win, so it is destroyed after the fixture that was started with it.
    ScriptedPrompter m_prompter;
    std::unique_ptr<WindowFixture> m_win;
};

void TestStaffWindows::init()
{
    m_win = std::make_unique<WindowFixture>();
    // From here on, the prompter records every message the windows show.
    QVERIFY(m_win->start(m_prompter));
}

void TestStaffWindows::cleanup()
{
    m_win.reset();
}

void TestStaffWindows::addEmployee(const QString &number, const QString &name, const QString &duty,
                                   const QString &password)
{
    EmployeeStore::Draft d;
    d.number = number;
    d.name = name;
    d.sex = u"男"_s;
    d.duty = duty;
    d.phone = u"1390000"_s + number;
    d.setPassword = !password.isEmpty();
    d.password = d.confirmation = password;
    QCOMPARE(store().insert(d), EmployeeStore::SaveResult::Saved);
}

QString TestStaffWindows::storedPassword(const QString &number)
{
    return db().scalar(u"select 考勤密码 from 员工信息 where 编号 = ?"_s, {number}).toString();
}

QStringList TestStaffWindows::dutiesStored()
{
    QStringList names;
    for (const DutyStore::Duty &d : DutyStore(db()).list())
        names << d.name;
    return names;
}

Tempinfordlg *TestStaffWindows::openAdd(Temployeedlg &list)
{
    QTest::mouseClick(list.command(u"ToolButton13"_s), Qt::LeftButton);
    return list.editor();
}

// Each add enables and focuses the entry, and each save returns to browsing with the entry
// disabled. The padded " 传菜员 " is stored trimmed, and no message is shown at all.
void TestStaffWindows::dutyEditorAddsDuties()
{
    Tdutydlg w(m_win->services());
    QCOMPARE(w.windowTitle(), u"职务设置"_s);
    QVERIFY(w.isModal());
    auto *edit = w.findChild<QLineEdit *>(u"DBEdit1"_s);
    QVERIFY(edit);
    QVERIFY(!edit->isEnabled());
    QVERIFY(w.findChild<RecordGrid *>(u"DBGrid1"_s));
    for (const QString &duty : {u"收银员"_s, u" 传菜员 "_s}) {
        QTest::mouseClick(w.ToolButton1, Qt::LeftButton);
        QVERIFY(edit->isEnabled());
        QCOMPARE(w.focusWidget(), static_cast<QWidget *>(edit));
        edit->setText(duty);
        QTest::mouseClick(w.ToolButton5, Qt::LeftButton);
        QVERIFY(!w.isEditing());
        QVERIFY(!edit->isEnabled());
    }
    QVERIFY(m_prompter.messages().isEmpty());
    QCOMPARE(dutiesStored(), (QStringList{u"收银员"_s, u"传菜员"_s}));
    QCOMPARE(w.rowCount(), 2);
}

// Every refusal is captioned 提示. Text that matches a stored duty after trimming, or a fixed duty,
// is refused as existing; blank text asks for a duty.
void TestStaffWindows::dutyRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    const QString dup = u"您输入的信息已经存在，请您重新输入！"_s;
    QTest::newRow("same duty") << u"收银员"_s << u"提示"_s << dup;
    QTest::newRow("same duty with spaces") << u"  收银员"_s << u"提示"_s << dup;
    QTest::newRow("a fixed duty") << u"领班"_s << u"提示"_s << dup;
    QTest::newRow("empty") << u"   "_s << u"提示"_s << u"请您填写员工职务！"_s;
}

void TestStaffWindows::dutyRefused()
{
    QFETCH(QString, typed);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    // Seeds one stored duty, so the duplicate rows have something to clash with.
    DutyStore(db()).add(u"收银员"_s);
    Tdutydlg w(m_win->services());
    auto *edit = w.findChild<QLineEdit *>(u"DBEdit1"_s);
    QTest::mouseClick(w.ToolButton1, Qt::LeftButton);
    edit->setText(typed);
    QTest::mouseClick(w.ToolButton5, Qt::LeftButton);
    QCOMPARE(m_prompter.messages().size(), 1);
    QCOMPARE(m_prompter.messages().front().caption, caption);
    QCOMPARE(m_prompter.lastText(), text);
    // The edit layout stays, the entry focused, and nothing was added.
    QVERIFY(w.isEditing());
    QVERIFY(w.ToolButton5->isEnabled());
    QVERIFY(!w.ToolButton1->isEnabled());
    QCOMPARE(w.focusWidget(), static_cast<QWidget *>(edit));
    QCOMPARE(dutiesStored(), QStringList{u"收银员"_s});
    // ToolButton6 cancels the edit, which leaves the single stored row.
    QTest::mouseClick(w.ToolButton6, Qt::LeftButton);
    QVERIFY(!w.isEditing());
    QCOMPARE(w.rowCount(), 1);
}

// On an empty grid, delete shows only a notice. With rows, it removes the current one without
// asking; here that is 收银员, the first added.
void TestStaffWindows::dutyDeletedWithoutQuestion()
{
    Tdutydlg empty(m_win->services());
    QTest::mouseClick(empty.ToolButton3, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"记录已经为空！"_s});
    m_prompter.clear();

    DutyStore(db()).add(u"收银员"_s);
    DutyStore(db()).add(u"传菜员"_s);
    Tdutydlg w(m_win->services());
    QTest::mouseClick(w.ToolButton3, Qt::LeftButton);
    QVERIFY(m_prompter.messages().isEmpty());
    QCOMPARE(dutiesStored(), QStringList{u"传菜员"_s});
    QCOMPARE(w.rowCount(), 1);
}

void TestStaffWindows::addedDutyIsOfferedAfterTheFixedOnes()
{
    {
        Tdutydlg w(m_win->services());
        QTest::mouseClick(w.ToolButton1, Qt::LeftButton);
        w.findChild<QLineEdit *>(u"DBEdit1"_s)->setText(u"收银员"_s);
        QTest::mouseClick(w.ToolButton5, Qt::LeftButton);
    }
    Temployeedlg list(m_win->context());
    Tempinfordlg *e = openAdd(list);
    QVERIFY(e);
    QStringList items;
    for (int i = 0; i < e->ComboBox1->count(); ++i)
        items << e->ComboBox1->itemText(i);
    // The editor's duty box lists the fixed duties, then the added one; a new employee starts as
    // 服务员 and 女.
    QCOMPARE(items, (QStringList{u"服务员"_s, u"领班"_s, u"大堂经理"_s, u"收银员"_s}));
    QCOMPARE(e->ComboBox1->currentText(), u"服务员"_s);
    QCOMPARE(e->ComboBox2->currentText(), u"女"_s);
}

void TestStaffWindows::listWindow()
{
    // Added out of order; the grid still shows 0001 first.
    addEmployee(u"0002"_s, u"李强"_s);
    addEmployee(u"0001"_s, u"王芳"_s);
    Temployeedlg list(m_win->context());
    QCOMPARE(list.objectName(), u"employeedlg"_s);
    QCOMPARE(list.windowTitle(), u"员工目录"_s);
    QVERIFY(list.isModal());
    QVERIFY(list.findChild<RecordGrid *>(u"dxDBGrid1"_s));
    // Object name and caption of each command the list must offer.
    const std::pair<QString, QString> buttons[]
        = {{u"ToolButton13"_s, u" 添加 "_s}, {u"ToolButton14"_s, u" 修改 "_s}, {u"ToolButton15"_s, u" 删除 "_s},
           {u"ToolButton1"_s, u" 刷新 "_s},  {u"ToolButton2"_s, u" 查询 "_s},  {u"ToolButton4"_s, u"第一条"_s},
           {u"ToolButton5"_s, u"上一条"_s},  {u"ToolButton6"_s, u"下一条"_s},  {u"ToolButton7"_s, u"末一条"_s},
           {u"ToolButton9"_s, u"Excel"_s},   {u"ToolButton10"_s, u" 打印 "_s}, {u"ToolButton12"_s, u" 退出 "_s}};
    for (const auto &[name, caption] : buttons) {
        QToolButton *b = list.command(name);
        QVERIFY2(b, qPrintable(name));
        QCOMPARE(b->text(), caption);
    }
    QCOMPARE(list.rowCount(), 2);
    QCOMPARE(list.model()->value(0, u"编号"_s).toString(), u"0001"_s);
    // The 类型 field is headed 员工职务 in the grid.
    QCOMPARE(list.model()->headerData(list.model()->fieldIndex(u"类型"_s), Qt::Horizontal).toString(), u"员工职务"_s);

    // A double click on a row opens the editor on it.
    RecordGrid *grid = list.grid();
    // Moves to row 1 and then emits a double click on that row's 姓名 cell; the editor opens
    // non-modal, in modify mode, on 0002.
    grid->moveTo(1);
    Q_EMIT grid->doubleClicked(grid->model()->index(1, list.model()->fieldIndex(u"姓名"_s)));
    Tempinfordlg *e = list.editor();
    QVERIFY(e);
    QVERIFY(e->isModifying());
    QVERIFY(!e->isModal());
    QCOMPARE(e->Edit1->text(), u"0002"_s);
}

// A new editor shows the next number read-only and focuses the name. It keeps the password entries
// disabled until the box is ticked, and enables save but not next.
void TestStaffWindows::employeeAddedWithHashedPassword()
{
    Temployeedlg list(m_win->context());
    Tempinfordlg *e = openAdd(list);
    QVERIFY(e);
    QCOMPARE(e->windowTitle(), u"添加员工"_s);
    QCOMPARE(e->Edit1->text(), u"0001"_s);
    QVERIFY(e->Edit1->isReadOnly());
    QCOMPARE(e->focusWidget(), static_cast<QWidget *>(e->DBEdit2));
    QCOMPARE(e->CheckBox1->text(), u"添加考勤密码"_s);
    QVERIFY(!e->Edit2->isEnabled());
    QVERIFY(e->BitBtn1->isEnabled());
    QVERIFY(!e->BitBtn3->isEnabled());

    e->DBEdit2->setText(u" 王芳 "_s);
    e->ComboBox2->setEditText(u"女"_s);
    e->ComboBox1->setEditText(u"领班 "_s);
    e->DBEdit3->setText(u"13698765432"_s);
    e->DBMemo1->setPlainText(u"早班"_s);
    // On the box itself: the widget may be wider than its box and text.
    QTest::mouseClick(e->CheckBox1, Qt::LeftButton, Qt::NoModifier, QPoint(6, e->CheckBox1->height() / 2));
    QVERIFY(e->Edit2->isEnabled());
    QVERIFY(e->Edit3->isEnabled());
    QCOMPARE(e->Edit2->echoMode(), QLineEdit::Password);
    QCOMPARE(e->Edit3->echoMode(), QLineEdit::Password);
    // keyClicks types key by key, as a user would, instead of setting the text.
    QTest::keyClicks(e->Edit2, u"8642"_s);
    QTest::keyClicks(e->Edit3, u"8642"_s);
    QTest::mouseClick(e->BitBtn1, Qt::LeftButton);

    // A successful add shows the completion message captioned 完成.
    QCOMPARE(m_prompter.texts(), QStringList{u"操作完成！"_s});
    QCOMPARE(m_prompter.messages().front().caption, u"完成"_s);
    const std::optional<EmployeeStore::Employee> stored = store().find(u"0001"_s);
    QVERIFY(stored);
    QCOMPARE(stored->name, u"王芳"_s);
    QCOMPARE(stored->duty, u"领班"_s);
    QCOMPARE(stored->remark, u"早班"_s);
    QVERIFY(!stored->password.contains(u"8642"_s));
    QVERIFY(Secrets::isHashed(stored->password));
    QVERIFY(EmployeeStore::clockInPasswordMatches(stored->password, u"8642"_s));
    QVERIFY(!EmployeeStore::clockInPasswordMatches(stored->password, u"8643"_s));
    // The list shows the new employee; the editor stays for the next one.
    QCOMPARE(list.rowCount(), 1);
    // After saving, the same editor stays open with save disabled and next enabled, ready for
    // another employee.
    QVERIFY(list.editor() == e);
    QVERIFY(!e->BitBtn1->isEnabled());
    QVERIFY(e->BitBtn3->isEnabled());
}

// With 0007 stored, the editor offers 0008. Next then offers 0009, clears the name, keeps the
// chosen sex and returns focus to the name.
void TestStaffWindows::nextGivesTheFollowingNumber()
{
    addEmployee(u"0007"_s, u"李强"_s);
    Temployeedlg list(m_win->context());
    Tempinfordlg *e = openAdd(list);
    QCOMPARE(e->Edit1->text(), u"0008"_s);
    e->DBEdit2->setText(u"王芳"_s);
    e->ComboBox2->setEditText(u"男"_s);
    QTest::mouseClick(e->BitBtn1, Qt::LeftButton);
    QTest::mouseClick(e->BitBtn3, Qt::LeftButton);
    QCOMPARE(e->Edit1->text(), u"0009"_s);
    QVERIFY(e->DBEdit2->text().isEmpty());
    QCOMPARE(e->ComboBox2->currentText(), u"男"_s);
    QCOMPARE(e->focusWidget(), static_cast<QWidget *>(e->DBEdit2));
    QVERIFY(e->BitBtn1->isEnabled());
    QVERIFY(!e->BitBtn3->isEnabled());
    e->DBEdit2->setText(u"赵敏"_s);
    QTest::mouseClick(e->BitBtn1, Qt::LeftButton);
    QCOMPARE(list.rowCount(), 3);
    QCOMPARE(store().find(u"0009"_s)->name, u"赵敏"_s);
    // No password was asked for, none is stored.
    QVERIFY(storedPassword(u"0009"_s).isEmpty());
}

void TestStaffWindows::editorChecksInOrder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QString>("duty");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("selected");
    // Each row breaks every later check as well, so only the order picks the message.
    QTest::newRow("name") << u" "_s << u""_s << u""_s << true << u""_s << u""_s
                          << u"为了方便您的管理，员工姓名不能为空！"_s << u"DBEdit2"_s << false;
    QTest::newRow("sex") << u"王芳"_s << u" "_s << u""_s << true << u""_s << u""_s
                         << u"为了方便您的管理，员工性别不能为空！"_s << u"ComboBox2"_s << false;
    // The non-empty confirmation shows that the duty check runs before any password check.
    QTest::newRow("duty") << u"王芳"_s << u"女"_s << u""_s << true << u""_s << u"1"_s
                          << u"为了方便您的管理，员工职位不能为空！"_s << u"ComboBox1"_s << false;
    QTest::newRow("password") << u"王芳"_s << u"女"_s << u"服务员"_s << true << u"  "_s << u""_s
                              << u"请您输入考勤密码！"_s << u"Edit2"_s << false;
    QTest::newRow("confirmation") << u"王芳"_s << u"女"_s << u"服务员"_s << true << u"12"_s << u" "_s
                                  << u"请您确认考勤密码！"_s << u"Edit3"_s << false;
    QTest::newRow("mismatch") << u"王芳"_s << u"女"_s << u"服务员"_s << true << u"12"_s << u"21"_s
                              << u"密码确认有误，请您重新填写！"_s << u"Edit3"_s << true;
}

void TestStaffWindows::editorChecksInOrder()
{
    QFETCH(QString, name);
    QFETCH(QString, sex);
    QFETCH(QString, duty);
    QFETCH(bool, tick);
    QFETCH(QString, password);
    QFETCH(QString, confirmation);
    QFETCH(QString, text);
    QFETCH(QString, focus);
    QFETCH(bool, selected);
    Temployeedlg list(m_win->context());
    Tempinfordlg *e = openAdd(list);
    e->DBEdit2->setText(name);
    e->ComboBox2->setEditText(sex);
    e->ComboBox1->setEditText(duty);
    e->CheckBox1->setChecked(tick);
    e->Edit2->setText(password);
    e->Edit3->setText(confirmation);
    QTest::mouseClick(e->BitBtn1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{text});
    QCOMPARE(m_prompter.messages().front().caption, u"警告"_s);
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Warning);
    // Focus tells which field the refusal pointed at.
    QWidget *focused = e->focusWidget();
    QVERIFY(focused);
    // An editable combo box focuses its line edit.
    QVERIFY2(focused->objectName() == focus || focused->parentWidget()->objectName() == focus,
             qPrintable(focused->objectName()));
    // Only a mismatch selects the confirmation text, so it can be retyped at once.
    if (selected)
        QCOMPARE(e->Edit3->selectedText(), confirmation);
    // A refusal stores nothing and leaves save enabled for another try.
    QCOMPARE(db().scalar(u"select count(*) from 员工信息"_s).toInt(), 0);
    QVERIFY(e->BitBtn1->isEnabled());
}

void TestStaffWindows::modifyKeepsOrReplacesPassword_data()
{
    QTest::addColumn<bool>("tick");
    QTest::addColumn<QString>("expected");
    QTest::newRow("box not ticked") << false << u"1111"_s;
    QTest::newRow("box ticked") << true << u"2222"_s;
}

// Modify mode labels the box differently, hides next and shows cancel. The password entries start
// empty even though a hash of 1111 is stored.
void TestStaffWindows::modifyKeepsOrReplacesPassword()
{
    QFETCH(bool, tick);
    QFETCH(QString, expected);
    addEmployee(u"0001"_s, u"王芳"_s, u"领班"_s, u"1111"_s);
    addEmployee(u"0002"_s, u"李强"_s);
    Temployeedlg list(m_win->context());
    list.grid()->moveTo(0);
    QTest::mouseClick(list.command(u"ToolButton14"_s), Qt::LeftButton);
    Tempinfordlg *e = list.editor();
    QVERIFY(e);
    QCOMPARE(e->CheckBox1->text(), u"修改考勤密码"_s);
    QVERIFY(e->BitBtn3->isHidden());
    QCOMPARE(e->BitBtn2->text(), u"取消"_s);
    QCOMPARE(e->Edit1->text(), u"0001"_s);
    QCOMPARE(e->DBEdit2->text(), u"王芳"_s);
    QCOMPARE(e->ComboBox2->currentText(), u"男"_s);
    QCOMPARE(e->ComboBox1->currentText(), u"领班"_s);
    QVERIFY(e->Edit2->text().isEmpty());
    QCOMPARE(e->focusWidget(), static_cast<QWidget *>(e->DBEdit2));

    // The phone changes in both rows, so a save with the box unticked still writes something.
    e->DBEdit3->setText(u"555"_s);
    if (tick) {
        e->CheckBox1->setChecked(true);
        e->Edit2->setText(u"2222"_s);
        e->Edit3->setText(u"2222"_s);
    }
    // QPointer becomes null once the editor is deleted; in modify mode a successful save closes
    // it, and QTRY_VERIFY keeps processing events until that happens.
    QPointer<Tempinfordlg> watch(e);
    QTest::mouseClick(e->BitBtn1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"操作完成！"_s});
    QTRY_VERIFY(!watch);
    const EmployeeStore::Employee stored = *store().find(u"0001"_s);
    QCOMPARE(stored.phone, u"555"_s);
    QCOMPARE(stored.sex, u"男"_s);
    QCOMPARE(stored.duty, u"领班"_s);
    QVERIFY(EmployeeStore::clockInPasswordMatches(stored.password, expected));
    // The clear password must not appear in the stored value.
    QVERIFY(!stored.password.contains(expected));
    // After the save, the list keeps 0001 as the current row.
    QCOMPARE(list.currentValue(u"编号"_s).toString(), u"0001"_s);
}

void TestStaffWindows::modifyOnEmptyList()
{
    Temployeedlg list(m_win->context());
    // With no rows, modify shows a notice and opens no editor.
    QTest::mouseClick(list.command(u"ToolButton14"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"库中数据为空，无法执行修改操作！"_s});
    QVERIFY(!list.editor());
}

void TestStaffWindows::finderEmptySearch()
{
    addEmployee(u"0001"_s, u"王芳"_s);
    Temployeedlg list(m_win->context());
    Temployeefinddlg f(list);
    QCOMPARE(f.windowTitle(), u"输入员工信息查询条件"_s);
    f.show();
    // With every condition empty, the search shows a 提示 notice and the finder stays open.
    QTest::mouseClick(f.findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"请您输入查询条件！"_s});
    QCOMPARE(m_prompter.messages().front().caption, u"提示"_s);
    QVERIFY(f.isVisible());
    QCOMPARE(list.rowCount(), 0);
}

// Three employees, all 男: 0001 王芳 服务员, 0002 李强 领班 and 0003 赵敏 收银员, with phones 13900000001 to
// 13900000003. Typed text matches part of a field, so 02 hits only 0002, 收银 hits 收银员, and 0003
// typed as a phone hits only 13900000003.
void TestStaffWindows::finderFinds_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("number") << u"Edit1"_s << u"02"_s << QStringList{u"李强"_s};
    QTest::newRow("name") << u"Edit2"_s << u"芳"_s << QStringList{u"王芳"_s};
    QTest::newRow("sex") << u"ComboBox1"_s << u"男"_s << QStringList{u"王芳"_s, u"李强"_s, u"赵敏"_s};
    QTest::newRow("typed duty") << u"ComboBox2"_s << u"收银"_s << QStringList{u"赵敏"_s};
    QTest::newRow("phone") << u"Edit4"_s << u"0003"_s << QStringList{u"赵敏"_s};
    QTest::newRow("nothing") << u"Edit2"_s << u"张"_s << QStringList{};
}

void TestStaffWindows::finderFinds()
{
    QFETCH(QString, entry);
    QFETCH(QString, typed);
    QFETCH(QStringList, found);
    addEmployee(u"0001"_s, u"王芳"_s);
    addEmployee(u"0002"_s, u"李强"_s, u"领班"_s);
    addEmployee(u"0003"_s, u"赵敏"_s, u"收银员"_s);
    Temployeedlg list(m_win->context());
    Temployeefinddlg f(list);
    f.show();
    // The duty box offers the fixed duties only.
    auto *duty = f.findChild<QComboBox *>(u"ComboBox2"_s);
    // The finder offers three duties and two sexes.
    QCOMPARE(duty->count(), 3);
    QCOMPARE(duty->itemText(2), u"大堂经理"_s);
    QCOMPARE(f.findChild<QComboBox *>(u"ComboBox1"_s)->count(), 2);
    // Some entries are combo boxes and some are line edits, so the one named by the row is looked
    // up by type.
    if (auto *combo = f.findChild<QComboBox *>(entry))
        combo->setEditText(typed);
    else
        f.findChild<QLineEdit *>(entry)->setText(typed);
    QTest::mouseClick(f.findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);
    QStringList names;
    for (int r = 0; r < list.rowCount(); ++r)
        names << list.model()->value(r, u"姓名"_s).toString();
    // Both lists are sorted, so the order in which rows come back does not matter.
    names.sort();
    found.sort();
    QCOMPARE(names, found);
    // Only an empty result shows the not-found message.
    QCOMPARE(m_prompter.texts(), found.isEmpty() ? QStringList{u"库中不存在符合查询条件的信息！"_s} : QStringList{});
    // The finder closes either way, and the moves follow the rows found.
    QVERIFY(!f.isVisible());
    // ToolButton4 moves to the first row and is enabled only when rows were found.
    QCOMPARE(list.command(u"ToolButton4"_s)->isEnabled(), !found.isEmpty());
}

void TestStaffWindows::finderOpensFromTheList()
{
    addEmployee(u"0001"_s, u"王芳"_s);
    addEmployee(u"0002"_s, u"李强"_s);
    Temployeedlg list(m_win->context());
    bool opened = false;
    // The finder opens modally inside the click below, so this timer fires from within its event
    // loop to fill it in and submit it. If no finder is the active modal widget, the lambda
    // returns and opened stays false.
    QTimer::singleShot(0, this, [&] {
        auto *f = qobject_cast<Temployeefinddlg *>(QApplication::activeModalWidget());
        if (!f)
            return;
        opened = true;
        f->findChild<QLineEdit *>(u"Edit2"_s)->setText(u"李"_s);
        QTest::mouseClick(f->findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);
    });
    QTest::mouseClick(list.command(u"ToolButton2"_s), Qt::LeftButton);
    QVERIFY(opened);
    QCOMPARE(list.rowCount(), 1);
    // The single row found becomes the current one.
    QCOMPARE(list.currentValue(u"编号"_s).toString(), u"0002"_s);
}

void TestStaffWindows::deleteAsksFirst_data()
{
    // Cancel leaves both rows, and Ok removes the current row, 0001, the first shown.
    QTest::addColumn<Prompter::Button>("answer");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("cancel") << Prompter::Cancel << QStringList{u"0001"_s, u"0002"_s};
    QTest::newRow("ok") << Prompter::Ok << QStringList{u"0002"_s};
}

void TestStaffWindows::deleteAsksFirst()
{
    QFETCH(Prompter::Button, answer);
    QFETCH(QStringList, left);
    addEmployee(u"0001"_s, u"王芳"_s);
    addEmployee(u"0002"_s, u"李强"_s);
    Temployeedlg list(m_win->context());
    m_prompter.answer(answer);
    QTest::mouseClick(list.command(u"ToolButton15"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"您确实要删除此条记录吗？"_s});
    const Prompter::Message &q = m_prompter.messages().front();
    QCOMPARE(q.caption, u"确认"_s);
    // The question offers exactly Ok and Cancel.
    QCOMPARE(q.buttons, Prompter::Ok | Prompter::Cancel);
    QStringList stored;
    for (const EmployeeStore::Employee &e : store().list())
        stored << e.number;
    QCOMPARE(stored, left);
    QCOMPARE(list.rowCount(), int(left.size()));
}

void TestStaffWindows::deleteOnEmptyList()
{
    Temployeedlg list(m_win->context());
    QTest::mouseClick(list.command(u"ToolButton15"_s), Qt::LeftButton);
    // On an empty list, delete asks nothing and shows only a 提示 notice.
    QCOMPARE(m_prompter.texts(), QStringList{u"记录已经为空！"_s});
    QCOMPARE(m_prompter.messages().front().caption, u"提示"_s);
}

void TestStaffWindows::printedList()
{
    addEmployee(u"0001"_s, u"王芳"_s);
    Temployeedlg list(m_win->context());
    QString text;
    // The viewer is replaced by a lambda that keeps the document's plain text instead of showing
    // it.
    list.setReportViewer([&](ReportDocument &doc) { text = doc.toPlainText(); });
    QTest::mouseClick(list.command(u"ToolButton10"_s), Qt::LeftButton);
    // Report title, column headings, and the values of the one employee, including the phone built
    // by addEmployee.
    for (const QString &part :
         {u"员工信息一览表"_s, u"员工编号"_s, u"员工性别"_s, u"联系电话"_s, u"0001"_s, u"王芳"_s, u"13900000001"_s})
        QVERIFY2(text.contains(part), qPrintable(part));
}

void TestStaffWindows::lookOfTheWindows()
{
    // Saves a picture of each window into the folder this declares, with duties and employees
    // stored first so that the grids are not empty.
    LUNET_SCREENSHOT_FOLDER(folder);
    DutyStore(db()).add(u"收银员"_s);
    DutyStore(db()).add(u"传菜员"_s);
    addEmployee(u"0001"_s, u"王芳"_s, u"领班"_s, u"1111"_s);
    addEmployee(u"0002"_s, u"李强"_s);
    addEmployee(u"0003"_s, u"赵敏"_s, u"收银员"_s);
    {
        // Scoped so the duty window closes before the list opens.
        Tdutydlg w(m_win->services());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.grab().save(folder + u"/dutydlg.png"_s));
    }
    Temployeedlg list(m_win->context());
    // Clears any maximized or full-screen state so that the 900 by 500 size applies.
    list.setWindowState(Qt::WindowNoState);
    list.resize(900, 500);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QVERIFY(list.grab().save(folder + u"/employeedlg.png"_s));
    Tempinfordlg *e = openAdd(list);
    e->DBEdit2->setText(u"孙丽"_s);
    e->CheckBox1->setChecked(true);
    QVERIFY(QTest::qWaitForWindowExposed(e));
    QVERIFY(e->grab().save(folder + u"/empinfordlg.png"_s));
    // Closes the editor before the finder opens.
    e->close();
    Temployeefinddlg f(list);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QVERIFY(f.grab().save(folder + u"/employeefinddlg.png"_s));
}

LUNET_DB_TEST_MAIN(TestStaffWindows)
#include "tst_staffwindows.moc"
