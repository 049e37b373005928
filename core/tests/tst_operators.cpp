/*
 * Exercises the operators window (TAdmdlg), the password change (TMPasdlg), the screen lock
 * (TPausedlg, then TWakeupdlg) and the one-shot authorisation (Ttuidanpasdlg,
 * OneShotAuthorization, mayRunNow) against the 管理员设置 table. init starts a new WindowFixture per
 * slot with the shared ScriptedPrompter and resets UnlockFlag. Each slot inserts the operators it
 * needs through addOperator and compares the table dump before and after. Windows are driven with
 * simulated clicks and keys, while OperatorStore and Operators are also called directly:
 * raceAtEveryStatement pits two connections against each other, and failAtStatement breaks a write
 * at each of its statements in turn. The checks cover the prompts' text, caption and buttons,
 * where the focus lands, and what is stored.
 */
#include "Admdlg.h"
#include "Authorization.h"
#include "Bast.h"
#include "FakeClock.h"
#include "MPasdlg.h"
#include "OperatorStore.h"
#include "Operators.h"
#include "Pausedlg.h"
#include "Race.h"
#include "RightCheck.h"
#include "ScriptedPrompter.h"
#include "Secrets.h"
#include "Transaction.h"
#include "Tuidanpasdlg.h"
#include "Wakeupdlg.h"
#include "WindowFixture.h"
#include "WindowTesting.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Empties a box with the keyboard and types `text`.
void retype(QLineEdit *edit, const QString &text)
{
    // Focus comes first so the key clicks reach this box; Backspace from the end, one key at a
    // time, empties it through the same events a user would send.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_End);
    while (!edit->text().isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    WindowTesting::typeText(edit, text);
}

// Shows a window and waits until it is the active one (the offscreen platform leaves a dialog over
// an active parent inactive until asked).
bool showActive(QWidget &window)
{
    window.show();
    window.activateWindow();
    // qWaitFor gives up after its default timeout and returns false, so the caller can fail
    // instead of hanging.
    return QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; });
}

QString focusName()
{
    // Returns an empty name when nothing has focus; the tests compare against that too.
    QWidget *w = QApplication::focusWidget();
    return w ? w->objectName() : QString();
}

// Drives the wake-up window from inside its modal loop once it shows. Should the script leave it
// open, it is released by force, so that a failing test cannot hang.
class WakeupDriver : public QObject {
public:
    // Polling starts at once, every 10 ms. The driver must exist before the click that opens the
    // modal wake-up window, because that click does not return until the window closes.
    explicit WakeupDriver(std::function<void(TWakeupdlg &)> drive) : m_drive(std::move(drive))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start(10);
    }
    // True once a visible wake-up window was found and handed to the script.
    bool seen = false;
    // True when the script left the window open and the driver had to close it.
    bool forced = false;

private:
    void poll()
    {
        // Looks through the top-level widgets for a visible TWakeupdlg; nothing happens until one
        // appears.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *wakeup = qobject_cast<TWakeupdlg *>(w);
            if (!wakeup || !wakeup->isVisible())
                continue;
            // The timer stops before the script runs, so the script runs at most once.
            m_timer.stop();
            seen = true;
            m_drive(*wakeup);
            if (wakeup->isVisible()) {
                forced = true;
                // UnlockFlag is set before close() because, as wakeupRefusesClose expects, a plain
                // close leaves the window open.
                UnlockFlag = true;
                wakeup->close();
            }
            return;
        }
    }
    std::function<void(TWakeupdlg &)> m_drive;
    QTimer m_timer;
};

} // namespace

// The operators window, the password change, the screen lock and the one-shot authorisation,
// driven through their widgets.
class TestOperators : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void browseAndEditLayouts();
    void saveChecksInOrder_data();
    void saveChecksInOrder();
    void newOperatorStoredWithHashAndRights();
    void newOperatorWithoutRights_data();
    void newOperatorWithoutRights();
    void duplicateNameRefused();
    void numberTakenMeanwhileGivesWay();
    void lastNumberNotANumber();
    void modifyKeepsNumberAndPassword_data();
    void modifyKeepsNumberAndPassword();
    void modifyWithoutOperators();
    void deleteRules_data();
    void deleteRules();
    void deleteNeverEmptiesTheTable();
    void deleteFailureShown();
    void deleteOfAnOperatorGone();
    void saveOfAnOperatorGone();
    void deleteRacesAnotherWorkstation_data();
    void deleteRacesAnotherWorkstation();
    void writesAreWholeOrNothing_data();
    void writesAreWholeOrNothing();
    void twoAddsAtOnce();
    void twoFirstAdministratorsAtOnce();
    void clearPasswordReplacedAgainstAPasswordChange();
    void passwordChangeAgainstAReplacedOperator();

    void passwordChangeChecksInOrder_data();
    void passwordChangeChecksInOrder();
    void newPasswordRulesLockAndFurtherChange();

    void lockRefusesWrongPassword();
    void ownPasswordChecksWaitAfterWrongOnes();
    void lockCancelled();
    void wakeupRefusesClose_data();
    void wakeupRefusesClose();

    void authorisationNamesInNumberOrder();
    void authorisation_data();
    void authorisation();
    void authorisationCancelled();
    void oneShotAuthorizationUsedOnce_data();
    void oneShotAuthorizationUsedOnce();
    void oneShotAuthorizationTakesTheNameAsAKey();
    void mayRunNowAsksForAnAuthorisation_data();
    void mayRunNowAsksForAnAuthorisation();

    void lookOfTheWindows();

private:
    void addOperator(const QString &number, const QString &name, const QString &storedPassword,
                     const QStringList &rights);
    QSqlRecord rowOf(const QString &name);
    QStringList grantedOf(const QSqlRecord &row);
    QStringList names();
    QStringList table();
    void logIn(const QString &name);
    // Locks with `password` over `main` and runs `drive` in the wake-up window; false when no
    // wake-up window showed.
    bool lock(QWidget &main, const QString &password, const std::function<void(TWakeupdlg &)> &drive);
    QCheckBox *rightBox(TAdmdlg &dlg, const QString &right);

    // Created anew in init and released in cleanup, so every slot starts on its own fixture.
    std::unique_ptr<WindowFixture> m_win;
    ScriptedPrompter m_prompter;
    // Used as the program's clock only where a slot restarts the fixture with it.
    FakeClock m_clock;
};

void TestOperators::init()
{
    // A failed start only warns; the slot's own checks then fail on their first database step.
    m_win = std::make_unique<WindowFixture>();
    if (!m_win->start(m_prompter))
        qWarning() << "start-up did not connect";
    // UnlockFlag is a global that a previous slot's wake-up may have left true.
    UnlockFlag = false;
}

void TestOperators::cleanup()
{
    m_win.reset();
}

void TestOperators::addOperator(const QString &number, const QString &name, const QString &storedPassword,
                                const QStringList &rights)
{
    // Fixed columns first; then one boolean per right column, true only when that right is listed,
    // so rights not among rightColumns are ignored.
    QString columns = u"编号, 姓名, 密码"_s;
    QString marks = u"?, ?, ?"_s;
    QVariantList values{number, name, storedPassword};
    for (const QString &right : Operators::rightColumns()) {
        columns += u", "_s + right;
        marks += u", ?"_s;
        values << QVariant(rights.contains(right));
    }
    // The password is stored as given, so a test can hold it in the clear or pass it through
    // Secrets::hashPassword first.
    m_win->db().exec(u"insert into 管理员设置 ("_s + columns + u") values ("_s + marks + u')', values);
}

QSqlRecord TestOperators::rowOf(const QString &name)
{
    const auto rows = m_win->db().rows(u"select * from 管理员设置 where 姓名 = ?"_s, {name});
    // An empty record when no operator has that name, which tests detect with isEmpty.
    return rows.empty() ? QSqlRecord() : rows.front();
}

QStringList TestOperators::grantedOf(const QSqlRecord &row)
{
    QStringList granted;
    // The result follows rightColumns order, so expected lists must use the same order.
    for (const QString &right : Operators::rightColumns())
        if (row.value(right).toBool())
            granted << right;
    return granted;
}

QStringList TestOperators::names()
{
    return Operators::names(m_win->db());
}

// Every stored value of every operator, for comparing before and after.
QStringList TestOperators::table()
{
    QStringList lines;
    // Ordered by number, one "field=value" string per column joined with "|", so any stored
    // change, including a password, shows up in a comparison.
    for (const QSqlRecord &r : m_win->db().rows(u"select * from 管理员设置 order by 编号"_s)) {
        QStringList fields;
        for (int i = 0; i < r.count(); ++i)
            fields << r.fieldName(i) + u'=' + r.value(i).toString();
        lines << fields.join(u'|');
    }
    return lines;
}

void TestOperators::logIn(const QString &name)
{
    // The session's current row (ADOQuery2) must be this operator; the prompter is cleared so
    // messages from logging in do not count.
    QVERIFY(m_win->beginSession(name));
    QCOMPARE(m_win->context().ADOQuery2().value(u"姓名"_s).toString(), name);
    m_prompter.clear();
}

bool TestOperators::lock(QWidget &main, const QString &password, const std::function<void(TWakeupdlg &)> &drive)
{
    // The lock dialog opens over main, the window the wake-up is expected to cover.
    TPausedlg pause(m_win->context(), &main);
    if (!showActive(pause))
        return false;
    retype(pause.Edit1, password);
    // Created before the click, because the click enters the modal loop and only the driver's
    // timer can act inside it.
    WakeupDriver driver(drive);
    QTest::mouseClick(pause.BitBtn1, Qt::LeftButton);
    // Succeeds only if a wake-up window showed and the script closed it itself.
    return driver.seen && !driver.forced;
}

QCheckBox *TestOperators::rightBox(TAdmdlg &dlg, const QString &right)
{
    // Each right's box is named after its column inside GroupBox2.
    return dlg.GroupBox2->findChild<QCheckBox *>(right);
}

// ---- Operators window ---------------------------------------------------------------------------

void TestOperators::browseAndEditLayouts()
{
    addOperator(u"0001"_s, u"老王"_s, u"x"_s, Operators::rightColumns());
    TAdmdlg dlg(m_win->services());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QCOMPARE(dlg.windowTitle(), u"管理员设置"_s);

    // The rights list is the table's own columns after number, name and password, in their order.
    QStringList columns = m_win->db().columnNames(u"管理员设置"_s);
    // Removing the three fixed columns leaves the right columns in table order, which the boxes
    // must follow.
    columns.removeAll(u"编号"_s);
    columns.removeAll(u"姓名"_s);
    columns.removeAll(u"密码"_s);
    QStringList captions;
    for (const QCheckBox *box : std::as_const(dlg.rightBoxes))
        captions << box->text();
    QCOMPARE(captions, columns);

    const QStringList captionsOfButtons{u"添加"_s, u"修改"_s, u"删除"_s, u"保存"_s, u"取消"_s, u"退出"_s};
    const QStringList buttonNames{u"ToolButton1"_s, u"ToolButton2"_s, u"ToolButton3"_s,
                                  u"ToolButton5"_s, u"ToolButton6"_s, u"ToolButton8"_s};
    for (int i = 0; i < buttonNames.size(); ++i)
        QCOMPARE(dlg.findChild<QToolButton *>(buttonNames.at(i))->text(), captionsOfButtons.at(i));

    // Browsing enables add, modify, delete and the grid; editing enables save, cancel, the two
    // boxes and the rights. The password boxes get their own flag because modify leaves them
    // disabled.
    auto expectLayout = [&](bool browsing, bool passwords) {
        QCOMPARE(dlg.ToolButton1->isEnabled(), browsing);
        QCOMPARE(dlg.ToolButton2->isEnabled(), browsing);
        QCOMPARE(dlg.ToolButton3->isEnabled(), browsing);
        QCOMPARE(dlg.ToolButton5->isEnabled(), !browsing);
        QCOMPARE(dlg.ToolButton6->isEnabled(), !browsing);
        QVERIFY(dlg.ToolButton8->isEnabled());
        QCOMPARE(dlg.DBGrid1->isEnabled(), browsing);
        QCOMPARE(dlg.Edit1->isEnabled(), !browsing);
        QCOMPARE(dlg.Edit2->isEnabled(), !browsing);
        QCOMPARE(dlg.Edit3->isEnabled(), passwords);
        QCOMPARE(dlg.Edit4->isEnabled(), passwords);
        for (const QCheckBox *box : std::as_const(dlg.rightBoxes)) {
            QCOMPARE(box->isEnabled(), !browsing);
            if (browsing)
                QVERIFY(!box->isChecked());
        }
    };

    // Browsing shows the current operator's number and name, but never a password.
    expectLayout(true, false);
    QCOMPARE(dlg.Edit1->text(), u"0001"_s);
    QCOMPARE(dlg.Edit2->text(), u"老王"_s);
    QVERIFY(dlg.Edit3->text().isEmpty());

    QTest::mouseClick(dlg.ToolButton1, Qt::LeftButton);
    expectLayout(false, true);
    QVERIFY(dlg.isEditing());
    for (const QCheckBox *box : std::as_const(dlg.rightBoxes))
        QVERIFY(box->isChecked());
    // The new number is the last one plus one, kept at four digits: 0001 gives 0002; a new
    // operator starts with every right ticked.
    QCOMPARE(dlg.NewNumber, u"0002"_s);
    QCOMPARE(dlg.Edit1->text(), u"0002"_s);
    QVERIFY(dlg.Edit2->text().isEmpty());
    QCOMPARE(focusName(), u"Edit2"_s);
    // The number is not typed; entering the box shows the made number again.
    dlg.Edit1->setFocus();
    WindowTesting::typeText(dlg.Edit1, u"77"_s);
    // setText goes round the keyboard, but leaving and entering the box restores the made number
    // anyway.
    dlg.Edit1->setText(u"9999"_s);
    dlg.Edit2->setFocus();
    dlg.Edit1->setFocus();
    QCOMPARE(dlg.Edit1->text(), u"0002"_s);

    // Cancel returns to browsing without storing anything.
    QTest::mouseClick(dlg.ToolButton6, Qt::LeftButton);
    expectLayout(true, false);
    QCOMPARE(dlg.DBGrid1->model()->rowCount(), 1);
    QCOMPARE(dlg.Edit2->text(), u"老王"_s);
    QCOMPARE(names(), QStringList{u"老王"_s});

    QTest::mouseClick(dlg.ToolButton8, Qt::LeftButton);
    QVERIFY(!dlg.isVisible());
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestOperators::lastNumberNotANumber()
{
    addOperator(u"0001"_s, u"老王"_s, u"x"_s, Operators::rightColumns());
    addOperator(u"A001"_s, u"小李"_s, u"x"_s, Operators::rightColumns());
    const QStringList before = table();
    TAdmdlg dlg(m_win->services());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QTest::mouseClick(dlg.ToolButton1, Qt::LeftButton);
    // A last number that is not numeric cannot be incremented, so the add reports it as an error.
    QCOMPARE(m_prompter.texts(), QStringList{u"最后一个编号“A001”不是数字，无法生成新的编号！"_s});
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Error);
    // The window goes on, without a number to offer: the save asks for one.
    QVERIFY(dlg.isVisible());
    QVERIFY(dlg.isEditing());
    // With no number offered, the save fails on the same check as a missing name.
    QVERIFY(dlg.Edit1->text().isEmpty());
    m_prompter.clear();
    WindowTesting::typeText(dlg.Edit2, u"小张"_s);
    retype(dlg.Edit3, u"abc"_s);
    retype(dlg.Edit4, u"abc"_s);
    QTest::mouseClick(dlg.ToolButton5, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"您必须设置编号和登陆人员！"_s});
    QCOMPARE(table(), before);
    QTest::mouseClick(dlg.ToolButton6, Qt::LeftButton);
    QVERIFY(!dlg.isEditing());
}

void TestOperators::saveChecksInOrder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("selected");

    const QString noName = u"您必须设置编号和登陆人员！"_s;
    const QString noPassword = u"为了系统的安全性，您必须为所添加的登陆人员设置一个口令！"_s;
    const QString differs = u"您的口令确认错误！请您从新确认！"_s;
    // Columns: typed name, password and confirmation, then the expected message, caption, focused
    // box, and its selected text.
    QTest::newRow("no name") << QString() << u"a"_s << u"a"_s << noName << u"提示"_s << u"Edit2"_s << QString();
    // A name of blanks only counts as no name.
    QTest::newRow("blank name") << u"   "_s << u"a"_s << u"a"_s << noName << u"提示"_s << u"Edit2"_s << QString();
    QTest::newRow("no name before no password")
        << QString() << QString() << QString() << noName << u"提示"_s << u"Edit2"_s << QString();
    QTest::newRow("no password") << u"小张"_s << QString() << QString() << noPassword << u"警告"_s << u"Edit3"_s
                                 << QString();
    QTest::newRow("no password before confirmation")
        << u"小张"_s << QString() << u"abc"_s << noPassword << u"警告"_s << u"Edit3"_s << QString();
    // A wrong confirmation is left selected in its box, so the next typing replaces it.
    QTest::newRow("confirmation differs")
        << u"小张"_s << u"abc"_s << u"abd"_s << differs << u"错误"_s << u"Edit4"_s << u"abd"_s;
    QTest::newRow("confirmation empty") << u"小张"_s << u"abc"_s << QString() << differs << u"错误"_s << u"Edit4"_s
                                        << QString();
    // Passwords are compared exactly: a trailing blank makes the confirmation differ.
    QTest::newRow("confirmation with a blank more")
        << u"小张"_s << u"abc"_s << u"abc "_s << differs << u"错误"_s << u"Edit4"_s << u"abc "_s;
}

void TestOperators::saveChecksInOrder()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, confirmation);
    QFETCH(QString, focus);
    addOperator(u"0001"_s, u"老王"_s, u"x"_s, Operators::rightColumns());
    const QStringList before = table();
    TAdmdlg dlg(m_win->services());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QTest::mouseClick(dlg.ToolButton1, Qt::LeftButton);
    WindowTesting::typeText(dlg.Edit2, name);
    retype(dlg.Edit3, password);
    retype(dlg.Edit4, confirmation);
    QTest::mouseClick(dlg.ToolButton5, Qt::LeftButton);

    // Checks stop at the first failure, so each row yields exactly one message.
    QCOMPARE(m_prompter.messages().size(), 1);
    QTEST(m_prompter.lastText(), "message");
    QTEST(m_prompter.messages().front().caption, "caption");
    QCOMPARE(focusName(), focus);
    QTEST(QApplication::focusWidget() ? qobject_cast<QLineEdit *>(QApplication::focusWidget())->selectedText()
                                      : QString(),
          "selected");
    // A failed check keeps the window editing and stores nothing.
    QVERIFY(dlg.isEditing());
    QCOMPARE(table(), before);
}

void TestOperators::newOperatorStoredWithHashAndRights()
{
    addOperator(u"0001"_s, u"老王"_s, u"x"_s, Operators::rightColumns());
    TAdmdlg dlg(m_win->services());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QTest::mouseClick(dlg.ToolButton1, Qt::LeftButton);
    WindowTesting::typeText(dlg.Edit2, u"小张"_s);
    retype(dlg.Edit3, u"pw 1"_s);
    retype(dlg.Edit4, u"pw 1"_s);
    // Each click unticks one of the rights that are all ticked at the start.
    const QStringList withheld{u"系统管理"_s, u"退单"_s, u"库存修改"_s};
    for (const QString &right : withheld)
        rightBox(dlg, right)->click();
    QTest::mouseClick(dlg.ToolButton5, Qt::LeftButton);

    QCOMPARE(m_prompter.texts(), QStringList{u"操作完成！"_s});
    QCOMPARE(m_prompter.messages().front().caption, u"成功"_s);
    QVERIFY(!dlg.isEditing());
    const QSqlRecord row = rowOf(u"小张"_s);
    QCOMPARE(row.value(u"编号"_s).toString(), u"0002"_s);
    const QString stored = row.value(u"密码"_s).toString();
    // The password is stored hashed; verification is exact, so even a trailing blank fails.
    QVERIFY(Secrets::isHashed(stored));
    QVERIFY(Secrets::verifyPassword(u"pw 1"_s, stored));
    QVERIFY(!Secrets::verifyPassword(u"pw 1 "_s, stored));
    QStringList expected = Operators::rightColumns();
    for (const QString &right : withheld)
        expected.removeAll(right);
    QCOMPARE(grantedOf(row), expected);
    // The new operator is the current row of the refreshed list.
    QCOMPARE(dlg.DBGrid1->model()->rowCount(), 2);
    // The refreshed list selects the new operator and empties the password box.
    QCOMPARE(dlg.currentEntry().name, u"小张"_s);
    QVERIFY(dlg.Edit3->text().isEmpty());
}

void TestOperators::newOperatorWithoutRights_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("created");
    const QString question = u"您所创建的登陆人员没有任何权限，他将不能执行任何系统操作，您确信要创建吗？"_s;
    // "Yes" stores the operator after the question; "No" shows only the question and keeps the
    // window editing.
    QTest::newRow("yes") << int(Prompter::Yes) << QStringList{question, u"操作完成！"_s} << true;
    QTest::newRow("no") << int(Prompter::No) << QStringList{question} << false;
}

void TestOperators::newOperatorWithoutRights()
{
    QFETCH(int, answer);
    QFETCH(bool, created);
    addOperator(u"0001"_s, u"老王"_s, u"x"_s, Operators::rightColumns());
    TAdmdlg dlg(m_win->services());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QTest::mouseClick(dlg.ToolButton1, Qt::LeftButton);
    WindowTesting::typeText(dlg.Edit2, u"学徒"_s);
    retype(dlg.Edit3, u"p"_s);
    retype(dlg.Edit4, u"p"_s);
    // Unticks every right, since all start ticked.
    for (QCheckBox *box : std::as_const(dlg.rightBoxes))
        box->click();
    // The answer is queued before the click, for the question the save will ask.
    m_prompter.answer(Prompter::Button(answer));
    QTest::mouseClick(dlg.ToolButton5, Qt::LeftButton);

    QTEST(m_prompter.texts(), "texts");
    QCOMPARE(m_prompter.messages().front().buttons, Prompter::Yes | Prompter::No);
    QCOMPARE(dlg.isEditing(), !created);
    QCOMPARE(names().contains(u"学徒"_s), created);
    if (created)
        QVERIFY(grantedOf(rowOf(u"学徒"_s)).isEmpty());
}

void TestOperators::duplicateNameRefused()
{
    addOperator(u"0001"_s, u"老王"_s, u"x"_s, Operators::rightColumns());
    const QStringList before = table();
    TAdmdlg dlg(m_win->services());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QTest::mouseClick(dlg.ToolButton1, Qt::LeftButton);
    WindowTesting::typeText(dlg.Edit2, u"老王"_s);
    retype(dlg.Edit3, u"p"_s);
    retype(dlg.Edit4, u"p"_s);
    QTest::mouseClick(dlg.ToolButton5, Qt::LeftButton);

    // A duplicate name is refused with a prompt, and the window leaves editing, unlike a failed
    // input check.
    QCOMPARE(m_prompter.texts(), QStringList{u"您所录入的信息已经存在，请您重新录入！"_s});
    QCOMPARE(m_prompter.messages().front().caption, u"提示"_s);
    QVERIFY(!dlg.isEditing());
    QCOMPARE(table(), before);
    QCOMPARE(dlg.DBGrid1->model()->rowCount(), 1);
}

void TestOperators::numberTakenMeanwhileGivesWay()
{
    addOperator(u"0001"_s, u"老王"_s, u"x"_s, Operators::rightColumns());
    TAdmdlg dlg(m_win->services());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QTest::mouseClick(dlg.ToolButton1, Qt::LeftButton);
    QCOMPARE(dlg.Edit1->text(), u"0002"_s);
    // Another workstation adds an operator with the same number first.
    auto other = m_win->fx().openAnother();
    other->exec(u"insert into 管理员设置 (编号, 姓名, 密码) values ('0002', '别人', 'y')"_s);
    WindowTesting::typeText(dlg.Edit2, u"小张"_s);
    retype(dlg.Edit3, u"p"_s);
    retype(dlg.Edit4, u"p"_s);
    QTest::mouseClick(dlg.ToolButton5, Qt::LeftButton);

    QCOMPARE(m_prompter.texts(), QStringList{u"操作完成！"_s});
    // The save takes the next free number, 0003, instead of failing.
    QCOMPARE(rowOf(u"小张"_s).value(u"编号"_s).toString(), u"0003"_s);
    QCOMPARE(rowOf(u"别人"_s).value(u"编号"_s).toString(), u"0002"_s);
    // The window's current entry follows the number actually stored.
    QCOMPARE(dlg.currentEntry(), (OperatorStore::Entry{u"0003"_s, u"小张"_s}));
}

void TestOperators::modifyKeepsNumberAndPassword_data()
{
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("editing");
    // Rows: a rename with one right changed, a name already taken (refused, leaves editing), and
    // an emptied name (stays editing).
    QTest::newRow("renamed, one right more") << u"小李子"_s << QStringList{u"操作完成！"_s} << true << false;
    QTest::newRow("name of another operator")
        << u"老王"_s << QStringList{u"您所录入的信息已经存在，请您重新录入！"_s} << false << false;
    QTest::newRow("name emptied") << QString() << QStringList{u"您必须设置编号和登陆人员！"_s} << false << true;
}

void TestOperators::modifyKeepsNumberAndPassword()
{
    QFETCH(QString, newName);
    QFETCH(bool, changed);
    QFETCH(bool, editing);
    addOperator(u"0001"_s, u"老王"_s, u"x"_s, Operators::rightColumns());
    addOperator(u"0002"_s, u"小李"_s, u"old"_s, {u"结帐"_s, u"查询统计"_s});
    const QStringList before = table();
    TAdmdlg dlg(m_win->services());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.DBGrid1->setCurrentIndex(dlg.DBGrid1->model()->index(1, 0));
    QCOMPARE(dlg.Edit2->text(), u"小李"_s);
    QTest::mouseClick(dlg.ToolButton2, Qt::LeftButton);

    QVERIFY(dlg.isEditing());
    // Modify never touches the password, so both password boxes stay disabled.
    QVERIFY(!dlg.Edit3->isEnabled());
    QVERIFY(!dlg.Edit4->isEnabled());
    QVERIFY(dlg.ToolButton5->isEnabled());
    QStringList ticked;
    for (const QCheckBox *box : std::as_const(dlg.rightBoxes))
        if (box->isChecked())
            ticked << box->objectName();
    // The boxes follow column order, so 查询统计 comes before 结帐.
    QCOMPARE(ticked, (QStringList{u"查询统计"_s, u"结帐"_s}));

    // Entering the number box and typing changes nothing.
    QTest::mouseClick(dlg.Edit1, Qt::LeftButton);
    WindowTesting::typeText(dlg.Edit1, u"9999"_s);
    QCOMPARE(dlg.Edit1->text(), u"0002"_s);

    retype(dlg.Edit2, newName);
    // Ticks 退菜 and unticks 查询统计, which is checked below as 结帐 and 退菜.
    rightBox(dlg, u"退菜"_s)->click();
    rightBox(dlg, u"查询统计"_s)->click();
    QTest::mouseClick(dlg.ToolButton5, Qt::LeftButton);

    QTEST(m_prompter.texts(), "texts");
    QCOMPARE(dlg.isEditing(), editing);
    if (!changed) {
        QCOMPARE(table(), before);
        return;
    }
    const QSqlRecord row = rowOf(newName);
    QCOMPARE(row.value(u"编号"_s).toString(), u"0002"_s);
    // The number and the stored password are unchanged by a modify.
    QCOMPARE(row.value(u"密码"_s).toString(), u"old"_s);
    QCOMPARE(grantedOf(row), (QStringList{u"结帐"_s, u"退菜"_s}));
    QCOMPARE(grantedOf(rowOf(u"老王"_s)), Operators::rightColumns());
    QCOMPARE(names(), (QStringList{u"老王"_s, newName}));
}

void TestOperators::modifyWithoutOperators()
{
    TAdmdlg dlg(m_win->services());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    // With no rows there is nothing to modify, and a warning says so.
    QTest::mouseClick(dlg.ToolButton2, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"数据为空,没有可以修改的对象!"_s});
    QCOMPARE(m_prompter.messages().front().caption, u"警告"_s);
    QVERIFY(!dlg.isEditing());
}

void TestOperators::deleteRules_data()
{
    // Columns: how many operators exist, the selected row, the queued answers, the expected
    // prompts, and the names left.
    QTest::addColumn<int>("operators");
    QTest::addColumn<int>("row");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("remaining");

    const QString only = u"您必须保留一个管理员，否则将无法登陆系统！"_s;
    const QString first
        = u"您可以修改此管理员的属性，但建议您不要删除此管理员和修改他的权限，这样将有可能导致系统错误，"
          u"使您无法登陆系统！您还要删除吗？"_s;
    const QString sure = u"您确信要删除此管理员吗？"_s;
    const QStringList all{u"老王"_s, u"小李"_s, u"阿杰"_s};
    const int yes = Prompter::Yes, no = Prompter::No;
    // Deleting the only operator is refused without asking.
    QTest::newRow("only operator") << 1 << 0 << QList<int>{} << QStringList{only} << QStringList{u"老王"_s};
    // The first row gets an extra warning before the usual confirmation; "no" to either keeps
    // everyone.
    QTest::newRow("first of several, yes, yes")
        << 3 << 0 << QList<int>{yes, yes} << QStringList{first, sure} << QStringList{u"小李"_s, u"阿杰"_s};
    QTest::newRow("first of several, no") << 3 << 0 << QList<int>{no} << QStringList{first} << all;
    QTest::newRow("first of several, yes, no") << 3 << 0 << QList<int>{yes, no} << QStringList{first, sure} << all;
    // Any other row asks only for confirmation.
    QTest::newRow("second row, yes") << 3 << 1 << QList<int>{yes} << QStringList{sure}
                                     << QStringList{u"老王"_s, u"阿杰"_s};
    QTest::newRow("last row, yes") << 3 << 2 << QList<int>{yes} << QStringList{sure}
                                   << QStringList{u"老王"_s, u"小李"_s};
    QTest::newRow("last row, no") << 3 << 2 << QList<int>{no} << QStringList{sure} << all;
}

void TestOperators::deleteRules()
{
    QFETCH(int, operators);
    QFETCH(int, row);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, remaining);
    const QStringList all{u"老王"_s, u"小李"_s, u"阿杰"_s};
    for (int i = 0; i < operators; ++i)
        addOperator(u"000%1"_s.arg(i + 1), all.at(i), u"x"_s, Operators::rightColumns());
    TAdmdlg dlg(m_win->services());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.DBGrid1->setCurrentIndex(dlg.DBGrid1->model()->index(row, 0));
    for (int a : answers)
        m_prompter.answer(Prompter::Button(a));
    QTest::mouseClick(dlg.ToolButton3, Qt::LeftButton);

    QTEST(m_prompter.texts(), "texts");
    // Every queued answer was used, so no question was skipped and none was asked twice.
    QCOMPARE(m_prompter.unusedAnswers(), 0);
    QCOMPARE(names(), remaining);
    QCOMPARE(dlg.DBGrid1->model()->rowCount(), remaining.size());
    QVERIFY(!dlg.isEditing());
}

void TestOperators::deleteNeverEmptiesTheTable()
{
    addOperator(u"0001"_s, u"老王"_s, u"x"_s, Operators::rightColumns());
    addOperator(u"0002"_s, u"小李"_s, u"x"_s, Operators::rightColumns());
    TAdmdlg dlg(m_win->services());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    // Another workstation deletes the first operator while this list still shows two.
    m_win->fx().openAnother()->exec(u"delete from 管理员设置 where 姓名 = '老王'"_s);
    dlg.DBGrid1->setCurrentIndex(dlg.DBGrid1->model()->index(1, 0));
    m_prompter.answer(Prompter::Yes);
    QTest::mouseClick(dlg.ToolButton3, Qt::LeftButton);

    // The refusal comes after the confirmation, once the delete finds that only one operator
    // remains.
    QCOMPARE(m_prompter.texts(),
             (QStringList{u"您确信要删除此管理员吗？"_s, u"您必须保留一个管理员，否则将无法登陆系统！"_s}));
    QCOMPARE(names(), QStringList{u"小李"_s});
    QCOMPARE(dlg.DBGrid1->model()->rowCount(), 1);
}

void TestOperators::deleteFailureShown()
{
    addOperator(u"0001"_s, u"老王"_s, u"x"_s, Operators::rightColumns());
    addOperator(u"0002"_s, u"小李"_s, u"x"_s, Operators::rightColumns());
    const QStringList before = table();
    TAdmdlg dlg(m_win->services());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.DBGrid1->setCurrentIndex(dlg.DBGrid1->model()->index(1, 0));
    m_prompter.answer(Prompter::Yes);
    // The statement after the question fails; the rows refresh afterwards.
    m_win->context().ADOConnection1().failAtStatement(2);
    QTest::mouseClick(dlg.ToolButton3, Qt::LeftButton);

    // Two messages: the question, then the database error.
    QCOMPARE(m_prompter.messages().size(), 2);
    QCOMPARE(m_prompter.messages().back().caption, u"错误"_s);
    QCOMPARE(m_prompter.lastText(), u"数据库操作失败：连接中断。"_s);
    // The failed delete leaves the table and the list as they were.
    QCOMPARE(table(), before);
    QCOMPARE(dlg.DBGrid1->model()->rowCount(), 2);
}

void TestOperators::deleteOfAnOperatorGone()
{
    addOperator(u"0001"_s, u"老王"_s, u"x"_s, Operators::rightColumns());
    addOperator(u"0002"_s, u"小李"_s, u"x"_s, Operators::rightColumns());
    addOperator(u"0003"_s, u"阿杰"_s, u"x"_s, Operators::rightColumns());
    TAdmdlg dlg(m_win->services());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.DBGrid1->setCurrentIndex(dlg.DBGrid1->model()->index(1, 0));
    // The selected operator is deleted elsewhere after the list was shown.
    m_win->fx().openAnother()->exec(u"delete from 管理员设置 where 姓名 = '小李'"_s);
    m_prompter.answer(Prompter::Yes);
    QTest::mouseClick(dlg.ToolButton3, Qt::LeftButton);

    // The delete reports the operator as already gone and refreshes the list.
    QCOMPARE(m_prompter.texts(), (QStringList{u"您确信要删除此管理员吗？"_s, u"该管理员已被删除！"_s}));
    QCOMPARE(names(), (QStringList{u"老王"_s, u"阿杰"_s}));
    QCOMPARE(dlg.DBGrid1->model()->rowCount(), 2);
}

void TestOperators::saveOfAnOperatorGone()
{
    addOperator(u"0001"_s, u"老王"_s, u"x"_s, Operators::rightColumns());
    addOperator(u"0002"_s, u"小李"_s, u"x"_s, {u"结帐"_s});
    TAdmdlg dlg(m_win->services());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.DBGrid1->setCurrentIndex(dlg.DBGrid1->model()->index(1, 0));
    QTest::mouseClick(dlg.ToolButton2, Qt::LeftButton);
    retype(dlg.Edit2, u"小李子"_s);
    m_win->fx().openAnother()->exec(u"delete from 管理员设置 where 姓名 = '小李'"_s);
    QTest::mouseClick(dlg.ToolButton5, Qt::LeftButton);

    // A save for an operator deleted meanwhile is refused; the window leaves editing and refreshes
    // its list.
    QCOMPARE(m_prompter.texts(), QStringList{u"该管理员已被删除，无法保存！"_s});
    QCOMPARE(m_prompter.messages().front().caption, u"提示"_s);
    QVERIFY(!dlg.isEditing());
    QCOMPARE(names(), QStringList{u"老王"_s});
    QCOMPARE(dlg.DBGrid1->model()->rowCount(), 1);
}

void TestOperators::deleteRacesAnotherWorkstation_data()
{
    QTest::addColumn<QString>("other");
    // The other connection deletes either the same operator or the first one.
    QTest::newRow("both delete the same operator") << u"小李"_s;
    QTest::newRow("each deletes another one") << u"老王"_s;
}

// Two workstations delete at once: the table never ends up empty, and the result says what happened.
void TestOperators::deleteRacesAnotherWorkstation()
{
    QFETCH(QString, other);
    Database &db = m_win->db();
    TBast bast(db, m_prompter, Clock::system());
    OperatorStore::RemoveResult result = OperatorStore::RemoveResult::Removed;
    const OperatorStore::Entry mine{u"0002"_s, u"小李"_s};
    // The other side's entry is the same as ours, or 老王 with number 0001.
    const OperatorStore::Entry theirs{other == mine.name ? mine.number : u"0001"_s, other};
    // The setup lambda restores the two operators before each run; the two removals run on their
    // own Database; the last lambda checks the outcome.
    raceAtEveryStatement(
        m_win->fx(),
        [&] {
            db.exec(u"delete from 管理员设置"_s);
            addOperator(u"0001"_s, u"老王"_s, u"x"_s, Operators::rightColumns());
            addOperator(u"0002"_s, u"小李"_s, u"x"_s, Operators::rightColumns());
        },
        [&](Database &d) { result = OperatorStore(d, bast).remove(mine); },
        [theirs](Database &d) {
            ScriptedPrompter quiet;
            TBast theirBast(d, quiet, Clock::system());
            OperatorStore(d, theirBast).remove(theirs);
        },
        [&](qint64) {
            // Both removing 小李 leaves only 老王, and ours must not claim to have been refused as the
            // last operator.
            if (other == mine.name) {
                QCOMPARE(names(), QStringList{u"老王"_s});
                QVERIFY(result != OperatorStore::RemoveResult::LastOperator);
            } else {
                // Different targets leave exactly one operator: Removed if 小李 is gone,
                // LastOperator if ours was the one refused.
                QCOMPARE(names().size(), 1);
                QCOMPARE(result,
                         names() == QStringList{u"老王"_s} ? OperatorStore::RemoveResult::Removed
                                                           : OperatorStore::RemoveResult::LastOperator);
            }
        });
}

void TestOperators::writesAreWholeOrNothing_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("insert") << u"insert"_s;
    QTest::newRow("update") << u"update"_s;
    QTest::newRow("delete") << u"delete"_s;
    QTest::newRow("password") << u"password"_s;
}

void TestOperators::writesAreWholeOrNothing()
{
    QFETCH(QString, command);
    addOperator(u"0001"_s, u"老王"_s, u"x"_s, Operators::rightColumns());
    addOperator(u"0002"_s, u"小李"_s, u"x"_s, {u"结帐"_s});
    Database &db = m_win->db();
    TBast bast(db, m_prompter, Clock::system());
    OperatorStore store(db, bast);
    const OperatorStore::Entry second{u"0002"_s, u"小李"_s};
    // An add of 小张 with number 0003 and the right 退菜.
    OperatorStore::Draft draft{u"0003"_s, u"小张"_s, u"p"_s, u"p"_s, {u"退菜"_s}};
    auto run = [&] {
        if (command == u"insert"_s)
            QCOMPARE(store.insert(draft), OperatorStore::SaveResult::Saved);
        else if (command == u"update"_s)
            QCOMPARE(store.update(second, {u"0002"_s, u"小李子"_s, {}, {}, {u"退单"_s}}),
                     OperatorStore::SaveResult::Saved);
        else if (command == u"delete"_s)
            QCOMPARE(store.remove(second), OperatorStore::RemoveResult::Removed);
        else
            QVERIFY(store.storePassword(second, u"new"_s));
    };
    const QStringList before = table();
    int failures = 0;
    // Makes statement 1, 2, … fail in turn until the command gets through all of its statements.
    // Each failing run must leave the table exactly as it was; 20 is the cap.
    for (int n = 1;; ++n) {
        QVERIFY2(n < 20, "the command never got past its statements");
        db.failAtStatement(n);
        bool failed = false;
        try {
            run();
        } catch (const DbError &) {
            failed = true;
        }
        // 0 stops the injected failures before the table is compared.
        db.failAtStatement(0);
        if (!failed)
            break;
        ++failures;
        QCOMPARE(table(), before);
    }
    // At least one statement failed along the way, and the final run did change the table.
    QVERIFY(failures > 0);
    QVERIFY(table() != before);
}

void TestOperators::twoAddsAtOnce()
{
    // Both workstations pressed "添加" on one list and were offered the same number.
    const OperatorStore::Draft mine{u"0002"_s, u"小张"_s, u"p"_s, u"p"_s, {u"结帐"_s}};
    const OperatorStore::Draft theirs{u"0002"_s, u"小李"_s, u"q"_s, u"q"_s, {u"退菜"_s}};
    OperatorStore::SaveResult firstResult{}, secondResult{};
    QString firstNumber, secondNumber;
    raceAtEveryStatement(
        m_win->fx(),
        [&] {
            m_win->db().exec(u"delete from 管理员设置"_s);
            addOperator(u"0001"_s, u"老王"_s, u"x"_s, Operators::rightColumns());
            firstNumber.clear();
            secondNumber.clear();
        },
        [&](Database &db) {
            TBast bast(db, m_prompter, Clock::system());
            firstResult = OperatorStore(db, bast).insert(mine, &firstNumber);
        },
        [&](Database &db) {
            ScriptedPrompter prompter;
            TBast bast(db, prompter, Clock::system());
            secondResult = OperatorStore(db, bast).insert(theirs, &secondNumber);
        },
        [&](qint64) {
            QCOMPARE(firstResult, OperatorStore::SaveResult::Saved);
            QCOMPARE(secondResult, OperatorStore::SaveResult::Saved);
            // Both saves succeed with different numbers, 0002 and 0003 in either order, and each
            // keeps its own rights.
            QCOMPARE(QSet<QString>({firstNumber, secondNumber}), QSet<QString>({u"0002"_s, u"0003"_s}));
            QCOMPARE(rowOf(u"小张"_s).value(u"编号"_s).toString(), firstNumber);
            QCOMPARE(rowOf(u"小李"_s).value(u"编号"_s).toString(), secondNumber);
            QCOMPARE(grantedOf(rowOf(u"小张"_s)), QStringList{u"结帐"_s});
            QCOMPARE(grantedOf(rowOf(u"小李"_s)), QStringList{u"退菜"_s});
            QCOMPARE(m_win->db().scalar(u"select count(distinct 编号) from 管理员设置"_s).toInt(), 3);
        });
}

void TestOperators::twoFirstAdministratorsAtOnce()
{
    bool firstCreated = false, secondCreated = false;
    raceAtEveryStatement(
        m_win->fx(), [&] { m_win->db().exec(u"delete from 管理员设置"_s); },
        [&](Database &db) { firstCreated = Operators::createFirstAdministrator(db, u"老板"_s, u"a"_s); },
        [&](Database &db) { secondCreated = Operators::createFirstAdministrator(db, u"老板娘"_s, u"b"_s); },
        [&](qint64) {
            // Exactly one succeeds, leaving one row numbered 0001 with the winner's hashed
            // password.
            QVERIFY(firstCreated != secondCreated);
            const auto rows = m_win->db().rows(u"select * from 管理员设置"_s);
            QCOMPARE(rows.size(), size_t(1));
            QCOMPARE(rows.front().value(u"姓名"_s).toString(), firstCreated ? u"老板"_s : u"老板娘"_s);
            QCOMPARE(rows.front().value(u"编号"_s).toString(), u"0001"_s);
            QVERIFY(Secrets::verifyPassword(firstCreated ? u"a"_s : u"b"_s, rows.front().value(u"密码"_s).toString()));
        });
}

void TestOperators::clearPasswordReplacedAgainstAPasswordChange()
{
    // 老王 logs in with the password older data holds in the clear while he changes it elsewhere.
    std::optional<QString> replaced;
    bool changed = false;
    raceAtEveryStatement(
        m_win->fx(),
        [&] {
            m_win->db().exec(u"delete from 管理员设置"_s);
            addOperator(u"0001"_s, u"老王"_s, u"old"_s, Operators::rightColumns());
        },
        [&](Database &db) { replaced = Operators::replaceClearPassword(db, u"老王"_s, u"old"_s, u"old"_s); },
        [&](Database &db) {
            ScriptedPrompter prompter;
            TBast bast(db, prompter, Clock::system());
            changed = OperatorStore(db, bast).storePassword({u"0001"_s, u"老王"_s}, u"new"_s).has_value();
        },
        [&](qint64) {
            // The password change always wins in the end: the stored hash is for "new". A
            // replacement, if one happened, hashed "old" and was later overwritten.
            QVERIFY(changed);
            const QString stored = rowOf(u"老王"_s).value(u"密码"_s).toString();
            QVERIFY(Secrets::isHashed(stored));
            QVERIFY(Secrets::verifyPassword(u"new"_s, stored));
            QVERIFY(!Secrets::verifyPassword(u"old"_s, stored));
            if (replaced)
                QVERIFY(Secrets::verifyPassword(u"old"_s, *replaced));
        });
}

void TestOperators::passwordChangeAgainstAReplacedOperator()
{
    // Another workstation deletes 小李 and gives his number to a new operator while he changes his
    // password: the row kept for his run is his own or none, never the newcomer's.
    std::optional<QSqlRecord> kept;
    raceAtEveryStatement(
        m_win->fx(),
        [&] {
            m_win->db().exec(u"delete from 管理员设置"_s);
            addOperator(u"0001"_s, u"老王"_s, u"x"_s, Operators::rightColumns());
            addOperator(u"0002"_s, u"小李"_s, u"y"_s, Operators::rightColumns());
        },
        [&](Database &db) {
            TBast bast(db, m_prompter, Clock::system());
            kept = OperatorStore(db, bast).storePassword({u"0002"_s, u"小李"_s}, u"new"_s);
        },
        [&](Database &db) {
            // In one transaction, deletes 小李 and reuses his number 0002 for 阿杰.
            runCommand(db, [&](Transaction &tx) {
                db.exec(u"delete from 管理员设置 where 姓名 = '小李'"_s);
                db.exec(u"insert into 管理员设置 (编号, 姓名, 密码) values ('0002', '阿杰', 'z')"_s);
                tx.commit();
            });
        },
        [&](qint64) {
            // The row returned for the password change, if any, is 小李's with the new password;
            // 阿杰's password z is untouched.
            if (kept) {
                QCOMPARE(kept->value(u"姓名"_s).toString(), u"小李"_s);
                QVERIFY(Secrets::verifyPassword(u"new"_s, kept->value(u"密码"_s).toString()));
            }
            QCOMPARE(rowOf(u"阿杰"_s).value(u"编号"_s).toString(), u"0002"_s);
            QCOMPARE(rowOf(u"阿杰"_s).value(u"密码"_s).toString(), u"z"_s);
            QVERIFY(rowOf(u"小李"_s).isEmpty());
        });
}

// ---- Password change ----------------------------------------------------------------------------

void TestOperators::passwordChangeChecksInOrder_data()
{
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("confirmationAfter");

    const QString wrong = u"您的口令不正确，请您重新输入！"_s;
    const QString empty = u"请您输入您的新口令！"_s;
    const QString differs = u"您输入的口令前后不一致，请您重新输入！"_s;
    // Columns add the expected selected text of the focused box and what the confirmation box
    // holds afterwards. The old password is checked first, so a wrong one masks later errors.
    QTest::newRow("old wrong") << u"wrong"_s << u"n"_s << u"n"_s << wrong << u"错误"_s << u"Edit1"_s << u"wrong"_s
                               << u"n"_s;
    // The old password is compared exactly, trailing blank included.
    QTest::newRow("old with a blank more")
        << u"old pw "_s << u"n"_s << u"n"_s << wrong << u"错误"_s << u"Edit1"_s << u"old pw "_s << u"n"_s;
    QTest::newRow("old wrong before new empty")
        << u"wrong"_s << QString() << QString() << wrong << u"错误"_s << u"Edit1"_s << u"wrong"_s << QString();
    QTest::newRow("new empty") << u"old pw"_s << QString() << QString() << empty << u"提示"_s << u"Edit2"_s << QString()
                               << QString();
    // An empty new password leaves the confirmation as typed.
    QTest::newRow("new empty before confirmation")
        << u"old pw"_s << QString() << u"x"_s << empty << u"提示"_s << u"Edit2"_s << QString() << u"x"_s;
    // A mismatch clears the confirmation and selects the new password, so both are typed again.
    QTest::newRow("confirmation differs")
        << u"old pw"_s << u"n1"_s << u"n2"_s << differs << u"错误"_s << u"Edit2"_s << u"n1"_s << QString();
}

void TestOperators::passwordChangeChecksInOrder()
{
    QFETCH(QString, oldPassword);
    QFETCH(QString, newPassword);
    QFETCH(QString, confirmation);
    QFETCH(QString, focus);
    // Only the password change checks the old password against this hash.
    addOperator(u"0001"_s, u"老王"_s, Secrets::hashPassword(u"old pw"_s), Operators::rightColumns());
    // The window changes the logged-in operator's password, so a session is needed.
    logIn(u"老王"_s);
    const QStringList before = table();
    TMPasdlg dlg(m_win->context());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QCOMPARE(dlg.windowTitle(), u"口令修改"_s);
    // The window opens with the focus on the old password.
    QCOMPARE(focusName(), u"Edit1"_s);
    WindowTesting::typeText(dlg.Edit1, oldPassword);
    retype(dlg.Edit2, newPassword);
    retype(dlg.Edit3, confirmation);
    QTest::mouseClick(dlg.BitBtn1, Qt::LeftButton);

    QCOMPARE(m_prompter.messages().size(), 1);
    QTEST(m_prompter.lastText(), "message");
    QTEST(m_prompter.messages().front().caption, "caption");
    QCOMPARE(focusName(), focus);
    QTEST(qobject_cast<QLineEdit *>(QApplication::focusWidget())->selectedText(), "selected");
    QTEST(dlg.Edit3->text(), "confirmationAfter");
    // A failed check keeps the window open and writes nothing.
    QVERIFY(dlg.isVisible());
    QCOMPARE(table(), before);
}

void TestOperators::newPasswordRulesLockAndFurtherChange()
{
    // A password in the clear, as older data holds it.
    addOperator(u"0001"_s, u"老王"_s, u"old"_s, Operators::rightColumns());
    addOperator(u"0002"_s, u"小李"_s, u"old"_s, Operators::rightColumns());
    logIn(u"老王"_s);
    {
        TMPasdlg dlg(m_win->context());
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        WindowTesting::typeText(dlg.Edit1, u"old"_s);
        WindowTesting::typeText(dlg.Edit2, u"新口令1"_s);
        WindowTesting::typeText(dlg.Edit3, u"新口令1"_s);
        // Return in the confirmation box submits the change.
        QTest::keyClick(dlg.Edit3, Qt::Key_Return);
        QCOMPARE(m_prompter.texts(), QStringList{u"您的新口令已经生效，请您记牢！"_s});
        QCOMPARE(m_prompter.messages().front().caption, u"修改成功"_s);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }
    // The new password is stored hashed, and the session's row holds the same stored value.
    const QString stored = rowOf(u"老王"_s).value(u"密码"_s).toString();
    QVERIFY(Secrets::isHashed(stored));
    QVERIFY(Secrets::verifyPassword(u"新口令1"_s, stored));
    QCOMPARE(m_win->context().ADOQuery2().value(u"密码"_s).toString(), stored);
    // Another operator with the same clear password is left as it was.
    QCOMPARE(rowOf(u"小李"_s).value(u"密码"_s).toString(), u"old"_s);

    QWidget main;
    main.resize(700, 500);
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    m_prompter.clear();
    // The lock now refuses the old password, and no wake-up window appears.
    QVERIFY(!lock(main, u"old"_s, [](TWakeupdlg &) {}));
    QCOMPARE(m_prompter.texts(), QStringList{u"您的口令不正确，请您重新输入！"_s});

    m_prompter.clear();
    QStringList wakeupTexts;
    // In the wake-up window, a wrong password keeps it open; the right one closes it with a
    // message.
    QVERIFY(lock(main, u"新口令1"_s, [&](TWakeupdlg &w) {
        retype(w.Edit1, u"old"_s);
        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
        wakeupTexts << m_prompter.lastText() << (w.isVisible() ? u"open"_s : u"closed"_s);
        retype(w.Edit1, u"新口令1"_s);
        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
        wakeupTexts << m_prompter.lastText() << (w.isVisible() ? u"open"_s : u"closed"_s);
    }));
    QCOMPARE(wakeupTexts,
             (QStringList{u"您的口令不正确，请您重新输入！"_s, u"open"_s, u"系统已经被成功唤醒！"_s, u"closed"_s}));

    // A further change asks for the new password as the old one.
    m_prompter.clear();
    TMPasdlg again(m_win->context());
    again.show();
    QVERIFY(QTest::qWaitForWindowActive(&again));
    // The old clear password no longer counts as the current one.
    WindowTesting::typeText(again.Edit1, u"old"_s);
    WindowTesting::typeText(again.Edit2, u"third"_s);
    WindowTesting::typeText(again.Edit3, u"third"_s);
    QTest::mouseClick(again.BitBtn1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"您的口令不正确，请您重新输入！"_s});
    retype(again.Edit1, u"新口令1"_s);
    QTest::mouseClick(again.BitBtn1, Qt::LeftButton);
    QCOMPARE(m_prompter.lastText(), u"您的新口令已经生效，请您记牢！"_s);
    QVERIFY(Secrets::verifyPassword(u"third"_s, rowOf(u"老王"_s).value(u"密码"_s).toString()));
}

// ---- Screen lock --------------------------------------------------------------------------------

void TestOperators::lockRefusesWrongPassword()
{
    addOperator(u"0001"_s, u"老王"_s, Secrets::hashPassword(u"pw"_s), Operators::rightColumns());
    logIn(u"老王"_s);
    QWidget main;
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    TPausedlg pause(m_win->context(), &main);
    QVERIFY(showActive(pause));
    QCOMPARE(pause.windowTitle(), u"挂起离开"_s);
    // The trailing blank makes the password wrong.
    WindowTesting::typeText(pause.Edit1, u"pw "_s);
    WakeupDriver driver([](TWakeupdlg &) {});
    // Return in the box submits the lock.
    QTest::keyClick(pause.Edit1, Qt::Key_Return);
    QVERIFY(!driver.seen);
    QCOMPARE(m_prompter.texts(), QStringList{u"您的口令不正确，请您重新输入！"_s});
    QCOMPARE(m_prompter.messages().front().caption, u"错误"_s);
    QVERIFY(pause.isVisible());
    // After the refusal, the password box has the focus again with its text selected.
    QCOMPARE(focusName(), u"Edit1"_s);
    QCOMPARE(pause.Edit1->selectedText(), u"pw "_s);
}

void TestOperators::ownPasswordChecksWaitAfterWrongOnes()
{
    // The program's clock is the test's.
    m_win = std::make_unique<WindowFixture>();
    // The fixture is restarted with the fake clock, so waits can end without real time passing.
    QVERIFY(m_win->start(m_prompter, QString(), m_clock));
    addOperator(u"0001"_s, u"老王"_s, Secrets::hashPassword(u"old pw"_s), Operators::rightColumns());
    logIn(u"老王"_s);
    const QString waitText = u"口令已经连续输错3次，请您2秒后再试！"_s;
    TMPasdlg dlg(m_win->context());
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    const auto change = [&](const QString &oldPassword) {
        m_prompter.clear();
        retype(dlg.Edit1, oldPassword);
        retype(dlg.Edit2, u"new pw"_s);
        retype(dlg.Edit3, u"new pw"_s);
        QTest::mouseClick(dlg.BitBtn1, Qt::LeftButton);
        return m_prompter.lastText();
    };
    // Three wrong guesses each get the plain refusal; the fourth try, even a correct one, gets the
    // wait message and stores nothing.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(change(u"guess"_s), u"您的口令不正确，请您重新输入！"_s);
    const QStringList before = table();
    QCOMPARE(change(u"old pw"_s), waitText);
    QCOMPARE(focusName(), u"Edit1"_s);
    // The correct password is left selected in its box while the wait is shown.
    QCOMPARE(dlg.Edit1->selectedText(), u"old pw"_s);
    QCOMPARE(table(), before);

    // The lock counts with them: it waits too.
    QWidget main;
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    {
        TPausedlg pause(m_win->context(), &main);
        QVERIFY(showActive(pause));
        m_prompter.clear();
        retype(pause.Edit1, u"old pw"_s);
        WakeupDriver driver([](TWakeupdlg &) {});
        QTest::mouseClick(pause.BitBtn1, Qt::LeftButton);
        QVERIFY(!driver.seen);
        // The lock shares the failure count, so it also shows the wait and opens no wake-up
        // window.
        QCOMPARE(m_prompter.texts(), QStringList{waitText});
    }

    // Moving the fake clock on by the two seconds in the message ends the wait.
    m_clock.set(m_clock.now().addSecs(2));
    // The password window is activated again, since the lock dialog took the activation.
    QVERIFY(showActive(dlg));
    QCOMPARE(change(u"old pw"_s), u"您的新口令已经生效，请您记牢！"_s);
    QVERIFY(Secrets::verifyPassword(u"new pw"_s, rowOf(u"老王"_s).value(u"密码"_s).toString()));
}

void TestOperators::lockCancelled()
{
    // The password is stored in the clear here.
    addOperator(u"0001"_s, u"老王"_s, u"pw"_s, Operators::rightColumns());
    logIn(u"老王"_s);
    TPausedlg pause(m_win->context());
    pause.show();
    QVERIFY(QTest::qWaitForWindowActive(&pause));
    WindowTesting::typeText(pause.Edit1, u"pw"_s);
    WakeupDriver driver([](TWakeupdlg &) {});
    // Cancelling the lock rejects the dialog without a wake-up window or any prompt.
    QTest::mouseClick(pause.BitBtn2, Qt::LeftButton);
    QVERIFY(!pause.isVisible());
    QCOMPARE(pause.result(), int(QDialog::Rejected));
    QVERIFY(!driver.seen);
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestOperators::wakeupRefusesClose_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("earlierLock");
    // Three ways of closing, each on a first lock and after an earlier unlock that left UnlockFlag
    // true.
    for (const QString &how : {u"close box"_s, u"Escape"_s, u"window system"_s}) {
        QTest::newRow(qPrintable(how + u", first lock"_s)) << how << false;
        QTest::newRow(qPrintable(how + u", after an earlier lock"_s)) << how << true;
    }
}

void TestOperators::wakeupRefusesClose()
{
    QFETCH(QString, how);
    QFETCH(bool, earlierLock);
    addOperator(u"0001"_s, u"老王"_s, Secrets::hashPassword(u"pw"_s), Operators::rightColumns());
    logIn(u"老王"_s);
    QWidget main;
    main.setGeometry(60, 50, 820, 600);
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    if (earlierLock) {
        // An earlier lock and unlock, so this row starts with UnlockFlag set by a wake-up that
        // ended normally.
        QVERIFY(lock(main, u"pw"_s, [](TWakeupdlg &w) {
            retype(w.Edit1, u"pw"_s);
            QTest::keyClick(w.Edit1, Qt::Key_Return);
        }));
        QVERIFY(UnlockFlag);
        m_prompter.clear();
    }

    TPausedlg pause(m_win->context(), &main);
    QVERIFY(showActive(pause));
    WindowTesting::typeText(pause.Edit1, u"pw"_s);
    QStringList seen;
    QRect covered;
    WakeupDriver driver([&](TWakeupdlg &w) {
        // The wake-up window is expected to cover the main window exactly.
        covered = w.geometry();
        seen << w.windowTitle() << (w.isModal() ? u"modal"_s : u"modeless"_s);
        if (how == u"close box"_s)
            w.close();
        else if (how == u"Escape"_s)
            QTest::keyClick(w.Edit1, Qt::Key_Escape);
        else
            w.windowHandle()->close();
        seen << (w.isVisible() ? u"open"_s : u"closed"_s);
        retype(w.Edit1, u"wrong"_s);
        QTest::keyClick(w.Edit1, Qt::Key_Return);
        seen << (w.isVisible() ? u"open"_s : u"closed"_s) << w.Edit1->selectedText();
        retype(w.Edit1, u"pw"_s);
        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
        seen << (w.isVisible() ? u"open"_s : u"closed"_s);
    });
    QTest::mouseClick(pause.BitBtn1, Qt::LeftButton);

    QVERIFY(driver.seen);
    QVERIFY(!driver.forced);
    // Every close attempt fails; a wrong password keeps the window open with the text selected;
    // the right one closes it.
    QCOMPARE(seen, (QStringList{u"系统挂起中……"_s, u"modal"_s, u"open"_s, u"open"_s, u"wrong"_s, u"closed"_s}));
    // Prompts in order: the lock, the refused close, the wrong password, the wake-up.
    QCOMPARE(m_prompter.texts(),
             (QStringList{u"系统已经成功挂起，您可以放心离开！"_s, u"您没有使用该软件的权限，请您离开！"_s,
                          u"您的口令不正确，请您重新输入！"_s, u"系统已经被成功唤醒！"_s}));
    QStringList captions;
    for (const Prompter::Message &m : m_prompter.messages())
        captions << m.caption;
    QCOMPARE(captions, (QStringList{u"成功"_s, u"警告"_s, u"错误"_s, u"唤醒"_s}));
    QCOMPARE(covered, main.geometry());
    QVERIFY(!pause.isVisible());
    // A completed wake-up accepts the lock dialog.
    QCOMPARE(pause.result(), int(QDialog::Accepted));
}

// ---- One-shot authorisation ---------------------------------------------------------------------

void TestOperators::authorisationNamesInNumberOrder()
{
    // Inserted out of number order to show that the list is sorted by number.
    addOperator(u"0003"_s, u"阿杰"_s, u"x"_s, {});
    addOperator(u"0001"_s, u"老王"_s, u"x"_s, {});
    addOperator(u"0002"_s, u"小李"_s, u"x"_s, {});
    QString authorised;
    Ttuidanpasdlg dlg(m_win->services(), u"maindlg"_s, authorised);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QCOMPARE(dlg.windowTitle(), u"退单密码设置"_s);
    QStringList offered;
    for (int i = 0; i < dlg.ComboBox1->count(); ++i)
        offered << dlg.ComboBox1->itemText(i);
    QCOMPARE(offered, (QStringList{u"老王"_s, u"小李"_s, u"阿杰"_s}));
    // The password box hides what is typed.
    QCOMPARE(dlg.Edit1->echoMode(), QLineEdit::Password);
}

void TestOperators::authorisation_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("rights");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QString>("focus"); // empty: the window closed
    QTest::addColumn<QString>("passwordAfter");

    const QString cashier = u"收银员"_s;
    // Buttons are compared as ints of the Prompter flags.
    const int ok = Prompter::Ok, yesNo = Prompter::Yes | Prompter::No;
    const QString noCancel = u"该用户没有退单的权限，请您选择有退单权限的用户！"_s;
    const QString noCheckout = u"该用户没有结帐的权限，请您选择有结帐权限的用户！"_s;
    const QString noReturn = u"该用户没有退菜的权限，请您选择有退菜权限的用户！"_s;

    // Each mode asks for its own right: jiezhang for 结帐, maindlg for 退单, addm for 退菜.
    QTest::newRow("jiezhang with 结帐 but not 退单")
        << u"jiezhang"_s << QStringList{u"结帐"_s} << cashier << u"pw 9"_s << u"密码已经确认，可以执行一次结帐操作！"_s
        << u"通过"_s << ok << QString() << QString();
    QTest::newRow("maindlg with 退单") << u"maindlg"_s << QStringList{u"退单"_s} << cashier << u"pw 9"_s
                                       << u"密码已经确认，可以执行一次退单操作！"_s << u"通过"_s << ok << QString()
                                       << QString();
    QTest::newRow("addm with 退菜") << u"addm"_s << QStringList{u"退菜"_s} << cashier << u"pw 9"_s
                                    << u"密码已经确认，可以执行一次退菜操作！"_s << u"通过"_s << ok << QString()
                                    << QString();
    // Blanks around the password are ignored here, unlike when a password is set.
    QTest::newRow("blanks around the password")
        << u"jiezhang"_s << QStringList{u"结帐"_s} << cashier << u"  pw 9 "_s
        << u"密码已经确认，可以执行一次结帐操作！"_s << u"通过"_s << ok << QString() << QString();
    QTest::newRow("blanks around the name")
        << u"jiezhang"_s << QStringList{u"结帐"_s} << u" 收银员 "_s << u"pw 9"_s
        << u"密码已经确认，可以执行一次结帐操作！"_s << u"通过"_s << ok << QString() << QString();

    QTest::newRow("maindlg without 退单") << u"maindlg"_s << QStringList{u"结帐"_s, u"退菜"_s} << cashier << u"pw 9"_s
                                          << noCancel << u"警告"_s << ok << u"ComboBox1"_s << QString();
    QTest::newRow("jiezhang without 结帐") << u"jiezhang"_s << QStringList{u"退单"_s, u"退菜"_s} << cashier << u"pw 9"_s
                                           << noCheckout << u"警告"_s << ok << u"ComboBox1"_s << QString();
    QTest::newRow("addm without 退菜") << u"addm"_s << QStringList{u"退单"_s, u"结帐"_s} << cashier << u"pw 9"_s
                                       << noReturn << u"警告"_s << ok << u"ComboBox1"_s << QString();
    // Whether the operator holds the right is told only to one who knows the password.
    QTest::newRow("wrong password before a missing right")
        << u"maindlg"_s << QStringList{} << cashier << u"nope"_s << u"您输入的密码有误！"_s << u"警告"_s << ok
        << u"Edit1"_s << u"nope"_s;
    // A blank name gets a message with Yes and No buttons, and the focus goes to the name box.
    QTest::newRow("no name") << u"maindlg"_s << QStringList{u"退单"_s} << u"  "_s << u"pw 9"_s << u"请您输入用户名！"_s
                             << u"警告"_s << yesNo << u"ComboBox1"_s << u"pw 9"_s;
    QTest::newRow("unknown name") << u"maindlg"_s << QStringList{u"退单"_s} << u"没有这人"_s << u"pw 9"_s
                                  << u"没有该管理员，请您重新选择管理员！"_s << u"警告"_s << ok << u"ComboBox1"_s
                                  << u"pw 9"_s;
    QTest::newRow("no password") << u"maindlg"_s << QStringList{u"退单"_s} << cashier << u"   "_s << u"请您输入密码！"_s
                                 << u"警告"_s << yesNo << u"Edit1"_s << u"   "_s;
    QTest::newRow("wrong password") << u"maindlg"_s << QStringList{u"退单"_s} << cashier << u"pw 8"_s
                                    << u"您输入的密码有误！"_s << u"警告"_s << ok << u"Edit1"_s << u"pw 8"_s;
    // The password is checked against the chosen operator only; another operator's password fails.
    QTest::newRow("password of another operator")
        << u"maindlg"_s << QStringList{u"退单"_s} << cashier << u"boss"_s << u"您输入的密码有误！"_s << u"警告"_s << ok
        << u"Edit1"_s << u"boss"_s;
}

void TestOperators::authorisation()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, rights);
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, focus);
    addOperator(u"0001"_s, u"老王"_s, Secrets::hashPassword(u"boss"_s), Operators::rightColumns());
    addOperator(u"0002"_s, u"收银员"_s, Secrets::hashPassword(u"pw 9"_s), rights);
    const QStringList before = table();
    QStringList writes;
    // Records every statement that is not a select, since the window must not write anything.
    m_win->context().ADOConnection1().setStatementObserver([&](const QString &sql) {
        const QString verb = sql.trimmed().section(u' ', 0, 0).toLower();
        if (verb != u"select"_s)
            writes << sql;
    });

    QString authorised;
    Ttuidanpasdlg dlg(m_win->services(), QString(), authorised);
    // Mode is set after construction, so one window type serves every row.
    dlg.Mode = mode;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QVERIFY(dlg.ComboBox1->currentText().isEmpty());
    WindowTesting::typeText(dlg.ComboBox1->lineEdit(), name);
    WindowTesting::typeText(dlg.Edit1, password);
    QTest::mouseClick(dlg.BitBtn1, Qt::LeftButton);
    m_win->context().ADOConnection1().setStatementObserver({});

    QCOMPARE(m_prompter.messages().size(), 1);
    QTEST(m_prompter.lastText(), "message");
    QTEST(m_prompter.messages().front().caption, "caption");
    QTEST(int(m_prompter.messages().front().buttons), "buttons");
    QVERIFY2(writes.isEmpty(), qPrintable(writes.join(u'\n')));
    QCOMPARE(table(), before);
    // An empty focus means success: authorised holds the trimmed name, and the dialog is accepted.
    if (focus.isEmpty()) {
        QCOMPARE(authorised, u"收银员"_s);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        return;
    }
    QVERIFY(authorised.isEmpty());
    QVERIFY(dlg.isVisible());
    QWidget *focused = QApplication::focusWidget();
    QVERIFY(focused);
    // The name box's editor has the focus when the name box has it.
    QCOMPARE(focused == dlg.ComboBox1->lineEdit() ? u"ComboBox1"_s : focused->objectName(), focus);
    QTEST(dlg.Edit1->text(), "passwordAfter");
    // The selection is checked only after an Ok message; the Yes and No rows are left out.
    if (focus == u"ComboBox1"_s && m_prompter.messages().front().buttons == Prompter::Ok)
        QCOMPARE(dlg.ComboBox1->lineEdit()->selectedText(), name);
    if (focus == u"Edit1"_s && m_prompter.messages().front().buttons == Prompter::Ok)
        QCOMPARE(dlg.Edit1->selectedText(), password);
}

void TestOperators::authorisationCancelled()
{
    addOperator(u"0001"_s, u"老王"_s, u"boss"_s, Operators::rightColumns());
    QString authorised;
    Ttuidanpasdlg dlg(m_win->services(), u"jiezhang"_s, authorised);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.ComboBox1->setCurrentIndex(0);
    WindowTesting::typeText(dlg.Edit1, u"boss"_s);
    // Cancelling sets no authorised name and shows no prompt.
    QTest::mouseClick(dlg.BitBtn2, Qt::LeftButton);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QVERIFY(authorised.isEmpty());
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestOperators::oneShotAuthorizationUsedOnce_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("ownRight");
    for (const QString &mode : {u"maindlg"_s, u"jiezhang"_s, u"addm"_s}) {
        QTest::addRow("%s, without the right", qPrintable(mode)) << mode << false;
        QTest::addRow("%s, with the right", qPrintable(mode)) << mode << true;
    }
}

void TestOperators::oneShotAuthorizationUsedOnce()
{
    QFETCH(QString, mode);
    QFETCH(bool, ownRight);
    // Each factory yields the authorisation for one mode.
    auto auth = mode == u"maindlg"_s ? OneShotAuthorization::cancel()
        : mode == u"jiezhang"_s      ? OneShotAuthorization::checkout()
                                     : OneShotAuthorization::returns();
    QCOMPARE(auth.mode(), mode);
    // The right comes from Authorization's rule for the same mode.
    QCOMPARE(auth.right(), Authorization::ruleOf(mode)->right);
    // The operator holds only the right under test (or none), never the others.
    addOperator(u"0002"_s, u"小张"_s, u"x"_s, ownRight ? QStringList{auth.right()} : QStringList{});
    // allows trims the name and looks up the operator's own right; an unknown name gets false.
    QCOMPARE(auth.allows(m_win->db(), u" 小张 "_s), ownRight);
    QCOMPARE(auth.allows(m_win->db(), u"无此人"_s), false);
    // grant trims the name, as take shows below.
    auth.grant(u" 老王 "_s);
    QVERIFY(auth.held());
    // While a grant is held, allows is true even for an operator without the right.
    QVERIFY(auth.allows(m_win->db(), u"小张"_s));
    QVERIFY(auth.allows(m_win->db(), u"小张"_s)); // asking does not use it up
    // take returns the granted name and clears it, so a second take is empty and the operator's
    // own right decides again.
    QCOMPARE(auth.take(), u"老王"_s);
    QVERIFY(!auth.held());
    QCOMPARE(auth.take(), QString());
    QCOMPARE(auth.allows(m_win->db(), u"小张"_s), ownRight);
}

void TestOperators::oneShotAuthorizationTakesTheNameAsAKey()
{
    // No name is the empty name, as for every other right: an older file may hold an operator without one.
    addOperator(u"0003"_s, u""_s, u"x"_s, {u"退单"_s});
    const OneShotAuthorization auth = OneShotAuthorization::cancel();
    // A null, empty or blank name gives the same answer as holdsRight for the empty name.
    for (const QString &name : {QString(), u""_s, u"  "_s})
        QCOMPARE(auth.allows(m_win->db(), name), Operators::holdsRight(m_win->db(), name, auth.right()));
    // The operator without a name holds 退单, so cancel allows it, while checkout needs 结帐, which
    // that operator lacks.
    QVERIFY(auth.allows(m_win->db(), QString()));
    QVERIFY(!OneShotAuthorization::checkout().allows(m_win->db(), QString()));
}

void TestOperators::mayRunNowAsksForAnAuthorisation_data()
{
    QTest::addColumn<bool>("ownRight");
    QTest::newRow("own right") << true;
    QTest::newRow("authorised by another") << false;
}

// The right as stored now, or else the authorisation window, whose name lets the next try run.
void TestOperators::mayRunNowAsksForAnAuthorisation()
{
    QFETCH(bool, ownRight);
    addOperator(u"0001"_s, u"老王"_s, Secrets::hashPassword(u"boss"_s), Operators::rightColumns());
    addOperator(u"0002"_s, u"收银员"_s, u"x"_s, ownRight ? QStringList{u"结帐"_s} : QStringList{});
    QString holder;
    if (ownRight) {
        // With the right stored, no window opens, no prompt appears, and holder stays empty.
        QVERIFY(mayRunNow(m_win->services(), u"收银员"_s, OneShotAuthorization::checkout(), holder, nullptr));
        QVERIFY(holder.isEmpty());
        QVERIFY(m_prompter.messages().isEmpty());
        return;
    }
    bool seen = false;
    QString mode;
    // Drives the authorisation window as soon as it opens modally, and sets seen.
    WindowTesting::onModal(
        this,
        [&](QWidget *w) {
            auto *dlg = qobject_cast<Ttuidanpasdlg *>(w);
            QVERIFY(dlg);
            mode = dlg->Mode;
            WindowTesting::typeText(dlg->ComboBox1->lineEdit(), u"老王"_s);
            WindowTesting::typeText(dlg->Edit1, u"boss"_s);
            QTest::mouseClick(dlg->BitBtn1, Qt::LeftButton);
        },
        &seen);
    // This try ends once the window has closed, whatever it answered.
    QVERIFY(!mayRunNow(m_win->services(), u"收银员"_s, OneShotAuthorization::checkout(), holder, nullptr));
    QVERIFY(seen);
    QCOMPARE(mode, u"jiezhang"_s);
    // Only the window's own confirmation is shown.
    QCOMPARE(m_prompter.texts(), QStringList{u"密码已经确认，可以执行一次结帐操作！"_s});
    // holder receives the authorising operator's name.
    QCOMPARE(holder, u"老王"_s);
    // The next try runs on the authorisation; the holder is the action's to clear.
    QVERIFY(mayRunNow(m_win->services(), u"收银员"_s, OneShotAuthorization::checkout(), holder, nullptr));
    QCOMPARE(holder, u"老王"_s);
    QCOMPARE(m_prompter.messages().size(), 1);
}

// ---- Look ---------------------------------------------------------------------------------------

void TestOperators::lookOfTheWindows()
{
    // Defines folder as the place where the screenshots go.
    LUNET_SCREENSHOT_FOLDER(folder);
    addOperator(u"0001"_s, u"管理员"_s, u"pw"_s, Operators::rightColumns());
    addOperator(u"0002"_s, u"收银员"_s, u"pw"_s, {u"运营管理"_s, u"结帐"_s});
    addOperator(u"0003"_s, u"库管"_s, u"pw"_s, {u"库房管理"_s, u"库存修改"_s});
    logIn(u"管理员"_s);

    TAdmdlg admin(m_win->services());
    admin.show();
    QVERIFY(QTest::qWaitForWindowExposed(&admin));
    QVERIFY(admin.grab().save(folder + u"/operators-browse.png"_s));
    // Selects the second row before switching to modify.
    admin.DBGrid1->setCurrentIndex(admin.DBGrid1->model()->index(1, 0));
    QTest::mouseClick(admin.ToolButton2, Qt::LeftButton);
    QVERIFY(admin.grab().save(folder + u"/operators-modify.png"_s));
    // Cancel, then add, to capture the add layout with some text typed.
    QTest::mouseClick(admin.ToolButton6, Qt::LeftButton);
    QTest::mouseClick(admin.ToolButton1, Qt::LeftButton);
    WindowTesting::typeText(admin.Edit2, u"新来的"_s);
    WindowTesting::typeText(admin.Edit3, u"abc"_s);
    QVERIFY(admin.grab().save(folder + u"/operators-add.png"_s));
    admin.close();

    TMPasdlg password(m_win->context());
    password.show();
    QVERIFY(QTest::qWaitForWindowExposed(&password));
    QVERIFY(password.grab().save(folder + u"/password-change.png"_s));

    QWidget main;
    main.setGeometry(0, 0, 800, 560);
    main.show();
    TPausedlg pause(m_win->context(), &main);
    pause.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pause));
    QVERIFY(pause.grab().save(folder + u"/lock.png"_s));
    pause.close();

    TWakeupdlg wakeup(m_win->context(), &main);
    wakeup.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wakeup));
    QVERIFY(wakeup.grab().save(folder + u"/wakeup.png"_s));
    // Set first, so the wake-up window accepts the close.
    UnlockFlag = true;
    wakeup.close();
    // The wake-up's prompts are cleared before the last window.
    m_prompter.clear();

    QString authorised;
    Ttuidanpasdlg auth(m_win->services(), u"maindlg"_s, authorised);
    auth.show();
    QVERIFY(QTest::qWaitForWindowExposed(&auth));
    QVERIFY(auth.grab().save(folder + u"/authorisation.png"_s));
}

LUNET_DB_TEST_MAIN(TestOperators)
#include "tst_operators.moc"
