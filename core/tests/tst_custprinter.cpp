/*
 * Drives TCustPrinter, a cursor-based text printer, through a backend: RecordingPrinter, which
 * keeps each job's draws, end state and protocol errors, or QtPrintBackend for system printers,
 * PDF and images. X starts at half a character width, Y at one line height; a text draws at the
 * cursor with X rounded down and moves X by half a character per single-byte unit; a new line
 * returns X to the start and moves Y by lineHeight + lineHeight / 3. BeginDoc picks the printer
 * (name first, then index) and opens a job; drawing outside a job throws; beginning again, failing
 * while drawing, or destroying the printer aborts the open job.
 */
#include "CustPrinter.h"
#include "Errors.h"
#include "QtPrintBackend.h"
#include "RecordingPrinter.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// "x,y,text" per draw, which QCOMPARE can print.
QStringList drawn(const RecordingPrinter::Job &job)
{
    QStringList list;
    for (const RecordingPrinter::Draw &d : job.draws)
        list << QString::number(d.x) + u',' + QString::number(d.y) + u',' + d.text;
    return list;
}

// A script of calls: "T:text" PrintText, "L:text" PrintLine, "N" NewLine.
void run(TCustPrinter &printer, const QStringList &script)
{
    // Each script step is one of the three calls. An unknown step marks the test failed, so a typo
    // in a data row cannot pass unnoticed.
    for (const QString &step : script) {
        if (step == u"N"_s)
            printer.NewLine();
        else if (step.startsWith(u"T:"_s))
            printer.PrintText(step.mid(2));
        else if (step.startsWith(u"L:"_s))
            printer.PrintLine(step.mid(2));
        else
            QFAIL("unknown step");
    }
}

// Returns the AppError's text, or an empty string when the call throws nothing, so an empty
// expected error means the call succeeded. Other exceptions pass through.
QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const AppError &e) {
        return e.text();
    }
    return QString();
}

} // namespace

class TestCustPrinter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaults();
    void layout_data();
    void layout();
    void pagesAsTextLines();
    void selection_data();
    void selection();
    void fontSize_data();
    void fontSize();
    void instancesKeepTheirOwnSelection();
    void callsOutsideAJobRaise_data();
    void callsOutsideAJobRaise();
    void nextJobStartsAtTopLeft();
    void beginWhileOpenDropsTheOpenJob();
    void failedBeginLeavesNoJob();
    void failureWhileDrawingDoesNotBlockTheNextJob();
    void destroyingDropsTheOpenJob();

    void systemPrintersEnumerate();
    void pdfOutput();
    void imageOutputDrawsBelowTheTopOfTheCell();
};

void TestCustPrinter::defaults()
{
    RecordingPrinter rec;
    TCustPrinter printer(rec);
    QCOMPARE(printer.PrinterIndex(), 0);
    QCOMPARE(printer.PrinterName(), QString());
    // 10 points is also what prints when the setting is 0 or negative (see fontSize).
    QCOMPARE(printer.PrinterFontSize(), 10);
    QVERIFY(!printer.Printing());
}

void TestCustPrinter::layout_data()
{
    QTest::addColumn<int>("charWidth");
    QTest::addColumn<int>("lineHeight");
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QStringList>("draws");
    QTest::addColumn<double>("endX");
    QTest::addColumn<int>("endY");

    // With cw 20 and lh 30, the first text draws at x = 20 / 2 = 10 and y = 30. One single-byte
    // character advances 10, ending at 20.
    QTest::newRow("first line one line down, half a character in")
        << 20 << 30 << QStringList{u"T:a"_s} << QStringList{u"10,30,a"_s} << 20.0 << 30;
    // Empty texts draw nothing and leave X at 10.
    QTest::newRow("empty text advances nothing")
        << 20 << 30 << QStringList{u"T:"_s, u"T:"_s} << QStringList{} << 10.0 << 30;
    // An empty PrintLine still moves down one step of 30 + 30 / 3 = 40, to 70.
    QTest::newRow("empty line still moves down") << 20 << 30 << QStringList{u"L:"_s} << QStringList{} << 10.0 << 70;
    // Each Chinese character advances a full character width: 10 + 2 × 20 = 50 for the amount,
    // then five half-width units of 10 end at 100.
    QTest::newRow("total and amount") << 20 << 30 << QStringList{u"T:合计"_s, u"T:12.50"_s}
                                      << QStringList{u"10,30,合计"_s, u"50,30,12.50"_s} << 100.0 << 30;
    // 21 / 2 + 4.5 * 21 = 105; adding each text's width rounded down would end at 104.
    QTest::newRow("total and amount, odd character width")
        << 21 << 30 << QStringList{u"T:合计"_s, u"T:12.50"_s} << QStringList{u"10,30,合计"_s, u"52,30,12.50"_s} << 105.0
        << 30;
    // With half width 10.5, X runs exactly through 10.5, 21, 31.5, 42 and 52.5, and each draw uses
    // X rounded down.
    QTest::newRow("odd widths stay exact over many texts")
        << 21 << 30 << QStringList{u"T:a"_s, u"T:b"_s, u"T:c"_s, u"T:d"_s}
        << QStringList{u"10,30,a"_s, u"21,30,b"_s, u"31,30,c"_s, u"42,30,d"_s} << 52.5 << 30;
    // Lines are 30 + 30 / 3 = 40 apart: 30, 70, 110, with the cursor then at 150.
    QTest::newRow("lines four thirds apart")
        << 20 << 30 << QStringList{u"L:一"_s, u"L:二"_s, u"L:三"_s}
        << QStringList{u"10,30,一"_s, u"10,70,二"_s, u"10,110,三"_s} << 10.0 << 150;
    // 32 + 32 / 3 in integers is 32 + 10 = 42, so the lines are at 32 and 74 and the next at 116.
    QTest::newRow("line gap rounds down")
        << 20 << 32 << QStringList{u"L:一"_s, u"L:二"_s} << QStringList{u"10,32,一"_s, u"10,74,二"_s} << 10.0 << 116;
    // Two wide characters and a colon are five half units: 10 + 50 = 60. N brings X back to 10 on
    // y 70.
    QTest::newRow("new line returns to the left edge")
        << 20 << 30 << QStringList{u"T:单号:"_s, u"T:0012"_s, u"N"_s, u"T:台号:"_s}
        << QStringList{u"10,30,单号:"_s, u"60,30,0012"_s, u"10,70,台号:"_s} << 60.0 << 70;
    // Half width 8: four wide characters and two spaces are 10 units, so 8 + 80 = 88. Then 1.0
    // adds 3 units to reach 112, and the last character adds 2 to reach 128.
    QTest::newRow("padded columns advance by bytes, not characters")
        << 16 << 24 << QStringList{u"T:宫保鸡丁  "_s, u"T:1.0"_s, u"T:份"_s}
        << QStringList{u"8,24,宫保鸡丁  "_s, u"88,24,1.0"_s, u"112,24,份"_s} << 128.0 << 24;
    // PrintLine draws, then moves down, so the next text starts at the left of the following line.
    QTest::newRow("print line is text then new line")
        << 20 << 30 << QStringList{u"L:合计"_s, u"T:x"_s} << QStringList{u"10,30,合计"_s, u"10,70,x"_s} << 20.0 << 70;
}

void TestCustPrinter::layout()
{
    QFETCH(int, charWidth);
    QFETCH(int, lineHeight);
    QFETCH(QStringList, script);
    QFETCH(QStringList, draws);
    QFETCH(double, endX);
    QFETCH(int, endY);

    // A recorder offering one printer with the row's character width and line height, which the
    // printer reads back after BeginDoc.
    RecordingPrinter rec({u"P"_s}, charWidth, lineHeight);
    TCustPrinter printer(rec);
    printer.BeginDoc();
    QCOMPARE(printer.CharWidth(), charWidth);
    QCOMPARE(printer.LineHeight(), lineHeight);
    // Every job starts half a character in from the left and one line height down.
    QCOMPARE(printer.X(), charWidth / 2.0);
    QCOMPARE(printer.Y(), lineHeight);
    run(printer, script);
    QCOMPARE(drawn(rec.lastJob()), draws);
    QCOMPARE(printer.X(), endX);
    QCOMPARE(printer.Y(), endY);
    printer.EndDoc();
    QCOMPARE(rec.lastJob().state, RecordingPrinter::Job::Ended);
    QCOMPARE(rec.protocolErrors(), QStringList());
}

void TestCustPrinter::pagesAsTextLines()
{
    RecordingPrinter rec({u"P"_s}, 21, 31);
    TCustPrinter printer(rec);
    printer.BeginDoc();
    // PrintLine already ends the first line, so the following N leaves the second line empty; the
    // three texts join on the third line.
    run(printer, {u"L:单号:0012"_s, u"N"_s, u"T:合计"_s, u"T:12.50"_s, u"T:元"_s, u"N"_s, u"L:谢谢光临"_s});
    printer.EndDoc();
    QCOMPARE(rec.lastJob().lines(), (QStringList{u"单号:0012"_s, QString(), u"合计12.50元"_s, u"谢谢光临"_s}));
}

void TestCustPrinter::selection_data()
{
    QTest::addColumn<QStringList>("printers");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("error");

    const QStringList three{u"收银"_s, u"厨房"_s, u"吧台"_s};
    QTest::newRow("first by default") << three << 0 << QString() << u"收银"_s << QString();
    QTest::newRow("by index") << three << 2 << QString() << u"吧台"_s << QString();
    // A name that matches a listed printer is used whatever the index holds.
    QTest::newRow("name wins over index") << three << 2 << u"厨房"_s << u"厨房"_s << QString();
    // Names are matched without regard to case, and the listed spelling is the one used.
    QTest::newRow("name in another case")
        << QStringList{u"Kitchen_1"_s, u"Bar"_s} << 1 << u"kitchen_1"_s << u"Kitchen_1"_s << QString();
    QTest::newRow("name when index is beyond the list") << three << 7 << u"吧台"_s << u"吧台"_s << QString();
    // A name that matches nothing falls back to the index.
    QTest::newRow("unknown name falls back to index") << three << 1 << u"旧打印机"_s << u"厨房"_s << QString();
    // An index equal to the list's size is one past the end and fails. The message gives the
    // index.
    QTest::newRow("index just beyond the list") << three << 3 << QString() << QString() << u"打印机不存在：序号 3"_s;
    QTest::newRow("negative index") << three << -1 << QString() << QString() << u"打印机不存在：序号 -1"_s;
    QTest::newRow("no printers at all") << QStringList{} << 0 << QString() << QString() << u"打印机不存在：序号 0"_s;
    // When both the name and the index fail, the message names the printer and adds the index.
    QTest::newRow("unknown name and index beyond")
        << three << 5 << u"旧打印机"_s << QString() << u"打印机不存在：旧打印机（序号 5）"_s;
}

void TestCustPrinter::selection()
{
    QFETCH(QStringList, printers);
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QString, chosen);
    QFETCH(QString, error);

    RecordingPrinter rec(printers);
    TCustPrinter printer(rec);
    QCOMPARE(printer.Printers(), printers);
    printer.setPrinterIndex(index);
    printer.setPrinterName(name);
    // The printer is chosen and checked at BeginDoc, which is where the error is thrown.
    QCOMPARE(errorOf([&] { printer.BeginDoc(); }), error);
    if (error.isEmpty()) {
        QVERIFY(printer.Printing());
        QCOMPARE(printer.CurrentPrinter(), chosen);
        QCOMPARE(rec.jobs().size(), 1);
        QCOMPARE(rec.lastJob().printer, chosen);
    } else {
        QVERIFY(!printer.Printing());
        QVERIFY(rec.jobs().isEmpty());
        // After a failed BeginDoc no job is open, so drawing raises the not-printing error.
        QCOMPARE(errorOf([&] { printer.PrintLine(u"x"_s); }), u"打印机未开始打印"_s);
    }
    QCOMPARE(rec.protocolErrors(), QStringList());
}

void TestCustPrinter::fontSize_data()
{
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("printed");
    QTest::newRow("given") << 12 << 12;
    QTest::newRow("smallest") << 1 << 1;
    // 0 and negative sizes print at 10, yet PrinterFontSize still returns the value that was set.
    QTest::newRow("zero prints at the default") << 0 << 10;
    QTest::newRow("missing setting prints at the default") << -1 << 10;
}

void TestCustPrinter::fontSize()
{
    QFETCH(int, set);
    QFETCH(int, printed);
    RecordingPrinter rec;
    TCustPrinter printer(rec);
    printer.setPrinterFontSize(set);
    printer.BeginDoc();
    QCOMPARE(rec.lastJob().pointSize, printed);
    QCOMPARE(printer.PrinterFontSize(), set);
}

void TestCustPrinter::instancesKeepTheirOwnSelection()
{
    RecordingPrinter rec({u"A"_s, u"B"_s, u"C"_s});
    TCustPrinter receipts(rec);
    // Two printers sharing one backend: each keeps its own index and name.
    TCustPrinter tickets(rec);
    receipts.setPrinterIndex(2);
    tickets.setPrinterName(u"B"_s);
    const auto job = [](TCustPrinter &p) {
        p.BeginDoc();
        p.PrintLine(u"x"_s);
        p.EndDoc();
    };
    job(receipts);
    job(tickets);
    receipts.setPrinterIndex(0);
    // tickets still chooses B by name after receipts changes its index, and receipts then takes A
    // from index 0.
    job(tickets);
    job(receipts);
    QStringList used;
    for (const RecordingPrinter::Job &j : rec.jobs())
        used << j.printer;
    QCOMPARE(used, (QStringList{u"C"_s, u"B"_s, u"B"_s, u"A"_s}));
    QCOMPARE(tickets.PrinterIndex(), 0);
    QCOMPARE(rec.protocolErrors(), QStringList());
}

void TestCustPrinter::callsOutsideAJobRaise_data()
{
    QTest::addColumn<bool>("afterAJob");
    QTest::addColumn<QString>("call");
    // Two moments times four calls gives eight rows. E stands for EndDoc.
    for (const bool after : {false, true}) {
        const char *when = after ? "after end: " : "before begin: ";
        for (const QString &call : {u"T"_s, u"L"_s, u"N"_s, u"E"_s})
            QTest::addRow("%s%s", when, qPrintable(call)) << after << call;
    }
}

void TestCustPrinter::callsOutsideAJobRaise()
{
    QFETCH(bool, afterAJob);
    QFETCH(QString, call);
    RecordingPrinter rec;
    TCustPrinter printer(rec);
    if (afterAJob) {
        printer.BeginDoc();
        // A finished job leaves the printer just as unstarted as a new one.
        printer.EndDoc();
    }
    const QString error = errorOf([&] {
        if (call == u"T"_s)
            printer.PrintText(u"x"_s);
        else if (call == u"L"_s)
            printer.PrintLine(u"x"_s);
        else if (call == u"N"_s)
            printer.NewLine();
        else
            printer.EndDoc();
    });
    QCOMPARE(error, u"打印机未开始打印"_s);
    QCOMPARE(rec.protocolErrors(), QStringList());
}

void TestCustPrinter::nextJobStartsAtTopLeft()
{
    RecordingPrinter rec;
    TCustPrinter printer(rec);
    printer.BeginDoc();
    run(printer, {u"L:一"_s, u"L:二"_s, u"T:三"_s});
    printer.EndDoc();
    printer.BeginDoc();
    // Each job starts at the top left again, not where the previous job ended.
    QCOMPARE(printer.X(), 10.0);
    QCOMPARE(printer.Y(), 30);
    printer.PrintLine(u"四"_s);
    printer.EndDoc();
    QCOMPARE(rec.jobs().size(), 2);
    QCOMPARE(rec.jobs().at(0).state, RecordingPrinter::Job::Ended);
    QCOMPARE(rec.jobs().at(0).lines(), (QStringList{u"一"_s, u"二"_s, u"三"_s}));
    QCOMPARE(drawn(rec.jobs().at(1)), QStringList{u"10,30,四"_s});
    QCOMPARE(rec.protocolErrors(), QStringList());
}

void TestCustPrinter::beginWhileOpenDropsTheOpenJob()
{
    RecordingPrinter rec({u"A"_s, u"B"_s});
    TCustPrinter printer(rec);
    printer.BeginDoc();
    run(printer, {u"L:一"_s, u"T:二"_s});
    // The job is still open when the index changes and BeginDoc is called again.
    printer.setPrinterIndex(1);
    printer.BeginDoc();
    QCOMPARE(printer.Y(), 30);
    printer.PrintLine(u"三"_s);
    printer.EndDoc();
    QCOMPARE(rec.jobs().size(), 2);
    // The open job is aborted, and the new one opens on B starting at the top.
    QCOMPARE(rec.jobs().at(0).state, RecordingPrinter::Job::Aborted);
    QCOMPARE(rec.jobs().at(1).printer, u"B"_s);
    QCOMPARE(drawn(rec.jobs().at(1)), QStringList{u"10,30,三"_s});
    QCOMPARE(rec.protocolErrors(), QStringList());
}

void TestCustPrinter::failedBeginLeavesNoJob()
{
    RecordingPrinter rec;
    // The recorder's begin fails with this message, which reaches the caller unchanged, and no job
    // is recorded.
    rec.failBegin(u"脱机"_s);
    TCustPrinter printer(rec);
    QCOMPARE(errorOf([&] { printer.BeginDoc(); }), u"脱机"_s);
    QVERIFY(!printer.Printing());
    // The failed attempt is recorded with the name of the printer it was made on.
    QCOMPARE(rec.failedBegins(), QStringList{u"Recorder"_s});
    rec.failBegin(QString());
    printer.BeginDoc();
    printer.PrintLine(u"x"_s);
    printer.EndDoc();
    QCOMPARE(rec.jobs().size(), 1);
    QCOMPARE(rec.protocolErrors(), QStringList());
}

void TestCustPrinter::failureWhileDrawingDoesNotBlockTheNextJob()
{
    RecordingPrinter rec;
    TCustPrinter printer(rec);
    // The second draw of the job fails: PrintLine of the first line is the first draw.
    rec.failAtDraw(2, u"缺纸"_s);
    printer.BeginDoc();
    printer.PrintLine(u"一"_s);
    QCOMPARE(errorOf([&] { printer.PrintLine(u"二"_s); }), u"缺纸"_s);
    // The job with the failed draw is aborted, so BeginDoc works without an EndDoc.
    printer.BeginDoc();
    printer.PrintLine(u"一"_s);
    printer.EndDoc();
    QCOMPARE(rec.jobs().size(), 2);
    QCOMPARE(rec.jobs().at(0).state, RecordingPrinter::Job::Aborted);
    QCOMPARE(rec.jobs().at(1).state, RecordingPrinter::Job::Ended);
    QCOMPARE(drawn(rec.jobs().at(1)), QStringList{u"10,30,一"_s});
    QCOMPARE(rec.protocolErrors(), QStringList());
}

void TestCustPrinter::destroyingDropsTheOpenJob()
{
    RecordingPrinter rec;
    {
        TCustPrinter printer(rec);
        printer.BeginDoc();
        // The printer goes out of scope with its job open, which aborts the job.
        printer.PrintLine(u"x"_s);
    }
    {
        TCustPrinter printer(rec);
        printer.BeginDoc();
        printer.EndDoc();
    }
    QCOMPARE(rec.jobs().size(), 2);
    QCOMPARE(rec.jobs().at(0).state, RecordingPrinter::Job::Aborted);
    QCOMPARE(rec.jobs().at(1).state, RecordingPrinter::Job::Ended);
    QCOMPARE(rec.protocolErrors(), QStringList());
}

// The machine running the tests may have printers: nothing here prints on one.
void TestCustPrinter::systemPrintersEnumerate()
{
    // Only enumeration and failing selections run here, so no job ever reaches a real printer.
    TCustPrinter printer(std::make_unique<QtPrintBackend>());
    const QStringList printers = printer.Printers();
    QVERIFY(!printers.contains(QString()));
    // An index equal to the count is one past the end, whatever the machine's printers are.
    printer.setPrinterIndex(int(printers.size()));
    QCOMPARE(errorOf([&] { printer.BeginDoc(); }), u"打印机不存在：序号 "_s + QString::number(printers.size()));
    printer.setPrinterName(u"hotel-no-such-printer"_s);
    QCOMPARE(errorOf([&] { printer.BeginDoc(); }),
             u"打印机不存在：hotel-no-such-printer（序号 "_s + QString::number(printers.size()) + u"）"_s);
    QVERIFY(!printer.Printing());
}

void TestCustPrinter::pdfOutput()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"ticket.pdf"_s);
    // A PDF backend lists one printer, named by the file path.
    TCustPrinter printer(QtPrintBackend::toPdf(path));
    QCOMPARE(printer.Printers(), QStringList{path});
    printer.BeginDoc();
    const int small = printer.CharWidth();
    QVERIFY(small > 0);
    QVERIFY(printer.LineHeight() > small / 2);
    run(printer, {u"L:单号:000123"_s, u"L:台号:A01 人数:4"_s, u"T:合计"_s, u"T:12.50"_s, u"N"_s});
    printer.EndDoc();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A written PDF file starts with the "%PDF-" marker.
    QVERIFY(file.read(5) == "%PDF-");

    // Twice the points, about twice the width.
    printer.setPrinterFontSize(20);
    printer.BeginDoc();
    const int large = printer.CharWidth();
    // The second job is only measured: Abort drops it without ending it.
    printer.Abort();
    // Integer bounds: for small 12, the large width must lie strictly between 216 / 10 = 21 and
    // 264 / 10 = 26.
    QVERIFY2(large > small * 18 / 10 && large < small * 22 / 10, qPrintable(u"%1 %2"_s.arg(small).arg(large)));
}

void TestCustPrinter::imageOutputDrawsBelowTheTopOfTheCell()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"ticket.png"_s);
    // A 600 × 400 image, so ink can be measured pixel by pixel.
    TCustPrinter printer(QtPrintBackend::toImage(path, QSize(600, 400)));
    printer.BeginDoc();
    const int cw = printer.CharWidth();
    const int lh = printer.LineHeight();
    // The same step the layout uses between lines: line n's cell starts at lh + n × step.
    const int step = lh + lh / 3;
    // Three wide characters, then two wide characters and a bar, then four single-byte characters
    // and a bar.
    run(printer, {u"L:我我我"_s, u"L:我我|"_s, u"L:abcd|"_s});
    printer.EndDoc();

    const QImage image(path);
    QVERIFY(!image.isNull());
    // A pixel counts as ink when its gray level is below 128.
    const auto ink = [&](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
    // Counts rows in the range that have ink anywhere between fromX and toX.
    const auto inkRows = [&](int fromY, int toY, int fromX, int toX) {
        int rows = 0;
        for (int y = fromY; y < toY; ++y)
            for (int x = fromX; x < toX; ++x)
                if (ink(x, y)) {
                    ++rows;
                    break;
                }
        return rows;
    };
    // Scans columns from the right over the rows of line n's cell and returns the first column
    // with ink, or -1 when there is none.
    const auto rightmostInk = [&](int line) {
        for (int x = image.width() - 1; x >= 0; --x)
            for (int y = lh + line * step; y < 2 * lh + line * step; ++y)
                if (ink(x, y))
                    return x;
        return -1;
    };
    // Above the first line's cell and left of the first character: blank paper.
    QCOMPARE(inkRows(0, lh, 0, image.width()), 0);
    QCOMPARE(inkRows(0, image.height(), 0, cw / 2), 0);
    // The text fills most of its cell and ends within three character widths.
    QVERIFY(inkRows(lh, 2 * lh, cw / 2, cw / 2 + 3 * cw) > lh / 2);
    // Nothing lies beyond three wide characters plus 2 pixels of slack, on any line.
    QCOMPARE(inkRows(0, image.height(), cw / 2 + 3 * cw + 2, image.width()), 0);
    // Four single-byte characters take the room of two Chinese ones.
    QVERIFY(rightmostInk(1) > cw / 2 + 2 * cw);
    // The bars after two wide and after four narrow characters end within one pixel of each other.
    QVERIFY(qAbs(rightmostInk(1) - rightmostInk(2)) <= 1);
}

QTEST_MAIN(TestCustPrinter)
#include "tst_custprinter.moc"
