/*
 * Checks how checkout receipts are built and printed. The helpers build a bill (`Data`) and a
 * paper layout (`Layout`). `lines()` turns them into GBK byte lines, which the tests decode and
 * compare line by line, either whole or sliced by `dishSection` and `closingSection`. The later
 * tests go through `print()`: the port case writes to the file named by `HOTEL_DEVICE_COM1`, and
 * the printer case sends jobs to a `RecordingPrinter` wrapped in `TCustPrinter`, choosing printers
 * from database rows. The database fixture is created lazily by `db()` and dropped in `cleanup()`,
 * so every test starts with empty tables, while the temporary directory lasts for the whole run.
 */
#include "CustPrinter.h"
#include "DbFixture.h"
#include "Gbk.h"
#include "IniIo.h"
#include "Receipt.h"
#include "RecordingPrinter.h"
#include "SettingsKeys.h"
#include "TestData.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace Receipt;
using Line = CheckoutModel::Line;

namespace {

// A settings file that exists and holds nothing yet.
QString emptySettings(const QTemporaryDir &dir, const QString &name)
{
    // The file is only created, never written, so the settings reader starts from an existing
    // empty file. If it cannot be created, `qFatal` ends the whole test run rather than letting a
    // test read defaults by accident.
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot create %s", qPrintable(path));
    return path;
}

// The blocks every receipt of these tests shares (title 欢迎光临, closing 谢谢惠顾 / 欢迎再来).
const QString Title42 = u"                 欢迎光临"_s;
// Each block is compared as decoded text. On the 42-column paper the title and closing lines are
// padded with leading spaces to centre them, and the star rules differ in both indent and length
// from one block to another.
const QString Stars42 = u"        *************************"_s;
const QString Heading42 = u"菜名            单价       数量    总计"_s;
const QString Rule42 = u"------------------------------------------"_s;
const QString End1_42 = u"                 谢谢惠顾"_s;
const QString End2_42 = u"                 欢迎再来"_s;
const QString EndStars42 = u"         ************************"_s;
const QString Credit42 = u"     技术支持：Lunet餐饮管理系统"_s;

// The same blocks for the narrow 32-column paper. The heading here joins name and price into one
// column, because narrow dish lines put the name on a line of its own.
const QString Title32 = u"            欢迎光临"_s;
const QString Stars32 = u"      ********************"_s;
const QString Heading32 = u"菜名/单价       数量    总计"_s;
const QString Rule32 = u"--------------------------------"_s;
const QString End1_32 = u"            谢谢惠顾"_s;
const QString End2_32 = u"            欢迎再来"_s;
const QString EndStars32 = u"      *******************"_s;
const QString Credit32 = u"技术支持：Lunet餐饮管理系统"_s;

// The lines above the dishes of every receipt here: table A1, bill 20240304001 of 2024-03-04.
QStringList header42()
{
    return {Title42,
            Stars42,
            u"*A1*"_s,
            u"消费清单：NO.20240304001"_s,
            u"服 务 员：张三"_s,
            u"开单时间：2024-03-04 23:50:00"_s,
            Rule42,
            Heading42,
            Rule42};
}

// The closing lines, their star rule and the credit line.
QStringList footer42()
{
    // The credit line is last because no test here adds feeds to these footers. When feeds are
    // set, the expected lists append one `"\n"` line per feed after it.
    return {End1_42, End2_42, EndStars42, Credit42};
}
QStringList footer32()
{
    return {End1_32, End2_32, EndStars32, Credit32};
}

QStringList header32()
{
    return {Title32,
            Stars32,
            u"*A1*"_s,
            u"消费清单：NO.20240304001"_s,
            u"服 务 员：张三"_s,
            u"开单时间：2024-03-04 23:50:00"_s,
            Rule32,
            Heading32,
            Rule32};
}

// `price` and `amount` must be strings that `Money::parse` accepts: the result is dereferenced
// without a check. The amount is passed in, not computed, so a test can give a line any total it
// likes.
Line dish(const QString &name, const char *price, double quantity, const QString &unit, const char *amount,
          const QString &category)
{
    Line l;
    l.name = name;
    l.unitPrice = *Money::parse(QString::fromLatin1(price));
    l.quantity = quantity;
    l.unit = unit;
    l.amount = *Money::parse(QString::fromLatin1(amount));
    l.category = category;
    return l;
}

std::vector<Line> threeDishes()
{
    // Three dishes totalling 56 + 24 + 12 = 92, the 实际消费 figure most of the expected receipts
    // show. Each dish is in a different category, which lets the subtotal tests order them.
    return {dish(u"宫保鸡丁"_s, "28", 2, u"份"_s, "56", u"热菜"_s), dish(u"啤酒"_s, "8", 3, u"瓶"_s, "24", u"酒水"_s),
            dish(u"拍黄瓜"_s, "12", 1, u"盘"_s, "12", u"凉菜"_s)};
}

Layout layout42(bool toPort = true)
{
    // The port name is set but feeds are not, so a test that wants trailing feed lines sets
    // `l.feeds` itself. `toPort` defaults to true, so tests ask for printers explicitly with
    // `false`.
    Layout l;
    l.toPort = toPort;
    l.port = u"COM1"_s;
    // These three texts are the ones the `Title42`/`End1_42`/`End2_42` constants were laid out
    // from. A test that changes a text must not compare against those constants.
    l.texts = {u"欢迎光临"_s, u"谢谢惠顾"_s, u"欢迎再来"_s};
    l.listMoneyMask = u"0.00"_s;
    l.quantityMask = u"0"_s;
    return l;
}

Layout layout32(bool toPort = true)
{
    Layout l = layout42(toPort);
    // Only `narrow` differs, so every 42/32 pair of expectations in these tests differs by paper
    // width alone.
    l.narrow = true;
    return l;
}

Data baseData(std::vector<Line> lines = threeDishes())
{
    Data d;
    d.tableName = u"A1"_s;
    d.billNo = u"20240304001"_s;
    // The waiter and the order time carry surrounding spaces. The header lines expect them
    // trimmed, so every whole-receipt comparison also checks that trimming.
    d.waiter = u" 张三 "_s;
    d.billDate = QDate(2024, 3, 4);
    d.orderTime = u"23:50:00 "_s;
    d.guests = 4;
    // The money setting `"0.00"` fixes two decimals for the receipt's figures.
    // `finalStoredValue32OnPrinters` changes it to show that the dish list keeps its own mask.
    d.model.setMoneySetting(u"0.00"_s);
    d.model.setLines(std::move(lines));
    return d;
}

QStringList decoded(const QList<QByteArray> &lines)
{
    QStringList out;
    // `decodeLossy` is used so a failing comparison still shows readable text even if a line holds
    // a broken byte sequence. Tests that need lossless bytes check `Gbk::decode` separately.
    for (const QByteArray &l : lines)
        out.append(Gbk::decodeLossy(l));
    return out;
}

QList<QByteArray> encoded(const QStringList &lines)
{
    QList<QByteArray> out;
    // Used to build the exact byte stream the port should receive from expected text.
    for (const QString &l : lines)
        out.append(Gbk::encode(l));
    return out;
}

// The dish lines and returned-dish block: after the heading's rule, up to the first total line.
QStringList dishSection(const QStringList &lines)
{
    // Index 9 skips the nine header lines that `header42()` and `header32()` both return. It also
    // assumes the title fits on one line, which the `titleAndStars` row wider than the paper
    // breaks.
    qsizetype end = 9;
    // The scan stops at the first totals line, whichever the receipt has: a minimum-spend line, a
    // service fee line, or the 实际消费 line that every shown receipt carries. If none is found, the
    // slice runs to the end.
    while (end < lines.size() && !lines[end].startsWith(u"最低消费："_s) && !lines[end].startsWith(u"服 务 费："_s)
           && !lines[end].startsWith(u"实际消费："_s))
        ++end;
    // The slice keeps the subtotal headings, subtotal lines and the returned-dish block, together
    // with the dash rule that ends them.
    return lines.mid(9, end - 9);
}

// The closing lines and their star rule: after the last dash rule, before the credit line.
QStringList closingSection(const QStringList &lines)
{
    qsizetype rule = lines.size() - 1;
    while (rule >= 0 && !lines[rule].startsWith(u"----"_s))
        --rule;
    return lines.mid(rule + 1, lines.size() - rule - 2);
}

// Gives the text of each draw call in a job, in order, so a job can be compared with the decoded
// receipt lines.
QStringList drawnTexts(const RecordingPrinter::Job &job)
{
    QStringList out;
    for (const RecordingPrinter::Draw &d : job.draws)
        out.append(d.text);
    return out;
}

} // namespace

// The checkout receipts: exact lines of the pre-bill and the final receipt on both paper widths
// for every way of paying, the dish-line columns and cuts, subtotals by category, and printing to
// the port or to this workstation's receipt printers.
class TestReceipts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup();

    void preBill42OnPort();
    void finalCash42OnPort();
    void finalBankCardWithVouchers32OnPort();
    void finalChequeWithSubtotals42OnPrinters();
    void finalStoredValue32OnPrinters();
    void finalOnCredit42OnPort();
    void preBillWithSubtotals32OnPort();
    void dishLine_data();
    void dishLine();
    void everyLineFitsItsWidth_data();
    void everyLineFitsItsWidth();
    void titleAndStars_data();
    void titleAndStars();
    void closingLines_data();
    void closingLines();
    void subtotals_data();
    void subtotals();
    void creditMark_data();
    void creditMark();
    void portOnlyLines_data();
    void portOnlyLines();
    void layoutFromSettings();
    void layoutDefaults();

    void returnedDishesOfTheBill();
    void categoriesInTableOrder();
    void portGetsGbkLinesWithCrLf();
    void portNotReady_data();
    void portNotReady();
    void eachReceiptPrinterInOrder();
    void jobsSplitByLineCount_data();
    void jobsSplitByLineCount();
    void missingPrinter();
    void printerFailingMidway();
    void noReceiptPrinter();
    void databaseFailureIsAMessage();

private:
    // Made on first use: most of these tests read nothing.
    Database &db()
    {
        // Built only when a test first needs the database. `cleanup()` resets it, so the next test
        // that calls `db()` gets a fresh schema with no rows.
        if (!m_fx)
            m_fx = std::make_unique<DbFixture>(DbFixture::WithSchema);
        return m_fx->db();
    }
    void addReceiptPrinter(const QString &name, int index, const QString &workstation, const QString &kind = u"结帐"_s);
    // Owned here so its lifetime spans exactly one test function.
    std::unique_ptr<DbFixture> m_fx;
    QTemporaryDir m_dir;
};

void TestReceipts::cleanup()
{
    // Dropping the fixture discards every printer, returned-dish and category row the test
    // inserted.
    m_fx.reset();
    // The port tests point COM1 at a file through this variable. Unsetting it keeps one test's
    // file path from reaching the next test.
    qunsetenv("HOTEL_DEVICE_COM1");
}

void TestReceipts::addReceiptPrinter(const QString &name, int index, const QString &workstation, const QString &kind)
{
    // The default kind 结帐 is the one the receipt printing picks. `eachReceiptPrinterInOrder` and
    // `noReceiptPrinter` show that rows of kind 下单 are skipped.
    db().exec(u"insert into 打印机 (打印机名称, 打印类型, 序号, 菜品类型) values (?, ?, ?, ?)"_s,
              {name, kind, index, workstation});
}

// ---- Whole receipts ---------------------------------------------------------------------------

static QStringList preBill42Expected()
{
    // The final `"\n"` is the one feed line that `preBill42OnPort` asks for.
    // `portGetsGbkLinesWithCrLf` reuses this list as the exact bytes sent to the port.
    return header42()
        + QStringList{u"宫保鸡丁        28.00     2份     56.00 "_s,
                      u"啤酒            8.00      3瓶     24.00 "_s,
                      u"拍黄瓜          12.00     1盘     12.00 "_s,
                      u"服 务 费：          10.00元"_s,
                      u"实际消费：          92.00元"_s,
                      u"折    率：          9折"_s,
                      u"合    计：          92.80元"_s,
                      Rule42}
    + footer42() + QStringList{u"\n"_s};
}

static Data preBill42Data()
{
    Data d = baseData();
    // A 10-yuan service charge is applied and the discount is selected. The total of 92.80 matches
    // 92.00 at 9折 (82.80) plus the 10.00 fee.
    d.model.setServiceChargeRule({true, true, 10});
    d.model.selectDiscount(false);
    return d;
}

void TestReceipts::preBill42OnPort()
{
    // Discounted lines carry no mark before paying; no guests on the pre-bill.
    Layout l = layout42();
    // One feed means exactly one trailing newline line after the credit line.
    l.feeds = 1;
    QCOMPARE(decoded(lines(Kind::PreBill, preBill42Data(), l)), preBill42Expected());
}

void TestReceipts::finalCash42OnPort()
{
    Data d = baseData();
    d.model.selectDiscount(false);
    d.model.setRate(u"8"_s);
    d.model.setTicked(1, false);
    d.model.setTicked(2, false);
    d.model.setRoundingOff(u"0.80"_s);
    // Paying 100 against the 80.00 total gives the change of 20.00. The paid amount prints as
    // typed ("100元"), not through the money mask.
    d.model.setPaid(u"100"_s);
    d.customerNo = u"M001"_s;
    d.customerName = u"李四"_s;
    d.customerType = u"金卡"_s;
    Layout l = layout42();
    l.feeds = 3;
    // Unlike the pre-bill, the final receipt on the port adds the customer lines, the paid and
    // change lines, and a guests line between its own dash rules. Three feeds add three newline
    // lines.
    const QStringList expected = header42()
        + QStringList{u"*宫保鸡丁        28.00     2份     56.00 "_s,
                      u"啤酒            8.00      3瓶     24.00 "_s,
                      u"拍黄瓜          12.00     1盘     12.00 "_s,
                      u"实际消费：          92.00元"_s,
                      u"折    率：          8折"_s,
                      u"抹    零：          0.80元"_s,
                      u"合    计：          80.00元"_s,
                      u"姓    名：          李四"_s,
                      u"类    型：          金卡"_s,
                      u"实    收：          100元"_s,
                      u"找    零：          20.00元"_s,
                      Rule42,
                      u"就餐人数：4"_s,
                      Rule42}
        + footer42() + QStringList{u"\n"_s, u"\n"_s, u"\n"_s};
    QCOMPARE(decoded(lines(Kind::Final, d, l)), expected);
}

void TestReceipts::finalBankCardWithVouchers32OnPort()
{
    Data d = baseData();
    // Vouchers count only for the 酒水 category here. With actual spending of 92.00 below the 100
    // minimum, the printed total is the minimum, 100, and the card charge equals it.
    d.model.setVoucherCategories({u"酒水"_s});
    d.model.setVouchersUsed(true);
    d.model.setVoucherAmount(u"20"_s);
    d.model.setMinimum(Money::fromYuan(100));
    d.payment = Payment::Kind::BankCard;
    d.guests = 2;
    // A returned dish lists its unit price as stored (28, with no mask applied) and its amount
    // through the mask: 1 × 28 = 28.00.
    d.returned = {{u"宫保鸡丁"_s, Money::fromYuan(28), 1, u"份"_s}};
    // On narrow paper each dish takes two lines, one with the padded name and one with price,
    // quantity and amount. The returned-dish block follows the same shape.
    const QStringList expected = header32()
        + QStringList{u"宫保鸡丁                "_s,
                      u"28.00           2份     56.00   "_s,
                      u"啤酒                "_s,
                      u"8.00            3瓶     24.00   "_s,
                      u"拍黄瓜                "_s,
                      u"12.00           1盘     12.00   "_s,
                      u"退菜明细:"_s,
                      u"宫保鸡丁                "_s,
                      u"28              1份     28.00   "_s,
                      Rule32,
                      u"最低消费：          100元"_s,
                      u"实际消费：          92.00元"_s,
                      u"代 金 券：          20元"_s,
                      u"合    计：          100元"_s,
                      u"刷    卡：          100元"_s,
                      Rule32,
                      u"就餐人数：2"_s,
                      Rule32}
        + footer32();
    QCOMPARE(decoded(lines(Kind::Final, d, layout32())), expected);
}

void TestReceipts::finalChequeWithSubtotals42OnPrinters()
{
    std::vector<Line> lines3 = threeDishes();
    // These add a zero-priced line and a line whose category is not in `categoryOrder`. 纸巾 is left
    // out of the list, but its 5 yuan still counts: 56 + 24 + 12 + 0 + 5 = 97.00.
    lines3.push_back(dish(u"赠品虾"_s, "0", 1, u"份"_s, "0", u"海鲜"_s));
    lines3.push_back(dish(u"纸巾"_s, "1", 5, u"包"_s, "5", u"其他"_s));
    Data d = baseData(lines3);
    d.categoryOrder = {u"凉菜"_s, u"热菜"_s, u"海鲜"_s, u"酒水"_s};
    // The second returned dish has a fractional price: 8.5 × 2 = 17.00.
    d.returned = {{u"宫保鸡丁"_s, Money::fromYuan(28), 1, u"份"_s}, {u"啤酒"_s, *Money::parse(u"8.5"_s), 2, u"瓶"_s}};
    d.payment = Payment::Kind::Cheque;
    d.guests = 6;
    Layout l = layout42(false);
    // Subtotals follow the order of `categoryOrder` (凉菜, 热菜, 海鲜, 酒水), not the order of the lines.
    // Each heading is followed by its lines, a 小计 line and a rule.
    l.subtotals = true;
    l.feeds = 2;
    // Printers: the final receipt's narrower price and wider amount columns, the 0 line printed
    // without heading or subtotal, the uncategorised line left out; no guests and no feeds.
    const QStringList expected = header42()
        + QStringList{u"凉菜:"_s,
                      u"拍黄瓜          12.00   1盘     12.00    "_s,
                      u"小计：12.00元"_s,
                      Rule42,
                      u"热菜:"_s,
                      u"宫保鸡丁        28.00   2份     56.00    "_s,
                      u"小计：56.00元"_s,
                      Rule42,
                      u"赠品虾          0.00    1份     0.00     "_s,
                      u"酒水:"_s,
                      u"啤酒            8.00    3瓶     24.00    "_s,
                      u"小计：24.00元"_s,
                      Rule42,
                      u"退菜明细:"_s,
                      u"宫保鸡丁        28        1份     28.00 "_s,
                      u"啤酒            8.5       2瓶     17.00 "_s,
                      Rule42,
                      u"实际消费：          97.00元"_s,
                      u"合    计：          97.00元"_s,
                      u"支    票：          97.00元"_s,
                      Rule42}
        + footer42();
    QCOMPARE(decoded(lines(Kind::Final, d, l)), expected);
}

void TestReceipts::finalStoredValue32OnPrinters()
{
    Data d = baseData();
    // With the mask at one decimal, the balance of 408.55 prints as 408.6, while the dish list
    // keeps two decimals.
    d.model.setMoneySetting(u"0.0"_s);
    d.payment = Payment::Kind::StoredValue;
    d.customerNo = u"M002"_s;
    d.customerName = u"王五"_s;
    d.customerType = u"银卡"_s;
    d.balance = *Money::parse(u"408.55"_s);
    // The list keeps its own mask; the receipt's figures follow the checkout mask "0.0".
    const QStringList expected = header32()
        + QStringList{u"宫保鸡丁                "_s,
                      u"28.00           2份     56.00   "_s,
                      u"啤酒                "_s,
                      u"8.00            3瓶     24.00   "_s,
                      u"拍黄瓜                "_s,
                      u"12.00           1盘     12.00   "_s,
                      u"实际消费：          92.0元"_s,
                      u"合    计：          92.0元"_s,
                      u"姓    名：          王五"_s,
                      u"类    型：          银卡"_s,
                      u"卡内扣除：          92.0元"_s,
                      u"卡内余额：          408.6元"_s,
                      Rule32}
        + footer32();
    QCOMPARE(decoded(lines(Kind::Final, d, layout32(false))), expected);
}

void TestReceipts::finalOnCredit42OnPort()
{
    Data d = baseData();
    d.onCredit = true;
    d.customerNo = u"C01"_s;
    d.customerName = u"赵六"_s;
    d.customerType = u"协议单位"_s;
    d.customerPhone = u"13800000000"_s;
    // On credit the receipt shows the customer block and the credit mark instead of the paid and
    // change lines.
    d.model.setPaid(u"100"_s); // a paid box left filled prints nothing on credit
    const QStringList expected = header42()
        + QStringList{u"宫保鸡丁        28.00     2份     56.00 "_s,
                      u"啤酒            8.00      3瓶     24.00 "_s,
                      u"拍黄瓜          12.00     1盘     12.00 "_s,
                      u"实际消费：          92.00元"_s,
                      u"合    计：          92.00元"_s,
                      Rule42,
                      u"卡    号：          C01"_s,
                      u"姓    名：          赵六"_s,
                      u"类    型：          协议单位"_s,
                      u"联系电话：          13800000000"_s,
                      u"           ***挂帐***"_s,
                      Rule42,
                      u"就餐人数：4"_s,
                      Rule42}
        + footer42();
    QCOMPARE(decoded(lines(Kind::Final, d, layout42())), expected);
}

void TestReceipts::preBillWithSubtotals32OnPort()
{
    std::vector<Line> lines4 = threeDishes();
    // The free drink goes in before the 酒水 category's first line. On the port it is dropped
    // entirely, so the 酒水 block below shows only the beer.
    lines4.insert(lines4.begin() + 1, dish(u"赠饮"_s, "0", 1, u"杯"_s, "0", u"酒水"_s));
    Data d = baseData(lines4);
    d.categoryOrder = {u"热菜"_s, u"酒水"_s, u"凉菜"_s};
    // Actual spending of 92.00 is under the 200 minimum, so the pre-bill's total line shows 200.
    d.model.setMinimum(Money::fromYuan(200));
    d.returned = {{u"拍黄瓜"_s, Money::fromYuan(12), 1, u"盘"_s}};
    Layout l = layout32();
    l.subtotals = true;
    // The port leaves out the 0 line before its category's heading.
    const QStringList expected = header32()
        + QStringList{u"热菜:"_s,
                      u"宫保鸡丁                "_s,
                      u"28.00           2份     56.00   "_s,
                      u"小计：56.00元"_s,
                      Rule32,
                      u"酒水:"_s,
                      u"啤酒                "_s,
                      u"8.00            3瓶     24.00   "_s,
                      u"小计：24.00元"_s,
                      Rule32,
                      u"凉菜:"_s,
                      u"拍黄瓜                "_s,
                      u"12.00           1盘     12.00   "_s,
                      u"小计：12.00元"_s,
                      Rule32,
                      u"退菜明细:"_s,
                      u"拍黄瓜                "_s,
                      u"12              1盘     12.00   "_s,
                      Rule32,
                      u"最低消费：          200元"_s,
                      u"实际消费：          92.00元"_s,
                      u"合    计：          200元"_s,
                      Rule32}
        + footer32();
    QCOMPARE(decoded(lines(Kind::PreBill, d, l)), expected);
}

// ---- Building blocks --------------------------------------------------------------------------

void TestReceipts::dishLine_data()
{
    // Each row builds a one-dish bill, so the dish section holds exactly that dish's line or lines
    // and nothing else.
    QTest::addColumn<bool>("final");
    QTest::addColumn<bool>("narrow");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QStringList>("expected");

    // On the 42 layout the name column is 16 bytes: four two-byte GBK characters plus 8 spaces.
    // The quantity column is 8 bytes: "2份" is 3 bytes plus 5 spaces.
    QTest::newRow("4 characters, 42") << false << false << u"宫保鸡丁"_s << u"份"_s << false
                                      << QStringList{u"宫保鸡丁        28.00     2份     56.00 "_s};
    QTest::newRow("ticked, final, 42") << true << false << u"宫保鸡丁"_s << u"份"_s << true
                                       << QStringList{u"*宫保鸡丁        28.00     2份     56.00 "_s};
    QTest::newRow("ticked, pre-bill, 42") << false << false << u"宫保鸡丁"_s << u"份"_s << true
                                          << QStringList{u"宫保鸡丁        28.00     2份     56.00 "_s};
    QTest::newRow("unticked, final, 42") << true << false << u"宫保鸡丁"_s << u"份"_s << false
                                         << QStringList{u"宫保鸡丁        28.00     2份     56.00 "_s};
    QTest::newRow("4 characters, 32") << false << true << u"宫保鸡丁"_s << u"份"_s << false
                                      << QStringList{u"宫保鸡丁                "_s,
                                                     u"28.00           2份     56.00   "_s};
    QTest::newRow("ticked, final, 32") << true << true << u"宫保鸡丁"_s << u"份"_s << true
                                       << QStringList{u"宫保鸡丁                "_s,
                                                      u"*28.00          2份     56.00   "_s};
    // Nine characters are 18 bytes, so the name is cut to 16 bytes, which is 8 characters with no
    // padding.
    QTest::newRow("9 characters cut to 8, 42") << false << false << u"一二三四五六七八九"_s << u"份"_s << false
                                               << QStringList{u"一二三四五六七八28.00     2份     56.00 "_s};
    QTest::newRow("9 characters whole, 32")
        << false << true << u"一二三四五六七八九"_s << u"份"_s << false
        << QStringList{u"一二三四五六七八九              "_s, u"28.00           2份     56.00   "_s};
    // One ASCII byte plus 8 characters is 17 bytes. The 16-byte cut would split a character, so
    // only 7 characters fit (15 bytes) and a space fills the column.
    QTest::newRow("odd cut in the name") << false << false << u"a一二三四五六七八"_s << u"份"_s << false
                                         << QStringList{u"a一二三四五六七 28.00     2份     56.00 "_s};
    // "2份份份份" is 9 bytes against the 8-byte column. Cutting at 8 would split the last 份, so 7
    // bytes are kept plus a space.
    QTest::newRow("odd cut in the quantity, 42") << false << false << u"宫保鸡丁"_s << u"份份份份"_s << false
                                                 << QStringList{u"宫保鸡丁        28.00     2份份份 56.00 "_s};
    QTest::newRow("odd cut in the quantity, 32")
        << false << true << u"宫保鸡丁"_s << u"份份份份"_s << false
        << QStringList{u"宫保鸡丁                "_s, u"28.00           2份份份 56.00   "_s};
}

void TestReceipts::dishLine()
{
    QFETCH(bool, final);
    QFETCH(bool, narrow);
    QFETCH(QString, name);
    QFETCH(QString, unit);
    QFETCH(bool, ticked);
    QFETCH(QStringList, expected);
    Data d = baseData({dish(name, "28", 2, unit, "56", u"热菜"_s)});
    // The tick matters only on the final receipt; the pre-bill rows expect no mark whatever the
    // tick.
    d.model.setTicked(0, ticked);
    const QList<QByteArray> out = lines(final ? Kind::Final : Kind::PreBill, d, narrow ? layout32() : layout42());
    QCOMPARE(dishSection(decoded(out)), expected);
    // Every cut is whole characters: the bytes decode back without loss.
    for (const QByteArray &line : out)
        QVERIFY(Gbk::decode(line).has_value());
}

void TestReceipts::everyLineFitsItsWidth_data()
{
    QTest::addColumn<bool>("narrow");
    QTest::addColumn<bool>("toPort");
    QTest::addColumn<bool>("subtotals");
    QTest::addColumn<int>("kind"); // 0 pre-bill, 1 final cash, 2 final stored value, 3 final on credit
    // All 32 combinations of paper, destination, subtotals and receipt kind are run with the same
    // oversized bill.
    for (bool narrow : {true, false})
        for (bool toPort : {true, false})
            for (bool subtotals : {false, true})
                for (int kind = 0; kind < 4; ++kind)
                    QTest::addRow("%d columns, %s, %s, kind %d", narrow ? 32 : 42, toPort ? "port" : "printers",
                                  subtotals ? "subtotals" : "plain", kind)
                        << narrow << toPort << subtotals << kind;
}

void TestReceipts::everyLineFitsItsWidth()
{
    QFETCH(bool, narrow);
    QFETCH(bool, toPort);
    QFETCH(bool, subtotals);
    QFETCH(int, kind);
    // Every line as wide as it gets: ticked lines with long names, units and amounts, returned
    // dishes, a long title, table name and closing lines, large totals and a long customer.
    Data d = baseData(
        {dish(u"宫保鸡丁"_s, "28", 2, u"份"_s, "56", u"热菜"_s),
         dish(u"一二三四五六七八九十一二三四五六七八九十"_s, "12345.67", 1234, u"大份份"_s, "15234567.78", u"热菜"_s),
         dish(u"Beer Tsingtao Draught 500ml"_s, "8", 3, u"瓶"_s, "24", u"酒水"_s)});
    // The table name and the waiter are longer than a 32-byte line, so the header must wrap them
    // too.
    d.tableName = u"二楼大厅靠窗第十二号桌"_s;
    d.waiter = u"欧阳一二三四五六七八九十"_s;
    d.categoryOrder = {u"热菜"_s, u"酒水"_s};
    d.returned = {{u"一二三四五六七八九十一二三四五六七八九十"_s, *Money::parse(u"12345.67"_s), 1234, u"大份份"_s}};
    // The huge minimum, service charge, paid amount and balance push the money columns to their
    // widest.
    d.model.setMinimum(Money::fromYuan(100000000));
    d.model.setServiceChargeRule({true, true, 1234567.89});
    d.model.selectDiscount(false);
    d.model.setRoundingOff(u"4.99"_s);
    d.model.setPaid(u"999999999.99"_s);
    // Kind 2 uses stored value and kind 3 puts the bill on credit, so the customer and balance
    // lines are included; kind 0 is the pre-bill.
    d.payment = kind == 2 ? Payment::Kind::StoredValue : Payment::Kind::Cash;
    d.onCredit = kind == 3;
    d.customerNo = u"00000000000000000001"_s;
    d.customerName = u"欧阳一二三四五六七八九十"_s;
    d.customerType = u"钻石至尊贵宾会员卡类型"_s;
    d.customerPhone = u"+86 010 1234 5678 转 8888"_s;
    d.balance = *Money::parse(u"123456789.12"_s);
    Layout l = narrow ? layout32(toPort) : layout42(toPort);
    l.subtotals = subtotals;
    l.feeds = 2;
    l.texts = {u"欢迎光临北京烤鸭大酒店总店二楼宴会厅"_s, u"谢谢惠顾，欢迎再次光临本店，祝您用餐愉快！"_s,
               u"地址：北京市东城区前门大街一号 电话：010-12345678"_s};
    // No feeds are checked here: the only lines the port adds are newlines, which are short.
    const QList<QByteArray> out = lines(kind == 0 ? Kind::PreBill : Kind::Final, d, l);
    const int width = narrow ? 32 : 42;
    QByteArray all;
    for (const QByteArray &line : out) {
        // The width is counted in GBK bytes, not characters, so a line of 16 Chinese characters
        // exactly fills the 32 layout.
        QVERIFY2(line.size() <= width, qPrintable(QString::number(line.size()) + u": "_s + Gbk::decodeLossy(line)));
        QVERIFY2(Gbk::decode(line).has_value(), qPrintable(Gbk::decodeLossy(line)));
        all += line;
    }
    // A line too wide goes on, whole, on the next: the long texts are all there.
    const QString text = Gbk::decodeLossy(all);
    // The whole texts are searched for in the joined bytes. A line that wraps must carry on whole
    // on the next line, so joining the lines brings the text back.
    QStringList whole{u"欢迎光临北京烤鸭大酒店总店二楼宴会厅"_s, u"*二楼大厅靠窗第十二号桌*"_s,
                      u"地址：北京市东城区前门大街一号 电话：010-12345678"_s};
    if (narrow) // the narrow layout prints the whole dish name on a line of its own
        whole << u"一二三四五六七八九十一二三四五六七八九十"_s;
    for (const QString &part : whole)
        QVERIFY2(text.contains(part), qPrintable(part));
}

void TestReceipts::titleAndStars_data()
{
    QTest::addColumn<bool>("narrow");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("expected");

    // An empty title still prints its padded line and a star rule, so the table line stays at
    // index 2.
    QTest::newRow("empty, 42") << false << QString()
                               << QStringList{u"                     "_s, u"          *********************"_s,
                                              u"*A1*"_s};
    // A 20-byte title on 42 columns gets 11 spaces of indent. The star rule under it is longer
    // than the one under the default title.
    QTest::newRow("20 bytes, 42") << false << u"一二三四五六七八九十"_s
                                  << QStringList{u"           一二三四五六七八九十"_s,
                                                 u"     *******************************"_s, u"*A1*"_s};
    QTest::newRow("empty, 32") << true << QString()
                               << QStringList{u"                "_s, u"        ****************"_s, u"*A1*"_s};
    // Wider than the paper: the title goes on on the next line, the star rule is as wide as the paper.
    QTest::newRow("wider than the line, 32")
        << true << u"一二三四五六七八九十一二三四五六七"_s
        << QStringList{u"一二三四五六七八九十一二三四五六"_s, u"七"_s, QString(32, u'*')};
}

void TestReceipts::titleAndStars()
{
    QFETCH(bool, narrow);
    QFETCH(QString, title);
    QFETCH(QStringList, expected);
    Layout l = narrow ? layout32() : layout42();
    l.texts.title = title;
    // Only the leading lines are compared, as many as the row lists.
    QCOMPARE(decoded(lines(Kind::PreBill, baseData(), l)).mid(0, expected.size()), expected);
}

void TestReceipts::closingLines_data()
{
    QTest::addColumn<bool>("narrow");
    QTest::addColumn<QString>("end1");
    QTest::addColumn<QString>("end2");
    QTest::addColumn<QStringList>("expected");

    // The closing section is what lies between the last dash rule and the credit line.
    QTest::newRow("both, 42") << false << u"谢谢惠顾"_s << u"欢迎再来"_s << QStringList{End1_42, End2_42, EndStars42};
    QTest::newRow("both, 32") << true << u"谢谢惠顾"_s << u"欢迎再来"_s << QStringList{End1_32, End2_32, EndStars32};
    // The star rule follows the second closing line, even when that one is empty.
    QTest::newRow("first only, 42") << false << u"谢谢惠顾"_s << QString()
                                    << QStringList{End1_42, u"           ********************"_s};
    QTest::newRow("second only, 42") << false << u"  "_s << u"欢迎再来"_s << QStringList{End2_42, EndStars42};
    // A blank first text counts as empty. With both empty, neither line nor the star rule is
    // printed, and the credit line follows the rule directly.
    QTest::newRow("both blank") << false << u" "_s << QString() << QStringList{};
}

void TestReceipts::closingLines()
{
    QFETCH(bool, narrow);
    QFETCH(QString, end1);
    QFETCH(QString, end2);
    QFETCH(QStringList, expected);
    Layout l = narrow ? layout32() : layout42();
    l.texts.end1 = end1;
    l.texts.end2 = end2;
    const QStringList out = decoded(lines(Kind::PreBill, baseData(), l));
    // The credit line is printed whatever the closing texts are.
    QCOMPARE(out.last(), narrow ? Credit32 : Credit42);
    QCOMPARE(closingSection(out), expected);
}

void TestReceipts::subtotals_data()
{
    QTest::addColumn<bool>("toPort");
    QTest::addColumn<bool>("final");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("port") << true << true
                          << QStringList{
                                 u"热菜:"_s, u"宫保鸡丁        28.00     2份     56.00 "_s, u"小计：56.00元"_s, Rule42,
                                 u"酒水:"_s, u"啤酒            8.00      3瓶     24.00 "_s, u"小计：24.00元"_s, Rule42};
    // On printers, zero-priced lines are printed without a heading or a subtotal. 赠品虾's category
    // 海鲜 has only that line, so it gets no block of its own. The 其他 line is not in `categoryOrder`
    // and is left out on both destinations.
    QTest::newRow("printers, pre-bill") << false << false << QStringList{u"热菜:"_s,
                                                                         u"宫保鸡丁        28.00     2份     56.00 "_s,
                                                                         u"小计：56.00元"_s,
                                                                         Rule42,
                                                                         u"赠品虾          0.00      1份     0.00  "_s,
                                                                         u"赠饮            0.00      1杯     0.00  "_s,
                                                                         u"酒水:"_s,
                                                                         u"啤酒            8.00      3瓶     24.00 "_s,
                                                                         u"小计：24.00元"_s,
                                                                         Rule42};
    // The final receipt on printers moves columns: the price column narrows by 2 and the amount
    // column widens by the same 2, so each line keeps its width.
    QTest::newRow("printers, final") << false << true << QStringList{u"热菜:"_s,
                                                                     u"宫保鸡丁        28.00   2份     56.00    "_s,
                                                                     u"小计：56.00元"_s,
                                                                     Rule42,
                                                                     u"赠品虾          0.00    1份     0.00     "_s,
                                                                     u"赠饮            0.00    1杯     0.00     "_s,
                                                                     u"酒水:"_s,
                                                                     u"啤酒            8.00    3瓶     24.00    "_s,
                                                                     u"小计：24.00元"_s,
                                                                     Rule42};
}

void TestReceipts::subtotals()
{
    QFETCH(bool, toPort);
    QFETCH(bool, final);
    QFETCH(QStringList, expected);
    // A category whose only line costs 0, a 0 line before a category's first amount, and a line
    // of a category the table does not know.
    Data d = baseData(
        {dish(u"宫保鸡丁"_s, "28", 2, u"份"_s, "56", u"热菜"_s), dish(u"赠品虾"_s, "0", 1, u"份"_s, "0", u"海鲜"_s),
         dish(u"赠饮"_s, "0", 1, u"杯"_s, "0", u"酒水"_s), dish(u"啤酒"_s, "8", 3, u"瓶"_s, "24", u"酒水"_s),
         dish(u"纸巾"_s, "1", 5, u"包"_s, "5", u"其他"_s)});
    // 海鲜 is listed, but its only line costs 0, so no heading for it appears in any row.
    d.categoryOrder = {u"热菜"_s, u"海鲜"_s, u"酒水"_s};
    Layout l = layout42(toPort);
    l.subtotals = true;
    QCOMPARE(dishSection(decoded(lines(final ? Kind::Final : Kind::PreBill, d, l))), expected);
}

void TestReceipts::creditMark_data()
{
    QTest::addColumn<bool>("toPort");
    QTest::addColumn<QString>("expected");
    // The mark is indented by 11 spaces on the port and by 8 on printers.
    QTest::newRow("port") << true << u"           ***挂帐***"_s;
    QTest::newRow("printers") << false << u"        ***挂帐***"_s;
}

void TestReceipts::creditMark()
{
    QFETCH(bool, toPort);
    QFETCH(QString, expected);
    Data d = baseData();
    d.onCredit = true;
    const QStringList out = decoded(lines(Kind::Final, d, layout42(toPort)));
    QCOMPARE(out.filter(u"***挂帐***"_s), QStringList{expected});
}

void TestReceipts::portOnlyLines_data()
{
    QTest::addColumn<bool>("toPort");
    QTest::addColumn<bool>("final");
    QTest::addColumn<int>("feeds");
    QTest::addColumn<QStringList>("expectedTail");

    // On the port, the final receipt ends with the guests line, its rule, the footer and one
    // newline line per feed.
    QTest::newRow("3 feeds on the port") << true << true << 3
                                         << QStringList{u"就餐人数：4"_s, Rule42,  End1_42, End2_42, EndStars42,
                                                        Credit42,         u"\n"_s, u"\n"_s, u"\n"_s};
    // On printers the same settings give no guests line and no feed lines. Nothing was paid, so
    // the paid and change lines print with empty amounts.
    QTest::newRow("no feeds on printers") << false << true << 3
                                          << QStringList{u"合    计：          92.00元"_s, u"实    收：          元"_s,
                                                         u"找    零：          元"_s, Rule42}
            + footer42();
    // Zero feeds add no newline lines, and the pre-bill never has a guests line.
    QTest::newRow("pre-bill has no guests")
        << true << false << 0
        << QStringList{u"合    计：          92.00元"_s, Rule42, End1_42, End2_42, EndStars42, Credit42};
}

void TestReceipts::portOnlyLines()
{
    QFETCH(bool, toPort);
    QFETCH(bool, final);
    QFETCH(int, feeds);
    QFETCH(QStringList, expectedTail);
    Layout l = layout42(toPort);
    l.feeds = feeds;
    const QStringList out = decoded(lines(final ? Kind::Final : Kind::PreBill, baseData(), l));
    // Only the tail is compared, as long as the expected list, so the dish lines above do not
    // matter here.
    QCOMPARE(out.mid(out.size() - expectedTail.size()), expectedTail);
}

void TestReceipts::layoutFromSettings()
{
    // The values are written first and then read back through `Layout::read`.
    TIniIo ini(emptySettings(m_dir, u"set.ini"_s));
    ini.WriteBool(Settings::Tavro::Section, Settings::Tavro::MPrintKind, true);
    // The port value has surrounding spaces, which are trimmed when it is read.
    ini.WriteString(Settings::Pos::Section, Settings::Pos::Port, u" COM2 "_s);
    // This value, with its spaces, yields the narrow 32-column layout; `layoutDefaults` writes
    // "76" and gets the 42-column layout.
    ini.WriteString(Settings::Pos::Section, Settings::Pos::JPos, u" 58 "_s);
    ini.WriteBool(Settings::Pos::Section, Settings::Pos::SubTotal, true);
    // An empty title stays empty and does not fall back to the default title.
    ini.WriteString(Settings::Pos::Section, Settings::Pos::PrintTitle, QString());
    ini.WriteString(Settings::Pos::Section, Settings::Pos::PrintEnd1, u"再见"_s);
    // These map to `feeds` and `linesPerJob`.
    ini.WriteInteger(Settings::Pos::Section, Settings::Pos::LineControl, 3);
    ini.WriteInteger(Settings::Tavro::Section, Settings::Tavro::LCount, 25);
    const Layout l = Layout::read(ini);
    QVERIFY(l.toPort);
    QCOMPARE(l.port, u"COM2"_s);
    QVERIFY(l.narrow);
    QCOMPARE(l.width(), 32);
    QVERIFY(l.subtotals);
    QCOMPARE(l.texts.title, QString());
    QCOMPARE(l.texts.end1, u"再见"_s);
    // The second closing text was never written and comes back as its default.
    QCOMPARE(l.texts.end2, u"Lunet餐饮管理专家"_s);
    QCOMPARE(l.feeds, 3);
    QCOMPARE(l.linesPerJob, 25);
}

void TestReceipts::layoutDefaults()
{
    TIniIo ini(emptySettings(m_dir, u"defaults.ini"_s));
    ini.WriteString(Settings::Pos::Section, Settings::Pos::JPos, u"76"_s);
    // A negative feed count reads as 0, and a lines-per-job of 0 falls back to 60.
    ini.WriteInteger(Settings::Pos::Section, Settings::Pos::LineControl, -2);
    ini.WriteInteger(Settings::Tavro::Section, Settings::Tavro::LCount, 0);
    const Layout l = Layout::read(ini);
    QVERIFY(!l.toPort);
    QVERIFY(!l.narrow);
    QCOMPARE(l.width(), 42);
    QVERIFY(!l.subtotals);
    QCOMPARE(l.texts.title, u"欢迎光临"_s);
    QCOMPARE(l.feeds, 0);
    QCOMPARE(l.linesPerJob, 60);

    // A settings file that cannot be read gives the same defaults.
    const Layout none = Layout::read(TIniIo());
    QCOMPARE(none.linesPerJob, 60);
    QCOMPARE(none.feeds, 0);
    QVERIFY(!none.toPort);
}

// ---- Reading and printing ---------------------------------------------------------------------

void TestReceipts::returnedDishesOfTheBill()
{
    // Only the two dishes are on the menu, with their prices and units. Returned rows for any
    // other dish name have nothing to join to.
    TestData::addDishes(db(),
                        {{u"D01"_s, u"宫保鸡丁"_s, u"GBJD"_s, 28, u"份"_s, u"热菜"_s, u"川菜"_s},
                         {u"D02"_s, u"啤酒"_s, u"PJ"_s, 8.5, u"瓶"_s, u"酒水"_s, u"啤酒"_s}});
    // The bill number contains an apostrophe; its rows must still be matched exactly.
    const QString bill = u"B'01"_s;
    for (const auto &[billNo, name, quantity] : std::initializer_list<std::tuple<QString, QString, double>>{
             {bill, u"啤酒"_s, 2}, {u"B02"_s, u"宫保鸡丁"_s, 1}, {bill, u"下架菜"_s, 1}, {bill, u"宫保鸡丁"_s, 1.5}})
        db().exec(u"insert into 退菜记录 (所属单号, 菜品名称, 退菜数量) values (?, ?, ?)"_s, {billNo, name, quantity});

    // The dish that left the menu has no price to print and is not listed.
    const std::vector<ReturnedDish> returned = returnedDishes(db(), bill);
    // Of the four returned rows, one belongs to another bill and one names a dish not on the menu.
    // The two left keep the order in which they were inserted.
    QCOMPARE(returned.size(), std::size_t(2));
    QCOMPARE(returned[0].name, u"啤酒"_s);
    QCOMPARE(returned[0].unitPrice, *Money::parse(u"8.5"_s));
    QCOMPARE(returned[0].returned, 2.0);
    QCOMPARE(returned[0].unit, u"瓶"_s);
    QCOMPARE(returned[1].name, u"宫保鸡丁"_s);
    QCOMPARE(returned[1].returned, 1.5);
    QVERIFY(returnedDishes(db(), u"B03"_s).empty());

    Data d = baseData({});
    d.returned = returned;
    // With no dish lines, the dish section holds only the returned block. The fractional quantity
    // prints as given ("1.5份") and its amount is 1.5 × 28 = 42.00.
    QCOMPARE(dishSection(decoded(lines(Kind::PreBill, d, layout42()))),
             (QStringList{u"退菜明细:"_s, u"啤酒            8.5       2瓶     17.00 "_s,
                          u"宫保鸡丁        28        1.5份   42.00 "_s, Rule42}));
}

void TestReceipts::categoriesInTableOrder()
{
    // The order comes back as inserted, not sorted by name.
    for (const QString &c : {u"酒水"_s, u"热菜"_s, u"凉菜"_s})
        db().exec(u"insert into 菜品大类 (类型) values (?)"_s, {c});
    QCOMPARE(categoryOrder(db()), (QStringList{u"酒水"_s, u"热菜"_s, u"凉菜"_s}));
}

void TestReceipts::portGetsGbkLinesWithCrLf()
{
    const QString path = m_dir.filePath(u"com1.bin"_s);
    // The COM1 device is redirected to this file, so the bytes the port receives can be read back.
    qputenv("HOTEL_DEVICE_COM1", path.toLocal8Bit());
    Layout l = layout42();
    l.feeds = 1;
    RecordingPrinter rec;
    TCustPrinter printer(rec);
    addReceiptPrinter(u"Recorder"_s, 0, u"WS1"_s);
    // A printer row exists for the workstation, but with the layout set to the port nothing goes
    // to the printers, as the empty job list below shows.
    QCOMPARE(print(Kind::PreBill, preBill42Data(), l, db(), printer, u"WS1"_s), std::nullopt);

    QByteArray expected;
    // Each line is sent as its GBK bytes followed by CR LF; the feed line, a lone newline, gets
    // its own CR LF as well.
    for (const QByteArray &line : encoded(preBill42Expected()))
        expected.append(line).append("\r\n");
    // Checks the end of the expected stream before comparing the file, so a mistake in building
    // `expected` itself shows up here.
    QVERIFY(expected.endsWith("\xbc\xbc\xca\xf5\xd6\xa7\xb3\xd6\xa3\xbaLunet\xb2\xcd\xd2\xfb\xb9\xdc\xc0\xed\xcf\xb5"
                              "\xcd\xb3\r\n\n\r\n"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), expected);
    f.close();
    QVERIFY(rec.jobs().isEmpty());

    // Printed again, the port gets the receipt a second time.
    QCOMPARE(print(Kind::PreBill, preBill42Data(), l, db(), printer, u"WS1"_s), std::nullopt);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), expected + expected);
}

void TestReceipts::portNotReady_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("missingFolder");
    // COM1 redirected into a folder that does not exist cannot be opened; the other rows use a
    // port that is empty or not handled.
    QTest::newRow("device cannot be opened") << u"COM1"_s << true;
    QTest::newRow("no port set") << QString() << false;
    QTest::newRow("not a port") << u"COM9"_s << false;
}

void TestReceipts::portNotReady()
{
    QFETCH(QString, port);
    QFETCH(bool, missingFolder);
    // For each row, the file must not exist afterwards, so nothing partial is written.
    const QString path = missingFolder ? m_dir.filePath(u"missing/com1.bin"_s) : m_dir.filePath(u"unused.bin"_s);
    qputenv("HOTEL_DEVICE_COM1", path.toLocal8Bit());
    Layout l = layout42();
    l.port = port;
    RecordingPrinter rec;
    TCustPrinter printer(rec);
    const std::optional<Prompter::Message> m = print(Kind::Final, baseData(), l, db(), printer, u"WS1"_s);
    QVERIFY(m.has_value());
    QCOMPARE(m->icon, Prompter::Icon::Warning);
    QCOMPARE(m->caption, u"警告"_s);
    QCOMPARE(m->text, u"小票打印设置未准备好！"_s);
    QVERIFY(!QFile::exists(path));
    QVERIFY(rec.jobs().isEmpty());
}

void TestReceipts::eachReceiptPrinterInOrder()
{
    // Rows are inserted out of order; printing follows the index column, 0 then 2.
    addReceiptPrinter(u"后台"_s, 2, u"WS1"_s);
    addReceiptPrinter(u"前台"_s, 0, u"WS1"_s);
    // 厨房 has a 下单 row on this workstation and a 结帐 row only on WS2, so it gets no copy on WS1.
    addReceiptPrinter(u"厨房"_s, 1, u"WS1"_s, u"下单"_s);
    addReceiptPrinter(u"厨房"_s, 1, u"WS2"_s);
    RecordingPrinter rec({u"前台"_s, u"厨房"_s, u"后台"_s});
    TCustPrinter printer(rec);
    Data d = baseData();
    d.payment = Payment::Kind::BankCard;
    const Layout l = layout42(false);
    // The workstation name has surrounding spaces and still matches WS1's rows.
    QCOMPARE(print(Kind::Final, d, l, db(), printer, u" WS1 "_s), std::nullopt);

    const QStringList receipt = decoded(lines(Kind::Final, d, l));
    // Each chosen printer gets the whole receipt as one job, because the default `linesPerJob`
    // exceeds the receipt's length.
    QCOMPARE(rec.jobs().size(), 2);
    QCOMPARE(rec.jobs()[0].printer, u"前台"_s);
    QCOMPARE(rec.jobs()[1].printer, u"后台"_s);
    for (const RecordingPrinter::Job &job : rec.jobs()) {
        QCOMPARE(job.state, RecordingPrinter::Job::Ended);
        QCOMPARE(drawnTexts(job), receipt);
    }
    QVERIFY(rec.protocolErrors().isEmpty());
}

void TestReceipts::jobsSplitByLineCount_data()
{
    QTest::addColumn<int>("linesPerJob");
    QTest::addColumn<QList<int>>("jobSizes");
    // The cheque receipt on printers has 20 lines.
    QTest::newRow("7 a job") << 7 << QList<int>{7, 7, 6};
    // 20 lines at 10 per job give two full jobs. No third, empty job is opened after the last
    // line.
    QTest::newRow("10 a job, no empty job after") << 10 << QList<int>{10, 10};
    QTest::newRow("exactly the receipt") << 20 << QList<int>{20};
    QTest::newRow("more than the receipt") << 60 << QList<int>{20};
}

void TestReceipts::jobsSplitByLineCount()
{
    QFETCH(int, linesPerJob);
    QFETCH(QList<int>, jobSizes);
    addReceiptPrinter(u"Recorder"_s, 0, u"WS1"_s);
    RecordingPrinter rec;
    TCustPrinter printer(rec);
    Data d = baseData();
    d.payment = Payment::Kind::Cheque;
    Layout l = layout42(false);
    l.linesPerJob = linesPerJob;
    QCOMPARE(print(Kind::Final, d, l, db(), printer, u"WS1"_s), std::nullopt);

    const QStringList receipt = decoded(lines(Kind::Final, d, l));
    // The job sizes below rely on this count of 20.
    QCOMPARE(receipt.size(), 20);
    QList<int> sizes;
    QStringList printed;
    for (const RecordingPrinter::Job &job : rec.jobs()) {
        QCOMPARE(job.printer, u"Recorder"_s);
        QCOMPARE(job.state, RecordingPrinter::Job::Ended);
        sizes.append(int(job.draws.size()));
        // The jobs joined in order must give back the receipt exactly, with no line lost or
        // repeated at a split.
        printed += drawnTexts(job);
    }
    QCOMPARE(sizes, jobSizes);
    QCOMPARE(printed, receipt);
}

void TestReceipts::missingPrinter()
{
    addReceiptPrinter(u"前台"_s, 0, u"WS1"_s);
    // The second row names a printer the recorder does not have. Printing stops there with an
    // information message.
    addReceiptPrinter(u"已拆除"_s, 5, u"WS1"_s);
    RecordingPrinter rec({u"前台"_s});
    TCustPrinter printer(rec);
    const std::optional<Prompter::Message> m
        = print(Kind::PreBill, baseData(), layout42(false), db(), printer, u"WS1"_s);
    QVERIFY(m.has_value());
    QCOMPARE(m->icon, Prompter::Icon::Information);
    QCOMPARE(m->caption, u"提示"_s);
    QCOMPARE(m->text, u"尚未发现安装打印机！"_s);
    // The printer before the missing one keeps its copy.
    QCOMPARE(rec.jobs().size(), 1);
    QCOMPARE(rec.jobs()[0].printer, u"前台"_s);
    QCOMPARE(rec.jobs()[0].state, RecordingPrinter::Job::Ended);

    // Printed again once the printer is back, both copies come out.
    rec.clear();
    // The same database rows are used, so the only change is that the recorder now has both
    // printers.
    rec.setPrinters({u"前台"_s, u"已拆除"_s});
    QCOMPARE(print(Kind::PreBill, baseData(), layout42(false), db(), printer, u"WS1"_s), std::nullopt);
    QCOMPARE(rec.jobs().size(), 2);
}

void TestReceipts::printerFailingMidway()
{
    addReceiptPrinter(u"前台"_s, 0, u"WS1"_s);
    addReceiptPrinter(u"后台"_s, 1, u"WS1"_s);
    RecordingPrinter rec({u"前台"_s, u"后台"_s});
    // The fifth draw fails with the given text. The job underway is aborted and the second printer
    // is never reached.
    rec.failAtDraw(5, u"卡纸"_s);
    TCustPrinter printer(rec);
    const std::optional<Prompter::Message> m
        = print(Kind::PreBill, baseData(), layout42(false), db(), printer, u"WS1"_s);
    QVERIFY(m.has_value());
    QCOMPARE(m->caption, u"提示"_s);
    QCOMPARE(m->text, u"尚未发现安装打印机！"_s);
    QCOMPARE(rec.jobs().size(), 1);
    QCOMPARE(rec.jobs()[0].state, RecordingPrinter::Job::Aborted);
    // After the abort the printer is not left in the middle of a job.
    QVERIFY(!printer.Printing());
}

void TestReceipts::noReceiptPrinter()
{
    // WS1 has only a 下单 row, and the 结帐 row belongs to WS2, so this workstation has no receipt
    // printer.
    addReceiptPrinter(u"厨房"_s, 0, u"WS1"_s, u"下单"_s);
    addReceiptPrinter(u"前台"_s, 0, u"WS2"_s);
    RecordingPrinter rec({u"前台"_s, u"厨房"_s});
    TCustPrinter printer(rec);
    // Nothing prints, and the cashier is told why.
    for (Kind kind : {Kind::PreBill, Kind::Final}) {
        // Both kinds give the same warning, and the loop checks each of them.
        const std::optional<Prompter::Message> m = print(kind, baseData(), layout42(false), db(), printer, u"WS1"_s);
        QVERIFY(m.has_value());
        QCOMPARE(m->caption, u"提示"_s);
        QCOMPARE(m->icon, Prompter::Icon::Warning);
        QCOMPARE(m->text,
                 u"本机尚未设置结帐打印机，小票未能打印！请在“打印设置”的“结帐打印机端口设置”中选择打印机。"_s);
    }
    QVERIFY(rec.jobs().isEmpty());
}

void TestReceipts::databaseFailureIsAMessage()
{
    addReceiptPrinter(u"Recorder"_s, 0, u"WS1"_s);
    RecordingPrinter rec;
    TCustPrinter printer(rec);
    // A statement fails during `print()`. The result is an error message with its text filled in,
    // and no job is started.
    db().failAtStatement(1);
    const std::optional<Prompter::Message> m = print(Kind::Final, baseData(), layout42(false), db(), printer, u"WS1"_s);
    db().failAtStatement(0);
    QVERIFY(m.has_value());
    QCOMPARE(m->icon, Prompter::Icon::Error);
    QCOMPARE(m->caption, u"错误"_s);
    QVERIFY(!m->text.isEmpty());
    QVERIFY(rec.jobs().isEmpty());
}

// `Q_OBJECT` is declared in this .cpp file, so the generated meta-object code is included at the
// end, letting the test framework find the private slots.
LUNET_DB_CORE_TEST_MAIN(TestReceipts)
#include "tst_receipts.moc"
