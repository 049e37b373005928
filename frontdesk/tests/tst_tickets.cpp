/*
 * Checks how kitchen tickets become bytes and where they go. layout turns a Ticket into
 * GBK-encoded lines for a raw port or a printer, using the known big categories and Settings such
 * as width, blank lines and page length. send reads the workstation's ticket printers and their
 * category routing, writes either to the port named in Settings or through TCustPrinter over a
 * RecordingPrinter, and reports a SendResult with printed, printers, failure and message.
 * replaceTicketPrinters and setCategories write the printer rows; ticketPrinters and categoriesOf
 * read them. Each test gets a fresh schema with three big categories, and COM2 is pointed at a
 * path through HOTEL_DEVICE_COM2 so that port bytes can be read back.
 */
#include "CustPrinter.h"
#include "DbFixture.h"
#include "Devices.h"
#include "Gbk.h"
#include "Race.h"
#include "ReceiptSettings.h"
#include "RecordingPrinter.h"
#include "SchemaUpgrade.h"
#include "Tickets.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace Tickets;

// Kitchen tickets: exact port bytes for both paper widths, per-printer routing and paging through
// a recording printer, failures reported as not printed, and the printer records.
class TestTickets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Fixes the default locale so number and date formatting in the expected lines does not depend
    // on the machine; cleanup restores it after timeLineIgnoresTheLocale changes it.
    void initTestCase();
    void init();
    void cleanup();
    void orderTicketOnPort58();
    void addReturnTicketOnPort76();
    void nameCutInsideChineseCharacter();
    void eachPrinterGetsOnlyItsCategories();
    void pagedByLineCount();
    void groupsInStoredOrderInOneRead();
    void failingPortIsNotPrinted();
    void failingPrinterStopsAndIsNotPrinted();
    void addReturnWithoutScratchRows();
    void failureSaysWhy_data();
    void failureSaysWhy();
    void nameWinsOverIndex();
    void replacingPrintersDropsTheirRouting();
    void timeLineIgnoresTheLocale_data();
    void timeLineIgnoresTheLocale();
    void quantitiesRoundHalfAway_data();
    void quantitiesRoundHalfAway();
    void replacingPrintersRace();
    void settingCategoriesRace();

private:
    Database &db() { return m_fx->db(); }
    Ticket orderTicket() const;
    QString timeLine(const Ticket &t) const;
    void routeTwoPrinters();
    QStringList printerNames(const QString &workstation);
    std::unique_ptr<DbFixture> m_fx;
    QTemporaryDir m_dir;
};

void TestTickets::initTestCase()
{
    QLocale::setDefault(QLocale::c());
}

void TestTickets::init()
{
    // Only these three categories are known; orderTicket's 其他 is not one of them.
    m_fx = std::make_unique<DbFixture>(DbFixture::WithSchema);
    for (const QString &c : {u"热菜"_s, u"凉菜"_s, u"酒水"_s})
        db().exec(u"insert into 菜品大类 (类型) values (?)"_s, {c});
}

void TestTickets::cleanup()
{
    m_fx.reset();
    QLocale::setDefault(QLocale::c());
    qunsetenv("HOTEL_DEVICE_COM2");
}

// Three lines of 1, 12 and 2 for a total of 15; the 其他 line has no known category to print under.
Ticket TestTickets::orderTicket() const
{
    Ticket t;
    t.kind = Kind::Order;
    t.billNo = u"B001"_s;
    t.table = u"A1"_s;
    t.guests = u"4"_s;
    t.at = QDateTime(QDate(2024, 3, 5), QTime(18, 7, 9));
    t.lines = {{u"宫保鸡丁"_s, 1, u"份"_s, {}, u"热菜"_s},
               {u"啤酒"_s, 12, u"瓶"_s, {}, u"酒水"_s},
               {u"神秘菜"_s, 2, u"份"_s, {}, u"其他"_s}};
    return t;
}

// Every test stamps its tickets with the same time, so the expected last line is a constant; the
// assert catches a ticket stamped otherwise.
QString TestTickets::timeLine(const Ticket &t) const
{
    // Every ticket of these tests is stamped 2024-03-05 18:07:09.
    Q_ASSERT(t.at == QDateTime(QDate(2024, 3, 5), QTime(18, 7, 9)));
    return u"下单时间:2024-03-05   18:07:09"_s;
}

QStringList TestTickets::printerNames(const QString &workstation)
{
    QStringList names;
    for (const PrinterRow &row : ticketPrinters(db(), workstation))
        names.append(row.name);
    return names;
}

// GBK-encodes each line and ends it with CR LF; an empty line becomes "\n\r\n", an extra LF before
// the CR LF. For example {"", "x"} gives "\n\r\nx\r\n", and an empty list gives an empty array.
static QByteArray crlf(const QStringList &lines)
{
    QByteArray b;
    for (const QString &l : lines) {
        if (l.isEmpty())
            b.append('\n');
        b.append(Gbk::encode(l)).append("\r\n");
    }
    return b;
}

void TestTickets::orderTicketOnPort58()
{
    // Through the COM2 mapping the port's bytes land in this file, which is read back below.
    const QString path = m_dir.filePath(u"com2.bin"_s);
    qputenv("HOTEL_DEVICE_COM2", path.toLocal8Bit());
    Settings s;
    s.rawPort = true;
    s.port = u"COM2"_s;
    // Width 32 is the 58 mm paper, so the rule is 32 dashes; lineFlag adds the empty line after
    // each dish, written as "\n\r\n".
    s.width = 32;
    s.lineFlag = true;
    s.lineControl = 3;
    const Ticket t = orderTicket();
    RecordingPrinter rec;
    TCustPrinter printer(rec);
    const SendResult r = send(db(), u"WS1"_s, t, s, printer);
    QVERIFY(r.printed);
    // Quantities fill three characters: 1 prints as "1.0" and 12 as "12.", while the total 15.0 is
    // 1 + 12 + 2.
    const QString rule(32, u'-');
    // The unknown category prints nowhere but its 2 counts in the total.
    const QByteArray expected = crlf({u"单号:B001"_s,
                                      u"台号:A1 人数:4"_s,
                                      rule,
                                      u"菜名                  数量"_s,
                                      rule,
                                      u"热菜:"_s,
                                      u"**********"_s,
                                      u"单号:B001  台号:A1"_s,
                                      u"宫保鸡丁              1.0份"_s,
                                      {},
                                      rule,
                                      u"酒水:"_s,
                                      u"**********"_s,
                                      u"单号:B001  台号:A1"_s,
                                      u"啤酒                  12.瓶"_s,
                                      {},
                                      rule,
                                      rule,
                                      u"***总数:15.0***"_s,
                                      timeLine(t)})
        + "\n\r\n\n\r\n\n\r\n";
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), expected);
    // A raw-port ticket creates no printer job.
    QVERIFY(rec.jobs().isEmpty());
}

void TestTickets::addReturnTicketOnPort76()
{
    // Two scratch rows of B001, an addition and a return, and one of B002 that scratchLines must
    // leave out.
    db().exec(u"insert into 加菜退菜零时表 (单号, 菜名, 数量, 单位, 状态, 类型) values (?, ?, ?, ?, ?, ?)"_s,
              {u"B001"_s, u"宫保鸡丁"_s, 1.0, u"份"_s, u"加菜"_s, u"热菜"_s});
    db().exec(u"insert into 加菜退菜零时表 (单号, 菜名, 数量, 单位, 状态, 类型) values (?, ?, ?, ?, ?, ?)"_s,
              {u"B001"_s, u"拍黄瓜"_s, 2.0, u"盘"_s, u"退菜"_s, u"凉菜"_s});
    db().exec(u"insert into 加菜退菜零时表 (单号, 菜名, 数量, 单位, 状态, 类型) values (?, ?, ?, ?, ?, ?)"_s,
              {u"B002"_s, u"别的单"_s, 5.0, u"份"_s, u"加菜"_s, u"热菜"_s});
    Ticket t;
    t.kind = Kind::AddReturn;
    t.billNo = u"B001"_s;
    t.table = u"A1"_s;
    t.guests = u"4"_s;
    t.at = QDateTime(QDate(2024, 3, 5), QTime(18, 7, 9));
    t.lines = scratchLines(db(), u"B001"_s);
    QCOMPARE(t.lines.size(), 2);
    Settings s;
    s.rawPort = true;
    // Default Settings give a 42-dash rule; the returned 2.0 adds to the total like the added 1.0,
    // for 3.0.
    const QList<QByteArray> lines = layout(t, Output::Port, bigCategories(db()), s);
    const QString rule(42, u'-');
    QList<QByteArray> expected;
    for (const QString &l : {u"单号: B001"_s, u"台号: A1人数:4"_s, rule, u"菜名          数量         状态"_s, rule,
                             u"热菜:"_s, u"**********"_s, u"单号:B001  台号:A1"_s, u"宫保鸡丁      1.0份        加菜"_s,
                             rule, u"凉菜:"_s, u"**********"_s, u"单号:B001  台号:A1"_s,
                             u"拍黄瓜        2.0盘        退菜"_s, rule, rule, u"***总数:3.0***"_s, timeLine(t)})
        expected.append(Gbk::encode(l));
    QCOMPARE(lines, expected);
    // With a count of 0, portBytes gives each line plus CR LF and nothing before or after, since
    // crlf({}) is empty.
    QCOMPARE(
        portBytes(lines, 0), crlf({}) + [&] {
            QByteArray b;
            for (const QByteArray &l : expected)
                b += l + "\r\n";
            return b;
        }());
    // On a printer the header lines lose the blank after the colon.
    const QList<QByteArray> onPrinter = layout(t, Output::Printer, {u"凉菜"_s}, s);
    QCOMPARE(onPrinter.at(0), Gbk::encode(u"单号:B001"_s));
    QCOMPARE(onPrinter.at(1), Gbk::encode(u"台号:A1 人数:4"_s));
    // Only 凉菜 is passed here, and the total is 2.0, the 拍黄瓜 line alone.
    QCOMPARE(onPrinter.at(onPrinter.size() - 2), Gbk::encode(u"***总数:2.0***"_s));
}

void TestTickets::nameCutInsideChineseCharacter()
{
    Ticket t = orderTicket();
    t.lines = {{u"ABC一二三四五六七八九十"_s, 1, u"份"_s, {}, u"热菜"_s}};
    const QList<QByteArray> lines = layout(t, Output::Port, {u"热菜"_s}, Settings{});
    const QByteArray name = Gbk::encode(u"ABC一二三四五六七八九十"_s);
    QCOMPARE(name.size(), 23);
    QCOMPARE(lines.at(8), name.left(22) + "1.0" + Gbk::encode(u"份"_s));
}

void TestTickets::routeTwoPrinters()
{
    // WS1 routes to P-Hot at list index 1 and P-Drink at 2, and WS2 also has a P-Hot row at index
    // 0; categories are set by printer name.
    replaceTicketPrinters(db(), u"WS1"_s, {{u"P-Hot"_s, 1}, {u"P-Drink"_s, 2}});
    replaceTicketPrinters(db(), u"WS2"_s, {{u"P-Hot"_s, 0}});
    QVERIFY(setCategories(db(), u"P-Hot"_s, {u"热菜"_s}));
    QVERIFY(setCategories(db(), u"P-Drink"_s, {u"酒水"_s}));
}

void TestTickets::eachPrinterGetsOnlyItsCategories()
{
    routeTwoPrinters();
    // The list order matches the stored indexes, so name and index agree here.
    RecordingPrinter rec({u"Other"_s, u"P-Hot"_s, u"P-Drink"_s});
    TCustPrinter printer(rec);
    Settings s;
    const Ticket t = orderTicket();
    const SendResult r = send(db(), u"WS1"_s, t, s, printer);
    QVERIFY(r.printed);
    // One job per printer with only its own group; each total counts just that job's line, 1.0 and
    // 12.0, and the 其他 line prints on neither.
    QCOMPARE(r.printers, (QStringList{u"P-Hot"_s, u"P-Drink"_s}));
    QCOMPARE(rec.jobs().size(), 2);
    const QString rule(42, u'-');
    QCOMPARE(rec.jobs().at(0).printer, u"P-Hot"_s);
    QCOMPARE(rec.jobs().at(0).lines(),
             (QStringList{u"单号:B001"_s, u"台号:A1 人数:4"_s, rule, u"菜名                  数量"_s, rule, u"热菜:"_s,
                          u"**********"_s, u"单号:B001  台号:A1"_s, u"宫保鸡丁              1.0份"_s, rule, rule,
                          u"***总数:1.0***"_s, timeLine(t)}));
    QCOMPARE(rec.jobs().at(1).printer, u"P-Drink"_s);
    QCOMPARE(rec.jobs().at(1).lines(),
             (QStringList{u"单号:B001"_s, u"台号:A1 人数:4"_s, rule, u"菜名                  数量"_s, rule, u"酒水:"_s,
                          u"**********"_s, u"单号:B001  台号:A1"_s, u"啤酒                  12.瓶"_s, rule, rule,
                          u"***总数:12.0***"_s, timeLine(t)}));
    for (const auto &job : rec.jobs())
        QCOMPARE(job.state, RecordingPrinter::Job::Ended);
    QVERIFY(rec.protocolErrors().isEmpty());
}

void TestTickets::groupsInStoredOrderInOneRead()
{
    // A printer's groups print in the order they were routed, and the printers and their routing
    // are one read however many printers a workstation has.
    replaceTicketPrinters(db(), u"WS1"_s, {{u"P-Hot"_s, 1}});
    RecordingPrinter rec({u"Other"_s, u"P-Hot"_s, u"P-Drink"_s, u"P-Cold"_s});
    TCustPrinter printer(rec);
    // statementCount counts database statements; the second send, with three printers, must cost
    // as many as the first with one.
    qint64 before = db().statementCount();
    QVERIFY(send(db(), u"WS1"_s, orderTicket(), Settings{}, printer).printed);
    const qint64 onePrinter = db().statementCount() - before;

    replaceTicketPrinters(db(), u"WS1"_s, {{u"P-Cold"_s, 3}, {u"P-Hot"_s, 1}, {u"P-Drink"_s, 2}});
    // P-Hot gets 酒水 routed before 热菜, so its ticket must print the 酒水 group first.
    QVERIFY(setCategories(db(), u"P-Hot"_s, {u"酒水"_s, u"热菜"_s}));
    QVERIFY(setCategories(db(), u"P-Drink"_s, {u"酒水"_s}));
    QVERIFY(setCategories(db(), u"P-Cold"_s, {u"凉菜"_s}));
    before = db().statementCount();
    const SendResult r = send(db(), u"WS1"_s, orderTicket(), Settings{}, printer);
    QCOMPARE(db().statementCount() - before, onePrinter);
    QVERIFY(r.printed);
    // By list position; the cold printer has nothing of this ticket.
    QCOMPARE(r.printers, (QStringList{u"P-Hot"_s, u"P-Drink"_s}));
    const QStringList hot = rec.jobs().at(0).lines();
    QCOMPARE(rec.jobs().at(0).printer, u"P-Hot"_s);
    QVERIFY(hot.indexOf(u"酒水:"_s) >= 0);
    QVERIFY(hot.indexOf(u"酒水:"_s) < hot.indexOf(u"热菜:"_s));
}

void TestTickets::pagedByLineCount()
{
    routeTwoPrinters();
    RecordingPrinter rec({u"Other"_s, u"P-Hot"_s, u"P-Drink"_s});
    TCustPrinter printer(rec);
    Settings s;
    s.lineFlag = true;
    // pageLength 10 caps the lines per job: each page becomes a separate job, as the draws check
    // shows.
    s.pageLength = 10;
    Ticket t = orderTicket();
    for (int i = 0; i < 5; ++i)
        t.lines.append({u"菜%1"_s.arg(i), 1, u"份"_s, {}, u"热菜"_s});
    const SendResult r = send(db(), u"WS1"_s, t, s, printer);
    QVERIFY(r.printed);
    QStringList drawn;
    int hotJobs = 0;
    for (const auto &job : rec.jobs()) {
        QVERIFY(job.draws.size() <= 10);
        if (job.printer == u"P-Hot"_s) {
            ++hotJobs;
            for (const auto &d : job.draws)
                drawn.append(d.text);
        }
    }
    // 6 dish lines with a header and an empty line each, plus 11 fixed lines: 29 lines, 3 pages.
    const QList<QByteArray> lines = layout(t, Output::Printer, {u"热菜"_s}, s);
    QCOMPARE(lines.size(), 29);
    // 29 lines split as 10, 10 and 9 give three hot jobs, and the drink job follows as the fourth.
    QCOMPARE(hotJobs, 3);
    QStringList expected;
    for (const QByteArray &l : lines)
        if (!l.isEmpty())
            expected.append(Gbk::decodeLossy(l));
    QCOMPARE(drawn, expected);
    // The tenth line of the first page is an empty line, so the page shows nine.
    QCOMPARE(rec.jobs().at(0).printer, u"P-Hot"_s);
    QCOMPARE(rec.jobs().at(0).lines(), expected.mid(0, 9));
    QCOMPARE(rec.jobs().at(1).lines().first(), expected.at(9));
    QCOMPARE(rec.jobs().at(2).lines().last(), timeLine(t));
    QCOMPARE(rec.jobs().at(3).printer, u"P-Drink"_s);
}

void TestTickets::failingPortIsNotPrinted()
{
    // A folder cannot be opened as a device.
    qputenv("HOTEL_DEVICE_COM2", m_dir.path().toLocal8Bit());
    Settings s;
    s.rawPort = true;
    s.port = u"COM2"_s;
    RecordingPrinter rec;
    TCustPrinter printer(rec);
    const SendResult r = send(db(), u"WS1"_s, orderTicket(), s, printer);
    QVERIFY(!r.printed);
    QCOMPARE(r.message, QStringView(PortNotReadyText).toString());
    s.port = u"C:/x"_s;
    QVERIFY(!send(db(), u"WS1"_s, orderTicket(), s, printer).printed);
}

void TestTickets::failingPrinterStopsAndIsNotPrinted()
{
    routeTwoPrinters();
    RecordingPrinter rec({u"Other"_s, u"P-Hot"_s, u"P-Drink"_s});
    // The failure comes during the first printer's job: that job is aborted, the drink printer is
    // never started and the printer is left not printing.
    rec.failAtDraw(3, u"纸用完"_s);
    TCustPrinter printer(rec);
    const SendResult r = send(db(), u"WS1"_s, orderTicket(), Settings{}, printer);
    QVERIFY(!r.printed);
    // An order ticket reports NoPrinterText whatever the printer said.
    QCOMPARE(r.message, QStringView(NoPrinterText).toString());
    QCOMPARE(rec.jobs().size(), 1); // the drink printer got nothing
    QCOMPARE(rec.jobs().at(0).state, RecordingPrinter::Job::Aborted);
    QVERIFY(!printer.Printing());

    rec.clear();
    // A failure at the start of an add/return ticket reports the printer's own words instead.
    rec.failBegin(u"脱机"_s);
    Ticket t = orderTicket();
    t.kind = Kind::AddReturn;
    const SendResult r2 = send(db(), u"WS1"_s, t, Settings{}, printer);
    QVERIFY(!r2.printed);
    QCOMPARE(r2.message, u"脱机"_s);
}

void TestTickets::addReturnWithoutScratchRows()
{
    Ticket t;
    t.kind = Kind::AddReturn;
    // B009 has no scratch rows, so the ticket has no lines and send reports NothingToPrint.
    t.lines = scratchLines(db(), u"B009"_s);
    RecordingPrinter rec;
    TCustPrinter printer(rec);
    const SendResult r = send(db(), u"WS1"_s, t, Settings{}, printer);
    QVERIFY(!r.printed);
    QCOMPARE(r.message, QStringView(NothingToPrintText).toString());

    // No ticket printer here: nothing prints and the ticket counts as printed.
    QVERIFY(send(db(), u"WS9"_s, orderTicket(), Settings{}, printer).printed);
    QVERIFY(rec.jobs().isEmpty());
}

void TestTickets::failureSaysWhy_data()
{
    // Each row names a way of sending, the Failure it must give and the message; printed is true
    // only for Failure::None.
    QTest::addColumn<QString>("send");
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("message");
    const auto row = [](const char *tag, const QString &send, Failure failure, const QString &message) {
        QTest::newRow(tag) << send << int(failure) << message;
    };
    row("printed", u"order"_s, Failure::None, QString());
    row("port not ready", u"port"_s, Failure::PortNotReady, QStringView(PortNotReadyText).toString());
    row("port test print", u"port test"_s, Failure::PortNotReady, QStringView(PortNotReadyText).toString());
    row("receipt port test print", u"receipt port test"_s, Failure::PortNotReady,
        QStringView(PortNotReadyText).toString());
    row("order ticket, printer fails", u"order fails"_s, Failure::PrinterFailed, QStringView(NoPrinterText).toString());
    // The printer's own words, yet the same reason.
    row("add/return ticket, printer fails", u"add/return fails"_s, Failure::PrinterFailed, u"脱机"_s);
    row("add/return ticket without lines", u"add/return empty"_s, Failure::NothingToPrint,
        QStringView(NothingToPrintText).toString());
}

void TestTickets::failureSaysWhy()
{
    QFETCH(QString, send);
    QFETCH(int, failure);
    QFETCH(QString, message);
    // A folder cannot be opened as a device.
    qputenv("HOTEL_DEVICE_COM2", m_dir.path().toLocal8Bit());
    routeTwoPrinters();
    RecordingPrinter rec({u"P-Hot"_s, u"P-Drink"_s});
    // Send names ending in "fails" make the recording printer fail to begin with 脱机.
    if (send.endsWith(u"fails"_s))
        rec.failBegin(u"脱机"_s);
    TCustPrinter printer(rec);
    Ticket t = orderTicket();
    if (send.startsWith(u"add/return"_s))
        t.kind = Kind::AddReturn;
    if (send == u"add/return empty"_s)
        t.lines.clear();
    Settings s;
    // Only "port" sends raw to COM2, which is a folder here and so not ready; the other send rows
    // go to the printers.
    s.rawPort = send == u"port"_s;
    s.port = u"COM2"_s;
    SendResult r;
    // The two port tests run the ticket's and the receipt settings' port test prints on the same
    // unready COM2 and must give the same PortNotReady reason.
    if (send == u"port test"_s)
        r = printPortTest(u"COM2"_s, false);
    else if (send == u"receipt port test"_s)
        r = ReceiptSettings::printPortTest(u"COM2"_s, false);
    else
        r = Tickets::send(db(), u"WS1"_s, t, s, printer);
    QCOMPARE(int(r.failure), failure);
    QCOMPARE(r.printed, failure == int(Failure::None));
    QCOMPARE(r.message, message);
}

void TestTickets::nameWinsOverIndex()
{
    routeTwoPrinters();
    // The printer list changed order since the rows were saved.
    RecordingPrinter rec({u"P-Drink"_s, u"P-Hot"_s, u"Other"_s});
    TCustPrinter printer(rec);
    const QList<PrinterRow> rows = ticketPrinters(db(), u"WS1"_s);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(1).name, u"P-Drink"_s);
    // The stored P-Drink row keeps index 2, which in the new list is Other; selectPrinter picks by
    // name first, so P-Drink prints.
    QCOMPARE(rows.at(1).index, 2);
    selectPrinter(printer, rows.at(1));
    printer.BeginDoc();
    QCOMPARE(printer.CurrentPrinter(), u"P-Drink"_s);
    printer.EndDoc();
    // A name no longer in the list falls back to the index.
    PrinterRow gone = rows.at(1);
    gone.name = u"Removed"_s;
    selectPrinter(printer, gone);
    printer.BeginDoc();
    QCOMPARE(printer.CurrentPrinter(), u"Other"_s);
    printer.EndDoc();
}

void TestTickets::replacingPrintersDropsTheirRouting()
{
    routeTwoPrinters();
    QCOMPARE(categoriesOfName(db(), u"P-Hot"_s), QStringList{u"热菜"_s});
    const QList<PrinterRow> ws2 = ticketPrinters(db(), u"WS2"_s);
    QCOMPARE(ws2.size(), 1);
    // The first row of the name is WS1's; WS2's row has no categories of its own.
    QVERIFY(categoriesOf(db(), ws2.at(0).id).isEmpty());
    // Three printer rows: two of WS1 and one of WS2.
    QCOMPARE(allTicketPrinters(db()).size(), 3);

    // The name is stored trimmed and with kind 下单. All routing rows go too, since they belonged to
    // WS1's old P-Hot and P-Drink, while WS2's row stays.
    replaceTicketPrinters(db(), u"WS1"_s, {{u"  P-New  "_s, 4}});
    const QList<PrinterRow> ws1 = ticketPrinters(db(), u"WS1"_s);
    QCOMPARE(ws1.size(), 1);
    QCOMPARE(ws1.at(0).name, u"P-New"_s);
    QCOMPARE(ws1.at(0).kind, u"下单"_s);
    QCOMPARE(db().scalar(u"select count(*) from 打印类别"_s).toInt(), 0);
    QCOMPARE(ticketPrinters(db(), u"WS2"_s).size(), 1);
    // setCategories returns false for a name with no printer row.
    QVERIFY(!setCategories(db(), u"Nobody"_s, {u"热菜"_s}));

    // A failure part way leaves the rows as they were.
    db().failAtStatement(3);
    // The injected failure throws DbError from inside the replacement; failAtStatement(0) switches
    // it off before the rows are read back.
    QVERIFY_THROWS_EXCEPTION(DbError, replaceTicketPrinters(db(), u"WS1"_s, {{u"A"_s, 0}, {u"B"_s, 1}}));
    db().failAtStatement(0);
    QCOMPARE(ticketPrinters(db(), u"WS1"_s).at(0).name, u"P-New"_s);
}

void TestTickets::timeLineIgnoresTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("C") << u"C"_s;
    QTest::newRow("zh_CN") << u"zh_CN"_s;
    QTest::newRow("en_US") << u"en_US"_s;
    QTest::newRow("de_DE") << u"de_DE"_s;
}

void TestTickets::timeLineIgnoresTheLocale()
{
    QFETCH(QString, locale);
    QLocale::setDefault(QLocale(locale));
    Ticket t = orderTicket();
    // Hour, minute and second are zero-padded, as in 09:05:03, in every locale.
    t.at = QDateTime(QDate(2024, 11, 25), QTime(9, 5, 3));
    Settings s;
    s.width = 32;
    const QList<QByteArray> lines = layout(t, Output::Port, {u"热菜"_s}, s);
    QCOMPARE(Gbk::decodeLossy(lines.last()), u"下单时间:2024-11-25   09:05:03"_s);
    // It fits the 58 mm paper.
    QVERIFY(lines.last().size() <= 32);
}

void TestTickets::quantitiesRoundHalfAway_data()
{
    QTest::addColumn<bool>("order");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QString>("dishLine");
    QTest::addColumn<QString>("totalLine");
    // The order ticket shows two decimals cut to three characters.
    QTest::newRow("order 0.995") << true << 0.995 << u"菜                    1.0份"_s << u"***总数:1.0***"_s;
    QTest::newRow("order 9.995") << true << 9.995 << u"菜                    10.份"_s << u"***总数:10.0***"_s;
    // 0.35 cut to three characters shows "0.3", yet the total, rounded to one decimal, reads 0.4.
    QTest::newRow("order 0.35") << true << 0.35 << u"菜                    0.3份"_s << u"***总数:0.4***"_s;
    // Add/return lines round to one decimal away from zero: 0.35 gives 0.4, 1.15 gives 1.2 and
    // -0.35 gives -0.4, and the total matches the line.
    QTest::newRow("add/return 0.35") << false << 0.35 << u"菜            0.4份        加菜"_s << u"***总数:0.4***"_s;
    QTest::newRow("add/return 1.15") << false << 1.15 << u"菜            1.2份        加菜"_s << u"***总数:1.2***"_s;
    QTest::newRow("add/return -0.35") << false << -0.35 << u"菜            -0.4份       加菜"_s << u"***总数:-0.4***"_s;
}

void TestTickets::quantitiesRoundHalfAway()
{
    QFETCH(bool, order);
    QFETCH(double, quantity);
    QFETCH(QString, dishLine);
    QFETCH(QString, totalLine);
    Ticket t = orderTicket();
    t.kind = order ? Kind::Order : Kind::AddReturn;
    t.lines = {{u"菜"_s, quantity, u"份"_s, u"加菜"_s, u"热菜"_s}};
    const QList<QByteArray> lines = layout(t, Output::Port, {u"热菜"_s}, Settings{});
    QCOMPARE(Gbk::decodeLossy(lines.at(8)), dishLine);
    QCOMPARE(Gbk::decodeLossy(lines.at(11)), totalLine);
}

void TestTickets::replacingPrintersRace()
{
    const QStringList mine{u"P-Mine1"_s, u"P-Mine2"_s};
    const QStringList theirs{u"P-Theirs"_s};
    // The first callback resets the rows to routeTwoPrinters' state, the next two replace WS1's
    // list with different printers, and the last checks the outcome.
    raceAtEveryStatement(
        *m_fx,
        [&] {
            db().exec(u"delete from 打印类别"_s);
            db().exec(u"delete from 打印机"_s);
            routeTwoPrinters();
        },
        [&](Database &d) {
            replaceTicketPrinters(d, u"WS1"_s, {{mine.at(0), 0}, {mine.at(1), 1}});
        },
        [&](Database &d) {
            replaceTicketPrinters(d, u"WS1"_s, {{theirs.at(0), 3}});
        },
        [&](qint64) {
            // One of the two lists, never both or a mix; the old rows' routing is gone.
            const QStringList names = printerNames(u"WS1"_s);
            QVERIFY2(names == mine || names == theirs, qPrintable(names.join(u',')));
            QCOMPARE(printerNames(u"WS2"_s), QStringList{u"P-Hot"_s});
            // Every routing row belonged to WS1's old printers, so whichever replacement wins,
            // none is left.
            QCOMPARE(db().scalar(u"select count(*) from 打印类别"_s).toInt(), 0);
        });
}

void TestTickets::settingCategoriesRace()
{
    const QStringList mine{u"热菜"_s, u"凉菜"_s};
    const QStringList theirs{u"酒水"_s};
    raceAtEveryStatement(
        *m_fx,
        [&] {
            db().exec(u"delete from 打印类别"_s);
            db().exec(u"delete from 打印机"_s);
            routeTwoPrinters();
        },
        [&](Database &d) { QVERIFY(setCategories(d, u"P-Hot"_s, mine)); },
        [&](Database &d) {
            // A false return, meaning no printer named P-Hot, is turned into an AppError so that
            // this writer's failure is not silent.
            if (!setCategories(d, u"P-Hot"_s, theirs))
                throw AppError(u"no printer P-Hot"_s);
        },
        [&](qint64) {
            QStringList hot = categoriesOfName(db(), u"P-Hot"_s);
            // Sorted because only the set of categories matters, not their stored order: P-Hot
            // must hold one writer's set whole, and P-Drink keeps its own.
            hot.sort();
            QStringList a = mine, b = theirs;
            a.sort();
            b.sort();
            QVERIFY2(hot == a || hot == b, qPrintable(hot.join(u',')));
            QCOMPARE(categoriesOfName(db(), u"P-Drink"_s), QStringList{u"酒水"_s});
        });
}

LUNET_DB_CORE_TEST_MAIN(TestTickets)
#include "tst_tickets.moc"
