/*
 * Fixes the behaviour of Money, a fixed-point amount counted in ten-thousandths ("units"). Amounts
 * are parsed from text or read from stored variants and doubles, scaled by a factor, rounded to a
 * display mask, and written back as four-decimal SQL text. Each *_data table feeds the slot of the
 * same name, which fetches one row and compares one result. The limit rows put the accepted range
 * strictly inside plus or minus 10000000000. At the limit, parse and fromDouble answer an empty
 * optional, fromVariant throws DbError, and times either returns an amount that fails inRange or
 * throws AppError.
 */
#include "Errors.h"
#include "Money.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;

class TestMoney : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data();
    void parse();
    void format_data();
    void format();
    void times_data();
    void times();
    void fromVariant();
    void storedValueOutsideTheLimit_data();
    void storedValueOutsideTheLimit();
    void fromDoubleOutsideTheLimit();
    void fromDoubleAsItsShortestText();
    void timesBeyondAnyAmount();
};

// Columns are the text, whether it parses, and the expected units when it does.
void TestMoney::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qlonglong>("units");
    // One yuan is 10000 units, so 12 becomes 12 × 10000 = 120000.
    QTest::newRow("whole") << u"12"_s << true << 120000LL;
    QTest::newRow("fraction") << u"3.5"_s << true << 35000LL;
    QTest::newRow("negative") << u"-0.25"_s << true << -2500LL;
    QTest::newRow("four decimals") << u"0.0001"_s << true << 1LL;
    // 1.00005 is 10000.5 units; the half is rounded away from zero, giving 10001.
    QTest::newRow("fifth decimal rounds up") << u"1.00005"_s << true << 10001LL;
    QTest::newRow("fifth decimal rounds down") << u"1.00004"_s << true << 10000LL;
    // Rounding is symmetric: -10000.5 units becomes -10001, not -10000.
    QTest::newRow("negative half away") << u"-1.00005"_s << true << -10001LL;
    QTest::newRow("numeric text of the server") << u"1234.5600"_s << true << 12345600LL;
    QTest::newRow("blanks") << u"  7 "_s << true << 70000LL;
    QTest::newRow("leading dot") << u".5"_s << true << 5000LL;
    // Exponents are accepted: 1e2 = 100, which is 1000000 units.
    QTest::newRow("exponent") << u"1e2"_s << true << 1000000LL;
    QTest::newRow("empty") << u""_s << false << 0LL;
    QTest::newRow("word") << u"abc"_s << false << 0LL;
    QTest::newRow("two dots") << u"1.2.3"_s << false << 0LL;
    QTest::newRow("lone sign") << u"-"_s << false << 0LL;
    // 99999999999999 units is the largest amount, one unit below the limit of 10^14 units.
    QTest::newRow("largest amount") << u"9999999999.9999"_s << true << 99999999999999LL;
    QTest::newRow("largest negative amount") << u"-9999999999.9999"_s << true << -99999999999999LL;
    // The limit itself is outside the range: the bound is exclusive.
    QTest::newRow("the limit itself") << u"10000000000"_s << false << 0LL;
    // 9999999999.99995 is 99999999999999.5 units; rounding carries it to the limit, so the range
    // check applies after rounding.
    QTest::newRow("rounding up to the limit") << u"9999999999.99995"_s << false << 0LL;
    QTest::newRow("below the negative limit") << u"-10000000000"_s << false << 0LL;
    QTest::newRow("fifteen digits") << u"123456789012345"_s << false << 0LL;
    // Too many digits for 64 bits fail as invalid rather than wrapping around.
    QTest::newRow("digits beyond 64 bits") << u"99999999999999999999999"_s << false << 0LL;
    QTest::newRow("exponent beyond the limit") << u"1e15"_s << false << 0LL;
    // 1e10 equals the limit and is refused, just like the plain-digit row above.
    QTest::newRow("exponent just beyond the limit") << u"1e10"_s << false << 0LL;
    QTest::newRow("exponent below the limit") << u"1.5e3"_s << true << 15000000LL;
    QTest::newRow("negative exponent") << u"2.5E-2"_s << true << 250LL;
    QTest::newRow("huge exponent") << u"1e400"_s << false << 0LL;
    // A value too small to reach half a unit rounds to a valid zero.
    QTest::newRow("tiny exponent") << u"1e-400"_s << true << 0LL;
    QTest::newRow("exponent without digits") << u"1e"_s << false << 0LL;
    QTest::newRow("not a number") << u"NaN"_s << false << 0LL;
    QTest::newRow("infinity") << u"inf"_s << false << 0LL;
    QTest::newRow("negative infinity") << u"-Infinity"_s << false << 0LL;
    // Only a dot marks decimals; a locale's comma is not read.
    QTest::newRow("decimal comma") << u"1,5"_s << false << 0LL;
    // Digits outside ASCII are refused even though Unicode counts them as digits.
    QTest::newRow("full-width digits") << u"\uFF11\uFF12"_s << false << 0LL;
    QTest::newRow("Arabic-Indic digits") << u"\u0661"_s << false << 0LL;
}

void TestMoney::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qlonglong, units);
    // parse answers an optional: empty on refusal, so units are compared only for valid rows.
    const auto m = Money::parse(text);
    QCOMPARE(m.has_value(), valid);
    if (valid)
        QCOMPARE(m->units(), units);
}

void TestMoney::format_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("shown");
    // Mask "0" rounds to whole yuan, with halves rounded away from zero.
    QTest::newRow("mask 0 half up") << u"2.5"_s << u"0"_s << u"3"_s;
    QTest::newRow("mask 0 below half") << u"2.4999"_s << u"0"_s << u"2"_s;
    QTest::newRow("mask 0 negative half away") << u"-2.5"_s << u"0"_s << u"-3"_s;
    QTest::newRow("mask 0.0 half") << u"0.05"_s << u"0.0"_s << u"0.1"_s;
    QTest::newRow("mask 0.0 pads") << u"7"_s << u"0.0"_s << u"7.0"_s;
    // 2.675 has no exact binary double, but Money holds 26750 units exactly, so the half rounds up
    // to 2.68.
    QTest::newRow("mask 0.00 half that binary floats miss") << u"2.675"_s << u"0.00"_s << u"2.68"_s;
    QTest::newRow("mask 0.00 small") << u"0.005"_s << u"0.00"_s << u"0.01"_s;
    QTest::newRow("mask 0.00 negative small") << u"-0.005"_s << u"0.00"_s << u"-0.01"_s;
    // When rounding gives zero, no minus sign is shown.
    QTest::newRow("rounds to zero without sign") << u"-0.004"_s << u"0.00"_s << u"0.00"_s;
    // Any mask other than the three known ones shows two decimals.
    QTest::newRow("unknown mask shows two decimals") << u"1.234"_s << u"#"_s << u"1.23"_s;
    // Rounding may carry into the whole part: 9.995 becomes 10.00.
    QTest::newRow("carry into whole") << u"9.995"_s << u"0.00"_s << u"10.00"_s;
}

void TestMoney::format()
{
    QFETCH(QString, amount);
    QFETCH(QString, mask);
    QFETCH(QString, shown);
    QCOMPARE(Money::parse(amount)->format(mask), shown);
}

void TestMoney::times_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<double>("factor");
    QTest::addColumn<QString>("result");
    // Results are compared as SQL text, which always carries four decimals.
    QTest::newRow("discount 0.9") << u"100"_s << 0.9 << u"90.0000"_s;
    QTest::newRow("quantity 3") << u"12.5"_s << 3.0 << u"37.5000"_s;
    // 1 unit × 0.5 = 0.5 unit, and the half rounds away from zero back to 1 unit.
    QTest::newRow("exact half of a unit") << u"0.0001"_s << 0.5 << u"0.0001"_s;
    QTest::newRow("negative half") << u"-0.0001"_s << 0.5 << u"-0.0001"_s;
    // 1000 units × 0.15 gives exactly 150 units, even though 0.15 is not exact as a double.
    QTest::newRow("0.15 of 0.1") << u"0.1"_s << 0.15 << u"0.0150"_s;
    // 100000 units ÷ 3 = 33333.33…, which rounds down to 33333 units.
    QTest::newRow("fraction 1/3") << u"10"_s << 1.0 / 3.0 << u"3.3333"_s;
}

void TestMoney::times()
{
    QFETCH(QString, amount);
    QFETCH(double, factor);
    QFETCH(QString, result);
    QCOMPARE(Money::parse(amount)->times(factor).toSqlText(), result);
}

void TestMoney::fromVariant()
{
    // A null variant reads as zero.
    QCOMPARE(Money::fromVariant(QVariant()).units(), 0);
    QCOMPARE(Money::fromVariant(QVariant(u"12.3400"_s)).units(), 123400);
    // A stored double reads as the decimal it prints as, 2.6750, not as the value just below it.
    QCOMPARE(Money::fromVariant(QVariant(2.675)).toSqlText(), u"2.6750"_s);
    // 0.1 + 0.2 is slightly above 0.3 as a double, but still reads as 0.3000.
    QCOMPARE(Money::fromVariant(QVariant(0.1 + 0.2)).toSqlText(), u"0.3000"_s);
    QCOMPARE(Money::fromVariant(QVariant(5)).toSqlText(), u"5.0000"_s);
    // fromYuan takes whole yuan, so -3 becomes -30000 units.
    QCOMPARE(Money::fromYuan(-3).toSqlText(), u"-3.0000"_s);
}

void TestMoney::storedValueOutsideTheLimit_data()
{
    QTest::addColumn<QVariant>("stored");
    // Each row is a stored value that cannot be an amount: too large, infinite, or not a number at
    // all.
    QTest::newRow("large numeric text") << QVariant(u"1000000000000000.0000"_s);
    QTest::newRow("numeric text past 64 bits") << QVariant(u"99999999999999999999.0000"_s);
    QTest::newRow("large double") << QVariant(1e15);
    QTest::newRow("infinite double") << QVariant(std::numeric_limits<double>::infinity());
    QTest::newRow("large integer") << QVariant(qlonglong(100000000000LL));
    QTest::newRow("text that is no amount") << QVariant(u"abc"_s);
}

void TestMoney::storedValueOutsideTheLimit()
{
    // A wrong amount would go on into sums and guards: reading it fails clearly instead.
    QFETCH(QVariant, stored);
    // Every row must throw DbError, including the text that is not a number.
    QVERIFY_THROWS_EXCEPTION(DbError, Money::fromVariant(stored));
}

void TestMoney::fromDoubleOutsideTheLimit()
{
    QVERIFY(!Money::fromDouble(1e15));
    // -1e10 is exactly the negative limit, so it is refused like the positive one.
    QVERIFY(!Money::fromDouble(-1e10));
    // NaN and infinity give no amount at all.
    QVERIFY(!Money::fromDouble(std::nan("")));
    QVERIFY(!Money::fromDouble(std::numeric_limits<double>::infinity()));
    QCOMPARE(Money::fromDouble(9999999999.9999)->units(), 99999999999999LL);
    // -0.00005 is -0.5 unit, which rounds away from zero to -1.
    QCOMPARE(Money::fromDouble(-0.00005)->units(), -1LL);
}

// A double gives the figure its shortest decimal text reads as, whether or not it is the nearest
// double to a four-decimal figure.
void TestMoney::fromDoubleAsItsShortestText()
{
    // The reference result: the double's shortest round-trip text, read by Money::parse.
    const auto asText = [](double d) { return Money::parse(QString::number(d, 'g', QLocale::FloatingPointShortest)); };
    // Hand-picked doubles: sums with float error, values near half a unit, a negative zero, tiny
    // values, and values at both ends of the range.
    std::vector<double> values{
        0.1 + 0.2, 2.675,      9.799999999999998, 1.879e-14,        -0.0,           -0.00004, 2.00005, 12.34567,
        0.00005,   16777217.0, 9999999999.9999,   -9999999999.9999, 1234567890.1234};
    // A step of 7 units over ±30 yuan covers many different endings of the last decimal digits.
    for (qint64 units = -300000; units <= 300000; units += 7)
        values.push_back(double(units) / 10000);
    // The last 3000 units below the limit, where doubles are farthest apart.
    for (qint64 units = 99999999999999 - 3000; units <= 99999999999999; ++units)
        values.push_back(double(units) / 10000);
    // For each base value, the neighbouring doubles just below and just above it, and a value a
    // little off from base × 3 / 3.
    for (const double base : {0.01, 1.5, 128.5, 3333.3333, 12345678.1234}) {
        values.push_back(std::nextafter(base, 0.0));
        values.push_back(std::nextafter(base, 1e300));
        values.push_back(base * 3 / 3.0000000001);
    }
    for (const double d : values) {
        const std::optional<Money> expected = asText(d);
        const std::optional<Money> got = Money::fromDouble(d);
        // Both sides must agree on refusal and, when they accept, on the units; a failure prints
        // the double with 17 significant digits.
        QVERIFY2(got.has_value() == expected.has_value() && (!got || got->units() == expected->units()),
                 qPrintable(QString::number(d, 'g', 17)));
    }
}

void TestMoney::timesBeyondAnyAmount()
{
    // 9999999999 yuan, which is near the top of the range.
    const Money large = *Money::parse(u"9999999999"_s);
    // A product past the limit is still returned, but marked as out of range instead of throwing.
    QVERIFY(!large.times(10).inRange());
    QVERIFY(large.times(0.5).inRange());
    // A factor this large throws AppError instead of producing an amount.
    QVERIFY_THROWS_EXCEPTION(AppError, large.times(1e12));
    QVERIFY_THROWS_EXCEPTION(AppError, large.times(std::nan("")));
    // 2 × 123456789.5 = 246913579 yuan exactly, with no error creeping in from the factor.
    QCOMPARE(Money::fromYuan(2).times(123456789.5).toSqlText(), u"246913579.0000"_s);
}

// Money needs no application object, so the test runs without one.
QTEST_APPLESS_MAIN(TestMoney)
#include "tst_money.moc"
