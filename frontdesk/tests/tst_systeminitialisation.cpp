/*
 * Tests the system initialisation on a database that starts with a row in every schema table. Each
 * test's init builds a temporary home, a database fixture with the schema, the settings and an ini
 * reader, and then calls fill(). Most tests call SystemInitialisation::initialise through
 * initialiseAs, which takes the copy path the program would choose for the fixed Now. They then
 * compare table snapshots, row counts, the files in the database folder and the refusal texts.
 * Emptied and Kept must split the schema between them, and Emptied must be in the order the
 * initialisation reports. Fault-injection and race helpers rerun the initialisation once for each
 * of its statements.
 */
#include "Bast.h"
#include "BillStore.h"
#include "DatabaseBackup.h"
#include "DatabaseRestore.h"
#include "DbFixture.h"
#include "DishStore.h"
#include "FakeClock.h"
#include "FaultInjection.h"
#include "IniIo.h"
#include "Operators.h"
#include "PostgresTools.h"
#include "Race.h"
#include "RecipeStore.h"
#include "Schema.h"
#include "ScriptedPrompter.h"
#include "Secrets.h"
#include "SystemInitialisation.h"
#include "TempHome.h"
#include "TestData.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <algorithm>
#include <optional>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
// Now is fixed so that the copy's file name can be predicted. Stamp is Now written as fourteen
// digits, from the year down to the second, which is the form the copy's name carries, so changing
// one of them means changing the other.
const QDateTime Now(QDate(2026, 12, 16), QTime(23, 5, 9));
const QString Stamp = u"20261216230509"_s;
} // namespace

// The initialisation over a database with a row in every table: what is emptied and what stays, the
// refusals, nothing half deleted, a table opened meanwhile at another workstation, what the shop
// finds afterwards, and the copy of the data before it, which the restore brings back.
class TestSystemInitialisation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void everyTableIsEmptiedOrKept();
    void emptiesTheBusinessTablesAndKeepsTheRest();
    void keysGoOnCounting();
    void refusals_data();
    void refusals();
    void openShiftsStay();
    void failsAtEveryStatement();
    void tableOpenedMeanwhile();
    void operatorsLogInAndNewRowsInheritNothing();
    void theCopyBringsTheDataBack();
    void aCopyThatCannotBeMadeRefuses_data();
    void aCopyThatCannotBeMadeRefuses();
    void theCopyIsNeverRemoved();
    void aDumpLongerThanTheIdleBoundStillCopies();

private:
    Database &db() { return m_fx->db(); }
    bool server() const { return m_fx->engine() == Engine::PostgreSQL; }
    // As the menu runs it at Now, the copy where the program puts it.
    SystemInitialisation::Outcome initialiseAs(Database &on, const QString &operatorName)
    {
        // copyPath picks the first path that is free for Now. A second initialisation within the
        // same second therefore gets a name ending in -2, as theCopyIsNeverRemoved shows.
        return SystemInitialisation::initialise(on, *m_ini, operatorName,
                                                SystemInitialisation::copyPath(on, *m_ini, Now));
    }
    // Where the first copy of Now lies.
    QString expectedCopy() const
    {
        // On the server the copy is named after the fixture's database and ends in .backup. The
        // embedded database is copied to a .db file that starts with food.
        return m_home->databaseFolder()
            + (server() ? QString(u"/"_s + m_fx->databaseName() + u"-初始化前-"_s + Stamp + u".backup"_s)
                        : QString(u"/food-初始化前-"_s + Stamp + u".db"_s));
    }
    QStringList filesIn(const QString &folder) const
    {
        // Hidden files are listed as well and the list is sorted by name, so comparing it before
        // and after a run also catches a hidden temporary file that was left behind.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    // One row in every table of the schema (two operators, 老王 holding every right and 小李 all but
    // 系统管理), rows tied by the numbers and names that are handed out again.
    void fill();
    void addRow(const QString &table, const QVariantHash &given = {});
    int count(const QString &table) { return db().scalar(u"select count(*) from "_s + table).toInt(); }
    QStringList allTables() const;
    QStringList snapshot() { return TestData::tableSnapshot(db(), allTables()); }
    // Static and given its own connection, so that the race test can open a bill from the other
    // side.
    static BillStore::OpenOutcome openOn(Database &db, const QString &table);

    // The tables the initialisation empties, in its order, and those it leaves alone.
    static const QStringList Emptied;
    static const QStringList Kept;

    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<DbFixture> m_fx;
    std::unique_ptr<TIniIo> m_ini;
};

// Must equal SystemInitialisation::emptiedTables() in both content and order;
// everyTableIsEmptiedOrKept checks this.
const QStringList TestSystemInitialisation::Emptied{
    u"员工信息"_s,     u"台位信息"_s,   u"菜品大类"_s,     u"台位区域设置"_s,   u"交班表"_s,     u"前台结款"_s,
    u"菜品销售排名"_s, u"打印机"_s,     u"物品入库"_s,     u"出库表"_s,         u"供货商"_s,     u"库房"_s,
    u"物品类型"_s,     u"存货单位"_s,   u"库存表"_s,       u"职务设置"_s,       u"库存修改表"_s, u"调拨表"_s,
    u"前台销售"_s,     u"销售价格表"_s, u"消费菜品明细"_s, u"菜品小类"_s,       u"菜品"_s,       u"菜品单位"_s,
    u"套菜与菜品"_s,   u"顾客类型"_s,   u"顾客信息"_s,     u"挂帐信息"_s,       u"消费单"_s,     u"消费菜品"_s,
    u"预定台位"_s,     u"管理员类型"_s, u"支出入帐"_s,     u"加菜退菜零时表"_s, u"充值表"_s,     u"客户回访"_s,
    u"积分记录"_s,     u"套餐成分"_s,   u"区域与库房"_s,   u"积分兑换"_s,
};

const QStringList TestSystemInitialisation::Kept{
    u"管理员设置"_s, u"退菜记录"_s, u"退菜原因"_s, u"打印类别"_s, u"最低消费设置"_s, u"套菜"_s,
    u"代金券权限"_s, u"兑换说明"_s, u"班次设置"_s, u"考勤设置"_s, u"考勤统计"_s,     u"考勤表"_s,
};

// The order matters: the fixture lives inside the home, the settings are written from the
// fixture's text before TIniIo reads them, and fill() needs the schema to be in place.
void TestSystemInitialisation::init()
{
    m_home = std::make_unique<TempHome>();
    m_fx = std::make_unique<DbFixture>(m_home.get(), DbFixture::WithSchema);
    m_home->writeSettings(m_fx->settingsText());
    m_ini = std::make_unique<TIniIo>(m_home->settingsPath());
    fill();
}

void TestSystemInitialisation::cleanup()
{
    // The databases a restore kept aside go with the test's own.
    if (m_fx && server()) {
        Database admin;
        admin.open(TestEngine::serverParams());
        QStringList aside;
        for (const QSqlRecord &r : admin.rows(u"select datname from pg_database where strpos(datname, ?) = 1"_s,
                                              {QString(m_fx->databaseName() + u'_')}))
            aside << r.value(0).toString();
        for (const QString &name : std::as_const(aside))
            ServerDatabaseDrop::drop(admin, name);
    }
    // Torn down in the reverse order of creation, so the fixture is gone before the home that
    // holds it.
    m_ini.reset();
    m_fx.reset();
    m_home.reset();
}

QStringList TestSystemInitialisation::allTables() const
{
    QStringList names;
    for (const TableDef &t : schemaTables())
        names << t.name;
    return names;
}

// AutoKey columns are left to the database. Every other column takes its value from `given` when
// that names the column, and otherwise a sample by kind: text 样本, integer 1, number or money 2.5,
// boolean true, and a fixed date or timestamp. For example, 台位区域设置 with {区域名: 大厅} gets 大厅 in that
// column and samples everywhere else. QVERIFY2 returns from this void function when the table is
// unknown.
void TestSystemInitialisation::addRow(const QString &table, const QVariantHash &given)
{
    const TableDef *t = schemaTable(table);
    QVERIFY2(t, qPrintable(table));
    QStringList columns, marks;
    QVariantList values;
    for (const ColumnDef &c : t->columns) {
        if (c.kind == ColumnKind::AutoKey)
            continue;
        columns << c.name;
        marks << u"?"_s;
        if (given.contains(c.name)) {
            values << given.value(c.name);
            continue;
        }
        switch (c.kind) {
        case ColumnKind::Text:
        case ColumnKind::Memo:
            values << u"样本"_s;
            break;
        case ColumnKind::Integer:
            values << 1;
            break;
        case ColumnKind::Number:
        case ColumnKind::Money:
            values << 2.5;
            break;
        case ColumnKind::Boolean:
            values << true;
            break;
        case ColumnKind::Date:
            values << QDate(2026, 12, 15);
            break;
        case ColumnKind::DateTime:
            values << QDateTime(QDate(2026, 12, 15), QTime(19, 30));
            break;
        case ColumnKind::AutoKey:
            break;
        }
    }
    // A table of its key alone takes a row of defaults.
    if (columns.isEmpty())
        db().exec(u"insert into "_s + table + u" default values"_s);
    else
        db().exec(u"insert into "_s + table + u" ("_s + columns.join(u", "_s) + u") values ("_s + marks.join(u", "_s)
                      + u")"_s,
                  values);
}

// Tables missing from `rows` get an empty hash from value(), so every column takes a sample.
// Because booleans default to true, 老王 ends up holding every right column. 小李 overrides only 系统管理.
void TestSystemInitialisation::fill()
{
    // The rows the checks below read by their values; every other table gets a row of samples.
    const QHash<QString, QVariantHash> rows{
        {u"管理员设置"_s, {{u"编号"_s, u"0001"_s}, {u"姓名"_s, u"老王"_s}, {u"密码"_s, Secrets::hashPassword(u"1"_s)}}},
        {u"台位区域设置"_s, {{u"区域名"_s, u"大厅"_s}}},
        {u"台位信息"_s,
         {{u"名称"_s, u"A01"_s}, {u"位置"_s, u"大厅"_s}, {u"状态"_s, u"空闲"_s}, {u"单号"_s, QString()}}},
        {u"消费单"_s, {{u"单号"_s, u"202612150001"_s}, {u"台位编号"_s, u"A01"_s}, {u"结帐时间"_s, u"20:10:00"_s}}},
        {u"消费菜品明细"_s, {{u"消费单号"_s, u"202612150001"_s}, {u"菜品编号"_s, u"000001"_s}}},
        {u"菜品"_s, {{u"菜品编号"_s, u"000001"_s}, {u"菜品全名"_s, u"宫保鸡丁"_s}}},
        {u"套餐成分"_s, {{u"所属编号"_s, u"000001"_s}, {u"名称"_s, u"鸡肉"_s}}},
        {u"区域与库房"_s, {{u"区域"_s, u"大厅"_s}, {u"库房"_s, u"一号库"_s}}},
        {u"顾客信息"_s, {{u"顾客编号"_s, u"00001"_s}, {u"顾客名"_s, u"李四"_s}}},
        {u"积分兑换"_s, {{u"会员编号"_s, u"00001"_s}, {u"会员姓名"_s, u"李四"_s}}},
        // Handed over: the generic sample marks it so (是否交班 true).
        {u"交班表"_s, {{u"编号"_s, u"0001"_s}, {u"客户机编号"_s, u"前台一"_s}}},
    };
    for (const QString &table : allTables())
        addRow(table, rows.value(table));
    addRow(u"管理员设置"_s,
           {{u"编号"_s, u"0002"_s},
            {u"姓名"_s, u"小李"_s},
            {u"密码"_s, Secrets::hashPassword(u"2"_s)},
            {u"系统管理"_s, false}});
}

// A throwaway TBast with a scripted prompter and a fake clock is built on the connection it is
// given. setDBObject is chosen by that connection's engine.
BillStore::OpenOutcome TestSystemInitialisation::openOn(Database &db, const QString &table)
{
    ScriptedPrompter prompter;
    FakeClock clock;
    TBast bast(db, prompter, clock);
    bast.setDBObject(db.engine() == Engine::SQLite ? pAccess : pMSSQL);
    return BillStore::openBill(db, bast, table);
}

void TestSystemInitialisation::everyTableIsEmptiedOrKept()
{
    // A table added to the schema must be placed on one side.
    QCOMPARE(SystemInitialisation::emptiedTables(), Emptied);
    // Sorting both lists and comparing them shows that every schema table is on one side.
    // removeDuplicates returns how many entries it removed, so 0 means that no table is on both
    // sides.
    QStringList both = Emptied + Kept;
    both.sort();
    QStringList schema = allTables();
    schema.sort();
    QCOMPARE(both, schema);
    QCOMPARE(both.removeDuplicates(), 0);
}

void TestSystemInitialisation::emptiesTheBusinessTablesAndKeepsTheRest()
{
    // The precondition that makes "emptied" mean something: every table holds a row before the
    // run.
    for (const QString &table : allTables())
        QVERIFY2(count(table) > 0, qPrintable(table));
    const QStringList kept = TestData::tableSnapshot(db(), Kept);
    QCOMPARE(initialiseAs(db(), u"老王"_s).refusal, std::nullopt);
    // The non-empty tables are collected first, so that a failure lists all of them at once.
    QStringList notEmpty;
    for (const QString &table : Emptied)
        if (count(table) != 0)
            notEmpty << table;
    QCOMPARE(notEmpty, QStringList());
    QCOMPARE(TestData::tableSnapshot(db(), Kept), kept);
    // Depth 0 shows that the initialisation closed every transaction it opened.
    QCOMPARE(db().transactionDepth(), 0);
}

void TestSystemInitialisation::keysGoOnCounting()
{
    // The emptied tables with a key the database hands out, and the highest key each has handed out.
    QHash<QString, qint64> before;
    for (const QString &table : Emptied)
        for (const ColumnDef &c : schemaTable(table)->columns)
            if (c.kind == ColumnKind::AutoKey)
                before.insert(table, db().scalar(u"select max("_s + c.name + u") from "_s + table).toLongLong());
    // Guards against a loop that finds almost no AutoKey columns and so proves nothing.
    QVERIFY(before.size() > 20);
    QCOMPARE(initialiseAs(db(), u"老王"_s).refusal, std::nullopt);
    // After the run, each table gets a fresh row whose key must be above the old maximum. If the
    // old row's key was 1, the new one must be 2 or more, so the emptying must not restart key
    // numbering.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        addRow(it.key());
        const TableDef *t = schemaTable(it.key());
        const auto key = std::find_if(t->columns.begin(), t->columns.end(),
                                      [](const ColumnDef &c) { return c.kind == ColumnKind::AutoKey; });
        const qint64 now = db().scalar(u"select max("_s + key->name + u") from "_s + it.key()).toLongLong();
        QVERIFY2(now > it.value(), qPrintable(it.key()));
    }
}

void TestSystemInitialisation::refusals_data()
{
    QTest::addColumn<QString>("operatorName");
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QString>("text");
    // Only the 占用 tables appear in the expected text, in the order they were inserted (B02, then
    // B01). The 预定 table B03 is not named.
    const QString occupy
        = u"insert into 台位信息 (名称, 位置, 状态, 单号) values ('B02', '大厅', '占用', '202612160002'), "
          u"('B01', '大厅', '占用', '202612160001'), ('B03', '大厅', '预定', '')"_s;
    QTest::newRow("tables occupied")
        << u"老王"_s << occupy << u"尚有台位正在使用（B02、B01），不能进行系统初始化！请先为这些台位结帐或退单。"_s;
    QTest::newRow("right withdrawn") << u"老王"_s << u"update 管理员设置 set 系统管理 = ? where 姓名 = '老王'"_s
                                     << u"您没有系统管理的权限！"_s;
    QTest::newRow("never held the right") << u"小李"_s << QString() << u"您没有系统管理的权限！"_s;
    QTest::newRow("operator deleted") << u"老王"_s << u"delete from 管理员设置 where 姓名 = '老王'"_s
                                      << u"您没有系统管理的权限！"_s;
}

void TestSystemInitialisation::refusals()
{
    QFETCH(QString, operatorName);
    QFETCH(QString, meanwhile);
    QFETCH(QString, text);
    // A '?' marks a statement that takes one bound value, false. An empty string runs nothing.
    if (meanwhile.contains(u'?'))
        db().exec(meanwhile, {false});
    else if (!meanwhile.isEmpty())
        db().exec(meanwhile);
    const QStringList before = snapshot();
    const QStringList files = filesIn(m_home->databaseFolder());
    const SystemInitialisation::Outcome refused = initialiseAs(db(), operatorName);
    QVERIFY(refused.refusal);
    QCOMPARE(refused.refusal->text, text);
    QCOMPARE(snapshot(), before);
    // A refusal before the copy keeps none.
    QCOMPARE(refused.copy, QString());
    QCOMPARE(filesIn(m_home->databaseFolder()), files);
}

// fill's row 0001 defaults to handed over and settled, and 0004 is handed over but not settled.
void TestSystemInitialisation::openShiftsStay()
{
    // Open at two workstations, handed over but not settled, settled.
    addRow(u"交班表"_s,
           {{u"编号"_s, u"0002"_s}, {u"客户机编号"_s, u"前台一"_s}, {u"是否交班"_s, false}, {u"是否结款"_s, false}});
    addRow(u"交班表"_s,
           {{u"编号"_s, u"0003"_s}, {u"客户机编号"_s, u"前台二"_s}, {u"是否交班"_s, false}, {u"是否结款"_s, false}});
    addRow(u"交班表"_s,
           {{u"编号"_s, u"0004"_s}, {u"客户机编号"_s, u"前台二"_s}, {u"是否交班"_s, true}, {u"是否结款"_s, false}});
    const QStringList open
        = TestData::querySnapshot(db(), {u"select * from 交班表 where 编号 in ('0002', '0003') order by 编号"_s});
    QCOMPARE(initialiseAs(db(), u"老王"_s).refusal, std::nullopt);
    // The whole table after the run must equal the snapshot of 0002 and 0003 alone. So only the
    // unhanded shifts stay, unchanged, and both 0001 and 0004 go.
    QCOMPARE(TestData::querySnapshot(db(), {u"select * from 交班表 order by 编号"_s}), open);
}

void TestSystemInitialisation::failsAtEveryStatement()
{
    failAtEveryStatement(
        db(),
        [&] {
            // The first lambda is the work that the helper makes fail. The second gives the
            // snapshot that the helper compares.
            const SystemInitialisation::Outcome o = initialiseAs(db(), u"老王"_s);
            // The copy's own reading of the server failing refuses the copy, which is as good.
            if (o.refusal) {
                QVERIFY2(o.refusal->text.startsWith(u"无法保存初始化前的数据库副本："_s), qPrintable(o.refusal->text));
                // Throwing the refusal as a DbError makes a copy refusal count, for the helper, as
                // the failure of that statement.
                throw DbError(o.refusal->text, {}, {});
            }
        },
        [&] { return snapshot(); });
    // Returns early so that a failure inside the helper is not followed by counts that would
    // mislead.
    if (QTest::currentTestFailed())
        return;
    for (const QString &table : Emptied)
        QVERIFY2(count(table) == 0, qPrintable(table));
}

void TestSystemInitialisation::tableOpenedMeanwhile()
{
    // The outer optional tells whether the initialisation side ran this round. The inner one is
    // empty when it went through and holds the message when it was refused.
    std::optional<std::optional<Prompter::Message>> refusal;
    std::optional<BillStore::OpenOutcome> opened;
    raceAtEveryStatement(
        *m_fx,
        [&] {
            // Each round starts from the same rows, and the results of the previous round are
            // cleared.
            for (const QString &table : allTables())
                db().exec(u"delete from "_s + table);
            fill();
            refusal.reset();
            opened.reset();
        },
        [&](Database &on) { refusal = initialiseAs(on, u"老王"_s).refusal; },
        [&](Database &on) { opened = openOn(on, u"A01"_s); },
        [&](qint64) {
            // Both sides must have finished before either outcome is judged.
            QVERIFY(refusal && opened);
            if (*refusal) {
                // The guests came first: nothing is gone and their table is theirs.
                QCOMPARE((*refusal)->text, SystemInitialisation::inUseMessage({u"A01"_s}).text);
                QVERIFY(!opened->refusal);
                QCOMPARE(db().scalar(u"select 单号 from 台位信息 where 名称 = 'A01' and 状态 = '占用'"_s).toString(),
                         opened->billNo);
                for (const QString &table : Emptied)
                    QVERIFY2(count(table) > 0, qPrintable(table));
            } else {
                // The initialisation came first: the table is gone, and no bill was left behind.
                QVERIFY(opened->refusal);
                for (const QString &table : Emptied)
                    QVERIFY2(count(table) == 0, qPrintable(table));
            }
        });
}

void TestSystemInitialisation::operatorsLogInAndNewRowsInheritNothing()
{
    QCOMPARE(initialiseAs(db(), u"老王"_s).refusal, std::nullopt);
    // The login's picker and password check.
    QStringList names = Operators::names(db());
    names.sort();
    QCOMPARE(names, QStringList({u"小李"_s, u"老王"_s}));
    QVERIFY(Secrets::verifyPassword(u"1"_s, Operators::row(db(), u"老王"_s).value(u"密码"_s).toString()));
    QVERIFY(Secrets::verifyPassword(u"2"_s, Operators::row(db(), u"小李"_s).value(u"密码"_s).toString()));

    // The next dish takes the old dish's number and comes without its recipe.
    ScriptedPrompter prompter;
    FakeClock clock;
    TBast bast(db(), prompter, clock);
    bast.setDBObject(db().engine() == Engine::SQLite ? pAccess : pMSSQL);
    DishStore dishes(db(), bast);
    // With 菜品 emptied, the next number is 000001 again, the same number the old dish had.
    const QString number = dishes.nextNumber();
    QCOMPARE(number, u"000001"_s);
    DishStore::Draft draft;
    draft.number = number;
    draft.fullName = u"鱼香肉丝"_s;
    draft.unit = u"份"_s;
    draft.bigCategory = u"热菜"_s;
    draft.price = u"22"_s;
    // save's result is empty on success.
    QVERIFY(!dishes.save(draft));
    QVERIFY(dishes.find(number));
    // The old recipe was under 000001 in 套餐成分, which was emptied, so the new dish has no
    // components.
    QVERIFY(RecipeStore(db()).components(number).empty());
    // An area and a customer of the old names and numbers start without warehouses and redemptions.
    QCOMPARE(db().scalar(u"select count(*) from 区域与库房 where 区域 = '大厅'"_s).toInt(), 0);
    QCOMPARE(db().scalar(u"select count(*) from 积分兑换 where 会员编号 = '00001'"_s).toInt(), 0);
}

void TestSystemInitialisation::theCopyBringsTheDataBack()
{
    const QStringList before = snapshot();
    // The copy must be at expectedCopy(), and the done message must name that same path.
    const SystemInitialisation::Outcome done = initialiseAs(db(), u"老王"_s);
    QCOMPARE(done.refusal, std::nullopt);
    QCOMPARE(done.copy, expectedCopy());
    for (const QString &table : Emptied)
        QVERIFY2(count(table) == 0, qPrintable(table));
    QCOMPARE(
        SystemInitialisation::doneMessage(done.copy).text,
        u"系统初始化完毕！为了系统安全，管理员表仍为默认值，您可以在[管理员设置]中进行添加、修改和删除！其他数据已经"
        u"被清空！\n初始化前的数据保存在：\n"_s
            + expectedCopy() + u"\n需要时可以用“数据还原”把它还原。"_s);

    // The program's own restore takes it and brings back every row.
    const DatabaseRestore restore(db(), *m_ini, done.copy, Now.addSecs(600));
    // The restore runs on the same thread as this connection, at a later time than the
    // initialisation. The snapshot must then match the rows from before the run exactly.
    const DatabaseRestore::Outcome restored = restore.run({}, DatabaseRestore::sameThread(db()));
    QVERIFY2(restored.ok, qPrintable(restored.reason));
    QCOMPARE(snapshot(), before);
}

void TestSystemInitialisation::aCopyThatCannotBeMadeRefuses_data()
{
    QTest::addColumn<QString>("kind");
    // For noDump this is empty, so only the common prefix is checked.
    QTest::addColumn<QString>("reason"); // the reason's beginning, after the home folder's path
    QTest::newRow("a file where its folder would be") << u"fileInTheWay"_s << u"/database/旧文件不是文件夹。"_s;
    QTest::newRow("a folder under its name")
        << u"folderInTheWay"_s << u"/database/food-初始化前.db是文件夹，请另选文件名。"_s;
    QTest::newRow("a folder that cannot be written") << u"readOnly"_s << u"/database/只读中写入文件："_s;
    QTest::newRow("no pg_dump to be run") << u"noDump"_s << QString();
}

void TestSystemInitialisation::aCopyThatCannotBeMadeRefuses()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString folder = m_home->databaseFolder();
    QString copy = folder + u"/food-初始化前.db"_s;
    QString expected = u"无法保存初始化前的数据库副本："_s;
    // The destructor runs on every exit, including the early return of a failed QVERIFY. It puts
    // back the pg_dump variable, or unsets it if it had no value before, and gives the owner write
    // permission on the folder again.
    struct Restore {
        QByteArray variable;
        std::optional<QByteArray> value; // the variable's value before, when it had one
        QString folder;
        ~Restore()
        {
            if (!variable.isEmpty() && value)
                qputenv(variable.constData(), *value);
            else if (!variable.isEmpty())
                qunsetenv(variable.constData());
            if (!folder.isEmpty())
                QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    } restore;
    // fileInTheWay puts the copy beneath a plain file, so its folder cannot be made.
    // folderInTheWay makes a folder at the copy's own path. readOnly leaves the owner only read
    // and execute. noDump points the pg_dump variable at a program that does not exist.
    if (kind == u"fileInTheWay"_s) {
        QFile plain(folder + u"/旧文件"_s);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        // The file is created by open() and closed when `plain` leaves the block.
        copy = plain.fileName() + u"/food-初始化前.db"_s;
        expected += m_home->path() + reason;
    } else if (kind == u"folderInTheWay"_s) {
        QVERIFY(QDir().mkpath(copy));
        expected += m_home->path() + reason;
    } else if (kind == u"readOnly"_s) {
        if (::geteuid() == 0)
            QSKIP("the superuser writes into any folder");
        const QString readOnly = folder + u"/只读"_s;
        QVERIFY(QDir().mkpath(readOnly));
        QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner));
        restore.folder = readOnly;
        copy = readOnly + u"/food-初始化前.db"_s;
        // The read-only case has its own wording, so the whole expected prefix is replaced and not
        // extended.
        expected = u"无法保存初始化前的数据库副本：无法在"_s + m_home->path() + reason;
    } else {
        if (!server())
            QSKIP("the embedded database is copied without pg_dump");
        restore.variable = PostgresTools::environmentVariable(u"pg_dump"_s).toUtf8();
        if (qEnvironmentVariableIsSet(restore.variable.constData()))
            restore.value = qgetenv(restore.variable.constData());
        qputenv(restore.variable.constData(), QFile::encodeName(folder + u"/没有这个程序"_s));
        copy = folder + u"/food-初始化前.backup"_s;
    }
    const QStringList before = snapshot();
    const QStringList files = filesIn(folder);
    // Called directly with the prepared path, bypassing copyPath.
    const SystemInitialisation::Outcome refused = SystemInitialisation::initialise(db(), *m_ini, u"老王"_s, copy);
    QVERIFY(refused.refusal);
    QVERIFY2(refused.refusal->text.startsWith(expected), qPrintable(refused.refusal->text));
    QVERIFY2(refused.refusal->text.endsWith(u"\n系统初始化没有进行，数据没有改变。"_s),
             qPrintable(refused.refusal->text));
    QCOMPARE(refused.refusal->icon, Prompter::Icon::Error);
    QCOMPARE(refused.copy, QString());
    // Nothing emptied, nothing written.
    QCOMPARE(snapshot(), before);
    QCOMPARE(db().transactionDepth(), 0);
    QCOMPARE(filesIn(folder), files);
    // Neither a copy nor any other new file may remain in the folder.
    QVERIFY(!QFileInfo(copy).isFile());
}

void TestSystemInitialisation::theCopyIsNeverRemoved()
{
    const SystemInitialisation::Outcome first = initialiseAs(db(), u"老王"_s);
    QCOMPARE(first.refusal, std::nullopt);
    // The fingerprint is taken now, so it can show later that neither the backup nor the restore
    // touched the first copy.
    const QByteArray print = DatabaseBackup::fingerprint(first.copy);
    QVERIFY(!print.isEmpty());
    // A second one in the same second keeps a copy of its own.
    addRow(u"菜品"_s, {{u"菜品编号"_s, u"000009"_s}});
    const SystemInitialisation::Outcome second = initialiseAs(db(), u"老王"_s);
    QCOMPARE(second.refusal, std::nullopt);
    QCOMPARE(second.copy,
             server() ? expectedCopy().chopped(7) + u"-2.backup"_s : expectedCopy().chopped(3) + u"-2.db"_s);
    // A backup into the same folder, and a restore of the second copy, which keeps a safety copy of its own.
    const QString backup = m_home->databaseFolder() + u"/"_s + DatabaseBackup::proposedName(Now.date());
    const DatabaseBackup::Outcome backedUp = DatabaseBackup(db(), *m_ini, backup, {}).run();
    QVERIFY2(backedUp.ok, qPrintable(backedUp.reason));
    const DatabaseRestore::Outcome restored
        = DatabaseRestore(db(), *m_ini, second.copy, Now.addSecs(1)).run({}, DatabaseRestore::sameThread(db()));
    QVERIFY2(restored.ok, qPrintable(restored.reason));
    // One dish, 000009, shows that the restore brought back the second copy and not the first.
    QCOMPARE(count(u"菜品"_s), 1);
    QCOMPARE(DatabaseBackup::fingerprint(first.copy), print);
    // The second copy is still there after being restored from.
    QVERIFY(QFileInfo(second.copy).isFile());
}

void TestSystemInitialisation::aDumpLongerThanTheIdleBoundStillCopies()
{
    if (!server())
        QSKIP("the embedded database is copied without pg_dump");
    // The real pg_dump is found for the server's major version. Its path is what the script below
    // hands on to.
    const PostgresTools::Found dump = PostgresTools::find(u"pg_dump"_s, PostgresTools::serverMajor(db()),
                                                          PostgresTools::defaultSearch(u"pg_dump"_s, QString()));
    QVERIFY2(!dump.program.isEmpty(), qPrintable(dump.reason));
    // A dump slower than the session's bound on an idle transaction, as a year's dump on a slow server.
    ConnectionParams p = m_fx->params();
    // A one-second bound on this connection only. The tables are counted afterwards on the
    // fixture's own connection.
    p.linkTimeoutSeconds = 1;
    Database till;
    till.open(p);
    const QString standIn = m_home->path() + u"/pg_dump"_s;
    {
        QFile script(standIn);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script sleeps two seconds, which is longer than the one-second bound. exec then runs
        // the real pg_dump with the same arguments, so its exit status becomes the script's.
        script.write("#!/bin/sh\nsleep 2\nexec \"" + QFile::encodeName(dump.program) + "\" \"$@\"\n");
    }
    QVERIFY(QFile::setPermissions(standIn, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray variable = PostgresTools::environmentVariable(u"pg_dump"_s).toUtf8();
    const std::optional<QByteArray> before
        = qEnvironmentVariableIsSet(variable.constData()) ? std::optional(qgetenv(variable.constData())) : std::nullopt;
    qputenv(variable.constData(), QFile::encodeName(standIn));
    // Puts back the variable's earlier value, or unsets it, even if a check fails first.
    struct Unset {
        QByteArray variable;
        std::optional<QByteArray> before;
        ~Unset()
        {
            if (before)
                qputenv(variable.constData(), *before);
            else
                qunsetenv(variable.constData());
        }
    } unset{variable, before};
    const SystemInitialisation::Outcome done = initialiseAs(till, u"老王"_s);
    QCOMPARE(done.refusal, std::nullopt);
    QVERIFY(QFileInfo(done.copy).isFile());
    for (const QString &table : Emptied)
        QVERIFY2(count(table) == 0, qPrintable(table));
}

LUNET_DB_CORE_TEST_MAIN(TestSystemInitialisation)
#include "tst_systeminitialisation.moc"
