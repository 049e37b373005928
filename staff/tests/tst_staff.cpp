/*
 * Tests EmployeeStore and DutyStore against a fresh database built for each test: numbering, the
 * ordered checks before a save, trimming, hashed clock-in passwords, a number taken meanwhile,
 * removal, and duty uniqueness. init builds a DbFixture with schema, a TBast over its database,
 * the scripted prompter and the fake clock, and then an EmployeeStore over the database and the
 * TBast; cleanup releases them in reverse order. The static checks checkSave and
 * clockInPasswordMatches are called without touching the database. insert, update, find, list and
 * remove go through it, and some results are read back with raw SQL.
 */
#include "Bast.h"
#include "DbFixture.h"
#include "DutyStore.h"
#include "EmployeeStore.h"
#include "FakeClock.h"
#include "SchemaUpgrade.h"
#include "ScriptedPrompter.h"
#include "Secrets.h"

#include <QtTest>

using namespace Qt::StringLiterals;

using Field = EmployeeStore::Field;
// Registers Field with the meta-type system so that QTest::addColumn<Field> and QFETCH can carry
// it in data rows.
Q_DECLARE_METATYPE(EmployeeStore::Field)

// Employees with their clock-in passwords, and the duties offered beside the fixed ones.
class TestStaff : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void numbers();
    void saveChecksInOrder_data();
    void saveChecksInOrder();
    void newEmployeeIsStoredTrimmed();
    void clockInPasswordIsStoredAsHash();
    void modifyKeepsOrReplacesThePassword_data();
    void modifyKeepsOrReplacesThePassword();
    void clockInPasswordMatches_data();
    void clockInPasswordMatches();
    void numberTakenMeanwhileGivesWay();
    void removeEmployee();
    void dutiesAreUniqueAndOffered();
    void dutyChecks_data();
    void dutyChecks();

private:
    Database &db() { return m_fx->db(); }
    // Fills number 0001 and every required field, so each test overrides only what it checks;
    // setPassword, password and confirmation are left untouched.
    EmployeeStore::Draft draft(const QString &name = u"王芳"_s) const;

    // Rebuilt in every init, so each test starts from a new schema with no rows.
    std::unique_ptr<DbFixture> m_fx;
    // Outlives the per-test objects; cleanup clears it so that nothing it recorded reaches the
    // next test.
    ScriptedPrompter m_prompter;
    FakeClock m_clock;
    // Built from the fixture's database, prompter and clock; cleanup resets it before the fixture.
    std::unique_ptr<TBast> m_bast;
    std::unique_ptr<EmployeeStore> m_store;
};

void TestStaff::init()
{
    m_fx = std::make_unique<DbFixture>(DbFixture::WithSchema);
    m_bast = std::make_unique<TBast>(db(), m_prompter, m_clock);
    // SQLite selects pAccess and any other engine selects pMSSQL.
    m_bast->setDBObject(db().engine() == Engine::SQLite ? pAccess : pMSSQL);
    m_store = std::make_unique<EmployeeStore>(db(), *m_bast);
}

void TestStaff::cleanup()
{
    // Reverse of init's order: the store first, then the TBast it was given, then the fixture
    // whose database both were built on.
    m_store.reset();
    m_bast.reset();
    m_fx.reset();
    m_prompter.clear();
}

EmployeeStore::Draft TestStaff::draft(const QString &name) const
{
    EmployeeStore::Draft d;
    d.number = u"0001"_s;
    d.name = name;
    d.sex = u"女"_s;
    d.duty = u"服务员"_s;
    d.phone = u"13698765432"_s;
    d.remark = u"早班"_s;
    return d;
}

// While it fits, nextNumber pads to four digits. After 0001 it gives 0002, after 9999 it gives
// 10000, and after 10000 it gives 10001.
void TestStaff::numbers()
{
    QCOMPARE(m_store->nextNumber(), u"0001"_s);
    auto d = draft();
    d.number = m_store->nextNumber();
    QCOMPARE(m_store->insert(d), EmployeeStore::SaveResult::Saved);
    QCOMPARE(m_store->nextNumber(), u"0002"_s);
    d.number = u"9999"_s;
    QCOMPARE(m_store->insert(d), EmployeeStore::SaveResult::Saved);
    QCOMPARE(m_store->nextNumber(), u"10000"_s);
    d.number = m_store->nextNumber();
    QCOMPARE(m_store->insert(d), EmployeeStore::SaveResult::Saved);
    QCOMPARE(m_store->nextNumber(), u"10001"_s);
    // The list counts numbers past their width after the shorter ones.
    const auto list = m_store->list();
    // With 0001, 9999 and 10000 stored, plain text order would put 10000 before 9999, but it comes
    // last.
    QCOMPARE(list.back().number, u"10000"_s);
    QCOMPARE(list.front().number, u"0001"_s);
}

// Each row passes every check before the one it targets and fails the ones after it as well, so
// the expected message alone proves the order: name, sex, duty, password, confirmation, then their
// equality.
void TestStaff::saveChecksInOrder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QString>("duty");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("message");
    QTest::addColumn<Field>("focus");
    QTest::addColumn<bool>("select");
    const QString name = u"为了方便您的管理，员工姓名不能为空！"_s;
    const QString sex = u"为了方便您的管理，员工性别不能为空！"_s;
    const QString duty = u"为了方便您的管理，员工职位不能为空！"_s;
    // A single blank counts as empty, so the check trims before testing.
    QTest::newRow("everything empty: the name first")
        << u" "_s << u""_s << u""_s << true << u""_s << u""_s << name << Field::Name << false;
    QTest::newRow("sex before duty") << u"王芳"_s << u" "_s << u""_s << true << u""_s << u""_s << sex << Field::Sex
                                     << false;
    QTest::newRow("duty before the password")
        << u"王芳"_s << u"女"_s << u"  "_s << true << u""_s << u""_s << duty << Field::Duty << false;
    QTest::newRow("password of blanks") << u"王芳"_s << u"女"_s << u"领班"_s << true << u"  "_s << u"1"_s
                                        << u"请您输入考勤密码！"_s << Field::Password << false;
    QTest::newRow("confirmation missing") << u"王芳"_s << u"女"_s << u"领班"_s << true << u"1234"_s << u" "_s
                                          << u"请您确认考勤密码！"_s << Field::Confirmation << false;
    // Only a mismatch asks for the confirmation text to be selected.
    QTest::newRow("two different passwords") << u"王芳"_s << u"女"_s << u"领班"_s << true << u"1234"_s << u"1243"_s
                                             << u"密码确认有误，请您重新填写！"_s << Field::Confirmation << true;
    // With the box unticked, an empty password and a stray confirmation both pass.
    QTest::newRow("unticked passwords are not looked at")
        << u"王芳"_s << u"女"_s << u"领班"_s << false << u""_s << u"x"_s << QString() << Field::None << false;
    // Both sides are trimmed before comparing, so " 1234" and "1234 " are equal.
    QTest::newRow("equal after trimming")
        << u"王芳"_s << u"女"_s << u"领班"_s << true << u" 1234"_s << u"1234 "_s << QString() << Field::None << false;
}

void TestStaff::saveChecksInOrder()
{
    QFETCH(QString, name);
    QFETCH(QString, sex);
    QFETCH(QString, duty);
    QFETCH(bool, tick);
    QFETCH(QString, password);
    QFETCH(QString, confirmation);
    QFETCH(QString, message);
    QFETCH(Field, focus);
    QFETCH(bool, select);
    auto d = draft(name);
    d.sex = sex;
    d.duty = duty;
    d.setPassword = tick;
    d.password = password;
    d.confirmation = confirmation;
    // An empty optional means the draft may be saved; otherwise it carries the message, the field
    // to focus and whether to select its text.
    const auto refusal = EmployeeStore::checkSave(d);
    if (message.isEmpty()) {
        QVERIFY(!refusal);
        return;
    }
    QVERIFY(refusal);
    QCOMPARE(refusal->message.text, message);
    QCOMPARE(refusal->message.caption, u"警告"_s);
    QCOMPARE(refusal->focus, focus);
    QCOMPARE(refusal->select, select);
}

void TestStaff::newEmployeeIsStoredTrimmed()
{
    // Padded name, sex and duty must come back trimmed; the remark is set to a null QString to
    // show how missing text is stored.
    auto d = draft(u" 王芳 "_s);
    d.sex = u" 女 "_s;
    d.duty = u" 厨师 "_s;
    d.remark = QString();
    QCOMPARE(m_store->insert(d), EmployeeStore::SaveResult::Saved);
    // Nothing typed is stored as empty text, so that "= ''" finds it on both engines.
    QCOMPARE(db().scalar(u"select count(*) from 员工信息 where 考勤密码 = '' and 备注 = ''"_s).toInt(), 1);
    const auto e = m_store->find(u"0001"_s);
    QVERIFY(e);
    QCOMPARE(e->name, u"王芳"_s);
    QCOMPARE(e->sex, u"女"_s);
    QCOMPARE(e->duty, u"厨师"_s);
    QCOMPARE(e->phone, u"13698765432"_s);
    QVERIFY(e->password.isEmpty()); // no box ticked: no password
}

// The password is trimmed before hashing. " 1234 " stored this way matches a plain 1234, while
// 12345 or an empty string does not.
void TestStaff::clockInPasswordIsStoredAsHash()
{
    auto d = draft();
    d.setPassword = true;
    d.password = d.confirmation = u" 1234 "_s;
    QCOMPARE(m_store->insert(d), EmployeeStore::SaveResult::Saved);
    const QString stored = db().scalar(u"select 考勤密码 from 员工信息 where 编号 = ?"_s, {u"0001"_s}).toString();
    QVERIFY(Secrets::isHashed(stored));
    // The clear digits must not appear anywhere in the stored text.
    QVERIFY(!stored.contains(u"1234"_s));
    QVERIFY(EmployeeStore::clockInPasswordMatches(stored, u"1234"_s));
    QVERIFY(!EmployeeStore::clockInPasswordMatches(stored, u"12345"_s));
    QVERIFY(!EmployeeStore::clockInPasswordMatches(stored, QString()));
}

void TestStaff::modifyKeepsOrReplacesThePassword_data()
{
    QTest::addColumn<bool>("tick");
    QTest::addColumn<QString>("works");
    QTest::addColumn<QString>("fails");
    QTest::newRow("box unticked keeps it") << false << u"1234"_s << u"5678"_s;
    QTest::newRow("box ticked replaces it") << true << u"5678"_s << u"1234"_s;
}

// Inserts 0001 with password 1234, then updates it with password 5678 and the box ticked or not:
// unticked keeps the hash of 1234, ticked replaces it with a hash of 5678.
void TestStaff::modifyKeepsOrReplacesThePassword()
{
    QFETCH(bool, tick);
    QFETCH(QString, works);
    QFETCH(QString, fails);
    auto d = draft();
    d.setPassword = true;
    d.password = d.confirmation = u"1234"_s;
    QCOMPARE(m_store->insert(d), EmployeeStore::SaveResult::Saved);

    auto change = draft(u"王小芳"_s);
    // The draft carries a different number, but update writes to the row named by its first
    // argument.
    change.number = u"9999"_s; // never taken over: the number stays
    change.sex = u"男"_s;
    change.duty = u"领班"_s;
    change.setPassword = tick;
    change.password = change.confirmation = u"5678"_s;
    QCOMPARE(m_store->update(u"0001"_s, change), EmployeeStore::SaveResult::Saved);
    const auto e = m_store->find(u"0001"_s);
    QVERIFY(e);
    QCOMPARE(e->name, u"王小芳"_s);
    QCOMPARE(e->sex, u"男"_s);
    QCOMPARE(e->duty, u"领班"_s);
    QVERIFY(Secrets::isHashed(e->password));
    QVERIFY(EmployeeStore::clockInPasswordMatches(e->password, works));
    QVERIFY(!EmployeeStore::clockInPasswordMatches(e->password, fails));
    // No row appears under the number carried in the draft.
    QVERIFY(!m_store->find(u"9999"_s));
    // A row gone meanwhile is no success.
    QCOMPARE(m_store->update(u"0002"_s, change), EmployeeStore::SaveResult::Refused);
}

// An empty or blank stored value means no password and accepts anything. A value that is not a
// hash is compared as clear text with both sides trimmed. A hash is verified against the trimmed
// typed text.
void TestStaff::clockInPasswordMatches_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("matches");
    QTest::newRow("none asks nothing") << QString() << u"whatever"_s << true;
    QTest::newRow("none, nothing typed") << u" "_s << QString() << true;
    QTest::newRow("clear value of older data") << u"abc"_s << u"abc"_s << true;
    QTest::newRow("clear value, both trimmed") << u"abc "_s << u" abc"_s << true;
    QTest::newRow("clear value, wrong") << u"abc"_s << u"abd"_s << false;
    QTest::newRow("clear value, nothing typed") << u"abc"_s << QString() << false;
    const QString hash = Secrets::hashPassword(u"8888"_s);
    QTest::newRow("hash") << hash << u"8888"_s << true;
    QTest::newRow("hash, typed trimmed") << hash << u" 8888 "_s << true;
    QTest::newRow("hash, wrong") << hash << u"8889"_s << false;
    // The hash text itself is no password.
    QTest::newRow("hash text typed") << hash << hash << false;
}

void TestStaff::clockInPasswordMatches()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, matches);
    QCOMPARE(EmployeeStore::clockInPasswordMatches(stored, typed), matches);
}

// Both drafts carry 0001. The second insert finds it taken, stores the row under the next free
// number and reports that number through the out parameter.
void TestStaff::numberTakenMeanwhileGivesWay()
{
    auto first = draft(u"张伟"_s);
    QCOMPARE(m_store->insert(first), EmployeeStore::SaveResult::Saved);
    // A second editor was offered 0001 before the first saved.
    QString used;
    QCOMPARE(m_store->insert(draft(u"李娜"_s), &used), EmployeeStore::SaveResult::Saved);
    // used holds the number actually stored, not the one in the draft.
    QCOMPARE(used, u"0002"_s);
    QCOMPARE(m_store->find(u"0001"_s)->name, u"张伟"_s);
    QCOMPARE(m_store->find(u"0002"_s)->name, u"李娜"_s);
}

void TestStaff::removeEmployee()
{
    QCOMPARE(m_store->insert(draft()), EmployeeStore::SaveResult::Saved);
    // remove trims the number it is given, so " 0001 " finds the row.
    QVERIFY(m_store->remove(u" 0001 "_s));
    // A second remove of a row already gone reports false rather than success.
    QVERIFY(!m_store->remove(u"0001"_s));
    QVERIFY(m_store->list().empty());
}

// Only added duties are rows, yet the three fixed duties count as taken, for add and for rename
// alike.
void TestStaff::dutiesAreUniqueAndOffered()
{
    DutyStore duties(db());
    QCOMPARE(duties.add(u" 厨师 "_s), DutyStore::SaveResult::Saved);
    QCOMPARE(duties.add(u"收银员"_s), DutyStore::SaveResult::Saved);
    QCOMPARE(duties.add(u"厨师"_s), DutyStore::SaveResult::Duplicate);
    // 服务员 is a fixed duty, so it is refused even though no row holds it.
    QCOMPARE(duties.add(u"服务员"_s), DutyStore::SaveResult::Duplicate);
    // The fixed duties come first, then the stored ones; the padded 厨师 appears trimmed.
    QCOMPARE(m_store->dutyChoices(), QStringList({u"服务员"_s, u"领班"_s, u"大堂经理"_s, u"厨师"_s, u"收银员"_s}));

    const auto list = duties.list();
    QCOMPARE(list.size(), std::size_t(2));
    // Renaming onto a stored name or onto a fixed one is refused as a duplicate.
    QCOMPARE(duties.rename(list[1].id, u"厨师"_s), DutyStore::SaveResult::Duplicate);
    QCOMPARE(duties.rename(list[1].id, u"大堂经理"_s), DutyStore::SaveResult::Duplicate);
    QCOMPARE(duties.rename(list[1].id, u"传菜员"_s), DutyStore::SaveResult::Saved);
    // An id that no row has gives Gone rather than Duplicate or Saved.
    QCOMPARE(duties.rename(list[1].id + 100, u"保安"_s), DutyStore::SaveResult::Gone);

    // An employee keeps the name of a duty that goes.
    auto d = draft();
    d.duty = u"厨师"_s;
    QCOMPARE(m_store->insert(d), EmployeeStore::SaveResult::Saved);
    QVERIFY(duties.remove(list[0].id));
    // Removing the same id again reports false.
    QVERIFY(!duties.remove(list[0].id));
    QCOMPARE(m_store->find(u"0001"_s)->duty, u"厨师"_s);
    // Duty values compare by id and name, so exactly the renamed row remains.
    QCOMPARE(duties.list(), std::vector<DutyStore::Duty>({{list[1].id, u"传菜员"_s}}));
}

void TestStaff::dutyChecks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("refused");
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("blanks") << u"   "_s << true;
    QTest::newRow("a duty") << u"厨师"_s << false;
}

// For a duty name, checkSave refuses empty or blank text with a message captioned 提示; any other
// text gives an empty result.
void TestStaff::dutyChecks()
{
    QFETCH(QString, text);
    QFETCH(bool, refused);
    const auto m = DutyStore::checkSave(text);
    QCOMPARE(bool(m), refused);
    if (m)
        QCOMPARE(m->caption, u"提示"_s);
}

LUNET_DB_CORE_TEST_MAIN(TestStaff)
#include "tst_staff.moc"
