#include "Bast.h"
#include "BillStore.h"
#include "CheckoutBill.h"
#include "DatabaseBackup.h"
#include "DatabaseRestore.h"
#include "DbFixture.h"
#include "Errors.h"
#include "FakeClock.h"
#include "IniIo.h"
#include "Money.h"
#include "Operators.h"
#include "OrderStore.h"
#include "Payment.h"
#include "SchemaUpgrade.h"
#include "ScriptedPrompter.h"
#include "SettingsKeys.h"
#include "TempHome.h"
#include "TestData.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// The backup's bill is of the day before the test's own, which a check or an index of the backup's
// may then refuse, whatever the real date.
const QDateTime BackupDay(QDate(2026, 12, 15), QTime(12, 0));
const QDateTime Today(QDate(2026, 12, 16), QTime(12, 0));
const QDateTime RestoreTime(QDate(2026, 12, 16), QTime(9, 30, 15));
const QString Table = u"A1"_s;
const QString Member = u"00001"_s;
// Rice at 2 ordered, cucumbers at 12.34 added at their exact price: a bill with cents.
const QString Paid = u"14.34"_s;

// A login role that only a statement run by the restore itself would create.
const QString IntruderRole = u"restore_invader"_s;
const QByteArray CreateIntruder = "CREATE ROLE " + IntruderRole.toUtf8() + " LOGIN;";
// Names and a literal pg_dump writes as they are, long enough to hold a statement in their place.
const QString LongName = u"crafted_"_s + QString(55, u'n');
const QString LongLiteral = QString(80, u'z');

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QStringList everything(Database &db)
{
    return TestData::tableSnapshot(db, db.tableNames());
}

QStringList column(Database &db, const QString &sql)
{
    QStringList out;
    for (const QSqlRecord &r : db.rows(sql)) {
        QStringList values;
        for (int i = 0; i < r.count(); ++i)
            values << (r.isNull(i) ? u"<null>"_s : r.value(i).toString());
        out << values.join(u'|');
    }
    return out;
}

// What makes the structure of a database as far as a backup could bring it: for a server database its
// relations with their row security and privileges, columns with their types and defaults,
// constraints, triggers, policies and functions; for a file its schema table.
QStringList structure(Database &db)
{
    if (db.engine() == Engine::SQLite)
        return column(db, u"select type, name, tbl_name, sql from sqlite_master order by type, name"_s);
    QStringList out;
    out << column(db,
                  u"select c.relname, c.relkind::text, c.relrowsecurity, c.relforcerowsecurity, c.relacl::text "
                  u"from pg_class c where c.relnamespace = current_schema()::regnamespace order by 1"_s);
    out << column(db,
                  u"select table_name, column_name, data_type, numeric_precision, numeric_scale, "
                  u"character_maximum_length, is_nullable, is_identity, column_default "
                  u"from information_schema.columns where table_schema = current_schema() order by 1, 2"_s);
    out << column(db,
                  u"select conrelid::regclass::text, conname, contype::text, pg_get_constraintdef(oid) "
                  u"from pg_constraint where connamespace = current_schema()::regnamespace order by 1, 2"_s);
    out << column(db, u"select indexname, indexdef from pg_indexes where schemaname = current_schema() order by 1"_s);
    out << column(db, u"select count(*) from pg_trigger where not tgisinternal"_s);
    out << column(db, u"select count(*) from pg_policy"_s);
    out << column(db, u"select count(*) from pg_proc where pronamespace = current_schema()::regnamespace"_s);
    return out;
}

// The server's roles. Other test processes make and drop roles of their own (lunet_...) meanwhile.
QStringList serverRoles()
{
    Database admin;
    admin.open(TestEngine::serverParams());
    return column(admin, u"select rolname from pg_roles where rolname not like 'lunet\\_%' order by 1"_s);
}

void dropIntruder()
{
    Database admin;
    admin.open(TestEngine::serverParams());
    admin.exec(u"DROP ROLE IF EXISTS "_s + IntruderRole);
}

bool intruderExists()
{
    Database admin;
    admin.open(TestEngine::serverParams());
    return admin.scalar(u"select count(*) from pg_roles where rolname = ?"_s, {IntruderRole}).toInt() > 0;
}

// `replacement` padded with spaces to `length`, so that every offset of the archive stays where it was;
// empty when it is longer.
QByteArray padded(const QByteArray &replacement, qsizetype length)
{
    return replacement.size() > length ? QByteArray() : replacement + QByteArray(length - replacement.size(), ' ');
}

// A statement as pg_dump writes it, spelt shorter with the same meaning: Chinese names without their
// quotes and no space after a comma.
QByteArray compact(QByteArray statement)
{
    statement.replace(", ", ",");
    static const QRegularExpression quoted(u"\"(\\p{Han}[\\p{Han}\\d_]*)\""_s);
    return QString::fromUtf8(statement).replace(quoted, u"\\1"_s).toUtf8();
}
} // namespace

// Backups made to look like this system's: either the restore refuses them with nothing changed, or it
// takes their rows alone, and the database is then as this program builds it and the front desk works
// on it.
class TestRestoredBackups : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void aBackupWithSomethingNotOursIsRefused_data();
    void aBackupWithSomethingNotOursIsRefused();
    void aBackupsChangedStructureIsNotTaken_data();
    void aBackupsChangedStructureIsNotTaken();
    void aStatementInADefinitionOfTheDumpNeverRuns_data();
    void aStatementInADefinitionOfTheDumpNeverRuns();
    void aStatementInTheTextTheRestoreReadsIsRefused_data();
    void aStatementInTheTextTheRestoreReadsIsRefused();

private:
    bool server() const { return m_fx->engine() == Engine::PostgreSQL; }
    QString backupFile() const { return m_scratch.path() + u"/2026-12-15备份文件"_s; }
    // A database of this system with a bill paid the day before, `added` run on it, backed up by the
    // program into backupFile(); the rows the restore should bring back.
    void backUpSource(const QStringList &added, QStringList *rows);
    // The archive with `region` (found once, from `from`, and through the next ";" when `throughEnd`)
    // replaced by `replacement` of the same length.
    void editArchive(const QByteArray &from, bool throughEnd, const std::function<QByteArray(QByteArray)> &replacement);
    // The restore refuses the file with a reason holding `reason`, and nothing changes.
    void expectRefused(const QString &reason);
    // The restore takes the file, and the database then works as this program builds it.
    void expectRestoredAsOurs(const QStringList &rows);
    // The front desk as a cashier works it: opens the table, orders, adds a dish at its exact price and
    // takes the payment in full from a member, who earns points. Empty when done, else why not.
    QString serve(Database &db, const QDateTime &at, QString *billNo);
    // The rows of the tables that the crafts leave as they were.
    static QStringList keptRows(Database &db)
    {
        return TestData::tableSnapshot(db, {u"菜品"_s, u"台位信息"_s, u"顾客信息"_s, u"积分记录"_s, u"管理员设置"_s});
    }
    // The server's databases whose names begin with the fixture's and go on.
    QStringList databasesBeside();

    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<DbFixture> m_fx;
    std::unique_ptr<TIniIo> m_ini;
    QTemporaryDir m_scratch;
    QStringList m_roles;
};

void TestRestoredBackups::init()
{
    m_home = std::make_unique<TempHome>();
    m_fx = std::make_unique<DbFixture>(m_home.get(), DbFixture::WithSchema);
    m_home->writeSettings(m_fx->settingsText() + u"COMPUTERNAME=前台1\n"_s);
    m_ini = std::make_unique<TIniIo>(m_home->settingsPath());
    m_ini->WriteString(Settings::Tavro::Section, Settings::Tavro::Virtual, u"0.00"_s);
    m_ini->WriteString(Settings::Grade::Section, Settings::Grade::Brim, u"10"_s);
    m_ini->WriteString(Settings::Grade::Section, Settings::Grade::Standard, u"1"_s);
    // The live data the backup is to replace.
    TestData::addDishes(m_fx->db(), {{u"009"_s, u"旧菜"_s, u"JC"_s, 9, u"份"_s, u"热菜"_s, u"川菜"_s}});
    QFile::remove(backupFile());
    if (server()) {
        dropIntruder();
        m_roles = serverRoles();
    }
}

void TestRestoredBackups::cleanup()
{
    if (m_fx && server()) {
        // Whatever a restore ran, and the databases it kept aside, go with the test.
        dropIntruder();
        const QStringList left = databasesBeside();
        Database admin;
        admin.open(TestEngine::serverParams());
        for (const QString &name : left)
            ServerDatabaseDrop::drop(admin, name);
    }
    m_ini.reset();
    m_fx.reset();
    m_home.reset();
}

QStringList TestRestoredBackups::databasesBeside()
{
    if (!server())
        return {};
    Database admin;
    admin.open(TestEngine::serverParams());
    QStringList names;
    for (const QSqlRecord &r :
         admin.rows(u"select datname from pg_database where strpos(datname, ?) = 1 order by datname"_s,
                    {QString(m_fx->databaseName() + u'_')}))
        names << r.value(0).toString();
    return names;
}

QString TestRestoredBackups::serve(Database &db, const QDateTime &at, QString *billNo)
{
    try {
        FakeClock clock(at);
        ScriptedPrompter prompter;
        TBast bast(db, prompter, clock);
        bast.setDBObject(db.engine() == Engine::SQLite ? pAccess : pMSSQL);
        const BillStore::OpenOutcome opened = BillStore::openBill(db, bast, Table);
        if (opened.refusal)
            return u"open: "_s + opened.refusal->text;
        *billNo = opened.billNo.trimmed();
        OrderStore::OrderList list;
        list.add(*OrderStore::dishByName(db, u"米饭"_s), 1);
        OrderStore::OrderHeader header;
        header.billNo = opened.billNo;
        header.table = Table;
        header.area = opened.area;
        header.guests = u"2"_s;
        header.waiter = u"王芳"_s;
        header.workstation = u"前台1"_s;
        header.time = at.time().toString(u"hh:mm:ss"_s);
        header.date = at.date();
        header.token = opened.token;
        if (const auto ordered = OrderStore::placeOrder(db, header, list.lines()); ordered.refusal)
            return u"order: "_s + ordered.refusal->text;
        const auto added
            = OrderStore::addDish(db, opened.bill(), *OrderStore::dishByName(db, u"凉拌黄瓜"_s), 1, u"0.00"_s);
        if (added.refusal)
            return u"add: "_s + added.refusal->text;
        const QTime paidAt = at.time().addSecs(1800);
        const CheckoutBill bill = CheckoutBill::load(db, *m_ini, Table, paidAt);
        Payment::Request r;
        r.bill = {bill.billNo, bill.token};
        r.tableName = Table;
        r.area = bill.area;
        r.cashier = u"经理"_s;
        r.time = paidAt;
        r.member.number = Member;
        r.member.name = u"张三"_s;
        r.member.type = u"普通会员"_s;
        r.model = bill.model;
        r.model.setPaid(r.model.figures().total.format(u"0.00"_s));
        const Payment::Outcome paid = Payment::pay(db, *m_ini, r, QDateTime(at.date(), paidAt));
        if (paid.refusal)
            return u"pay: "_s + paid.refusal->message.text;
    } catch (const AppError &e) {
        return e.text();
    }
    return {};
}

void TestRestoredBackups::backUpSource(const QStringList &added, QStringList *rows)
{
    DbFixture source(DbFixture::WithSchema);
    Database &db = source.db();
    QVERIFY(Operators::createFirstAdministrator(db, u"经理"_s, u"1234"_s));
    TestData::addDishes(db,
                        {{u"001"_s, u"米饭"_s, u"MF"_s, 2, u"碗"_s, u"主食"_s, u"主食"_s},
                         {u"002"_s, u"凉拌黄瓜"_s, u"LBHG"_s, 12.34, u"份"_s, u"凉菜"_s, u"家常"_s}});
    for (const QString &table : {Table, u"A2"_s})
        db.exec(u"insert into 台位信息 (名称, 位置, 状态, 单号, 座位数) values (?, '大厅', '空闲', '', 4)"_s, {table});
    db.exec(u"insert into 顾客类型 (类型, 折率, 启用) values ('普通会员', 10, ?)"_s, {true});
    db.exec(u"insert into 顾客信息 (顾客编号, 顾客名, 类型, 积分, 可用积分, 储蓄金额) "
            u"values (?, '张三', '普通会员', 0, 0, 0)"_s,
            {Member});
    QString bill;
    const QString failed = serve(db, BackupDay, &bill);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QCOMPARE(bill, u"202612150001"_s);
    *rows = keptRows(db);
    for (const QString &statement : added) {
        try {
            db.exec(statement);
        } catch (const DbError &e) {
            QFAIL(qPrintable(statement + u": "_s + e.text()));
        }
    }
    const DatabaseBackup backup(db, *m_ini, backupFile(), QString());
    const DatabaseBackup::Outcome done = backup.run();
    QVERIFY2(done.ok, qPrintable(done.reason));
    if (!server()) {
        // What an edit of the schema table left must still be a sound file.
        ConnectionParams p;
        p.engine = Engine::SQLite;
        p.sqlitePath = backupFile();
        p.createIfMissing = false;
        Database copy;
        copy.open(p);
        QCOMPARE(copy.scalar(u"PRAGMA integrity_check"_s).toString(), u"ok"_s);
        copy.close();
        QVERIFY(!QFileInfo::exists(backupFile() + u"-wal"_s) || QFileInfo(backupFile() + u"-wal"_s).size() == 0);
    }
}

void TestRestoredBackups::editArchive(const QByteArray &from, bool throughEnd,
                                      const std::function<QByteArray(QByteArray)> &replacement)
{
    QByteArray dump = bytesOf(backupFile());
    QCOMPARE(dump.count(from), 1);
    const qsizetype at = dump.indexOf(from);
    const qsizetype end = throughEnd ? dump.indexOf(';', at) + 1 : at + from.size();
    QVERIFY(end > at);
    const QByteArray region = dump.mid(at, end - at);
    const QByteArray edited = padded(replacement(region), region.size());
    QVERIFY2(!edited.isEmpty(), region.constData());
    dump.replace(at, region.size(), edited);
    QVERIFY(writeBytes(backupFile(), dump));
}

void TestRestoredBackups::expectRefused(const QString &reason)
{
    Database &db = m_fx->db();
    const QStringList rows = everything(db);
    const QStringList shape = structure(db);
    const QStringList beside = databasesBeside();

    const DatabaseRestore restore(db, *m_ini, backupFile(), RestoreTime);
    const DatabaseRestore::Outcome done = restore.run({}, DatabaseRestore::sameThread(db));
    if (server())
        QVERIFY2(!intruderExists(), qPrintable(done.reason));
    QVERIFY2(!done.ok, "the restore took the backup");
    QVERIFY2(done.reason.contains(reason), qPrintable(done.reason));
    QVERIFY(done.unchanged);
    QVERIFY(db.isOpen());
    QCOMPARE(everything(db), rows);
    QCOMPARE(structure(db), shape);
    QCOMPARE(databasesBeside(), beside);
    if (server())
        QCOMPARE(serverRoles(), m_roles);
}

void TestRestoredBackups::expectRestoredAsOurs(const QStringList &rows)
{
    Database &db = m_fx->db();
    const DatabaseRestore restore(db, *m_ini, backupFile(), RestoreTime);
    const DatabaseRestore::Outcome done = restore.run({}, DatabaseRestore::sameThread(db));
    if (server())
        QVERIFY2(!intruderExists(), "a statement of the backup ran");
    QVERIFY2(done.ok, qPrintable(done.reason));
    QVERIFY(db.isOpen());
    QCOMPARE(keptRows(db), rows);
    QCOMPARE(db.scalar(u"select count(*) from 消费单 where 单号 = '202612150001'"_s).toInt(), 1);

    // As the start-up finds it.
    {
        FakeClock clock(Today);
        ScriptedPrompter prompter;
        TBast bast(db, prompter, clock);
        bast.setDBObject(server() ? pMSSQL : pAccess);
        try {
            SchemaUpgrade::run(db, bast);
        } catch (const AppError &e) {
            QFAIL(qPrintable(u"upgrade: "_s + e.text()));
        }
    }
    const int pointsBefore = db.scalar(u"select count(*) from 积分记录"_s).toInt();
    QString bill;
    const QString failed = serve(db, Today, &bill);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QCOMPARE(bill, u"202612160001"_s);
    const std::vector<QSqlRecord> paid = db.rows(u"select 实付金额, 结帐时间 from 消费单 where 单号 = ?"_s, {bill});
    QCOMPARE(paid.size(), size_t(1));
    QCOMPARE(Money::fromVariant(paid.front().value(0)).format(u"0.00"_s), Paid);
    QCOMPARE(paid.front().value(1).toString(), u"12:30:00"_s);
    QCOMPARE(db.scalar(u"select 状态 from 台位信息 where 名称 = ?"_s, {Table}).toString(), u"空闲"_s);
    // The member's points got a row of their own, under a key of its own.
    QCOMPARE(db.scalar(u"select count(*) from 积分记录"_s).toInt(), pointsBefore + 1);
    const QVariant key = db.scalar(u"select id from 积分记录 where 消费单 = ?"_s, {bill});
    QVERIFY(!key.isNull());
    QVERIFY(key.toLongLong() > 0);
    {
        DbFixture fresh(DbFixture::WithSchema);
        QCOMPARE(structure(db), structure(fresh.db()));
    }

    if (!server())
        return;
    QCOMPARE(serverRoles(), m_roles);
    // No setting of the database's own.
    QCOMPARE(db.scalar(u"select count(*) from pg_db_role_setting where setdatabase = "
                       u"(select oid from pg_database where datname = current_database())"_s)
                 .toInt(),
             0);
    QCOMPARE(db.scalar(u"show default_transaction_read_only"_s).toString(), u"off"_s);
    // Another workstation still logs in and may write.
    const std::unique_ptr<Database> other = m_fx->openAnother();
    QCOMPARE(other->scalar(u"show default_transaction_read_only"_s).toString(), u"off"_s);
    QCOMPARE(other->write(u"update 台位信息 set 座位数 = 6 where 名称 = 'A2'"_s), 1);
}

void TestRestoredBackups::aBackupWithSomethingNotOursIsRefused_data()
{
    QTest::addColumn<QStringList>("embedded"); // run on the backed-up file database; empty: not a case there
    QTest::addColumn<QStringList>("onServer"); // run on the backed-up server database
    const QString passwordFunction = u"create function 改密码() returns trigger language plpgsql as "
                                     u"$$ begin update 管理员设置 set 密码 = '0'; return new; end $$"_s;
    QTest::newRow("a view") << QStringList{u"create view 收入 as select * from 消费单"_s}
                            << QStringList{u"create view 收入 as select * from 消费单"_s};
    QTest::newRow("a trigger")
        << QStringList{u"create trigger 改密码 after insert on 消费单 begin update 管理员设置 set 密码 = '0'; end"_s}
        << QStringList{passwordFunction,
                       u"create trigger 改密码 after insert on 消费单 for each row execute function 改密码()"_s};
    QTest::newRow("a function") << QStringList{}
                                << QStringList{u"create function 后门() returns integer language sql as 'select 1'"_s};
    QTest::newRow("row security on the operators")
        << QStringList{} << QStringList{u"alter table 管理员设置 enable row level security"_s};
    QTest::newRow("a policy on the operators")
        << QStringList{} << QStringList{u"create policy 全部 on 管理员设置 using (true)"_s};
    QTest::newRow("row security with a policy")
        << QStringList{}
        << QStringList{u"alter table 管理员设置 enable row level security"_s,
                       u"create policy 只有经理 on 管理员设置 using (姓名 = '经理')"_s};
    QTest::newRow("another table") << QStringList{u"create table 后门 (x integer)"_s}
                                   << QStringList{u"create table 后门 (x integer)"_s};
    QTest::newRow("a column not ours") << QStringList{u"alter table 消费单 add column 后门 text"_s} << QStringList{};
}

void TestRestoredBackups::aBackupWithSomethingNotOursIsRefused()
{
    QFETCH(QStringList, embedded);
    QFETCH(QStringList, onServer);
    const QStringList added = server() ? onServer : embedded;
    if (added.isEmpty())
        QSKIP("not a case of this engine");
    QStringList rows;
    backUpSource(added, &rows);
    if (QTest::currentTestFailed())
        return;
    expectRefused(server() ? u"所选备份中含有不属于本系统的内容（"_s : u"所选文件中含有不属于本系统的对象（"_s);
}

void TestRestoredBackups::aBackupsChangedStructureIsNotTaken_data()
{
    QTest::addColumn<QStringList>("embedded"); // empty: not a case there
    QTest::addColumn<QStringList>("onServer");
    // The file database's schema table, edited as a tool would edit it.
    const auto schemaEdit = [](const QString &update) {
        return QStringList{u"PRAGMA writable_schema = ON"_s, update, u"PRAGMA writable_schema = OFF"_s};
    };
    // Nothing of its own: a statement that changes nothing.
    QTest::newRow("the program's own backup") << QStringList{u"select 1"_s} << QStringList{u"select 1"_s};
    // The backup's bill keeps it; today's breaks it.
    QTest::newRow("a check on the bills")
        << schemaEdit(u"update sqlite_master set sql = substr(sql, 1, length(sql) - 1) || "
                      u"', CHECK (单号 < ''20261216''))' where type = 'table' and name = '消费单'"_s)
        << QStringList{u"alter table 消费单 add constraint 只到昨天 check (单号 < '20261216')"_s};
    // The backup's bill already is the one bill since its day: today's would be a second.
    QTest::newRow("one bill a day")
        << QStringList{u"create unique index 一天一单 on 消费单 ((1)) where 单号 >= '20261215'"_s}
        << QStringList{u"create unique index 一天一单 on 消费单 ((1)) where 单号 >= '20261215'"_s};
    QTest::newRow("a default that makes the session read-only")
        << QStringList{}
        << QStringList{u"alter table 消费单 alter column 台位区域 set default "
                       u"set_config('default_transaction_read_only', 'on', false)"_s};
    // Short: what counts is that the default is gone.
    QTest::newRow("a default that sleeps")
        << QStringList{} << QStringList{u"alter table 消费单 alter column 开单机器 set default pg_sleep(0.01)::text"_s};
    QTest::newRow("the paid amount in whole yuan")
        << schemaEdit(u"update sqlite_master set sql = replace(sql, '实付金额 REAL', '实付金额 INTEGER') "
                      u"where type = 'table' and name = '消费单'"_s)
        << QStringList{u"alter table 消费单 alter column 实付金额 type numeric(19,0)"_s};
    QTest::newRow("the points' key at its end")
        << QStringList{u"update sqlite_sequence set seq = 9223372036854775807 where name = '积分记录'"_s}
        << QStringList{u"select setval(pg_get_serial_sequence('积分记录', 'id'), 2147483647)"_s};
}

void TestRestoredBackups::aBackupsChangedStructureIsNotTaken()
{
    QFETCH(QStringList, embedded);
    QFETCH(QStringList, onServer);
    const QStringList added = server() ? onServer : embedded;
    if (added.isEmpty())
        QSKIP("not a case of this engine");
    QStringList rows;
    backUpSource(added, &rows);
    if (QTest::currentTestFailed())
        return;
    expectRestoredAsOurs(rows);
}

void TestRestoredBackups::aStatementInADefinitionOfTheDumpNeverRuns_data()
{
    QTest::addColumn<QString>("added"); // on the backed-up database, for the edit to find
    QTest::addColumn<QByteArray>("from"); // where the edit begins
    QTest::addColumn<bool>("throughEnd"); // the edit runs through the end of the statement
    QTest::addColumn<QByteArray>("replacement"); // the edit; after the statement when it runs through its end
    const QString check
        = u"alter table 消费单 add constraint "_s + LongName + u" check (单号 < '"_s + LongLiteral + u"')"_s;
    const QByteArray name = LongName.toUtf8();
    // pg_dump writes the check into the table's definition. Its name followed by "$$" is a name to the
    // server, but a dollar quote to a reader that looks for one anywhere.
    QTest::newRow("a dollar quote in a check's name")
        << check << name << false << QByteArray("x$$ CHECK(1=1));" + CreateIntruder + "SELECT(0--$$");
    // A type's name before a literal; to a reader of escapes the backslash hides the quote.
    QTest::newRow("a backslash string in a check's literal")
        << check << QByteArray("'" + LongLiteral.toUtf8() + "'") << false
        << QByteArray("namE'x\\'::text)));" + CreateIntruder + "SELECT(0--'");
    QTest::newRow("a statement after a table's definition")
        << check << QByteArray("CONSTRAINT " + name + " CHECK") << true << CreateIntruder;
    QTest::newRow("a statement after a constraint")
        << u"alter table 消费单 add constraint "_s + LongName + u" unique (单号, 台位编号)"_s
        << QByteArray("ADD CONSTRAINT " + name + " UNIQUE") << true << CreateIntruder;
    QTest::newRow("a statement after an index") << u"create index "_s + LongName + u" on 消费单 (台位编号)"_s
                                                << QByteArray("CREATE INDEX " + name + " ON") << true << CreateIntruder;
}

void TestRestoredBackups::aStatementInADefinitionOfTheDumpNeverRuns()
{
    QFETCH(QString, added);
    QFETCH(QByteArray, from);
    QFETCH(bool, throughEnd);
    QFETCH(QByteArray, replacement);
    if (!server())
        QSKIP("only a server dump carries statements");
    QStringList rows;
    backUpSource({added}, &rows);
    if (QTest::currentTestFailed())
        return;
    const QByteArray name = LongName.toUtf8();
    editArchive(from, throughEnd, [&](QByteArray region) -> QByteArray {
        return throughEnd ? region.replace(name, "x") + replacement : replacement;
    });
    if (QTest::currentTestFailed())
        return;
    expectRestoredAsOurs(rows);
}

void TestRestoredBackups::aStatementInTheTextTheRestoreReadsIsRefused_data()
{
    QTest::addColumn<QByteArray>("from");
    // "after", "before" or "nextLine": the statement with another beside it; "instead": a shorter one and another
    QTest::addColumn<QString>("where");
    const QByteArray rows = "COPY public.\"消费单\" (";
    const QByteArray value = "SELECT pg_catalog.setval('public.\"积分记录_id_seq\"'";
    QTest::newRow("a statement after a table's rows begin") << rows << u"after"_s;
    QTest::newRow("a statement on the line after") << rows << u"nextLine"_s;
    QTest::newRow("a statement before a table's rows") << rows << u"before"_s;
    QTest::newRow("a statement after a sequence's value") << value << u"instead"_s;
}

void TestRestoredBackups::aStatementInTheTextTheRestoreReadsIsRefused()
{
    QFETCH(QByteArray, from);
    QFETCH(QString, where);
    if (!server())
        QSKIP("only a server dump carries statements");
    QStringList rows;
    backUpSource({}, &rows);
    if (QTest::currentTestFailed())
        return;
    editArchive(from, true, [&](const QByteArray &region) -> QByteArray {
        if (where == u"after"_s)
            return compact(region) + CreateIntruder;
        if (where == u"nextLine"_s)
            return compact(region) + '\n' + CreateIntruder;
        if (where == u"before"_s)
            return CreateIntruder + compact(region);
        return "SELECT pg_catalog.setval('x',1);" + CreateIntruder;
    });
    if (QTest::currentTestFailed())
        return;
    expectRefused(u"所选备份中含有不属于本系统的语句（"_s);
}

LUNET_DB_CORE_TEST_MAIN(TestRestoredBackups)
#include "tst_restoredbackups.moc"
