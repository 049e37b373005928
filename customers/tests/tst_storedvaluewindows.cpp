/*
 * Drives the stored-value windows through real key and mouse events against a fresh fixture
 * database, then checks the prompter's recorded messages, stored rows and member balances. init
 * builds the WindowFixture, two card types and members 00001 and 00002, and points the COM1 device
 * and card-reader folder at a temporary directory. cleanup deletes the windows each test opened
 * before closing the reader, removing its files and dropping the fixture. ScriptedPrompter records
 * every message and hands out queued answers, so any answer must be queued before the click that
 * asks.
 */
#include "CustomerMenus.h"
#include "Gbk.h"
#include "Hce300.h"
#include "IniIo.h"
#include "MenuRegistry.h"
#include "RecordGrid.h"
#include "RecordListModel.h"
#include "ReportMenus.h"
#include "Savinglistdlg.h"
#include "Savinglistfinddlg.h"
#include "Savingmoneydlg.h"
#include "ScriptedPrompter.h"
#include "Setcarddlg.h"
#include "StoredValue.h"
#include "WindowFixture.h"
#include "WindowTesting.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// Shown whenever a number cannot be resolved to a member of a known type: unknown numbers, a
// member deleted after the look-up, a member whose type is missing and unreadable card text.
const QString Wrong = u"您输入的会员编号有误！请您确认正确编号后重新输入！"_s;
// The yes/no question after a successful top-up; No closes the dialog, Yes keeps it open and
// emptied for the next member.
const QString Continue = u"充值成功，是否继续进行充值操作？"_s;
// The exact bytes the drawer test expects in the COM1 device file after a top-up with the drawer
// option on.
const QByteArray Pulse = QByteArray::fromHex("1b400d0a1b70003cff0d0a");
} // namespace

// The stored-value windows driven as a cashier and a manager would: the top-up, its list and
// finder, and the card reader's port.
class TestStoredValueWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void lookUpShowsTheMember();
    void topUpAndClose();
    void topUpAndContinue();
    void topUpRefused_data();
    void topUpRefused();
    void numberChangedSinceTheLookUpIsLookedUpFirst();
    void memberDeletedBeforeTheTopUp();
    void failedTopUpWritesNothingAndOpensNoDrawer();
    void drawerOpensAfterTheTopUp_data();
    void drawerOpensAfterTheTopUp();
    void readingTheCard_data();
    void readingTheCard();
    void numberShowsStars();
    void amountBoxes();
    void typedAmountsAreTakenAsTyped_data();
    void typedAmountsAreTakenAsTyped();

    void listOrderAndFooters();
    void deleteFromTheList();
    void printedList();
    void finder_data();
    void finder();
    void finderWithoutConditionOrResult();

    void cardPortShown_data();
    void cardPortShown();
    void cardPortSaved();
    void menuEntriesOpenTheWindows();
    void lookOfTheWindows();

private:
    // Valid only between init and cleanup, because the fixture is created in init and reset in
    // cleanup.
    Database &db() { return m_win->db(); }
    Tsavingmoneydlg *openTopUp();
    void lookUp(Tsavingmoneydlg &w, const QString &number);
    void fill(Tsavingmoneydlg &w, const QString &amount, const QString &bonus, const QString &points);
    // Defaults to 00001, the member most tests top up.
    QString member(const QString &number = u"00001"_s);
    // Table names are fixed strings from the tests and are concatenated straight into the
    // statement.
    int count(const QString &table) { return db().scalar(u"select count(*) from "_s + table).toInt(); }
    void addTopUp(const QString &number, const QDate &day, int amount, int bonus);
    QStringList column(TListWindow &list, const QString &field);
    // The whole yuan of a listed top-up (PostgreSQL gives money as numeric text).
    static int amountAt(TListWindow &list, int row)
    {
        // Integer division drops any fraction, so 12.50 would read as 12.
        return int(Money::fromVariant(list.model()->value(row, u"充值金额"_s)).units() / Money::Scale);
    }
    // The file stands in for COM1 once init sets the environment variable; cleanup removes it so a
    // later test starts without it.
    QString devicePath() const { return m_devices.filePath(u"com1"_s); }
    QByteArray deviceBytes() const;

    // Handed to the fixture in init, so every message box the windows raise lands here instead of
    // on screen.
    ScriptedPrompter m_prompter;
    std::unique_ptr<WindowFixture> m_win;
    QTemporaryDir m_devices;
    // QPointer turns to null when a window deletes itself on close, so cleanup's delete is then a
    // no-op instead of a double delete.
    QList<QPointer<QWidget>> m_windows;
};

void TestStoredValueWindows::init()
{
    m_win = std::make_unique<WindowFixture>();
    // The INI text seeds the fixture's settings; on failure QVERIFY returns from init and the test
    // is skipped.
    QVERIFY(m_win->start(m_prompter, u"[TAVRO]\nVIRTUAL=0.00\n"_s));
    // The session's operator name is what a top-up stores as its operator, as topUpAndClose
    // checks.
    m_win->context().beginSession(u"王芳"_s, QSqlRecord());
    // Only these two types exist, so a member whose type is anything else is treated as a wrong
    // number.
    db().write(u"insert into 顾客类型 (类型, 折率, 启用, 积分下限, 积分上限) values ('金卡', 8.5, ?, 0, 499)"_s,
               {true});
    db().write(u"insert into 顾客类型 (类型, 折率, 启用, 积分下限, 积分上限) values ('银卡', 9.5, ?, 0, 99)"_s, {true});
    // 00001 starts at 30.00 with 10 points, 8 usable and 2 used; every member() comparison below
    // counts from "30.00 10/8".
    db().write(u"insert into 顾客信息 (顾客编号, 顾客名, 性别, 类型, 积分, 可用积分, 已用积分, 储蓄金额) "
               "values ('00001', '张三', '男', '金卡', 10, 8, 2, 30)"_s);
    db().write(u"insert into 顾客信息 (顾客编号, 顾客名, 性别, 类型, 积分, 可用积分, 已用积分, 储蓄金额) "
               "values ('00002', '李四', '女', '银卡', 0, 0, 0, 12.5)"_s);
    // Both variables must be set before any window opens, since the drawer and the card reader
    // find their files through them.
    qputenv("HOTEL_DEVICE_COM1", QFile::encodeName(devicePath()));
    qputenv("HOTEL_CARD_DIR", QFile::encodeName(m_devices.path()));
}

void TestStoredValueWindows::cleanup()
{
    // Windows built on the fixture's context go first; the fixture itself is reset last.
    for (const QPointer<QWidget> &w : m_windows)
        delete w.data();
    m_windows.clear();
    // Closes the reader readingTheCard may have opened, so the next test finds it closed.
    HCE300_Close();
    QFile::remove(devicePath());
    QFile::remove(HCE300_CardFile(1));
    qunsetenv("HOTEL_DEVICE_COM1");
    qunsetenv("HOTEL_CARD_DIR");
    m_win.reset();
}

Tsavingmoneydlg *TestStoredValueWindows::openTopUp()
{
    // Heap-allocated and recorded so cleanup deletes it even when a test leaves it open.
    auto *w = new Tsavingmoneydlg(m_win->context());
    m_windows << w;
    WindowTesting::showAndWait(w);
    return w;
}

// Typed as keys and ended with Return so the dialog's own look-up runs; clearing first stops an
// earlier number from being appended to.
void TestStoredValueWindows::lookUp(Tsavingmoneydlg &w, const QString &number)
{
    w.Edit1->setFocus();
    w.Edit1->clear();
    QTest::keyClicks(w.Edit1, number);
    QTest::keyClick(w.Edit1, Qt::Key_Return);
}

// setEditText skips key handling; typedAmountsAreTakenAsTyped types keys to cover that path.
void TestStoredValueWindows::fill(Tsavingmoneydlg &w, const QString &amount, const QString &bonus,
                                  const QString &points)
{
    w.ComboBox1->setEditText(amount);
    w.ComboBox2->setEditText(bonus);
    w.ComboBox3->setEditText(points);
}

QString TestStoredValueWindows::member(const QString &number)
{
    const auto r = db().rows(u"select 储蓄金额, 积分, 可用积分 from 顾客信息 where 顾客编号 = ?"_s, {number});
    if (r.empty())
        return u"gone"_s;
    return Money::fromVariant(r.front().value(0)).format(u"0.00"_s) + u" "_s + r.front().value(1).toString() + u"/"_s
        + r.front().value(2).toString();
}

// Written straight to the table, so the member's balance does not change; bonus points are always
// 0.
void TestStoredValueWindows::addTopUp(const QString &number, const QDate &day, int amount, int bonus)
{
    db().write(
        u"insert into 充值表 (会员编号, 充值日期, 充值金额, 奖励金额, 奖励积分, 操作员) values (?, ?, ?, ?, 0, '王芳')"_s,
        {number, day, amount, bonus});
}

QStringList TestStoredValueWindows::column(TListWindow &list, const QString &field)
{
    QStringList out;
    for (int r = 0; r < list.rowCount(); ++r)
        out << list.model()->value(r, field).toString();
    return out;
}

// Empty while the file is missing or unreadable, so QTRY_COMPARE keeps polling until the drawer
// write arrives.
QByteArray TestStoredValueWindows::deviceBytes() const
{
    QFile f(devicePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TestStoredValueWindows::lookUpShowsTheMember()
{
    Tsavingmoneydlg *w = openTopUp();
    QCOMPARE(w->windowTitle(), u"会员充值"_s);
    QVERIFY(w->isModal());
    // The surrounding spaces must be trimmed by the dialog, since the member is still found.
    lookUp(*w, u" 00001 "_s);
    QVERIFY(m_prompter.messages().isEmpty());
    QCOMPARE(w->Edit2->text(), u"张三"_s);
    QCOMPARE(w->Edit3->text(), u"金卡"_s);
    // The discount rate comes from the member's type, 8.5 for 金卡.
    QCOMPARE(w->Edit4->text(), u"8.5"_s);
    QCOMPARE(w->Edit5->text(), u"10"_s);
    QCOMPARE(w->Edit6->text(), u"30.00"_s);
    // Focus stays in the number box after a look-up.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->Edit1));
    for (QLineEdit *e : {w->Edit2, w->Edit3, w->Edit4, w->Edit5, w->Edit6})
        QVERIFY(e->isReadOnly());

    // A number nobody has empties the boxes again.
    lookUp(*w, u"99999"_s);
    // texts() holds every message since the test began, so exactly one error appeared.
    QCOMPARE(m_prompter.texts(), QStringList{Wrong});
    QCOMPARE(m_prompter.messages().front().caption, u"错误"_s);
    QCOMPARE(w->Edit2->text(), QString());
    QCOMPARE(w->Edit6->text(), QString());
    QVERIFY(!w->lookedUp());
}

void TestStoredValueWindows::topUpAndClose()
{
    Tsavingmoneydlg *w = openTopUp();
    QPointer<Tsavingmoneydlg> alive(w);
    lookUp(*w, u"00001"_s);
    fill(*w, u"100"_s, u"20"_s, u"5"_s);
    // Queued before the click, because the question is asked while the click is handled.
    m_prompter.answer(Prompter::No);
    QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{Continue});
    QCOMPARE(m_prompter.messages().front().buttons, Prompter::Yes | Prompter::No);
    // QTRY because the dialog closes and deletes itself only after the event loop runs.
    QTRY_VERIFY(!alive);
    // 30 + 100 top-up + 20 bonus = 150.00; 5 bonus points give 10 + 5 = 15 and 8 + 5 = 13 usable.
    QCOMPARE(member(), u"150.00 15/13"_s);
    QCOMPARE(db().scalar(u"select 操作员 from 充值表"_s).toString(), u"王芳"_s);
    // A points record for the bonus carries the member's name.
    QCOMPARE(db().scalar(u"select 顾客姓名 from 积分记录 where 积分来源 = '充值获赠'"_s).toString(), u"张三"_s);
    // Only the looked-up member changes.
    QCOMPARE(member(u"00002"_s), u"12.50 0/0"_s);
}

void TestStoredValueWindows::topUpAndContinue()
{
    Tsavingmoneydlg *w = openTopUp();
    lookUp(*w, u"00002"_s);
    fill(*w, u"50"_s, u"0"_s, u"0"_s);
    m_prompter.answer(Prompter::Yes);
    QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{Continue});
    QVERIFY(w->isVisible());
    for (QLineEdit *e : {w->Edit1, w->Edit2, w->Edit3, w->Edit4, w->Edit5, w->Edit6})
        QCOMPARE(e->text(), QString());
    for (QComboBox *c : {w->ComboBox1, w->ComboBox2, w->ComboBox3})
        QCOMPARE(c->currentText(), u"0"_s);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->Edit1));
    QVERIFY(!w->lookedUp());
    // 12.50 + 50 = 62.50; with zero bonus points no points record is written.
    QCOMPARE(member(u"00002"_s), u"62.50 0/0"_s);
    QCOMPARE(count(u"积分记录"_s), 0);
}

void TestStoredValueWindows::topUpRefused_data()
{
    // A number looked up before the press; the typed number is then set without a look-up.
    QTest::addColumn<QString>("lookedUp"); // empty: no look-up before
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("points");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("focus"); // the combo box whose text is focused, or Edit1
    // Blank number refused before anything else, focus back in Edit1.
    QTest::newRow("no number") << QString() << u"  "_s << u"100"_s << u"0"_s << u"请您输入会员编号！"_s << u"Edit1"_s;
    QTest::newRow("amount 0") << u"00001"_s << u"00001"_s << u"0"_s << u"0"_s << u"请您输入充值金额！"_s
                              << u"ComboBox1"_s;
    QTest::newRow("unknown number") << QString() << u"99999"_s << u"100"_s << u"0"_s << Wrong << u"Edit1"_s;
    // 00003 has type 铜卡, which init never inserts, so it reads as a wrong number.
    QTest::newRow("member of an unknown type") << QString() << u"00003"_s << u"100"_s << u"0"_s << Wrong << u"Edit1"_s;
    // Bonus points must be whole; the message is the integer conversion's own text.
    QTest::newRow("points with a point") << u"00001"_s << u"00001"_s << u"100"_s << u"1.5"_s
                                         << u"'1.5' is not a valid integer value"_s << u"ComboBox3"_s;
    // Fifteen digits once said "充值成功" and left the balance near -9.2e14.
    QTest::newRow("amount of fifteen digits")
        << u"00001"_s << u"00001"_s << u"123456789012345"_s << u"0"_s
        << u"您输入的充值金额有误！充值金额应大于0且小于10000000000，请您重新输入！"_s << u"ComboBox1"_s;
}

void TestStoredValueWindows::topUpRefused()
{
    QFETCH(QString, lookedUp);
    QFETCH(QString, typed);
    QFETCH(QString, amount);
    QFETCH(QString, points);
    QFETCH(QString, text);
    QFETCH(QString, focus);
    // Inserted for every row, though only one row types 00003.
    db().write(
        u"insert into 顾客信息 (顾客编号, 顾客名, 类型, 积分, 可用积分, 已用积分, 储蓄金额) values ('00003', '王五', '铜卡', 0, 0, 0, 0)"_s);
    Tsavingmoneydlg *w = openTopUp();
    if (!lookedUp.isEmpty())
        lookUp(*w, lookedUp);
    // Set directly, so no look-up runs for it; the press itself must resolve the number.
    w->Edit1->setText(typed);
    fill(*w, amount, u"0"_s, points);
    QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{text});
    if (focus == u"Edit1"_s) {
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->Edit1));
    } else {
        auto *box = w->findChild<QComboBox *>(focus);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(box));
        // The refused box gets focus with its whole text selected, ready to be retyped.
        QCOMPARE(box->lineEdit()->selectedText(), box->currentText());
    }
    // Every refusal leaves no top-up row and 00001 at its starting values.
    QCOMPARE(count(u"充值表"_s), 0);
    QCOMPARE(member(), u"30.00 10/8"_s);
}

void TestStoredValueWindows::numberChangedSinceTheLookUpIsLookedUpFirst()
{
    Tsavingmoneydlg *w = openTopUp();
    lookUp(*w, u"00001"_s);
    fill(*w, u"100"_s, u"0"_s, u"0"_s);
    w->Edit1->setText(u"00002"_s); // typed after the look-up: the boxes still show 张三
    // The number differs from the one looked up, so this press only looks up 00002 and tops up
    // nobody.
    QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
    QVERIFY(m_prompter.messages().isEmpty());
    QCOMPARE(w->Edit2->text(), u"李四"_s);
    QCOMPARE(count(u"充值表"_s), 0);
    QCOMPARE(member(), u"30.00 10/8"_s);
    QCOMPARE(member(u"00002"_s), u"12.50 0/0"_s);

    // The next press tops up the member now shown.
    m_prompter.answer(Prompter::Yes);
    QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{Continue});
    // 12.50 + 100 = 112.50, while 00001 stays untouched.
    QCOMPARE(member(u"00002"_s), u"112.50 0/0"_s);
    QCOMPARE(member(), u"30.00 10/8"_s);
}

void TestStoredValueWindows::memberDeletedBeforeTheTopUp()
{
    Tsavingmoneydlg *w = openTopUp();
    lookUp(*w, u"00001"_s);
    fill(*w, u"100"_s, u"20"_s, u"5"_s);
    // Deleted after the look-up, so the press must check the member again.
    db().write(u"delete from 顾客信息 where 顾客编号 = '00001'"_s); // another workstation
    QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{Wrong});
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->Edit1));
    QCOMPARE(w->Edit2->text(), QString());
    QCOMPARE(count(u"充值表"_s), 0);
    QCOMPARE(count(u"积分记录"_s), 0);
}

void TestStoredValueWindows::failedTopUpWritesNothingAndOpensNoDrawer()
{
    // The drawer is set up so that any top-up that got through would write to the device file.
    m_win->context().IniIo1().WriteString(u"POS"_s, u"PORT"_s, u"COM1"_s);
    m_win->context().IniIo1().WriteBool(u"POS"_s, u"CASHBOX"_s, true);
    Tsavingmoneydlg *w = openTopUp();
    lookUp(*w, u"00001"_s);
    fill(*w, u"100"_s, u"20"_s, u"5"_s);
    // Each pass makes a different statement of the press fail, 1 to 4; every failure must roll
    // back everything.
    for (int statement = 1; statement <= 4; ++statement) {
        m_prompter.clear();
        m_win->context().ADOConnection1().failAtStatement(statement);
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        // Cleared right after the click so no later statement is made to fail.
        m_win->context().ADOConnection1().failAtStatement(0);
        QCOMPARE(m_prompter.messages().size(), 1);
        QCOMPARE(m_prompter.messages().front().caption, u"错误"_s);
        QVERIFY2(m_prompter.lastText().startsWith(u"存储发生异常，充值失败！"_s), qPrintable(m_prompter.lastText()));
        QCOMPARE(member(), u"30.00 10/8"_s);
        QCOMPARE(count(u"充值表"_s), 0);
        QCOMPARE(count(u"积分记录"_s), 0);
        QVERIFY(w->isVisible());
    }
    // Background work is flushed first, so a drawer write still pending would show up in the check
    // below.
    WindowTesting::finishBackgroundWork();
    QVERIFY(!QFile::exists(devicePath()));
}

void TestStoredValueWindows::drawerOpensAfterTheTopUp_data()
{
    QTest::addColumn<bool>("cashBox");
    QTest::newRow("drawer on") << true;
    QTest::newRow("drawer off") << false;
}

void TestStoredValueWindows::drawerOpensAfterTheTopUp()
{
    QFETCH(bool, cashBox);
    // The spaces around the port name must be trimmed, since the bytes still reach COM1.
    m_win->context().IniIo1().WriteString(u"POS"_s, u"PORT"_s, u" COM1 "_s);
    m_win->context().IniIo1().WriteBool(u"POS"_s, u"CASHBOX"_s, cashBox);
    Tsavingmoneydlg *w = openTopUp();
    lookUp(*w, u"00001"_s);
    fill(*w, u"100"_s, u"0"_s, u"0"_s);
    m_prompter.answer(Prompter::Yes);
    QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
    // 30 + 100 = 130.00 with no points change.
    QCOMPARE(member(), u"130.00 10/8"_s);
    if (cashBox) {
        // Polled, because the drawer bytes are written asynchronously after the top-up.
        QTRY_COMPARE(deviceBytes(), Pulse);
    } else {
        WindowTesting::finishBackgroundWork();
        QVERIFY(!QFile::exists(devicePath()));
    }
    // The continue question is still asked after the drawer opens.
    QCOMPARE(m_prompter.texts(), QStringList{Continue});
}

void TestStoredValueWindows::readingTheCard_data()
{
    QTest::addColumn<bool>("reader");
    QTest::addColumn<QByteArray>("card");
    QTest::addColumn<QString>("text"); // the message; empty: the member is shown
    // Without a reader or with an empty card file the read reports an initialisation failure.
    QTest::newRow("no reader") << false << QByteArray() << u"初始化失败！"_s;
    QTest::newRow("no card") << true << QByteArray() << u"初始化失败！"_s;
    // Ten bytes with a NUL after the number; only 00002 is taken.
    QTest::newRow("member card") << true << QByteArray("00002\0rest", 10) << QString();
    // GBK text that is not a number.
    QTest::newRow("card text not a number") << true << Gbk::encode(u"会员"_s) << Wrong;
    QTest::newRow("control character") << true << QByteArray("0000\x01") << Wrong;
}

void TestStoredValueWindows::readingTheCard()
{
    QFETCH(bool, reader);
    QFETCH(QByteArray, card);
    QFETCH(QString, text);
    if (reader) {
        // The card file must exist before HCE300_Open, which returns 0 when it succeeds.
        QFile f(HCE300_CardFile(1));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(card);
        f.close();
        QCOMPARE(HCE300_Open(1), 0);
    }
    Tsavingmoneydlg *w = openTopUp();
    // BitBtn3 reads the card and, on success, puts its number in Edit1 and looks it up.
    QTest::mouseClick(w->BitBtn3, Qt::LeftButton);
    if (text.isEmpty()) {
        QVERIFY(m_prompter.messages().isEmpty());
        QCOMPARE(w->Edit1->text(), u"00002"_s);
        QCOMPARE(w->Edit2->text(), u"李四"_s);
        QCOMPARE(w->Edit6->text(), u"12.50"_s);
    } else {
        QCOMPARE(m_prompter.texts(), QStringList{text});
        QCOMPARE(m_prompter.messages().front().caption, u"错误"_s);
        QVERIFY(!w->lookedUp());
        QCOMPARE(w->Edit2->text(), QString());
    }
}

void TestStoredValueWindows::numberShowsStars()
{
    Tsavingmoneydlg *w = openTopUp();
    QCOMPARE(w->Edit1->echoMode(), QLineEdit::Password);
    // Asks the box's own style which character hides the number.
    QCOMPARE(w->Edit1->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, w->Edit1), int(u'*'));
}

void TestStoredValueWindows::amountBoxes()
{
    Tsavingmoneydlg *w = openTopUp();
    auto items = [](QComboBox *c) {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    };
    QCOMPARE(items(w->ComboBox1),
             (QStringList{u"50"_s, u"100"_s, u"200"_s, u"300"_s, u"400"_s, u"500"_s, u"600"_s, u"700"_s, u"800"_s,
                          u"900"_s}));
    // Eighteen bonus presets, the ninth and tenth being 90 and 100.
    QCOMPARE(items(w->ComboBox2).size(), 18);
    QCOMPARE(items(w->ComboBox2).mid(8, 2), (QStringList{u"90"_s, u"100"_s}));
    QCOMPARE(items(w->ComboBox3).join(u','), u"1,2,3,4,5,6,7,8,9"_s);
    for (QComboBox *c : {w->ComboBox1, w->ComboBox2, w->ComboBox3})
        QCOMPARE(c->currentText(), u"0"_s);

    // Only the keys of a signed decimal; emptied, the box shows "0".
    QLineEdit *amount = w->ComboBox1->lineEdit();
    amount->setFocus();
    amount->selectAll();
    // Letters and x are dropped, leaving "-12.5"; the sign is kept.
    QTest::keyClicks(amount, u"a-1x2.5"_s);
    QCOMPARE(w->ComboBox1->currentText(), u"-12.5"_s);
    amount->selectAll();
    QTest::keyClick(amount, Qt::Key_Backspace);
    QCOMPARE(w->ComboBox1->currentText(), u"0"_s);

    // The arrows step by one between 0 and 32767.
    auto *up = w->findChild<QToolButton *>(u"ComboBox3Up"_s);
    auto *down = w->findChild<QToolButton *>(u"ComboBox3Down"_s);
    QVERIFY(up && down);
    // Two clicks up from 0 give 2; three down give 1, 0 and then stay at 0.
    QTest::mouseClick(up, Qt::LeftButton);
    QTest::mouseClick(up, Qt::LeftButton);
    QCOMPARE(w->ComboBox3->currentText(), u"2"_s);
    QTest::mouseClick(down, Qt::LeftButton);
    QTest::mouseClick(down, Qt::LeftButton);
    QTest::mouseClick(down, Qt::LeftButton);
    QCOMPARE(w->ComboBox3->currentText(), u"0"_s);
    w->ComboBox3->setEditText(u"32767"_s);
    // Already at the 32767 limit, so up changes nothing.
    QTest::mouseClick(up, Qt::LeftButton);
    QCOMPARE(w->ComboBox3->currentText(), u"32767"_s);
}

void TestStoredValueWindows::typedAmountsAreTakenAsTyped_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("bonus");
    QTest::addColumn<QString>("points");
    QTest::addColumn<int>("chosenAmount"); // a preset chosen from the list after typing; -1: none
    QTest::addColumn<QString>("member");
    // 00001 starts at 30.00 with 10 points, 8 usable.
    QTest::newRow("typed 10, 2 and 1") << u"10"_s << u"2"_s << u"1"_s << -1 << u"42.00 11/9"_s;
    // 30 + 20 + 5 = 55.00, no points.
    QTest::newRow("typed 20 and 5") << u"20"_s << u"5"_s << u"0"_s << -1 << u"55.00 10/8"_s;
    // Index 2 of the amount presets is 200, replacing the typed 10: 30 + 200 = 230.00.
    QTest::newRow("preset chosen") << u"10"_s << u"0"_s << u"0"_s << 2 << u"230.00 10/8"_s;
}

void TestStoredValueWindows::typedAmountsAreTakenAsTyped()
{
    QFETCH(QString, amount);
    QFETCH(QString, bonus);
    QFETCH(QString, points);
    QFETCH(int, chosenAmount);
    QFETCH(QString, member);
    Tsavingmoneydlg *w = openTopUp();
    lookUp(*w, u"00001"_s);
    const std::pair<QComboBox *, QString> typed[]
        = {{w->ComboBox1, amount}, {w->ComboBox2, bonus}, {w->ComboBox3, points}};
    // Each box is selected and typed over key by key; the comparison proves no preset completed
    // the text.
    for (const auto &[box, text] : typed) {
        box->lineEdit()->setFocus();
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), text);
        QCOMPARE(box->currentText(), text);
    }
    if (chosenAmount >= 0)
        w->ComboBox1->setCurrentIndex(chosenAmount);
    m_prompter.answer(Prompter::No);
    QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{Continue});
    QCOMPARE(this->member(), member);
}

void TestStoredValueWindows::listOrderAndFooters()
{
    addTopUp(u"00001"_s, QDate(2026, 12, 10), 100, 20);
    addTopUp(u"00002"_s, QDate(2026, 12, 1), 200, 0);
    addTopUp(u"00001"_s, QDate(2026, 12, 5), 50, 5);
    // 88888 has no member row, so only three top-ups are listed.
    addTopUp(u"88888"_s, QDate(2026, 12, 2), 70, 0); // nobody's: not listed
    Tsavinglistdlg list(m_win->context());
    QCOMPARE(list.windowTitle(), u" 充值明细"_s);
    QCOMPARE(column(list, u"充值金额"_s).size(), 3);
    // Listed oldest first: 00002's top-up, then 00001's two.
    QCOMPARE(column(list, u"顾客名"_s), (QStringList{u"李四"_s, u"张三"_s, u"张三"_s}));
    // 100 + 200 + 50 = 350.00; the unlisted 70 is left out. Bonuses 20 + 5 = 25.00.
    QCOMPARE(list.AmountFooter->text(), u"总计充值金额: 350.00元"_s);
    QCOMPARE(list.BonusFooter->text(), u"总计奖励金额25.00元"_s);
    // The balance column is hidden while the operator column shows.
    QVERIFY(list.grid()->isColumnHidden(list.model()->fieldIndex(u"储蓄金额"_s)));
    QVERIFY(!list.grid()->isColumnHidden(list.model()->fieldIndex(u"操作员"_s)));

    // After ToolButton2 the same three rows run newest first: 100 first, 200 last.
    QTest::mouseClick(list.command(u"ToolButton2"_s), Qt::LeftButton);
    QCOMPARE(list.command(u"ToolButton2"_s)->text(), u"显示全部"_s);
    QCOMPARE(column(list, u"充值日期"_s).size(), 3);
    QCOMPARE(amountAt(list, 0), 100);
    QCOMPARE(amountAt(list, 2), 200);
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestStoredValueWindows::deleteFromTheList()
{
    {
        // Scoped so the empty list is destroyed before the filled one is built.
        Tsavinglistdlg empty(m_win->context());
        QTest::mouseClick(empty.command(u"ToolButton8"_s), Qt::LeftButton);
        QCOMPARE(m_prompter.texts(), QStringList{u"数据为空，没有可以删除的对象！"_s});
        QCOMPARE(m_prompter.messages().front().caption, u"警告"_s);
    }
    // Through the services connection, one row changed: 30 + 150 = 180.00.
    QCOMPARE(m_win->services().ADOConnection1.write(
                 u"update 顾客信息 set 储蓄金额 = 储蓄金额 + 150 where 顾客编号 = '00001'"_s),
             1);
    addTopUp(u"00001"_s, QDate(2026, 12, 1), 100, 0);
    addTopUp(u"00001"_s, QDate(2026, 12, 9), 50, 0);
    Tsavinglistdlg list(m_win->context());
    m_prompter.clear();
    m_prompter.answer(Prompter::No);
    QTest::mouseClick(list.command(u"ToolButton8"_s), Qt::LeftButton);
    // The confirmation is checked and No leaves both rows in place.
    QCOMPARE(m_prompter.texts(), QStringList{u"您确信要删除次条记录吗？"_s});
    QCOMPARE(m_prompter.messages().front().buttons, Prompter::Yes | Prompter::No);
    QCOMPARE(count(u"充值表"_s), 2);

    m_prompter.answer(Prompter::Yes);
    // Yes deletes the selected row, the oldest, leaving the 50 top-up.
    QTest::mouseClick(list.command(u"ToolButton8"_s), Qt::LeftButton); // the oldest, first in the list
    QCOMPARE(column(list, u"充值金额"_s).size(), 1);
    QCOMPARE(amountAt(list, 0), 50);
    QCOMPARE(count(u"充值表"_s), 1);
    // Deleting a listed top-up leaves the member's balance at 180.00.
    QCOMPARE(member(), u"180.00 10/8"_s);
    QCOMPARE(list.AmountFooter->text(), u"总计充值金额: 50.00元"_s);
}

void TestStoredValueWindows::printedList()
{
    addTopUp(u"00001"_s, QDate(2026, 12, 10), 100, 20);
    addTopUp(u"00002"_s, QDate(2026, 12, 1), 200, 0);
    Tsavinglistdlg list(m_win->context());
    QString text;
    // The viewer callback keeps the report's plain text instead of showing it.
    list.setReportViewer([&](ReportDocument &doc) { text = doc.toPlainText(); });
    QTest::mouseClick(list.command(u"ToolButton5"_s), Qt::LeftButton);
    // Totals 100 + 200 = 300.00, bonus 20.00, plus a print-time line.
    for (const QString &part :
         {u"会员充值明细"_s, u"充值日期"_s, u"奖励积分"_s, u"操作员"_s, u"2026-12-10"_s, u"100.00元"_s, u"20.00元"_s,
          u"李四"_s, u"总计充值金额: 300.00元"_s, u"总计奖励金额20.00元"_s, u"打印时间："_s})
        QVERIFY2(text.contains(part), qPrintable(part));
}

void TestStoredValueWindows::finder_data()
{
    // Each entry names a finder widget and the value put in it.
    QTest::addColumn<QStringList>("fields"); // object name=value
    QTest::addColumn<QStringList>("amounts"); // found, newest first
    // The number matches inside, so both of 00001's top-ups, newest first.
    QTest::newRow("number contains") << QStringList{u"Edit1=0001"_s} << QStringList{u"100"_s, u"50"_s};
    QTest::newRow("name contains") << QStringList{u"Edit2=李"_s} << QStringList{u"200"_s};
    // Both ends are included, catching the top-ups on the first and the last day.
    QTest::newRow("days, both ends included")
        << QStringList{u"dxDateEdit1=2026-12-01"_s, u"dxDateEdit2=2026-12-05"_s} << QStringList{u"50"_s, u"200"_s};
    // With only one date set no date condition applies, so the name alone picks 00001's two.
    QTest::newRow("one day only: no condition")
        << QStringList{u"dxDateEdit1=2026-12-01"_s, u"Edit2=张"_s} << QStringList{u"100"_s, u"50"_s};
    // Amounts from 50 to 100 inclusive.
    QTest::newRow("amounts") << QStringList{u"Edit4=50"_s, u"Edit5=100"_s} << QStringList{u"100"_s, u"50"_s};
    // Bonus from 1 to 20 catches the 20 and 5 bonuses.
    QTest::newRow("bonus") << QStringList{u"Edit3=1"_s, u"Edit6=20"_s} << QStringList{u"100"_s, u"50"_s};
    // Only the 20 bonus lies between 10 and 30, leaving the 100 top-up.
    QTest::newRow("all together") << QStringList{u"Edit1=1"_s, u"Edit3=10"_s, u"Edit6=30"_s, u"Edit4=0"_s,
                                                 u"Edit5=999"_s}
                                  << QStringList{u"100"_s};
    // A percent sign is matched literally, not as a wildcard, so nothing is found.
    QTest::newRow("percent matches itself") << QStringList{u"Edit2=%"_s} << QStringList{};
}

void TestStoredValueWindows::finder()
{
    QFETCH(QStringList, fields);
    QFETCH(QStringList, amounts);
    addTopUp(u"00001"_s, QDate(2026, 12, 10), 100, 20);
    addTopUp(u"00002"_s, QDate(2026, 12, 1), 200, 0);
    addTopUp(u"00001"_s, QDate(2026, 12, 5), 50, 5);
    Tsavinglistdlg list(m_win->context());
    Tsavinglistfinddlg f(list);
    QCOMPARE(f.windowTitle(), u"充值明细查询"_s);
    for (const QString &field : fields) {
        // Split at the first '=', the value keeping any later ones.
        const QString name = field.section(u'=', 0, 0), value = field.section(u'=', 1);
        // Date edits are matched by name first; any other name must be a line edit.
        if (auto *date = f.findChild<QDateEdit *>(name))
            date->setDate(QDate::fromString(value, Qt::ISODate));
        else
            f.findChild<QLineEdit *>(name)->setText(value);
    }
    QTest::mouseClick(f.findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);
    QStringList found;
    // The finder fills the list dialog, so results are read from the list.
    for (int r = 0; r < list.rowCount(); ++r)
        found << QString::number(amountAt(list, r));
    QCOMPARE(found, amounts);
    if (amounts.isEmpty()) {
        QCOMPARE(m_prompter.texts(), QStringList{u"库中不存在符合查询条件的信息！"_s});
        // With no match the finder stays unaccepted.
        QCOMPARE(f.result(), int(QDialog::Rejected));
    } else {
        QVERIFY(m_prompter.messages().isEmpty());
        QCOMPARE(f.result(), int(QDialog::Accepted));
    }
}

void TestStoredValueWindows::finderWithoutConditionOrResult()
{
    addTopUp(u"00001"_s, QDate(2026, 12, 10), 100, 20);
    Tsavinglistdlg list(m_win->context());
    auto *f = new Tsavinglistfinddlg(list);
    m_windows << f;
    WindowTesting::showAndWait(f);
    auto *find = f->findChild<QPushButton *>(u"BitBtn1"_s);
    // A search with no condition is refused and the dialog stays open.
    QTest::mouseClick(find, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"请您输入查询条件！"_s});
    // After the refused search the list shows no rows.
    QCOMPARE(list.rowCount(), 0);
    QVERIFY(f->isVisible());

    m_prompter.clear();
    f->findChild<QLineEdit *>(u"Edit1"_s)->setText(u"99"_s);
    QTest::mouseClick(find, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"库中不存在符合查询条件的信息！"_s});
    QCOMPARE(m_prompter.messages().front().caption, u"提示"_s);
    QVERIFY(f->isVisible());

    // The amount entries take digits only; "清空" empties every condition.
    auto *amount = f->findChild<QLineEdit *>(u"Edit4"_s);
    amount->setFocus();
    // Only digits get in, so "1a.5" becomes "15".
    QTest::keyClicks(amount, u"1a.5"_s);
    QCOMPARE(amount->text(), u"15"_s);
    // BitBtn3 clears every condition box.
    QTest::mouseClick(f->findChild<QPushButton *>(u"BitBtn3"_s), Qt::LeftButton);
    QCOMPARE(f->findChild<QLineEdit *>(u"Edit1"_s)->text(), QString());
    QCOMPARE(amount->text(), QString());
}

void TestStoredValueWindows::cardPortShown_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("checked");
    // Stored values 1 to 4 check that port's radio button.
    QTest::newRow("COM2") << u"2"_s << 2;
    QTest::newRow("COM4") << u"4"_s << 4;
    // A missing key or an out-of-range value leaves every button unchecked, reported as 0.
    QTest::newRow("missing") << QString() << 0;
    QTest::newRow("out of range") << u"5"_s << 0;
}

void TestStoredValueWindows::cardPortShown()
{
    QFETCH(QString, stored);
    QFETCH(int, checked);
    if (!stored.isEmpty())
        m_win->context().IniIo1().WriteString(u"SETCARD"_s, u"COMPOST"_s, stored);
    auto *w = new Tsetcarddlg(m_win->context());
    m_windows << w;
    WindowTesting::showAndWait(w);
    QCOMPARE(w->windowTitle(), u"读卡器端口设置"_s);
    QCOMPARE(w->checkedPort(), checked);
}

void TestStoredValueWindows::cardPortSaved()
{
    {
        auto *w = new Tsetcarddlg(m_win->context());
        QPointer<Tsetcarddlg> alive(w);
        m_windows << w;
        WindowTesting::showAndWait(w);
        // Saving with no port chosen still reports success but writes no key, so reading it gives
        // the default -1.
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton); // nothing chosen: nothing written
        QCOMPARE(m_prompter.texts(), QStringList{u"端口成功保存！"_s});
        QTRY_VERIFY(!alive);
        QCOMPARE(m_win->context().IniIo1().ReadInteger(u"SETCARD"_s, u"COMPOST"_s), -1);
    }
    m_prompter.clear();
    auto *w = new Tsetcarddlg(m_win->context());
    QPointer<Tsetcarddlg> alive(w);
    m_windows << w;
    WindowTesting::showAndWait(w);
    // Return presses save, since BitBtn1 is the default button.
    QVERIFY(w->BitBtn1->isDefault());
    QTest::mouseClick(w->RadioButton3, Qt::LeftButton);
    QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"端口成功保存！"_s});
    QCOMPARE(m_prompter.messages().front().caption, u"提示"_s);
    QTRY_VERIFY(!alive);
    // The third radio button is stored as 3.
    QCOMPARE(m_win->context().IniIo1().ReadInteger(u"SETCARD"_s, u"COMPOST"_s), 3);
}

void TestStoredValueWindows::menuEntriesOpenTheWindows()
{
    MenuRegistry r;
    // Both menu sets go into one registry, so entries from either can be found.
    registerCustomerMenus(r);
    registerReportMenus(r);
    auto entry = [&](const QString &name) -> const MenuEntry * {
        for (const MenuEntry &e : r.entries())
            if (e.name == name)
                return &e;
        return nullptr;
    };
    // Both the menu item and the toolbar button open the top-up and need the same right.
    for (const QString &name : {u"N31"_s, u"ToolButton8"_s}) {
        const MenuEntry *e = entry(name);
        QVERIFY2(e && e->open, qPrintable(name));
        QCOMPARE(e->right, u"顾客充值"_s);
    }
    QCOMPARE(entry(u"N31"_s)->caption, u"会员充值"_s);
    QCOMPARE(entry(u"ToolButton8"_s)->caption, u"顾客充值"_s);
    const MenuEntry *list = entry(u"N17_充值明细"_s);
    QVERIFY(list && list->open);
    // The top-up list sits at position 17 of its menu; the expenses list entry beside it has no
    // open function.
    QCOMPARE(list->position, 17);
    QVERIFY(!entry(u"N17_支出明细"_s)->open);
}

void TestStoredValueWindows::lookOfTheWindows()
{
    // Sets up the folder that receives the screenshots below.
    LUNET_SCREENSHOT_FOLDER(folder);
    Tsavingmoneydlg *w = openTopUp();
    lookUp(*w, u"00001"_s);
    fill(*w, u"100"_s, u"20"_s, u"5"_s);
    // An amount typed as the cashier types it: no preset completes it.
    w->ComboBox1->lineEdit()->setFocus();
    w->ComboBox1->lineEdit()->selectAll();
    QTest::keyClicks(w->ComboBox1->lineEdit(), u"10"_s);
    QVERIFY(w->grab().save(folder + u"/savingmoneydlg.png"_s));

    addTopUp(u"00001"_s, QDate(2026, 12, 10), 100, 20);
    addTopUp(u"00002"_s, QDate(2026, 12, 1), 200, 0);
    Tsavinglistdlg list(m_win->context());
    // Reset to a normal state and a fixed size so the screenshot has the same dimensions on every
    // run.
    list.setWindowState(Qt::WindowNoState);
    list.resize(1000, 500);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QVERIFY(list.grab().save(folder + u"/savinglistdlg.png"_s));
    Tsavinglistfinddlg f(list);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QVERIFY(f.grab().save(folder + u"/savinglistfinddlg.png"_s));
    auto *port = new Tsetcarddlg(m_win->context());
    m_windows << port;
    WindowTesting::showAndWait(port);
    QVERIFY(port->grab().save(folder + u"/setcarddlg.png"_s));
}

// Runs the test object with the database setup from this macro.
LUNET_DB_TEST_MAIN(TestStoredValueWindows)
#include "tst_storedvaluewindows.moc"
