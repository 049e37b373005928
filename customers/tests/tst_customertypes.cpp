/*
 * Tests the CustomerTypes functions over a fresh schema in every test: check and valuesOf on the
 * editor's texts; add, change and remove with their results; due and upgrade; and four races run
 * with raceAtEveryStatement. addType and addMember write rows directly, bypassing the functions
 * under test, and take the Database so the race setups can call them as well. standardTypes lays
 * down A with 0 to 99 points, B with 100 to 499 and C with 500 to 999, with falling rates.
 */
#include "CustomerTypes.h"
#include "DbFixture.h"
#include "Race.h"

#include <QtTest>

using namespace Qt::StringLiterals;
namespace CT = CustomerTypes;

// Lets Field serve as a QTest data column in checks_data.
Q_DECLARE_METATYPE(CustomerTypes::Field)

// Customer types: the editor's checks, saving with the customers carried along, the customers due
// for a higher type and their upgrade, alone and against another workstation.
class TestCustomerTypes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void checks_data();
    void checks();
    void valuesWithoutRangeAreZero();

    void addAndDuplicate();
    void renameCarriesTheCustomers();
    void renameToATakenNameChangesNothing();
    void changeOfAGoneType();
    void removeKeepsATypeInUse();

    void dueCustomers();
    void memberDueForTwoTypes();
    void upgradeMovesTheTickedMembers();
    void upgradeLeavesMembersChangedMeanwhile();

    void raceUpgradeAgainstTypeChange();
    void raceRenameAgainstUpgrade();
    void raceRemoveAgainstUpgradeIntoIt();
    void raceAddSameName();

private:
    Database &db() { return m_fx->db(); }
    static void addType(Database &d, const QString &name, bool ranged, int lower, int upper, double rate = 10);
    static void addMember(Database &d, const QString &number, const QString &type, int points);
    QString typeOf(const QString &number);
    qint64 idOf(const QString &type);
    void standardTypes();
    void reset();

    std::unique_ptr<DbFixture> m_fx;
    RaceTexts m_told;
};

void TestCustomerTypes::init()
{
    m_fx = std::make_unique<DbFixture>(DbFixture::WithSchema);
}

void TestCustomerTypes::cleanup()
{
    m_fx.reset();
}

// The ranged flag is stored in the 启用 column.
void TestCustomerTypes::addType(Database &d, const QString &name, bool ranged, int lower, int upper, double rate)
{
    d.exec(u"insert into 顾客类型 (类型, 折率, 启用, 积分下限, 积分上限) values (?, ?, ?, ?, ?)"_s,
           {name, rate, ranged, lower, upper});
}

void TestCustomerTypes::addMember(Database &d, const QString &number, const QString &type, int points)
{
    // Name and phone come from the number: 00001 gives 顾客00001 and 13900001, which dueCustomers'
    // expected rows rely on.
    d.exec(u"insert into 顾客信息 (顾客编号, 顾客名, 性别, 类型, 联系电话, 积分) values (?, ?, ?, ?, ?, ?)"_s,
           {number, QString(u"顾客"_s + number), u"男"_s, type, QString(u"139"_s + number), points});
}

QString TestCustomerTypes::typeOf(const QString &number)
{
    return db().scalar(u"select 类型 from 顾客信息 where 顾客编号 = ?"_s, {number}).toString();
}

qint64 TestCustomerTypes::idOf(const QString &type)
{
    return db().scalar(u"select 编号 from 顾客类型 where 类型 = ?"_s, {type}).toLongLong();
}

void TestCustomerTypes::standardTypes()
{
    addType(db(), u"A"_s, true, 0, 99, 9.5);
    addType(db(), u"B"_s, true, 100, 499, 9);
    addType(db(), u"C"_s, true, 500, 999, 8);
}

void TestCustomerTypes::reset()
{
    // Clears the told texts and both tables, so each interleaving starts from the same setup.
    m_told.take();
    db().exec(u"delete from 顾客信息"_s);
    db().exec(u"delete from 顾客类型"_s);
}

void TestCustomerTypes::checks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<bool>("ranged");
    QTest::addColumn<QString>("lower");
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("text"); // empty: saved
    QTest::addColumn<CT::Field>("focus");
    using F = CT::Field;
    const QString rateWrong = u"您输入的折率有误！正确的折率应该在1-10之间！请您重新输入！"_s;
    // Checks run name, rate, then limits, and the first failure decides the message and focus.
    QTest::newRow("no name") << u"  "_s << u"9"_s << false << u"0"_s << u"0"_s << u"类型不能为空请您填写！"_s
                             << F::Name;
    QTest::newRow("name before rate") << u""_s << u""_s << false << u"0"_s << u"0"_s << u"类型不能为空请您填写！"_s
                                      << F::Name;
    QTest::newRow("no rate") << u"金卡"_s << u" "_s << false << u"0"_s << u"0"_s << u"享受折率不能为空请您填写！"_s
                             << F::Rate;
    // Rates 1 and 10 pass and 0.5 and 10.5 fail, so the allowed range is 1 to 10 inclusive.
    QTest::newRow("rate 1") << u"金卡"_s << u"1"_s << false << u"0"_s << u"0"_s << QString() << F::None;
    QTest::newRow("rate 10") << u"金卡"_s << u"10"_s << false << u"0"_s << u"0"_s << QString() << F::None;
    QTest::newRow("rate 0.5") << u"金卡"_s << u"0.5"_s << false << u"0"_s << u"0"_s << rateWrong << F::Rate;
    QTest::newRow("rate 10.5") << u"金卡"_s << u"10.5"_s << false << u"0"_s << u"0"_s << rateWrong << F::Rate;
    // A text that does not parse is refused with a message that quotes it.
    QTest::newRow("rate not a number") << u"金卡"_s << u"9.5.1"_s << false << u"0"_s << u"0"_s
                                       << u"'9.5.1' is not a valid floating point value"_s << F::Rate;
    // Rate 11 together with bad limits is refused for the rate, which is checked first.
    QTest::newRow("rate before range") << u"金卡"_s << u"11"_s << true << u"500"_s << u"100"_s << rateWrong << F::Rate;
    QTest::newRow("negative limit") << u"金卡"_s << u"9"_s << true << u"-1"_s << u"100"_s
                                    << u"请入上下限积分值，积分值不能小于0！请您重新输入！"_s << F::Lower;
    QTest::newRow("lower above upper") << u"金卡"_s << u"9"_s << true << u"500"_s << u"100"_s
                                       << u"积分下限值不能大于积分上限值！请您重新输入！"_s << F::Lower;
    // Equal limits pass, and empty limit boxes read as 0 and pass.
    QTest::newRow("lower equals upper") << u"金卡"_s << u"9"_s << true << u"100"_s << u"100"_s << QString() << F::None;
    QTest::newRow("empty limits read 0") << u"金卡"_s << u"9"_s << true << u""_s << u""_s << QString() << F::None;
    // Without a range the limits are not checked, even when the lower one is above the upper.
    QTest::newRow("limits unchecked without range")
        << u"金卡"_s << u"9"_s << false << u"500"_s << u"100"_s << QString() << F::None;
}

void TestCustomerTypes::checks()
{
    QFETCH(QString, name);
    QFETCH(QString, rate);
    QFETCH(bool, ranged);
    QFETCH(QString, lower);
    QFETCH(QString, upper);
    QFETCH(QString, text);
    QFETCH(CT::Field, focus);
    const auto refusal = CT::check({name, rate, ranged, lower, upper});
    if (text.isEmpty()) {
        QVERIFY2(!refusal, refusal ? qPrintable(refusal->message.text) : "");
        return;
    }
    QVERIFY(refusal);
    QCOMPARE(refusal->message.text, text);
    // Only the parse error begins with a quote; it is captioned 错误, and every other refusal 提示.
    QCOMPARE(refusal->message.caption, text.startsWith(u'\'') ? u"错误"_s : u"提示"_s);
    QCOMPARE(refusal->focus, focus);
}

void TestCustomerTypes::valuesWithoutRangeAreZero()
{
    // Name and rate are trimmed and the rate parsed. Without a range, the typed limits 100 and 200
    // become 0 and 0.
    const CT::Values v = CT::valuesOf({u" 金卡 "_s, u" 8.5 "_s, false, u"100"_s, u"200"_s});
    QCOMPARE(v.name, u"金卡"_s);
    QCOMPARE(v.rate, 8.5);
    QVERIFY(!v.ranged);
    QCOMPARE(v.lower, 0);
    QCOMPARE(v.upper, 0);
    const CT::Values r = CT::valuesOf({u"银卡"_s, u"9"_s, true, u"100"_s, u"200"_s});
    QVERIFY(r.ranged);
    QCOMPARE(r.lower, 100);
    QCOMPARE(r.upper, 200);
}

void TestCustomerTypes::addAndDuplicate()
{
    QCOMPARE(CT::add(db(), {u"金卡"_s, 8.5, true, 100, 499}), CT::SaveResult::Saved);
    // A second type with the same name is Duplicate, and the first row keeps all its values.
    QCOMPARE(CT::add(db(), {u"金卡"_s, 9, false, 0, 0}), CT::SaveResult::Duplicate);
    const auto rows = db().rows(u"select 类型, 折率, 启用, 积分下限, 积分上限 from 顾客类型"_s);
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(rows[0].value(1).toDouble(), 8.5);
    QVERIFY(rows[0].value(2).toBool());
    QCOMPARE(rows[0].value(3).toInt(), 100);
    QCOMPARE(rows[0].value(4).toInt(), 499);
}

void TestCustomerTypes::renameCarriesTheCustomers()
{
    standardTypes();
    addMember(db(), u"00001"_s, u"A"_s, 10);
    addMember(db(), u"00002"_s, u"A"_s, 20);
    addMember(db(), u"00003"_s, u"B"_s, 200);
    // A points record that names type A, used to show below that the history keeps the old name.
    db().exec(u"insert into 积分记录 (顾客编号, 顾客类型, 获得积分) values ('00001', 'A', 10)"_s);
    // Renaming A moves its two members to the new name and leaves B's member alone.
    QCOMPARE(CT::change(db(), idOf(u"A"_s), {u"普通会员"_s, 9.5, true, 0, 99}), CT::SaveResult::Saved);
    QCOMPARE(typeOf(u"00001"_s), u"普通会员"_s);
    QCOMPARE(typeOf(u"00002"_s), u"普通会员"_s);
    QCOMPARE(typeOf(u"00003"_s), u"B"_s);
    // The points records keep the type as it was at the time.
    QCOMPARE(db().scalar(u"select 顾客类型 from 积分记录"_s).toString(), u"A"_s);
    // A change that keeps the name leaves the customers alone.
    QCOMPARE(CT::change(db(), idOf(u"B"_s), {u"B"_s, 8, true, 100, 599}), CT::SaveResult::Saved);
    QCOMPARE(typeOf(u"00003"_s), u"B"_s);
    QCOMPARE(db().scalar(u"select 积分上限 from 顾客类型 where 类型 = 'B'"_s).toInt(), 599);
}

void TestCustomerTypes::renameToATakenNameChangesNothing()
{
    standardTypes();
    addMember(db(), u"00001"_s, u"A"_s, 10);
    // Renaming A onto the existing B is Duplicate, and neither the type nor its member changes.
    QCOMPARE(CT::change(db(), idOf(u"A"_s), {u"B"_s, 9.5, true, 0, 99}), CT::SaveResult::Duplicate);
    QCOMPARE(typeOf(u"00001"_s), u"A"_s);
    QCOMPARE(db().scalar(u"select count(*) from 顾客类型 where 类型 = 'A'"_s).toInt(), 1);
}

void TestCustomerTypes::changeOfAGoneType()
{
    // The table is empty, so no ID can be found.
    QCOMPARE(CT::change(db(), 4711, {u"X"_s, 9, false, 0, 0}), CT::SaveResult::Gone);
    QCOMPARE(db().scalar(u"select count(*) from 顾客类型"_s).toInt(), 0);
}

void TestCustomerTypes::removeKeepsATypeInUse()
{
    standardTypes();
    addMember(db(), u"00001"_s, u"A"_s, 10);
    // customersOf counts A's one member, which makes remove refuse it.
    QCOMPARE(CT::customersOf(db(), idOf(u"A"_s)), 1);
    QCOMPARE(CT::remove(db(), idOf(u"A"_s)), CT::RemoveResult::InUse);
    QCOMPARE(CT::remove(db(), idOf(u"B"_s)), CT::RemoveResult::Removed);
    QCOMPARE(CT::remove(db(), 4711), CT::RemoveResult::Gone);
    // Only B was removed, so A and C remain.
    QCOMPARE(db().scalar(u"select count(*) from 顾客类型"_s).toInt(), 2);
    QCOMPARE(CT::inUseMessage().text, u"已有顾客属于此类型，不能删除！请先更改这些顾客的类型。"_s);
}

void TestCustomerTypes::dueCustomers()
{
    standardTypes();
    // Two types without a range (0 to 0): no target, or each would take the other's 0-point members.
    addType(db(), u"U1"_s, false, 0, 0);
    addType(db(), u"U2"_s, false, 0, 0);
    addMember(db(), u"00001"_s, u"A"_s, 120); // due for B
    addMember(db(), u"00002"_s, u"A"_s, 600); // due for C
    addMember(db(), u"00003"_s, u"B"_s, 50); // lower: not listed
    addMember(db(), u"00004"_s, u"A"_s, 99); // still in A
    addMember(db(), u"00005"_s, u"U1"_s, 0); // into A, not U2
    addMember(db(), u"00006"_s, u"U2"_s, 0); // into A, not U1
    addMember(db(), u"00007"_s, u"U1"_s, 700); // into C
    addMember(db(), u"00008"_s, u"无此类型"_s, 200); // type unknown: not listed
    addMember(db(), u"00009"_s, u"C"_s, 1200); // beyond every range
    // The expected order is by member number. A member whose points lie in a lower type's range
    // (00003) is not listed, while members of unranged types are moved into the ranged type that
    // holds their points.
    const std::vector<CT::Due> expected = {
        {u"00001"_s, u"顾客00001"_s, u"男"_s, u"13900001"_s, u"A"_s, u"B"_s},
        {u"00002"_s, u"顾客00002"_s, u"男"_s, u"13900002"_s, u"A"_s, u"C"_s},
        {u"00005"_s, u"顾客00005"_s, u"男"_s, u"13900005"_s, u"U1"_s, u"A"_s},
        {u"00006"_s, u"顾客00006"_s, u"男"_s, u"13900006"_s, u"U2"_s, u"A"_s},
        {u"00007"_s, u"顾客00007"_s, u"男"_s, u"13900007"_s, u"U1"_s, u"C"_s},
    };
    QCOMPARE(CT::due(db()), expected);
}

void TestCustomerTypes::memberDueForTwoTypes()
{
    // D (100 to 999) and B (100 to 499) overlap, so 150 points makes 00001 due for both. B is
    // listed before D, although D was added first.
    addType(db(), u"A"_s, true, 0, 99);
    addType(db(), u"D"_s, true, 100, 999);
    addType(db(), u"B"_s, true, 100, 499);
    addMember(db(), u"00001"_s, u"A"_s, 150);
    const std::vector<CT::Due> due = CT::due(db());
    QCOMPARE(due.size(), size_t(2));
    QCOMPARE(due[0].dueType, u"B"_s);
    QCOMPARE(due[1].dueType, u"D"_s);
    // Both ticked: the later row wins.
    const CT::UpgradeOutcome out = CT::upgrade(db(), {{u"00001"_s, u"A"_s, u"B"_s}, {u"00001"_s, u"A"_s, u"D"_s}});
    QCOMPARE(out.upgraded, QStringList{u"00001"_s});
    QVERIFY(out.notUpgraded.isEmpty());
    QCOMPARE(typeOf(u"00001"_s), u"D"_s);
}

void TestCustomerTypes::upgradeMovesTheTickedMembers()
{
    standardTypes();
    addMember(db(), u"00001"_s, u"A"_s, 120);
    addMember(db(), u"00002"_s, u"A"_s, 600);
    addMember(db(), u"00003"_s, u"A"_s, 300);
    // Only ticked members move. 00003, with 300 points, would be due for B but stays in A.
    const CT::UpgradeOutcome out = CT::upgrade(db(), {{u"00001"_s, u"A"_s, u"B"_s}, {u"00002"_s, u"A"_s, u"C"_s}});
    QCOMPARE(out.upgraded, (QStringList{u"00001"_s, u"00002"_s}));
    QCOMPARE(typeOf(u"00001"_s), u"B"_s);
    QCOMPARE(typeOf(u"00002"_s), u"C"_s);
    QCOMPARE(typeOf(u"00003"_s), u"A"_s);
}

void TestCustomerTypes::upgradeLeavesMembersChangedMeanwhile()
{
    standardTypes();
    addMember(db(), u"00001"_s, u"A"_s, 120);
    addMember(db(), u"00002"_s, u"A"_s, 600);
    // 00001 leaves A behind the upgrade's back, and the target type C is deleted. upgrade must
    // then skip both members, because the ticked current type no longer matches for one and the
    // target type is gone for the other, and report both in notUpgraded.
    db().exec(u"update 顾客信息 set 类型 = 'C' where 顾客编号 = '00001'"_s);
    db().exec(u"delete from 顾客类型 where 类型 = 'C'"_s);
    const CT::UpgradeOutcome out = CT::upgrade(db(), {{u"00001"_s, u"A"_s, u"B"_s}, {u"00002"_s, u"A"_s, u"C"_s}});
    QVERIFY(out.upgraded.isEmpty());
    QCOMPARE(out.notUpgraded, (QStringList{u"00001"_s, u"00002"_s}));
    QCOMPARE(typeOf(u"00001"_s), u"C"_s);
    QCOMPARE(typeOf(u"00002"_s), u"A"_s);
}

void TestCustomerTypes::raceUpgradeAgainstTypeChange()
{
    raceAtEveryStatement(
        *m_fx,
        [&] {
            reset();
            standardTypes();
            addMember(db(), u"00001"_s, u"A"_s, 120);
            addMember(db(), u"00002"_s, u"A"_s, 130);
        },
        [&](Database &d) {
            // Both members are ticked from A to B; only 00001 is changed by the other command.
            const auto out = CT::upgrade(d, {{u"00001"_s, u"A"_s, u"B"_s}, {u"00002"_s, u"A"_s, u"B"_s}});
            m_told.add(u"up:"_s + out.upgraded.join(u',') + u" kept:"_s + out.notUpgraded.join(u','));
        },
        [&](Database &d) { d.exec(u"update 顾客信息 set 类型 = 'C' where 顾客编号 = '00001'"_s); },
        [&](qint64) {
            const QStringList told = m_told.take();
            // Either the other change came first and member 1 was left alone, or it came after the upgrade.
            QVERIFY2(told == QStringList{u"up:00002 kept:00001"_s} || told == QStringList{u"up:00001,00002 kept:"_s},
                     qPrintable(told.join(u'|')));
            QCOMPARE(typeOf(u"00001"_s), u"C"_s);
            QCOMPARE(typeOf(u"00002"_s), u"B"_s);
        });
}

void TestCustomerTypes::raceRenameAgainstUpgrade()
{
    raceAtEveryStatement(
        *m_fx,
        [&] {
            reset();
            standardTypes();
            addMember(db(), u"00001"_s, u"A"_s, 120);
            addMember(db(), u"00002"_s, u"A"_s, 10);
        },
        [&](Database &d) {
            // The ID is read on the racing connection, inside this command's side.
            const qint64 id = d.scalar(u"select 编号 from 顾客类型 where 类型 = 'A'"_s).toLongLong();
            QCOMPARE(CT::change(d, id, {u"普通"_s, 9.5, true, 0, 99}), CT::SaveResult::Saved);
        },
        [&](Database &d) {
            CT::upgrade(d, {{u"00001"_s, u"A"_s, u"B"_s}});
        },
        [&](qint64) {
            // Never a customer of the old name: upgraded before the rename, or renamed with the others.
            const QString first = typeOf(u"00001"_s);
            QVERIFY2(first == u"B"_s || first == u"普通"_s, qPrintable(first));
            QCOMPARE(typeOf(u"00002"_s), u"普通"_s);
            // No member may keep the old name A, whichever order the rename and the upgrade ran
            // in.
            QCOMPARE(db().scalar(u"select count(*) from 顾客信息 where 类型 = 'A'"_s).toInt(), 0);
        });
}

void TestCustomerTypes::raceRemoveAgainstUpgradeIntoIt()
{
    raceAtEveryStatement(
        *m_fx,
        [&] {
            reset();
            standardTypes();
            addMember(db(), u"00001"_s, u"A"_s, 120);
        },
        [&](Database &d) {
            const qint64 id = d.scalar(u"select 编号 from 顾客类型 where 类型 = 'B'"_s).toLongLong();
            // Removing B races against upgrading 00001 into B.
            m_told.add(CT::remove(d, id) == CT::RemoveResult::Removed ? u"removed"_s : u"kept"_s);
        },
        [&](Database &d) {
            const auto out = CT::upgrade(d, {{u"00001"_s, u"A"_s, u"B"_s}});
            m_told.add(out.upgraded.isEmpty() ? u"not upgraded"_s : u"upgraded"_s);
        },
        [&](qint64) {
            const QStringList told = m_told.take();
            const bool typeThere = db().scalar(u"select count(*) from 顾客类型 where 类型 = 'B'"_s).toInt() == 1;
            // One after the other: the type in use stays, or the member keeps the old type.
            if (typeThere) {
                QCOMPARE(told, (QStringList{u"kept"_s, u"upgraded"_s}));
                QCOMPARE(typeOf(u"00001"_s), u"B"_s);
            } else {
                QCOMPARE(told, (QStringList{u"not upgraded"_s, u"removed"_s}));
                QCOMPARE(typeOf(u"00001"_s), u"A"_s);
            }
        });
}

void TestCustomerTypes::raceAddSameName()
{
    auto add = [&](Database &d) {
        // Both sides add the same name. Exactly one must be saved and the other must be told
        // duplicate, leaving a single row.
        m_told.add(CT::add(d, {u"金卡"_s, 9, false, 0, 0}) == CT::SaveResult::Saved ? u"saved"_s : u"duplicate"_s);
    };
    raceAtEveryStatement(
        *m_fx, [&] { reset(); }, add, add,
        [&](qint64) {
            QCOMPARE(m_told.take(), (QStringList{u"duplicate"_s, u"saved"_s}));
            QCOMPARE(db().scalar(u"select count(*) from 顾客类型"_s).toInt(), 1);
        });
}

LUNET_DB_CORE_TEST_MAIN(TestCustomerTypes)
#include "tst_customertypes.moc"
