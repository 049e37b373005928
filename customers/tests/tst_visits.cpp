/*
 * Tests the Visits module against a fresh database: field checks, storing and changing a visit,
 * changing a missing visit, the upcoming-birthday query, and two races between workstations. init
 * builds a DbFixture with the schema and cleanup destroys it, so no rows carry over from one test
 * to the next. checks and birthdays are table-driven: each _data function adds named rows that
 * QFETCH reads back. The race tests pass raceAtEveryStatement a reset step, two actions that each
 * get a Database, and a final check. The actions record their outcomes in m_told, and the reset
 * and the check drain it with take().
 */
#include "DbFixture.h"
#include "Race.h"
#include "Visits.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Lets Visits::Field be a QTest column type, as addColumn and QFETCH in checks need.
Q_DECLARE_METATYPE(Visits::Field)

// Customer visits as the editor stores them, and the members whose birthday is coming.
class TestVisits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void checks_data();
    void checks();
    void addAndChange();
    void changeOfAGoneVisit();
    void birthdays_data();
    void birthdays();
    void raceAddAgainstAdd();
    void raceChangeAgainstDelete();

private:
    // Only valid between init and cleanup, while m_fx holds a fixture.
    Database &db() { return m_fx->db(); }
    static Visits::Visit visit(const QString &customer);
    std::unique_ptr<DbFixture> m_fx;
    // Collects what the racing actions report through add(); every reset calls take() to drop
    // entries left by an earlier run.
    RaceTexts m_told;
};

void TestVisits::init()
{
    // WithSchema provides the 客户回访 and 顾客信息 tables that the tests query directly.
    m_fx = std::make_unique<DbFixture>(DbFixture::WithSchema);
}

void TestVisits::cleanup()
{
    m_fx.reset();
}

Visits::Visit TestVisits::visit(const QString &customer)
{
    // The time carries seconds, so addAndChange can check that 14:05:09 is stored in full.
    return {customer, u"女"_s, QDate(2024, 5, 30), QTime(14, 5, 9), u"菜品偏咸"_s};
}

void TestVisits::checks_data()
{
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Visits::Field>("focus");
    using F = Visits::Field;
    const QDate d(2024, 5, 30);
    const QTime t(9, 0);
    // An empty expected text means the check must refuse nothing; checks() branches on it.
    QTest::newRow("complete") << u"王女士"_s << d << t << QString() << F::None;
    // A customer name of blanks only counts as missing.
    QTest::newRow("no customer") << u"  "_s << d << t << u"请您填写客户名！"_s << F::Customer;
    // With customer, date and time all missing, only the customer is reported, so the customer is
    // checked first.
    QTest::newRow("customer first") << u""_s << QDate() << QTime() << u"请您填写客户名！"_s << F::Customer;
    QTest::newRow("no date") << u"王女士"_s << QDate() << QTime() << u"请您填写回访日期！"_s << F::Day;
    QTest::newRow("no time") << u"王女士"_s << d << QTime() << u"请您填写回访时间！"_s << F::Time;
}

void TestVisits::checks()
{
    QFETCH(QString, customer);
    QFETCH(QDate, day);
    QFETCH(QTime, time);
    QFETCH(QString, text);
    QFETCH(Visits::Field, focus);
    // The opinion is always empty here, and the complete row is still accepted, so an empty
    // opinion is never refused.
    const auto refusal = Visits::check({customer, u"男"_s, day, time, QString()});
    if (text.isEmpty()) {
        QVERIFY(!refusal);
        return;
    }
    QVERIFY(refusal);
    QCOMPARE(refusal->message.text, text);
    QCOMPARE(refusal->message.caption, u"提示"_s);
    QCOMPARE(refusal->focus, focus);
}

void TestVisits::addAndChange()
{
    // The padded name is read back as 王女士, so add stores the customer name trimmed.
    const qint64 id = Visits::add(db(), visit(u" 王女士 "_s));
    QVERIFY(id > 0);
    auto rows = db().rows(u"select 客户名, 性别, 回访日期, 回访时间, 客户意见 from 客户回访 where ID = ?"_s, {id});
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].value(0).toString(), u"王女士"_s);
    QCOMPARE(rows[0].value(1).toString(), u"女"_s);
    QCOMPARE(rows[0].value(2).toDate(), QDate(2024, 5, 30));
    // The time column reads back as the text 14:05:09.
    QCOMPARE(rows[0].value(3).toString(), u"14:05:09"_s);
    QCOMPARE(rows[0].value(4).toString(), u"菜品偏咸"_s);

    Visits::Visit v = visit(u"李先生"_s);
    v.sex = u"男"_s;
    v.time = QTime(8, 0);
    QVERIFY(Visits::change(db(), id, v));
    // No where clause: a single row afterwards shows that change updated the row rather than
    // adding one.
    rows = db().rows(u"select 客户名, 性别, 回访时间 from 客户回访"_s);
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].value(0).toString(), u"李先生"_s);
    QCOMPARE(rows[0].value(1).toString(), u"男"_s);
    QCOMPARE(rows[0].value(2).toString(), u"08:00:00"_s);
}

void TestVisits::changeOfAGoneVisit()
{
    // No visit was added in this fresh database, so id 4711 does not exist; change returns false,
    // and the zero count shows it inserted nothing.
    QVERIFY(!Visits::change(db(), 4711, visit(u"王女士"_s)));
    QCOMPARE(db().scalar(u"select count(*) from 客户回访"_s).toInt(), 0);
}

void TestVisits::birthdays_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("days");
    QTest::addColumn<QStringList>("listed");
    // Window 30 May to 2 June 2024: 00001 and 00002 (2 June) are in, and 00005 (3 June) is out, so
    // the last day is today plus days.
    QTest::newRow("three days ahead into June") << QDate(2024, 5, 30) << 3 << QStringList{u"00001"_s, u"00002"_s};
    QTest::newRow("today") << QDate(2023, 6, 2) << 0 << QStringList{u"00001"_s, u"00002"_s};
    // 2024 is a leap year, so 27 February plus 2 reaches 29 February and lists 00003.
    QTest::newRow("29 February only on that day") << QDate(2024, 2, 27) << 2 << QStringList{u"00003"_s};
    // In 2023, 27 February plus 2 reaches 1 March, and 00003 (born 29 February) is still not
    // listed.
    QTest::newRow("1 March is not 29 February") << QDate(2023, 2, 27) << 2 << QStringList{};
    // On 3 June, 00005's own birthday, only the 2 June members are listed, so with -1 the day
    // looked at is today minus one.
    QTest::newRow("missing setting reads -1") << QDate(2024, 6, 3) << -1 << QStringList{u"00001"_s, u"00002"_s};
    QTest::newRow("nobody") << QDate(2024, 7, 1) << 3 << QStringList{};
}

void TestVisits::birthdays()
{
    QFETCH(QDate, today);
    QFETCH(int, days);
    QFETCH(QStringList, listed);
    const auto member = [&](const QString &number, const QVariant &born) {
        db().exec(u"insert into 顾客信息 (顾客编号, 顾客名, 性别, 生日, 联系电话) values (?, ?, '女', ?, '1390')"_s,
                  {number, QString(u"顾客"_s + number), born});
    };
    member(u"00001"_s, QDate(1980, 6, 2));
    member(u"00002"_s, QDate(2001, 6, 2));
    member(u"00003"_s, QDate(1996, 2, 29));
    // A null date is stored as NULL, and this member appears in no expected list.
    member(u"00004"_s, QVariant(QMetaType(QMetaType::QDate))); // no birthday
    member(u"00005"_s, QDate(1990, 6, 3));
    QStringList found;
    for (const Visits::Birthday &b : Visits::birthdaysOn(db(), today, days))
        found << b.number;
    // Sorted because the test does not fix the order birthdaysOn returns.
    found.sort();
    QCOMPARE(found, listed);
}

void TestVisits::raceAddAgainstAdd()
{
    auto add = [&](const QString &name) {
        // Records 1 when add returned a positive id, otherwise 0.
        return [this, name](Database &d) { m_told.add(QString::number(Visits::add(d, visit(name)) > 0)); };
    };
    raceAtEveryStatement(
        *m_fx,
        [&] {
            m_told.take();
            // Each run starts from an empty visit table.
            db().exec(u"delete from 客户回访"_s);
        },
        add(u"王女士"_s), add(u"李先生"_s),
        [&](qint64) {
            // Both adds must succeed, whatever the interleaving.
            QCOMPARE(m_told.take(), (QStringList{u"1"_s, u"1"_s}));
            QCOMPARE(db().scalar(u"select count(*) from 客户回访"_s).toInt(), 2);
        });
}

void TestVisits::raceChangeAgainstDelete()
{
    qint64 id = 0;
    raceAtEveryStatement(
        *m_fx,
        [&] {
            m_told.take();
            db().exec(u"delete from 客户回访"_s);
            // id is captured by reference, so both actions use the row added for this run.
            id = Visits::add(db(), visit(u"王女士"_s));
        },
        [&](Database &d) { m_told.add(Visits::change(d, id, visit(u"李先生"_s)) ? u"changed"_s : u"gone"_s); },
        [&](Database &d) { d.exec(u"delete from 客户回访 where ID = ?"_s, {id}); },
        [&](qint64) {
            const QStringList told = m_told.take();
            // Exactly one report: either the change landed before the delete, or it found the row
            // gone; in both cases no row remains.
            QVERIFY(told == QStringList{u"changed"_s} || told == QStringList{u"gone"_s});
            QCOMPARE(db().scalar(u"select count(*) from 客户回访"_s).toInt(), 0);
        });
}

LUNET_DB_CORE_TEST_MAIN(TestVisits)
#include "tst_visits.moc"
