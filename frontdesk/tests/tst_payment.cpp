/*
 * Qt Test suite that runs checkout payments and charges to a customer's account against a fresh
 * schema for each test, then checks the rows they leave. init builds the fixture database, a
 * temporary ini file and the shared menu, recipes, stock, warehouses, tables and two customers. A
 * test then puts a bill on a table with openBill, builds what the checkout window holds with
 * request or creditRequest, and calls pay or charge. The rows helper flattens query results into
 * pipe-joined text, so expectations are written as plain strings. Race and failure tests hand the
 * same request to the fixture's helpers and compare table snapshots afterwards.
 */
#include "Bast.h"
#include "BillStore.h"
#include "CheckoutBill.h"
#include "Credit.h"
#include "CustomerStore.h"
#include "DbFixture.h"
#include "FakeClock.h"
#include "FaultInjection.h"
#include "IniIo.h"
#include "OrderStore.h"
#include "Payment.h"
#include "Race.h"
#include "ScriptedPrompter.h"
#include "SettingsKeys.h"
#include "StoredValue.h"
#include "TestData.h"
#include "Transaction.h"

#include <QtTest>

#include <optional>

using namespace Qt::StringLiterals;
using Payment::Kind;

// Paying a bill at the checkout or charging it to a customer's account: the checks, the bill row,
// points, the postings, and what another workstation doing something to the same rows at the same
// moment leaves.
class TestPayment : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test function: each test gets its own schema, ini file and seed rows, so
    // no test depends on another's leftovers.
    void init();
    void cleanup();
    // Each _data slot feeds the rows of the test of the same name; columns are read back with
    // QFETCH in the same names.
    void checks_data();
    void checks();
    void memberNumberNoCustomerHas_data();
    void memberNumberNoCustomerHas();
    void billRowWritten_data();
    void billRowWritten();
    void occupiedTimeNeverNegative_data();
    void occupiedTimeNeverNegative();
    void tableFreedAndLinesDeleted();
    void points_data();
    void points();
    void postings_data();
    void postings();
    void stockByStoredQuantity();
    void repeatedCheckoutsKeepFourDecimals();
    void repeatedDishPostsAsOneLine();
    void statementsDoNotGrowWithLines_data();
    void statementsDoNotGrowWithLines();
    void warmCheckoutRoundTrips_data();
    void warmCheckoutRoundTrips();
    void recipeQuantitiesAtFourDecimals_data();
    void recipeQuantitiesAtFourDecimals();
    void areaWithoutWarehouseSwitchesToAnyWarehouse();
    void secondCheckoutAddsToTheSameRows();
    void dishThatLeftTheMenuIsChargedNotPosted();
    void listedLinesMustStillBeTheBills();
    void billNoLongerOnTheTable();
    // The failure and race slots below rebuild their bill for every round, so their expectations
    // hold whichever step failed or which side won.
    void failureAtAnyStatementLeavesTheBillOpen();
    void twoPaymentsOfOneBill_data();
    void twoPaymentsOfOneBill();
    void lineAddedWhilePaying();
    void topUpWhilePaying();
    void salesPostedWhilePaying();
    void changedSinceTheWindowOpened_data();
    void changedSinceTheWindowOpened();

    // The credit tests reuse openBill and request: a credit request is a payment request's bill,
    // table and model with a customer number added.
    void creditRowsWritten_data();
    void creditRowsWritten();
    void creditAwardsNoPointsAndTouchesNoStoredValue();
    void creditPostsTheSales();
    void creditRefusals();
    void creditKeepsOneRowPerBill();
    void customerLists();
    void failureAtAnyStatementLeavesTheBillUncredited();
    void twoCreditsOfOneBill();
    void creditAndPaymentOfOneBill();
    void lineAddedWhileCrediting();
    void customerRemovedWhileCrediting();

private:
    Database &db() { return m_fx->db(); }
    void setIni(const QString &section, const QString &key, const QString &value);
    // A bill on the table with these lines ("dish quantity amount"), and the table occupied with it.
    void openBill(const QString &table, const QString &billNo, const QStringList &lines);
    // An open shift row of the workstation, as a login leaves it.
    void openShift(const QString &number)
    {
        db().exec(u"insert into 交班表 (编号, 收银员, 客户机编号, 当班日期, 当班时间, 当班时钱箱初始金额, 是否交班, "
                  u"是否结款) "
                  "values (?, '王芳', '前台一', '2026-12-16', '12:00:00', 0, ?, ?)"_s,
                  {number, false, false});
    }
    // What the checkout window holds for the table, as it opens; paid with `paid`.
    Payment::Request request(const QString &table, Kind kind, const QString &paid);
    // For the rounds of a race: the tables emptied, then the bill B1 on A1 with these lines.
    Payment::Request freshBill(const QStringList &emptied, const QStringList &lines, Kind kind, const QString &paid);
    // Always names customer 00002 as the referrer, with the referrer's points taken from the
    // caller; points_data shows the referrer is awarded these points rounded, so 17.6 gives 18 and
    // 0.4 gives nothing.
    static Payment::MemberPanel member(const QString &number = u"00001"_s, double referrerPoints = 0);
    // pay stamps now(), 18:00 of the bills' day, while request puts 12:30:15 in the request; a
    // bill opened at 12:00 therefore stores an occupied span of 6 / 24 = 0.25 days.
    Payment::Outcome pay(const Payment::Request &r) { return Payment::pay(db(), m_ini, r, now()); }
    static QDateTime now() { return QDateTime(QDate(2026, 12, 16), QTime(18, 0)); }
    QStringList rows(const QString &sql, const QVariantList &values = {});
    // The same, sorted: rows posted in the order of the bill's lines, which the engines' text order decides.
    static QStringList sorted(QStringList l)
    {
        l.sort();
        return l;
    }
    QStringList sortedRows(const QString &sql, const QVariantList &values = {})
    {
        QStringList out = rows(sql, values);
        out.sort();
        return out;
    }
    // Reads the first column of the first row as an int; used for count(*) queries.
    int count(const QString &sql, const QVariantList &values = {}) { return db().scalar(sql, values).toInt(); }
    QString stock(const QString &goods);
    // The rows of `tables` and TAVRO.AUTODEC, which a command writes after committing.
    QStringList snapshotWithAutoDec(const QStringList &tables)
    {
        QStringList s = TestData::tableSnapshot(db(), tables);
        s << (m_ini.ReadBool(u"TAVRO"_s, u"AUTODEC"_s) ? u"AUTODEC on"_s : u"AUTODEC off"_s);
        return s;
    }
    double balance(const QString &number);
    // An empty text means the command went through; every test reads success this way, because a
    // refusal always carries a message.
    static QString text(const Payment::Outcome &o) { return o.refusal ? o.refusal->message.text : QString(); }
    // Credit refusals keep the text directly on the refusal, while payment refusals wrap it in a
    // message with caption and icon.
    static QString text(const Credit::Outcome &o) { return o.refusal ? o.refusal->text : QString(); }
    // What the checkout window charges to `customerNo` for the table, as it opens.
    Credit::Request creditRequest(const QString &table, const QString &customerNo = u"00001"_s);
    // Credit charges use the same fixed now() as payments, so credited bills also store an
    // occupied span of 0.25.
    Credit::Outcome charge(const Credit::Request &r) { return Credit::charge(db(), m_ini, r, now()); }
    QStringList creditRows()
    {
        return rows(u"select 消费单号, 顾客编号, 挂帐日期, 挂帐金额 from 挂帐信息 order by ID"_s);
    }

    // Recreated in init and dropped in cleanup, so every test starts from an empty schema plus the
    // seed rows.
    std::unique_ptr<DbFixture> m_fx;
    std::unique_ptr<QTemporaryDir> m_dir;
    // The same object across tests, but init points it at a new file in a new temporary directory
    // each time.
    TIniIo m_ini;
};

void TestPayment::init()
{
    m_fx = std::make_unique<DbFixture>(DbFixture::WithSchema);
    m_dir = std::make_unique<QTemporaryDir>();
    // The ini lives in the temporary directory, so settings a test writes vanish with cleanup.
    m_ini.setIniFilePath(m_dir->filePath(u"collocate.ini"_s));
    TIniIo::createEmpty(m_ini.IniFilePath());
    // VIRTUAL is the display mask for quantities and prices; stockByStoredQuantity switches it to
    // "0" to show that stock is still deducted by the stored quantity.
    setIni(u"TAVRO"_s, u"VIRTUAL"_s, u"0.00"_s);
    // BLOTOUT is the rounding-off limit the checks compare against: 1 yuan unless a test row
    // overrides it or removes the key.
    setIni(u"TAVRO"_s, u"BLOTOUT"_s, u"1"_s);

    // The fourth field is the unit price: a bill line "001 2 56" is two portions at 28. Only 004
    // gets a kept recipe below.
    TestData::addDishes(db(),
                        {{u"001"_s, u"宫保鸡丁"_s, u"GBJD"_s, 28, u"份"_s, u"热菜"_s, u"川菜"_s},
                         {u"002"_s, u"米饭"_s, u"MF"_s, 2, u"碗"_s, u"主食"_s, u"主食"_s},
                         {u"003"_s, u"红酒"_s, u"HJ"_s, 100, u"瓶"_s, u"酒水"_s, u"酒水"_s},
                         {u"004"_s, u"鱼香肉丝"_s, u"YXRS"_s, 20, u"份"_s, u"热菜"_s, u"川菜"_s}});
    // 鱼香肉丝: 0.2 kg of pork and a box each; 宫保鸡丁: a recipe not kept, so none.
    const QString part = u"insert into 套餐成分 (所属编号, 名称, 数量, 单位, 保存) values (?, ?, ?, ?, ?)"_s;
    // Three portions of 004 take 3 × 0.2 = 0.6 kg of pork and 3 boxes, the figures postings_data
    // expects.
    db().exec(part, {u"004"_s, u"猪肉"_s, u"0.2"_s, u"kg"_s, true});
    db().exec(part, {u"004"_s, u"餐盒"_s, u"1"_s, u"个"_s, true});
    // Kept flag false: postings treat 001 as having no recipe, and since no goods named 宫保鸡丁
    // exists, paying 001 posts no goods at all.
    db().exec(part, {u"001"_s, u"鸡肉"_s, u"0.3"_s, u"kg"_s, false});
    db().exec(u"insert into 库房 (库房名) values ('一号库')"_s);
    db().exec(u"insert into 库房 (库房名) values ('二号库')"_s);
    // As the untouched expectations in postings_data show, each such row starts at quantity 10 in
    // 一号库 with a total value equal to the figure given, which postings also use as the unit cost:
    // 0.6 kg of pork at 30 is 18.
    TestData::addStock(db(), u"猪肉"_s, u"kg"_s, u"30"_s);
    // The boxes start at value 0.5, so three boxes at 0.5 cost 1.5 and leave the value at −1: a
    // posting may drive a value below zero.
    TestData::addStock(db(), u"餐盒"_s, u"个"_s, u"0.5"_s);
    // 米饭 has no recipe row; it is deducted as goods of the dish's own name, one bowl per portion
    // at 0.8.
    TestData::addStock(db(), u"米饭"_s, u"碗"_s, u"0.8"_s);
    TestData::addStock(db(), u"鸡肉"_s, u"kg"_s, u"20"_s);
    // The same pork in the other warehouse: the hall takes from 一号库 only.
    db().exec(u"insert into 库存表 (货名, 货品类型, 存货库房, 存货单位, 存货数量, 进货单价, 总价值) "
              "values ('猪肉', '原料', '二号库', 'kg', 10, 30, 300)"_s);
    // Only the hall is mapped to a warehouse. A2 lies in 包间, which has no row;
    // areaWithoutWarehouseSwitchesToAnyWarehouse and creditPostsTheSales rely on that gap.
    db().exec(u"insert into 区域与库房 (区域, 库房) values ('大厅', '一号库')"_s);
    // A1 and A3 are in the hall and A2 in the private room; all start free with no bill number.
    for (const auto &[name, area] : {std::pair{u"A1"_s, u"大厅"_s}, {u"A2"_s, u"包间"_s}, {u"A3"_s, u"大厅"_s}})
        db().exec(u"insert into 台位信息 (名称, 位置, 状态, 单号, 座位数, id) values (?, ?, '空闲', '', 4, 0)"_s,
                  {name, area});

    db().exec(u"insert into 顾客类型 (类型, 折率, 启用) values ('金卡', 8.5, ?)"_s, {true});
    const QString customer = u"insert into 顾客信息 (顾客编号, 顾客名, 类型, 积分, 可用积分, 储蓄金额, 推荐人编号) "
                             "values (?, ?, '金卡', 0, 0, ?, ?)"_s;
    // Customer 00001 holds 150 of stored value and names 00002 as referrer; the stored-value tests
    // derive their balances from this 150.
    db().exec(customer, {u"00001"_s, u"张三"_s, Money::fromYuan(150).toVariant(), u"00002"_s});
    db().exec(customer, {u"00002"_s, u"李四"_s, Money().toVariant(), u""_s});
}

void TestPayment::cleanup()
{
    // Both are dropped here so that the next init builds everything anew.
    m_fx.reset();
    m_dir.reset();
}

void TestPayment::setIni(const QString &section, const QString &key, const QString &value)
{
    m_ini.WriteString(section, key, value);
}

void TestPayment::openBill(const QString &table, const QString &billNo, const QStringList &lines)
{
    // The 开单标识 "mark-<bill number>" is what billNoLongerOnTheTable alters to turn a bill of the
    // same number into a different one.
    db().exec(u"insert into 消费单 (单号, 营业日期, 点菜时间, 台位编号, 人数, 开单服务员, 开单标识) "
              "values (?, '2026-12-16', '12:00:00', ?, 2, '小王', ?)"_s,
              {billNo, table, QString(u"mark-"_s + billNo)});
    for (const QString &line : lines)
        db().exec(u"insert into 消费菜品 (消费单号, 菜品编号, 数量, 价格) values (?, ?, ?, ?)"_s,
                  {billNo, line.section(u' ', 0, 0), line.section(u' ', 1, 1).toDouble(),
                   Money::parse(line.section(u' ', 2, 2))->toVariant()});
    // Occupying the table with the bill number is the state a checkout window finds; the payment
    // is expected to set it back to free with an empty number.
    db().exec(u"update 台位信息 set 状态 = '占用', 单号 = ? where 名称 = ?"_s, {billNo, table});
}

// Loads the bill as the window does on opening and copies its number, token, area and model. Lines
// changed after this call leave the request stale, which is how the changed-lines tests build a
// window that no longer matches the database.
Payment::Request TestPayment::request(const QString &table, Kind kind, const QString &paid)
{
    const CheckoutBill bill = CheckoutBill::load(db(), m_ini, table, QTime(12, 30));
    Payment::Request r;
    r.bill = {bill.billNo, bill.token};
    r.tableName = table;
    r.area = bill.area;
    r.cashier = u"王芳"_s;
    r.time = QTime(12, 30, 15);
    r.kind = kind;
    r.model = bill.model;
    // The paid text is set after the load, on the copied model; tests may still change the rate or
    // rounding-off on r.model afterwards.
    r.model.setPaid(paid);
    return r;
}

// Used by the race rounds: it deletes every row of the listed tables, then reopens B1 on A1, so
// each round starts from the same bill whatever the previous round left.
Payment::Request TestPayment::freshBill(const QStringList &emptied, const QStringList &lines, Kind kind,
                                        const QString &paid)
{
    for (const QString &t : emptied)
        db().exec(u"delete from "_s + t);
    openBill(u"A1"_s, u"B1"_s, lines);
    // A1's table row is not reset here; openBill's update marks it occupied with B1 again.
    return request(u"A1"_s, kind, paid);
}

Payment::MemberPanel TestPayment::member(const QString &number, double referrerPoints)
{
    Payment::MemberPanel m;
    m.number = number;
    m.name = u"张三"_s;
    m.type = u"金卡"_s;
    m.referrerNumber = u"00002"_s;
    m.referrerName = u"李四"_s;
    m.referrerType = u"金卡"_s;
    m.referrerPoints = referrerPoints;
    return m;
}

// Turns each record into one "a|b|c" line, so a result set compares with a QStringList written by
// hand.
QStringList TestPayment::rows(const QString &sql, const QVariantList &values)
{
    QStringList out;
    for (const QSqlRecord &r : db().rows(sql, values)) {
        QStringList fields;
        for (int i = 0; i < r.count(); ++i) {
            const QVariant v = r.value(i);
            // Nulls print as <null>, dates and datetimes as yyyy-MM-dd whatever the driver
            // returns, and booleans as 1 or 0, so expectations hold on either engine.
            if (v.isNull())
                fields << u"<null>"_s;
            else if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
                fields << v.toDate().toString(u"yyyy-MM-dd"_s);
            else if (v.typeId() == QMetaType::Bool)
                fields << (v.toBool() ? u"1"_s : u"0"_s);
            else {
                // Numbers as plain numbers, whether the driver gives a number or a numeric text ("62.0000").
                bool numeric = false;
                // A text counts as a number only if it contains a dot: "62.0000" becomes 62, while
                // a customer number "00001" keeps its leading zeros. Printing uses 10 significant
                // digits, so 9.700000000000001 would also print as 9.7.
                const double d = v.toDouble(&numeric);
                const bool isText = v.typeId() == QMetaType::QString;
                fields << (numeric && (!isText || v.toString().contains(u'.')) ? QString::number(d, 'g', 10)
                                                                               : v.toString());
            }
        }
        out << fields.join(u'|');
    }
    return out;
}

QString TestPayment::stock(const QString &goods)
{
    // One "warehouse|quantity|value" per stock row of the goods, in insertion order, so 一号库 comes
    // before 二号库.
    return rows(u"select 存货库房, 存货数量, 总价值 from 库存表 where 货名 = ? order by ID"_s, {goods}).join(u", "_s);
}

double TestPayment::balance(const QString &number)
{
    // Stored value read back through Money, the same type the seed rows were written with.
    return Money::fromVariant(db().scalar(u"select 储蓄金额 from 顾客信息 where 顾客编号 = ?"_s, {number})).toDouble();
}

// ---- Checks ---------------------------------------------------------------------------------------

void TestPayment::checks_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("paid");
    QTest::addColumn<QString>("roundingOff");
    QTest::addColumn<QString>("blotout"); // "<missing>": no key
    QTest::addColumn<QString>("memberNo");
    QTest::addColumn<QString>("stored"); // the member's balance
    QTest::addColumn<QString>("refusal"); // empty: paid
    QTest::addColumn<int>("focus");
    // Kinds and fields are passed as ints because they go through QTest columns and are cast back
    // in checks.
    const int cash = int(Kind::Cash), card = int(Kind::BankCard), cheque = int(Kind::Cheque),
              stored = int(Kind::StoredValue);
    const int none = int(Payment::Field::None), paidBox = int(Payment::Field::Paid),
              memberBox = int(Payment::Field::MemberNumber), roundingBox = int(Payment::Field::RoundingOff);
    // The payment refusal texts, compared verbatim; noTaken is the card and cheque counterpart of
    // noPaid.
    const QString shortText = u"顾客支付金额不足，不能买单！"_s;
    const QString noPaid = u"请您填写顾客支付金额！"_s;
    const QString noTaken = u"请您填写实收出金额！"_s;
    // The bill is 100.
    QTest::newRow("cash short") << cash << u"90"_s << u"0"_s << u"1"_s << u""_s << u"150"_s << shortText << none;
    // Paid 100 equals the total of 100, so it passes; 99.99 in the next rows falls short by one
    // fen and is refused.
    QTest::newRow("cash exactly") << cash << u"100"_s << u"0"_s << u"1"_s << u""_s << u"150"_s << u""_s << none;
    QTest::newRow("cash over") << cash << u"200"_s << u"0"_s << u"1"_s << u""_s << u"150"_s << u""_s << none;
    QTest::newRow("cash short by a fen") << cash << u"99.99"_s << u"0"_s << u"1"_s << u""_s << u"150"_s << shortText
                                         << none;
    // Empty, blank and non-numeric paid texts give the same refusal, with focus on the paid box.
    QTest::newRow("cash empty") << cash << u""_s << u"0"_s << u"1"_s << u""_s << u"150"_s << noPaid << paidBox;
    QTest::newRow("cash blank") << cash << u"  "_s << u"0"_s << u"1"_s << u""_s << u"150"_s << noPaid << paidBox;
    QTest::newRow("cash not a number") << cash << u"abc"_s << u"0"_s << u"1"_s << u""_s << u"150"_s << noPaid
                                       << paidBox;
    // Rounding-off 1 under a limit of 1: 100 − 1 = 99 equals the paid amount, so it passes; 1.5
    // exceeds the limit and is refused with focus on the rounding-off box.
    QTest::newRow("rounding-off at the limit")
        << cash << u"99"_s << u"1"_s << u"1"_s << u""_s << u"150"_s << u""_s << none;
    QTest::newRow("rounding-off over the limit") << cash << u"99"_s << u"1.5"_s << u"1"_s << u""_s << u"150"_s
                                                 << u"您的抹零范围为1元以里，抹零超出范围，不能买单！"_s << roundingBox;
    // 0.6 is over the 0.5 limit, refused even though the paid 100 covers the whole bill.
    QTest::newRow("limit with decimals") << cash << u"100"_s << u"0.6"_s << u"0.5"_s << u""_s << u"150"_s
                                         << u"您的抹零范围为0.5元以里，抹零超出范围，不能买单！"_s << roundingBox;
    // With the BLOTOUT key gone the limit is 0: no rounding-off passes, and any above 0 is refused
    // with 0 in the message.
    QTest::newRow("no limit, no rounding-off")
        << cash << u"100"_s << u"0"_s << u"<missing>"_s << u""_s << u"150"_s << u""_s << none;
    QTest::newRow("no limit, rounding-off") << cash << u"100"_s << u"0.5"_s << u"<missing>"_s << u""_s << u"150"_s
                                            << u"您的抹零范围为0元以里，抹零超出范围，不能买单！"_s << roundingBox;
    // A limit no amount can be reads as none: the message shows 0, never a wrapped figure.
    QTest::newRow("limit beyond any amount") << cash << u"100"_s << u"0.5"_s << u"1e308"_s << u""_s << u"150"_s
                                             << u"您的抹零范围为0元以里，抹零超出范围，不能买单！"_s << roundingBox;
    // A limit that is not a number with no rounding-off still pays.
    QTest::newRow("limit not a number") << cash << u"100"_s << u"0"_s << u"abc"_s << u""_s << u"150"_s << u""_s << none;
    QTest::newRow("bank card empty") << card << u""_s << u"0"_s << u"1"_s << u""_s << u"150"_s << noTaken << paidBox;
    QTest::newRow("bank card not a number")
        << card << u"x"_s << u"0"_s << u"1"_s << u""_s << u"150"_s << noTaken << paidBox;
    // The paid box of a card or cheque is not compared with the total, nor is the limit.
    QTest::newRow("bank card any amount") << card << u"1"_s << u"1.5"_s << u"1"_s << u""_s << u"150"_s << u""_s << none;
    QTest::newRow("cheque empty") << cheque << u""_s << u"0"_s << u"1"_s << u""_s << u"150"_s << noTaken << paidBox;
    QTest::newRow("cheque") << cheque << u"100"_s << u"0"_s << u"1"_s << u""_s << u"150"_s << u""_s << none;
    // Stored value with a blank member number is refused before any lookup, with focus on the
    // member box.
    QTest::newRow("stored value without member")
        << stored << u""_s << u"0"_s << u"1"_s << u"  "_s << u"150"_s << u"请您输入会员编号！"_s << memberBox;
    QTest::newRow("stored value unknown member")
        << stored << u""_s << u"0"_s << u"1"_s << u"99999"_s << u"150"_s
        << u"不存在拥有此编号的会员！请您确认卡号是否输入正确！"_s << memberBox;
    // A balance of exactly 100 covers the bill of 100; 99.99 does not and is refused without
    // moving the focus.
    QTest::newRow("stored value exactly")
        << stored << u""_s << u"0"_s << u"1"_s << u"00001"_s << u"100"_s << u""_s << none;
    QTest::newRow("stored value short") << stored << u""_s << u"0"_s << u"1"_s << u"00001"_s << u"99.99"_s
                                        << u"您的余额不足，请您先充值在买单！"_s << none;
}

void TestPayment::checks()
{
    QFETCH(int, kind);
    QFETCH(QString, paid);
    QFETCH(QString, roundingOff);
    QFETCH(QString, blotout);
    QFETCH(QString, memberNo);
    QFETCH(QString, stored);
    QFETCH(QString, refusal);
    QFETCH(int, focus);
    // "<missing>" recreates the ini without BLOTOUT, keeping only VIRTUAL so amounts are still
    // shown to two decimals.
    if (blotout == u"<missing>"_s) {
        QFile::remove(m_ini.IniFilePath());
        TIniIo::createEmpty(m_ini.IniFilePath());
        setIni(u"TAVRO"_s, u"VIRTUAL"_s, u"0.00"_s);
    } else
        setIni(u"TAVRO"_s, u"BLOTOUT"_s, blotout);
    // The member's balance is set before the bill is opened, so the stored-value rows test against
    // their own balance.
    db().exec(u"update 顾客信息 set 储蓄金额 = ? where 顾客编号 = '00001'"_s, {Money::parse(stored)->toVariant()});
    // 28 + 72 = 100, the total every row is judged against.
    openBill(u"A1"_s, u"B1"_s, {u"001 1 28"_s, u"003 0.72 72"_s});
    Payment::Request r = request(u"A1"_s, Kind(kind), paid);
    // The rounding-off is set after request so it overrides what the loaded model holds.
    r.model.setRoundingOff(roundingOff);
    if (!memberNo.isEmpty())
        r.member = member(memberNo);
    // Taken before the command, so a refusal can be shown to have written nothing in these four
    // tables.
    const QStringList before
        = TestData::tableSnapshot(db(), {u"消费单"_s, u"消费菜品"_s, u"台位信息"_s, u"顾客信息"_s});

    const Payment::Outcome out = pay(r);

    QCOMPARE(text(out), refusal);
    if (!refusal.isEmpty()) {
        QCOMPARE(int(out.refusal->focus), focus);
        // The box text is selected only when the focus goes to the rounding-off box.
        QCOMPARE(out.refusal->select, focus == int(Payment::Field::RoundingOff));
        QCOMPARE(out.refusal->message.caption, u"提示"_s);
        // Missing member and low balance warn, an unknown member asks, and every other refusal
        // informs.
        const bool warning = refusal == u"请您输入会员编号！"_s || refusal == u"您的余额不足，请您先充值在买单！"_s;
        const bool question = refusal.startsWith(u"不存在"_s);
        QCOMPARE(out.refusal->message.icon,
                 warning        ? Prompter::Icon::Warning
                     : question ? Prompter::Icon::Question
                                : Prompter::Icon::Information);
        QCOMPARE(TestData::tableSnapshot(db(), {u"消费单"_s, u"消费菜品"_s, u"台位信息"_s, u"顾客信息"_s}), before);
    } else {
        // A paid bill frees its table and deletes all its lines; B1 is the only bill here, so no
        // line remains.
        QCOMPARE(count(u"select count(*) from 台位信息 where 名称 = 'A1' and 状态 = '空闲'"_s), 1);
        QCOMPARE(count(u"select count(*) from 消费菜品"_s), 0);
    }
    // The checks that need no database say the same before the command.
    const auto early = Payment::check(m_ini, r);
    // Refusals about the paid box, the member box and the rounding-off limit need no database, so
    // Payment::check gives them too. The unknown-member and balance refusals need a lookup, so
    // check must return nothing for them.
    if (!refusal.isEmpty()
        && (refusal.startsWith(u"请您"_s) || refusal.startsWith(u"顾客"_s) || refusal.startsWith(u"您的抹零"_s)))
        QCOMPARE(early ? early->message.text : QString(), refusal);
    else
        QVERIFY(!early);
}

void TestPayment::memberNumberNoCustomerHas_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("memberNo");
    // A number with a NUL inside, one of 10000 characters and one of 251 characters: none can
    // belong to a customer.
    const QString withNul = u"00"_s + QChar(0) + u"001"_s;
    const QString long10000 = QString(10000, u'9');
    QTest::newRow("cash, NUL inside") << int(Kind::Cash) << withNul;
    QTest::newRow("stored value, NUL inside") << int(Kind::StoredValue) << withNul;
    QTest::newRow("cash, 10000 characters") << int(Kind::Cash) << long10000;
    QTest::newRow("stored value, 10000 characters") << int(Kind::StoredValue) << long10000;
    QTest::newRow("cash, 251 characters") << int(Kind::Cash) << QString(251, u'1');
}

void TestPayment::memberNumberNoCustomerHas()
{
    QFETCH(int, kind);
    QFETCH(QString, memberNo);
    openBill(u"A1"_s, u"B1"_s, {u"001 1 28"_s, u"003 0.72 72"_s});
    // Cash as well as stored value: a member number given with any kind is checked.
    Payment::Request r = request(u"A1"_s, Kind(kind), u"100"_s);
    r.member = member();
    r.member.number = memberNo;
    int statements = 0;
    // Counts each statement the connection sends while paying; zero means the number was refused
    // before reaching the server.
    db().setStatementObserver([&statements](const QString &) { ++statements; });
    const Payment::Outcome out = pay(r);
    db().setStatementObserver({});
    QCOMPARE(text(out), u"不存在拥有此编号的会员！请您确认卡号是否输入正确！"_s);
    QCOMPARE(int(out.refusal->focus), int(Payment::Field::MemberNumber));
    QCOMPARE(statements, 0);
    // The bill is still open, and the connection as good as before.
    QCOMPARE(count(u"select count(*) from 台位信息 where 名称 = 'A1' and 状态 = '占用'"_s), 1);
}

// ---- The bill row ---------------------------------------------------------------------------------

void TestPayment::billRowWritten_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("rate"); // empty: full price
    QTest::addColumn<QString>("roundingOff");
    QTest::addColumn<QString>("memberNo");
    QTest::addColumn<QString>("shift");
    QTest::addColumn<bool>("serviceCharge"); // a fixed charge of 5
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("balance"); // of the stored value after, "-" when none
    // 收银员|当班编号|结帐时间|应付金额|折后金额|抹零金额|代金券|实付金额|是否挂帐|是否刷卡|支票结帐|卡内扣除|客户编号|折扣|服务费|占用时间
    // The bill is 62: 宫保鸡丁 56, 米饭 6.
    QTest::newRow("cash, rate 8.5, rounding-off")
        << int(Kind::Cash) << u"8.5"_s << u"0.7"_s << u""_s << u"3"_s << false
        << u"王芳|3|12:30:15|62|52.7|0.7|0|52|0|0|0|0|<null>|0.85|0|0.25"_s << u"-"_s;
    // 实付金额 is 62, the amount due, not the 100 typed as paid.
    QTest::newRow("cash, full price") << int(Kind::Cash) << u""_s << u"0"_s << u""_s << u""_s << false
                                      << u"王芳|<null>|12:30:15|62|62|0|0|62|0|0|0|0|<null>|1|0|0.25"_s << u"-"_s;
    // The padded member number is stored trimmed in 客户编号; the test also expects out.memberNumber
    // trimmed.
    QTest::newRow("bank card with member") << int(Kind::BankCard) << u""_s << u"0"_s << u" 00001 "_s << u""_s << false
                                           << u"王芳|<null>|12:30:15|62|62|0|0|62|0|1|0|0|00001|1|0|0.25"_s << u"-"_s;
    // 实付金额 is 62 + 5 = 67 with the fixed charge, and 服务费 holds the 5.
    QTest::newRow("cheque with service charge")
        << int(Kind::Cheque) << u""_s << u"0"_s << u""_s << u""_s << true
        << u"王芳|<null>|12:30:15|62|62|0|0|67|0|0|1|0|<null>|1|5|0.25"_s << u"-"_s;
    // Stored value writes 实付金额 0 and 卡内扣除 1, and the balance falls from 150 to 150 − 62 = 88.
    QTest::newRow("stored value") << int(Kind::StoredValue) << u""_s << u"0"_s << u"00001"_s << u""_s << false
                                  << u"王芳|<null>|12:30:15|62|62|0|0|0|0|0|0|1|00001|1|0|0.25"_s << u"88"_s;
}

void TestPayment::billRowWritten()
{
    QFETCH(int, kind);
    QFETCH(QString, rate);
    QFETCH(QString, roundingOff);
    QFETCH(QString, memberNo);
    QFETCH(QString, shift);
    QFETCH(bool, serviceCharge);
    QFETCH(QString, row);
    QFETCH(QString, balance);
    if (serviceCharge) {
        // These three keys together give the fixed service charge of 5 that the column comment
        // describes.
        setIni(u"TAVRO"_s, u"SERVER_F"_s, u"1"_s);
        setIni(u"TAVRO"_s, u"S_FLAG"_s, u"1"_s);
        setIni(u"TAVRO"_s, u"S_VALUE"_s, u"5"_s);
    }
    openBill(u"A1"_s, u"B1"_s, {u"001 2 56"_s, u"002 3 6"_s});
    Payment::Request r = request(u"A1"_s, Kind(kind), u""_s);
    if (!rate.isEmpty()) {
        r.model.selectDiscount(false);
        r.model.setRate(rate);
    }
    r.model.setRoundingOff(roundingOff);
    // The paid box is set after the rate and rounding-off to 100, above every total in these rows.
    r.model.setPaid(u"100"_s);
    r.shift = shift;
    // 当班编号 is written only when the request names a shift; the open shift row is inserted so there
    // is one to name.
    if (!shift.isEmpty())
        openShift(shift);
    if (!memberNo.isEmpty())
        r.member = member(memberNo);

    const Payment::Outcome out = pay(r);

    QCOMPARE(text(out), QString());
    QCOMPARE(
        rows(u"select 收银员, 当班编号, 结帐时间, 应付金额, 折后金额, 抹零金额, 代金券, 实付金额, 是否挂帐, 是否刷卡, "
             "支票结帐, 卡内扣除, 客户编号, 折扣, 服务费, 占用时间 from 消费单 where 单号 = 'B1'"_s),
        QStringList{row});
    if (balance == u"-"_s) {
        QVERIFY(!out.balance);
    } else {
        QVERIFY(out.balance);
        QCOMPARE(out.balance->toDouble(), balance.toDouble());
        QCOMPARE(this->balance(u"00001"_s), balance.toDouble());
    }
    QCOMPARE(out.memberNumber, memberNo.trimmed());
    QCOMPARE(out.memberName, memberNo.isEmpty() ? QString() : u"张三"_s);
    QCOMPARE(out.memberType, memberNo.isEmpty() ? QString() : u"金卡"_s);
    // The drawer opens only when POS/CASHBOX is on, which these rows never set.
    QVERIFY(!out.openDrawer);
}

// The bill was opened at 12:00 on 2026-12-16 (a clock set forward), then the clock was set back
// before it was paid or put on credit: the span stored is 0, never below.
void TestPayment::occupiedTimeNeverNegative_data()
{
    QTest::addColumn<bool>("credit");
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<double>("days");
    const QDate day(2026, 12, 16);
    QTest::newRow("paid an hour before it was opened") << false << QDateTime(day, QTime(11, 0)) << 0.0;
    QTest::newRow("paid the day before") << false << QDateTime(day.addDays(-1), QTime(18, 0)) << 0.0;
    QTest::newRow("credit the day before") << true << QDateTime(day.addDays(-1), QTime(18, 0)) << 0.0;
    // Opened at 12:00 and paid at 18:00: 6 / 24 = 0.25 days.
    QTest::newRow("paid six hours after") << false << QDateTime(day, QTime(18, 0)) << 0.25;
}

void TestPayment::occupiedTimeNeverNegative()
{
    QFETCH(bool, credit);
    QFETCH(QDateTime, at);
    QFETCH(double, days);
    openBill(u"A1"_s, u"B1"_s, {u"001 1 28"_s});
    if (credit) {
        // Credit::charge is called with the same `at` so the credit path gets the same clamp to
        // zero as payment.
        QCOMPARE(text(Credit::charge(db(), m_ini, creditRequest(u"A1"_s), at)), QString());
    } else {
        Payment::Request r = request(u"A1"_s, Kind::Cash, u"100"_s);
        QCOMPARE(text(Payment::pay(db(), m_ini, r, at)), QString());
    }
    // QString::number gives "0" and "0.25", matching how rows() prints the stored number.
    QCOMPARE(rows(u"select 占用时间 from 消费单 where 单号 = 'B1'"_s), QStringList{QString::number(days)});
}

void TestPayment::tableFreedAndLinesDeleted()
{
    // With CASHBOX on, the outcome asks for the drawer to open.
    setIni(u"POS"_s, u"CASHBOX"_s, u"1"_s);
    openBill(u"A1"_s, u"B1"_s, {u"001 2 56"_s, u"002 3 6"_s});
    // A second bill on A3 shows that only the paid bill's table and lines are touched.
    openBill(u"A3"_s, u"B2"_s, {u"001 1 28"_s});
    // A detail row of B1: payment deletes the lines in 消费菜品 but leaves this table, as the last
    // check expects.
    db().exec(u"insert into 消费菜品明细 (消费单号, 菜品编号, 数量, 价格) values ('B1', '001', 2, 56)"_s);

    const Payment::Outcome out = pay(request(u"A1"_s, Kind::Cash, u"62"_s));

    QCOMPARE(text(out), QString());
    QVERIFY(out.openDrawer);
    QCOMPARE(rows(u"select 名称, 状态, 单号 from 台位信息 where 名称 in ('A1', 'A3') order by 名称"_s),
             (QStringList{u"A1|空闲|"_s, u"A3|占用|B2"_s}));
    QCOMPARE(rows(u"select 消费单号 from 消费菜品"_s), QStringList{u"B2"_s});
    QCOMPARE(count(u"select count(*) from 消费菜品明细 where 消费单号 = 'B1'"_s), 1);
}

// ---- Points ---------------------------------------------------------------------------------------

void TestPayment::points_data()
{
    // GRADE/BRIM is the amount per award step and GRADE/STANDARD the points per step, as the
    // worked rows below show.
    QTest::addColumn<QString>("brim"); // "<missing>": no key
    QTest::addColumn<QString>("standard");
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("referrerPoints");
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QStringList>("members"); // 顾客编号|积分|可用积分
    const QString noPoints = u"00001|0|0"_s, referrerNone = u"00002|0|0"_s;
    // The bill is 95.5.
    QTest::newRow("10 / 2") << u"10"_s << u"2"_s << int(Kind::Cash) << 0.0
                            << QStringList{u"2026-12-16|00001|金卡|张三|消费获赠|B1|95.5|18"_s}
                            << QStringList{u"00001|18|18"_s, referrerNone};
    // 95.5 / 200 is no whole step: a record of 0 points is still written, but no balance changes.
    QTest::newRow("quotient 0 still recorded")
        << u"200"_s << u"2"_s << int(Kind::BankCard) << 0.0
        << QStringList{u"2026-12-16|00001|金卡|张三|消费获赠|B1|95.5|0"_s} << QStringList{noPoints, referrerNone};
    // A brim or standard of 0, or no brim key, writes no record at all.
    QTest::newRow("brim 0") << u"0"_s << u"2"_s << int(Kind::Cash) << 0.0 << QStringList{}
                            << QStringList{noPoints, referrerNone};
    QTest::newRow("standard 0") << u"10"_s << u"0"_s << int(Kind::Cash) << 0.0 << QStringList{}
                                << QStringList{noPoints, referrerNone};
    QTest::newRow("brim missing") << u"<missing>"_s << u"2"_s << int(Kind::Cash) << 0.0 << QStringList{}
                                  << QStringList{noPoints, referrerNone};
    // The referrer's award is the panel's 17.6 rounded to 18, with its own record marked 推荐人获赠.
    QTest::newRow("member and referrer") << u"10"_s << u"2"_s << int(Kind::Cash) << 17.6
                                         << QStringList{u"2026-12-16|00001|金卡|张三|消费获赠|B1|95.5|18"_s,
                                                        u"2026-12-16|00002|金卡|李四|推荐人获赠|B1|95.5|18"_s}
                                         << QStringList{u"00001|18|18"_s, u"00002|18|18"_s};
    // Paying by stored value earns the member nothing, but the referrer still gets 9.5 rounded to
    // 10.
    QTest::newRow("stored value: the referrer only")
        << u"10"_s << u"2"_s << int(Kind::StoredValue) << 9.5
        << QStringList{u"2026-12-16|00002|金卡|李四|推荐人获赠|B1|95.5|10"_s}
        << QStringList{noPoints, u"00002|10|10"_s};
    // No member award with brim 0, and the referrer's 0.4 rounds to 0, so nothing is written.
    QTest::newRow("referrer's points rounding to 0")
        << u"0"_s << u"2"_s << int(Kind::Cash) << 0.4 << QStringList{} << QStringList{noPoints, referrerNone};
}

void TestPayment::points()
{
    QFETCH(QString, brim);
    QFETCH(QString, standard);
    QFETCH(int, kind);
    QFETCH(double, referrerPoints);
    QFETCH(QStringList, records);
    QFETCH(QStringList, members);
    if (brim != u"<missing>"_s)
        setIni(u"GRADE"_s, u"BRIM"_s, brim);
    setIni(u"GRADE"_s, u"STANDARD"_s, standard);
    // 28 + 67.5 = 95.5, the bill these rows are computed from.
    openBill(u"A1"_s, u"B1"_s, {u"001 1 28"_s, u"003 0.675 67.5"_s});
    Payment::Request r = request(u"A1"_s, Kind(kind), u"100"_s);
    r.member = member(u"00001"_s, referrerPoints);

    QCOMPARE(text(pay(r)), QString());
    QCOMPARE(
        rows(
            u"select 日期, 顾客编号, 顾客类型, 顾客姓名, 积分来源, 消费单, 对应金额, 获得积分 from 积分记录 order by id"_s),
        records);
    QCOMPARE(rows(u"select 顾客编号, 积分, 可用积分 from 顾客信息 order by 顾客编号"_s), members);
}

// ---- Postings -------------------------------------------------------------------------------------

void TestPayment::postings_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("ranking"); // 菜品编号|日期|所属区域|数量
    QTest::addColumn<QStringList>("sales"); // 销售日期|货品名称|所属区域|类型|销售数量|销售单价|实收金额|当班收银员
    QTest::addColumn<QStringList>("stock"); // goods: warehouse|quantity|value, ...
    // The stock as init leaves it; rows whose dishes post no goods must leave it exactly so.
    const QStringList untouched{u"猪肉: 一号库|10|30, 二号库|10|300"_s, u"餐盒: 一号库|10|0.5"_s,
                                u"米饭: 一号库|10|0.8"_s, u"鸡肉: 一号库|10|20"_s};
    QTest::newRow("no recipe, no stock") << u"003 1 100"_s << QStringList{u"003|2026-12-16|大厅|1"_s} << QStringList{}
                                         << untouched;
    // Three portions of 004: pork 3 × 0.2 = 0.6 at 30 is 18, leaving 9.4 and 30 − 18 = 12; boxes 3
    // at 0.5 is 1.5, leaving 7 and 0.5 − 1.5 = −1. The pork of 二号库 is untouched.
    QTest::newRow("recipe of two goods") << u"004 3 60"_s << QStringList{u"004|2026-12-16|大厅|3"_s}
                                         << QStringList{u"2026-12-16|猪肉|大厅|原料|0.6|30|18|王芳"_s,
                                                        u"2026-12-16|餐盒|大厅|原料|3|0.5|1.5|王芳"_s}
                                         << QStringList{u"猪肉: 一号库|9.4|12, 二号库|10|300"_s, u"餐盒: 一号库|7|-1"_s,
                                                        u"米饭: 一号库|10|0.8"_s, u"鸡肉: 一号库|10|20"_s};
    // 米饭 has no recipe, so two bowls of goods named 米饭 are taken: 2 × 0.8 = 1.6, leaving 8 and 0.8
    // − 1.6 = −0.8.
    QTest::newRow("goods of the dish's own name")
        << u"002 2 4"_s << QStringList{u"002|2026-12-16|大厅|2"_s}
        << QStringList{u"2026-12-16|米饭|大厅|原料|2|0.8|1.6|王芳"_s}
        << QStringList{u"猪肉: 一号库|10|30, 二号库|10|300"_s, u"餐盒: 一号库|10|0.5"_s, u"米饭: 一号库|8|-0.8"_s,
                       u"鸡肉: 一号库|10|20"_s};
    // A recipe not kept is no recipe; there is no goods item of the dish's name.
    QTest::newRow("recipe not kept") << u"001 1 28"_s << QStringList{u"001|2026-12-16|大厅|1"_s} << QStringList{}
                                     << untouched;
}

void TestPayment::postings()
{
    QFETCH(QString, line);
    QFETCH(QStringList, ranking);
    QFETCH(QStringList, sales);
    QFETCH(QStringList, stock);
    openBill(u"A1"_s, u"B1"_s, {line});

    QCOMPARE(text(pay(request(u"A1"_s, Kind::Cash, u"100"_s))), QString());

    QCOMPARE(rows(u"select 菜品编号, 日期, 所属区域, 数量 from 菜品销售排名"_s), ranking);
    QCOMPARE(
        sortedRows(
            u"select 销售日期, 货品名称, 所属区域, 类型, 销售数量, 销售单价, 实收金额, 当班收银员 from 前台销售 order by ID"_s),
        sorted(sales));
    QStringList stockNow;
    for (const QString &goods : {u"猪肉"_s, u"餐盒"_s, u"米饭"_s, u"鸡肉"_s})
        stockNow << goods + u": "_s + this->stock(goods);
    QCOMPARE(stockNow, stock);
    // The hall has a warehouse, so the payment must not turn AUTODEC on.
    QVERIFY(!m_ini.ReadBool(u"TAVRO"_s, u"AUTODEC"_s));
}

void TestPayment::stockByStoredQuantity()
{
    // Half a portion, shown as "1" under a whole-number quantity mask, deducts half.
    setIni(u"TAVRO"_s, u"VIRTUAL"_s, u"0"_s);
    // 0.5 portions each: rice 0.5 × 0.8 = 0.4 off a value of 0.8; pork 0.5 × 0.2 = 0.1 kg at 30 is
    // 3; boxes 0.5 at 0.5 is 0.25.
    openBill(u"A1"_s, u"B1"_s, {u"002 0.5 1"_s, u"004 0.5 10"_s});
    QCOMPARE(text(pay(request(u"A1"_s, Kind::Cash, u"11"_s))), QString());
    QCOMPARE(stock(u"米饭"_s), u"一号库|9.5|0.4"_s);
    QCOMPARE(stock(u"猪肉"_s), u"一号库|9.9|27, 二号库|10|300"_s);
    QCOMPARE(stock(u"餐盒"_s), u"一号库|9.5|0.25"_s);
    QCOMPARE(rows(u"select 菜品编号, 数量 from 菜品销售排名 order by 菜品编号"_s),
             (QStringList{u"002|0.5"_s, u"004|0.5"_s}));
    // Under the "0" mask the unit prices 0.8 and 0.5 are stored as 1, while quantities and amounts
    // keep their decimals.
    QCOMPARE(sortedRows(u"select 货品名称, 销售数量, 销售单价, 实收金额 from 前台销售 order by ID"_s),
             sorted(QStringList{u"米饭|0.5|1|0.4"_s, u"猪肉|0.1|30|3"_s, u"餐盒|0.5|1|0.25"_s}));
}

void TestPayment::repeatedCheckoutsKeepFourDecimals()
{
    // Three checkouts each take 0.1 of pork: as doubles 10 - 0.1 - 0.1 - 0.1 is 9.700000000000001 and
    // 0.1 + 0.1 + 0.1 is 0.30000000000000004.
    for (const QString &bill : {u"B1"_s, u"B2"_s, u"B3"_s}) {
        openBill(u"A1"_s, bill, {u"004 0.5 10"_s});
        QCOMPARE(text(pay(request(u"A1"_s, Kind::Cash, u"10"_s))), QString());
    }
    // Read as a raw double rather than through rows(), which would print 9.7 even for
    // 9.700000000000001.
    const double left
        = db().scalar(u"select 存货数量 from 库存表 where 货名 = '猪肉' and 存货库房 = '一号库'"_s).toDouble();
    QVERIFY2(left == 9.7, qPrintable(QString::number(left, 'g', 17)));
    const double sold = db().scalar(u"select 销售数量 from 前台销售 where 货品名称 = '猪肉'"_s).toDouble();
    QVERIFY2(sold == 0.3, qPrintable(QString::number(sold, 'g', 17)));
}

void TestPayment::repeatedDishPostsAsOneLine()
{
    // Three portions on two lines post what three on one line do (see postings), the rice beside them.
    openBill(u"A1"_s, u"B1"_s, {u"004 1 20"_s, u"002 1 2"_s, u"004 2 40"_s});
    QCOMPARE(text(pay(request(u"A1"_s, Kind::Cash, u"62"_s))), QString());
    QCOMPARE(rows(u"select 菜品编号, 日期, 所属区域, 数量 from 菜品销售排名 order by 菜品编号"_s),
             (QStringList{u"002|2026-12-16|大厅|1"_s, u"004|2026-12-16|大厅|3"_s}));
    QCOMPARE(
        sortedRows(
            u"select 销售日期, 货品名称, 所属区域, 类型, 销售数量, 销售单价, 实收金额, 当班收银员 from 前台销售"_s),
        sorted({u"2026-12-16|猪肉|大厅|原料|0.6|30|18|王芳"_s, u"2026-12-16|餐盒|大厅|原料|3|0.5|1.5|王芳"_s,
                u"2026-12-16|米饭|大厅|原料|1|0.8|0.8|王芳"_s}));
    QCOMPARE(stock(u"猪肉"_s), u"一号库|9.4|12, 二号库|10|300"_s);
    QCOMPARE(stock(u"餐盒"_s), u"一号库|7|-1"_s);
    // Rice: one bowl leaves 9, and 0.8 − 0.8 = 0 value.
    QCOMPARE(stock(u"米饭"_s), u"一号库|9|0"_s);
}

void TestPayment::statementsDoNotGrowWithLines_data()
{
    QTest::addColumn<bool>("credit");
    QTest::newRow("payment") << false;
    QTest::newRow("credit") << true;
}

void TestPayment::statementsDoNotGrowWithLines()
{
    // Each round trip to the server costs the cashier a wait: a bill of forty lines closes in as
    // many statements as a bill of two.
    QFETCH(bool, credit);
    // Points are turned on so the award writes are part of every counted command.
    setIni(u"GRADE"_s, u"BRIM"_s, u"10"_s);
    setIni(u"GRADE"_s, u"STANDARD"_s, u"1"_s);
    const QStringList cycle{u"004 1 20"_s, u"002 1 2"_s, u"003 0.5 50"_s, u"001 2 56"_s};
    QList<qint64> counts;
    int bill = 0;
    // 2, 8 and 40 lines repeat the same four dishes, so only the number of lines differs between
    // the three bills.
    for (int lines : {2, 8, 40}) {
        QStringList on;
        for (int i = 0; i < lines; ++i)
            on << cycle[i % cycle.size()];
        const QString billNo = u"B%1"_s.arg(++bill);
        openBill(u"A1"_s, billNo, on);
        // Only the statements of the command itself are counted, not those of openBill or request.
        const qint64 before = db().statementCount();
        if (credit) {
            QCOMPARE(text(charge(creditRequest(u"A1"_s))), QString());
        } else {
            Payment::Request r = request(u"A1"_s, Kind::Cash, u"9999"_s);
            r.member = member(u"00001"_s, 3);
            QCOMPARE(text(pay(r)), QString());
        }
        counts << db().statementCount() - before;
    }
    // Both larger bills must take exactly as many statements as the bill of two lines.
    QCOMPARE(counts[1], counts[0]);
    QCOMPARE(counts[2], counts[0]);
}

void TestPayment::warmCheckoutRoundTrips_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("lines");
    for (const int lines : {1, 20, 100}) {
        QTest::addRow("cash, member and referrer, %d lines", lines) << int(Kind::Cash) << lines;
        QTest::addRow("stored value, %d lines", lines) << int(Kind::StoredValue) << lines;
    }
}

void TestPayment::warmCheckoutRoundTrips()
{
    // A checkout after the first on a connection: each round trip is a wait at the till, however
    // far the server is, so their number stays small whatever the bill holds.
    QFETCH(int, kind);
    QFETCH(int, lines);
    setIni(u"GRADE"_s, u"BRIM"_s, u"10"_s);
    setIni(u"GRADE"_s, u"STANDARD"_s, u"1"_s);
    openShift(u"3"_s);
    // A balance large enough that stored value never runs short, whatever the bill of up to 100
    // lines costs.
    db().exec(u"update 顾客信息 set 储蓄金额 = 99999"_s);
    const QStringList cycle{u"004 1 20"_s, u"002 1 2"_s, u"003 0.5 50"_s, u"001 2 56"_s};
    QStringList on;
    for (int i = 0; i < lines; ++i)
        on << cycle[i % cycle.size()];
    qint64 trips = 0;
    // trips is overwritten each pass, so only B2's count is kept: B1 warms the connection first.
    for (const QString &billNo : {u"B1"_s, u"B2"_s}) {
        openBill(u"A1"_s, billNo, on);
        Payment::Request r = request(u"A1"_s, Kind(kind), u"99999"_s);
        r.member = member(u"00001"_s, 3);
        r.shift = u"3"_s;
        const qint64 before = db().roundTrips();
        QCOMPARE(text(pay(r)), QString());
        trips = db().roundTrips() - before;
    }
    // At most 16 round trips for the warm checkout, whether the bill has 1, 20 or 100 lines.
    QVERIFY2(trips <= 16, qPrintable(QString::number(trips)));
}

void TestPayment::recipeQuantitiesAtFourDecimals_data()
{
    QTest::addColumn<QString>("perDish"); // 套餐成分.数量 of the one goods of 红酒, as typed
    QTest::addColumn<QString>("cost"); // the goods' cost
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("stock"); // warehouse|quantity|value
    QTest::addColumn<QString>("sale"); // 销售数量|销售单价|实收金额
    // Half of 0.0001 is 0.00005: four decimals, half away from zero, make it 0.0001.
    QTest::newRow("quantity halfway") << u"0.0001"_s << u"2"_s << u"003 0.5 50"_s << u"一号库|9.9999|1.9998"_s
                                      << u"0.0001|2|0.0002"_s;
    // 0.0003 times 0.5 is 0.00015: worth 0.0002.
    QTest::newRow("value halfway") << u"1"_s << u"0.0003"_s << u"003 0.5 50"_s << u"一号库|9.5|0.0001"_s
                                   << u"0.5|0|0.0002"_s;
    // " 0.25 " is read as 0.25: two portions take 0.5, and at 2 each the value falls from 2 to 1.
    QTest::newRow("text around the number")
        << u" 0.25 "_s << u"2"_s << u"003 2 200"_s << u"一号库|9.5|1"_s << u"0.5|2|1"_s;
    // A quantity that is no number takes nothing, and is still a counter sale of nothing.
    QTest::newRow("not a number") << u"半瓶"_s << u"2"_s << u"003 1 100"_s << u"一号库|10|2"_s << u"0|2|0"_s;
}

void TestPayment::recipeQuantitiesAtFourDecimals()
{
    QFETCH(QString, perDish);
    QFETCH(QString, cost);
    QFETCH(QString, line);
    QFETCH(QString, stock);
    QFETCH(QString, sale);
    // 003 has no recipe from init; this adds one goods item, 葡萄酒, whose per-portion quantity is
    // the row's text as typed.
    db().exec(u"insert into 套餐成分 (所属编号, 名称, 数量, 单位, 保存) values ('003', '葡萄酒', ?, '瓶', ?)"_s,
              {perDish, true});
    // The goods starts at quantity 10 with a value equal to `cost`, which is also its unit cost.
    TestData::addStock(db(), u"葡萄酒"_s, u"瓶"_s, cost);
    openBill(u"A1"_s, u"B1"_s, {line});
    QCOMPARE(text(pay(request(u"A1"_s, Kind::Cash, u"200"_s))), QString());
    QCOMPARE(this->stock(u"葡萄酒"_s), stock);
    QCOMPARE(rows(u"select 销售数量, 销售单价, 实收金额 from 前台销售 where 货品名称 = '葡萄酒'"_s), QStringList{sale});
}

void TestPayment::areaWithoutWarehouseSwitchesToAnyWarehouse()
{
    // A2 lies in 包间, which has no warehouse row.
    openBill(u"A2"_s, u"B1"_s, {u"004 1 20"_s});
    QVERIFY(!m_ini.ReadBool(u"TAVRO"_s, u"AUTODEC"_s));
    QCOMPARE(text(pay(request(u"A2"_s, Kind::Cash, u"20"_s))), QString());
    // Taking stock for an area with no warehouse turns AUTODEC on in the ini.
    QVERIFY(m_ini.ReadBool(u"TAVRO"_s, u"AUTODEC"_s));
    // Taken from the first row of the goods, whatever its warehouse.
    QCOMPARE(stock(u"猪肉"_s), u"一号库|9.8|24, 二号库|10|300"_s);
    QCOMPARE(sortedRows(u"select 货品名称, 所属区域 from 前台销售 order by ID"_s),
             sorted(QStringList{u"猪肉|包间"_s, u"餐盒|包间"_s}));

    // From now on the hall takes from any warehouse too.
    db().exec(u"delete from 库存表 where 货名 = '猪肉' and 存货库房 = '一号库'"_s);
    openBill(u"A1"_s, u"B2"_s, {u"004 1 20"_s});
    QCOMPARE(text(pay(request(u"A1"_s, Kind::Cash, u"20"_s))), QString());
    QCOMPARE(stock(u"猪肉"_s), u"二号库|9.8|294"_s);
}

void TestPayment::secondCheckoutAddsToTheSameRows()
{
    openBill(u"A1"_s, u"B1"_s, {u"004 1 20"_s, u"002 1 2"_s});
    openBill(u"A3"_s, u"B2"_s, {u"004 2 40"_s});
    QCOMPARE(text(pay(request(u"A1"_s, Kind::Cash, u"22"_s))), QString());
    Payment::Request second = request(u"A3"_s, Kind::Cash, u"40"_s);
    // The second cashier's name is padded; the posting and the bill row must store it trimmed.
    second.cashier = u" 赵六 "_s;
    QCOMPARE(text(pay(second)), QString());

    QCOMPARE(rows(u"select 菜品编号, 所属区域, 数量 from 菜品销售排名 order by 菜品编号"_s),
             (QStringList{u"002|大厅|1"_s, u"004|大厅|3"_s}));
    // Posting into rows that already exist adds to them: pork 0.2 + 0.4 = 0.6 and 18, and the pork
    // and box rows take the latest cashier. Rice was only on the first bill, so its row keeps the
    // first cashier.
    QCOMPARE(sortedRows(u"select 货品名称, 销售数量, 实收金额, 当班收银员 from 前台销售 order by ID"_s),
             sorted(QStringList{u"猪肉|0.6|18|赵六"_s, u"餐盒|3|1.5|赵六"_s, u"米饭|1|0.8|王芳"_s}));
    QCOMPARE(stock(u"猪肉"_s), u"一号库|9.4|12, 二号库|10|300"_s);
    QCOMPARE(db().scalar(u"select 收银员 from 消费单 where 单号 = 'B2'"_s).toString(), u"赵六"_s);
}

void TestPayment::dishThatLeftTheMenuIsChargedNotPosted()
{
    // 099 is not on the menu: it is still charged 30, so the total is 30 + 2 = 32.
    openBill(u"A1"_s, u"B1"_s, {u"099 1 30"_s, u"002 1 2"_s});
    // Goods named after the code 099 exist, yet must stay untouched: a dish off the menu posts no
    // ranking row and no goods.
    db().exec(u"insert into 库存表 (货名, 货品类型, 存货库房, 存货单位, 存货数量, 进货单价, 总价值) "
              "values ('099', '原料', '一号库', '', 10, 1, 10)"_s);
    const Payment::Request r = request(u"A1"_s, Kind::Cash, u"32"_s);
    QCOMPARE(r.model.figures().fullPrice, Money::fromYuan(32));

    QCOMPARE(text(pay(r)), QString());

    QCOMPARE(rows(u"select 应付金额, 实付金额 from 消费单 where 单号 = 'B1'"_s), QStringList{u"32|32"_s});
    QCOMPARE(count(u"select count(*) from 消费菜品"_s), 0);
    QCOMPARE(rows(u"select 菜品编号 from 菜品销售排名"_s), QStringList{u"002"_s});
    QCOMPARE(rows(u"select 货品名称 from 前台销售"_s), QStringList{u"米饭"_s});
    QCOMPARE(stock(u"099"_s), u"一号库|10|10"_s);
}

void TestPayment::listedLinesMustStillBeTheBills()
{
    openBill(u"A1"_s, u"B1"_s, {u"001 2 56"_s, u"002 3 6"_s});
    // The request is taken before any change below, so it stays the stale window each change is
    // tested against.
    const Payment::Request r = request(u"A1"_s, Kind::StoredValue, u""_s);
    Payment::Request withMember = r;
    withMember.member = member();
    const QString changed = u"该台位的菜品已经改变，请您退出后重新买单！"_s;
    const QStringList tables{u"消费单"_s,   u"消费菜品"_s, u"台位信息"_s,
                             u"顾客信息"_s, u"前台销售"_s, u"菜品销售排名"_s};

    // A line added, a quantity changed, a line returned, two lines merged into one: each is refused.
    const QStringList changes{
        u"insert into 消费菜品 (消费单号, 菜品编号, 数量, 价格) values ('B1', '003', 1, 100)"_s,
        u"update 消费菜品 set 数量 = 4, 价格 = 8 where 菜品编号 = '002'"_s,
        u"update 消费菜品 set 价格 = 7 where 菜品编号 = '002'"_s,
        u"delete from 消费菜品 where 菜品编号 = '002'"_s,
        u"insert into 消费菜品 (消费单号, 菜品编号, 数量, 价格) values ('B1', '001', 0, 0)"_s,
    };
    // Each round restores the original two lines before applying one change, so exactly one
    // difference is tested at a time.
    for (const QString &change : changes) {
        db().exec(u"delete from 消费菜品"_s);
        db().exec(
            u"insert into 消费菜品 (消费单号, 菜品编号, 数量, 价格) values ('B1', '001', 2, 56), ('B1', '002', 3, 6)"_s);
        db().exec(change);
        const QStringList before = TestData::tableSnapshot(db(), tables);
        const Payment::Outcome out = pay(withMember);
        QCOMPARE(text(out), changed);
        QCOMPARE(out.refusal->message.icon, Prompter::Icon::Information);
        QCOMPARE(out.refusal->message.caption, u"提示"_s);
        // Refused before anything was written: the stored value, lines, table and postings are all
        // as before.
        QCOMPARE(TestData::tableSnapshot(db(), tables), before);
    }
    // The same lines in another order are the same bill.
    db().exec(u"delete from 消费菜品"_s);
    db().exec(
        u"insert into 消费菜品 (消费单号, 菜品编号, 数量, 价格) values ('B1', '002', 3, 6), ('B1', '001', 2, 56)"_s);
    // Lines in another order still match, and the member pays 62 out of 150, leaving 88.
    QCOMPARE(text(pay(withMember)), QString());
    QCOMPARE(balance(u"00001"_s), 88.0);
}

void TestPayment::billNoLongerOnTheTable()
{
    const QString changed = u"台位“A1”的状态刚被其他工作站改变，请您刷新后重新选择台位！"_s;
    openBill(u"A1"_s, u"B1"_s, {u"001 1 28"_s});
    const Payment::Request r = request(u"A1"_s, Kind::Cash, u"28"_s);

    // Cancelled and the number given to the next guests' bill, with the same dish.
    db().exec(u"delete from 消费单"_s);
    db().exec(u"update 台位信息 set 状态 = '空闲', 单号 = ''"_s);
    QCOMPARE(text(pay(r)), changed);
    // A new bill of the same number and dish on A1, but with token 'next' instead of the request's
    // 'mark-B1', so it is treated as another bill.
    db().exec(
        u"insert into 消费单 (单号, 营业日期, 点菜时间, 台位编号, 开单标识) values ('B1', '2026-12-16', '13:00:00', 'A1', 'next')"_s);
    db().exec(u"update 台位信息 set 状态 = '占用', 单号 = 'B1' where 名称 = 'A1'"_s);
    QCOMPARE(text(pay(r)), changed);
    QCOMPARE(count(u"select count(*) from 消费单 where 结帐时间 is null"_s), 1);
    // The refusals removed nothing: the line of B1 left by the cancelled bill is still there.
    QCOMPARE(count(u"select count(*) from 消费菜品"_s), 1);

    // Moved to another table.
    db().exec(u"update 消费单 set 开单标识 = 'mark-B1'"_s);
    db().exec(u"update 台位信息 set 状态 = '空闲', 单号 = '' where 名称 = 'A1'"_s);
    db().exec(u"update 台位信息 set 状态 = '占用', 单号 = 'B1' where 名称 = 'A3'"_s);
    QCOMPARE(text(pay(r)), changed);
    QCOMPARE(count(u"select count(*) from 消费单 where 结帐时间 is null"_s), 1);
}

// ---- Failures and races ---------------------------------------------------------------------------

void TestPayment::failureAtAnyStatementLeavesTheBillOpen()
{
    // Points are on and the table is A2, in the area without a warehouse, so the award writes and
    // the AUTODEC switch are among the effects under test.
    setIni(u"GRADE"_s, u"BRIM"_s, u"10"_s);
    setIni(u"GRADE"_s, u"STANDARD"_s, u"1"_s);
    openBill(u"A2"_s, u"B1"_s, {u"004 2 40"_s, u"002 1 2"_s, u"003 0.5 50"_s});
    Payment::Request r = request(u"A2"_s, Kind::StoredValue, u""_s);
    r.member = member(u"00001"_s, 3);
    const QStringList tables{u"消费单"_s,   u"消费菜品"_s, u"台位信息"_s, u"顾客信息"_s,
                             u"积分记录"_s, u"库存表"_s,   u"前台销售"_s, u"菜品销售排名"_s};
    // The action must succeed in the end, and the snapshot lambda gives the rows and the AUTODEC
    // flag that each failed attempt must leave as they were.
    failAtEveryStatement(
        db(), [&] { QCOMPARE(text(pay(r)), QString()); }, [&] { return snapshotWithAutoDec(tables); });
    if (QTest::currentTestFailed())
        return;
    // The bill is 40 + 2 + 50 = 92, so the balance ends at 150 − 92 = 58.
    QCOMPARE(balance(u"00001"_s), 58.0);
    // Three goods rows: pork and boxes from 004 and rice; 003 has no recipe here.
    QCOMPARE(count(u"select count(*) from 前台销售"_s), 3);
    QVERIFY(m_ini.ReadBool(u"TAVRO"_s, u"AUTODEC"_s));
}

void TestPayment::twoPaymentsOfOneBill_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("cash") << int(Kind::Cash);
    QTest::newRow("stored value") << int(Kind::StoredValue);
}

void TestPayment::twoPaymentsOfOneBill()
{
    QFETCH(int, kind);
    setIni(u"GRADE"_s, u"BRIM"_s, u"10"_s);
    setIni(u"GRADE"_s, u"STANDARD"_s, u"1"_s);
    Payment::Request r;
    std::optional<Payment::Outcome> a, b;
    const auto payOn = [&](Database &on) { return Payment::pay(on, m_ini, r, now()); };
    raceAtEveryStatement(
        *m_fx,
        [&] {
            // Balances, points and stock are reset every round so each round's expectations start
            // from the same numbers.
            db().exec(u"update 顾客信息 set 积分 = 0, 可用积分 = 0, 储蓄金额 = 150"_s);
            db().exec(u"update 库存表 set 存货数量 = 10, 总价值 = 0"_s);
            r = freshBill({u"消费单"_s, u"消费菜品"_s, u"积分记录"_s, u"前台销售"_s, u"菜品销售排名"_s},
                          {u"004 2 40"_s, u"002 1 2"_s}, Kind(kind), u"42"_s);
            r.member = member(u"00001"_s, 2);
            a.reset();
            b.reset();
        },
        [&](Database &on) { a = payOn(on); }, [&](Database &on) { b = payOn(on); },
        [&](qint64) {
            QVERIFY(a && b);
            const QStringList told{text(*a), text(*b)};
            QVERIFY2(told.contains(QString())
                         && told.contains(u"台位“A1”的状态刚被其他工作站改变，请您刷新后重新选择台位！"_s),
                     qPrintable(told.join(u" / "_s)));
            // Exactly one of the two payments closed the bill; the other is refused as a table
            // changed by another workstation.
            QCOMPARE(count(u"select count(*) from 消费单 where 结帐时间 = '12:30:15'"_s), 1);
            // Only the winner charged: 150 − 42 = 108 by stored value, and nothing by cash.
            QCOMPARE(balance(u"00001"_s), kind == int(Kind::StoredValue) ? 108.0 : 150.0);
            QCOMPARE(rows(u"select 顾客编号, 积分 from 顾客信息 order by 顾客编号"_s),
                     (QStringList{kind == int(Kind::StoredValue) ? u"00001|0"_s : u"00001|4"_s, u"00002|2"_s}));
            QCOMPARE(count(u"select count(*) from 积分记录"_s), kind == int(Kind::StoredValue) ? 1 : 2);
            QCOMPARE(rows(u"select 菜品编号, 数量 from 菜品销售排名 order by 菜品编号"_s),
                     (QStringList{u"002|1"_s, u"004|2"_s}));
            QCOMPARE(sortedRows(u"select 货品名称, 销售数量 from 前台销售 order by ID"_s),
                     sorted(QStringList{u"猪肉|0.4"_s, u"餐盒|2"_s, u"米饭|1"_s}));
            // Posted once: two portions take 0.4 kg, and 0 − 0.4 × 30 = −12 because the reset
            // zeroed every value.
            QCOMPARE(stock(u"猪肉"_s), u"一号库|9.6|-12, 二号库|10|0"_s);
        });
}

void TestPayment::lineAddedWhilePaying()
{
    Payment::Request r;
    std::optional<Payment::Outcome> paid;
    std::optional<OrderStore::ChangeOutcome> added;
    // The rice dish is looked up once, outside the rounds; addDish receives it with each round's
    // bill.
    const OrderStore::Dish rice = *OrderStore::dishByName(db(), u"米饭"_s);
    raceAtEveryStatement(
        *m_fx,
        [&] {
            r = freshBill(
                {u"消费单"_s, u"消费菜品"_s, u"消费菜品明细"_s, u"加菜退菜零时表"_s, u"前台销售"_s, u"菜品销售排名"_s},
                {u"001 1 28"_s}, Kind::Cash, u"28"_s);
            paid.reset();
            added.reset();
        },
        [&](Database &on) { paid = Payment::pay(on, m_ini, r, now()); },
        [&](Database &on) { added = OrderStore::addDish(on, r.bill, rice, 1, u"0.00"_s); },
        [&](qint64) {
            QVERIFY(paid && added);
            // Either the payment closed the bill first and the addition was refused, or the
            // addition landed first and the payment was refused with the lines unchanged.
            if (!paid->refusal) {
                // Paid first: the addition found the bill closed; nothing was left uncharged.
                QVERIFY(added->refusal);
                QCOMPARE(count(u"select count(*) from 消费菜品"_s), 0);
                QCOMPARE(rows(u"select 应付金额 from 消费单"_s), QStringList{u"28"_s});
            } else {
                QCOMPARE(text(*paid), u"该台位的菜品已经改变，请您退出后重新买单！"_s);
                QVERIFY(!added->refusal);
                QCOMPARE(rows(u"select 菜品编号, 数量 from 消费菜品 order by 菜品编号"_s),
                         (QStringList{u"001|1"_s, u"002|1"_s}));
                QCOMPARE(count(u"select count(*) from 消费单 where 结帐时间 is null"_s), 1);
                QCOMPARE(count(u"select count(*) from 台位信息 where 名称 = 'A1' and 状态 = '占用'"_s), 1);
                QCOMPARE(count(u"select count(*) from 菜品销售排名"_s), 0);
            }
        });
}

void TestPayment::topUpWhilePaying()
{
    Payment::Request r;
    std::optional<Payment::Outcome> paid;
    raceAtEveryStatement(
        *m_fx,
        [&] {
            db().exec(u"update 顾客信息 set 积分 = 0, 可用积分 = 0, 储蓄金额 = 150"_s);
            r = freshBill({u"消费单"_s, u"消费菜品"_s, u"充值表"_s, u"积分记录"_s}, {u"001 2 56"_s, u"002 3 6"_s},
                          Kind::StoredValue, u""_s);
            r.member = member();
            paid.reset();
        },
        [&](Database &on) { paid = Payment::pay(on, m_ini, r, now()); },
        [&](Database &on) {
            StoredValue::TopUp t;
            t.number = u"00001"_s;
            t.name = u"张三"_s;
            t.type = u"金卡"_s;
            t.amount = Money::fromYuan(100);
            t.bonus = Money::fromYuan(10);
            t.day = QDate(2026, 12, 16);
            t.operatorName = u"王芳"_s;
            StoredValue::topUp(on, t);
        },
        [&](qint64) {
            QVERIFY(paid);
            QCOMPARE(text(*paid), QString());
            // 150 − 62 + 100 + 10 = 198 whichever came first: the top-up and the payment never
            // overwrite each other.
            QCOMPARE(balance(u"00001"_s), 198.0);
            // The balance the receipt shows is the one this payment left: with or without the top-up.
            QVERIFY2(paid->balance && (paid->balance->toDouble() == 88.0 || paid->balance->toDouble() == 198.0),
                     qPrintable(QString::number(paid->balance ? paid->balance->toDouble() : -1)));
        });
}

void TestPayment::salesPostedWhilePaying()
{
    Payment::Request r;
    std::optional<Payment::Outcome> paid;
    raceAtEveryStatement(
        *m_fx,
        [&] {
            // Every stock value reset to 0, so the expected values below are just the negated
            // costs.
            db().exec(u"update 库存表 set 存货数量 = 10, 总价值 = 0"_s);
            r = freshBill({u"消费单"_s, u"消费菜品"_s, u"前台销售"_s, u"菜品销售排名"_s}, {u"004 2 40"_s}, Kind::Cash,
                          u"40"_s);
            paid.reset();
        },
        [&](Database &on) { paid = Payment::pay(on, m_ini, r, now()); },
        [&](Database &on) {
            // Another workstation's checkout of the same dish in the same area.
            const std::vector<Payment::SoldLine> lines{{u"004"_s, u"鱼香肉丝"_s, u"份"_s, 1}};
            runCommand(on, [&](Transaction &tx) {
                Payment::postSales(on, m_ini, lines, u"大厅"_s, u"赵六"_s, QDate(2026, 12, 16), u"0.00"_s);
                tx.commit();
            });
        },
        [&](qint64) {
            QVERIFY(paid);
            QCOMPARE(text(*paid), QString());
            // 2 + 1 = 3 in one ranking row, and pork 0.6 kg at 30 = 18, leaving 9.4 and 0 − 18 =
            // −18: neither posting was lost.
            QCOMPARE(rows(u"select 菜品编号, 数量 from 菜品销售排名"_s), QStringList{u"004|3"_s});
            QCOMPARE(sortedRows(u"select 货品名称, 销售数量, 实收金额 from 前台销售 order by 货品名称"_s),
                     sorted(QStringList{u"猪肉|0.6|18"_s, u"餐盒|3|1.5"_s}));
            QCOMPARE(stock(u"猪肉"_s), u"一号库|9.4|-18, 二号库|10|0"_s);
            QCOMPARE(stock(u"餐盒"_s), u"一号库|7|-1.5"_s);
        });
}

void TestPayment::changedSinceTheWindowOpened_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("change"); // what another workstation does after the window opened
    QTest::addColumn<QString>("told");
    const QString changed = u"台位“A1”的状态刚被其他工作站改变，请您刷新后重新选择台位！"_s;
    const QString lines = u"该台位的菜品已经改变，请您退出后重新买单！"_s;
    for (const Kind kind : {Kind::Cash, Kind::StoredValue}) {
        const char *name = kind == Kind::Cash ? "cash" : "stored value";
        QTest::addRow("%s, paid elsewhere", name) << int(kind) << u"pay"_s << changed;
        QTest::addRow("%s, a quantity changed", name) << int(kind) << u"quantity"_s << lines;
        QTest::addRow("%s, a line returned", name) << int(kind) << u"return"_s << lines;
        QTest::addRow("%s, table freed", name) << int(kind) << u"free"_s << changed;
    }
}

void TestPayment::changedSinceTheWindowOpened()
{
    // The checks of what the window shows ride in the conditions of the writes: a bill changed on
    // another workstation since the window opened refuses at the write, and everything the payment
    // wrote before it (the stored value taken) goes back.
    QFETCH(int, kind);
    QFETCH(QString, change);
    QFETCH(QString, told);
    setIni(u"GRADE"_s, u"BRIM"_s, u"10"_s);
    setIni(u"GRADE"_s, u"STANDARD"_s, u"1"_s);
    openBill(u"A1"_s, u"B1"_s, {u"004 2 40"_s, u"002 1 2"_s});
    Payment::Request r = request(u"A1"_s, Kind(kind), u"42"_s);
    r.member = member(u"00001"_s, 2);

    // A second connection from the fixture plays the other workstation; it is closed before this
    // connection pays.
    const std::unique_ptr<Database> other = m_fx->openAnother();
    if (change == u"pay"_s)
        QCOMPARE(text(Payment::pay(*other, m_ini, r, now())), QString());
    else if (change == u"quantity"_s)
        other->exec(u"update 消费菜品 set 数量 = 3, 价格 = 60 where 菜品编号 = '004'"_s);
    else if (change == u"return"_s)
        other->exec(u"delete from 消费菜品 where 菜品编号 = '002'"_s);
    else
        other->exec(u"update 台位信息 set 状态 = '空闲', 单号 = '' where 名称 = 'A1'"_s);
    other->close();

    const QStringList tables{u"消费单"_s,   u"消费菜品"_s, u"台位信息"_s, u"顾客信息"_s,
                             u"积分记录"_s, u"库存表"_s,   u"前台销售"_s, u"菜品销售排名"_s};
    const QStringList before = TestData::tableSnapshot(db(), tables);
    // The refusal comes at a write, and the snapshot shows that any stored value taken before it
    // was rolled back.
    QCOMPARE(text(pay(r)), told);
    QCOMPARE(TestData::tableSnapshot(db(), tables), before);
}

// ---- Credit ---------------------------------------------------------------------------------------

Credit::Request TestPayment::creditRequest(const QString &table, const QString &customerNo)
{
    // A credit request is the cash request's load with no paid text, so the charge sees the same
    // bill, token and model.
    const Payment::Request p = request(table, Kind::Cash, u""_s);
    Credit::Request r;
    r.bill = p.bill;
    r.tableName = p.tableName;
    r.area = p.area;
    r.cashier = p.cashier;
    // A time distinct from the payment's 12:30:15, so the credit rows show which command wrote
    // 结帐时间.
    r.time = QTime(12, 31, 5);
    r.customerNo = customerNo;
    r.model = p.model;
    return r;
}

void TestPayment::creditRowsWritten_data()
{
    QTest::addColumn<QString>("rate"); // empty: full price
    QTest::addColumn<QString>("roundingOff");
    QTest::addColumn<QString>("shift");
    QTest::addColumn<bool>("serviceCharge"); // a fixed charge of 5
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("bill");
    QTest::addColumn<QString>("credit");
    // 客户编号|结帐时间|应付金额|折后金额|抹零金额|代金券|实付金额|收银员|折扣|服务费|占用时间|当班编号|是否挂帐|是否刷卡|支票结帐|卡内扣除
    QTest::newRow("full price") << u""_s << u"0"_s << u""_s << false << QStringList{u"001 2 56"_s, u"002 3 6"_s}
                                << u"00001|12:31:05|62|62|0|0|0|王芳|1|0|0.25|<null>|1|0|0|0"_s
                                << u"B1|00001|2026-12-16|62"_s;
    QTest::newRow("rate 8.5, shift open")
        << u"8.5"_s << u"0"_s << u"3"_s << false << QStringList{u"001 2 56"_s, u"002 3 6"_s}
        << u"00001|12:31:05|62|52.7|0|0|0|王芳|0.85|0|0.25|3|1|0|0|0"_s << u"B1|00001|2026-12-16|52.7"_s;
    // The rounding-off lowers the amount shown and charged, and is not written itself.
    QTest::newRow("rounding-off 0.5 on 80.5")
        << u""_s << u"0.5"_s << u""_s << false << QStringList{u"001 1 28"_s, u"003 0.525 52.5"_s}
        << u"00001|12:31:05|80.5|80|0|0|0|王芳|1|0|0.25|<null>|1|0|0|0"_s << u"B1|00001|2026-12-16|80"_s;
    // The debt includes the charge: 62 + 5 = 67, with 5 in 服务费.
    QTest::newRow("service charge") << u""_s << u"0"_s << u""_s << true << QStringList{u"001 2 56"_s, u"002 3 6"_s}
                                    << u"00001|12:31:05|62|62|0|0|0|王芳|1|5|0.25|<null>|1|0|0|0"_s
                                    << u"B1|00001|2026-12-16|67"_s;
}

void TestPayment::creditRowsWritten()
{
    QFETCH(QString, rate);
    QFETCH(QString, roundingOff);
    QFETCH(QString, shift);
    QFETCH(bool, serviceCharge);
    QFETCH(QStringList, lines);
    QFETCH(QString, bill);
    QFETCH(QString, credit);
    if (serviceCharge) {
        setIni(u"TAVRO"_s, u"SERVER_F"_s, u"1"_s);
        setIni(u"TAVRO"_s, u"S_FLAG"_s, u"1"_s);
        setIni(u"TAVRO"_s, u"S_VALUE"_s, u"5"_s);
    }
    // A phone number is set so the outcome's customerPhone can be checked below.
    db().exec(u"update 顾客信息 set 性别 = '男', 联系电话 = '13900000001' where 顾客编号 = '00001'"_s);
    openBill(u"A1"_s, u"B1"_s, lines);
    openBill(u"A3"_s, u"B2"_s, {u"001 1 28"_s});
    // The padded number must be trimmed in both the bill row and the debt row.
    Credit::Request r = creditRequest(u"A1"_s, u" 00001 "_s);
    if (!rate.isEmpty()) {
        r.model.selectDiscount(false);
        r.model.setRate(rate);
    }
    r.model.setRoundingOff(roundingOff);
    r.shift = shift;
    if (!shift.isEmpty())
        openShift(shift);

    const Credit::Outcome out = charge(r);

    QCOMPARE(text(out), QString());
    QCOMPARE(rows(u"select 客户编号, 结帐时间, 应付金额, 折后金额, 抹零金额, 代金券, 实付金额, 收银员, 折扣, 服务费, "
                  u"占用时间, "
                  "当班编号, 是否挂帐, 是否刷卡, 支票结帐, 卡内扣除 from 消费单 where 单号 = 'B1'"_s),
             QStringList{bill});
    QCOMPARE(creditRows(), QStringList{credit});
    // The day is a date on both engines, never a text of the locale.
    const QVariant day = db().scalar(u"select 挂帐日期 from 挂帐信息"_s);
    QCOMPARE(day.toDate(), QDate(2026, 12, 16));
    // The day also matches a QDate parameter, so it is stored as a date rather than locale text.
    QCOMPARE(count(u"select count(*) from 挂帐信息 where 挂帐日期 = ?"_s, {QDate(2026, 12, 16)}), 1);
    QCOMPARE(rows(u"select 名称, 状态, 单号 from 台位信息 where 名称 in ('A1', 'A3') order by 名称"_s),
             (QStringList{u"A1|空闲|"_s, u"A3|占用|B2"_s}));
    QCOMPARE(rows(u"select 消费单号 from 消费菜品"_s), QStringList{u"B2"_s});
    QCOMPARE(QStringList({out.customerNo, out.customerName, out.customerType, out.customerPhone}),
             (QStringList{u"00001"_s, u"张三"_s, u"金卡"_s, u"13900000001"_s}));
}

void TestPayment::creditAwardsNoPointsAndTouchesNoStoredValue()
{
    // Points and the cash drawer are turned on, yet a charge to an account must award nothing and
    // touch no balance.
    setIni(u"GRADE"_s, u"BRIM"_s, u"1"_s);
    setIni(u"GRADE"_s, u"STANDARD"_s, u"1"_s);
    setIni(u"POS"_s, u"CASHBOX"_s, u"1"_s);
    openBill(u"A1"_s, u"B1"_s, {u"001 2 56"_s, u"002 3 6"_s});
    const QStringList customers = rows(u"select * from 顾客信息 order by 顾客编号"_s);

    QCOMPARE(text(charge(creditRequest(u"A1"_s))), QString());

    // Every column of both customers compares equal, so neither points nor stored value moved.
    QCOMPARE(rows(u"select * from 顾客信息 order by 顾客编号"_s), customers);
    QCOMPARE(count(u"select count(*) from 积分记录"_s), 0);
    QCOMPARE(count(u"select count(*) from 充值表"_s), 0);
}

void TestPayment::creditPostsTheSales()
{
    // A2 is in the private room: 3 × 20 = 60 and 2 × 2 = 4, with rice 2 × 0.8 = 1.6.
    openBill(u"A2"_s, u"B1"_s, {u"004 3 60"_s, u"002 2 4"_s});
    QCOMPARE(text(charge(creditRequest(u"A2"_s))), QString());
    QCOMPARE(rows(u"select 菜品编号, 日期, 所属区域, 数量 from 菜品销售排名 order by 菜品编号"_s),
             (QStringList{u"002|2026-12-16|包间|2"_s, u"004|2026-12-16|包间|3"_s}));
    QCOMPARE(sortedRows(u"select 货品名称, 所属区域, 销售数量, 实收金额, 当班收银员 from 前台销售"_s),
             sorted(QStringList{u"猪肉|包间|0.6|18|王芳"_s, u"餐盒|包间|3|1.5|王芳"_s, u"米饭|包间|2|1.6|王芳"_s}));
    QCOMPARE(stock(u"猪肉"_s), u"一号库|9.4|12, 二号库|10|300"_s);
    // The private room has no warehouse: from now on every area takes from any.
    QVERIFY(m_ini.ReadBool(u"TAVRO"_s, u"AUTODEC"_s));
}

void TestPayment::creditRefusals()
{
    const QString changed = u"台位“A1”的状态刚被其他工作站改变，请您刷新后重新选择台位！"_s;
    const QStringList tables{u"消费单"_s,   u"消费菜品"_s, u"台位信息"_s,
                             u"挂帐信息"_s, u"前台销售"_s, u"菜品销售排名"_s};
    openBill(u"A1"_s, u"B1"_s, {u"001 2 56"_s});
    const Credit::Request r = creditRequest(u"A1"_s);
    QStringList before = TestData::tableSnapshot(db(), tables);

    // The customer removed since the list was read.
    const Credit::Outcome gone = charge(creditRequest(u"A1"_s, u"00009"_s));
    QCOMPARE(text(gone), u"该顾客的信息刚被其他工作站删除，请您重新选择挂帐顾客！"_s);
    QCOMPARE(gone.refusal->icon, Prompter::Icon::Warning);
    QCOMPARE(TestData::tableSnapshot(db(), tables), before);

    // A line added since the window opened.
    db().exec(u"insert into 消费菜品 (消费单号, 菜品编号, 数量, 价格) values ('B1', '002', 1, 2)"_s);
    before = TestData::tableSnapshot(db(), tables);
    QCOMPARE(text(charge(r)), u"该台位的菜品已经改变，请您退出后重新买单！"_s);
    QCOMPARE(TestData::tableSnapshot(db(), tables), before);

    // The bill moved to another table.
    db().exec(u"delete from 消费菜品 where 菜品编号 = '002'"_s);
    db().exec(u"update 台位信息 set 状态 = '空闲', 单号 = '' where 名称 = 'A1'"_s);
    db().exec(u"update 台位信息 set 状态 = '占用', 单号 = 'B1' where 名称 = 'A3'"_s);
    before = TestData::tableSnapshot(db(), tables);
    QCOMPARE(text(charge(r)), changed);
    QCOMPARE(TestData::tableSnapshot(db(), tables), before);
}

void TestPayment::creditKeepsOneRowPerBill()
{
    // A debt row for B1 already exists; the second insert for the same bill number must throw, so
    // the table allows one row per bill.
    db().exec(
        u"insert into 挂帐信息 (消费单号, 顾客编号, 挂帐日期, 挂帐金额) values ('B1', '00001', '2026-12-16', 62)"_s);
    QVERIFY_THROWS_EXCEPTION(
        DbError,
        db().exec(
            u"insert into 挂帐信息 (消费单号, 顾客编号, 挂帐日期, 挂帐金额) values ('B1', '00002', '2026-12-16', 62)"_s));
    // A bill number that has a debt already is never charged a second time: nothing is written.
    openBill(u"A1"_s, u"B1"_s, {u"001 2 56"_s});
    const QStringList tables{u"消费单"_s, u"消费菜品"_s, u"台位信息"_s, u"挂帐信息"_s};
    const QStringList before = TestData::tableSnapshot(db(), tables);
    // The charge throws DbError rather than returning a refusal, and the snapshot shows it was
    // rolled back entirely.
    QVERIFY_THROWS_EXCEPTION(DbError, charge(creditRequest(u"A1"_s)));
    QCOMPARE(TestData::tableSnapshot(db(), tables), before);
}

void TestPayment::customerLists()
{
    // A name with '_' and a phone with '%' check that typed text is matched literally, not as LIKE
    // wildcards.
    db().exec(
        u"insert into 顾客信息 (顾客编号, 顾客名, 类型, 性别, 联系电话) values ('00010', '王_五', '普通', '男', '1391%')"_s);
    auto names = [&](const Credit::Query &q) {
        QStringList out;
        for (const QSqlRecord &r : db().rows(q.sql, q.values))
            out << r.value(u"顾客名"_s).toString();
        return out;
    };
    // The number is trimmed before the lookup.
    QCOMPARE(names(Credit::customers(u" 00002 "_s)), QStringList{u"李四"_s});
    QCOMPARE(names(Credit::customers(u"99999"_s)), QStringList{});
    // A number no customer can have lists nobody, and is never sent.
    for (const QString &typed : {QString(u"000"_s + QChar(0) + u"02"_s), QString(10000, u'9')}) {
        const Credit::Query q = Credit::customers(typed);
        QVERIFY(!q.values.contains(typed.trimmed()));
        QCOMPARE(names(q), QStringList{});
    }
    // An empty number lists every customer, in the order shown.
    QCOMPARE(names(Credit::customers(u""_s)), (QStringList{u"王_五"_s, u"李四"_s, u"张三"_s}));
    QStringList all = names(Credit::customersMatching(u"  "_s));
    all.sort();
    QCOMPARE(all, sorted({u"王_五"_s, u"李四"_s, u"张三"_s}));
    // Each of the five columns is searched; typed wildcards match themselves.
    QCOMPARE(names(Credit::customersMatching(u"_"_s)), QStringList{u"王_五"_s});
    QCOMPARE(names(Credit::customersMatching(u"%"_s)), QStringList{u"王_五"_s});
    QCOMPARE(names(Credit::customersMatching(u"男"_s)), QStringList{u"王_五"_s});
    // "0001" matches 00001 and 00010 as part of the number, but not 00002.
    QCOMPARE(sorted(names(Credit::customersMatching(u"0001"_s))), sorted({u"张三"_s, u"王_五"_s}));
    QCOMPARE(names(Credit::customersMatching(u"普通"_s)), QStringList{u"王_五"_s});
    QCOMPARE(names(Credit::customersMatching(u"李"_s)), QStringList{u"李四"_s});
    QCOMPARE(names(Credit::customersMatching(u"nobody"_s)), QStringList{});
}

void TestPayment::failureAtAnyStatementLeavesTheBillUncredited()
{
    openBill(u"A2"_s, u"B1"_s, {u"004 2 40"_s, u"002 1 2"_s, u"003 0.5 50"_s});
    const Credit::Request r = creditRequest(u"A2"_s);
    const QStringList tables{u"消费单"_s,   u"消费菜品"_s, u"台位信息"_s, u"顾客信息"_s,
                             u"挂帐信息"_s, u"库存表"_s,   u"前台销售"_s, u"菜品销售排名"_s};
    // Mirrors the payment failure test: each failed attempt must leave the rows and the AUTODEC
    // flag as they were.
    failAtEveryStatement(
        db(), [&] { QCOMPARE(text(charge(r)), QString()); }, [&] { return snapshotWithAutoDec(tables); });
    if (QTest::currentTestFailed())
        return;
    // The debt is the whole bill: 40 + 2 + 50 = 92.
    QCOMPARE(creditRows(), QStringList{u"B1|00001|2026-12-16|92"_s});
    QCOMPARE(count(u"select count(*) from 前台销售"_s), 3);
    QVERIFY(m_ini.ReadBool(u"TAVRO"_s, u"AUTODEC"_s));
}

void TestPayment::twoCreditsOfOneBill()
{
    Credit::Request r;
    std::optional<Credit::Outcome> a, b;
    raceAtEveryStatement(
        *m_fx,
        [&] {
            db().exec(u"update 库存表 set 存货数量 = 10, 总价值 = 0"_s);
            freshBill({u"消费单"_s, u"消费菜品"_s, u"挂帐信息"_s, u"前台销售"_s, u"菜品销售排名"_s},
                      {u"004 2 40"_s, u"002 1 2"_s}, Kind::Cash, u""_s);
            r = creditRequest(u"A1"_s);
            a.reset();
            b.reset();
        },
        [&](Database &on) { a = Credit::charge(on, m_ini, r, now()); },
        [&](Database &on) {
            // The second workstation charges the same bill to 00002, so the debt row shows which
            // side won.
            Credit::Request other = r;
            other.customerNo = u"00002"_s;
            b = Credit::charge(on, m_ini, other, now());
        },
        [&](qint64) {
            QVERIFY(a && b);
            const QStringList told{text(*a), text(*b)};
            QVERIFY2(told.contains(QString())
                         && told.contains(u"台位“A1”的状态刚被其他工作站改变，请您刷新后重新选择台位！"_s),
                     qPrintable(told.join(u" / "_s)));
            // If a went through, 00001 owns the debt; otherwise b's customer 00002 does.
            const QString customer = text(*a).isEmpty() ? u"00001"_s : u"00002"_s;
            QCOMPARE(creditRows(), QStringList{u"B1|"_s + customer + u"|2026-12-16|42"_s});
            QCOMPARE(rows(u"select 客户编号, 是否挂帐 from 消费单"_s), QStringList{customer + u"|1"_s});
            QCOMPARE(rows(u"select 菜品编号, 数量 from 菜品销售排名 order by 菜品编号"_s),
                     (QStringList{u"002|1"_s, u"004|2"_s}));
            QCOMPARE(stock(u"猪肉"_s), u"一号库|9.6|-12, 二号库|10|0"_s);
        });
}

void TestPayment::creditAndPaymentOfOneBill()
{
    Payment::Request p;
    Credit::Request r;
    std::optional<Payment::Outcome> paid;
    std::optional<Credit::Outcome> credited;
    raceAtEveryStatement(
        *m_fx,
        [&] {
            p = freshBill({u"消费单"_s, u"消费菜品"_s, u"挂帐信息"_s, u"前台销售"_s, u"菜品销售排名"_s},
                          {u"001 1 28"_s}, Kind::Cash, u"28"_s);
            r = creditRequest(u"A1"_s);
            paid.reset();
            credited.reset();
        },
        [&](Database &on) { credited = Credit::charge(on, m_ini, r, now()); },
        [&](Database &on) { paid = Payment::pay(on, m_ini, p, now()); },
        [&](qint64) {
            QVERIFY(paid && credited);
            // Exactly one of the payment and the charge goes through; the other is refused.
            QVERIFY2(text(*paid).isEmpty() != text(*credited).isEmpty(),
                     qPrintable(text(*paid) + u" / "_s + text(*credited)));
            QCOMPARE(count(u"select count(*) from 挂帐信息"_s), text(*credited).isEmpty() ? 1 : 0);
            // A charge writes 实付 0 with 是否挂帐 1; a payment writes 28 with 0.
            QCOMPARE(rows(u"select 实付金额, 是否挂帐 from 消费单"_s),
                     QStringList{text(*credited).isEmpty() ? u"0|1"_s : u"28|0"_s});
            // Sales are posted once, by whichever side won.
            QCOMPARE(rows(u"select 菜品编号, 数量 from 菜品销售排名"_s), QStringList{u"001|1"_s});
        });
}

void TestPayment::lineAddedWhileCrediting()
{
    Credit::Request r;
    std::optional<Credit::Outcome> credited;
    std::optional<OrderStore::ChangeOutcome> added;
    const OrderStore::Dish rice = *OrderStore::dishByName(db(), u"米饭"_s);
    raceAtEveryStatement(
        *m_fx,
        [&] {
            freshBill({u"消费单"_s, u"消费菜品"_s, u"消费菜品明细"_s, u"加菜退菜零时表"_s, u"挂帐信息"_s, u"前台销售"_s,
                       u"菜品销售排名"_s},
                      {u"001 1 28"_s}, Kind::Cash, u""_s);
            r = creditRequest(u"A1"_s);
            credited.reset();
            added.reset();
        },
        [&](Database &on) { credited = Credit::charge(on, m_ini, r, now()); },
        [&](Database &on) { added = OrderStore::addDish(on, r.bill, rice, 1, u"0.00"_s); },
        [&](qint64) {
            QVERIFY(credited && added);
            if (!credited->refusal) {
                // Charged first: the addition found the bill closed; nothing was left uncharged.
                QVERIFY(added->refusal);
                QCOMPARE(count(u"select count(*) from 消费菜品"_s), 0);
                QCOMPARE(creditRows(), QStringList{u"B1|00001|2026-12-16|28"_s});
            } else {
                QCOMPARE(text(*credited), u"该台位的菜品已经改变，请您退出后重新买单！"_s);
                QVERIFY(!added->refusal);
                QCOMPARE(count(u"select count(*) from 挂帐信息"_s), 0);
                QCOMPARE(count(u"select count(*) from 消费单 where 结帐时间 is null"_s), 1);
                QCOMPARE(count(u"select count(*) from 台位信息 where 名称 = 'A1' and 状态 = '占用'"_s), 1);
                QCOMPARE(count(u"select count(*) from 菜品销售排名"_s), 0);
            }
        });
}

void TestPayment::customerRemovedWhileCrediting()
{
    Credit::Request r;
    std::optional<Credit::Outcome> credited;
    std::optional<CustomerStore::DeleteResult> removed;
    ScriptedPrompter prompter;
    const FakeClock clock;
    raceAtEveryStatement(
        *m_fx,
        [&] {
            // Customer 00003 is recreated every round with no history, so a removal that runs
            // first can delete it.
            db().exec(u"delete from 顾客信息 where 顾客编号 = '00003'"_s);
            db().exec(u"insert into 顾客信息 (顾客编号, 顾客名, 类型) values ('00003', '王五', '金卡')"_s);
            freshBill({u"消费单"_s, u"消费菜品"_s, u"挂帐信息"_s, u"前台销售"_s, u"菜品销售排名"_s}, {u"001 1 28"_s},
                      Kind::Cash, u""_s);
            r = creditRequest(u"A1"_s, u"00003"_s);
            credited.reset();
            removed.reset();
        },
        [&](Database &on) { credited = Credit::charge(on, m_ini, r, now()); },
        [&](Database &on) {
            // The removal needs a TBast built with a scripted prompter and a fixed clock.
            TBast bast(on, prompter, clock);
            removed = CustomerStore(on, bast).remove(u"00003"_s);
        },
        [&](qint64) {
            QVERIFY(credited && removed);
            // Never a debt of a customer who is gone.
            if (!credited->refusal) {
                // When the charge won, the customer now has a debt, so the removal reports
                // HasHistory and the row stays.
                QCOMPARE(int(*removed), int(CustomerStore::DeleteResult::HasHistory));
                QCOMPARE(count(u"select count(*) from 顾客信息 where 顾客编号 = '00003'"_s), 1);
                QCOMPARE(creditRows(), QStringList{u"B1|00003|2026-12-16|28"_s});
            } else {
                QCOMPARE(text(*credited), u"该顾客的信息刚被其他工作站删除，请您重新选择挂帐顾客！"_s);
                // When the removal won, the charge is refused, no debt is written and the table
                // stays occupied.
                QCOMPARE(int(*removed), int(CustomerStore::DeleteResult::Deleted));
                QCOMPARE(count(u"select count(*) from 挂帐信息"_s), 0);
                QCOMPARE(count(u"select count(*) from 台位信息 where 名称 = 'A1' and 状态 = '占用'"_s), 1);
            }
        });
}

LUNET_DB_CORE_TEST_MAIN(TestPayment)
#include "tst_payment.moc"
