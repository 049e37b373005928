/*
 * Tests the TableMoves functions against a fresh database built from the schema for each test:
 * changing a bill or reservation to another table, listing free and occupied tables, merging
 * bills, and the amount texts. Small helpers seed tables, bills and reservations. rows() reads
 * results back as pipe-joined strings. Each refusal case takes a snapshot of snapshotTables()
 * before the call and compares it afterwards. failAtEveryStatement receives an action and that
 * snapshot function. raceAtEveryStatement receives a setup that reseeds through reset(), one
 * action for each of two workstations, each given its own Database, and a checker run after both
 * actions.
 */
#include "CheckoutBill.h"
#include "DbFixture.h"
#include "FaultInjection.h"
#include "IniIo.h"
#include "OrderStore.h"
#include "Payment.h"
#include "Race.h"
#include "TableMoves.h"
#include "TestData.h"

#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using namespace Qt::StringLiterals;
using namespace TableMoves;

// Moving a bill or a reservation to a free table, and merging the bills of several tables into one:
// the rules and messages, the rows each leaves, nothing half written, and two workstations at once.
class TestTableMoves : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void changeSourceRefusals_data();
    void changeSourceRefusals();
    void changeMovesTheBill();
    void changeMovesTheFirstReservationNotDue();
    void changeOfAReservationAllDue();
    void changeRefusals_data();
    void changeRefusals();
    void freeTablesByNumber();
    void mergeList();
    void texts_data();
    void texts();
    void mergeChecks_data();
    void mergeChecks();
    void mergeThreeTables();
    void mergeRefusals_data();
    void mergeRefusals();
    void changeFailsAtEveryStatement_data();
    void changeFailsAtEveryStatement();
    void mergeFailsAtEveryStatement();
    void twoChangesOntoOneTable();
    void dishAddedWhileMerging();
    void mergeWhilePaying_data();
    void mergeWhilePaying();

private:
    Database &db() { return m_fx->db(); }
    // Empties the bill, line, reservation and 加菜退菜零时表 rows and frees every table, so each race run
    // can reseed from the same starting point.
    void reset();
    // An occupied table with an ordered bill (unless `ordered` is false) and its live and kept lines
    // ("dish quantity amount").
    void bill(const QString &table, const QString &billNo, int guests, const QStringList &lines, bool ordered = true);
    // Adds one reservation row for the table on the given day and time and marks the table '预定',
    // even when the row is cancelled. Returns the largest ID, which the callers take to be the new
    // row's.
    qint64 reserve(const QString &table, const QString &day, const QString &time, bool due = false,
                   bool cancelled = false);
    // The token uses the same "mark-" prefix that bill() writes into 开单标识, so it matches a bill
    // seeded by that helper.
    BillStore::BillRef ref(const QString &billNo) { return {billNo, u"mark-"_s + billNo}; }
    // Calls qFatal when the table is refused, which aborts the whole test run. Only use it where a
    // source must exist.
    ChangeSource source(const QString &table);
    MergeTable row(const QString &table);
    MergeRequest request(const QStringList &tables, const QString &target);
    // Runs a query and renders each row as fields joined by '|', normalised so that expected
    // strings can be literal text.
    QStringList rows(const QString &sql, const QVariantList &values = {});
    QString state(const QString &table);
    // The five tables whose snapshot must be unchanged after any refusal.
    static QStringList snapshotTables();

    // Rebuilt in init() and dropped in cleanup(), so no rows carry over from one test to the next.
    std::unique_ptr<DbFixture> m_fx;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Points at an empty ini file in the temporary directory. It is passed to CheckoutBill::load
    // and Payment::pay in mergeWhilePaying.
    TIniIo m_ini;
};

void TestTableMoves::init()
{
    // Opens a database that already has the schema but no rows.
    m_fx = std::make_unique<DbFixture>(DbFixture::WithSchema);
    m_dir = std::make_unique<QTemporaryDir>();
    m_ini.setIniFilePath(m_dir->filePath(u"collocate.ini"_s));
    // The file must exist before CheckoutBill::load or Payment::pay read settings from it.
    TIniIo::createEmpty(m_ini.IniFilePath());
    // Two areas. The A tables go in the first and the B tables in the second, which is the split
    // mergeList filters on.
    db().exec(u"insert into 台位区域设置 (区域名) values ('大厅'), ('包间')"_s);
    TestData::addCategories(db(), {u"热菜"_s}, {u"川菜"_s});
    TestData::addDishes(db(),
                        {{u"001"_s, u"宫保鸡丁"_s, u"GBJD"_s, 28, u"份"_s, u"热菜"_s, u"川菜"_s},
                         {u"002"_s, u"米饭"_s, u"MF"_s, 2, u"碗"_s, u"热菜"_s, u"川菜"_s}});
    // Five free tables with an empty 单号 and four seats each. freeTables and occupiedTables are
    // expected to return them in name order.
    for (const auto &[name, area] : {std::pair{u"A1"_s, u"大厅"_s},
                                     {u"A2"_s, u"大厅"_s},
                                     {u"A3"_s, u"大厅"_s},
                                     {u"B1"_s, u"包间"_s},
                                     {u"B2"_s, u"包间"_s}})
        db().exec(u"insert into 台位信息 (名称, 位置, 状态, 单号, 座位数, id) values (?, ?, '空闲', '', 4, 0)"_s,
                  {name, area});
}

void TestTableMoves::cleanup()
{
    // The database fixture is released before the temporary directory that holds the ini file.
    m_fx.reset();
    m_dir.reset();
}

void TestTableMoves::reset()
{
    for (const QString &t : {u"消费单"_s, u"消费菜品"_s, u"消费菜品明细"_s, u"预定台位"_s, u"加菜退菜零时表"_s})
        db().exec(u"delete from "_s + t);
    // Resets every table to '空闲' with an empty 单号, the state that state() renders as "空闲|".
    db().exec(u"update 台位信息 set 状态 = '空闲', 单号 = ''"_s);
}

void TestTableMoves::bill(const QString &table, const QString &billNo, int guests, const QStringList &lines,
                          bool ordered)
{
    // Copies the table's own area into 台位区域. changeMovesTheBill later expects that value to stay
    // after the bill moves to a table in another area.
    const QString area = db().scalar(u"select 位置 from 台位信息 where 名称 = ?"_s, {table}).toString();
    // An ordered bill gets a business date and 备注 '*'. An unordered one gets a null QDate and an
    // empty 备注. mergeRefusals nulls 营业日期 to produce the "order not placed" refusal, so the null
    // date is what marks an unplaced order here.
    db().exec(u"insert into 消费单 (单号, 营业日期, 点菜时间, 台位编号, 台位区域, 人数, 开单服务员, 开单标识, 备注) "
              "values (?, ?, '12:00:00', ?, ?, ?, '小王', ?, ?)"_s,
              {billNo, ordered ? QVariant(QDate(2026, 12, 16)) : QVariant(QMetaType(QMetaType::QDate)), table, area,
               guests, QString(u"mark-"_s + billNo), ordered ? u"*"_s : u""_s});
    // Each line is written identically to both the live and the kept line tables. For example,
    // "002 3 6.4" becomes dish 002, quantity 3 and price 6.4. The Money::parse result is
    // dereferenced, so the amount text must parse.
    for (const QString &line : lines)
        for (const QString &t : {u"消费菜品"_s, u"消费菜品明细"_s})
            db().exec(u"insert into "_s + t + u" (消费单号, 菜品编号, 数量, 价格) values (?, ?, ?, ?)"_s,
                      {billNo, line.section(u' ', 0, 0), line.section(u' ', 1, 1).toDouble(),
                       Money::parse(line.section(u' ', 2, 2))->toVariant()});
    // Marks the table '占用' with the bill number, the pairing that changeSource and occupiedTables
    // read.
    db().exec(u"update 台位信息 set 状态 = '占用', 单号 = ? where 名称 = ?"_s, {billNo, table});
}

qint64 TestTableMoves::reserve(const QString &table, const QString &day, const QString &time, bool due, bool cancelled)
{
    // The customer number and booking day are fixed. Only the table, the day and time, 是否过期 (from
    // due) and 是否撤消 (from cancelled) vary.
    db().exec(u"insert into 预定台位 (台位编号, 顾客编号, 预定日期, 定用日期, 定用时间, 是否过期, 是否撤消) "
              "values (?, '00001', '2026-12-15', ?, ?, ?, ?)"_s,
              {table, QDate::fromString(day, u"yyyy-MM-dd"_s), time, due, cancelled});
    db().exec(u"update 台位信息 set 状态 = '预定' where 名称 = ?"_s, {table});
    return db().scalar(u"select max(ID) from 预定台位"_s).toLongLong();
}

ChangeSource TestTableMoves::source(const QString &table)
{
    const SourceOutcome s = changeSource(db(), table);
    if (s.refusal)
        qFatal("no source on the table");
    return s.source;
}

MergeTable TestTableMoves::row(const QString &table)
{
    // Searches occupiedTables with no area argument. Merge requests are therefore built from the
    // same rows the merge list would show.
    for (const MergeTable &t : occupiedTables(db()))
        if (t.name == table)
            return t;
    // Aborts the run: a merge test that names an unoccupied table cannot continue.
    qFatal("the table is not occupied");
}

MergeRequest TestTableMoves::request(const QStringList &tables, const QString &target)
{
    // Tables are ticked in the order given. The cashier is fixed, and mergeThreeTables expects
    // that name in 收银员 on the merged bills.
    MergeRequest r;
    for (const QString &t : tables)
        r.ticked.push_back(row(t));
    r.target = target;
    r.cashier = u"王芳"_s;
    return r;
}

QStringList TestTableMoves::rows(const QString &sql, const QVariantList &values)
{
    QStringList out;
    for (const QSqlRecord &r : db().rows(sql, values)) {
        QStringList fields;
        for (int i = 0; i < r.count(); ++i) {
            const QVariant v = r.value(i);
            bool numeric = false;
            // Tells whether the field converts to a number. That result decides, in the branches
            // below, between numeric and plain-text rendering.
            const double d = v.toDouble(&numeric);
            // Null becomes <null> and bool becomes 1 or 0. A non-string number prints with up to
            // 10 significant digits, so 28.0 shows as 28 and 6.4 as 6.4. A numeric string is
            // normalised only when it has a decimal point. Any other text is trimmed, so a
            // twelve-digit bill number or "00001" keeps every digit instead of becoming exponent
            // notation.
            fields << (v.isNull()                                        ? u"<null>"_s
                           : v.typeId() == QMetaType::Bool               ? (v.toBool() ? u"1"_s : u"0"_s)
                           : numeric && v.typeId() != QMetaType::QString ? QString::number(d, 'g', 10)
                           : numeric && v.toString().contains(u'.')      ? QString::number(d, 'g', 10)
                                                                         : v.toString().trimmed());
        }
        out << fields.join(u'|');
    }
    return out;
}

QString TestTableMoves::state(const QString &table)
{
    // A free table renders as "空闲|" and an occupied one as its state, a bar and its bill number.
    return rows(u"select 状态, 单号 from 台位信息 where 名称 = ?"_s, {table}).join(u';');
}

QStringList TestTableMoves::snapshotTables()
{
    return {u"消费单"_s, u"消费菜品"_s, u"消费菜品明细"_s, u"台位信息"_s, u"预定台位"_s};
}

void TestTableMoves::changeSourceRefusals_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("text");
    // A3 is never seeded, so it stays free. C9 was never inserted at all.
    QTest::newRow("free") << u"A3"_s << u"此台位处于空闲中，请您选择要换台的台位！"_s;
    QTest::newRow("order not placed") << u"A2"_s << u"此台位的菜品尚未下单，请您在开单窗口中点菜下单！"_s;
    QTest::newRow("reserved, only cancelled") << u"B1"_s << u"台位“B1”没有尚未撤消的预定信息，无法换台！"_s;
    QTest::newRow("gone") << u"C9"_s << u"台位“C9”已经不存在，请您刷新后重新选择台位！"_s;
}

void TestTableMoves::changeSourceRefusals()
{
    QFETCH(QString, table);
    QFETCH(QString, text);
    // A1 holds a valid ordered bill, A2 an unordered bill, and B1 only a cancelled reservation.
    // Each row of the data table picks one of these tables.
    bill(u"A1"_s, u"202612160001"_s, 2, {u"001 1 28"_s});
    bill(u"A2"_s, u"202612160002"_s, 2, {}, false);
    reserve(u"B1"_s, u"2026-12-20"_s, u"18:00:00"_s, false, true);
    const SourceOutcome s = changeSource(db(), table);
    QVERIFY(s.refusal);
    QCOMPARE(s.refusal->text, text);
    QCOMPARE(s.refusal->caption, u"提示"_s);
    // The valid table is still accepted after a refusal, so each refusal depends on the table
    // asked about.
    QVERIFY(!changeSource(db(), u"A1"_s).refusal);
}

void TestTableMoves::changeMovesTheBill()
{
    bill(u"A1"_s, u"202612160001"_s, 2, {u"001 1 28"_s, u"002 2 4"_s});
    const ChangeSource s = source(u"A1"_s);
    QCOMPARE(s.bill.number, u"202612160001"_s);
    QCOMPARE(s.bill.token, u"mark-202612160001"_s);
    // To a table of another area: the bill keeps the first table's area.
    const ChangeOutcome out = changeTable(db(), s, u"B2"_s);
    QVERIFY(!out.refusal);
    QCOMPARE(out.done.text, u"成功换台！"_s);
    QCOMPARE(out.done.caption, u"提示"_s);
    // The target takes the state of what moved: '占用' for a bill here, '预定' for a reservation in
    // the next test.
    QCOMPARE(out.targetState, u"占用"_s);
    QCOMPARE(out.billNo, u"202612160001"_s);
    QCOMPARE(state(u"A1"_s), u"空闲|"_s);
    QCOMPARE(state(u"B2"_s), u"占用|202612160001"_s);
    // B2 is in the other area, but 台位区域 still holds the area of A1.
    QCOMPARE(rows(u"select 单号, 台位编号, 台位区域, 人数 from 消费单"_s), QStringList{u"202612160001|B2|大厅|2"_s});
    for (const QString &t : {u"消费菜品"_s, u"消费菜品明细"_s})
        QCOMPARE(rows(u"select 消费单号, 菜品编号 from "_s + t + u" order by 菜品编号"_s),
                 (QStringList{u"202612160001|001"_s, u"202612160001|002"_s}));
}

void TestTableMoves::changeMovesTheFirstReservationNotDue()
{
    // There are four reservations on B1: one due, one cancelled earlier that day, one on a later
    // day, and one neither due nor cancelled on the same day. The last one is chosen. The
    // cancelled row is skipped even though its time is earlier, and the not-due row beats the due
    // one.
    const qint64 due = reserve(u"B1"_s, u"2026-12-16"_s, u"11:00:00"_s, true);
    const qint64 cancelled = reserve(u"B1"_s, u"2026-12-16"_s, u"10:00:00"_s, false, true);
    const qint64 later = reserve(u"B1"_s, u"2026-12-23"_s, u"12:00:00"_s);
    const qint64 first = reserve(u"B1"_s, u"2026-12-16"_s, u"18:30:00"_s);
    const ChangeSource s = source(u"B1"_s);
    QCOMPARE(s.reservationId, first);
    const ChangeOutcome out = changeTable(db(), s, u"A3"_s);
    QVERIFY(!out.refusal);
    QCOMPARE(out.targetState, u"预定"_s);
    QCOMPARE(state(u"A3"_s), u"预定|"_s);
    QCOMPARE(state(u"B1"_s), u"空闲|"_s);
    // Only the chosen row changes table. The other three stay on B1, yet B1 is reported free.
    QCOMPARE(rows(u"select ID, 台位编号 from 预定台位 order by ID"_s),
             (QStringList{QString::number(due) + u"|B1"_s, QString::number(cancelled) + u"|B1"_s,
                          QString::number(later) + u"|B1"_s, QString::number(first) + u"|A3"_s}));
}

void TestTableMoves::changeOfAReservationAllDue()
{
    // The guests of a due reservation may still come: it is still the table's until it is cancelled.
    reserve(u"B1"_s, u"2026-12-16"_s, u"12:00:00"_s, true);
    // When every reservation is due, the earlier time is chosen, 11:00 over 12:00.
    const qint64 earlier = reserve(u"B1"_s, u"2026-12-16"_s, u"11:00:00"_s, true);
    const ChangeSource s = source(u"B1"_s);
    QCOMPARE(s.reservationId, earlier);
    QVERIFY(!changeTable(db(), s, u"A3"_s).refusal);
    // Ordered by time, the 11:00 row now shows A3 and the 12:00 row still shows B1.
    QCOMPARE(rows(u"select 台位编号 from 预定台位 order by 定用时间"_s), (QStringList{u"A3"_s, u"B1"_s}));
}

void TestTableMoves::changeRefusals_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("text");
    // An empty target is refused before anything is read for it.
    QTest::newRow("no target") << QString() << QString() << u"请您选则要换到的台位！"_s;
    QTest::newRow("target taken") << u"update 台位信息 set 状态 = '占用', 单号 = 'x' where 名称 = 'A3'"_s << u"A3"_s
                                  << u"台位“A3”的状态刚被其他工作站改变，请您刷新后重新选择台位！"_s;
    QTest::newRow("target reserved") << u"update 台位信息 set 状态 = '预定' where 名称 = 'A3'"_s << u"A3"_s
                                     << u"台位“A3”的状态刚被其他工作站改变，请您刷新后重新选择台位！"_s;
    QTest::newRow("target gone") << u"delete from 台位信息 where 名称 = 'A3'"_s << u"A3"_s
                                 << u"台位“A3”已经不存在，请您刷新后重新选择台位！"_s;
    // The source table is freed after its source was read, as a payment by another workstation
    // would do.
    QTest::newRow("bill paid") << u"update 台位信息 set 状态 = '空闲', 单号 = '' where 名称 = 'A1'"_s << u"A3"_s
                               << u"台位“A1”的状态刚被其他工作站改变，请您刷新后重新选择台位！"_s;
    // The bill number is unchanged but 开单标识 is different. The token, not the number alone,
    // identifies the bill that was read.
    QTest::newRow("next guests' bill of the number")
        << u"update 消费单 set 开单标识 = 'mark-next' where 单号 = '202612160001'"_s << u"A3"_s
        << u"台位“A1”的状态刚被其他工作站改变，请您刷新后重新选择台位！"_s;
}

void TestTableMoves::changeRefusals()
{
    QFETCH(QString, meanwhile);
    QFETCH(QString, target);
    QFETCH(QString, text);
    bill(u"A1"_s, u"202612160001"_s, 2, {u"001 1 28"_s});
    const ChangeSource s = source(u"A1"_s);
    // Applied after source() and before changeTable(), standing in for another workstation acting
    // between the two calls.
    if (!meanwhile.isEmpty())
        db().exec(meanwhile);
    const QStringList before = TestData::tableSnapshot(db(), snapshotTables());
    const ChangeOutcome out = changeTable(db(), s, target);
    QVERIFY(out.refusal);
    QCOMPARE(out.refusal->text, text);
    QCOMPARE(TestData::tableSnapshot(db(), snapshotTables()), before);
}

void TestTableMoves::freeTablesByNumber()
{
    bill(u"A2"_s, u"202612160001"_s, 2, {u"001 1 28"_s});
    reserve(u"B1"_s, u"2026-12-20"_s, u"18:00:00"_s);
    // Occupied A2 and reserved B1 are left out. The rest come back in name order.
    QCOMPARE(freeTables(db()), (QStringList{u"A1"_s, u"A3"_s, u"B2"_s}));
}

void TestTableMoves::mergeList()
{
    // Bills are seeded out of name order, yet the list below comes back sorted by table name.
    bill(u"B2"_s, u"202612160001"_s, 2, {u"001 1 28"_s, u"002 3 6.4"_s});
    bill(u"A2"_s, u"202612160002"_s, 2, {}, false);
    bill(u"A1"_s, u"202612160003"_s, 2, {u"001 2 56"_s});
    // A reserved table without a bill is not listed among the occupied tables.
    reserve(u"A3"_s, u"2026-12-20"_s, u"18:00:00"_s);
    QStringList shown;
    for (const MergeTable &t : occupiedTables(db()))
        shown << t.name + u'|' + t.bill.number + u'|' + t.bill.token + u'|' + (t.ordered ? u"ordered|"_s : u"open|"_s)
                + amountText(t.amount);
    // The amount is the sum of the live line prices: 28 + 6.4 = 34.4 for B2. The unordered A2 is
    // listed as open with 0元.
    QCOMPARE(shown,
             (QStringList{u"A1|202612160003|mark-202612160003|ordered|56元"_s,
                          u"A2|202612160002|mark-202612160002|open|0元"_s,
                          u"B2|202612160001|mark-202612160001|ordered|34.4元"_s}));
    QStringList names;
    for (const MergeTable &t : occupiedTables(db(), u"包间"_s))
        names << t.name;
    QCOMPARE(names, QStringList{u"B2"_s});
    // This area name returns every occupied table, all three, instead of filtering.
    QCOMPARE(occupiedTables(db(), u"所有台位"_s).size(), std::size_t(3));
    // An area that exists but has no tables gives an empty list and an Information message.
    db().exec(u"insert into 台位区域设置 (区域名) values ('露台')"_s);
    QVERIFY(occupiedTables(db(), u"露台"_s).empty());
    QCOMPARE(noneInAreaMessage(u"露台"_s).text, u"露台没有开单的台位，无法并台！"_s);
    QCOMPARE(noneInAreaMessage(u"露台"_s).icon, Prompter::Icon::Information);
}

void TestTableMoves::texts_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QString>("total");
    QTest::newRow("none") << u"0"_s << u"0元"_s << u"0元"_s;
    QTest::newRow("whole") << u"84"_s << u"84元"_s << u"84元"_s;
    // The listed text keeps the decimals. The total is rounded to whole yuan with comma thousands,
    // so 1234.4 gives "1,234元" and 999.5 rounds half up to "1,000元".
    QTest::newRow("thousands") << u"1234.4"_s << u"1234.4元"_s << u"1,234元"_s;
    QTest::newRow("half up") << u"999.5"_s << u"999.5元"_s << u"1,000元"_s;
    QTest::newRow("millions") << u"1234567.25"_s << u"1234567.25元"_s << u"1,234,567元"_s;
}

void TestTableMoves::texts()
{
    QFETCH(QString, amount);
    QFETCH(QString, listed);
    QFETCH(QString, total);
    QCOMPARE(amountText(*Money::parse(amount)), listed);
    QCOMPARE(totalText(*Money::parse(amount)), total);
}

void TestTableMoves::mergeChecks_data()
{
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("focusTarget");
    // The first two checks leave the focus elsewhere. The two target checks move the focus to the
    // target field.
    QTest::newRow("none ticked") << QStringList() << u"A1"_s
                                 << u"请您选择所有执行并台操作的台位，在选中的台位前打钩！"_s << false;
    QTest::newRow("one ticked") << QStringList{u"A1"_s} << u"A1"_s
                                << u"您只选择了一个台位，无需并台！并台操作需要选择两个以上的台位！"_s << false;
    const QString pick = u"请您在被选中的台位中选择一个台位，其他被选中的台位的帐单将并至到该台位帐单上！"_s;
    QTest::newRow("no target") << QStringList{u"A1"_s, u"A2"_s} << QString() << pick << true;
    // B1 is occupied but not ticked, so it counts as no valid target.
    QTest::newRow("target not ticked") << QStringList{u"A1"_s, u"A2"_s} << u"B1"_s << pick << true;
}

void TestTableMoves::mergeChecks()
{
    QFETCH(QStringList, ticked);
    QFETCH(QString, target);
    QFETCH(QString, text);
    QFETCH(bool, focusTarget);
    // Three occupied tables, so the untargeted case names a real table that is not ticked.
    bill(u"A1"_s, u"202612160001"_s, 2, {u"001 1 28"_s});
    bill(u"A2"_s, u"202612160002"_s, 2, {u"001 1 28"_s});
    bill(u"B1"_s, u"202612160003"_s, 2, {u"001 1 28"_s});
    const QStringList before = TestData::tableSnapshot(db(), snapshotTables());
    const MergeOutcome out = merge(db(), request(ticked, target));
    QVERIFY(out.refusal);
    QCOMPARE(out.refusal->message.text, text);
    QCOMPARE(out.refusal->message.icon, Prompter::Icon::Information);
    QCOMPARE(out.refusal->focus == MergeField::Target, focusTarget);
    QCOMPARE(TestData::tableSnapshot(db(), snapshotTables()), before);
}

void TestTableMoves::mergeThreeTables()
{
    bill(u"A1"_s, u"202612160001"_s, 2, {u"001 1 28"_s, u"002 2 4"_s});
    bill(u"A2"_s, u"202612160002"_s, 3, {u"001 2 56"_s});
    // The target in this test is A2, the middle table, with 3 guests.
    bill(u"B1"_s, u"202612160003"_s, 4, {u"002 1 2"_s});
    // A returned line is gone from the live lines and stays among the kept ones.
    db().exec(u"insert into 消费菜品明细 (消费单号, 菜品编号, 数量, 价格) values ('202612160003', '001', 1, 28)"_s);
    const MergeOutcome out = merge(db(), request({u"A1"_s, u"A2"_s, u"B1"_s}, u"A2"_s));
    QVERIFY(!out.refusal);
    QCOMPARE(out.done.text, u"并台成功！"_s);
    QCOMPARE(out.done.icon, Prompter::Icon::Information);
    QCOMPARE(out.targetBill, u"202612160002"_s);
    // The freed tables are the other ticked tables, in the order they were ticked.
    QCOMPARE(out.freed, (QStringList{u"A1"_s, u"B1"_s}));
    QCOMPARE(state(u"A1"_s), u"空闲|"_s);
    QCOMPARE(state(u"B1"_s), u"空闲|"_s);
    QCOMPARE(state(u"A2"_s), u"占用|202612160002"_s);
    // The target's guests become 2 + 3 + 4 = 9. Each merged bill gets '*' in 结帐时间, the cashier,
    // and a 备注 naming the target. It keeps its own 台位编号. The target's 结帐时间 and 收银员 stay null.
    QCOMPARE(rows(u"select 单号, 人数, 结帐时间, 收银员, 备注, 台位编号 from 消费单 order by 单号"_s),
             (QStringList{u"202612160001|2|*|王芳|该单消费明细转入单号:202612160002|A1"_s,
                          u"202612160002|9|<null>|<null>|*|A2"_s,
                          u"202612160003|4|*|王芳|该单消费明细转入单号:202612160002|B1"_s}));
    // Every line, live and kept, is on the target bill; two rows of one dish stay two rows.
    QCOMPARE(rows(u"select 消费单号, 菜品编号, 数量, 价格 from 消费菜品 order by 菜品编号, 数量"_s),
             (QStringList{u"202612160002|001|1|28"_s, u"202612160002|001|2|56"_s, u"202612160002|002|1|2"_s,
                          u"202612160002|002|2|4"_s}));
    QCOMPARE(rows(u"select 消费单号, 菜品编号, 数量, 价格 from 消费菜品明细 order by 菜品编号, 数量"_s),
             (QStringList{u"202612160002|001|1|28"_s, u"202612160002|001|1|28"_s, u"202612160002|001|2|56"_s,
                          u"202612160002|002|1|2"_s, u"202612160002|002|2|4"_s}));
    // The merged bills have no money columns of their own.
    QCOMPARE(rows(u"select count(*) from 消费单 where 应付金额 <> 0 or 实付金额 <> 0"_s), QStringList{u"0"_s});
}

void TestTableMoves::mergeRefusals_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QString>("text");
    // Freeing a ticked table after the request was built stands in for a payment made elsewhere.
    QTest::newRow("a table paid") << u"update 台位信息 set 状态 = '空闲', 单号 = '' where 名称 = 'A1'"_s
                                  << u"台位“A1”的状态刚被其他工作站改变，请您刷新后重新选择台位！"_s;
    QTest::newRow("target cancelled") << u"delete from 消费单 where 单号 = '202612160002'"_s
                                      << u"台位“A2”的状态刚被其他工作站改变，请您刷新后重新选择台位！"_s;
    // Nulling the business date turns B1 back into an unplaced order, which gets its own message.
    QTest::newRow("order not placed") << u"update 消费单 set 营业日期 = null where 单号 = '202612160003'"_s
                                      << u"台位“B1”的菜品尚未下单，无法并台！请您先在开单窗口中点菜下单！"_s;
}

void TestTableMoves::mergeRefusals()
{
    QFETCH(QString, meanwhile);
    QFETCH(QString, text);
    bill(u"A1"_s, u"202612160001"_s, 2, {u"001 1 28"_s});
    bill(u"A2"_s, u"202612160002"_s, 3, {u"001 2 56"_s});
    bill(u"B1"_s, u"202612160003"_s, 4, {u"002 1 2"_s});
    const MergeRequest r = request({u"A1"_s, u"A2"_s, u"B1"_s}, u"A2"_s);
    // Applied after request() so that the request still holds the rows as they were read earlier.
    db().exec(meanwhile);
    const QStringList before = TestData::tableSnapshot(db(), snapshotTables());
    const MergeOutcome out = merge(db(), r);
    QVERIFY(out.refusal);
    QCOMPARE(out.refusal->message.text, text);
    QCOMPARE(TestData::tableSnapshot(db(), snapshotTables()), before);
}

void TestTableMoves::changeFailsAtEveryStatement_data()
{
    QTest::addColumn<bool>("reserved");
    QTest::newRow("a bill") << false;
    QTest::newRow("a reservation") << true;
}

void TestTableMoves::changeFailsAtEveryStatement()
{
    QFETCH(bool, reserved);
    // Both kinds of source start on B1 and move to the free A3.
    if (reserved)
        reserve(u"B1"_s, u"2026-12-20"_s, u"18:00:00"_s);
    else
        bill(u"B1"_s, u"202612160001"_s, 2, {u"001 1 28"_s});
    const ChangeSource s = source(u"B1"_s);
    // The action asserts that there is no refusal. The snapshot function lets failAtEveryStatement
    // compare the five tables.
    failAtEveryStatement(
        db(), [&] { QVERIFY(!changeTable(db(), s, u"A3"_s).refusal); },
        [&] { return TestData::tableSnapshot(db(), snapshotTables()); });
    // After a failed assertion inside the helper, the final checks below would only add noise.
    if (QTest::currentTestFailed())
        return;
    // A moved reservation leaves A3 '预定' with an empty 单号. A moved bill leaves it '占用' with the
    // bill number.
    QCOMPARE(state(u"A3"_s), reserved ? u"预定|"_s : u"占用|202612160001"_s);
    QCOMPARE(state(u"B1"_s), u"空闲|"_s);
}

void TestTableMoves::mergeFailsAtEveryStatement()
{
    bill(u"A1"_s, u"202612160001"_s, 2, {u"001 1 28"_s});
    bill(u"A2"_s, u"202612160002"_s, 3, {u"001 2 56"_s});
    bill(u"B1"_s, u"202612160003"_s, 4, {u"002 1 2"_s});
    // The target is B1, the last ticked table, so its bill must end up holding every live line.
    const MergeRequest r = request({u"A1"_s, u"A2"_s, u"B1"_s}, u"B1"_s);
    failAtEveryStatement(
        db(), [&] { QVERIFY(!merge(db(), r).refusal); },
        [&] { return TestData::tableSnapshot(db(), snapshotTables()); });
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(rows(u"select distinct 消费单号 from 消费菜品"_s), QStringList{u"202612160003"_s});
    // Guests summed onto B1: 2 + 3 + 4 = 9.
    QCOMPARE(rows(u"select 人数 from 消费单 where 单号 = '202612160003'"_s), QStringList{u"9"_s});
}

void TestTableMoves::twoChangesOntoOneTable()
{
    // Kept empty until an action runs, so the checker can verify that both changes actually ran.
    std::optional<ChangeOutcome> a, b;
    ChangeSource fromA1, fromB1;
    raceAtEveryStatement(
        *m_fx,
        [&] {
            // Reseeds both bills and reads both sources before each run. The sources are read on
            // the test's own connection.
            reset();
            bill(u"A1"_s, u"202612160001"_s, 2, {u"001 1 28"_s});
            bill(u"B1"_s, u"202612160002"_s, 3, {u"002 1 2"_s});
            fromA1 = source(u"A1"_s);
            fromB1 = source(u"B1"_s);
            a.reset();
            b.reset();
        },
        [&](Database &on) { a = changeTable(on, fromA1, u"A3"_s); },
        [&](Database &on) { b = changeTable(on, fromB1, u"A3"_s); },
        [&](qint64) {
            QVERIFY(a && b);
            // One wins; the other is told the table was taken and keeps its own table.
            QCOMPARE(int(bool(a->refusal)) + int(bool(b->refusal)), 1);
            const std::optional<Prompter::Message> &refusal = a->refusal ? a->refusal : b->refusal;
            QCOMPARE(refusal->text, u"台位“A3”的状态刚被其他工作站改变，请您刷新后重新选择台位！"_s);
            // The winner's bill is now on A3 and its old table is free. The loser's bill and table
            // are unchanged.
            const QString moved = a->refusal ? u"202612160002"_s : u"202612160001"_s;
            const QString stayed = a->refusal ? u"A1"_s : u"B1"_s;
            QCOMPARE(state(u"A3"_s), u"占用|"_s + moved);
            QCOMPARE(state(a->refusal ? u"B1"_s : u"A1"_s), u"空闲|"_s);
            QCOMPARE(state(stayed), u"占用|"_s + (a->refusal ? u"202612160001"_s : u"202612160002"_s));
            QCOMPARE(rows(u"select 台位编号 from 消费单 where 单号 = ?"_s, {moved}), QStringList{u"A3"_s});
            QCOMPARE(rows(u"select 台位编号 from 消费单 where 单号 <> ?"_s, {moved}), QStringList{stayed});
        });
}

void TestTableMoves::dishAddedWhileMerging()
{
    // The rice dish, priced at 2, is added to A1's bill while A1 is being merged into A2.
    const OrderStore::Dish rice = *OrderStore::dishByName(db(), u"米饭"_s);
    std::optional<MergeOutcome> merged;
    std::optional<OrderStore::ChangeOutcome> added;
    MergeRequest r;
    raceAtEveryStatement(
        *m_fx,
        [&] {
            reset();
            bill(u"A1"_s, u"202612160001"_s, 2, {u"001 1 28"_s});
            bill(u"A2"_s, u"202612160002"_s, 3, {u"001 2 56"_s});
            r = request({u"A1"_s, u"A2"_s}, u"A2"_s);
            merged.reset();
            added.reset();
        },
        [&](Database &on) { merged = merge(on, r); },
        [&](Database &on) { added = OrderStore::addDish(on, ref(u"202612160001"_s), rice, 1, u"0.00"_s); },
        [&](qint64) {
            QVERIFY(merged && added);
            // The merge is never refused here. Only the added dish can be refused.
            QVERIFY(!merged->refusal);
            // Added before the merge, the rice went along to the target; after it, it was refused.
            const QStringList expected = added->refusal
                ? QStringList{u"202612160002|001|1"_s, u"202612160002|001|2"_s}
                : QStringList{u"202612160002|001|1"_s, u"202612160002|001|2"_s, u"202612160002|002|1"_s};
            if (added->refusal)
                QCOMPARE(added->refusal->text, OrderStore::billClosedMessage(u"202612160001"_s).text);
            for (const QString &t : {u"消费菜品"_s, u"消费菜品明细"_s})
                QCOMPARE(rows(u"select 消费单号, 菜品编号, 数量 from "_s + t + u" order by 菜品编号, 数量"_s),
                         expected);
        });
}

void TestTableMoves::mergeWhilePaying_data()
{
    QTest::addColumn<QString>("paid");
    // One row pays a table that is merged away. The other pays the target itself.
    QTest::newRow("a merged table paid") << u"A1"_s;
    QTest::newRow("the target paid") << u"A2"_s;
}

void TestTableMoves::mergeWhilePaying()
{
    QFETCH(QString, paid);
    std::optional<MergeOutcome> merged;
    std::optional<Payment::Outcome> payment;
    MergeRequest r;
    Payment::Request p;
    const QDateTime now(QDate(2026, 12, 16), QTime(12, 30, 15));
    raceAtEveryStatement(
        *m_fx,
        [&] {
            reset();
            bill(u"A1"_s, u"202612160001"_s, 2, {u"001 1 28"_s});
            bill(u"A2"_s, u"202612160002"_s, 3, {u"001 2 56"_s});
            r = request({u"A1"_s, u"A2"_s}, u"A2"_s);
            // The checkout for the paid table is loaded during setup, before the race, so the
            // payment works from rows read before the merge could start.
            const CheckoutBill b = CheckoutBill::load(db(), m_ini, paid, QTime(12, 30));
            p = Payment::Request{};
            p.bill = {b.billNo, b.token};
            p.tableName = paid;
            p.area = b.area;
            p.cashier = u"王芳"_s;
            p.time = QTime(12, 30, 15);
            p.model = b.model;
            // Pays 100 against the loaded bill model.
            p.model.setPaid(u"100"_s);
            merged.reset();
            payment.reset();
        },
        [&](Database &on) { merged = merge(on, r); }, [&](Database &on) { payment = Payment::pay(on, m_ini, p, now); },
        [&](qint64) {
            QVERIFY(merged && payment);
            // One of them, and the other is told why.
            QCOMPARE(int(bool(merged->refusal)) + int(bool(payment->refusal)), 1);
            // When the merge is refused, the paid table is free and no bill has '*' in 结帐时间, so
            // the merge wrote nothing.
            if (merged->refusal) {
                QCOMPARE(merged->refusal->message.text,
                         u"台位“"_s + paid + u"”的状态刚被其他工作站改变，请您刷新后重新选择台位！"_s);
                QCOMPARE(state(paid), u"空闲|"_s);
                QCOMPARE(rows(u"select count(*) from 消费单 where 结帐时间 = '*'"_s), QStringList{u"0"_s});
            } else {
                // Paying A1 loses because its table state changed. Paying A2 loses because its
                // lines changed. Either way A2 still holds both live lines and no bill has a
                // non-zero 应付金额.
                QCOMPARE(payment->refusal->message.text,
                         paid == u"A1"_s ? u"台位“A1”的状态刚被其他工作站改变，请您刷新后重新选择台位！"_s
                                         : u"该台位的菜品已经改变，请您退出后重新买单！"_s);
                QCOMPARE(state(u"A2"_s), u"占用|202612160002"_s);
                QCOMPARE(rows(u"select count(*) from 消费菜品 where 消费单号 = '202612160002'"_s), QStringList{u"2"_s});
                QCOMPARE(rows(u"select count(*) from 消费单 where 应付金额 <> 0"_s), QStringList{u"0"_s});
            }
        });
}

QTEST_MAIN(TestTableMoves)
#include "tst_tablemoves.moc"
