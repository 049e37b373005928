#include "Bast.h"
#include "Clock.h"
#include "DbFixture.h"
#include "DemoData.h"
#include "IniIo.h"
#include "Money.h"
#include "Operators.h"
#include "SchemaUpgrade.h"
#include "ScriptedPrompter.h"
#include "Secrets.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <memory>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

TDBObject dialectOf(const DbFixture &fx)
{
    return fx.engine() == Engine::SQLite ? pAccess : pMSSQL;
}

QStringList column(Database &db, const QString &sql)
{
    QStringList values;
    for (const QSqlRecord &r : db.rows(sql))
        values << r.value(0).toString();
    return values;
}

// The tables the demo fills, with the number of rows it writes.
const QList<std::pair<QString, int>> &filledTables()
{
    static const QList<std::pair<QString, int>> tables = {
        {u"台位区域设置"_s, 3}, {u"台位信息"_s, 20}, {u"菜品大类"_s, 5}, {u"菜品小类"_s, 9},
        {u"菜品单位"_s, 8},     {u"菜品"_s, 31},     {u"职务设置"_s, 3}, {u"员工信息"_s, 8},
        {u"管理员设置"_s, 2},   {u"退菜原因"_s, 4},     {u"顾客类型"_s, 3}, {u"顾客信息"_s, 4},
        {u"库房"_s, 1},         {u"区域与库房"_s, 3},   {u"存货单位"_s, 5}, {u"物品类型"_s, 6},
        {u"库存表"_s, 9},       {u"套餐成分"_s, 8},     {u"代金券权限"_s, 1},
    };
    return tables;
}

int rowCount(Database &db, const QString &table)
{
    // Table names come from the list above, never from outside.
    return db.scalar(u"select count(*) from "_s + table).toInt();
}

} // namespace

class TestDemoData : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_fx = std::make_unique<DbFixture>(DbFixture::WithSchema);
        Database &db = m_fx->db();
        TBast bast(db, m_prompter, Clock::system());
        bast.setDBObject(dialectOf(*m_fx));
        const qint64 before = db.statementCount();
        DemoData::fill(db, bast);
        m_fillStatements = db.statementCount() - before;
        QVERIFY(m_prompter.messages().isEmpty());
    }

    void cleanupTestCase() { m_fx.reset(); }

    void operatorHasEveryRightAndOnlyAHash()
    {
        Database &db = m_fx->db();
        const auto rows = db.rows(u"select * from 管理员设置 order by 编号"_s);
        QCOMPARE(rows.size(), std::size_t(2));
        const QSqlRecord &op = rows.front();
        QCOMPARE(op.value(u"姓名"_s).toString(), QString::fromUtf8(DemoData::OperatorName));
        QCOMPARE(op.value(u"编号"_s).toString(), u"0001"_s);
        QCOMPARE(Operators::names(db),
                 (QStringList{QString::fromUtf8(DemoData::OperatorName), QString::fromUtf8(DemoData::CashierName)}));
        // The cashier needs a supervisor for returns and cancellations only.
        const QSqlRecord &cashier = rows.back();
        QVERIFY(Secrets::verifyPassword(QString::fromUtf8(DemoData::CashierPassword), cashier.value(u"密码"_s).toString()));
        for (const QString &right : Operators::rightColumns())
            QCOMPARE(cashier.value(right).toBool(), right != u"退菜"_s && right != u"退单"_s);

        const QStringList rights = Operators::rightColumns();
        QCOMPARE(rights.size(), 20);
        for (const QString &right : rights) {
            QVERIFY2(!op.value(right).isNull(), qPrintable(right));
            QVERIFY2(op.value(right).toBool(), qPrintable(right));
        }

        const QString stored = op.value(u"密码"_s).toString();
        const QString password = QString::fromUtf8(DemoData::OperatorPassword);
        QVERIFY(Secrets::isHashed(stored));
        QVERIFY(!stored.contains(password));
        QVERIFY(Secrets::verifyPassword(password, stored));
        QVERIFY(!Secrets::verifyPassword(u"8889"_s, stored));
    }

    void rowCounts_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("expected");
        for (const auto &[table, expected] : filledTables())
            QTest::newRow(table.toUtf8().constData()) << table << expected;
    }

    void rowCounts()
    {
        QFETCH(QString, table);
        QFETCH(int, expected);
        QCOMPARE(rowCount(m_fx->db(), table), expected);
    }

    void dishesNameExistingUnitsAndCategories()
    {
        Database &db = m_fx->db();
        QCOMPARE(column(db, u"select 菜品全名 from 菜品 d where not exists "
                            u"(select 1 from 菜品单位 u where u.单位 = d.单位)"_s),
                 QStringList());
        QCOMPARE(column(db, u"select 菜品全名 from 菜品 d where not exists "
                            u"(select 1 from 菜品大类 c where c.类型 = d.大类)"_s),
                 QStringList());
        // No small category is stored as empty text, never as a name that is not in the list.
        QCOMPARE(column(db, u"select 菜品全名 from 菜品 d where d.小类 is null or (d.小类 <> '' and not exists "
                            u"(select 1 from 菜品小类 s where s.小类 = d.小类))"_s),
                 QStringList());
        // Every category offered in the ordering window has something to order.
        QCOMPARE(column(db, u"select 类型 from 菜品大类 c where not exists "
                            u"(select 1 from 菜品 d where d.大类 = c.类型)"_s),
                 QStringList());
    }

    void dishesAreNumberedAndCoded()
    {
        Database &db = m_fx->db();
        const auto dishes = db.rows(u"select 菜品编号, 菜品全名, 菜品简称, 单价, 成本, 大类, 不打折 from 菜品 "
                                    u"order by 菜品编号"_s);
        QVERIFY(!dishes.empty());
        static const QRegularExpression code(u"^[A-Z]+$"_s);
        QSet<QString> names;
        int expectedNumber = 1;
        for (const QSqlRecord &d : dishes) {
            const QString name = d.value(u"菜品全名"_s).toString();
            QCOMPARE(d.value(u"菜品编号"_s).toString(), QString::number(expectedNumber++).rightJustified(6, u'0'));
            // The front desk finds a dish by its full name.
            QVERIFY2(!names.contains(name), qPrintable(name));
            names.insert(name);
            const QString shortCode = d.value(u"菜品简称"_s).toString();
            QVERIFY2(code.match(shortCode).hasMatch(), qPrintable(name));
            // One initial per character of a Chinese name.
            QCOMPARE(shortCode.size(), name.size());
            const Money price = Money::fromVariant(d.value(u"单价"_s));
            const Money cost = Money::fromVariant(d.value(u"成本"_s));
            QVERIFY2(cost > Money() && cost < price, qPrintable(name));
            QCOMPARE(d.value(u"不打折"_s).toBool(), d.value(u"大类"_s).toString() == u"酒水"_s);
        }
        const auto gbjd = db.rows(u"select 菜品简称, 单价 from 菜品 where 菜品全名 = ?"_s, {u"宫保鸡丁"_s});
        QCOMPARE(gbjd.size(), std::size_t(1));
        QCOMPARE(gbjd.front().value(0).toString(), u"GBJD"_s);
        QCOMPARE(Money::fromVariant(gbjd.front().value(1)), Money::fromYuan(38));
    }

    void tablesAreFreeInExistingAreas()
    {
        Database &db = m_fx->db();
        QCOMPARE(column(db, u"select 名称 from 台位信息 t where not exists "
                            u"(select 1 from 台位区域设置 a where a.区域名 = t.位置)"_s),
                 QStringList());
        // An area without tables would be an empty tab on the board.
        QCOMPARE(column(db, u"select 区域名 from 台位区域设置 a where not exists "
                            u"(select 1 from 台位信息 t where t.位置 = a.区域名)"_s),
                 QStringList());
        for (const QSqlRecord &t : db.rows(u"select * from 台位信息"_s)) {
            const QByteArray name = t.value(u"名称"_s).toString().toUtf8();
            QCOMPARE(t.value(u"状态"_s).toString(), u"空闲"_s);
            QVERIFY2(!t.value(u"单号"_s).isNull() && t.value(u"单号"_s).toString().isEmpty(), name.constData());
            QVERIFY2(!t.value(u"最低消费"_s).toBool(), name.constData());
            QCOMPARE(t.value(u"id"_s).toInt(), 0);
            QVERIFY2(t.value(u"座位数"_s).toInt() > 0, name.constData());
        }
    }

    void employeesHaveKnownDutiesAndHashedClockInPasswords()
    {
        Database &db = m_fx->db();
        QCOMPARE(column(db, u"select 姓名 from 员工信息 e where e.类型 not in ('服务员', '领班', '大堂经理') "
                            u"and not exists (select 1 from 职务设置 j where j.员工职务 = e.类型)"_s),
                 QStringList());
        // Orders need waiters to choose from.
        QVERIFY(db.scalar(u"select count(*) from 员工信息 where 类型 = '服务员'"_s).toInt() > 0);
        int expectedNumber = 1;
        const QString password = QString::fromUtf8(DemoData::ClockInPassword);
        for (const QSqlRecord &e : db.rows(u"select 编号, 姓名, 性别, 考勤密码 from 员工信息 order by 编号"_s)) {
            QCOMPARE(e.value(u"编号"_s).toString(), QString::number(expectedNumber++).rightJustified(4, u'0'));
            QVERIFY(QStringList({u"男"_s, u"女"_s}).contains(e.value(u"性别"_s).toString()));
            const QString stored = e.value(u"考勤密码"_s).toString();
            QVERIFY(Secrets::isHashed(stored));
            QVERIFY(Secrets::verifyPassword(password, stored));
        }
    }

    void shiftsHaveRulesAndAHistoryOfEveryVerdict()
    {
        Database &db = m_fx->db();
        QCOMPARE(column(db, u"select 班次 from 班次设置"_s), (QStringList{u"早班"_s, u"晚班"_s}));
        QCOMPARE(column(db, u"select 班次 from 班次设置 s where not exists (select 1 from 考勤设置 r where r.班次 = s.班次)"_s),
                 QStringList());
        // Before today only, of known employees and shifts, each row judged one way.
        QCOMPARE(db.scalar(u"select count(*) from 考勤表 where 当班日期 >= ?"_s, {QDate::currentDate()}).toInt(), 0);
        QCOMPARE(column(db, u"select a.姓名 from 考勤表 a where not exists (select 1 from 员工信息 e where e.编号 = a.员工编号 "
                            u"and e.姓名 = a.姓名) or a.班次 not in ('早班', '晚班')"_s),
                 QStringList());
        for (const QString &flag : {u"正常"_s, u"迟到"_s, u"早退"_s, u"旷工"_s, u"请假"_s})
            QVERIFY2(db.scalar(u"select count(*) from 考勤表 where "_s + flag + u" = ?"_s, {true}).toInt() > 0, qPrintable(flag));
        QCOMPARE(db.scalar(u"select count(*) from 考勤表 where 正常 = ? and (迟到 = ? or 旷工 = ? or 早退 = ?)"_s,
                           {true, true, true, true})
                     .toInt(),
                 0);
    }

    void membersHaveKnownTypesBalancesAndPoints()
    {
        Database &db = m_fx->db();
        QCOMPARE(column(db, u"select 顾客名 from 顾客信息 c where not exists (select 1 from 顾客类型 t where t.类型 = c.类型)"_s),
                 QStringList());
        // Points and balances are never empty, and the available points are what was not redeemed.
        QCOMPARE(column(db, u"select 顾客名 from 顾客信息 where 积分 is null or 可用积分 is null or 已用积分 is null "
                            u"or 储蓄金额 is null or 可用积分 + 已用积分 <> 积分"_s),
                 QStringList());
        QVERIFY(db.scalar(u"select count(*) from 顾客信息 where 储蓄金额 > 0"_s).toInt() >= 2);
        // A referrer is another member, with their name copied.
        QCOMPARE(column(db, u"select c.顾客名 from 顾客信息 c where c.推荐人编号 <> '' and not exists "
                            u"(select 1 from 顾客信息 r where r.顾客编号 = c.推荐人编号 and r.顾客名 = c.推荐人姓名)"_s),
                 QStringList());
        QCOMPARE(column(db, u"select 顾客编号 from 顾客信息 order by 顾客编号"_s),
                 (QStringList{u"00001"_s, u"00002"_s, u"00003"_s, u"00004"_s}));
        // The reminders at the login have someone to show: a member past their grade's range, and a
        // birthday three days ahead.
        QCOMPARE(column(db, u"select c.顾客名 from 顾客信息 c join 顾客类型 t on t.类型 = c.类型 where c.积分 > t.积分上限"_s),
                 QStringList{u"杨丽华"_s});
        const QDate soon = QDate::currentDate().addDays(3);
        QStringList born;
        for (const QSqlRecord &r : db.rows(u"select 顾客名, 生日 from 顾客信息"_s)) {
            const QDate d = r.value(u"生日"_s).toDate();
            if (d.isValid() && d.month() == soon.month() && d.day() == soon.day())
                born << r.value(u"顾客名"_s).toString();
        }
        QCOMPARE(born, QStringList{u"陈思远"_s});
    }

    // Every recipe belongs to a dish and names goods in stock in their own unit, in the warehouse that
    // every dining area takes from; drinks are stocked under their own name and unit.
    void recipesAndStockMatch()
    {
        Database &db = m_fx->db();
        QCOMPARE(column(db, u"select r.名称 from 套餐成分 r where not exists (select 1 from 菜品 d where d.菜品编号 = r.所属编号) "
                            u"or not exists (select 1 from 库存表 s where s.货名 = r.名称 and s.存货单位 = r.单位 "
                            u"and s.存货库房 = '主库房')"_s),
                 QStringList());
        QCOMPARE(column(db, u"select 区域名 from 台位区域设置 a where not exists "
                            u"(select 1 from 区域与库房 w where w.区域 = a.区域名 and w.库房 = '主库房')"_s),
                 QStringList());
        QCOMPARE(column(db, u"select d.菜品全名 from 菜品 d where d.大类 = '酒水' and d.菜品全名 like '%啤酒' and not exists "
                            u"(select 1 from 库存表 s where s.货名 = d.菜品全名 and s.存货单位 = d.单位)"_s),
                 QStringList());
    }

    // A failure at any point leaves the new database as empty as it was, and a later fill works.
    void failureLeavesNothingBehind()
    {
        DbFixture fx(DbFixture::WithSchema);
        Database &db = fx.db();
        ScriptedPrompter prompter;
        TBast bast(db, prompter, Clock::system());
        bast.setDBObject(dialectOf(fx));

        const qint64 total = m_fillStatements;
        QVERIFY(total > 50);
        for (const qint64 n : {qint64(1), qint64(2), total / 2, total - 1, total}) {
            db.failAtStatement(n);
            QVERIFY_THROWS_EXCEPTION(DbError, DemoData::fill(db, bast));
            db.failAtStatement(0);
            QCOMPARE(db.transactionDepth(), 0);
            for (const auto &[table, expected] : filledTables())
                QVERIFY2(rowCount(db, table) == 0, qPrintable(u"%1 after a failure at statement %2"_s.arg(table).arg(n)));
        }

        DemoData::fill(db, bast);
        for (const auto &[table, expected] : filledTables())
            QCOMPARE(rowCount(db, table), expected);
        // The failures surfaced as exceptions only, nothing was answered with a message and carried on.
        QCOMPARE(prompter.texts(), QStringList());
    }

    // hotel-demo killed at any point leaves no home that a second run would refuse.
    void brokenOffHomeLeavesNothingInTheWay()
    {
        if (TestEngine::current() != Engine::SQLite)
            QSKIP("the demo home is always embedded");
        QTemporaryDir parent;
        const QString home = parent.path() + u"/demo"_s;
        qint64 total = 0;
        {
            QTemporaryDir counting;
            ScriptedPrompter prompter;
            DemoData::createHome(counting.path(), prompter, [&](const QString &) { ++total; });
        }
        QVERIFY(total > 50);
        for (const qint64 killAt : {qint64(1), total / 2, total}) {
            const pid_t child = fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                qint64 seen = 0;
                try {
                    ScriptedPrompter prompter;
                    DemoData::createHome(home, prompter, [&](const QString &) {
                        if (++seen == killAt)
                            ::raise(SIGKILL);
                    });
                } catch (...) {
                }
                _exit(0);
            }
            int status = 0;
            QCOMPARE(waitpid(child, &status, 0), child);
            QVERIFY(WIFSIGNALED(status));
            QVERIFY2(!QFileInfo::exists(home + u"/database/food.db"_s), qPrintable(u"killed at %1"_s.arg(killAt)));
            QVERIFY(!QFileInfo::exists(home + u"/database/collocate.ini"_s));
        }
        ScriptedPrompter prompter;
        DemoData::createHome(home, prompter);
        const QString settings = home + u"/database/collocate.ini"_s;
        const QString file = home + u"/database/food.db"_s;
        QCOMPARE(TIniIo(settings).ReadString(u"TAVRO"_s, u"DATAOBJECT"_s), u"ACCESS"_s);
        for (const QString &path : {settings, file})
            QCOMPARE(QFileInfo(path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY(QFileInfo(home + u"/backup"_s).isDir());
        Database db;
        ConnectionParams params;
        params.sqlitePath = file;
        db.open(params);
        for (const auto &[table, expected] : filledTables())
            QCOMPARE(rowCount(db, table), expected);
    }

    void finishedHomeIsNeverTouchedAgain()
    {
        if (TestEngine::current() != Engine::SQLite)
            QSKIP("the demo home is always embedded");
        QTemporaryDir home;
        ScriptedPrompter prompter;
        DemoData::createHome(home.path(), prompter);
        const QString file = home.path() + u"/database/food.db"_s;
        const QDateTime written = QFileInfo(file).lastModified();
        try {
            DemoData::createHome(home.path(), prompter);
            QFAIL("a second run went ahead");
        } catch (const AppError &e) {
            QCOMPARE(e.text(), QDir::toNativeSeparators(file) + u" already exists; nothing was changed."_s);
        }
        QCOMPARE(QFileInfo(file).lastModified(), written);
        QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList({u"backup"_s, u"cards"_s, u"database"_s}));
        QVERIFY(QFileInfo::exists(home.path() + u"/cards/COM1.card"_s));
    }

private:
    std::unique_ptr<DbFixture> m_fx;
    ScriptedPrompter m_prompter;
    qint64 m_fillStatements = 0;
};

LUNET_DB_CORE_TEST_MAIN(TestDemoData)
#include "tst_demodata.moc"
