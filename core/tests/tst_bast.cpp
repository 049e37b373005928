/*
 * Exercises TBast against a fresh schema database, a prompter that records what it shows, and a
 * clock fixed at noon on one day. It covers the SQL literals of each dialect, sum-or-zero
 * expressions, next-number and next-serial generation, column value lists, message display, and
 * the refusal of table and column names the schema lacks. init rebuilds the fixture and the helper
 * before every test and picks the dialect from the fixture's engine, so each test starts with
 * empty tables and no messages. Most tests check both the returned value and whether anything was
 * shown.
 */
#include "Bast.h"
#include "DbFixture.h"
#include "FakeClock.h"
#include "Money.h"
#include "SchemaUpgrade.h"
#include "ScriptedPrompter.h"
#include "Transaction.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestBast : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void literalsOfTheDialect_data();
    void literalsOfTheDialect();
    void literalsWorkOnTheEngine();
    void sumOrZero();
    void nextNumber_data();
    void nextNumber();
    void nextNumberCountsPastWidthRepeatedly();
    void nextNumberReportsAFailedQuery();
    void nextNumberOnNonNumberRaises();
    void nextSerialNo_data();
    void nextSerialNo();
    void nextSerialNoReadsOnlyToday();
    void loadColumnValues();
    void loadColumnValuesWithoutConnection();
    void showMessage_data();
    void showMessage();
    void namesOutsideTheSchemaAreRefused();
    void paddedNext_data();
    void paddedNext();

private:
    // Owns the database the helper is built on; it must outlive m_bast.
    std::unique_ptr<DbFixture> m_fx;
    ScriptedPrompter m_prompter;
    // Fixed time read by the helper; the serials expected in nextSerialNo all begin with this
    // day's prefix.
    FakeClock m_clock;
    // Rebuilt for each test so its dialect and any state start from init's setup.
    std::unique_ptr<TBast> m_bast;
    Database &db() { return m_fx->db(); }
};

void TestBast::init()
{
    m_fx = std::make_unique<DbFixture>(DbFixture::WithSchema);
    m_prompter.clear();
    // Every expected serial number depends on this moment; changing it changes the day prefix in
    // those rows.
    m_clock.set(QDateTime(QDate(2026, 12, 16), QTime(12, 0)));
    m_bast = std::make_unique<TBast>(db(), m_prompter, m_clock);
    // SQLite gets the pAccess literals and any other engine gets pMSSQL, so
    // literalsWorkOnTheEngine runs the literals that match the engine actually in use.
    m_bast->setDBObject(db().engine() == Engine::SQLite ? pAccess : pMSSQL);
}

void TestBast::cleanup()
{
    // The helper is released before the fixture whose database it was given.
    m_bast.reset();
    m_fx.reset();
}

void TestBast::literalsOfTheDialect_data()
{
    QTest::addColumn<int>("dialect");
    QTest::addColumn<QString>("str");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("yes");
    QTest::addColumn<QString>("no");
    // Both dialects quote strings and dates with a single quote; only the boolean literals differ,
    // 1/0 against true/false.
    QTest::newRow("embedded") << int(pAccess) << u"'"_s << u"'"_s << u"1"_s << u"0"_s;
    QTest::newRow("server") << int(pMSSQL) << u"'"_s << u"'"_s << u"true"_s << u"false"_s;
}

void TestBast::literalsOfTheDialect()
{
    QFETCH(int, dialect);
    // A local helper rather than m_bast, so its starting dialect can be seen before init's
    // setDBObject would have changed it.
    TBast bast(db(), m_prompter, m_clock);
    QCOMPARE(bast.DBObject(), pAccess); // a new helper starts on the embedded dialect
    bast.setDBObject(TDBObject(dialect));
    QTEST(bast.StrDelim(), "str");
    QTEST(bast.DateDelim(), "date");
    QTEST(bast.SqlTrue(), "yes");
    QTEST(bast.SqlFalse(), "no");
}

// Runs the init-chosen literals on the real engine: each boolean literal must select exactly one
// of the two rows, and the date delimiter must form a date the engine compares by value.
void TestBast::literalsWorkOnTheEngine()
{
    db().exec(u"insert into 管理员设置 (编号, 姓名, 密码, 系统管理) values ('0001', 'a', 'x', ?)"_s, {true});
    db().exec(u"insert into 管理员设置 (编号, 姓名, 密码, 系统管理) values ('0002', 'b', 'x', ?)"_s, {false});
    const QString d = m_bast->DateDelim();
    db().exec(u"insert into 消费单 (单号, 营业日期) values ('1', "_s + d + u"2026-12-16"_s + d + u')');
    QCOMPARE(db().scalar(u"select 姓名 from 管理员设置 where 系统管理 = "_s + m_bast->SqlTrue()).toString(), u"a"_s);
    QCOMPARE(db().scalar(u"select 姓名 from 管理员设置 where 系统管理 = "_s + m_bast->SqlFalse()).toString(), u"b"_s);
    QCOMPARE(db().scalar(u"select count(*) from 消费单 where 营业日期 >= "_s + d + u"2026-12-16"_s + d
                         + u" and 营业日期 <= "_s + d + u"2026-12-16"_s + d)
                 .toInt(),
             1);
}

void TestBast::sumOrZero()
{
    // Surrounding spaces are trimmed from the argument before it is wrapped in
    // coalesce(sum(...),0).
    QCOMPARE(m_bast->SumOrZero(u" [实付金额] "_s), u"coalesce(sum([实付金额]),0)"_s);
    // The table is empty here, so sum yields null and coalesce turns it into 0 units.
    QCOMPARE(
        Money::fromVariant(db().scalar(u"select "_s + m_bast->SumOrZero(u"实付金额"_s) + u" from 消费单"_s)).units(),
        0);
    db().exec(u"insert into 消费单 (单号, 实付金额) values ('a', ?), ('b', ?)"_s,
              {Money::parse(u"0.1"_s)->toVariant(), Money::parse(u"0.2"_s)->toVariant()});
    // 0.1 + 0.2 stored as Money adds up to exactly 0.3000, four decimals and no binary rounding
    // error.
    QCOMPARE(Money::fromVariant(db().scalar(u"select "_s + m_bast->SumOrZero(u"实付金额"_s) + u" from 消费单"_s))
                 .toSqlText(),
             u"0.3000"_s);
}

void TestBast::nextNumber_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("next");
    QTest::newRow("empty table") << QStringList() << 4 << u"0001"_s;
    QTest::newRow("after 0009") << QStringList{u"0001"_s, u"0009"_s} << 4 << u"0010"_s;
    // A value already longer than the width keeps its length: 12345 gives 12346, not a cut-down
    // value.
    QTest::newRow("longer than width") << QStringList{u"12345"_s} << 4 << u"12346"_s;
    QTest::newRow("9999 then 10000") << QStringList{u"9998"_s, u"9999"_s} << 4 << u"10000"_s;
    // As text, 9999 sorts after 10000 and would give 10000 again; taken as numbers, the largest is
    // 10000, so 10001 follows.
    QTest::newRow("numeric order, not text order") << QStringList{u"10000"_s, u"9999"_s, u"0002"_s} << 4 << u"10001"_s;
    QTest::newRow("width 6") << QStringList{u"000041"_s} << 6 << u"000042"_s;
    // Older unpadded values still count by number: the largest of 7 and 12 is 12, and 13 is then
    // padded to 0013.
    QTest::newRow("unpadded older values") << QStringList{u"7"_s, u"12"_s} << 4 << u"0013"_s;
}

void TestBast::nextNumber()
{
    QFETCH(QStringList, existing);
    QFETCH(int, width);
    int n = 0;
    for (const QString &v : existing)
        db().exec(u"insert into 管理员设置 (编号, 姓名) values (?, ?)"_s, {v, u"op%1"_s.arg(++n)});
    QTEST(m_bast->NextNumber(u"管理员设置"_s, u"编号"_s, width), "next");
    // A successful lookup shows nothing.
    QVERIFY(m_prompter.messages().isEmpty());
}

// Each number is inserted before the next call. If the generator took the last value in text
// order, it would keep finding 9999 and return 10000 again.
void TestBast::nextNumberCountsPastWidthRepeatedly()
{
    db().exec(u"insert into 员工信息 (编号, 姓名) values ('9999', 'a')"_s);
    for (const QString &expected : {u"10000"_s, u"10001"_s, u"10002"_s}) {
        const QString next = m_bast->NextNumber(u"员工信息"_s, u"编号"_s, 4);
        QCOMPARE(next, expected);
        db().exec(u"insert into 员工信息 (编号, 姓名) values (?, ?)"_s, {next, next});
    }
}

void TestBast::nextNumberReportsAFailedQuery()
{
    // With the table gone the query fails. NextNumber then falls back to 0001 and reports the
    // failure once, quoting the statement it tried.
    db().exec(u"drop table 交班表"_s);
    QCOMPARE(m_bast->NextNumber(u"交班表"_s, u"编号"_s, 4), u"0001"_s);
    QCOMPARE(m_prompter.messages().size(), 1);
    const auto &m = m_prompter.messages().front();
    QCOMPARE(m.caption, u"系统提示"_s);
    QCOMPARE(m.icon, Prompter::Icon::Error);
    QCOMPARE(m.text, u"SQL内容:select 编号 from 交班表 order by 编号参数有误！"_s);
}

// A last value that is not a number is thrown as a DbError instead of being shown, so the caller
// decides where the text appears.
void TestBast::nextNumberOnNonNumberRaises()
{
    db().exec(u"insert into 管理员设置 (编号, 姓名) values ('A1', 'x')"_s);
    QVERIFY_THROWS_EXCEPTION(DbError, m_bast->NextNumber(u"管理员设置"_s, u"编号"_s, 4));
    // The text says what is wrong, for the window that shows it.
    try {
        // Called a second time only to reach the exception's text, which the throw check above
        // does not expose.
        m_bast->NextNumber(u"管理员设置"_s, u"编号"_s, 4);
    } catch (const DbError &e) {
        QCOMPARE(e.text(), u"最后一个编号“A1”不是数字，无法生成新的编号！"_s);
    }
    QVERIFY(m_prompter.messages().isEmpty());
}

void TestBast::nextSerialNo_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("next");
    // A serial is the clock's day prefix followed by a counter of the given width, so the first
    // bill of the day ends in 0001.
    QTest::newRow("first bill of the day") << QStringList() << u"202612160001"_s;
    QTest::newRow("after 0009") << QStringList{u"202612160008"_s, u"202612160009"_s} << u"202612160010"_s;
    // A bill from an earlier day with a higher counter, 0077, has no effect; only today's 0002
    // counts.
    QTest::newRow("earlier days ignored") << QStringList{u"202612150077"_s, u"202612160002"_s} << u"202612160003"_s;
    QTest::newRow("only earlier days") << QStringList{u"202612159999"_s} << u"202612160001"_s;
    // The counter widens instead of wrapping: 9999 is followed by 10000, giving a thirteen-digit
    // serial.
    QTest::newRow("past four digits") << QStringList{u"202612169999"_s} << u"2026121610000"_s;
    // After widening, today's counters compare as numbers, so 10000 beats 9999 even though its
    // text sorts lower.
    QTest::newRow("numeric order after widening")
        << QStringList{u"2026121610000"_s, u"202612169999"_s} << u"2026121610001"_s;
}

void TestBast::nextSerialNo()
{
    QFETCH(QStringList, existing);
    for (const QString &v : existing)
        db().exec(u"insert into 消费单 (单号) values (?)"_s, {v});
    QTEST(m_bast->NextSerialNo(u"消费单"_s, u"单号"_s, 4), "next");
}

// Checks that the lookup is limited to today's prefix through an index and does not read the whole
// table.
void TestBast::nextSerialNoReadsOnlyToday()
{
    // Other days' bills, some sorting after today's, and today's own.
    for (const QString &v : {u"202612150001"_s, u"2026121510000"_s, u"202612170001"_s, u"202612199999"_s,
                             u"202612160004"_s, u"202612160005"_s})
        db().exec(u"insert into 消费单 (单号) values (?)"_s, {v});

    if (db().engine() == Engine::SQLite) {
        QStringList reads;
        // Records only statements that mention the bill table, so other work done by the fixture
        // is not counted.
        db().setStatementObserver([&](const QString &sql) {
            if (sql.contains(u"消费单"_s))
                reads << sql;
        });
        QCOMPARE(m_bast->NextSerialNo(u"消费单"_s, u"单号"_s, 4), u"202612160006"_s);
        db().setStatementObserver({});
        // Exactly one statement reads the table; the plan of that statement is checked next.
        QCOMPARE(reads.size(), 1);
        // The plan does not depend on the values; any will do.
        const QVariantList values(reads.front().count(u'?'), QVariant(u"0"_s));
        QStringList plan;
        for (const QSqlRecord &r : db().rows(u"explain query plan "_s + reads.front(), values))
            plan << r.value(u"detail"_s).toString();
        const QString text = plan.join(u" | "_s);
        // The plan must search the table through an index and must never scan it.
        QVERIFY2(text.contains(u"SEARCH 消费单 USING"_s) && !text.contains(u"SCAN 消费单"_s), qPrintable(text));
    } else {
        // Told to avoid whole-table reads, the server can only keep to them when the condition
        // leaves it no other way.
        // This connection's counts of the table's reads, not yet handed to the statistics.
        auto reads = [&] {
            const auto rows = db().rows(u"select seq_scan, idx_scan from pg_stat_xact_user_tables where relname = ?"_s,
                                        {u"消费单"_s});
            // A pair of -1 means the statistics view had no row for the table, which the first
            // check below rejects.
            return rows.size() == 1 ? std::pair(rows.front().value(0).toLongLong(), rows.front().value(1).toLongLong())
                                    : std::pair(qint64(-1), qint64(-1));
        };
        // Set local only holds inside a transaction, and the per-transaction statistics count only
        // this transaction's reads.
        Transaction tx(db());
        db().exec(u"set local enable_seqscan = off"_s);
        const auto before = reads();
        QCOMPARE(m_bast->NextSerialNo(u"消费单"_s, u"单号"_s, 4), u"202612160006"_s);
        const auto after = reads();
        QVERIFY(before.first >= 0);
        QCOMPARE(after.first - before.first, 0); // no whole-table read
        // The lookup must have gone through an index at least once.
        QVERIFY(after.second > before.second);
    }
}

void TestBast::loadColumnValues()
{
    // One value is stored with spaces around it to show that the list trims them.
    db().exec(u"insert into 菜品单位 (单位) values (' 份 '), ('盘')"_s);
    const QStringList values = m_bast->LoadColumnValues(u"菜品单位"_s, u"单位"_s);
    // Two stored values plus the 编辑 entry that the helper appends at the end.
    QCOMPARE(values.size(), 3);
    QVERIFY(values.contains(u"份"_s));
    QVERIFY(values.contains(u"盘"_s));
    QCOMPARE(values.back(), u"编辑"_s);
}

void TestBast::loadColumnValuesWithoutConnection()
{
    // A default Database has no connection: the call returns an empty list and shows the 没有找到数据源！
    // error.
    Database closed;
    TBast bast(closed, m_prompter, m_clock);
    QCOMPARE(bast.LoadColumnValues(u"菜品单位"_s, u"单位"_s), QStringList());
    QCOMPARE(m_prompter.lastText(), u"没有找到数据源！"_s);
    QCOMPARE(m_prompter.messages().back().icon, Prompter::Icon::Error);
    QCOMPARE(m_prompter.messages().back().caption, u"系统提示"_s);
}

void TestBast::showMessage_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("icon");
    QTest::newRow("infor") << u"infor"_s << int(Prompter::Icon::Information);
    QTest::newRow("warn") << u"warn"_s << int(Prompter::Icon::Warning);
    QTest::newRow("error") << u"error"_s << int(Prompter::Icon::Error);
    // Only the exact kinds infor, warn and error choose an icon; anything else, including warning
    // and an empty kind, falls back to Information.
    QTest::newRow("warning is not a kind") << u"warning"_s << int(Prompter::Icon::Information);
    QTest::newRow("empty") << QString() << int(Prompter::Icon::Information);
}

void TestBast::showMessage()
{
    QFETCH(QString, kind);
    QFETCH(int, icon);
    m_bast->ShowMessage(u"保存成功！"_s, kind);
    QCOMPARE(m_prompter.messages().size(), 1);
    const auto &m = m_prompter.messages().front();
    QCOMPARE(int(m.icon), icon);
    QCOMPARE(m.caption, u"系统提示"_s);
    QCOMPARE(m.text, u"保存成功！"_s);
    // Every kind offers only an OK button.
    QCOMPARE(m.buttons, Prompter::Buttons(Prompter::Ok));
}

void TestBast::namesOutsideTheSchemaAreRefused()
{
    // Each refused name must be rejected before any statement runs; the unchanged statement count
    // proves it.
    const qint64 before = db().statementCount();
    QVERIFY_THROWS_EXCEPTION(DbError, m_bast->NextNumber(u"管理员设置; drop table 消费单"_s, u"编号"_s, 4));
    QVERIFY_THROWS_EXCEPTION(DbError, m_bast->AddMissingColumns(u"管理员设置"_s, {u"没有这一列"_s}));
    QVERIFY_THROWS_EXCEPTION(DbError, m_bast->CreateTableIfMissing(u"没有这张表"_s));
    QCOMPARE(db().statementCount(), before);
    QVERIFY(db().hasTable(u"消费单"_s));
}

void TestBast::paddedNext_data()
{
    QTest::addColumn<QString>("last");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("next");
    QTest::newRow("zero") << u"0"_s << 4 << u"0001"_s;
    QTest::newRow("carry") << u"0099"_s << 4 << u"0100"_s;
    // Twenty nines plus one give twenty-one digits, a value beyond any 64-bit integer. A width of
    // 1, shorter than the value, adds no padding.
    QTest::newRow("beyond 64 bits") << u"99999999999999999999"_s << 1 << u"100000000000000000000"_s;
}

void TestBast::paddedNext()
{
    QFETCH(QString, last);
    QFETCH(int, width);
    // The free function in the global namespace, tested here apart from any database.
    QTEST(::paddedNext(last, width), "next");
}

LUNET_DB_CORE_TEST_MAIN(TestBast)
#include "tst_bast.moc"
