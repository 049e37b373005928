/*
 * Tests CheckoutModel on its own, with no database: lines are built from a short text by
 * parseLines, the setters stand in for the window's entries, and figures() is compared as display
 * texts. totals is a table over masks, modes, rates, vouchers, rounding-off, minimum, service
 * charge and payment. Other tests cover the mode switches: full price resets the entries, vouchers
 * force full price, and member rates apply. Further tests cover refused ticks, the service charge
 * rule and referrer points. noFigureIsStale changes inputs one at a time on a live model and
 * checks every figure against a model built afresh from the same inputs.
 */
#include "CheckoutModel.h"

#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;
using Line = CheckoutModel::Line;
using Rule = CheckoutModel::ServiceChargeRule;

namespace {

// "50 热菜 t, 30 酒水 -, 20 海鲜 n": amount, category, and t = ticked, - = unticked, n = never discounted.
std::vector<Line> parseLines(const QString &text)
{
    // Lines get names 菜1, 菜2 and so on in text order, which is also the index that tickAsWritten
    // and setTicked use.
    std::vector<Line> lines;
    int i = 0;
    for (const QString &part : text.split(u',', Qt::SkipEmptyParts)) {
        const QStringList f = part.trimmed().split(u' ');
        Line l;
        l.name = u"菜"_s + QString::number(++i);
        // The amount must be text that Money::parse accepts, since the result is dereferenced
        // unchecked.
        l.amount = *Money::parse(f.at(0));
        // Quantity 1, so each line's amount is also its whole charge.
        l.quantity = 1;
        l.category = f.at(1);
        // Both t and - give a discountable line; the tick itself is not set here but by
        // tickAsWritten once discount mode has chosen its default ticks.
        l.discountable = f.at(2) != u"n"_s;
        lines.push_back(l);
    }
    return lines;
}

void tickAsWritten(CheckoutModel &m, const QString &text)
{
    const auto parts = text.split(u',', Qt::SkipEmptyParts);
    for (int i = 0; i < parts.size(); ++i)
        m.setTicked(i, parts.at(i).trimmed().endsWith(u" t"_s));
}

// Labels every figure so that a failing QCOMPARE names the figure that differs; noFigureIsStale
// uses it before its exact == check.
QStringList describe(const CheckoutModel::Figures &f)
{
    return {u"full="_s + f.fullPriceText,
            u"allowed="_s + f.allowedText,
            u"base="_s + f.discountBase.toSqlText(),
            u"discounted="_s + f.discountedText,
            u"minimum="_s + f.minimumText,
            u"service="_s + f.serviceChargeText + u'/' + f.serviceCharge.toSqlText(),
            u"shortfall="_s + f.shortfallText,
            u"total="_s + f.totalText,
            u"change="_s + f.changeText,
            u"roundingOff="_s + f.roundingOff.toSqlText(),
            u"voucher="_s + f.voucher.toSqlText(),
            u"points="_s + QString::number(f.referrerPoints)};
}

} // namespace

// The checkout totals: every figure of the window for each mode, mask and combination of minimum,
// service charge, vouchers, rounding-off and payment, and no figure left behind by a later entry.
class TestCheckoutModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void moneyFormat_data();
    void moneyFormat();
    void totals_data();
    void totals();
    void referrerPoints_data();
    void referrerPoints();
    void discountFactor_data();
    void discountFactor();
    void refusedTick();
    void fullPriceResetsTheEntries();
    void discountKeepsTheMembersRate();
    void discountWhileVouchersAreUsed();
    void memberRate_data();
    void memberRate();
    void serviceChargeTickFollowsTheRule();
    void noFigureIsStale_data();
    void noFigureIsStale();
};

void TestCheckoutModel::moneyFormat_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("mask");
    // Only 0, 0.0 and 0.00 are kept as masks; anything else, including a padded or three-decimal
    // setting, falls back to whole yuan.
    QTest::newRow("whole") << u"0"_s << u"0"_s;
    QTest::newRow("tenths") << u"0.0"_s << u"0.0"_s;
    QTest::newRow("cents") << u"0.00"_s << u"0.00"_s;
    QTest::newRow("missing") << u"NULL"_s << u"0"_s;
    QTest::newRow("three decimals") << u"0.000"_s << u"0"_s;
    QTest::newRow("padded") << u" 0.0"_s << u"0"_s;
}

void TestCheckoutModel::moneyFormat()
{
    QFETCH(QString, setting);
    QFETCH(QString, mask);
    // The static helper and the setter must agree on the same mask.
    QCOMPARE(CheckoutModel::moneyFormatFor(setting), mask);
    CheckoutModel m;
    m.setMoneySetting(setting);
    QCOMPARE(m.moneyFormat(), mask);
}

void TestCheckoutModel::totals_data()
{
    QTest::addColumn<QString>("mask"); // TAVRO.VIRTUAL
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("mode"); // full, discount, vouchers
    QTest::addColumn<QString>("rate"); // discount only
    QTest::addColumn<QString>("voucher"); // vouchers only
    QTest::addColumn<QString>("roundingOff");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<QString>("service"); // "" off, "fixed 10", "percent 10", "unticked 10"
    QTest::addColumn<QString>("paid");
    // The zero texts are not all masked: a zero shortfall reads 0 even with a cents mask, an
    // unused service charge reads 0, and a total raised to the minimum reads 100 unmasked.
    QTest::addColumn<QStringList>("expected"); // full, allowed, discounted, shortfall, service, total, change

    const QString two = u"50 热菜 t, 30 酒水 -"_s;
    QTest::newRow("full price") << u"0"_s << two << u"full"_s << u"10"_s << u"0"_s << u"0"_s << 0 << QString()
                                << u"100"_s << QStringList{u"80"_s, u"0"_s, u"80"_s, u"0"_s, u"0"_s, u"80"_s, u"20"_s};
    QTest::newRow("rate 8 on one ticked line")
        << u"0"_s << two << u"discount"_s << u"8"_s << u"0"_s << u"0"_s << 0 << QString() << QString()
        << QStringList{u"80"_s, u"0"_s, u"70"_s, u"0"_s, u"0"_s, u"70"_s, QString()};
    // 33 × 0.88 = 29.04 shows as 29 under the whole-yuan mask, and change is taken from that: 50 −
    // 29 = 21.
    QTest::newRow("rate 8.8 rounded by the mask")
        << u"0"_s << u"33 热菜 t"_s << u"discount"_s << u"8.8"_s << u"0"_s << u"0"_s << 0 << QString() << u"50"_s
        << QStringList{u"33"_s, u"0"_s, u"29"_s, u"0"_s, u"0"_s, u"29"_s, u"21"_s};
    QTest::newRow("rate 8.8 in cents") << u"0.00"_s << u"33 热菜 t"_s << u"discount"_s << u"8.8"_s << u"0"_s << u"0"_s
                                       << 0 << QString() << u"30"_s
                                       << QStringList{u"33.00"_s, u"0.00"_s,  u"29.04"_s, u"0"_s,
                                                      u"0"_s,     u"29.04"_s, u"0.96"_s};
    // An empty rate box counts as 10, so nothing is discounted.
    QTest::newRow("emptied rate box is 10")
        << u"0"_s << two << u"discount"_s << QString() << u"0"_s << u"0"_s << 0 << QString() << QString()
        << QStringList{u"80"_s, u"0"_s, u"80"_s, u"0"_s, u"0"_s, u"80"_s, QString()};
    QTest::newRow("rate of no number discounts nothing")
        << u"0"_s << two << u"discount"_s << u"8..5"_s << u"0"_s << u"0"_s << 0 << QString() << QString()
        << QStringList{u"80"_s, u"0"_s, u"80"_s, u"0"_s, u"0"_s, u"80"_s, QString()};
    // The 0.000 setting falls back to the whole-yuan mask; the two lines sum to 20.5, which the
    // window shows as 21.
    QTest::newRow("list rounds each line, window the sum")
        << u"0.000"_s << u"10.25 热菜 -, 10.25 热菜 -"_s << u"full"_s << u"10"_s << u"0"_s << u"0"_s << 0 << QString()
        << u"21"_s << QStringList{u"21"_s, u"0"_s, u"21"_s, u"0"_s, u"0"_s, u"21"_s, u"0"_s};
    // 66.8 in all, yet the expected full price is 66 and not 67, the two lines each showing 33
    // before they are summed.
    QTest::newRow("lines through the whole-yuan mask")
        << u"0"_s << u"33.4 热菜 -, 33.4 热菜 -"_s << u"full"_s << u"10"_s << u"0"_s << u"0"_s << 0 << QString()
        << QString() << QStringList{u"66"_s, u"0"_s, u"66"_s, u"0"_s, u"0"_s, u"66"_s, QString()};

    // Minimum consumption and service charge.
    QTest::newRow("below minimum") << u"0"_s << u"80 热菜 -"_s << u"full"_s << u"10"_s << u"0"_s << u"0"_s << 100
                                   << QString() << u"100"_s
                                   << QStringList{u"80"_s, u"0"_s, u"80"_s, u"20"_s, u"0"_s, u"100"_s, u"0"_s};
    // Below the minimum, a service charge no larger than the shortfall is absorbed: 80 + 10 is
    // still raised to the minimum 100.
    QTest::newRow("below minimum with service 10")
        << u"0"_s << u"80 热菜 -"_s << u"full"_s << u"10"_s << u"0"_s << u"0"_s << 100 << u"fixed 10"_s << QString()
        << QStringList{u"80"_s, u"0"_s, u"80"_s, u"20"_s, u"10"_s, u"100"_s, QString()};
    // Once the charge exceeds the shortfall the total is the minimum plus the charge: 30 > 20
    // gives 130, and 150 paid leaves 20.
    QTest::newRow("below minimum with service 30")
        << u"0"_s << u"80 热菜 -"_s << u"full"_s << u"10"_s << u"0"_s << u"0"_s << 100 << u"fixed 30"_s << u"150"_s
        << QStringList{u"80"_s, u"0"_s, u"80"_s, u"20"_s, u"30"_s, u"130"_s, u"20"_s};
    QTest::newRow("above minimum with service 10")
        << u"0"_s << u"120 热菜 -"_s << u"full"_s << u"10"_s << u"0"_s << u"0"_s << 100 << u"fixed 10"_s << QString()
        << QStringList{u"120"_s, u"0"_s, u"120"_s, u"0"_s, u"10"_s, u"130"_s, QString()};
    QTest::newRow("minimum text in cents mask")
        << u"0.00"_s << u"80 热菜 -"_s << u"full"_s << u"10"_s << u"0"_s << u"0"_s << 100 << QString() << u"100"_s
        << QStringList{u"80.00"_s, u"0.00"_s, u"80.00"_s, u"20.00"_s, u"0"_s, u"100"_s, u"0.00"_s};
    // The unrounded 5.2 is compared with the shortfall 5, so it counts as larger and the total is
    // 100 + 5 = 105, though the charge shows as 5.
    QTest::newRow("exact service charge decides above minimum")
        << u"0"_s << u"95 热菜 -"_s << u"full"_s << u"10"_s << u"0"_s << u"0"_s << 100 << u"fixed 5.2"_s << QString()
        << QStringList{u"95"_s, u"0"_s, u"95"_s, u"5"_s, u"5"_s, u"105"_s, QString()};
    // A percentage charge is taken from the full price 105, not the discounted 84: 10.5 shows as
    // 11, the total 84 + 10.5 shows as 95, and 100 paid leaves 5.
    QTest::newRow("percent service of the full price")
        << u"0"_s << u"105 热菜 t"_s << u"discount"_s << u"8"_s << u"0"_s << u"0"_s << 0 << u"percent 10"_s << u"100"_s
        << QStringList{u"105"_s, u"0"_s, u"84"_s, u"0"_s, u"11"_s, u"95"_s, u"5"_s};
    QTest::newRow("percent service in tenths")
        << u"0.0"_s << u"105 热菜 -"_s << u"full"_s << u"10"_s << u"0"_s << u"0"_s << 0 << u"percent 10"_s << QString()
        << QStringList{u"105.0"_s, u"0.0"_s, u"105.0"_s, u"0"_s, u"10.5"_s, u"115.5"_s, QString()};
    // An offered but unticked charge shows 0.00 through the mask, unlike the plain 0 of no rule at
    // all.
    QTest::newRow("service offered, not ticked")
        << u"0.00"_s << u"50 热菜 -"_s << u"full"_s << u"10"_s << u"0"_s << u"0"_s << 0 << u"unticked 10"_s << QString()
        << QStringList{u"50.00"_s, u"0.00"_s, u"50.00"_s, u"0"_s, u"0.00"_s, u"50.00"_s, QString()};

    // Vouchers: full price 200, of which 120 may be paid by vouchers.
    const QString mixed = u"120 热菜 -, 80 酒水 -"_s;
    // 50 of the allowed 120 is paid by voucher: 200 − 50 = 150.
    QTest::newRow("voucher below allowed")
        << u"0"_s << mixed << u"vouchers"_s << u"10"_s << u"50"_s << u"0"_s << 0 << QString() << u"200"_s
        << QStringList{u"200"_s, u"120"_s, u"150"_s, u"0"_s, u"0"_s, u"150"_s, u"50"_s};
    // The voucher is capped at the allowed 120, so 200 − 120 = 80.
    QTest::newRow("voucher above allowed")
        << u"0"_s << mixed << u"vouchers"_s << u"10"_s << u"150"_s << u"0"_s << 0 << QString() << QString()
        << QStringList{u"200"_s, u"120"_s, u"80"_s, u"0"_s, u"0"_s, u"80"_s, QString()};
    QTest::newRow("voucher pays the whole bill")
        << u"0"_s << u"120 热菜 -"_s << u"vouchers"_s << u"10"_s << u"150"_s << u"0"_s << 0 << QString() << u"0"_s
        << QStringList{u"120"_s, u"120"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s};
    // A voucher that does not parse takes nothing off.
    QTest::newRow("voucher of no number is full price")
        << u"0"_s << mixed << u"vouchers"_s << u"10"_s << u"5x"_s << u"0"_s << 0 << QString() << QString()
        << QStringList{u"200"_s, u"120"_s, u"200"_s, u"0"_s, u"0"_s, u"200"_s, QString()};
    QTest::newRow("voucher and rounding-off")
        << u"0.0"_s << mixed << u"vouchers"_s << u"10"_s << u"50"_s << u"0.5"_s << 0 << QString() << QString()
        << QStringList{u"200.0"_s, u"120.0"_s, u"149.5"_s, u"0"_s, u"0"_s, u"149.5"_s, QString()};
    // The capped 80 is below the minimum 100; the fixed charge 10 does not exceed the shortfall
    // 20, so the total is 100 and 90 paid leaves −10.
    QTest::newRow("voucher below minimum")
        << u"0"_s << mixed << u"vouchers"_s << u"10"_s << u"150"_s << u"0"_s << 100 << u"fixed 10"_s << u"90"_s
        << QStringList{u"200"_s, u"120"_s, u"80"_s, u"20"_s, u"10"_s, u"100"_s, u"-10"_s};

    // Rounding-off.
    QTest::newRow("rounding-off 0.5 of 80.5")
        << u"0.0"_s << u"80.5 热菜 -"_s << u"full"_s << u"10"_s << u"0"_s << u"0.5"_s << 0 << QString() << u"100"_s
        << QStringList{u"80.5"_s, u"0.0"_s, u"80.0"_s, u"0"_s, u"0"_s, u"80.0"_s, u"20.0"_s};
    // 50 × 0.85 = 42.5 plus the undiscounted 30 is 72.5, and the rounding-off 2.5 brings it to
    // 70.00.
    QTest::newRow("rounding-off after discount")
        << u"0.00"_s << two << u"discount"_s << u"8.5"_s << u"0"_s << u"2.5"_s << 0 << QString() << QString()
        << QStringList{u"80.00"_s, u"0.00"_s, u"70.00"_s, u"0"_s, u"0"_s, u"70.00"_s, QString()};
    // A comma is not a decimal point here, so this rounding-off is no number and takes nothing.
    QTest::newRow("rounding-off of no number takes nothing")
        << u"0"_s << two << u"full"_s << u"10"_s << u"0"_s << u"1,5"_s << 0 << QString() << QString()
        << QStringList{u"80"_s, u"0"_s, u"80"_s, u"0"_s, u"0"_s, u"80"_s, QString()};
    QTest::newRow("emptied rounding-off is 0")
        << u"0"_s << two << u"full"_s << u"10"_s << u"0"_s << QString() << 0 << QString() << QString()
        << QStringList{u"80"_s, u"0"_s, u"80"_s, u"0"_s, u"0"_s, u"80"_s, QString()};
    // The rounding-off takes 101 to 98, below the minimum 100, so a shortfall of 2 appears and the
    // total is the minimum.
    QTest::newRow("rounding-off below minimum")
        << u"0"_s << u"101 热菜 -"_s << u"full"_s << u"10"_s << u"0"_s << u"3"_s << 100 << QString() << QString()
        << QStringList{u"101"_s, u"0"_s, u"98"_s, u"2"_s, u"0"_s, u"100"_s, QString()};

    // Paid and change.
    QTest::newRow("paid short") << u"0"_s << u"100 热菜 -"_s << u"full"_s << u"10"_s << u"0"_s << u"0"_s << 0
                                << QString() << u"90"_s
                                << QStringList{u"100"_s, u"0"_s, u"100"_s, u"0"_s, u"0"_s, u"100"_s, u"-10"_s};
    // Paid text that does not parse leaves the change empty rather than showing a number.
    QTest::newRow("paid of no number") << u"0"_s << u"100 热菜 -"_s << u"full"_s << u"10"_s << u"0"_s << u"0"_s << 0
                                       << QString() << u"9a"_s
                                       << QStringList{u"100"_s, u"0"_s, u"100"_s, u"0"_s, u"0"_s, u"100"_s, QString()};
    // Change comes from the masked total 33.3, not the exact 33.33: 50.07 − 33.3 = 16.77 shows as
    // 16.8.
    QTest::newRow("change through the mask")
        << u"0.0"_s << u"33.33 热菜 -"_s << u"full"_s << u"10"_s << u"0"_s << u"0"_s << 0 << QString() << u"50.07"_s
        << QStringList{u"33.3"_s, u"0.0"_s, u"33.3"_s, u"0"_s, u"0"_s, u"33.3"_s, u"16.8"_s};
    // A never-discounted line keeps its price even at rate 5: 50 × 0.5 + 30 = 55.
    QTest::newRow("not discounted dish keeps its price")
        << u"0"_s << u"50 热菜 t, 30 酒水 n"_s << u"discount"_s << u"5"_s << u"0"_s << u"0"_s << 0 << QString()
        << QString() << QStringList{u"80"_s, u"0"_s, u"55"_s, u"0"_s, u"0"_s, u"55"_s, QString()};
}

void TestCheckoutModel::totals()
{
    QFETCH(QString, mask);
    QFETCH(QString, lines);
    QFETCH(QString, mode);
    QFETCH(QString, rate);
    QFETCH(QString, voucher);
    QFETCH(QString, roundingOff);
    QFETCH(int, minimum);
    QFETCH(QString, service);
    QFETCH(QString, paid);
    QFETCH(QStringList, expected);

    CheckoutModel m;
    m.setMoneySetting(mask);
    m.setLines(parseLines(lines));
    // Padded like the stored voucher right, and it still matches the 热菜 lines, giving the allowed
    // 120 in the voucher rows.
    m.setVoucherCategories({u" 热菜 "_s});
    m.setMinimum(Money::fromYuan(minimum));
    if (!service.isEmpty()) {
        const QStringList s = service.split(u' ');
        // The rule is offered, whether it is fixed, and its value; unticked rows use a percentage
        // rule.
        m.setServiceChargeRule({true, s.at(0) == u"fixed"_s, s.at(1).toDouble()});
        // Set after the rule, because setting the rule also resets the tick to whether the rule is
        // offered.
        m.setServiceCharged(s.at(0) != u"unticked"_s);
    }
    if (mode == u"discount"_s) {
        // Discount is entered first because it resets the rate to 9 and ticks every discountable
        // line; the row's rate and ticks then override both.
        m.selectDiscount(false);
        m.setRate(rate);
        tickAsWritten(m, lines);
    } else if (mode == u"vouchers"_s) {
        // Vouchers are switched on before the amount is entered, since turning them on returns the
        // model to full price.
        m.setVouchersUsed(true);
        m.setVoucherAmount(voucher);
    }
    m.setRoundingOff(roundingOff);
    m.setPaid(paid);

    const auto &f = m.figures();
    QCOMPARE((QStringList{f.fullPriceText, f.allowedText, f.discountedText, f.shortfallText, f.serviceChargeText,
                          f.totalText, f.changeText}),
             expected);
    // In every row the discounted figure before rounding-off equals the figure after it plus the
    // rounding-off, e.g. 80.0 + 0.5 = 80.5.
    QCOMPARE(m.discountedBeforeRoundingOff(), f.discounted + f.roundingOff);
}

void TestCheckoutModel::referrerPoints_data()
{
    QTest::addColumn<bool>("referrer");
    QTest::addColumn<int>("brim");
    QTest::addColumn<int>("standard");
    QTest::addColumn<int>("points");
    // 95.5 shows as 96 under the tenths mask; 96 / 10 gives 9 whole steps of the brim, times 2 is
    // 18.
    QTest::newRow("95.5 rounds to 96") << true << 10 << 2 << 18;
    QTest::newRow("no referrer") << false << 10 << 2 << 0;
    // A zero brim or standard yields no points instead of a division or a zero step.
    QTest::newRow("brim 0") << true << 0 << 2 << 0;
    QTest::newRow("standard 0") << true << 10 << 0 << 0;
}

void TestCheckoutModel::referrerPoints()
{
    QFETCH(bool, referrer);
    QFETCH(int, brim);
    QFETCH(int, standard);
    QFETCH(int, points);
    CheckoutModel m;
    m.setMoneySetting(u"0.0"_s);
    m.setLines(parseLines(u"95.5 热菜 -"_s));
    m.setPointsRule(brim, standard);
    m.setReferrerShown(referrer);
    QCOMPARE(m.figures().referrerPoints, points);
    // The points follow the discounted amount, whatever changes it.
    m.setRoundingOff(u"10"_s);
    // After a rounding-off of 10 the discounted 85.5 shows as 86, so 8 steps × 2 = 16.
    QCOMPARE(m.figures().referrerPoints, points ? 16 : 0);
}

void TestCheckoutModel::discountFactor_data()
{
    QTest::addColumn<QString>("rate");
    QTest::addColumn<bool>("discount");
    QTest::addColumn<double>("factor");
    QTest::newRow("8.5") << u"8.5"_s << true << 0.85;
    QTest::newRow("8.8") << u"8.8"_s << true << 0.88;
    // Outside discount mode the typed rate is ignored and the factor stays 1.
    QTest::newRow("full price") << u"9"_s << false << 1.0;
}

void TestCheckoutModel::discountFactor()
{
    QFETCH(QString, rate);
    QFETCH(bool, discount);
    QFETCH(double, factor);
    CheckoutModel m;
    m.setLines(parseLines(u"10 热菜 -"_s));
    if (discount)
        m.selectDiscount(false);
    m.setRate(rate);
    QCOMPARE(m.discountFactor(), factor);
}

void TestCheckoutModel::refusedTick()
{
    CheckoutModel m;
    m.setLines(parseLines(u"50 热菜 -, 30 酒水 n"_s));
    m.selectDiscount(false);
    // Discount mode ticks only the discountable line by default.
    QVERIFY(m.lines().at(0).ticked);
    QVERIFY(!m.lines().at(1).ticked);
    // Ticking a never-discounted line is refused and returns false, leaving it unticked.
    QVERIFY(!m.setTicked(1, true));
    QVERIFY(!m.lines().at(1).ticked);
    QCOMPARE(m.figures().discountedText, u"75"_s);
    QVERIFY(m.setTicked(0, false));
    QCOMPARE(m.figures().discountedText, u"80"_s);
    // Unticking the never-discounted line is accepted, while any index past the last line is
    // refused.
    QVERIFY(m.setTicked(1, false));
    QVERIFY(!m.setTicked(2, true));
    QCOMPARE(CheckoutModel::notDiscountableText(u"啤酒"_s), u"[啤酒]不参与打折！"_s);
}

void TestCheckoutModel::fullPriceResetsTheEntries()
{
    CheckoutModel m;
    m.setLines(parseLines(u"50 热菜 -, 30 酒水 -"_s));
    m.selectDiscount(false);
    QCOMPARE(m.rateText(), u"9"_s);
    m.setRoundingOff(u"2"_s);
    m.setPaid(u"100"_s);
    // 80 × 0.9 = 72, less the rounding-off 2, is 70.
    QCOMPARE(m.figures().discountedText, u"70"_s);
    // Going back to full price clears the rate, rounding-off, paid amount and every tick, so no
    // discount from before survives.
    m.selectFullPrice();
    QCOMPARE(m.mode(), CheckoutModel::Mode::FullPrice);
    QCOMPARE(m.rateText(), u"10"_s);
    QCOMPARE(m.roundingOffText(), u"0"_s);
    QCOMPARE(m.paidText(), QString());
    QVERIFY(!m.lines().at(0).ticked && !m.lines().at(1).ticked);
    QCOMPARE(m.figures().discountedText, u"80"_s);
    QCOMPARE(m.figures().changeText, QString());
}

void TestCheckoutModel::discountKeepsTheMembersRate()
{
    CheckoutModel m;
    m.setLines(parseLines(u"100 热菜 -"_s));
    m.setRate(u"8.8"_s);
    // With true, a rate entered beforehand is kept instead of being reset to 9, so 100 × 0.88 =
    // 88.
    m.selectDiscount(true);
    QCOMPARE(m.rateText(), u"8.8"_s);
    QCOMPARE(m.figures().discountedText, u"88"_s);
}

void TestCheckoutModel::discountWhileVouchersAreUsed()
{
    CheckoutModel m;
    m.setLines(parseLines(u"120 热菜 -, 80 酒水 -"_s));
    m.setVoucherCategories({u"热菜"_s});
    m.setVouchersUsed(true);
    m.setVoucherAmount(u"50"_s);
    QCOMPARE(m.figures().discountedText, u"150"_s);
    QCOMPARE(m.figures().voucher, Money::fromYuan(50));

    // Turning the vouchers off returns to full price, and that is where the first F4 ends.
    m.selectDiscount(false);
    QVERIFY(!m.vouchersUsed());
    QCOMPARE(m.mode(), CheckoutModel::Mode::FullPrice);
    QCOMPARE(m.voucherText(), u"0"_s);
    QCOMPARE(m.figures().discountedText, u"200"_s);
    QCOMPARE(m.figures().allowedText, u"0"_s);
    QCOMPARE(m.figures().voucher, Money());

    // The second call enters discount at rate 9 with both lines ticked: 200 × 0.9 = 180.
    m.selectDiscount(false);
    QCOMPARE(m.mode(), CheckoutModel::Mode::Discount);
    QCOMPARE(m.figures().discountedText, u"180"_s);

    // Vouchers always start from full price.
    m.setVouchersUsed(true);
    QCOMPARE(m.mode(), CheckoutModel::Mode::FullPrice);
    QCOMPARE(m.rateText(), u"10"_s);
    QCOMPARE(m.figures().discountedText, u"200"_s);
    QCOMPARE(m.figures().allowedText, u"120"_s);
}

void TestCheckoutModel::memberRate_data()
{
    QTest::addColumn<QString>("startMode");
    QTest::addColumn<double>("rate");
    QTest::addColumn<bool>("discount");
    QTest::addColumn<QString>("rateText");
    QTest::addColumn<QString>("roundingOff");
    QTest::addColumn<QString>("discounted");
    // From full price the rate 8.8 enters discount and clears the rounding-off: 70 × 0.88 = 61.6,
    // plus the fixed 30, is 91.6, shown as 92.
    QTest::newRow("8.8 from full price") << u"full"_s << 8.8 << true << u"8.8"_s << u"0"_s << u"92"_s;
    // Already discounting, the rounding-off 1 is kept: 56 + 30 − 1 = 85.
    QTest::newRow("8 while discounting keeps the rounding-off")
        << u"discount"_s << 8.0 << true << u"8"_s << u"1"_s << u"85"_s;
    // A rate of 10 or more leaves discount mode, clearing the rounding-off; at full price a rate
    // of 12 changes nothing and the rounding-off stays.
    QTest::newRow("10 while discounting") << u"discount"_s << 10.0 << false << u"10"_s << u"0"_s << u"100"_s;
    QTest::newRow("12 at full price") << u"full"_s << 12.0 << false << u"10"_s << u"1"_s << u"99"_s;
    // Vouchers are turned off, but the mode ends at full price with the rounding-off cleared.
    QTest::newRow("8 while vouchers are used") << u"vouchers"_s << 8.0 << false << u"10"_s << u"0"_s << u"100"_s;
}

void TestCheckoutModel::memberRate()
{
    QFETCH(QString, startMode);
    QFETCH(double, rate);
    QFETCH(bool, discount);
    QFETCH(QString, rateText);
    QFETCH(QString, roundingOff);
    QFETCH(QString, discounted);
    CheckoutModel m;
    m.setLines(parseLines(u"70 热菜 -, 30 酒水 n"_s));
    if (startMode == u"discount"_s)
        m.selectDiscount(false);
    else if (startMode == u"vouchers"_s)
        m.setVouchersUsed(true);
    m.setRoundingOff(u"1"_s);
    m.applyMemberRate(rate);
    QCOMPARE(m.mode() == CheckoutModel::Mode::Discount, discount);
    QCOMPARE(m.rateText(), rateText);
    QCOMPARE(m.roundingOffText(), roundingOff);
    QCOMPARE(m.figures().discountedText, discounted);
    QVERIFY(!m.vouchersUsed());
    // Even in the voucher row, which ends at full price, a rate under 10 leaves the discountable
    // line ticked and the other not.
    if (rate < 10) {
        QVERIFY(m.lines().at(0).ticked);
        QVERIFY(!m.lines().at(1).ticked);
    }
}

void TestCheckoutModel::serviceChargeTickFollowsTheRule()
{
    CheckoutModel m;
    m.setLines(parseLines(u"100 热菜 -"_s));
    // An offered rule ticks the charge; as a percentage, 15 of 100 is 15.
    m.setServiceChargeRule({true, false, 15});
    QVERIFY(m.serviceCharged());
    QCOMPARE(m.figures().serviceChargeText, u"15"_s);
    QCOMPARE(m.figures().totalText, u"115"_s);
    m.setServiceCharged(false);
    QCOMPARE(m.figures().totalText, u"100"_s);
    // A rule that is not offered unticks the charge.
    m.setServiceChargeRule({false, true, 15});
    QVERIFY(!m.serviceCharged());
    m.setServiceCharged(true); // a tick that is not shown charges nothing
    QCOMPARE(m.figures().serviceChargeText, u"0"_s);
    QCOMPARE(m.figures().totalText, u"100"_s);
    // A missing value reads -1, as a fixed amount and as a percentage: no charge at all.
    for (const bool fixed : {true, false}) {
        m.setServiceChargeRule({true, fixed, -1});
        QCOMPARE(m.figures().serviceChargeText, u"0"_s);
        QCOMPARE(m.figures().totalText, u"100"_s);
    }
}

namespace {
// The inputs of one checkout, each settable on its own.
struct Inputs {
    // Defaults that mix a tenths mask, a discount, a voucher, a rounding-off, a minimum above the
    // bill, a ticked 10% charge, a payment and referrer points, so every figure starts non-zero.
    QString mask = u"0.0"_s;
    QString mode = u"discount"_s; // discount or vouchers
    QString rate = u"8.5"_s;
    bool tick0 = true;
    bool tick1 = false;
    QString voucher = u"40"_s;
    QString roundingOff = u"0.5"_s;
    int minimum = 150;
    Rule service{true, false, 10};
    bool serviceCharged = true;
    QString paid = u"200"_s;
    bool referrer = true;
    int brim = 10;
    int standard = 3;
};

// change moves one field to its other value, apply feeds that field to a model; name labels the
// data row.
struct Input {
    const char *name;
    std::function<void(Inputs &)> change; // to the other value
    std::function<void(CheckoutModel &, const Inputs &)> apply;
};

const std::vector<Line> &stalenessLines()
{
    // Built once and shared by every fresh model and the live one, so both start from identical
    // lines.
    static const std::vector<Line> lines = parseLines(u"88.8 热菜 -, 61.15 酒水 -, 20 海鲜 n"_s);
    return lines;
}

std::vector<Input> inputs()
{
    return {
        {"mask", [](Inputs &i) { i.mask = u"0"_s; },
         [](CheckoutModel &m, const Inputs &i) { m.setMoneySetting(i.mask); }},
        {"rate", [](Inputs &i) { i.rate = u"7"_s; }, [](CheckoutModel &m, const Inputs &i) { m.setRate(i.rate); }},
        {"tick 0", [](Inputs &i) { i.tick0 = !i.tick0; },
         [](CheckoutModel &m, const Inputs &i) { m.setTicked(0, i.tick0); }},
        {"tick 1", [](Inputs &i) { i.tick1 = !i.tick1; },
         [](CheckoutModel &m, const Inputs &i) { m.setTicked(1, i.tick1); }},
        {"voucher", [](Inputs &i) { i.voucher = u"75"_s; },
         [](CheckoutModel &m, const Inputs &i) { m.setVoucherAmount(i.voucher); }},
        {"rounding-off", [](Inputs &i) { i.roundingOff = u"1.2"_s; },
         [](CheckoutModel &m, const Inputs &i) { m.setRoundingOff(i.roundingOff); }},
        {"minimum", [](Inputs &i) { i.minimum = 100; },
         [](CheckoutModel &m, const Inputs &i) { m.setMinimum(Money::fromYuan(i.minimum)); }},
        {"service rule",
         [](Inputs &i) {
             // Switches to a fixed charge of 12.5.
             i.service = {true, true, 12.5};
         },
         [](CheckoutModel &m, const Inputs &i) {
             m.setServiceChargeRule(i.service);
             // The tick is applied again after the rule because setting the rule resets it.
             m.setServiceCharged(i.serviceCharged);
         }},
        {"service tick", [](Inputs &i) { i.serviceCharged = !i.serviceCharged; },
         [](CheckoutModel &m, const Inputs &i) { m.setServiceCharged(i.serviceCharged); }},
        {"paid", [](Inputs &i) { i.paid = u"300"_s; }, [](CheckoutModel &m, const Inputs &i) { m.setPaid(i.paid); }},
        {"referrer", [](Inputs &i) { i.referrer = !i.referrer; },
         [](CheckoutModel &m, const Inputs &i) { m.setReferrerShown(i.referrer); }},
        {"points rule",
         [](Inputs &i) {
             i.brim = 7;
             i.standard = 2;
         },
         [](CheckoutModel &m, const Inputs &i) { m.setPointsRule(i.brim, i.standard); }},
    };
}

// A model made at once from the inputs, the mode's command first as the window runs it.
CheckoutModel fresh(const Inputs &in)
{
    CheckoutModel m;
    m.setLines(stalenessLines());
    // Voucher categories cover 热菜 and 海鲜, so the allowed amount includes the never-discounted 海鲜
    // line.
    m.setVoucherCategories({u"热菜"_s, u"海鲜"_s});
    if (in.mode == u"vouchers"_s)
        m.setVouchersUsed(true);
    else
        m.selectDiscount(false);
    // Every input is applied in list order after the mode's command, the same order in which the
    // live model receives them.
    for (const Input &input : inputs())
        input.apply(m, in);
    return m;
}
} // namespace

void TestCheckoutModel::noFigureIsStale_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("last");
    // One row for each mode and each input held back to the end: 2 modes × 12 inputs gives 24
    // rows.
    for (const QString &mode : {u"discount"_s, u"vouchers"_s}) {
        const auto all = inputs();
        for (int k = 0; k < int(all.size()); ++k)
            QTest::addRow("%s, %s last", qPrintable(mode), all[std::size_t(k)].name) << mode << k;
    }
}

void TestCheckoutModel::noFigureIsStale()
{
    QFETCH(QString, mode);
    QFETCH(int, last);
    const auto all = inputs();
    Inputs current;
    current.mode = mode;
    CheckoutModel m = fresh(current);

    // Every input but one changes, then that one; after each change every figure must be what a
    // model made from the inputs as they now are shows.
    auto change = [&](int k) {
        all[std::size_t(k)].change(current);
        all[std::size_t(k)].apply(m, current);
        // The expected model is rebuilt from scratch with the inputs as they now are, so any
        // figure the live model fails to recompute shows up as a difference.
        const CheckoutModel expected = fresh(current);
        QCOMPARE(describe(m.figures()), describe(expected.figures()));
        // Checks the whole Figures struct, covering anything describe does not print.
        QVERIFY(m.figures() == expected.figures());
        QCOMPARE(m.lines(), expected.lines());
    };
    for (int k = 0; k < int(all.size()); ++k) {
        if (k != last)
            change(k);
        // A failing QCOMPARE only returns from the lambda, so the loop stops here rather than
        // piling up failures.
        if (QTest::currentTestFailed())
            return;
    }
    // The held-back input changes last, on top of every other change, so each input is checked as
    // the final entry in both modes.
    change(last);
}

// Runs the tests without a GUI application object, since the model needs no window.
QTEST_GUILESS_MAIN(TestCheckoutModel)
#include "tst_checkoutmodel.moc"
