/*
 * Checks how report pages are laid out by laying each ReportDocument out with ReportPages on a
 * recording device that keeps every drawn text with its baseline, weight and font, page by page,
 * at the size and resolution of a saved PDF page. drawn() paints each page in turn and gathers
 * these texts together with the row range rowsOn gives for that page. The tests compare the
 * positions and order of these texts to check column heads, wrapped cells, page breaks, closing
 * lines, the blocks layout and landscape pages. Other tests count the pages of a saved PDF, check
 * the preview's lazy drawing and zoom, and save screenshots.
 */
#include "ReportDocument.h"
#include "ReportPreview.h"
#include "ScriptedPrompter.h"
#include "WindowTesting.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlField>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// A text as a page draws it.
struct Drawn {
    // The runs that drawTextItem joins on one baseline add up here into one text.
    QString text;
    QPointF at; // the baseline's left end
    // Taken from the first run only; joined runs keep it.
    bool bold = false;
    // The x where the last joined run ends: the next run joins if it starts within half a dot of
    // it, and with at.x() it gives a text's middle.
    qreal end = 0;
    QFont font;
};

// Keeps the texts drawn on it, page by page, at the resolution of a printer.
class RecordingEngine : public QPaintEngine {
public:
    // Claiming every feature lets QPainter pass the drawing to this engine as it comes, with no
    // emulation in between.
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) { }
    // Everything but text is dropped, since the tests read only texts; begin must return true or
    // QPainter will not paint on the device.
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override { }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override { }
    void drawLines(const QLineF *, int) override { }
    void drawRects(const QRectF *, int) override { }
    // A run joins the previous text when it has the same baseline y and starts where that text
    // ends; for example, a run ending at x 812.3 and one starting at 812.6 on the same y become
    // one text.
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        // A text of several scripts comes in runs, one after the other on its line.
        if (!texts.empty() && texts.back().at.y() == p.y() && qAbs(texts.back().end - p.x()) < 0.5)
            texts.back().text += item.text();
        else
            texts.push_back({item.text(), p, item.font().bold(), 0, item.font()});
        // Set after joining as well as after a new text, so end always holds the right edge of the
        // latest run.
        texts.back().end = p.x() + item.width();
    }
    Type type() const override { return QPaintEngine::User; }
    // Grows across painters; drawn() clears it before each page.
    std::vector<Drawn> texts;
};

// A paint device of a given pixel size and resolution whose metrics describe a printer page, so
// ReportPages lays out as for print while the engine records.
class RecordingDevice : public QPaintDevice {
public:
    RecordingDevice(QSize size, int dpi) : m_size(size), m_dpi(dpi) { }
    QPaintEngine *paintEngine() const override { return &m_engine; }
    std::vector<Drawn> &texts() { return m_engine.texts; }

protected:
    // Millimetres are derived from pixels and dpi: 2126 px at 300 dpi gives 2126 × 25.4 / 300 =
    // 180.0, truncated to 180.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return int(m_size.width() * 25.4 / m_dpi);
        case PdmHeightMM:
            return int(m_size.height() * 25.4 / m_dpi);
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return m_dpi;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        // With a ratio of 1, the scaled ratio is just the scale factor.
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        }
        // Any metric not listed reads as 0.
        return 0;
    }

private:
    QSize m_size;
    int m_dpi;
    // Mutable because paintEngine() is const yet must hand out a writable engine.
    mutable RecordingEngine m_engine;
};

// A4 within margins of 15 mm at 300 dots to the inch, as a saved PDF lays it out.
constexpr int Dpi = 300;
// A4's 210 × 297 mm less 15 mm on each side: 180/25.4 × 300 rounds to 2126 and 267/25.4 × 300 to
// 3154, so portrait is 2126 × 3154 and landscape is 3154 × 2126.
QSize a4(bool landscape)
{
    const QSize portrait(qRound(180 / 25.4 * Dpi), qRound(267 / 25.4 * Dpi));
    return landscape ? portrait.transposed() : portrait;
}

// Each field takes the type of its value; values is indexed by field, so it must hold at least as
// many entries as fields.
QSqlRecord record(const QStringList &fields, const QVariantList &values)
{
    QSqlRecord r;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        QSqlField f(fields[i], values[i].metaType());
        f.setValue(values[i]);
        r.append(f);
    }
    return r;
}

// A list of dishes: a name, a note that may be long, an amount.
ReportForm dishForm()
{
    // The money column's format and the total's text pattern both give two decimals, so an empty
    // report's total reads as the pattern itself.
    ReportForm form;
    form.title = u"菜品清单"_s;
    form.headerLines = {u"统计日期：2026-12-01至2026-12-16"_s};
    form.columns = {{u"名称"_s, u"菜品名称"_s, GridColumn::Kind::Text, QString(), 2},
                    {u"说明"_s, u"说明"_s, GridColumn::Kind::Text, QString(), 2},
                    {u"金额"_s, u"金额"_s, GridColumn::Kind::Money, u"0.00"_s}};
    form.totals = {{ReportTotal::Kind::Sum, u"金额"_s, 2, u"合计:0.00元"_s}};
    form.footerLines = {u"制表：张三"_s};
    // Adds the print time line after the footer lines, where the tests look for it.
    form.printTime = true;
    return form;
}

// Row i has amount 1.5 + i, so row 199 shows 200.50; a note in the map replaces the default short
// note for that row only.
std::vector<QSqlRecord> dishes(int count, const std::map<int, QString> &notes = {})
{
    std::vector<QSqlRecord> rows;
    for (int i = 0; i < count; ++i) {
        const auto note = notes.find(i);
        rows.push_back(record({u"名称"_s, u"说明"_s, u"金额"_s},
                              {u"菜品%1"_s.arg(i), note == notes.end() ? u"常备"_s : note->second, 1.5 + i}));
    }
    return rows;
}

// What each page of a report draws.
struct Printed {
    int pages = 0;
    // One list of drawn texts for each page, in drawing order.
    std::vector<std::vector<Drawn>> texts;
    // The half-open range [first, second) of rows on each page; an empty range marks a page of
    // closing lines alone.
    std::vector<std::pair<std::size_t, std::size_t>> rows;
};

// Lays the report out once, then paints each page with a painter of its own and copies out what it
// drew.
Printed drawn(const ReportDocument &report, bool landscape = false)
{
    RecordingDevice device(a4(landscape), Dpi);
    // The page size is the device's own pixel size, as in a4(), so layout and drawing share one
    // scale.
    const ReportPages pages(report, device, QSizeF(device.width(), device.height()));
    Printed out;
    out.pages = pages.count();
    for (int p = 0; p < pages.count(); ++p) {
        // Without clearing, each page's list would also hold the texts of the pages before it.
        device.texts().clear();
        QPainter painter(&device);
        pages.draw(painter, p);
        painter.end();
        out.texts.push_back(device.texts());
        out.rows.push_back(pages.rowsOn(p));
    }
    return out;
}

QStringList textsOf(const std::vector<Drawn> &page)
{
    QStringList out;
    for (const Drawn &d : page)
        out << d.text;
    return out;
}

// Returns the first text equal to text, pointing into page, so it is valid only while that vector
// lives.
const Drawn *find(const std::vector<Drawn> &page, const QString &text)
{
    for (const Drawn &d : page)
        if (d.text == text)
            return &d;
    return nullptr;
}

// A long note that needs several lines in its column.
QString longNote(int n)
{
    // Each sentence carries its index, so a wrapped note that is put back together shows whether
    // its lines stayed in order.
    QString note;
    for (int i = 0; i < n; ++i)
        note += u"第%1段说明文字需要折行才能放下。"_s.arg(i);
    return note;
}

} // namespace

class TestReportPages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void headsOnEveryPageTotalsAfterTheLastRow();
    void titleInItsOwnFont();
    void wideCellWrapsAndTheRowGrows();
    void rowTallerThanTheSpaceLeftBeginsTheNextPage();
    void rowTallerThanAPageGoesOnAcrossPages();
    void emptyReport_data();
    void emptyReport();
    void blocksOfLabelledValues();
    void landscapeHoldsFewerRowsOnWiderLines();
    void printedPagesAreTheLaidOutPages();
    void previewDrawsOnlyThePagesInView();
    void lookOfThePages();
};

void TestReportPages::headsOnEveryPageTotalsAfterTheLastRow()
{
    // A fixed print time makes the print time line comparable.
    const ReportDocument report(dishForm(), dishes(200), QDateTime(QDate(2026, 12, 16), QTime(21, 0)));
    const Printed p = drawn(report);
    QVERIFY(p.pages >= 3);
    // The row the next page must begin with; it starts at 0 and ends at 200 when every row has
    // been placed.
    std::size_t next = 0;
    QStringList all;
    for (int page = 0; page < p.pages; ++page) {
        const std::vector<Drawn> &texts = p.texts[size_t(page)];
        all << textsOf(texts);
        // The rows go on where the last page stopped, under the column heads.
        QCOMPARE(p.rows[size_t(page)].first, next);
        next = p.rows[size_t(page)].second;
        // A page without rows may only be the last one, holding the closing lines; it has no row
        // to check under the heads.
        if (p.rows[size_t(page)].first == next) {
            QCOMPARE(page, p.pages - 1);
            continue;
        }
        const Drawn *head = find(texts, u"菜品名称"_s);
        QVERIFY2(head && head->bold, qPrintable(QString::number(page)));
        const Drawn *first = find(texts, u"菜品%1"_s.arg(p.rows[size_t(page)].first));
        QVERIFY(first && !first->bold && first->at.y() > head->at.y());
        // The heads are drawn once on each page, never twice.
        QCOMPARE(textsOf(texts).count(u"菜品名称"_s), 1);
        // The page footer last, under everything.
        QCOMPARE(texts.back().text, u"第%1页"_s.arg(page + 1));
        // The title and the heading lines on the first page only.
        QCOMPARE(find(texts, u"菜品清单"_s) != nullptr, page == 0);
        QCOMPARE(find(texts, u"统计日期：2026-12-01至2026-12-16"_s) != nullptr, page == 0);
    }
    QCOMPARE(next, std::size_t(200));
    QCOMPARE(textsOf(p.texts[0]).mid(0, 5),
             (QStringList{u"菜品清单"_s, u"统计日期：2026-12-01至2026-12-16"_s, u"菜品名称"_s, u"说明"_s, u"金额"_s}));
    // Totals, footer lines and the print time after the last row, in that order.
    all.removeIf([](const QString &t) { return t.startsWith(u"第"_s) && t.endsWith(u"页"_s); });
    // +3 skips the last row's three cells; the total is 200 × 1.5 + (0 + … + 199) = 300 + 19900 =
    // 20200.
    QCOMPARE(all.mid(all.indexOf(u"菜品199"_s) + 3),
             (QStringList{u"合计:20200.00元"_s, u"制表：张三"_s, u"打印时间：2026-12-16 21:00:00"_s}));
    // The page that holds the last row, where the total must appear in bold below it.
    const std::vector<Drawn> &last = *std::find_if(
        p.texts.begin(), p.texts.end(), [](const std::vector<Drawn> &t) { return find(t, u"菜品199"_s) != nullptr; });
    const Drawn *total = find(last, u"合计:20200.00元"_s);
    QVERIFY(total && total->bold && total->at.y() > find(last, u"菜品199"_s)->at.y());
    // Rows that fill the last page exactly leave the totals to a page of their own, under the heads.
    const std::size_t full = p.rows[0].second;
    const ReportDocument exact(dishForm(), dishes(int(full)));
    const Printed filled = drawn(exact);
    QCOMPARE(filled.pages, 2);
    QCOMPARE(filled.rows[1], (std::pair<std::size_t, std::size_t>(full, full)));
    QCOMPARE(textsOf(filled.texts[1]).mid(0, 4),
             (QStringList{u"菜品名称"_s, u"说明"_s, u"金额"_s, exact.totalText(exact.definition().totals.front())}));
    // Money to the right of its column, the print time to the right of the page.
    const Drawn *amount = find(last, u"200.50"_s);
    QVERIFY(amount && amount->at.x() > find(last, u"常备"_s)->at.x());
    const Drawn *printed = find(p.texts.back(), u"打印时间：2026-12-16 21:00:00"_s);
    // Right of the middle of a page 2126 dots wide.
    QVERIFY(printed && printed->at.x() > a4(false).width() / 2);
}

void TestReportPages::titleInItsOwnFont()
{
    ReportForm form = dishForm();
    // Only the title takes this family; its bold weight and 18 points are checked as well.
    form.titleFont = u"Serif"_s;
    const Printed p = drawn(ReportDocument(form, dishes(3)));
    const Drawn *title = find(p.texts[0], u"菜品清单"_s);
    QVERIFY(title && title->bold);
    QCOMPARE(title->font.family(), u"Serif"_s);
    QCOMPARE(title->font.pointSize(), 18);
    // Centred over the page, the body in 10 points.
    QVERIFY(qAbs((title->at.x() + title->end) / 2 - a4(false).width() / 2.0) < 2);
    const Drawn *row = find(p.texts[0], u"菜品0"_s);
    QCOMPARE(row->font.pointSize(), 10);
    QVERIFY(row->font.family() != u"Serif"_s);
}

void TestReportPages::wideCellWrapsAndTheRowGrows()
{
    // Six sentences, too long for one line of the note column.
    const QString note = longNote(6);
    const ReportDocument report(dishForm(), dishes(3, {{1, note}}));
    const Printed p = drawn(report);
    QCOMPARE(p.pages, 1);
    const std::vector<Drawn> &texts = p.texts[0];
    // The note's lines one under another, together the whole note.
    const Drawn *row1 = find(texts, u"菜品1"_s);
    const Drawn *row2 = find(texts, u"菜品2"_s);
    const Drawn *row0 = find(texts, u"菜品0"_s);
    QVERIFY(row0 && row1 && row2);
    QString joined;
    std::vector<qreal> ys;
    for (const Drawn &d : texts)
        if (d.at.y() >= row1->at.y() && d.at.y() < row2->at.y() && d.at.x() > row1->at.x() + 1 && d.text != u"2.50"_s) {
            joined += d.text;
            ys.push_back(d.at.y());
        }
    QCOMPARE(joined, note);
    QVERIFY(ys.size() >= 3);
    QVERIFY(std::is_sorted(ys.begin(), ys.end()) && ys.front() == row1->at.y());
    // The next row under the note's last line; its other cells stay on the first line.
    const qreal line = ys[1] - ys[0];
    QVERIFY(line > 0);
    // Row 2 comes at least about one line below the note's last line.
    QVERIFY(row2->at.y() > ys.back() + line * 0.9);
    QCOMPARE(find(texts, u"2.50"_s)->at.y(), row1->at.y());
    // Row 0 takes one line, so short rows do not grow.
    QCOMPARE(qRound((row1->at.y() - row0->at.y()) / line), 1);
}

void TestReportPages::rowTallerThanTheSpaceLeftBeginsTheNextPage()
{
    // How many short rows fill a page, then a row of several lines just where the page ends.
    const Printed plain = drawn(ReportDocument(dishForm(), dishes(400)));
    const std::size_t first = plain.rows[0].second;
    QVERIFY(first > 10);
    // The tall row sits two rows before the page would end; its five-sentence note needs more room
    // than is left, so the first page ends just before it.
    const int tall = int(first) - 2;
    const Printed p = drawn(ReportDocument(dishForm(), dishes(400, {{tall, longNote(5)}})));
    QCOMPARE(p.rows[0], (std::pair<std::size_t, std::size_t>(0, std::size_t(tall))));
    QCOMPARE(p.rows[1].first, std::size_t(tall));
    QVERIFY(!find(p.texts[0], u"菜品%1"_s.arg(tall)));
    // Whole on the next page, under its heads.
    const std::vector<Drawn> &next = p.texts[1];
    QVERIFY(find(next, u"菜品%1"_s.arg(tall)));
    QVERIFY(textsOf(next).join(QString()).contains(longNote(5)));
    // On the next page the heads come first and the tall row below them, whole.
    QVERIFY(find(next, u"菜品名称"_s)->at.y() < find(next, u"菜品%1"_s.arg(tall))->at.y());
}

void TestReportPages::rowTallerThanAPageGoesOnAcrossPages()
{
    // Four hundred sentences, more than a page holds.
    const QString note = longNote(400);
    const Printed p = drawn(ReportDocument(dishForm(), dishes(3, {{1, note}})));
    QVERIFY(p.pages >= 3);
    // Row 1 alone from the second page on, each page under the heads; the note read in order.
    QCOMPARE(p.rows[0], (std::pair<std::size_t, std::size_t>(0, 1)));
    // The note's lines are the texts at the left of its column, but for the short note of row 2.
    const qreal noteAt = find(p.texts[0], u"常备"_s)->at.x();
    QString joined;
    for (int page = 1; page < p.pages; ++page) {
        if (p.rows[size_t(page)].first == p.rows[size_t(page)].second)
            continue; // the closing lines alone
        QVERIFY(find(p.texts[size_t(page)], u"菜品名称"_s));
        // A page holding the long note starts at row 1 or earlier.
        QVERIFY(p.rows[size_t(page)].first <= 1);
        for (const Drawn &d : p.texts[size_t(page)])
            if (qAbs(d.at.x() - noteAt) < 0.01 && d.text != u"常备"_s)
                joined += d.text;
    }
    QCOMPARE(joined, note);
    QCOMPARE(textsOf(p.texts[0]).count(u"菜品1"_s), 0);
    // Row 1's name appears on page 2 only once.
    QCOMPARE(textsOf(p.texts[1]).count(u"菜品1"_s), 1);
    // The last page may hold only the closing lines, so row 2 is on it or on the page before.
    QVERIFY(find(p.texts[size_t(p.pages - 1)], u"菜品2"_s) || find(p.texts[size_t(p.pages - 2)], u"菜品2"_s));
}

void TestReportPages::emptyReport_data()
{
    QTest::addColumn<bool>("blocks");
    QTest::newRow("table") << false;
    QTest::newRow("blocks") << true;
}

void TestReportPages::emptyReport()
{
    QFETCH(bool, blocks);
    ReportForm form = dishForm();
    if (blocks)
        form.layout = ReportForm::Layout::Blocks;
    const Printed p = drawn(ReportDocument(form, {}, QDateTime(QDate(2026, 12, 16), QTime(21, 0))));
    QCOMPARE(p.pages, 1);
    QStringList expected{u"菜品清单"_s, u"统计日期：2026-12-01至2026-12-16"_s};
    // The blocks layout draws no column heads, so only the table case expects them.
    if (!blocks)
        expected << u"菜品名称"_s << u"说明"_s << u"金额"_s;
    // With no rows the total shows the pattern's 0.00.
    expected << u"合计:0.00元"_s << u"制表：张三"_s << u"打印时间：2026-12-16 21:00:00"_s << u"第1页"_s;
    QCOMPARE(textsOf(p.texts[0]), expected);
    // Nothing at all: one page with its footer.
    const Printed none = drawn(ReportDocument(ReportForm(), {}));
    QCOMPARE(none.pages, 1);
    QCOMPARE(textsOf(none.texts[0]), QStringList{u"第1页"_s});
}

void TestReportPages::blocksOfLabelledValues()
{
    ReportForm form;
    form.title = u"营利统计"_s;
    form.layout = ReportForm::Layout::Blocks;
    // Only the field and the label are given; each row becomes one block of labelled values.
    form.columns = {{u"a"_s, u"开单数目"_s}, {u"b"_s, u"营业总额"_s}, {u"c"_s, u"挂帐数目"_s}};
    std::vector<QSqlRecord> rows;
    for (int i = 0; i < 60; ++i)
        rows.push_back(
            record({u"a"_s, u"b"_s, u"c"_s}, {u"%1 张"_s.arg(i), u"%1 元"_s.arg(i * 10), u"%1 笔"_s.arg(i)}));
    const Printed p = drawn(ReportDocument(form, rows));
    QVERIFY(p.pages >= 2);
    std::size_t next = 0;
    for (int page = 0; page < p.pages; ++page) {
        QCOMPARE(p.rows[size_t(page)].first, next);
        next = p.rows[size_t(page)].second;
        const std::vector<Drawn> &texts = p.texts[size_t(page)];
        for (std::size_t i = p.rows[size_t(page)].first; i < p.rows[size_t(page)].second; ++i) {
            // Two labelled values on a line, the third under them; a block never split.
            const Drawn *count = find(texts, u"%1 张"_s.arg(i));
            const Drawn *sum = find(texts, u"%1 元"_s.arg(i * 10));
            const Drawn *credit = find(texts, u"%1 笔"_s.arg(i));
            QVERIFY(count && sum && credit);
            QCOMPARE(sum->at.y(), count->at.y());
            QVERIFY(sum->at.x() > count->at.x());
            QVERIFY(credit->at.y() > count->at.y());
            QCOMPARE(credit->at.x(), count->at.x());
        }
    }
    QCOMPARE(next, rows.size());
    const std::vector<Drawn> &first = p.texts[0];
    // Each label, with a colon, is drawn before its value, in bold and on the same baseline.
    QCOMPARE(textsOf(first).mid(0, 5),
             (QStringList{u"营利统计"_s, u"开单数目："_s, u"0 张"_s, u"营业总额："_s, u"0 元"_s}));
    QVERIFY(find(first, u"开单数目："_s)->bold);
    QCOMPARE(find(first, u"开单数目："_s)->at.y(), find(first, u"0 张"_s)->at.y());
}

void TestReportPages::landscapeHoldsFewerRowsOnWiderLines()
{
    // A note that needs two lines on a portrait page fits on one across a landscape one.
    const QString note = longNote(2).left(30);
    ReportForm form = dishForm();
    const Printed portrait = drawn(ReportDocument(form, dishes(300, {{0, note}})));
    form.landscape = true;
    const Printed landscape = drawn(ReportDocument(form, dishes(300, {{0, note}})), true);
    // Landscape pages are shorter, so they hold fewer rows and there are more of them.
    QVERIFY(landscape.pages > portrait.pages);
    QVERIFY(landscape.rows[0].second < portrait.rows[0].second);
    // The note is found as one whole text only where it did not wrap.
    QVERIFY(!find(portrait.texts[0], note));
    QVERIFY(find(landscape.texts[0], note));
    // Its PDF has landscape pages, as many as laid out.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"横向.pdf"_s);
    ReportDocument report(form, dishes(300, {{0, note}}));
    QVERIFY(report.savePdf(path));
    QFile pdf(path);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QString bytes = QString::fromLatin1(pdf.readAll());
    // Matches each page object's /Type /Page but not /Pages, which is followed by an s.
    static const QRegularExpression pageObject(u"/Type\\s*/Page[^s]"_s);
    QCOMPARE(bytes.count(pageObject), landscape.pages);
    static const QRegularExpression box(u"/MediaBox \\[0 0 ([\\d.]+) ([\\d.]+)\\]"_s);
    const QRegularExpressionMatch m = box.match(bytes);
    QVERIFY(m.hasMatch());
    // A MediaBox that is wider than it is tall belongs to a landscape page.
    QVERIFY(m.captured(1).toDouble() > m.captured(2).toDouble());
}

void TestReportPages::printedPagesAreTheLaidOutPages()
{
    // Tall rows at 7 and 260 move the page breaks away from where plain rows would put them.
    ReportDocument report(dishForm(), dishes(500, {{7, longNote(4)}, {260, longNote(30)}}));
    QTemporaryDir dir;
    const QString path = dir.filePath(u"清单.pdf"_s);
    QVERIFY(report.savePdf(path));
    QFile pdf(path);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    static const QRegularExpression pageObject(u"/Type\\s*/Page[^s]"_s);
    // Set up like a4(): 300 dpi, A4 and 15 mm margins; the saved PDF, this layout and print() must
    // all agree on the page count.
    QPdfWriter same(dir.filePath(u"同样.pdf"_s));
    same.setResolution(300);
    same.setPageSize(QPageSize(QPageSize::A4));
    same.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    const ReportPages pages(report, same, QSizeF(same.width(), same.height()));
    QCOMPARE(QString::fromLatin1(pdf.readAll()).count(pageObject), pages.count());
    QCOMPARE(report.print(same), pages.count());
}

void TestReportPages::previewDrawsOnlyThePagesInView()
{
    ReportDocument report(dishForm(), dishes(3000));
    ScriptedPrompter prompter;
    QStringList seen;
    int pages = 0, drawnAtOnce = 0, current = 0, drawnAfter = 0;
    QString caption, label;
    qreal zoom = 0, zoomedIn = 0, wholePage = 0;
    int zoomedPage = 0;
    QWidget owner;
    // The values are captured inside the callback, while the preview is open, and checked after
    // show() returns.
    WindowTesting::onNextModal(&owner, seen, [&](QWidget *preview) {
        caption = preview->windowTitle();
        auto *view = preview->findChild<ReportPageView *>();
        QVERIFY(view);
        QVERIFY(QTest::qWaitForWindowExposed(preview));
        // Waits until the first pages have been drawn.
        QTRY_VERIFY(view->pagesDrawn() > 0);
        pages = view->pageCount();
        drawnAtOnce = view->pagesDrawn();
        zoom = view->zoomFactor();
        auto *next = preview->findChild<QAction *>(u"Next"_s);
        QVERIFY(next);
        next->trigger();
        current = view->currentPage();
        // Going to the next page draws at least one more page.
        QTRY_VERIFY(view->pagesDrawn() > drawnAtOnce);
        drawnAfter = view->pagesDrawn();
        // Zoomed in, the page it shows stays; the whole page in view fits the window.
        preview->findChild<QAction *>(u"ZoomIn"_s)->trigger();
        zoomedIn = view->zoomFactor();
        zoomedPage = view->currentPage();
        preview->findChild<QAction *>(u"FitPage"_s)->trigger();
        wholePage = view->zoomFactor();
        // A screenshot is saved only when the variable names a folder.
        if (const QString folder = qEnvironmentVariable("LUNET_SCREENSHOTS"); !folder.isEmpty())
            preview->grab().save(folder + u"/report-preview.png"_s);
    });
    ReportPreview::show(&owner, report, prompter);
    QCOMPARE(seen, QStringList{u"ReportPreview"_s});
    QCOMPARE(caption, u"打印预览 - 菜品清单"_s);
    // 3000 rows make more than 50 pages, far more than can be in view.
    QVERIFY(pages > 50);
    // A few pages in view of the many, each drawn when shown.
    QVERIFY2(drawnAtOnce <= 3, qPrintable(QString::number(drawnAtOnce)));
    QCOMPARE(current, 2);
    QVERIFY2(drawnAfter - drawnAtOnce <= 3, qPrintable(QString::number(drawnAfter)));
    QVERIFY(zoom > 0.25);
    // Each zoom-in multiplies the zoom by exactly 1.25.
    QVERIFY(qAbs(zoomedIn - zoom * 1.25) < 1e-6);
    QCOMPARE(zoomedPage, 2);
    // Showing the whole page needs a smaller zoom than the one the preview opens with.
    QVERIFY(wholePage > 0 && wholePage < zoom);
}

void TestReportPages::lookOfThePages()
{
    LUNET_SCREENSHOT_FOLDER(folder);
    const auto render = [&](ReportDocument &report, const QString &name) {
        const int dpi = 100;
        // Landscape swaps the printable area to 267 × 180 mm.
        const QSizeF mm = report.definition().landscape ? QSizeF(267, 180) : QSizeF(180, 267);
        // At 100 dpi, 180 × 267 mm gives 180/25.4 × 100 ≈ 709 by 267/25.4 × 100 ≈ 1051 pixels.
        QImage page((mm / 25.4 * dpi).toSize(), QImage::Format_ARGB32);
        // 100 dpi is 100 / 0.0254 ≈ 3937 dots per metre; ReportPages reads the image's resolution
        // from this.
        page.setDotsPerMeterX(int(dpi / 0.0254));
        page.setDotsPerMeterY(int(dpi / 0.0254));
        page.fill(Qt::white);
        // The page size is the image's own, so only the first page is rendered, at screen
        // resolution.
        const ReportPages pages(report, page, QSizeF(page.size()));
        QPainter painter(&page);
        painter.setRenderHint(QPainter::Antialiasing);
        pages.draw(painter, 0);
        painter.end();
        QVERIFY(page.save(folder + u"/"_s + name + u".png"_s));
    };
    ReportDocument list(dishForm(), dishes(80, {{3, longNote(3)}}), QDateTime(QDate(2026, 12, 16), QTime(21, 0)));
    render(list, u"report-table"_s);
    ReportForm form;
    form.title = u"营利统计"_s;
    form.headerLines = {u"2026-12-01 到 2026-12-16"_s, u"所属区域：包间"_s};
    form.layout = ReportForm::Layout::Blocks;
    form.columns = {{u"a"_s, u"开单数目"_s}, {u"b"_s, u"营业总额"_s}, {u"c"_s, u"挂帐数目"_s}, {u"d"_s, u"挂帐金额"_s}};
    form.printTime = true;
    // A single record is enough to show one block with its labels and the print time.
    ReportDocument blocks(
        form, {record({u"a"_s, u"b"_s, u"c"_s, u"d"_s}, {u"12 张"_s, u"3400.00 元"_s, u"2 笔"_s, u"120.00 元"_s})},
        QDateTime(QDate(2026, 12, 16), QTime(21, 0)));
    render(blocks, u"report-blocks"_s);
}

QTEST_MAIN(TestReportPages)
#include "tst_reportpages.moc"
