/*
 * Drives the attendance windows through their widgets as a manager would: the settings dialog for
 * shifts and their late limits, and the list window with its count grid, finder, leave dialog,
 * deletion, printed reports and Excel export. Each test starts from init's data (two shifts, a
 * rule for the early shift only, three employees) and a clock fixed at 10:00 on 2 April 2024, so
 * print dates and the calendar's today are known. A ScriptedPrompter records every message and
 * gives the answers scripted before a click, and the tests compare it, the widgets, the models and
 * table snapshots. addMonth gives a known March whose counts are traced in the expectations.
 */
#include "AttendanceRecords.h"
#include "AttendanceRules.h"
#include "CommandBar.h"
#include "FakeClock.h"
#include "FakeDesktop.h"
#include "Inicheckworkdlg.h"
#include "Leavedlg.h"
#include "RecordGrid.h"
#include "RecordListModel.h"
#include "ScriptedPrompter.h"
#include "TestData.h"
#include "WindowFixture.h"
#include "WindowTesting.h"
#include "Worklistdlg.h"
#include "Worklistfinddlg.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;
using WindowTesting::onModal;

namespace {

// The five flag columns in the order addRow binds them; a flag is set when its text occurs in the
// flags string, so "迟到早退" sets the second and the third.
const QStringList Flags{u"正常"_s, u"迟到"_s, u"早退"_s, u"旷工"_s, u"请假"_s};

// Picks the item by its text and emits activated by hand, since setCurrentIndex alone does not
// emit activated, which is the signal of a user's pick. A missing item fails the test through
// QVERIFY2, which returns from this helper only; the caller goes on, but the test is already
// marked failed.
void choose(QComboBox *box, const QString &text)
{
    const int i = box->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    box->setCurrentIndex(i);
    Q_EMIT box->activated(i);
}

// Lists the offered texts in order whatever is selected, so a box with no current item (index -1)
// still shows what it offers.
QStringList itemsOf(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// The lower grid as it shows: one line per row, its cells joined.
QStringList countRows(const Tworklistdlg &w)
{
    QStringList out;
    // Reads each cell's display data as text, so counts come out as digits: a row of addMonth's
    // March reads as number, name, then "20 2 0 1 1".
    const QAbstractItemModel *m = w.dxDBGrid2->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->index(r, c).data().toString();
        out << cells.join(u' ');
    }
    return out;
}

} // namespace

// The attendance windows of hotel driven as a manager would: the shifts and their rules, the list
// with its count, search, leave, deletion, reports and export.
class TestAttendanceWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void settingsWindow();
    void choosingAShiftLoadsItsRule();
    void emptyTimeEntryBecomesATimeWhenTouched();
    void ruleSavedTwiceIsOneRule();
    void ruleSaveRefused_data();
    void ruleSaveRefused();
    void shiftsAddedAndDeleted();

    void listWindow();
    void countShowsTheWindowsOwnFigures();
    void countFailureShowsNoFigures_data();
    void countFailureShowsNoFigures();
    void finderSearches();
    void finderRefusesAndStaysOpen_data();
    void finderRefusesAndStaysOpen();
    void finderClearsItsFields();
    void leaveFromTheList();
    void leaveRefused_data();
    void leaveRefused();
    void leaveTakesATypedDate();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void deleteOfARowGoneMeanwhile();
    void deleteOnEmptyList();
    void printOnEmptyList_data();
    void printOnEmptyList();
    void detailReport();
    void countReport();
    void countReportPrintsOnlyCountsShown_data();
    void countReportPrintsOnlyCountsShown();
    void excelExportsTheRows();
    void lookOfTheWindows();

private:
    // The fixture's database is the one the windows use, so rows written here are what the windows
    // list and count.
    Database &db() { return m_win->db(); }
    Services &services() { return m_win->services(); }
    qint64 addRow(const QString &number, const QDate &day, const QString &flags, const QString &shift = u"早班"_s);
    void addMonth();
    // Builds the statement from the name; it is called only with this file's literal table names.
    int rowsOf(const QString &table) { return db().scalar(u"select count(*) from "_s + table).toInt(); }
    // On a miss it warns with the name before returning null, so a failure says which widget a
    // dialog lacks.
    template <typename T> T *child(QWidget *w, const QString &name)
    {
        T *c = w->findChild<T *>(name);
        if (!c)
            qWarning("no %s", qPrintable(name));
        return c;
    }

    // Records each message shown and gives the answer scripted with answer() or answerSaveFile();
    // texts() and messages() are what the tests compare.
    ScriptedPrompter m_prompter;
    // The program's now: reports print "打印日期：2024-04-02" and an empty date's calendar opens on 2
    // April.
    FakeClock m_clock{QDateTime(QDate(2024, 4, 2), QTime(10, 0))};
    // Collects the paths the program asks to open; it is reset in init so opened holds only this
    // test's files.
    FakeDesktop m_desktop;
    // Recreated in init and dropped in cleanup, so no test sees another's rows, windows or
    // connection settings.
    std::unique_ptr<WindowFixture> m_win;
};

void TestAttendanceWindows::init()
{
    // Cleared before the fixture starts, so the export test finds only its own path in opened.
    m_desktop = FakeDesktop();
    m_win = std::make_unique<WindowFixture>();
    // Only the early shift gets a rule, with a 45-minute limit; the late shift has none, which the
    // settings tests rely on when they expect empty times and the proposed 60.
    db().exec(u"insert into 班次设置 (班次) values ('早班')"_s);
    db().exec(u"insert into 班次设置 (班次) values ('晚班')"_s);
    db().exec(
        u"insert into 考勤设置 (班次, 上班时间, 下班时间, 迟到时限) values ('早班', '08:00:00', '17:00:00', 45)"_s);
    // The employees differ in sex, but addRow writes '女' on every attendance row, which is why the
    // detail report shows 女 for employee 0002.
    for (const auto &[number, name, sex] :
         {std::tuple{u"0001"_s, u"王芳"_s, u"女"_s}, std::tuple{u"0002"_s, u"李强"_s, u"男"_s},
          std::tuple{u"0003"_s, u"赵敏"_s, u"女"_s}})
        db().exec(u"insert into 员工信息 (编号, 姓名, 性别, 类型, 联系方式) values (?, ?, ?, '服务员', '139')"_s,
                  {number, name, sex});
    // start must succeed before any window opens; the prompter and clock given here are what every
    // window of the test uses.
    QVERIFY(m_win->start(m_prompter, QString(), m_clock));
    // The context hands this desktop to the windows, so the Excel export's request to open its
    // file lands in m_desktop.opened.
    m_win->context().setDesktop(&m_desktop);
}

void TestAttendanceWindows::cleanup()
{
    m_win.reset();
}

// Unlike the record tests' rows, these carry both times, 08:00 and 17:00, so the detail report has
// times to show. The returned ID is max(ID), the newest row's as long as IDs grow with each
// insert.
qint64 TestAttendanceWindows::addRow(const QString &number, const QDate &day, const QString &flags,
                                     const QString &shift)
{
    const QString name = db().scalar(u"select 姓名 from 员工信息 where 编号 = ?"_s, {number}).toString();
    QVariantList values{number, name, day, shift};
    for (const QString &f : Flags)
        values << flags.contains(f);
    db().exec(
        u"insert into 考勤表 (员工编号, 姓名, 性别, 当班日期, 班次, 上班时间, 下班时间, 正常, 迟到, 早退, 旷工, 请假) "
        u"values (?, ?, '女', ?, ?, '08:00:00', '17:00:00', ?, ?, ?, ?, ?)"_s,
        values);
    return db().scalar(u"select max(ID) from 考勤表"_s).toLongLong();
}

// 王芳 in March 2024: 20 days on time, 2 late, 1 absent, 1 leave; 李强 one day late and gone early.
void TestAttendanceWindows::addMonth()
{
    // Days 1 to 20 on time: for employee 0001 the count's first figure is 20.
    for (int d = 1; d <= 20; ++d)
        addRow(u"0001"_s, QDate(2024, 3, d), u"正常"_s);
    // Two late days, 21 and 22 March: 0001's late figure is 2.
    addRow(u"0001"_s, QDate(2024, 3, 21), u"迟到"_s);
    addRow(u"0001"_s, QDate(2024, 3, 22), u"迟到"_s);
    // One absent day, 25 March; it is the single row the finder's 旷工 search returns.
    addRow(u"0001"_s, QDate(2024, 3, 25), u"旷工"_s);
    // The leave is on the late shift on 27 March, the last listed day, so a count of all rows
    // covers 1 to 27 March. In day order 0002's row of 11 March sits at index 11, after 0001's row
    // of that day at index 10; 25 rows in all.
    addRow(u"0001"_s, QDate(2024, 3, 27), u"请假"_s, u"晚班"_s);
    addRow(u"0002"_s, QDate(2024, 3, 11), u"迟到早退"_s);
}

// ---- Settings ----------------------------------------------------------------------------------------

void TestAttendanceWindows::settingsWindow()
{
    // Built from the services alone, without the list window's context.
    Tinicheckworkdlg w(services());
    QCOMPARE(w.objectName(), u"inicheckworkdlg"_s);
    QCOMPARE(w.windowTitle(), u"考勤设置"_s);
    QVERIFY(w.isModal());
    QCOMPARE(w.PageControl1->count(), 2);
    QCOMPARE(w.PageControl1->tabText(0), u"考勤设置"_s);
    QCOMPARE(w.PageControl1->tabText(1), u"班次设置"_s);
    // Before any shift is chosen the limit shows 60, the proposed value, not init's stored 45.
    QCOMPARE(w.Edit1->text(), u"60"_s);
    QCOMPARE(w.BitBtn1->text(), u"保存"_s);
    QVERIFY(w.BitBtn1->isDefault());
    QCOMPARE(w.BitBtn2->text(), u"退出"_s);
    QCOMPARE(w.dxTimeEdit1->displayFormat(), u"hh:mm:ss"_s);
    // A blank entry reads as no time at all, not as midnight, so saving can tell an empty entry
    // from 00:00:00.
    QVERIFY(!Tinicheckworkdlg::timeOf(w.dxTimeEdit1).isValid());
    QVERIFY(w.dxTimeEdit1->text().trimmed().isEmpty());
    const std::pair<QToolButton *, QString> tools[] = {{w.ToolButton1, u" 保存 "_s},
                                                       {w.ToolButton2, u"删除"_s},
                                                       {w.ToolButton3, u"取消"_s},
                                                       {w.ToolButton4, u"退出"_s}};
    for (const auto &[b, caption] : tools)
        QCOMPARE(b->text(), caption);
    // The tool bar maps a button's object name to the button, the lookup the list window's
    // command() also offers.
    QCOMPARE(w.ToolBar1->command(u"ToolButton1"_s), w.ToolButton1);
    // The shifts are offered when the window shows, none chosen.
    QCOMPARE(w.ComboBox1->count(), 0);
    // The shifts are read when the window shows, not when it is built, so the box is empty until
    // then.
    w.show();
    QCOMPARE(itemsOf(w.ComboBox1), (QStringList{u"早班"_s, u"晚班"_s}));
    QCOMPARE(w.ComboBox1->currentIndex(), -1);
    QCOMPARE(w.DBGrid1->rowCount(), 2);
    // The limit takes digits only.
    w.Edit1->selectAll();
    // selectAll makes the keys replace the 60; only the digits get through, so "3a-5.b" leaves
    // "35".
    QTest::keyClicks(w.Edit1, u"3a-5.b"_s);
    QCOMPARE(w.Edit1->text(), u"35"_s);
    QTest::mouseClick(w.BitBtn2, Qt::LeftButton);
    QVERIFY(!w.isVisible());
}

void TestAttendanceWindows::choosingAShiftLoadsItsRule()
{
    Tinicheckworkdlg w(services());
    w.show();
    // The early shift's stored rule fills the entries: 08:00:00, 17:00:00 and 45.
    choose(w.ComboBox1, u"早班"_s);
    QCOMPARE(Tinicheckworkdlg::timeOf(w.dxTimeEdit1), QTime(8, 0));
    QCOMPARE(w.dxTimeEdit1->text(), u"08:00:00"_s);
    QCOMPARE(w.dxTimeEdit2->text(), u"17:00:00"_s);
    QCOMPARE(w.Edit1->text(), u"45"_s);
    // A shift without a rule: empty times and the proposed limit.
    choose(w.ComboBox1, u"晚班"_s);
    QVERIFY(!Tinicheckworkdlg::timeOf(w.dxTimeEdit1).isValid());
    QVERIFY(!Tinicheckworkdlg::timeOf(w.dxTimeEdit2).isValid());
    QVERIFY(w.dxTimeEdit2->text().trimmed().isEmpty());
    QCOMPARE(w.Edit1->text(), u"60"_s);
    // Choosing a shift that has no rule is not an error and shows no message.
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestAttendanceWindows::emptyTimeEntryBecomesATimeWhenTouched()
{
    Tinicheckworkdlg w(services());
    w.show();
    // Midnight can be entered: the first key turns the blank into a time.
    w.dxTimeEdit2->setFocus();
    // One arrow key on a blank entry gives 00:00:00, so midnight can be entered though blank and
    // midnight differ.
    QTest::keyClick(w.dxTimeEdit2, Qt::Key_Down);
    QCOMPARE(Tinicheckworkdlg::timeOf(w.dxTimeEdit2), QTime(0, 0));
    QCOMPARE(w.dxTimeEdit2->text(), u"00:00:00"_s);
    // An up key on the other blank entry gives some time after midnight; only that it is valid and
    // later is checked.
    QTest::keyClick(w.dxTimeEdit1, Qt::Key_Up);
    QVERIFY(Tinicheckworkdlg::timeOf(w.dxTimeEdit1).isValid());
    QVERIFY(Tinicheckworkdlg::timeOf(w.dxTimeEdit1) > QTime(0, 0));
}

void TestAttendanceWindows::ruleSavedTwiceIsOneRule()
{
    Tinicheckworkdlg w(services());
    w.show();
    // Saving the late shift's rule twice, first with 30 and then with 20, must update one rule
    // rather than add a second.
    for (const QString &limit : {u"30"_s, u"20"_s}) {
        choose(w.ComboBox1, u"晚班"_s);
        w.dxTimeEdit1->setTime(QTime(16, 0));
        w.dxTimeEdit2->setTime(QTime(23, 30));
        w.Edit1->setText(limit);
        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
        QCOMPARE(m_prompter.texts(), QStringList{u"设置成功！"_s});
        QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Information);
        m_prompter.clear();
    }
    // The early shift's rule is untouched and the late shift has one row, holding the second limit
    // of 20.
    QCOMPARE(
        TestData::querySnapshot(db(), {u"select 班次, 上班时间, 下班时间, 迟到时限 from 考勤设置 order by 班次"_s}),
        (QStringList{u"早班|08:00:00|17:00:00|45"_s, u"晚班|16:00:00|23:30:00|20"_s, u"--"_s}));
    // Chosen again, the stored rule shows.
    choose(w.ComboBox1, u"早班"_s);
    // Choosing another shift and back rereads the stored rule, so the window shows the saved
    // 23:30:00 and 20.
    choose(w.ComboBox1, u"晚班"_s);
    QCOMPARE(w.dxTimeEdit2->text(), u"23:30:00"_s);
    QCOMPARE(w.Edit1->text(), u"20"_s);
}

void TestAttendanceWindows::ruleSaveRefused_data()
{
    QTest::addColumn<QString>("shift");
    QTest::addColumn<bool>("times");
    QTest::addColumn<QString>("limit");
    QTest::addColumn<bool>("noShiftsStored");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("focus");
    // Without a chosen shift the focus goes to the shift box; this message has no closing "！".
    QTest::newRow("no shift chosen") << QString() << true << u"60"_s << false << u"请您选择班次"_s << u"ComboBox1"_s;
    QTest::newRow("empty limit") << u"晚班"_s << true << u""_s << false << u"迟到时限必须是不小于0的整数！"_s
                                 << u"Edit1"_s;
    // A number this large is refused with the same message as an empty limit, and the focus goes
    // to the limit.
    QTest::newRow("limit out of range") << u"晚班"_s << true << u"99999999999"_s << false
                                        << u"迟到时限必须是不小于0的整数！"_s << u"Edit1"_s;
    // With times false the entries stay blank; the focus goes to the first time.
    QTest::newRow("empty times") << u"晚班"_s << false << u"60"_s << false << u"请您填写上下班时间！"_s
                                 << u"dxTimeEdit1"_s;
    // The shift is chosen from the list read at show, and the table is emptied after that, so the
    // box still offers it while nothing is stored; the window points to the shifts tab.
    QTest::newRow("no shifts stored") << u"晚班"_s << true << u"60"_s << true << u"请您先在“班次设置”中添加班次！"_s
                                      << u"ComboBox1"_s;
}

void TestAttendanceWindows::ruleSaveRefused()
{
    QFETCH(QString, shift);
    QFETCH(bool, times);
    QFETCH(QString, limit);
    QFETCH(bool, noShiftsStored);
    QFETCH(QString, text);
    QFETCH(QString, focus);
    Tinicheckworkdlg w(services());
    // Shown and waited for, so that focusWidget reports the field the refusal focused.
    WindowTesting::showAndWait(&w);
    if (!shift.isEmpty())
        choose(w.ComboBox1, shift);
    if (times) {
        w.dxTimeEdit1->setTime(QTime(16, 0));
        w.dxTimeEdit2->setTime(QTime(23, 0));
    }
    w.Edit1->setText(limit);
    // Emptied after the choice, so the box still holds the shift when saving.
    if (noShiftsStored)
        db().exec(u"delete from 班次设置"_s);
    // Taken after the deletion, so the comparison shows only that the refusal wrote no rule.
    const QStringList before = TestData::tableSnapshot(db(), {u"考勤设置"_s});
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{text});
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Warning);
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QCOMPARE(TestData::tableSnapshot(db(), {u"考勤设置"_s}), before);
}

void TestAttendanceWindows::shiftsAddedAndDeleted()
{
    Tinicheckworkdlg w(services());
    WindowTesting::showAndWait(&w);
    w.PageControl1->setCurrentIndex(1);
    // An empty name is refused and the focus goes to the name's entry.
    QTest::mouseClick(w.ToolButton1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"请您填写班次！"_s});
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.Edit2));
    m_prompter.clear();

    // The spaces around the name are dropped, the entry is cleared, and the shift is stored as the
    // third one.
    w.Edit2->setText(u" 中班 "_s);
    QTest::mouseClick(w.ToolButton1, Qt::LeftButton);
    QVERIFY(m_prompter.messages().isEmpty());
    QVERIFY(w.Edit2->text().isEmpty());
    QCOMPARE(AttendanceRules(db()).shifts(), (QStringList{u"早班"_s, u"晚班"_s, u"中班"_s}));
    QCOMPARE(w.DBGrid1->rowCount(), 3);
    // The choice of the first tab offers it at once and shows the first shift, whose rule is not read yet.
    QCOMPARE(itemsOf(w.ComboBox1), (QStringList{u"早班"_s, u"晚班"_s, u"中班"_s}));
    QCOMPARE(w.ComboBox1->currentText(), u"早班"_s);
    // The box shows the first shift, but its rule is not loaded, so the time entries stay blank.
    QVERIFY(!Tinicheckworkdlg::timeOf(w.dxTimeEdit1).isValid());

    // Deleted at once without a question; its rule stays, the choice is not refilled.
    w.DBGrid1->moveTo(0);
    QTest::mouseClick(w.ToolButton2, Qt::LeftButton);
    QVERIFY(m_prompter.messages().isEmpty());
    QCOMPARE(AttendanceRules(db()).shifts(), (QStringList{u"晚班"_s, u"中班"_s}));
    QVERIFY(AttendanceRules(db()).rule(u"早班"_s));
    // The shift box still offers three shifts, though only two are stored.
    QCOMPARE(w.ComboBox1->count(), 3);
    QCOMPARE(w.DBGrid1->rowCount(), 2);
    // Two more deletions empty the grid; a fourth finds nothing and says so.
    QTest::mouseClick(w.ToolButton2, Qt::LeftButton);
    QTest::mouseClick(w.ToolButton2, Qt::LeftButton);
    QCOMPARE(w.DBGrid1->rowCount(), 0);
    QTest::mouseClick(w.ToolButton2, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"没有可以删除的数据！"_s});

    // "取消" shows what is stored, also what another workstation added.
    db().exec(u"insert into 班次设置 (班次) values ('夜班')"_s);
    // "取消" rereads the table: only the shift added from outside is left, one row.
    QTest::mouseClick(w.ToolButton3, Qt::LeftButton);
    QCOMPARE(w.DBGrid1->rowCount(), 1);
    QTest::mouseClick(w.ToolButton4, Qt::LeftButton);
    QVERIFY(!w.isVisible());
}

// ---- The list ------------------------------------------------------------------------------------

void TestAttendanceWindows::listWindow()
{
    addMonth();
    Tworklistdlg w(m_win->context());
    QCOMPARE(w.objectName(), u"worklistdlg"_s);
    QCOMPARE(w.windowTitle(), u"考勤管理"_s);
    QVERIFY(w.isModal());
    // The list opens maximized; later the test restores it to a known size to check the layout.
    QVERIFY(w.windowState() & Qt::WindowMaximized);
    const std::pair<QString, QString> buttons[]
        = {{u"ToolButton2"_s, u"考勤统计"_s}, {u"ToolButton3"_s, u"请假"_s}, {u"ToolButton1"_s, u"删除"_s},
           {u"ToolButton5"_s, u"查找"_s},     {u"ToolButton6"_s, u"全部"_s}, {u"ToolButton8"_s, u"Excel"_s},
           {u"ToolButton9"_s, u"打印"_s},     {u"ToolButton11"_s, u"退出"_s}};
    for (const auto &[name, caption] : buttons) {
        QToolButton *b = w.command(name);
        QVERIFY2(b, qPrintable(name));
        QCOMPARE(b->text(), caption);
    }
    QToolButton *print = w.command(u"ToolButton9"_s);
    QCOMPARE(print->menu(), w.PopupMenu1);
    QCOMPARE(print->popupMode(), QToolButton::InstantPopup);
    QCOMPARE(w.N1->text(), u"考勤明细"_s);
    QCOMPARE(w.N2->text(), u"考勤统计"_s);

    // The rows by day, with the check columns for the flags.
    QCOMPARE(w.grid()->objectName(), u"dxDBGrid1"_s);
    // All 25 rows of addMonth are listed as soon as the window is built, before any search.
    QCOMPARE(w.rowCount(), 25);
    QCOMPARE(w.model()->value(0, u"当班日期"_s).toDate(), QDate(2024, 3, 1));
    QCOMPARE(w.model()->value(11, u"员工编号"_s).toString(), u"0002"_s); // 11 March: 李强 after 王芳
    QStringList shown;
    // Headers are taken in the order they show, through logicalIndex, and columns the grid hides
    // are skipped, so the expected list also proves every other column is hidden.
    for (int s = 0; s < w.model()->columnCount(); ++s) {
        const int logical = w.grid()->horizontalHeader()->logicalIndex(s);
        if (!w.grid()->isColumnHidden(logical))
            shown << w.model()->headerData(logical, Qt::Horizontal).toString();
    }
    QCOMPARE(shown,
             (QStringList{u"当班日期"_s, u"员工编号"_s, u"姓名"_s, u"性别"_s, u"上班时间"_s, u"下班时间"_s, u"正常"_s,
                          u"迟到"_s, u"早退"_s, u"旷工"_s, u"请假"_s, u"班次"_s}));
    // Flags show as check states: row 11 (employee 0002 on 11 March) is late and not absent.
    const QModelIndex late = w.model()->index(11, w.model()->fieldIndex(u"迟到"_s));
    QCOMPARE(late.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(w.model()->index(11, w.model()->fieldIndex(u"旷工"_s)).data(Qt::CheckStateRole).toInt(),
             int(Qt::Unchecked));

    // The counts' grid below, with its columns; each grid takes half of the height.
    QStringList headings;
    for (int c = 0; c < w.ADOQuery2->columnCount(); ++c)
        headings << w.ADOQuery2->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headings,
             (QStringList{u"员工编号"_s, u"姓名"_s, u"正常当班"_s, u"迟到次数"_s, u"早退次数"_s, u"旷工次数"_s,
                          u"请假次数"_s}));
    // The counts' grid stays empty until "考勤统计" is clicked.
    QCOMPARE(w.dxDBGrid2->rowCount(), 0);
    // Restored from maximized to 900 by 600, so the two grids' heights can be compared.
    w.setWindowState(Qt::WindowNoState);
    w.resize(900, 600);
    WindowTesting::showAndWait(&w);
    // The list and the counts' grid take half of the height each, within two pixels, and span the
    // width less 20.
    QVERIFY2(std::abs(w.grid()->height() - w.dxDBGrid2->height()) <= 2,
             qPrintable(u"%1 %2"_s.arg(w.grid()->height()).arg(w.dxDBGrid2->height())));
    QVERIFY(std::abs(w.grid()->width() - (w.width() - 20)) <= 2);
    QCOMPARE(w.dxDBGrid2->width(), w.grid()->width());
}

void TestAttendanceWindows::countShowsTheWindowsOwnFigures()
{
    addMonth();
    // A row of 1 April for employee 0003, outside the statement below, so the count must ignore
    // it.
    addRow(u"0003"_s, QDate(2024, 4, 1), u"正常"_s);
    Tworklistdlg w(m_win->context());
    // The listed rows are March's alone: the row of 1 April is outside the period.
    w.showStatement(u"select * from 考勤表 where 当班日期 <= ? order by 当班日期, ID"_s, {QDate(2024, 3, 31)});
    QTest::mouseClick(w.command(u"ToolButton2"_s), Qt::LeftButton);
    QVERIFY(m_prompter.messages().isEmpty());
    // The period runs from the first listed day to the last: 1 March to 27 March, the leave's day,
    // not the month's end.
    QCOMPARE(w.PeriodStart, QDate(2024, 3, 1));
    QCOMPARE(w.PeriodEnd, QDate(2024, 3, 27));
    // Employee 0002 has one row, late and left early, so its figures are 0 1 1 0 0.
    const QStringList expected{u"0001 王芳 20 2 0 1 1"_s, u"0002 李强 0 1 1 0 0"_s};
    QCOMPARE(countRows(w), expected);
    QCOMPARE(
        TestData::querySnapshot(db(),
                                {u"select 员工编号, 正常当班, 迟到次数, 早退次数, 旷工次数, 请假次数 from 考勤统计 "
                                 u"order by 员工编号"_s}),
        (QStringList{u"0001|20|2|0|1|1"_s, u"0002|0|1|1|0|0"_s, u"--"_s}));

    // Another workstation counts its own list into the shared table: this window keeps its figures,
    // in the grid and in the report.
    db().exec(u"delete from 考勤统计"_s);
    db().exec(u"insert into 考勤统计 (员工编号, 姓名, 正常当班) values ('0003', '赵敏', 1)"_s);
    // The shared table was rewritten as if by another workstation, but the grid keeps this
    // window's figures.
    QCOMPARE(countRows(w), expected);
    QStringList printed;
    w.setReportViewer([&](ReportDocument &doc) {
        for (const QSqlRecord &r : doc.rows())
            printed << doc.cells(r).join(u' ');
    });
    w.N2->trigger();
    QCOMPARE(printed, expected);

    // "全部" lists every row again and empties the counts.
    QTest::mouseClick(w.command(u"ToolButton6"_s), Qt::LeftButton);
    // 26 rows, now with the row of 1 April, and no counts shown.
    QCOMPARE(w.rowCount(), 26);
    QCOMPARE(w.dxDBGrid2->rowCount(), 0);
}

void TestAttendanceWindows::countFailureShowsNoFigures_data()
{
    // Each statement of a count, as it starts; the server's refill also relaxes its commit.
    QTest::addColumn<QString>("statement");
    // Each pattern is anchored at the start of a statement; the alternatives cover the SQLite and
    // the server forms of each transaction's begin.
    QTest::newRow("the reading's begin") << u"BEGIN (DEFERRED|ISOLATION LEVEL REPEATABLE READ)"_s;
    QTest::newRow("the reading") << u"select 员工编号"_s;
    QTest::newRow("the refill's begin") << u"BEGIN (IMMEDIATE|ISOLATION LEVEL SERIALIZABLE)"_s;
    QTest::newRow("the refill's commit setting") << u"SET LOCAL synchronous_commit"_s;
    QTest::newRow("the emptying") << u"delete from 考勤统计"_s;
    QTest::newRow("the insert") << u"insert into 考勤统计"_s;
    QTest::newRow("the commit") << u"COMMIT"_s;
}

void TestAttendanceWindows::countFailureShowsNoFigures()
{
    QFETCH(QString, statement);
    // Anchored so that only a statement starting with the name matches.
    const QRegularExpression named(u"^"_s + statement);
    addMonth();
    db().exec(u"insert into 考勤统计 (员工编号, 姓名, 正常当班) values ('0003', '赵敏', 1)"_s);
    Tworklistdlg w(m_win->context());
    bool printed = false;
    w.setReportViewer([&](ReportDocument &) { printed = true; });
    // The observer records the text of every statement the windows run on this connection.
    Database &connection = m_win->context().ADOConnection1();
    QStringList texts;
    connection.setStatementObserver([&](const QString &sql) { texts << sql; });
    // A first, successful count finds where the named statement stands among the count's
    // statements.
    QTest::mouseClick(w.command(u"ToolButton2"_s), Qt::LeftButton);
    QCOMPARE(countRows(w), (QStringList{u"0001 王芳 20 2 0 1 1"_s, u"0002 李强 0 1 1 0 0"_s}));
    const auto found
        = std::find_if(texts.cbegin(), texts.cend(), [&](const QString &sql) { return named.match(sql).hasMatch(); });
    const qsizetype at = found == texts.cend() ? -1 : found - texts.cbegin();
    // The SET LOCAL statement runs only on the server, so under SQLite it is never seen and the
    // row is skipped.
    if (at < 0 && statement.startsWith(u"SET LOCAL"_s) && db().engine() == Engine::SQLite)
        QSKIP("the server's statement");
    QVERIFY2(at >= 0, qPrintable(texts.join(u'\n')));
    // Taken after the good count, so it holds that count's figures, which the failing count must
    // leave as they are.
    const QStringList before = TestData::tableSnapshot(db(), {u"考勤统计"_s});

    m_prompter.clear();
    texts.clear();
    // The texts were cleared, so the second count runs the same statements and fails at the named
    // one, at+1 counted from one; zero turns the failure off.
    connection.failAtStatement(at + 1);
    QTest::mouseClick(w.command(u"ToolButton2"_s), Qt::LeftButton);
    connection.failAtStatement(0);
    connection.setStatementObserver({});
    // The count failed at the statement named, and said so.
    QCOMPARE(texts.size(), at + 1);
    QVERIFY2(named.match(texts.back()).hasMatch(), qPrintable(texts.back()));
    QCOMPARE(m_prompter.texts(), QStringList{u"数据库操作失败：连接中断。"_s});
    QCOMPARE(m_prompter.messages().front().caption, u"错误"_s);
    // No figures at all rather than zeros or the last count's, none to print, and the shared table as it was.
    QCOMPARE(countRows(w), QStringList());
    // Neither the grid nor the window's counts keep the good figures of the first count.
    QVERIFY(w.counts().empty());
    m_prompter.clear();
    w.N2->trigger();
    QCOMPARE(m_prompter.texts(), QStringList{u"数据为空,没有可以打印的项目!"_s});
    QVERIFY(!printed);
    QCOMPARE(TestData::tableSnapshot(db(), {u"考勤统计"_s}), before);
    // The next count goes through.
    QTest::mouseClick(w.command(u"ToolButton2"_s), Qt::LeftButton);
    QCOMPARE(countRows(w), (QStringList{u"0001 王芳 20 2 0 1 1"_s, u"0002 李强 0 1 1 0 0"_s}));
}

void TestAttendanceWindows::finderSearches()
{
    addMonth();
    Tworklistdlg w(m_win->context());
    // Counted first, so the search can be seen to clear the counts.
    QTest::mouseClick(w.command(u"ToolButton2"_s), Qt::LeftButton);
    QCOMPARE(w.dxDBGrid2->rowCount(), 2);
    bool seen = false;
    // The handler must be set before the click, since the click opens the finder modally and
    // blocks until it closes; seen tells that the handler ran.
    onModal(
        this,
        [&](QWidget *d) {
            auto *f = qobject_cast<Tworklistfinddlg *>(d);
            QVERIFY(f);
            QCOMPARE(f->windowTitle(), u"考勤明细查询"_s);
            QCOMPARE(f->GroupBox1->title(), u"查询条件"_s);
            QCOMPARE(itemsOf(child<QComboBox>(f, u"ComboBox2"_s)), (QStringList{u"早班"_s, u"晚班"_s}));
            QCOMPARE(itemsOf(child<QComboBox>(f, u"ComboBox1"_s)),
                     (QStringList{u"正常"_s, u"迟到"_s, u"早退"_s, u"旷工"_s, u"请假"_s}));
            QCOMPARE(child<QPushButton>(f, u"BitBtn1"_s)->text(), u"清空条件"_s);
            QCOMPARE(child<QPushButton>(f, u"BitBtn2"_s)->text(), u"查询"_s);
            QVERIFY(child<QPushButton>(f, u"BitBtn2"_s)->isDefault());
            QCOMPARE(child<QPushButton>(f, u"BitBtn3"_s)->text(), u"取消"_s);
            // Index 3 is 旷工 in the status box's order checked above.
            child<QComboBox>(f, u"ComboBox1"_s)->setCurrentIndex(3); // 旷工
            QTest::mouseClick(child<QPushButton>(f, u"BitBtn2"_s), Qt::LeftButton);
        },
        &seen);
    QTest::mouseClick(w.command(u"ToolButton5"_s), Qt::LeftButton);
    QVERIFY(seen);
    QVERIFY(m_prompter.messages().isEmpty());
    // Only the absent row, and the counts of the earlier list are gone.
    QCOMPARE(w.rowCount(), 1);
    QCOMPARE(w.model()->value(0, u"当班日期"_s).toDate(), QDate(2024, 3, 25));
    QCOMPARE(w.dxDBGrid2->rowCount(), 0);
    // Counted now: the period is that single day.
    QTest::mouseClick(w.command(u"ToolButton2"_s), Qt::LeftButton);
    QCOMPARE(countRows(w), QStringList{u"0001 王芳 0 0 0 1 0"_s});
}

void TestAttendanceWindows::finderRefusesAndStaysOpen_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::newRow("no condition") << QString() << QString() << u"请您输入查询条件！"_s;
    // Text typed into the status box that matches no item counts as no condition at all.
    QTest::newRow("status text of no item") << u"ComboBox1"_s << u"病假"_s << u"请您输入查询条件！"_s;
    // A name part that no row has: the search runs but finds nothing.
    QTest::newRow("nothing found") << u"Edit2"_s << u"张"_s << u"库中不存在符合查询条件的信息！"_s;
}

void TestAttendanceWindows::finderRefusesAndStaysOpen()
{
    QFETCH(QString, entry);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    addMonth();
    Tworklistdlg w(m_win->context());
    // Built directly and shown without exec, so the test can click in it without onModal.
    Tworklistfinddlg f(w);
    f.show();
    // entry names either a combo box or a line edit; with no name nothing is typed.
    if (auto *combo = f.findChild<QComboBox *>(entry))
        combo->setEditText(typed);
    else if (auto *edit = f.findChild<QLineEdit *>(entry))
        edit->setText(typed);
    QTest::mouseClick(child<QPushButton>(&f, u"BitBtn2"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{text});
    QCOMPARE(m_prompter.messages().front().caption, u"提示"_s);
    // A refused or empty search leaves the finder open for another try.
    QVERIFY(f.isVisible());
    QCOMPARE(w.rowCount(), 0);
}

void TestAttendanceWindows::finderClearsItsFields()
{
    Tworklistdlg w(m_win->context());
    Tworklistfinddlg f(w);
    f.show();
    child<QLineEdit>(&f, u"Edit1"_s)->setText(u"0001"_s);
    child<QLineEdit>(&f, u"Edit2"_s)->setText(u"王"_s);
    child<QComboBox>(&f, u"ComboBox2"_s)->setCurrentIndex(0);
    child<QComboBox>(&f, u"ComboBox1"_s)->setCurrentIndex(1);
    child<QDateEdit>(&f, u"dxDateEdit1"_s)->setDate(QDate(2024, 3, 1));
    child<QDateEdit>(&f, u"dxDateEdit2"_s)->setDate(QDate(2024, 3, 31));
    // Every field is filled, so the filter is not empty before the clearing.
    QVERIFY(!f.filter().isEmpty());
    // "清空条件" empties each field, including the date entries, whose text goes blank.
    QTest::mouseClick(child<QPushButton>(&f, u"BitBtn1"_s), Qt::LeftButton);
    QVERIFY(f.filter().isEmpty());
    QVERIFY(child<QLineEdit>(&f, u"Edit1"_s)->text().isEmpty());
    QVERIFY(child<QComboBox>(&f, u"ComboBox1"_s)->currentText().isEmpty());
    QVERIFY(child<QComboBox>(&f, u"ComboBox2"_s)->currentText().isEmpty());
    QVERIFY(child<QDateEdit>(&f, u"dxDateEdit2"_s)->text().trimmed().isEmpty());
    QTest::mouseClick(child<QPushButton>(&f, u"BitBtn3"_s), Qt::LeftButton);
    QVERIFY(!f.isVisible());
}

void TestAttendanceWindows::leaveFromTheList()
{
    addMonth();
    Tworklistdlg w(m_win->context());
    // Counted first, so it shows that the new leave clears the counts.
    QTest::mouseClick(w.command(u"ToolButton2"_s), Qt::LeftButton);
    QCOMPARE(w.dxDBGrid2->rowCount(), 2);
    // The list's current row is set to 3 to check the new leave keeps it there.
    w.grid()->moveTo(3);
    bool seen = false;
    onModal(
        this,
        [&](QWidget *d) {
            auto *l = qobject_cast<Tleavedlg *>(d);
            QVERIFY(l);
            QCOMPARE(l->windowTitle(), u"请假"_s);
            // The dialog opens with the focus on the shift box.
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(l->ComboBox1));
            QCOMPARE(itemsOf(l->ComboBox1), (QStringList{u"早班"_s, u"晚班"_s}));
            QCOMPARE(l->BitBtn1->text(), u"确定"_s);
            QCOMPARE(l->BitBtn2->text(), u"取消"_s);
            // Every employee, showing only number, name and sex.
            QCOMPARE(l->dxDBGrid1->rowCount(), 3);
            QStringList shown;
            for (int c = 0; c < l->ADOQuery1->columnCount(); ++c)
                if (!l->dxDBGrid1->isColumnHidden(c))
                    shown << l->ADOQuery1->headerData(c, Qt::Horizontal).toString();
            QCOMPARE(shown, (QStringList{u"编号"_s, u"姓名"_s, u"性别"_s}));
            // The third employee, 0003, who had no rows before.
            l->dxDBGrid1->moveTo(2);
            choose(l->ComboBox1, u"晚班"_s);
            l->dxDateEdit1->setDate(QDate(2024, 3, 21));
            QTest::mouseClick(l->BitBtn1, Qt::LeftButton);
        },
        &seen);
    QTest::mouseClick(w.command(u"ToolButton3"_s), Qt::LeftButton);
    QVERIFY(seen);
    QVERIFY(m_prompter.messages().isEmpty());
    // The leave carries the employee's name and sex from the employee table, and the chosen day
    // and shift.
    const auto leave = db().rows(u"select 员工编号, 姓名, 性别, 当班日期, 班次 from 考勤表 where 员工编号 = '0003'"_s);
    QCOMPARE(leave.size(), size_t(1));
    QCOMPARE(leave.front().value(1).toString(), u"赵敏"_s);
    QCOMPARE(leave.front().value(3).toDate(), QDate(2024, 3, 21));
    QCOMPARE(leave.front().value(4).toString(), u"晚班"_s);
    // The list shows it at once, where it was, and the counts no longer match it.
    QCOMPARE(w.rowCount(), 26);
    QCOMPARE(w.currentRow(), 3);
    QCOMPARE(w.dxDBGrid2->rowCount(), 0);
}

void TestAttendanceWindows::leaveRefused_data()
{
    QTest::addColumn<QString>("shift");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("focus");
    QTest::newRow("no shift") << QString() << QDate(2024, 3, 1) << u"请您选择班次！"_s << u"ComboBox1"_s;
    // The shift is checked before the date, so with both missing the shift's message shows.
    QTest::newRow("no shift, no date") << QString() << QDate() << u"请您选择班次！"_s << u"ComboBox1"_s;
    QTest::newRow("no date") << u"早班"_s << QDate() << u"请您选择请假日期！"_s << u"dxDateEdit1"_s;
}

void TestAttendanceWindows::leaveRefused()
{
    QFETCH(QString, shift);
    QFETCH(QDate, date);
    QFETCH(QString, text);
    QFETCH(QString, focus);
    Tworklistdlg w(m_win->context());
    Tleavedlg l(w);
    // Shown and waited for, so that the focus check sees the real focus.
    WindowTesting::showAndWait(&l);
    if (!shift.isEmpty())
        choose(l.ComboBox1, shift);
    if (date.isValid())
        l.dxDateEdit1->setDate(date);
    QTest::mouseClick(l.BitBtn1, Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{text});
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Warning);
    QVERIFY(QApplication::focusWidget());
    QWidget *focused = QApplication::focusWidget();
    // A date entry focuses its line edit.
    QVERIFY2(focused->objectName() == focus || focused->parentWidget()->objectName() == focus,
             qPrintable(focused->objectName()));
    QVERIFY(l.isVisible());
    // A refusal writes no row and leaves the dialog open.
    QCOMPARE(rowsOf(u"考勤表"_s), 0);
}

void TestAttendanceWindows::leaveTakesATypedDate()
{
    Tworklistdlg w(m_win->context());
    Tleavedlg l(w);
    WindowTesting::showAndWait(&l);
    // Row 1 of the employees is 0002, whose leave the test reads back.
    l.dxDBGrid1->moveTo(1);
    choose(l.ComboBox1, u"早班"_s);
    // The empty date's calendar opens at the program's today.
    QCalendarWidget *calendar = WindowTesting::openCalendar(l.dxDateEdit1);
    QVERIFY(calendar);
    QCOMPARE(calendar->selectedDate(), QDate(2024, 4, 2));
    QCOMPARE(calendar->monthShown(), 4);
    // Escape closes the calendar without a pick, so the date stays empty until typed.
    QTest::keyClick(calendar->findChild<QTableView *>(), Qt::Key_Escape);
    // Typed through the entry's editor rather than set, so a typed date must be accepted too.
    WindowTesting::typeDate(l.dxDateEdit1, u"2024-03-21"_s);
    QTest::mouseClick(l.BitBtn1, Qt::LeftButton);
    QVERIFY(m_prompter.messages().isEmpty());
    const auto leave = db().rows(u"select 员工编号, 当班日期, 班次 from 考勤表"_s);
    QCOMPARE(leave.size(), size_t(1));
    QCOMPARE(leave.front().value(0).toString(), u"0002"_s);
    QCOMPARE(leave.front().value(1).toDate(), QDate(2024, 3, 21));
    QCOMPARE(leave.front().value(2).toString(), u"早班"_s);
}

void TestAttendanceWindows::deleteAsksFirst_data()
{
    QTest::addColumn<Prompter::Button>("answer");
    QTest::addColumn<int>("left");
    // 25 rows: No keeps them all, Yes leaves 24.
    QTest::newRow("no") << Prompter::No << 25;
    QTest::newRow("yes") << Prompter::Yes << 24;
}

void TestAttendanceWindows::deleteAsksFirst()
{
    QFETCH(Prompter::Button, answer);
    QFETCH(int, left);
    addMonth();
    Tworklistdlg w(m_win->context());
    // Counted first, so the effect of the answer on the counts shows.
    QTest::mouseClick(w.command(u"ToolButton2"_s), Qt::LeftButton);
    // Row 11 is employee 0002's row of 11 March; its ID is read before the deletion.
    w.grid()->moveTo(11);
    const qint64 id = w.currentValue(u"ID"_s).toLongLong();
    // The answer is scripted before the click, because the question is modal.
    m_prompter.answer(answer);
    QTest::mouseClick(w.command(u"ToolButton1"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"您确信要删除此数据！"_s});
    const Prompter::Message &q = m_prompter.messages().front();
    QCOMPARE(q.icon, Prompter::Icon::Question);
    QCOMPARE(q.buttons, Prompter::Yes | Prompter::No);
    // Yes and No are offered, with No as the default button.
    QCOMPARE(q.defaultButton, Prompter::No);
    QCOMPARE(rowsOf(u"考勤表"_s), left);
    QCOMPARE(w.rowCount(), left);
    QCOMPARE(db().scalar(u"select count(*) from 考勤表 where ID = ?"_s, {id}).toInt(), answer == Prompter::Yes ? 0 : 1);
    // A deletion empties the counts; keeping the row keeps them.
    QCOMPARE(w.dxDBGrid2->rowCount(), answer == Prompter::Yes ? 0 : 2);
    if (answer == Prompter::Yes)
        QCOMPARE(w.currentRow(), 11);
}

void TestAttendanceWindows::deleteOfARowGoneMeanwhile()
{
    const qint64 id = addRow(u"0001"_s, QDate(2024, 3, 1), u"正常"_s);
    addRow(u"0002"_s, QDate(2024, 3, 2), u"正常"_s);
    Tworklistdlg w(m_win->context());
    QCOMPARE(w.rowCount(), 2);
    // The row goes behind the window's back; the list still shows it.
    db().exec(u"delete from 考勤表 where ID = ?"_s, {id});
    m_prompter.answer(Prompter::Yes);
    QTest::mouseClick(w.command(u"ToolButton1"_s), Qt::LeftButton);
    // The question is asked, then the window reports the row gone and refreshes to the one left.
    QCOMPARE(m_prompter.texts(), (QStringList{u"您确信要删除此数据！"_s, u"该考勤记录已被其他工作站删除！"_s}));
    QCOMPARE(w.rowCount(), 1);
    QCOMPARE(rowsOf(u"考勤表"_s), 1);
}

void TestAttendanceWindows::deleteOnEmptyList()
{
    Tworklistdlg w(m_win->context());
    QTest::mouseClick(w.command(u"ToolButton1"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"没有可以删除的数据！"_s});
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Warning);
    // Counting an empty list does nothing at all.
    m_prompter.clear();
    // A row in the shared table shows that counting an empty list leaves it as it was.
    db().exec(u"insert into 考勤统计 (员工编号, 姓名, 正常当班) values ('0003', '赵敏', 1)"_s);
    QTest::mouseClick(w.command(u"ToolButton2"_s), Qt::LeftButton);
    QVERIFY(m_prompter.messages().isEmpty());
    QCOMPARE(rowsOf(u"考勤统计"_s), 1);
    QCOMPARE(w.dxDBGrid2->rowCount(), 0);
}

void TestAttendanceWindows::printOnEmptyList_data()
{
    QTest::addColumn<QString>("item");
    QTest::newRow("detail") << u"N1"_s;
    QTest::newRow("counts") << u"N2"_s;
}

void TestAttendanceWindows::printOnEmptyList()
{
    QFETCH(QString, item);
    Tworklistdlg w(m_win->context());
    bool shown = false;
    w.setReportViewer([&](ReportDocument &) { shown = true; });
    // The action is found by its object name, N1 for the detail and N2 for the counts.
    w.findChild<QAction *>(item)->trigger();
    QCOMPARE(m_prompter.texts(), QStringList{u"数据为空,没有可以打印的项目!"_s});
    QVERIFY(!shown);
}

void TestAttendanceWindows::detailReport()
{
    addMonth();
    Tworklistdlg w(m_win->context());
    QString title, text, footer;
    QStringList headings, header;
    std::vector<QStringList> cells;
    // In the fixture's home folder, so each test writes its own file.
    QString pdf = m_win->home().path() + u"/考勤明细.pdf"_s;
    bool saved = false;
    // The viewer receives the document instead of a preview, and this one reads it out and saves
    // it as PDF.
    w.setReportViewer([&](ReportDocument &doc) {
        title = doc.definition().title;
        header = doc.definition().headerLines;
        for (const ReportColumn &c : doc.definition().columns)
            headings << c.caption;
        for (const QSqlRecord &r : doc.rows())
            cells.push_back(doc.cells(r));
        footer = doc.footerText(1);
        text = doc.toPlainText();
        saved = doc.savePdf(pdf);
    });
    w.N1->trigger();
    QVERIFY(m_prompter.messages().isEmpty());
    QCOMPARE(title, u"考勤明细"_s);
    // The print date comes from m_clock, not from the real day.
    QCOMPARE(header, QStringList{u"打印日期：2024-04-02"_s});
    QCOMPARE(headings,
             (QStringList{u"员工编号"_s, u"姓名"_s, u"性别"_s, u"当班日期"_s, u"上班时间"_s, u"下班时间"_s, u"正常"_s,
                          u"迟到"_s, u"早退"_s, u"旷工"_s, u"请假"_s, u"班次"_s}));
    QCOMPARE(cells.size(), size_t(25));
    // 11 March: 李强 late and gone early; a flag that is set shows "√", the others nothing.
    QCOMPARE(cells[11],
             (QStringList{u"0002"_s, u"李强"_s, u"女"_s, u"2024-03-11"_s, u"08:00:00"_s, u"17:00:00"_s, QString(),
                          u"√"_s, u"√"_s, QString(), QString(), u"早班"_s}));
    QCOMPARE(footer, u"第1页"_s);
    QVERIFY(text.contains(u"打印日期：2024-04-02"_s));
    // The PDF read back: its title, landscape A4 pages, as many as 25 rows take.
    QVERIFY(saved);
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    static const QRegularExpression pageObject(u"/Type\\s*/Page[^s]"_s);
    QVERIFY(QString::fromLatin1(bytes).count(pageObject) >= 1);
    // A MediaBox 842 points wide is A4 in landscape; the count report checks 595, A4 upright.
    QVERIFY2(bytes.contains("/MediaBox [0 0 842"), bytes.left(2000).constData());
}

void TestAttendanceWindows::countReport()
{
    addMonth();
    Tworklistdlg w(m_win->context());
    // Counted first: the count report prints only counts that are shown.
    QTest::mouseClick(w.command(u"ToolButton2"_s), Qt::LeftButton);
    QString title, pdf = m_win->home().path() + u"/考勤统计.pdf"_s;
    QStringList headings, header;
    std::vector<QStringList> cells;
    bool saved = false;
    w.setReportViewer([&](ReportDocument &doc) {
        title = doc.definition().title;
        header = doc.definition().headerLines;
        for (const ReportColumn &c : doc.definition().columns)
            headings << c.caption;
        for (const QSqlRecord &r : doc.rows())
            cells.push_back(doc.cells(r));
        // The footer for a page is "第" with the page number and "页", here page 3.
        QCOMPARE(doc.footerText(3), u"第3页"_s);
        saved = doc.savePdf(pdf);
    });
    w.N2->trigger();
    QVERIFY(m_prompter.messages().isEmpty());
    // The title begins with the count's period, 1 March to 27 March.
    QCOMPARE(title, u"2024-03-01至2024-03-27考勤统计"_s);
    QCOMPARE(header, QStringList{u"打印日期：2024-04-02"_s});
    QCOMPARE(headings,
             (QStringList{u"员工编号"_s, u"姓名"_s, u"正常当班"_s, u"迟到次数"_s, u"早退次数"_s, u"旷工次数"_s,
                          u"请假次数"_s}));
    QCOMPARE(cells.size(), size_t(2));
    QCOMPARE(cells[0], (QStringList{u"0001"_s, u"王芳"_s, u"20"_s, u"2"_s, u"0"_s, u"1"_s, u"1"_s}));
    QCOMPARE(cells[1], (QStringList{u"0002"_s, u"李强"_s, u"0"_s, u"1"_s, u"1"_s, u"0"_s, u"0"_s}));
    QVERIFY(saved);
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    QVERIFY(bytes.contains("/MediaBox [0 0 595"));
}

void TestAttendanceWindows::countReportPrintsOnlyCountsShown_data()
{
    // What was done after the list was shown, and the title of the report once it is counted again.
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("title");
    const QString month = u"2024-03-01至2024-03-27考勤统计"_s;
    // Each step but "none" counts first, then does something after which no counts may be shown,
    // and the title is what the next count gives.
    QTest::newRow("nothing counted yet") << u"none"_s << month;
    QTest::newRow("counted, then 全部") << u"全部"_s << month;
    QTest::newRow("counted, then 请假") << u"请假"_s << month;
    // After the finder only the absent row of 25 March is listed, so the period is that single
    // day.
    QTest::newRow("counted, then the finder") << u"查找"_s << u"2024-03-25至2024-03-25考勤统计"_s;
    QTest::newRow("counted, then 删除") << u"删除"_s << month;
    QTest::newRow("a count that failed") << u"failed"_s << month;
}

void TestAttendanceWindows::countReportPrintsOnlyCountsShown()
{
    QFETCH(QString, step);
    QFETCH(QString, title);
    addMonth();
    Tworklistdlg w(m_win->context());
    QStringList printed;
    w.setReportViewer([&](ReportDocument &doc) {
        printed << doc.definition().title;
        for (const QSqlRecord &r : doc.rows())
            printed << doc.cells(r).join(u' ');
    });
    if (step != u"none"_s) {
        QTest::mouseClick(w.command(u"ToolButton2"_s), Qt::LeftButton);
        QCOMPARE(w.dxDBGrid2->rowCount(), 2);
    }
    if (step == u"全部"_s) {
        QTest::mouseClick(w.command(u"ToolButton6"_s), Qt::LeftButton);
    } else if (step == u"请假"_s) {
        onModal(this, [&](QWidget *d) {
            auto *l = qobject_cast<Tleavedlg *>(d);
            QVERIFY(l);
            choose(l->ComboBox1, u"晚班"_s);
            l->dxDateEdit1->setDate(QDate(2024, 3, 21));
            QTest::mouseClick(l->BitBtn1, Qt::LeftButton);
        });
        QTest::mouseClick(w.command(u"ToolButton3"_s), Qt::LeftButton);
    } else if (step == u"查找"_s) {
        onModal(this, [&](QWidget *d) {
            auto *f = qobject_cast<Tworklistfinddlg *>(d);
            QVERIFY(f);
            child<QComboBox>(f, u"ComboBox1"_s)->setCurrentIndex(3); // 旷工
            QTest::mouseClick(child<QPushButton>(f, u"BitBtn2"_s), Qt::LeftButton);
        });
        QTest::mouseClick(w.command(u"ToolButton5"_s), Qt::LeftButton);
    } else if (step == u"删除"_s) {
        w.grid()->moveTo(11);
        m_prompter.answer(Prompter::Yes);
        QTest::mouseClick(w.command(u"ToolButton1"_s), Qt::LeftButton);
    } else if (step == u"failed"_s) {
        // The count's second statement fails, so the count ends with no figures.
        m_win->context().ADOConnection1().failAtStatement(2);
        QTest::mouseClick(w.command(u"ToolButton2"_s), Qt::LeftButton);
        m_win->context().ADOConnection1().failAtStatement(0);
    }
    // The list still has rows, so the refusal below comes from the missing counts, not from an
    // empty list.
    QVERIFY(w.rowCount() > 0);
    QCOMPARE(w.dxDBGrid2->rowCount(), 0);
    // No counts shown: nothing to print, as with an empty list.
    m_prompter.clear();
    w.N2->trigger();
    QCOMPARE(m_prompter.texts(), QStringList{u"数据为空,没有可以打印的项目!"_s});
    QCOMPARE(m_prompter.messages().front().icon, Prompter::Icon::Warning);
    QCOMPARE(printed, QStringList());
    // Counted again, the report holds the counts shown under the period they cover.
    m_prompter.clear();
    // A new count shows figures again, and the report holds the title and the same rows as the
    // grid.
    QTest::mouseClick(w.command(u"ToolButton2"_s), Qt::LeftButton);
    w.N2->trigger();
    QCOMPARE(m_prompter.texts(), QStringList());
    QCOMPARE(printed, QStringList{title} + countRows(w));
}

void TestAttendanceWindows::excelExportsTheRows()
{
    addMonth();
    Tworklistdlg w(m_win->context());
    const QString path = m_win->home().path() + u"/考勤.xlsx"_s;
    // The save dialog is answered with this path before the click.
    m_prompter.answerSaveFile(path);
    QTest::mouseClick(w.command(u"ToolButton8"_s), Qt::LeftButton);
    // Once written, the file is asked to be opened, once.
    QCOMPARE(m_desktop.opened, QStringList{path});
    // Text cells show as <t> elements, so a heading, a name, a day as text and a shift must each
    // occur.
    const QString xml = TestData::sheetXml(path);
    for (const QString &part : {u"<t>当班日期</t>"_s, u"<t>李强</t>"_s, u"<t>2024-03-27</t>"_s, u"<t>晚班</t>"_s})
        QVERIFY2(xml.contains(part), qPrintable(part));
}

void TestAttendanceWindows::lookOfTheWindows()
{
    // The macro names the folder the images are written to.
    LUNET_SCREENSHOT_FOLDER(folder);
    addMonth();
    {
        Tinicheckworkdlg w(services());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        choose(w.ComboBox1, u"早班"_s);
        QVERIFY(w.grab().save(folder + u"/inicheckworkdlg.png"_s));
        w.PageControl1->setCurrentIndex(1);
        QVERIFY(w.grab().save(folder + u"/inicheckworkdlg-shifts.png"_s));
    }
    Tworklistdlg list(m_win->context());
    // A fixed size instead of maximized, so the images have known dimensions.
    list.setWindowState(Qt::WindowNoState);
    list.resize(1100, 640);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // Counted first, so the picture shows figures in the lower grid.
    QTest::mouseClick(list.command(u"ToolButton2"_s), Qt::LeftButton);
    QVERIFY(list.grab().save(folder + u"/worklistdlg.png"_s));
    {
        Tworklistfinddlg f(list);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QVERIFY(f.grab().save(folder + u"/worklistfinddlg.png"_s));
    }
    {
        Tleavedlg l(list);
        l.show();
        QVERIFY(QTest::qWaitForWindowExposed(&l));
        QVERIFY(l.grab().save(folder + u"/leavedlg.png"_s));
    }
    // Draws the report's text document on a white 1000 by 700 image at the image's width, without
    // going through a viewer.
    const auto render = [&](ReportDocument doc, const QString &name) {
        QImage page(1000, 700, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        doc.document().setTextWidth(page.width());
        doc.document().drawContents(&painter);
        painter.end();
        QVERIFY(page.save(folder + u"/worklist-report-"_s + name + u".png"_s));
    };
    render(list.detailReport(), u"detail"_s);
    render(list.countReport(), u"counts"_s);
}

LUNET_DB_TEST_MAIN(TestAttendanceWindows)
#include "tst_attendancewindows.moc"
