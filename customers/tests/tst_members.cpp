/*
 * Tests member lookup against a database fixture that is rebuilt for every test. init seeds one
 * member type and two customer rows, and cleanup drops the fixture so no row carries over to the
 * next test. Members::find is checked for a full match, for a member whose type has no row
 * (typeKnown false, rate 10.0), and for numbers that match nobody. checkedNumber and isLookupKey
 * run as table-driven cases. lookUpKeys also counts statements through the database's statement
 * observer, to show that a text refused as a key never reaches the database.
 */
#include "DbFixture.h"
#include "Members.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Looking a member up by the number typed or read from the card.
class TestMembers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void findsMemberWithTheRateOfTheirType();
    void memberOfAMissingTypeHasNoRate();
    void unknownNumberFindsNobody();
    void checkedNumber_data();
    void checkedNumber();
    void lookUpKeys_data();
    void lookUpKeys();

private:
    Database &db() { return m_fx->db(); }
    std::unique_ptr<DbFixture> m_fx;
};

void TestMembers::init()
{
    // Each test starts from a fresh fixture with its tables created, and the three writes below
    // are its only data.
    m_fx = std::make_unique<DbFixture>(DbFixture::WithSchema);
    db().write(u"insert into 顾客类型 (类型, 折率, 启用, 积分下限, 积分上限) values (?, ?, ?, ?, ?)"_s,
               {u"金卡"_s, 8.5, true, 100, 499});
    // Only 金卡 has a type row, with rate 8.5. The referrer name is stored as 李四 with a trailing
    // blank.
    db().write(u"insert into 顾客信息 (顾客编号, 顾客名, 性别, 类型, 积分, 可用积分, 已用积分, 储蓄金额, 推荐人编号, "
               "推荐人姓名, 推荐人类型) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
               {u"00001"_s, u"张三"_s, u"男"_s, u"金卡"_s, 120, 80, 40, 350.5, u"00002"_s, u"李四 "_s, u"银卡"_s});
    // The type 银卡 has no row in 顾客类型, which is the case memberOfAMissingTypeHasNoRate relies on.
    db().write(
        u"insert into 顾客信息 (顾客编号, 顾客名, 类型, 积分, 可用积分, 已用积分, 储蓄金额) values (?, ?, ?, 0, 0, 0, 0)"_s,
        {u"00002"_s, u"李四"_s, u"银卡"_s});
}

void TestMembers::cleanup()
{
    m_fx.reset();
}

void TestMembers::findsMemberWithTheRateOfTheirType()
{
    // The number is padded with blanks, so the match only succeeds if find trims its input first.
    const auto m = Members::find(db(), u"  00001 "_s);
    QVERIFY(m);
    QCOMPARE(m->number, u"00001"_s);
    QCOMPARE(m->name, u"张三"_s);
    QCOMPARE(m->sex, u"男"_s);
    QCOMPARE(m->type, u"金卡"_s);
    QVERIFY(m->typeKnown);
    QCOMPARE(m->rate, 8.5);
    QCOMPARE(m->points, 120);
    QCOMPARE(m->usablePoints, 80);
    QCOMPARE(m->usedPoints, 40);
    // Money is compared through its two-decimal format: the stored 350.5 must read back as 350.50.
    QCOMPARE(m->balance.format(u"0.00"_s), u"350.50"_s);
    QCOMPARE(m->referrerNumber, u"00002"_s);
    // The referrer as the member's own row names them.
    QCOMPARE(m->referrerName, u"李四"_s);
    QCOMPARE(m->referrerType, u"银卡"_s);
}

void TestMembers::memberOfAMissingTypeHasNoRate()
{
    const auto m = Members::find(db(), u"00002"_s);
    QVERIFY(m);
    QCOMPARE(m->type, u"银卡"_s);
    QVERIFY(!m->typeKnown);
    // With no type row to read, the rate falls back to 10.0 instead of failing the lookup.
    QCOMPARE(m->rate, 10.0);
}

void TestMembers::unknownNumberFindsNobody()
{
    QVERIFY(!Members::find(db(), u"99999"_s));
    // The quote text has to find nobody, and must not match every row.
    QVERIFY(!Members::find(db(), u"' or '1'='1"_s));
}

void TestMembers::checkedNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("number"); // empty: refused
    QTest::newRow("plain") << u"00001"_s << u"00001"_s;
    QTest::newRow("trimmed") << u"  00001\t"_s << u"00001"_s;
    QTest::newRow("empty") << u"   "_s << QString();
    QTest::newRow("inner blank") << u"000 01"_s << QString();
    QTest::newRow("control") << u"0001\u0001"_s << QString();
    QTest::newRow("not ascii") << u"会员01"_s << QString();
    // Length limit: 21 characters are refused and 20 (next row) are accepted unchanged.
    QTest::newRow("21 characters") << QString(21, u'1') << QString();
    QTest::newRow("20 characters") << QString(20, u'1') << QString(20, u'1');
}

void TestMembers::checkedNumber()
{
    QFETCH(QString, text);
    QFETCH(QString, number);
    // value_or maps a refused text to an empty string, so it compares equal to the empty expected
    // value.
    QCOMPARE(Members::checkedNumber(text).value_or(QString()), number);
}

void TestMembers::lookUpKeys_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("key"); // false: nobody's number, never sent to the database
    QTest::newRow("NUL inside") << QString(u"000"_s + QChar(0) + u"01"_s) << false;
    QTest::newRow("NUL at the end") << QString(u"00001"_s + QChar(0)) << false;
    QTest::newRow("tab inside") << u"000\t01"_s << false;
    QTest::newRow("escape") << u"\u001b00001"_s << false;
    QTest::newRow("delete") << u"00001\u007f"_s << false;
    // A key may be at most 250 characters, so 251 fails. The blank-padded 250 row passes, which
    // shows trimming comes before the length check.
    QTest::newRow("251 characters") << QString(251, u'1') << false;
    QTest::newRow("10000 characters") << QString(10000, u'9') << false;
    QTest::newRow("250 characters") << QString(250, u'1') << true;
    QTest::newRow("250 characters and blanks") << QString(u"  "_s + QString(250, u'1') + u" "_s) << true;
    // Unlike checkedNumber, isLookupKey accepts non-ASCII and quote text. These are sent to the
    // database and still find nobody.
    QTest::newRow("not ascii") << u"会员01"_s << true;
    QTest::newRow("quote") << u"' or '1'='1"_s << true;
}

void TestMembers::lookUpKeys()
{
    QFETCH(QString, typed);
    QFETCH(bool, key);
    QCOMPARE(Members::isLookupKey(typed), key);
    int statements = 0;
    // The observer counts every statement find issues. It is cleared right after, so the later
    // lookup is not counted and the lambda does not outlive statements.
    db().setStatementObserver([&statements](const QString &) { ++statements; });
    const auto found = Members::find(db(), typed);
    db().setStatementObserver({});
    QVERIFY(!found);
    // Statements were issued exactly when the text is a key. A refused text costs no query.
    QCOMPARE(statements > 0, key);
    // The connection is as good as before.
    QVERIFY(Members::find(db(), u"00001"_s));
}

LUNET_DB_CORE_TEST_MAIN(TestMembers)
#include "tst_members.moc"
