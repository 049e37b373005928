/*
 * Tests CustomerStore over a fresh schema in every test: numbering, full and quick inserts and
 * updates, the editor checks, the referrer rule, number changes, deletes and searchFilter. init
 * makes the fixture, then a TBast over its database, and seeds the enabled type 普通会员 that the
 * helper customers carry. cleanup releases them in the reverse order. store() builds a new Store
 * on each call over the shared TBast, prompter and clock. Data-driven tests take their rows from
 * the matching _data function through QFETCH.
 */
#include "Bast.h"
#include "CustomerStore.h"
#include "DbFixture.h"
#include "FakeClock.h"
#include "ScriptedPrompter.h"
#include "TestData.h"

#include <QtTest>

using namespace Qt::StringLiterals;

using Store = CustomerStore;

// The customers table as the customer windows keep it: numbers, checks, referrers, number changes
// that take the history along, deletes that would orphan it, and the finder's conditions.
class TestCustomerStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void nextNumber_data();
    void nextNumber();
    void newCustomerStartsAtZero();
    void quickEntryLeavesNoNulls();
    void keysNoCustomerHasAreNotSent_data();
    void keysNoCustomerHasAreNotSent();
    void duplicateNumberRefused();
    void modifyKeepsPointsAndBalance();
    void checksInOrder_data();
    void checksInOrder();
    void referrerRule_data();
    void referrerRule();
    void numberChangeCarriesHistory();
    void numberChangeOfAGoneCustomer();
    void deleteRefusedWithHistory_data();
    void deleteRefusedWithHistory();
    void deleteWithoutHistory();
    void search_data();
    void search();
    void searchWithoutConditionsIsEmpty();
    void amountRangeComparesExactly();
    void searchTextMatchesLiterally();

private:
    Database &db() { return m_fx->db(); }
    // Each call makes a new Store, but all of them share one TBast.
    Store store() { return Store(db(), *m_bast); }
    static Store::Customer customer(const QString &number, const QString &name);
    void addCustomer(const QString &number, const QString &name, int points = 0);
    void addBill(const QString &number, const QString &member, const QDate &day, double amount);
    QStringList numbersFound(const SearchFilter &f);

    std::unique_ptr<DbFixture> m_fx;
    ScriptedPrompter m_prompter;
    FakeClock m_clock;
    std::unique_ptr<TBast> m_bast;
};

void TestCustomerStore::init()
{
    m_fx = std::make_unique<DbFixture>(DbFixture::WithSchema);
    // The TBast is built on the fixture's database, so it must come after the fixture. cleanup
    // resets it first.
    m_bast = std::make_unique<TBast>(db(), m_prompter, m_clock);
    m_prompter.clear();
    // Seeds the type that customer() assigns: rate 10, enabled, with a 0 to 0 points range.
    db().write(u"insert into 顾客类型 (类型, 折率, 启用, 积分下限, 积分上限) values ('普通会员', 10, ?, 0, 0)"_s,
               {true});
}

void TestCustomerStore::cleanup()
{
    m_bast.reset();
    m_fx.reset();
}

Store::Customer TestCustomerStore::customer(const QString &number, const QString &name)
{
    Store::Customer c;
    c.number = number;
    c.name = name;
    c.sex = u"男"_s;
    c.type = u"普通会员"_s;
    c.phone = u"13800000000"_s;
    return c;
}

// Inserts through the store, so the rows look as the application writes them. It then sets the
// points directly, because a new customer always starts at zero; a value of 0 skips that write.
void TestCustomerStore::addCustomer(const QString &number, const QString &name, int points)
{
    QCOMPARE(store().insert(customer(number, name)), Store::SaveResult::Saved);
    if (points)
        db().write(u"update 顾客信息 set 积分 = ? where 顾客编号 = ?"_s, {points, number});
}

void TestCustomerStore::addBill(const QString &number, const QString &member, const QDate &day, double amount)
{
    // A null member is bound as a null QVariant of string type, so the bill gets a null 客户编号, as
    // bills without a member have.
    db().write(u"insert into 消费单 (单号, 营业日期, 客户编号, 折后金额) values (?, ?, ?, ?)"_s,
               {number, day, member.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(member), amount});
}

QStringList TestCustomerStore::numbersFound(const SearchFilter &f)
{
    QStringList out;
    // Runs the filter's statement on 顾客信息 with its bound values. The numbers are sorted so the
    // expected lists do not depend on row order.
    for (const QSqlRecord &r : db().rows(f.statement(u"顾客信息"_s), f.values()))
        out << r.value(u"顾客编号"_s).toString();
    out.sort();
    return out;
}

void TestCustomerStore::nextNumber_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("next");
    QTest::newRow("empty table") << QStringList{} << u"00001"_s;
    QTest::newRow("after 00099") << QStringList{u"00098"_s, u"00099"_s} << u"00100"_s;
    // The next number counts numerically: as text "99999" sorts after "100000", but the expected
    // answer is 100000 + 1 = 100001. Up to that point numbers are zero-padded to five digits.
    QTest::newRow("past the width") << QStringList{u"99999"_s, u"100000"_s} << u"100001"_s;
}

void TestCustomerStore::nextNumber()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, next);
    for (const QString &n : stored)
        addCustomer(n, u"客"_s + n);
    QCOMPARE(store().nextNumber(), next);
}

void TestCustomerStore::newCustomerStartsAtZero()
{
    // The spaces around the number and name must be trimmed on insert.
    Store::Customer c = customer(u" 00001 "_s, u" 张三 "_s);
    c.points = 500; // whatever the draft carries, a new customer has nothing yet
    c.balance = Money::fromYuan(100);
    QCOMPARE(store().insert(c), Store::SaveResult::Saved);
    const auto rows = db().rows(u"select * from 顾客信息"_s);
    QCOMPARE(rows.size(), size_t(1));
    const QSqlRecord &r = rows.front();
    QCOMPARE(r.value(u"顾客编号"_s).toString(), u"00001"_s);
    QCOMPARE(r.value(u"顾客名"_s).toString(), u"张三"_s);
    // The points and money columns must hold 0, not null. The email and referrer columns must be
    // non-null, while the birthday stays null because none was given.
    for (const QString &column : {u"积分"_s, u"可用积分"_s, u"已用积分"_s, u"储蓄金额"_s}) {
        QVERIFY2(!r.value(column).isNull(), qPrintable(column));
        QCOMPARE(r.value(column).toDouble(), 0.0);
    }
    for (const QString &column : {u"电子邮箱"_s, u"推荐人编号"_s, u"推荐人姓名"_s})
        QVERIFY2(!r.value(column).isNull(), qPrintable(column));
    QVERIFY(r.value(u"生日"_s).isNull());
}

void TestCustomerStore::quickEntryLeavesNoNulls()
{
    QCOMPARE(store().insertQuick({u"00001"_s, u"王五"_s, u"139"_s, QString(), u"普通会员"_s, QString()}),
             Store::SaveResult::Saved);
    const QSqlRecord r = db().rows(u"select * from 顾客信息"_s).front();
    // The quick entry must also leave every counter and the text columns it does not ask for
    // non-null.
    for (const QString &column : {u"积分"_s, u"可用积分"_s, u"已用积分"_s, u"储蓄金额"_s, u"电子邮箱"_s, u"备注"_s}) {
        QVERIFY2(!r.value(column).isNull(), qPrintable(column));
    }
    QCOMPARE(r.value(u"储蓄金额"_s).toDouble(), 0.0);
    // Changing it through the quick entry leaves the columns it does not show alone.
    db().write(u"update 顾客信息 set 积分 = 30, 储蓄金额 = 12.5, 性别 = '女' where 顾客编号 = '00001'"_s);
    QCOMPARE(store().updateQuick(u"00001"_s, {u"00001"_s, u"王五五"_s, u"139"_s, u"a@b.c"_s, u"普通会员"_s, u"老客"_s}),
             Store::SaveResult::Saved);
    const auto c = store().find(u"00001"_s);
    QVERIFY(c);
    QCOMPARE(c->name, u"王五五"_s);
    QCOMPARE(c->points, 30);
    QCOMPARE(c->balance, Money::fromDouble(12.5).value());
    QCOMPARE(c->sex, u"女"_s);
}

void TestCustomerStore::keysNoCustomerHasAreNotSent_data()
{
    QTest::addColumn<QString>("typed");
    // Keys that no stored number can equal: an embedded NUL, a line feed, and a 10000-character
    // string.
    QTest::newRow("NUL inside") << QString(u"000"_s + QChar(0) + u"01"_s);
    QTest::newRow("line feed inside") << u"000\n01"_s;
    QTest::newRow("10000 characters") << QString(10000, u'9');
}

void TestCustomerStore::keysNoCustomerHasAreNotSent()
{
    QFETCH(QString, typed);
    addCustomer(u"00001"_s, u"张三"_s);
    int statements = 0;
    // Counts every statement the database is sent. find and lookupReferrer must reject these keys
    // before querying, so the count must stay 0.
    db().setStatementObserver([&statements](const QString &) { ++statements; });
    QVERIFY(!store().find(typed));
    QVERIFY(!store().lookupReferrer(typed));
    db().setStatementObserver({});
    QCOMPARE(statements, 0);
    // The store still finds a real customer afterwards.
    QCOMPARE(store().find(u"00001"_s)->name, u"张三"_s);
}

void TestCustomerStore::duplicateNumberRefused()
{
    addCustomer(u"00001"_s, u"张三"_s);
    // Every way in must be refused with Duplicate: a full insert, a quick insert, and renumbering
    // 00002 onto the taken 00001. The row count and 00001's unchanged name show that nothing was
    // written.
    QCOMPARE(store().insert(customer(u"00001"_s, u"李四"_s)), Store::SaveResult::Duplicate);
    QCOMPARE(store().insertQuick({u"00001"_s, u"李四"_s, u"1"_s, {}, u"普通会员"_s, {}}), Store::SaveResult::Duplicate);
    addCustomer(u"00002"_s, u"李四"_s);
    QCOMPARE(store().update(u"00002"_s, customer(u"00001"_s, u"李四"_s)), Store::SaveResult::Duplicate);
    QCOMPARE(db().scalar(u"select count(*) from 顾客信息"_s).toInt(), 2);
    QCOMPARE(store().find(u"00001"_s)->name, u"张三"_s);
}

void TestCustomerStore::modifyKeepsPointsAndBalance()
{
    addCustomer(u"00001"_s, u"张三"_s);
    // Sets the four counters behind the store's back. The draft below carries none of them, so
    // update has to keep the stored ones.
    db().write(u"update 顾客信息 set 积分 = 120, 可用积分 = 80, 已用积分 = 40, 储蓄金额 = 350.5"_s);
    Store::Customer c = customer(u"00001"_s, u"张三丰"_s);
    c.birthday = QDate(1980, 5, 6);
    QCOMPARE(store().update(u"00001"_s, c), Store::SaveResult::Saved);
    const auto stored = store().find(u"00001"_s);
    QCOMPARE(stored->name, u"张三丰"_s);
    QCOMPARE(stored->birthday, QDate(1980, 5, 6));
    QCOMPARE(stored->points, 120);
    QCOMPARE(stored->usablePoints, 80);
    QCOMPARE(stored->usedPoints, 40);
    QCOMPARE(stored->balance, Money::fromDouble(350.5).value());
}

void TestCustomerStore::checksInOrder_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("editorText");
    QTest::addColumn<QString>("quickText");
    QTest::addColumn<int>("field");
    const int number = int(Store::Field::Number), name = int(Store::Field::Name), phone = int(Store::Field::Phone),
              type = int(Store::Field::Type);
    // A blank number is checked first, so it wins over the empty name, phone and type. The editor
    // and the quick form word some messages differently, and both set the same focus.
    QTest::newRow("all empty") << u" "_s << u""_s << u""_s << u""_s << u"为了方便您的管理，会员编号不能为空！"_s
                               << u"为了方便您的管理，贵宾编号不能为空！"_s << number;
    QTest::newRow("name") << u"00001"_s << u" "_s << u""_s << u""_s << u"为了方便您的管理，顾客姓名不能为空！"_s
                          << u"为了方便您的管理，顾客名不能为空！"_s << name;
    QTest::newRow("phone") << u"00001"_s << u"张三"_s << u""_s << u""_s << u"为了方便您的管理，联系电话不能为空！"_s
                           << u"为了方便您的管理，联系电话不能为空！"_s << phone;
    QTest::newRow("type") << u"00001"_s << u"张三"_s << u"139"_s << u" "_s << u"为了方便您的管理，会员类型不能为空！"_s
                          << u"为了方便您的管理，贵宾类型不能为空！"_s << type;
    // The number's format rule. 21 digits is refused even with every other field filled in, and
    // A-001, with its hyphen, passes.
    const QString bad = u"顾客编号只能由英文字母、数字和符号组成，不能有空格，最长20位！"_s;
    QTest::newRow("chinese number") << u"会员一"_s << u""_s << u""_s << u""_s << bad << bad << number;
    QTest::newRow("number with a space") << u"00 01"_s << u""_s << u""_s << u""_s << bad << bad << number;
    QTest::newRow("number too long") << u"123456789012345678901"_s << u"张三"_s << u"139"_s << u"普通会员"_s << bad
                                     << bad << number;
    QTest::newRow("complete") << u"A-001"_s << u"张三"_s << u"139"_s << u"普通会员"_s << QString() << QString() << 0;
}

void TestCustomerStore::checksInOrder()
{
    QFETCH(QString, number);
    QFETCH(QString, name);
    QFETCH(QString, phone);
    QFETCH(QString, type);
    QFETCH(QString, editorText);
    QFETCH(QString, quickText);
    QFETCH(int, field);
    Store::Customer c;
    c.number = number;
    c.name = name;
    c.phone = phone;
    c.type = type;
    const auto refusal = Store::checkSave(c);
    const auto quick = Store::checkQuickSave({number, name, phone, QString(), type, QString()});
    // An empty expected text means both checks must let the customer through.
    if (editorText.isEmpty()) {
        QVERIFY(!refusal);
        QVERIFY(!quick);
        return;
    }
    // Both refusals must exist. The editor's caption is 警告, and the quick form's text and focus
    // must agree with the editor's field.
    QVERIFY(refusal && quick);
    QCOMPARE(refusal->message.text, editorText);
    QCOMPARE(refusal->message.caption, u"警告"_s);
    QCOMPARE(int(refusal->focus), field);
    QCOMPARE(quick->message.text, quickText);
    QCOMPARE(int(quick->focus), field);
}

void TestCustomerStore::referrerRule_data()
{
    using R = Store::Referrer;
    QTest::addColumn<R>("shown");
    QTest::addColumn<R>("old");
    QTest::addColumn<R>("saved");
    const R seven{u"00007"_s, u"老七"_s, u"男"_s, u"金卡"_s};
    const R nine{u"00009"_s, u"老九"_s, u"女"_s, u"银卡"_s};
    // The number is trimmed, so a blank number with an empty name clears the referrer even when
    // one was stored.
    QTest::newRow("both empty: removed") << R{u" "_s, u""_s, u"男"_s, u"金卡"_s} << seven << R{};
    // A blank number with a name still shown keeps the stored referrer rather than clearing it.
    QTest::newRow("number emptied, name shown: the stored one")
        << R{u""_s, u"老九"_s, u"女"_s, u"银卡"_s} << seven << seven;
    // The same shown values with nothing stored save no referrer.
    QTest::newRow("number emptied while adding: none") << R{u""_s, u"老九"_s, u"女"_s, u"银卡"_s} << R{} << R{};
    // Another referrer typed over a stored one is ignored: the stored one stays. Only a customer
    // with no referrer takes the typed one.
    QTest::newRow("another referrer typed: the stored one stays") << nine << seven << seven;
    QTest::newRow("first referrer") << nine << R{} << nine;
    // Spaces around a matching number still count as the same referrer.
    QTest::newRow("same referrer") << R{u" 00007 "_s, u"老七"_s, u"男"_s, u"金卡"_s} << seven << seven;
}

void TestCustomerStore::referrerRule()
{
    QFETCH(Store::Referrer, shown);
    QFETCH(Store::Referrer, old);
    QFETCH(Store::Referrer, saved);
    QCOMPARE(Store::referrerToSave(shown, old), saved);
}

void TestCustomerStore::numberChangeCarriesHistory()
{
    addCustomer(u"00001"_s, u"张三"_s);
    addCustomer(u"00002"_s, u"李四"_s);
    addCustomer(u"00003"_s, u"王五"_s);
    // Makes 00003 referred by 00001, so the number change must also rewrite another customer's
    // referrer column.
    db().write(u"update 顾客信息 set 推荐人编号 = '00001' where 顾客编号 = '00003'"_s);
    addBill(u"202401010001"_s, u"00001"_s, QDate(2024, 1, 1), 100);
    addBill(u"202401010002"_s, u"00002"_s, QDate(2024, 1, 1), 50);
    db().write(
        u"insert into 挂帐信息 (消费单号, 顾客编号, 挂帐日期, 挂帐金额) values ('202401010001', '00001', ?, 100)"_s,
        {QDate(2024, 1, 1)});
    db().write(u"insert into 预定台位 (台位编号, 顾客编号) values ('A01', '00001')"_s);
    db().write(
        u"insert into 充值表 (会员编号, 充值日期, 充值金额, 奖励金额, 奖励积分, 操作员) values ('00001', ?, 100, 0, 0, 'x')"_s,
        {QDate(2024, 1, 2)});
    db().write(u"insert into 积分记录 (日期, 顾客编号, 获得积分) values (?, '00001', 10)"_s, {QDate(2024, 1, 1)});
    db().write(u"insert into 积分兑换 (兑换日期, 会员编号, 使用积分) values (?, '00001', 5)"_s, {QDate(2024, 1, 3)});

    QCOMPARE(store().update(u"00001"_s, customer(u"V001"_s, u"张三"_s)), Store::SaveResult::Saved);
    // The expected list below follows each value with "--", the form in which querySnapshot's
    // result is compared.
    const QStringList counts = TestData::querySnapshot(db(),
                                                       {u"select count(*) from 消费单 where 客户编号 = 'V001'"_s,
                                                        u"select count(*) from 挂帐信息 where 顾客编号 = 'V001'"_s,
                                                        u"select count(*) from 预定台位 where 顾客编号 = 'V001'"_s,
                                                        u"select count(*) from 充值表 where 会员编号 = 'V001'"_s,
                                                        u"select count(*) from 积分记录 where 顾客编号 = 'V001'"_s,
                                                        u"select count(*) from 积分兑换 where 会员编号 = 'V001'"_s,
                                                        u"select 推荐人编号 from 顾客信息 where 顾客编号 = '00003'"_s,
                                                        u"select 客户编号 from 消费单 where 单号 = '202401010002'"_s,
                                                        u"select count(*) from 顾客信息 where 顾客编号 = '00001'"_s});
    // Each of the six history tables moves its single row to V001, and 00003's referrer follows.
    // 00002's bill is untouched, and no customer 00001 remains.
    QCOMPARE(counts,
             (QStringList{u"1"_s, u"--"_s, u"1"_s, u"--"_s, u"1"_s, u"--"_s, u"1"_s, u"--"_s, u"1"_s, u"--"_s, u"1"_s,
                          u"--"_s, u"V001"_s, u"--"_s, u"00002"_s, u"--"_s, u"0"_s, u"--"_s}));
}

void TestCustomerStore::numberChangeOfAGoneCustomer()
{
    addBill(u"202401010001"_s, u"00001"_s, QDate(2024, 1, 1), 100);
    // Renumbering a customer who does not exist is Gone, and it must leave the history still
    // pointing at 00001.
    QCOMPARE(store().update(u"00001"_s, customer(u"00009"_s, u"张三"_s)), Store::SaveResult::Gone);
    QCOMPARE(db().scalar(u"select 客户编号 from 消费单"_s).toString(), u"00001"_s);
    QCOMPARE(db().scalar(u"select count(*) from 顾客信息"_s).toInt(), 0);
}

void TestCustomerStore::deleteRefusedWithHistory_data()
{
    QTest::addColumn<QString>("history");
    // Each row adds one kind of history that names 00001. Any one of them, including being another
    // customer's referrer, must make remove refuse.
    QTest::newRow("bill") << u"insert into 消费单 (单号, 客户编号) values ('1', '00001')"_s;
    QTest::newRow("credit") << u"insert into 挂帐信息 (消费单号, 顾客编号) values ('1', '00001')"_s;
    QTest::newRow("reservation") << u"insert into 预定台位 (台位编号, 顾客编号) values ('A01', '00001')"_s;
    QTest::newRow("top-up") << u"insert into 充值表 (会员编号) values ('00001')"_s;
    QTest::newRow("points") << u"insert into 积分记录 (顾客编号) values ('00001')"_s;
    QTest::newRow("redemption") << u"insert into 积分兑换 (会员编号) values ('00001')"_s;
    QTest::newRow("referrer of another")
        << u"insert into 顾客信息 (顾客编号, 顾客名, 推荐人编号) values ('00002', '李四', '00001')"_s;
}

void TestCustomerStore::deleteRefusedWithHistory()
{
    QFETCH(QString, history);
    addCustomer(u"00001"_s, u"张三"_s);
    db().exec(history);
    QCOMPARE(store().remove(u"00001"_s), Store::DeleteResult::HasHistory);
    QCOMPARE(db().scalar(u"select count(*) from 顾客信息 where 顾客编号 = '00001'"_s).toInt(), 1);
}

void TestCustomerStore::deleteWithoutHistory()
{
    addCustomer(u"00001"_s, u"张三"_s);
    // Their own referrer link and another customer's bills are no history of theirs.
    db().write(u"update 顾客信息 set 推荐人编号 = '00001'"_s);
    addBill(u"1"_s, u"00002"_s, QDate(2024, 1, 1), 10);
    // The key is trimmed before the delete. A second remove of the same number reports Gone.
    QCOMPARE(store().remove(u" 00001 "_s), Store::DeleteResult::Deleted);
    QCOMPARE(store().remove(u"00001"_s), Store::DeleteResult::Gone);
    QCOMPARE(db().scalar(u"select count(*) from 顾客信息"_s).toInt(), 0);
}

void TestCustomerStore::search_data()
{
    QTest::addColumn<Store::Search>("search");
    QTest::addColumn<QStringList>("found");
    const QDate jan1(2024, 1, 1), jan31(2024, 1, 31);
    auto s = [](auto f) {
        Store::Search x;
        f(x);
        return x;
    };
    // The number is trimmed and matched as a substring, so 0000 finds all four customers.
    QTest::newRow("number contains") << s([](Store::Search &x) { x.number = u" 0000 "_s; })
                                     << QStringList{u"00001"_s, u"00002"_s, u"00003"_s, u"00004"_s};
    // 李 matches 李四 and 李六, but 普通 only matches the type 普通会员, which excludes 00004 (金卡).
    QTest::newRow("name and type") << s([](Store::Search &x) {
        x.name = u"李"_s;
        x.type = u"普通"_s;
    }) << QStringList{u"00002"_s};
    // Both ends are inclusive: 10 and 50 points find 00002 and 00003.
    QTest::newRow("points range") << s([](Store::Search &x) {
        x.pointsFrom = u"10"_s;
        x.pointsTo = u"50"_s;
    }) << QStringList{u"00002"_s, u"00003"_s};
    QTest::newRow("points range needs both ends") << s([](Store::Search &x) {
        x.number = u"0"_s;
        x.pointsFrom = u"10"_s;
    }) << QStringList{u"00001"_s, u"00002"_s, u"00003"_s, u"00004"_s};
    // January 1 and 31 are both included, so 00001 (two bills) and 00002 (one) are found. 00003's
    // only bill is in February.
    QTest::newRow("period only: some bill in it") << s([&](Store::Search &x) {
        x.from = jan1;
        x.to = jan31;
    }) << QStringList{u"00001"_s, u"00002"_s};
    // Zero bills in January: 00003, whose bill is in February, and 00004, who has none.
    QTest::newRow("0 to 0 bills in the period") << s([&](Store::Search &x) {
        x.from = jan1;
        x.to = jan31;
        x.countFrom = x.countTo = u"0"_s;
    }) << QStringList{u"00003"_s, u"00004"_s};
    QTest::newRow("0 to 0 bills ever") << s([&](Store::Search &x) { x.countFrom = x.countTo = u"0"_s; })
                                       << QStringList{u"00004"_s};
    // A 0 to 5 range still leaves out 00004, who has no bills at all; only 0 to 0 finds customers
    // without bills.
    QTest::newRow("0 to 5 bills: at least one") << s([&](Store::Search &x) {
        x.countFrom = u"0"_s;
        x.countTo = u"5"_s;
    }) << QStringList{u"00001"_s, u"00002"_s, u"00003"_s};
    // Only 00001 has two bills.
    QTest::newRow("2 to 5 bills") << s([&](Store::Search &x) {
        x.countFrom = u"2"_s;
        x.countTo = u"5"_s;
    }) << QStringList{u"00001"_s};
    // Totals of all time: 00001 has 80 + 40 = 120 and 00003 has 150, so both are in 100 to 200.
    // 00002's 50 is not, and 00004 has no bills, so neither is found.
    QTest::newRow("amount range") << s([&](Store::Search &x) {
        x.amountFrom = u"100"_s;
        x.amountTo = u"200"_s;
    }) << QStringList{u"00001"_s, u"00003"_s};
    // January totals: 00001 has 120 and 00002 has 50, so only 00002 is found. Customers without
    // January bills are not found, even though 0 is in the range.
    QTest::newRow("amount in the period") << s([&](Store::Search &x) {
        x.from = jan1;
        x.to = jan31;
        x.amountFrom = u"0"_s;
        x.amountTo = u"60"_s;
    }) << QStringList{u"00002"_s};
    // 00001's January total of 80 + 40 = 120 lies in 100 to 1000 and is the only one left out.
    // 00002's 50 and the billless 00003 and 00004 are found.
    QTest::newRow("no bills in the period beyond an amount") << s([&](Store::Search &x) {
        x.from = jan1;
        x.to = jan31;
        x.countFrom = x.countTo = u"0"_s;
        x.amountFrom = u"100"_s;
        x.amountTo = u"1000"_s;
    }) << QStringList{u"00002"_s, u"00003"_s, u"00004"_s};
    // A start date without an end adds no period condition, so the number alone finds 00004.
    QTest::newRow("a half-given period counts as none") << s([&](Store::Search &x) {
        x.from = jan1;
        x.number = u"00004"_s;
    }) << QStringList{u"00004"_s};
}

void TestCustomerStore::search()
{
    QFETCH(Store::Search, search);
    QFETCH(QStringList, found);
    addCustomer(u"00001"_s, u"张三"_s, 0);
    addCustomer(u"00002"_s, u"李四"_s, 10);
    addCustomer(u"00003"_s, u"王五"_s, 50);
    addCustomer(u"00004"_s, u"李六"_s, 90);
    db().write(u"update 顾客信息 set 类型 = '金卡' where 顾客编号 = '00004'"_s);
    // 00001: two bills in January, 00002: one; 00003: one in February only; 00004: none. Bills without
    // a member have a null number.
    addBill(u"202401050001"_s, u"00001"_s, QDate(2024, 1, 5), 80);
    addBill(u"202401310001"_s, u"00001"_s, QDate(2024, 1, 31), 40);
    addBill(u"202401010001"_s, u"00002"_s, QDate(2024, 1, 1), 50);
    addBill(u"202402010001"_s, u"00003"_s, QDate(2024, 2, 1), 150);
    // The 300-yuan bill has no member; it must not count toward anyone's bills or totals.
    addBill(u"202401020001"_s, QString(), QDate(2024, 1, 2), 300);
    QCOMPARE(numbersFound(Store::searchFilter(search)), found);
}

void TestCustomerStore::amountRangeComparesExactly()
{
    // 0.7 + 0.1 + 0.1 + 0.1 is 0.9999999999999999 in binary floating point, which SQLite's sum keeps.
    addCustomer(u"00001"_s, u"张三"_s, 0);
    int n = 1;
    for (const double amount : {0.7, 0.1, 0.1, 0.1})
        addBill(u"2024010500%1"_s.arg(n++, 2, 10, QLatin1Char('0')), u"00001"_s, QDate(2024, 1, 5), amount);
    Store::Search s;
    s.amountFrom = u"1"_s;
    s.amountTo = u"1"_s;
    // The filter must find 00001 for exactly 1 to 1, although the summed doubles fall just below
    // 1, and must not find it for 0 to 0.
    QCOMPARE(numbersFound(Store::searchFilter(s)), QStringList{u"00001"_s});
    s.amountFrom = u"0"_s;
    s.amountTo = u"0"_s;
    QCOMPARE(numbersFound(Store::searchFilter(s)), QStringList());
}

void TestCustomerStore::searchWithoutConditionsIsEmpty()
{
    Store::Search s;
    s.pointsFrom = u"1"_s; // half a range is no condition
    s.countTo = u"3"_s;
    s.to = QDate(2024, 1, 1);
    // A half points range, a half count range and an end date without a start each add nothing, so
    // the filter stays empty.
    QVERIFY(Store::searchFilter(s).isEmpty());
}

void TestCustomerStore::searchTextMatchesLiterally()
{
    addCustomer(u"A_01"_s, u"百分之%百"_s);
    addCustomer(u"AB01"_s, u"百分之一百"_s);
    Store::Search s;
    // "_" and "%" are LIKE wildcards; the search must treat them as literal characters. So A_ does
    // not also find AB01, and % finds only the name that contains a percent sign.
    s.number = u"A_"_s;
    QCOMPARE(numbersFound(Store::searchFilter(s)), QStringList{u"A_01"_s});
    s = {};
    s.name = u"%"_s;
    QCOMPARE(numbersFound(Store::searchFilter(s)), QStringList{u"A_01"_s});
}

LUNET_DB_CORE_TEST_MAIN(TestCustomerStore)
#include "tst_customerstore.moc"
