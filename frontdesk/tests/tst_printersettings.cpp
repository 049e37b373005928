/*
 * Tests the four kitchen printer settings windows: the ticket printer window, the kitchen routing
 * window, the tail spacing window and the page length window. Each test runs on the
 * PrinterWindowTesting fixture. It writes settings text and printer rows, shows a window with
 * show<T>(), and drives the window through its buttons, radio buttons and list ticks. It then
 * checks what appeared on m_prompter, what setting() reads back, which rows Tickets finds in the
 * database, and which jobs reached the recording printer m_rec. init gives each test a started
 * fixture with three dish categories, and tests that need particular settings call open again with
 * them. cleanup closes the windows and removes the device variables that point ports at files.
 */
#include "Chokitchendlg.h"
#include "Devices.h"
#include "Frmlong.h"
#include "Gbk.h"
#include "IniIo.h"
#include "Linecontroldlg.h"
#include "PrinterList.h"
#include "PrinterWindowTesting.h"
#include "Receipt.h"
#include "RecordingPrinter.h"
#include "TempHome.h"
#include "Tickets.h"
#include "WindowFixture.h"
#include "Workstation.h"
#include "Xiadanpossetdlg.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

// The four kitchen printer settings windows: what they show from the settings and the printer rows,
// what they write, the test prints on a file-backed port and on a recording printer, and failures
// that must be shown rather than reported as saved.
class TestPrinterSettings : public QObject, protected PrinterWindowTesting {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test function and before each of its data rows; QVERIFY here fails that
    // test when the windows cannot start.
    void init();
    // Runs after each test and each data row, so port redirections from one row never reach the
    // next.
    void cleanup();

    // QtTest runs each slot that has a matching _data slot once per row that the _data slot adds,
    // fetching columns by name with QFETCH.
    void ticketWindowShows_data();
    void ticketWindowShows();
    void withoutPrintersTheListHoldsTheHint();
    void switchingOutputKind();
    void savingPrintersReplacesThisWorkstationsRows();
    void savingPrintersThatFailsIsShown();
    void savingThePort_data();
    void savingThePort();
    void portTestPrint_data();
    void portTestPrint();
    void portNotReady();
    void printerTestPrint_data();
    void printerTestPrint();
    void printerTestPrintStopsAtAFailure();

    void routingListsTicketPrintersOfEveryWorkstation();
    void choosingShowsTheCategoriesOfEveryRowOfTheName();
    void savingRoutesTheFirstRowOfTheName();
    void routingRefusals_data();
    void routingRefusals();

    void spacingShows_data();
    void spacingShows();
    void spacingSavesTypedLines();
    void spacingRejectsAFraction();
    void spacingNeverSavedFeedsNothing();
    void spacingRefusesMoreThanTheLimit();
    void printSizesReadWithinTheirRange_data();
    void printSizesReadWithinTheirRange();

    void pageLengthTestPrintsHundredLines();
    void pageLengthTestStopsAtAFailure();
    void pageLengthSave_data();
    void pageLengthSave();

    void failedSettingsWriteIsShown_data();
    void failedSettingsWriteIsShown();

    void windowsRender();

private:
    // Starts the windows with the names in Printers as the installed printers and extraSettings as
    // the settings text, then seeds the categories; returns false at the first failure so callers
    // can wrap it in QVERIFY.
    bool open(const QString &extraSettings = QString());
    // Routes the given categories to a printer row by inserting one 打印类别 row per category,
    // bypassing the routing window.
    void route(int printerId, const QStringList &categories);
    // Reads back the categories routed to a printer row, sorted so comparisons do not depend on
    // the order the rows come back in.
    QStringList routed(int printerId);
    // Collects the texts of the checked items in list order, so expected lists must follow the
    // category insertion order.
    static QStringList checkedCategories(const QListWidget &list);
};

// Installed printer names in a fixed order; tests tick list rows and compare jobs by position in
// this list, so reordering it changes what every test expects.
const QStringList Printers = {u"厨房热菜"_s, u"HP LaserJet 前台"_s, u"凉菜间"_s};
// Caption expected on the prompt shown when a test print fails.
const QString Hint = u"提示"_s;
// A workstation other than m_station, used for rows that the ticket window must neither show as
// ticked nor replace.
const QString OtherStation = u"二楼吧台"_s;

void TestPrinterSettings::init()
{
    QVERIFY(open());
}

bool TestPrinterSettings::open(const QString &extraSettings)
{
    // Returning before the inserts leaves the categories table untouched when startup fails.
    if (!startWindows(Printers, extraSettings))
        return false;
    // The routing window lists categories in this insertion order, so the tests expect this order.
    for (const QString &c : {u"热菜"_s, u"凉菜"_s, u"酒水"_s})
        db().exec(u"insert into 菜品大类 (类型) values (?)"_s, {c});
    return true;
}

void TestPrinterSettings::cleanup()
{
    // Windows close before the environment is cleared; the variables only redirect COM1 and COM3
    // for the test that set them.
    closeWindows();
    for (const char *v : {"HOTEL_DEVICE_COM1", "HOTEL_DEVICE_COM3"})
        qunsetenv(v);
}

void TestPrinterSettings::route(int printerId, const QStringList &categories)
{
    for (const QString &c : categories)
        db().exec(u"insert into 打印类别 (打印机, 类型) values (?, ?)"_s, {printerId, c});
}

QStringList TestPrinterSettings::routed(int printerId)
{
    QStringList out = Tickets::categoriesOf(db(), printerId);
    out.sort();
    return out;
}

QStringList TestPrinterSettings::checkedCategories(const QListWidget &list)
{
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->checkState() == Qt::Checked)
            out.append(list.item(i)->text());
    return out;
}

// ---- Ticket printer window ------------------------------------------------------------------

void TestPrinterSettings::ticketWindowShows_data()
{
    // settings is written at open, port is the port expected to be checked, wide means the 76 mm
    // button is checked, and rawPort means output goes to the port rather than to installed
    // printers.
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("wide");
    QTest::addColumn<bool>("rawPort");
    // With nothing saved the window falls back to COM1, the narrow paper and printer output.
    QTest::newRow("nothing saved") << QString() << u"COM1"_s << false << false;
    // Spaces around 76 still read as 76 mm, and XPRINTKIND=1 selects port output.
    QTest::newRow("port LPT2, 76 mm") << u"XPRINTKIND=1\n[POS]\nPORT1=LPT2\nXPOS= 76 \n"_s << u"LPT2"_s << true << true;
    // A port name outside the six known ones falls back to COM1, and any width other than 76 shows
    // the narrow paper.
    QTest::newRow("unknown port, other paper")
        << u"XPRINTKIND=0\n[POS]\nPORT1=USB1\nXPOS=80\n"_s << u"COM1"_s << false << false;
    // Without XPRINTKIND the window shows printer output even though a port is saved.
    QTest::newRow("COM4 on printers") << u"[POS]\nPORT1=COM4\nXPOS=58\n"_s << u"COM4"_s << false << false;
}

void TestPrinterSettings::ticketWindowShows()
{
    QFETCH(QString, settings);
    QFETCH(QString, port);
    QFETCH(bool, wide);
    QFETCH(bool, rawPort);
    QVERIFY(open(settings));
    // Only the first of these rows is a ticket printer of this workstation; the second belongs to
    // another workstation and the third is a receipt printer. Together they check that ticking
    // filters by both workstation and kind.
    addPrinter(Printers[2], u"下单"_s, m_station, 2);
    addPrinter(Printers[0], u"下单"_s, OtherStation, 0);
    addPrinter(Printers[1], u"结帐"_s, m_station, 1);

    auto *w = show<Txiadanpossetdlg>();
    QCOMPARE(w->windowTitle(), u"下单POS端口设置"_s);
    QCOMPARE(w->checkedPort(), port);
    // The port radio buttons 1 to 6 stand for COM1, COM2, COM3, COM4, LPT1 and LPT2 in that order,
    // so the expected port's position plus one names its button; for example, LPT2 sits at
    // position 5 and maps to RadioButton6.
    QVERIFY(w->findChild<QRadioButton *>(
                 u"RadioButton"_s
                 + QString::number(
                     QStringList{u"COM1"_s, u"COM2"_s, u"COM3"_s, u"COM4"_s, u"LPT1"_s, u"LPT2"_s}.indexOf(port) + 1))
                ->isChecked());
    // RadioButton10 is the 76 mm paper and RadioButton9 the other width.
    QCOMPARE(w->findChild<QRadioButton *>(u"RadioButton10"_s)->isChecked(), wide);
    QCOMPARE(w->findChild<QRadioButton *>(u"RadioButton9"_s)->isChecked(), !wide);
    // RadioButton8 selects port output and RadioButton7 selects printer output. The port buttons
    // are enabled only for port output, and the printer list only for printer output.
    QCOMPARE(w->findChild<QRadioButton *>(u"RadioButton8"_s)->isChecked(), rawPort);
    QCOMPARE(w->findChild<QRadioButton *>(u"RadioButton7"_s)->isChecked(), !rawPort);
    for (int i = 1; i <= 6; ++i)
        QCOMPARE(w->findChild<QRadioButton *>(u"RadioButton"_s + QString::number(i))->isEnabled(), rawPort);
    auto *list = w->findChild<QTreeWidget *>(u"ListView1"_s);
    QVERIFY(list);
    QCOMPARE(list->headerItem()->text(0), u"打印机名称"_s);
    QCOMPARE(list->isEnabled(), !rawPort);
    // In port mode the list stays empty; in printer mode it lists every installed printer in the
    // order given to startWindows.
    if (rawPort) {
        QCOMPARE(list->topLevelItemCount(), 0);
    } else {
        QCOMPARE(list->topLevelItemCount(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(list->topLevelItem(i)->text(0), Printers[i]);
            // Only this workstation's ticket printer is ticked.
            QCOMPARE(list->topLevelItem(i)->checkState(0), i == 2 ? Qt::Checked : Qt::Unchecked);
        }
    }
    // Opening the window must not prompt, whatever the saved values are.
    QVERIFY(m_prompter.texts().isEmpty());
}

void TestPrinterSettings::withoutPrintersTheListHoldsTheHint()
{
    // With no installed printers the saved row 旧打印机 is not listed; the list shows two hint rows
    // instead.
    m_rec->setPrinters({});
    const int id = addPrinter(u"旧打印机"_s, u"下单"_s, m_station, 0);
    auto *w = show<Txiadanpossetdlg>();
    auto *list = w->findChild<QTreeWidget *>(u"ListView1"_s);
    QCOMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(list->topLevelItem(0)->text(0), u"尚未发现打印机！"_s);
    QCOMPARE(list->topLevelItem(1)->text(0), u"或者网络内打印机没有共享！"_s);
    for (int i = 0; i < 2; ++i) {
        // The hint rows carry no check state at all, so they can never be counted as ticked.
        QVERIFY(!(list->topLevelItem(i)->flags() & Qt::ItemIsUserCheckable));
        QVERIFY(!list->topLevelItem(i)->data(0, Qt::CheckStateRole).isValid());
    }

    // Saving with nothing ticked prompts for a choice and returns early: the window stays open,
    // the width still reads 58 and the old printer row keeps its name.
    QTest::mouseClick(w->findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"请您选择打印机！"_s});
    QCOMPARE(m_prompter.messages().back().icon, Prompter::Icon::Information);
    QVERIFY(w->isVisible());
    QCOMPARE(setting(u"POS"_s, u"XPOS"_s), u"58"_s);
    QCOMPARE(db().scalar(u"select 打印机名称 from 打印机 where ID = ?"_s, {id}).toString(), u"旧打印机"_s);
}

void TestPrinterSettings::switchingOutputKind()
{
    // The saved ticket row is at index 1, so the second list entry is the one that should come
    // back ticked.
    addPrinter(Printers[1], u"下单"_s, m_station, 1);
    auto *w = show<Txiadanpossetdlg>();
    auto *list = w->findChild<QTreeWidget *>(u"ListView1"_s);
    QCOMPARE(list->topLevelItemCount(), 3);

    // Switching to port output empties and disables the list and enables the port buttons.
    w->findChild<QRadioButton *>(u"RadioButton8"_s)->click();
    QCOMPARE(list->topLevelItemCount(), 0);
    QVERIFY(!list->isEnabled());
    QVERIFY(w->findChild<QRadioButton *>(u"RadioButton6"_s)->isEnabled());

    // Switching back refills the list from the installed printers and ticks again the saved row,
    // so the tick comes from the database rather than from the earlier list.
    w->findChild<QRadioButton *>(u"RadioButton7"_s)->click();
    QVERIFY(list->isEnabled());
    QVERIFY(!w->findChild<QRadioButton *>(u"RadioButton1"_s)->isEnabled());
    QCOMPARE(list->topLevelItemCount(), 3);
    QCOMPARE(PrinterList::ticked(*list).size(), qsizetype(1));
    QCOMPARE(list->topLevelItem(1)->checkState(0), Qt::Checked);
}

void TestPrinterSettings::savingPrintersReplacesThisWorkstationsRows()
{
    // The window starts in port mode on COM2, so the save below must also switch the output kind
    // to printers.
    QVERIFY(open(u"XPRINTKIND=1\n[POS]\nPORT1=COM2\n"_s));
    // An old ticket row with routing, another workstation's routed row and a receipt row give the
    // save three different kinds of rows to keep apart.
    const int old = addPrinter(u"旧打印机"_s, u"下单"_s, m_station, 0);
    route(old, {u"热菜"_s});
    const int other = addPrinter(Printers[0], u"下单"_s, OtherStation, 0);
    route(other, {u"凉菜"_s});
    const int receipt = addPrinter(Printers[1], u"结帐"_s, m_station, 1);

    auto *w = show<Txiadanpossetdlg>();
    QPointer<Txiadanpossetdlg> alive(w);
    w->findChild<QRadioButton *>(u"RadioButton7"_s)->click();
    auto *list = w->findChild<QTreeWidget *>(u"ListView1"_s);
    // Ticks list positions 0 and 2, which become the new rows' names and indexes.
    tickPrinters(*list, {0, 2});
    w->findChild<QRadioButton *>(u"RadioButton10"_s)->click();
    QTest::mouseClick(w->findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);

    QCOMPARE(m_prompter.texts(), QStringList{u"普通打印机设置成功！"_s});
    // A successful save hides the window; flushDeletes runs the pending deletion, and the QPointer
    // turning null shows the window was deleted rather than only hidden.
    QVERIFY(!w->isVisible());
    flushDeletes();
    QVERIFY(alive.isNull());

    // The old row is replaced by one row per ticked printer, in list order and with its list
    // position as index; new rows start with no routing.
    const QList<Tickets::PrinterRow> rows = Tickets::ticketPrinters(db(), m_station);
    QCOMPARE(rows.size(), qsizetype(2));
    QCOMPARE(rows[0].name, Printers[0]);
    QCOMPARE(rows[0].index, 0);
    QCOMPARE(rows[1].name, Printers[2]);
    QCOMPARE(rows[1].index, 2);
    for (const Tickets::PrinterRow &r : rows)
        QCOMPARE(routed(r.id), QStringList());
    // The old row's routing goes with it.
    QCOMPARE(routed(old), QStringList());
    // Other workstations and the receipt printer are untouched.
    QCOMPARE(routed(other), QStringList{u"凉菜"_s});
    // The receipt row on this workstation still exists.
    QCOMPARE(db().scalar(u"select count(*) from 打印机 where ID = ?"_s, {receipt}).toInt(), 1);
    // The save switches output to printers, stores 76 mm and leaves the saved port as it was.
    QCOMPARE(setting(u"TAVRO"_s, u"XPRINTKIND"_s), u"0"_s);
    QCOMPARE(setting(u"POS"_s, u"XPOS"_s), u"76"_s);
    QCOMPARE(setting(u"POS"_s, u"PORT1"_s), u"COM2"_s);
}

void TestPrinterSettings::savingPrintersThatFailsIsShown()
{
    QVERIFY(open(u"XPRINTKIND=1\n"_s));
    const int old = addPrinter(Printers[1], u"下单"_s, m_station, 1);
    route(old, {u"热菜"_s});
    auto *w = show<Txiadanpossetdlg>();
    w->findChild<QRadioButton *>(u"RadioButton7"_s)->click();
    tickPrinters(*w->findChild<QTreeWidget *>(u"ListView1"_s), {0});
    // Arms a failure on the database connection for the save. Setting it back to 0 straight after
    // the click lets the checks below read the database.
    m_win->context().ADOConnection1().failAtStatement(2);
    QTest::mouseClick(w->findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);
    m_win->context().ADOConnection1().failAtStatement(0);

    // Exactly one error prompt appears and no success text; the window stays open for another try.
    QCOMPARE(m_prompter.messages().size(), qsizetype(1));
    QCOMPARE(m_prompter.messages().back().icon, Prompter::Icon::Error);
    QVERIFY(!m_prompter.texts().contains(u"普通打印机设置成功！"_s));
    QVERIFY(w->isVisible());
    // Nothing half done: the old printer and its routing stay, and tickets still go to the port.
    const QList<Tickets::PrinterRow> rows = Tickets::ticketPrinters(db(), m_station);
    QCOMPARE(rows.size(), qsizetype(1));
    QCOMPARE(rows[0].id, old);
    QCOMPARE(routed(old), QStringList{u"热菜"_s});
    // The output kind stays on port, so the settings file was not written either.
    QCOMPARE(setting(u"TAVRO"_s, u"XPRINTKIND"_s), u"1"_s);
}

void TestPrinterSettings::savingThePort_data()
{
    // confirmed is the answer given to the question asked before the port is stored.
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void TestPrinterSettings::savingThePort()
{
    QFETCH(bool, confirmed);
    QVERIFY(open(u"XPRINTKIND=0\n[POS]\nPORT1=COM2\nXPOS=58\n"_s));
    const int kept = addPrinter(Printers[0], u"下单"_s, m_station, 0);
    auto *w = show<Txiadanpossetdlg>();
    // Chooses port output, RadioButton5 (LPT1) and the 76 mm paper, starting from printer output
    // on COM2.
    w->findChild<QRadioButton *>(u"RadioButton8"_s)->click();
    w->findChild<QRadioButton *>(u"RadioButton5"_s)->click();
    w->findChild<QRadioButton *>(u"RadioButton10"_s)->click();
    // The answer is queued before the click because the question is asked during the click.
    m_prompter.answer(confirmed ? Prompter::Yes : Prompter::No);
    QTest::mouseClick(w->findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);

    // The first message is the question, so its text and its Yes and No buttons are checked
    // whatever the answer was.
    const Prompter::Message &question = m_prompter.messages().front();
    QCOMPARE(question.text, u"是否已经确定好端口？"_s);
    QCOMPARE(question.buttons, Prompter::Buttons(Prompter::Yes | Prompter::No));
    // The output kind and the width are written whether or not the port is confirmed; the answer
    // decides only whether PORT1 changes and whether the window closes.
    QCOMPARE(setting(u"TAVRO"_s, u"XPRINTKIND"_s), u"1"_s);
    QCOMPARE(setting(u"POS"_s, u"XPOS"_s), u"76"_s);
    if (confirmed) {
        QCOMPARE(m_prompter.texts(), (QStringList{u"是否已经确定好端口？"_s, u"POS机端口已经成功设置为LPT1端口"_s}));
        QCOMPARE(m_prompter.messages().back().icon, Prompter::Icon::Information);
        QCOMPARE(setting(u"POS"_s, u"PORT1"_s), u"LPT1"_s);
        QVERIFY(!w->isVisible());
    } else {
        QCOMPARE(m_prompter.texts(), QStringList{u"是否已经确定好端口？"_s});
        QCOMPARE(setting(u"POS"_s, u"PORT1"_s), u"COM2"_s);
        QVERIFY(w->isVisible());
    }
    // Choosing the port leaves the printer rows alone.
    QCOMPARE(Tickets::ticketPrinters(db(), m_station).front().id, kept);
}

void TestPrinterSettings::portTestPrint_data()
{
    // Expected lines of the port test slip; the 58 mm slip uses 32-character rules and the 76 mm
    // slip 42, with the headings indented further.
    QTest::addColumn<bool>("wide");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("58 mm") << false << QStringList{u"          小票打印测试"_s, u"          ************"_s,
                                                   QString(32, u'-'),           u"  ***下单POS机端口测试通过***"_s,
                                                   QString(32, u'-'),           u"      通过测试,请保存退出"_s};
    QTest::newRow("76 mm") << true
                           << QStringList{u"              小票打印测试"_s,
                                          u"              ************"_s,
                                          QString(42, u'-'),
                                          u"       ***下单POS机端口测试通过***"_s,
                                          QString(42, u'-'),
                                          u"        通过测试,请保存退出"_s};
}

void TestPrinterSettings::portTestPrint()
{
    QFETCH(bool, wide);
    QFETCH(QStringList, lines);
    // A file in the devices folder stands in as the COM3 device through HOTEL_DEVICE_COM3, so the
    // bytes sent to the port can be read back.
    const QString device = m_devices.filePath(u"com3.bin"_s);
    QFile::remove(device); // the file keeps every job; this row's starts empty
    qputenv("HOTEL_DEVICE_COM3", QFile::encodeName(device));
    QVERIFY(open(u"XPRINTKIND=1\n[POS]\nPORT1=COM3\n"_s + (wide ? u"XPOS=76\n"_s : u"XPOS=58\n"_s)));
    auto *w = show<Txiadanpossetdlg>();
    // Button1 prints the test slip to the saved port without saving anything.
    QTest::mouseClick(w->findChild<QPushButton *>(u"Button1"_s), Qt::LeftButton);
    QVERIFY(m_prompter.texts().isEmpty());

    // Each line is GBK-encoded and followed by CRLF, then the slip ends with the bytes shown. The
    // compare is exact, so an extra feed or a second write fails it.
    QByteArray expected;
    for (const QString &l : lines)
        expected += Gbk::encode(l) + "\r\n";
    expected += "\n\r\n";
    QFile f(device);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), expected);
    // Port output bypasses the installed printers entirely.
    QVERIFY(m_rec->jobs().isEmpty());
}

void TestPrinterSettings::portNotReady()
{
    // COM1 points into a folder that does not exist, so the port cannot be opened.
    qputenv("HOTEL_DEVICE_COM1", QFile::encodeName(m_devices.filePath(u"missing/com1"_s)));
    QVERIFY(open(u"XPRINTKIND=1\n"_s));
    auto *w = show<Txiadanpossetdlg>();
    // With no PORT1 saved the window falls back to COM1, which is the redirected port.
    QCOMPARE(w->checkedPort(), u"COM1"_s);
    QTest::mouseClick(w->findChild<QPushButton *>(u"Button1"_s), Qt::LeftButton);
    // The failure shows as a warning, and opening the port must not create the file.
    QCOMPARE(m_prompter.texts(), QStringList{u"小票打印设置未准备好！"_s});
    QCOMPARE(m_prompter.messages().back().icon, Prompter::Icon::Warning);
    QVERIFY(!QFile::exists(m_devices.filePath(u"missing/com1"_s)));
}

void TestPrinterSettings::printerTestPrint_data()
{
    // Same slip as the port test, but the 58 mm heading is indented less and the third line names
    // printer output.
    QTest::addColumn<bool>("wide");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("58 mm") << false << QStringList{u"        小票打印测试"_s, u"        ************"_s,
                                                   QString(32, u'-'),         u"  ***下单打印机端口测试通过***"_s,
                                                   QString(32, u'-'),         u"     通过测试,请保存退出"_s};
    QTest::newRow("76 mm") << true
                           << QStringList{u"              小票打印测试"_s,
                                          u"              ************"_s,
                                          QString(42, u'-'),
                                          u"       ***下单打印机端口测试通过***"_s,
                                          QString(42, u'-'),
                                          u"        通过测试,请保存退出"_s};
}

void TestPrinterSettings::printerTestPrint()
{
    QFETCH(bool, wide);
    QFETCH(QStringList, lines);
    auto *w = show<Txiadanpossetdlg>();
    // Printer output is the default after init, so only the width needs choosing.
    if (wide)
        w->findChild<QRadioButton *>(u"RadioButton10"_s)->click();
    tickPrinters(*w->findChild<QTreeWidget *>(u"ListView1"_s), {0, 2});
    // The test print sends one job per ticked printer, in list order; each job must end normally
    // and draw exactly the expected lines.
    QTest::mouseClick(w->findChild<QPushButton *>(u"Button1"_s), Qt::LeftButton);

    QVERIFY(m_prompter.texts().isEmpty());
    QCOMPARE(m_rec->jobs().size(), qsizetype(2));
    QCOMPARE(m_rec->jobs()[0].printer, Printers[0]);
    QCOMPARE(m_rec->jobs()[1].printer, Printers[2]);
    for (const RecordingPrinter::Job &job : m_rec->jobs()) {
        QCOMPARE(job.state, RecordingPrinter::Job::Ended);
        QCOMPARE(drawnTexts(job), lines);
    }
    // The recording printer logged no protocol errors for these jobs.
    QVERIFY(m_rec->protocolErrors().isEmpty());
}

void TestPrinterSettings::printerTestPrintStopsAtAFailure()
{
    auto *w = show<Txiadanpossetdlg>();
    tickPrinters(*w->findChild<QTreeWidget *>(u"ListView1"_s), {0, 1, 2});
    // Each test slip draws six lines, so draw 7 is the first line of the second job.
    m_rec->failAtDraw(7, u"打印机脱机"_s); // the second printer's first line
    QTest::mouseClick(w->findChild<QPushButton *>(u"Button1"_s), Qt::LeftButton);

    // The failure shows one prompt with the hint caption. The second job is aborted and the third
    // printer never gets a job, so printing stops at the first failure.
    QCOMPARE(m_prompter.texts(), QStringList{u"尚未发现安装打印机！"_s});
    QCOMPARE(m_prompter.messages().back().caption, Hint);
    QCOMPARE(m_rec->jobs().size(), qsizetype(2));
    QCOMPARE(m_rec->jobs()[0].state, RecordingPrinter::Job::Ended);
    QCOMPARE(m_rec->jobs()[1].printer, Printers[1]);
    QCOMPARE(m_rec->jobs()[1].state, RecordingPrinter::Job::Aborted);
    QVERIFY(w->isVisible());
}

// ---- Kitchen routing window -----------------------------------------------------------------

void TestPrinterSettings::routingListsTicketPrintersOfEveryWorkstation()
{
    // Rows on two workstations plus a receipt row; two ticket rows share a name.
    const int hot = addPrinter(u"热菜打印机"_s, u"下单"_s, m_station, 0);
    const int cold = addPrinter(u"凉菜打印机"_s, u"下单"_s, OtherStation, 1);
    addPrinter(u"收银台"_s, u"结帐"_s, m_station, 2);
    const int hot2 = addPrinter(u"热菜打印机"_s, u"下单"_s, OtherStation, 0);

    auto *w = show<Tchokitchendlg>();
    QCOMPARE(w->windowTitle(), u"分厨打印设置"_s);
    auto *box = w->findChild<QComboBox *>(u"DBLookupComboBox1"_s);
    // The box lists every workstation's ticket rows in insertion order and skips the receipt row.
    // Rows sharing a name appear as separate items, each carrying its own row id as item data, and
    // nothing is selected at first.
    QCOMPARE(box->count(), 3);
    QCOMPARE(box->currentIndex(), -1);
    const QList<int> ids = {hot, cold, hot2};
    const QStringList names = {u"热菜打印机"_s, u"凉菜打印机"_s, u"热菜打印机"_s};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(box->itemText(i), names[i]);
        QCOMPARE(box->itemData(i).toInt(), ids[i]);
    }
    // Until a printer is chosen, every category is listed unticked.
    auto *list = w->findChild<QListWidget *>(u"ListView1"_s);
    QCOMPARE(list->count(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(list->item(i)->text(), (QStringList{u"热菜"_s, u"凉菜"_s, u"酒水"_s}[i]));
        QCOMPARE(list->item(i)->checkState(), Qt::Unchecked);
    }
    QVERIFY(w->findChild<QPushButton *>(u"BitBtn1"_s)->isDefault());
    QCOMPARE(w->findChild<QPushButton *>(u"BitBtn2"_s)->text(), u"退出"_s);
}

void TestPrinterSettings::choosingShowsTheCategoriesOfEveryRowOfTheName()
{
    // hot and hot2 share a name, and each row has different categories routed to it.
    const int hot = addPrinter(u"热菜打印机"_s, u"下单"_s, m_station, 0);
    const int cold = addPrinter(u"凉菜打印机"_s, u"下单"_s, OtherStation, 1);
    const int hot2 = addPrinter(u"热菜打印机"_s, u"下单"_s, OtherStation, 0);
    route(hot, {u"热菜"_s});
    route(cold, {u"凉菜"_s});
    route(hot2, {u"酒水"_s});

    auto *w = show<Tchokitchendlg>();
    auto *box = w->findChild<QComboBox *>(u"DBLookupComboBox1"_s);
    auto *list = w->findChild<QListWidget *>(u"ListView1"_s);
    // Choosing hot2 ticks the categories of every row with that name: 热菜 from hot and 酒水 from
    // hot2.
    box->setCurrentIndex(2);
    QCOMPARE(checkedCategories(*list), (QStringList{u"热菜"_s, u"酒水"_s}));
    // cold has a name of its own, so only its own category is ticked.
    box->setCurrentIndex(1);
    QCOMPARE(checkedCategories(*list), QStringList{u"凉菜"_s});
    QVERIFY(m_prompter.texts().isEmpty());
}

void TestPrinterSettings::savingRoutesTheFirstRowOfTheName()
{
    const int hot = addPrinter(u"热菜打印机"_s, u"下单"_s, m_station, 0);
    const int hot2 = addPrinter(u"热菜打印机"_s, u"下单"_s, OtherStation, 0);
    // hot and hot2 share a name, with different routing on each row.
    route(hot, {u"热菜"_s, u"酒水"_s});
    route(hot2, {u"酒水"_s});

    auto *w = show<Tchokitchendlg>();
    auto *box = w->findChild<QComboBox *>(u"DBLookupComboBox1"_s);
    auto *list = w->findChild<QListWidget *>(u"ListView1"_s);
    // Chooses hot2 and ticks only 凉菜 before saving.
    box->setCurrentIndex(1);
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(list->item(i)->text() == u"凉菜"_s ? Qt::Checked : Qt::Unchecked);
    QTest::mouseClick(w->findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);

    QCOMPARE(m_prompter.texts(), QStringList{u"热菜打印机上的打印类型已经设置成功！"_s});
    QCOMPARE(m_prompter.messages().back().icon, Prompter::Icon::Information);
    // The save rewrites only the first row with the chosen name (hot), even though hot2 was
    // chosen; hot2 keeps its old category.
    QCOMPARE(routed(hot), QStringList{u"凉菜"_s});
    QCOMPARE(routed(hot2), QStringList{u"酒水"_s});
    // The window stays for the next printer.
    QVERIFY(w->isVisible());
    // After the save the list still shows what was saved. Choosing hot shows the union of both
    // rows: the saved 凉菜 plus hot2's 酒水.
    QCOMPARE(checkedCategories(*list), QStringList{u"凉菜"_s});
    box->setCurrentIndex(0);
    QCOMPARE(checkedCategories(*list), (QStringList{u"凉菜"_s, u"酒水"_s}));
}

void TestPrinterSettings::routingRefusals_data()
{
    // printer -1 leaves the box unselected; message is the expected warning, and focus names the
    // widget that should receive focus.
    QTest::addColumn<int>("printer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("no printer") << -1 << u"请您选择所要设置的打印机！"_s << u"DBLookupComboBox1"_s;
    QTest::newRow("no category") << 0 << u"请您选择此打印机所要打印的菜品类型！"_s << u"ListView1"_s;
}

void TestPrinterSettings::routingRefusals()
{
    QFETCH(int, printer);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    const int id = addPrinter(u"热菜打印机"_s, u"下单"_s, m_station, 0);
    route(id, {u"热菜"_s});
    auto *w = show<Tchokitchendlg>();
    // The window is made active so that focus changes show up in QApplication::focusWidget.
    QApplication::setActiveWindow(w);
    auto *box = w->findChild<QComboBox *>(u"DBLookupComboBox1"_s);
    auto *list = w->findChild<QListWidget *>(u"ListView1"_s);
    // With a printer chosen, unticking item 0 (its only routed category) leaves nothing ticked;
    // without one, a category is ticked so only the missing printer is refused.
    if (printer >= 0) {
        box->setCurrentIndex(printer);
        list->item(0)->setCheckState(Qt::Unchecked);
    } else {
        list->item(1)->setCheckState(Qt::Checked);
    }
    w->findChild<QPushButton *>(u"BitBtn1"_s)->click();

    QCOMPARE(m_prompter.texts(), QStringList{message});
    QCOMPARE(m_prompter.messages().back().icon, Prompter::Icon::Warning);
    // QTRY_COMPARE waits because the focus may move after the click returns.
    QTRY_COMPARE(QApplication::focusWidget(), w->findChild<QWidget *>(focus));
    // A refused save leaves the existing routing as it was.
    QCOMPARE(routed(id), QStringList{u"热菜"_s});
}

// ---- Spacing window -------------------------------------------------------------------------

void TestPrinterSettings::spacingShows_data()
{
    // lines is the text expected in Edit1, and spaced means RadioButton1 is checked.
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<bool>("spaced");
    // Before anything is saved the field shows -1 and the second button is checked.
    QTest::newRow("never saved") << QString() << u"-1"_s << false;
    QTest::newRow("three, spaced") << u"[POS]\nLINECONTROL=3\nLINEFLAG=1\n"_s << u"3"_s << true;
    QTest::newRow("zero, not spaced") << u"[POS]\nLINECONTROL=0\nLINEFLAG=0\n"_s << u"0"_s << false;
}

void TestPrinterSettings::spacingShows()
{
    QFETCH(QString, settings);
    QFETCH(QString, lines);
    QFETCH(bool, spaced);
    QVERIFY(open(settings));
    auto *w = show<Tlinecontroldlg>();
    QCOMPARE(w->windowTitle(), u"票尾空行设置"_s);
    QCOMPARE(w->findChild<QLineEdit *>(u"Edit1"_s)->text(), lines);
    QCOMPARE(w->findChild<QRadioButton *>(u"RadioButton1"_s)->isChecked(), spaced);
    QCOMPARE(w->findChild<QRadioButton *>(u"RadioButton2"_s)->isChecked(), !spaced);
    // A fixed dialog.
    QCOMPARE(w->minimumSize(), w->maximumSize());
}

// Starts from three saved lines, not spaced.
void TestPrinterSettings::spacingSavesTypedLines()
{
    QVERIFY(open(u"[POS]\nLINECONTROL=3\nLINEFLAG=0\n"_s));
    auto *w = show<Tlinecontroldlg>();
    QPointer<Tlinecontroldlg> alive(w);
    auto *edit = w->findChild<QLineEdit *>(u"Edit1"_s);
    edit->setFocus();
    edit->selectAll();
    // Emptying the field leaves 0 rather than an empty field.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), u"0"_s);
    // Letters and the minus sign do not get in; the digit replaces the 0.
    QTest::keyClicks(edit, u"a-5"_s);
    QCOMPARE(edit->text(), u"5"_s);
    // RadioButton1 stores LINEFLAG as 1.
    w->findChild<QRadioButton *>(u"RadioButton1"_s)->click();
    QTest::mouseClick(w->findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);

    QCOMPARE(m_prompter.texts(), QStringList{u"设置成功！"_s});
    QCOMPARE(m_prompter.messages().back().icon, Prompter::Icon::Information);
    QCOMPARE(setting(u"POS"_s, u"LINECONTROL"_s), u"5"_s);
    QCOMPARE(setting(u"POS"_s, u"LINEFLAG"_s), u"1"_s);
    // A successful save closes the window and deletes it.
    QVERIFY(!w->isVisible());
    flushDeletes();
    QVERIFY(alive.isNull());
}

void TestPrinterSettings::spacingRejectsAFraction()
{
    auto *w = show<Tlinecontroldlg>();
    auto *edit = w->findChild<QLineEdit *>(u"Edit1"_s);
    edit->setFocus();
    edit->selectAll();
    // A decimal point gets into the field, so the refusal comes from the integer conversion when
    // saving.
    QTest::keyClicks(edit, u"1.5"_s);
    QCOMPARE(edit->text(), u"1.5"_s);
    QTest::mouseClick(w->findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);

    // The error shows the conversion text, and neither key is written.
    QCOMPARE(m_prompter.texts(), QStringList{u"'1.5' is not a valid integer value"_s});
    QCOMPARE(m_prompter.messages().back().icon, Prompter::Icon::Error);
    QVERIFY(!hasSetting(u"POS"_s, u"LINECONTROL"_s));
    QVERIFY(!hasSetting(u"POS"_s, u"LINEFLAG"_s));
    QVERIFY(w->isVisible());
}

void TestPrinterSettings::spacingNeverSavedFeedsNothing()
{
    auto *w = show<Tlinecontroldlg>();
    // Saving the untouched window stores the shown -1 and the unchecked flag as 0.
    QTest::mouseClick(w->findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"设置成功！"_s});
    QCOMPARE(setting(u"POS"_s, u"LINECONTROL"_s), u"-1"_s);
    QCOMPARE(setting(u"POS"_s, u"LINEFLAG"_s), u"0"_s);
    const Tickets::Settings s = Tickets::Settings::read(TIniIo(m_win->home().settingsPath()));
    QCOMPARE(s.lineControl, -1);
    // A line control of -1 adds no feed lines: the single line x comes out as x plus one CRLF.
    QCOMPARE(Tickets::portBytes({QByteArray("x")}, s.lineControl), QByteArray("x\r\n"));
}

void TestPrinterSettings::spacingRefusesMoreThanTheLimit()
{
    QVERIFY(open(u"[POS]\nLINECONTROL=3\nLINEFLAG=0\n"_s));
    auto *w = show<Tlinecontroldlg>();
    auto *edit = w->findChild<QLineEdit *>(u"Edit1"_s);
    // The value is set directly, so the field's key filter plays no part.
    edit->setText(u"20000000"_s);
    QTest::mouseClick(w->findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);
    // Values outside 0 to 50 are refused with a prompt; the saved 3 stays and the window stays
    // open.
    QCOMPARE(m_prompter.texts(),
             QStringList{u"您输入的票尾打印空行数有误！票尾打印空行数应不小于0且小于51，请您重新输入！"_s});
    QCOMPARE(setting(u"POS"_s, u"LINECONTROL"_s), u"3"_s);
    QVERIFY(w->isVisible());
    // Clearing the prompter makes the next check see only the second save's prompt.
    m_prompter.clear();
    edit->setText(u"50"_s);
    QTest::mouseClick(w->findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"设置成功！"_s});
    // 50 is the largest value accepted.
    QCOMPARE(setting(u"POS"_s, u"LINECONTROL"_s), u"50"_s);
}

void TestPrinterSettings::printSizesReadWithinTheirRange_data()
{
    QTest::addColumn<QString>("settings");
    // feeds and linesPerJob are the values that Receipt::Layout and Tickets::Settings must read
    // from the settings text.
    QTest::addColumn<int>("feeds");
    QTest::addColumn<int>("linesPerJob");
    QTest::newRow("as saved") << u"[POS]\nLINECONTROL=3\n[TAVRO]\nLCOUNT=45\n"_s << 3 << 45;
    // 50 feeds and 1000 lines are the upper limits and are read as saved.
    QTest::newRow("the largest") << u"[POS]\nLINECONTROL=50\n[TAVRO]\nLCOUNT=1000\n"_s << 50 << 1000;
    // A hand-edited file: 20,000,000 feeds built a receipt of 483 MB.
    QTest::newRow("beyond the largest") << u"[POS]\nLINECONTROL=20000000\n[TAVRO]\nLCOUNT=2147483647\n"_s << 0 << 60;
    // Out-of-range values fall back: feeds to 0 and lines per job to 60, in both directions.
    QTest::newRow("below the smallest") << u"[POS]\nLINECONTROL=-5\n[TAVRO]\nLCOUNT=-1\n"_s << 0 << 60;
}

void TestPrinterSettings::printSizesReadWithinTheirRange()
{
    QFETCH(QString, settings);
    QFETCH(int, feeds);
    QFETCH(int, linesPerJob);
    // A separate home with only this settings text, so the values are read without any window.
    TempHome home;
    home.writeSettings(settings);
    const TIniIo ini(home.settingsPath());
    const Receipt::Layout layout = Receipt::Layout::read(ini);
    QCOMPARE(layout.feeds, feeds);
    QCOMPARE(layout.linesPerJob, linesPerJob);
    const Tickets::Settings tickets = Tickets::Settings::read(ini);
    // Tickets keeps the raw line control, which can be negative, so it is clamped at 0 before
    // comparing with the receipt layout.
    QCOMPARE(std::max(0, tickets.lineControl), feeds);
    QCOMPARE(tickets.pageLength, linesPerJob);
}

// ---- Page length window ---------------------------------------------------------------------

void TestPrinterSettings::pageLengthTestPrintsHundredLines()
{
    // The page length window lists every installed printer under the same header as the ticket
    // window.
    auto *w = show<Tfrmlong>();
    QCOMPARE(w->windowTitle(), u"跨页打印设置"_s);
    auto *list = w->findChild<QTreeWidget *>(u"ListView1"_s);
    QCOMPARE(list->topLevelItemCount(), 3);
    QCOMPARE(list->headerItem()->text(0), u"打印机名称"_s);
    tickPrinters(*list, {1});
    // The test print sends one job to the ticked printer with the numbers 1 to 100, one per drawn
    // text and one per line.
    QTest::mouseClick(w->findChild<QPushButton *>(u"Button1"_s), Qt::LeftButton);

    QVERIFY(m_prompter.texts().isEmpty());
    QCOMPARE(m_rec->jobs().size(), qsizetype(1));
    const RecordingPrinter::Job &job = m_rec->lastJob();
    QCOMPARE(job.printer, Printers[1]);
    QCOMPARE(job.state, RecordingPrinter::Job::Ended);
    QStringList numbers;
    for (int i = 1; i <= 100; ++i)
        numbers.append(QString::number(i));
    QCOMPARE(drawnTexts(job), numbers);
    QCOMPARE(job.lines(), numbers);
}

void TestPrinterSettings::pageLengthTestStopsAtAFailure()
{
    auto *w = show<Tfrmlong>();
    tickPrinters(*w->findChild<QTreeWidget *>(u"ListView1"_s), {0, 2});
    // Starting a job fails, so only the first ticked printer is tried before the hint prompt.
    m_rec->failBegin(u"打印机脱机"_s);
    QTest::mouseClick(w->findChild<QPushButton *>(u"Button1"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList{u"尚未发现安装打印机！"_s});
    QCOMPARE(m_prompter.messages().back().caption, Hint);
    QCOMPARE(m_rec->failedBegins(), QStringList{Printers[0]});
}

void TestPrinterSettings::pageLengthSave_data()
{
    // typed is the keys pressed, field is the text that ends up in Edit1, message is the single
    // prompt, and saved is the LCOUNT read afterwards.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("saved");
    // An empty field is refused and the saved 60 stays.
    QTest::newRow("empty") << QString() << QString() << u"请您输入测试纸最后一行打印的数字！"_s << u"60"_s;
    // Only digits get into the field, so 4x.5- becomes 45.
    QTest::newRow("only digits get in") << u"4x.5-"_s << u"45"_s << u"纸张长度成功保存！"_s << u"45"_s;
    QTest::newRow("the largest") << u"1000"_s << u"1000"_s << u"纸张长度成功保存！"_s << u"1000"_s;
    // 999999999 fits in the field but is outside 1 to 1000, so it is refused and 60 stays.
    QTest::newRow("beyond the largest") << u"999999999"_s << u"999999999"_s
                                        << u"您输入的纸张长度有误！纸张长度应大于0且小于1001，请您重新输入！"_s
                                        << u"60"_s;
}

void TestPrinterSettings::pageLengthSave()
{
    QFETCH(QString, typed);
    QFETCH(QString, field);
    QFETCH(QString, message);
    QFETCH(QString, saved);
    // Starts with 60 saved, the value that each refused row expects to keep.
    QVERIFY(open(u"LCOUNT=60\n"_s));
    auto *w = show<Tfrmlong>();
    QApplication::setActiveWindow(w);
    auto *edit = w->findChild<QLineEdit *>(u"Edit1"_s);
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), field);
    w->findChild<QPushButton *>(u"BitBtn1"_s)->click();

    QCOMPARE(m_prompter.texts(), QStringList{message});
    QCOMPARE(setting(u"TAVRO"_s, u"LCOUNT"_s), saved);
    // Only a successful save closes the window.
    QCOMPARE(w->isVisible(), message != u"纸张长度成功保存！"_s);
    // The empty-field refusal also warns and moves focus back to the field.
    if (field.isEmpty()) {
        QCOMPARE(m_prompter.messages().back().icon, Prompter::Icon::Warning);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(edit));
    }
}

// ---- All windows ----------------------------------------------------------------------------

void TestPrinterSettings::failedSettingsWriteIsShown_data()
{
    // Window 0 saves a port, window 1 saves printers with one ticked, window 2 saves spacing and
    // window 3 saves a page length of 40.
    QTest::addColumn<int>("window");
    QTest::addColumn<QString>("success");
    QTest::newRow("ticket printer, port") << 0 << u"POS机端口已经成功设置为COM1端口"_s;
    QTest::newRow("ticket printer, printers") << 1 << u"普通打印机设置成功！"_s;
    QTest::newRow("spacing") << 2 << u"设置成功！"_s;
    QTest::newRow("page length") << 3 << u"纸张长度成功保存！"_s;
}

void TestPrinterSettings::failedSettingsWriteIsShown()
{
    QFETCH(int, window);
    QFETCH(QString, success);
    // Window 0 opens in port mode, so its save asks the port question that the Yes answer
    // confirms.
    QVERIFY(open(window == 0 ? u"XPRINTKIND=1\n"_s : QString()));
    QWidget *w = nullptr;
    if (window <= 1) {
        auto *t = show<Txiadanpossetdlg>();
        if (window == 1)
            tickPrinters(*t->findChild<QTreeWidget *>(u"ListView1"_s), {0});
        w = t;
    } else if (window == 2) {
        w = show<Tlinecontroldlg>();
    } else {
        auto *f = show<Tfrmlong>();
        f->findChild<QLineEdit *>(u"Edit1"_s)->setText(u"40"_s);
        w = f;
    }
    // Clearing drops earlier prompts, so the checks see only what the save shows.
    m_prompter.clear();
    // The settings file goes away while the window is open.
    QVERIFY(QFile::remove(m_win->home().settingsPath()));
    // The Yes reply is queued for the port question; the other windows ask no question.
    m_prompter.answer(Prompter::Yes);
    QTest::mouseClick(w->findChild<QPushButton *>(u"BitBtn1"_s), Qt::LeftButton);

    QVERIFY(!m_prompter.texts().contains(success));
    // Each window shows the settings reader's missing-file text as an error and stays open, with
    // no success text.
    QCOMPARE(m_prompter.lastText(), TIniIo::MissingFileText);
    QCOMPARE(m_prompter.messages().back().icon, Prompter::Icon::Error);
    QVERIFY(w->isVisible());
    // For the printer save, no ticket printer rows are left for this workstation after the
    // settings write fails.
    QVERIFY(Tickets::ticketPrinters(db(), m_station).isEmpty());
}

void TestPrinterSettings::windowsRender()
{
    // Screenshots are saved only when this variable names a folder; the size checks run either
    // way.
    const QString folder = qEnvironmentVariable("LUNET_SCREENSHOTS");
    const int hot = addPrinter(Printers[0], u"下单"_s, m_station, 0);
    route(hot, {u"热菜"_s, u"酒水"_s});
    // Extra categories make the routing list longer than the three seeded ones.
    for (const QString &c : {u"海鲜"_s, u"主食"_s, u"汤羹"_s, u"烧腊"_s, u"甜品"_s})
        db().exec(u"insert into 菜品大类 (类型) values (?)"_s, {c});
    QList<QPair<QString, QWidget *>> windows;
    windows.append({u"xiadanpossetdlg"_s, show<Txiadanpossetdlg>()});
    auto *routing = show<Tchokitchendlg>();
    // Choosing the first printer ticks its routed categories in the shot.
    routing->findChild<QComboBox *>(u"DBLookupComboBox1"_s)->setCurrentIndex(0);
    windows.append({u"chokitchendlg"_s, routing});
    windows.append({u"linecontroldlg"_s, show<Tlinecontroldlg>()});
    windows.append({u"frmlong"_s, show<Tfrmlong>()});
    for (const auto &[name, w] : windows) {
        // grab renders the window into a pixmap; a null pixmap fails the test.
        const QPixmap shot = w->grab();
        QVERIFY(!shot.isNull());
        // Every control fits: the window is at least as large as its layout asks.
        QVERIFY2(w->width() >= w->minimumSizeHint().width() && w->height() >= w->minimumSizeHint().height(),
                 qPrintable(name));
        if (!folder.isEmpty()) {
            // mkpath creates the folder and any missing parents, and save must succeed for each
            // window.
            QDir().mkpath(folder);
            QVERIFY(shot.save(folder + u'/' + name + u".png"_s));
        }
    }
}

LUNET_DB_TEST_MAIN(TestPrinterSettings)

#include "tst_printersettings.moc"
