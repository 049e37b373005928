#include "Bast.h"
#include "DbFixture.h"
#include "FakeClock.h"
#include "Money.h"
#include "OlderSchema.h"
#include "Race.h"
#include "Schema.h"
#include "SchemaUpgrade.h"
#include "ScriptedPrompter.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// An upgrade cut short at every statement, and two workstations upgrading at once: each round
// rebuilds the older database, so these run apart from the other upgrade tests.
class TestUpgrade : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void interruptedUpgradeLeavesNoHalfStepAndResumes();
    void twoWorkstationsUpgradeAtOnce();

private:
    std::unique_ptr<DbFixture> m_fx;
    ScriptedPrompter m_prompter;
    FakeClock m_clock;
    std::unique_ptr<TBast> m_bast;
    Database &db() { return m_fx->db(); }
};

void TestUpgrade::init()
{
    m_fx = std::make_unique<DbFixture>();
    m_bast = std::make_unique<TBast>(db(), m_prompter, m_clock);
    m_bast->setDBObject(db().engine() == Engine::SQLite ? pAccess : pMSSQL);
}

void TestUpgrade::cleanup()
{
    m_bast.reset();
    m_fx.reset();
}

void TestUpgrade::interruptedUpgradeLeavesNoHalfStepAndResumes()
{
    const QStringList rights{u"开单数据删除"_s, u"顾客管理"_s, u"顾客类型设置"_s, u"顾客积分设置"_s, u"顾客充值"_s};
    auto prepare = [&] {
        dropAllTables(db());
        createOlderSchema(db());
        addOlderOperator(db(), u"0001"_s, u"老王"_s);
        addOlderOperator(db(), u"0002"_s, u"小李"_s);
        // A day's postings stored twice, which the upgrade merges before it declares their key.
        const QString sale
            = u"insert into 前台销售 (销售日期, 货品名称, 所属区域, 销售数量, 实收金额) values (?, ?, ?, ?, ?)"_s;
        db().exec(sale, {QDate(2026, 12, 16), u"猪肉"_s, u"大厅"_s, 0.6, u"18"_s});
        db().exec(sale, {QDate(2026, 12, 16), u"猪肉"_s, u"大厅"_s, 0.4, u"12"_s});
        const QString ranked = u"insert into 菜品销售排名 (菜品编号, 日期, 所属区域, 数量) values (?, ?, ?, ?)"_s;
        db().exec(ranked, {u"004"_s, QDate(2026, 12, 16), u"大厅"_s, 3});
        db().exec(ranked, {u"004"_s, QDate(2026, 12, 16), u"大厅"_s, 2});
    };
    // Whether merged or not, no quantity or amount is lost or counted twice; each table is merged
    // whole (one row left) or not at all (two).
    auto postingsKept = [&](bool merged) {
        const int sales = db().scalar(u"select count(*) from 前台销售"_s).toInt();
        const int ranked = db().scalar(u"select count(*) from 菜品销售排名"_s).toInt();
        QVERIFY(merged ? sales == 1 : (sales == 1 || sales == 2));
        QVERIFY(merged ? ranked == 1 : (ranked == 1 || ranked == 2));
        QCOMPARE(db().scalar(u"select sum(销售数量) from 前台销售"_s).toDouble(), 1.0);
        QCOMPARE(Money::fromVariant(db().scalar(u"select sum(实收金额) from 前台销售"_s)), Money::fromYuan(30));
        QCOMPARE(db().scalar(u"select sum(数量) from 菜品销售排名"_s).toDouble(), 5.0);
    };
    prepare();
    const qint64 start = db().statementCount();
    SchemaUpgrade::run(db(), *m_bast);
    const qint64 total = db().statementCount() - start;
    QVERIFY(total > 24);

    for (qint64 n = 1; n <= total; ++n) {
        prepare();
        db().failAtStatement(n);
        bool failed = false;
        try {
            SchemaUpgrade::run(db(), *m_bast);
        } catch (const DbError &) {
            failed = true;
        }
        db().failAtStatement(0);
        QVERIFY2(failed, qPrintable(u"statement %1 of %2 did not fail"_s.arg(n).arg(total)));
        // A right column that exists was granted: the step that added it was done whole.
        const QStringList columns = db().columnNames(u"管理员设置"_s);
        for (const QString &right : rights) {
            if (!columns.contains(right))
                continue;
            QCOMPARE(
                db().scalar(u"select count(*) from 管理员设置 where "_s + right + u" = "_s + m_bast->SqlTrue()).toInt(),
                2);
        }
        postingsKept(false);
        if (QTest::currentTestFailed())
            return;
        // The next start completes the upgrade.
        SchemaUpgrade::run(db(), *m_bast);
        postingsKept(true);
        for (const QString &right : rights)
            QCOMPARE(
                db().scalar(u"select count(*) from 管理员设置 where "_s + right + u" = "_s + m_bast->SqlTrue()).toInt(),
                2);
        QVERIFY(!db().columnNames(u"菜品"_s).contains(u"特价"_s));
        QVERIFY(db().hasTable(u"套餐成分"_s));
        QCOMPARE(db().indexesByTable().value(u"预定台位"_s).value(u"ix_预定台位_4"_s),
                 (QStringList{u"是否过期"_s, u"是否撤消"_s, u"定用日期"_s}));
    }
}

void TestUpgrade::twoWorkstationsUpgradeAtOnce()
{
    // Both find the older layout at start; the other one finishes any step before this one's next
    // statement. Neither fails, and the rights are granted once, to the operators who existed.
    const QStringList rights{u"开单数据删除"_s, u"顾客管理"_s, u"顾客类型设置"_s, u"顾客积分设置"_s, u"顾客充值"_s};
    auto prepare = [&] {
        dropAllTables(db());
        createOlderSchema(db());
        addOlderOperator(db(), u"0001"_s, u"老王"_s);
        addOlderOperator(db(), u"0002"_s, u"小李"_s);
    };
    auto upgrade = [](Database &on) {
        ScriptedPrompter prompter;
        FakeClock clock;
        TBast bast(on, prompter, clock);
        bast.setDBObject(on.engine() == Engine::SQLite ? pAccess : pMSSQL);
        SchemaUpgrade::run(on, bast);
    };
    raceAtEveryStatement(
        *m_fx, prepare, upgrade, upgrade,
        [&](qint64 at) {
            const QString round = u" (the other let in before statement %1)"_s.arg(at);
            // One catalogue read a round: the check runs once for every statement of the upgrade.
            QHash<QString, QStringList> present;
            const auto byTable = db().columnsByTable();
            for (auto it = byTable.begin(); it != byTable.end(); ++it)
                present.insert(it.key().toLower(), it.value());
            for (const TableDef &t : schemaTables()) {
                QVERIFY2(present.contains(t.name.toLower()), qPrintable(t.name + round));
                const QStringList &columns = present[t.name.toLower()];
                for (const ColumnDef &c : t.columns)
                    QVERIFY2(columns.contains(c.name, Qt::CaseInsensitive), qPrintable(t.name + u'.' + c.name + round));
            }
            QVERIFY2(!present[u"菜品"_s].contains(u"特价"_s, Qt::CaseInsensitive), qPrintable(round));
            QVERIFY2(db().indexesByTable().value(u"预定台位"_s).value(u"ix_预定台位_4"_s)
                         == (QStringList{u"是否过期"_s, u"是否撤消"_s, u"定用日期"_s}),
                     qPrintable(round));
            for (const QString &right : rights)
                QCOMPARE(db().scalar(u"select count(*) from 管理员设置 where "_s + right + u" = "_s + m_bast->SqlTrue())
                             .toInt(),
                         2);
            QCOMPARE(db().scalar(u"select count(*) from "_s + SchemaUpgrade::VersionTable).toInt(), 1);
            QCOMPARE(db().scalar(u"select max(版本) from "_s + SchemaUpgrade::VersionTable).toInt(),
                     SchemaUpgrade::CurrentVersion);
        },
        // Each round rebuilds the older database: the other workstation comes in where a step begins and
        // before each change of the layout, which is where it can finish a step this one is running.
        [](const QStringList &statements, qsizetype i) {
            const QString &s = statements[i];
            return i == 0 || s.startsWith(u"BEGIN"_s) || s.startsWith(u"ALTER"_s, Qt::CaseInsensitive)
                || s.startsWith(u"CREATE"_s, Qt::CaseInsensitive);
        });
}

LUNET_DB_CORE_TEST_MAIN(TestUpgrade)
#include "tst_upgradeinterrupted.moc"
