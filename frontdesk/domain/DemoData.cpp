#include "DemoData.h"

#include "AttendanceRules.h"
#include "Bast.h"
#include "BillStore.h"
#include "CheckoutBill.h"
#include "CheckoutSettings.h"
#include "Clock.h"
#include "ClockIn.h"
#include "CommonTexts.h"
#include "Credit.h"
#include "CreditSettlement.h"
#include "Database.h"
#include "DatabaseBackup.h"
#include "Errors.h"
#include "Expenses.h"
#include "HomeFolder.h"
#include "IniIo.h"
#include "Members.h"
#include "Money.h"
#include "MoneyMask.h"
#include "Operators.h"
#include "OrderStore.h"
#include "Payment.h"
#include "PointsRule.h"
#include "PurchaseStore.h"
#include "SchemaUpgrade.h"
#include "Secrets.h"
#include "SettingsKeys.h"
#include "StoredValue.h"
#include "Transaction.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>

#include <vector>

using namespace Qt::StringLiterals;
namespace Tavro = Settings::Tavro;
namespace Pos = Settings::Pos;
namespace Info = Settings::Info;
namespace Skin = Settings::Skin;
namespace Grade = Settings::Grade;
namespace SetCard = Settings::SetCard;

namespace DemoData {

const char *const OperatorName = "管理员";
const char *const OperatorPassword = "8888";
const char *const CashierName = "收银员";
const char *const CashierPassword = "6666";
const char *const ClockInPassword = "1234";

namespace {

struct Area {
    QString name;
    QString prefix; // table names are the prefix and a two-digit number
    int tables;
    int seats;
};

struct Dish {
    QString name;
    QString shortCode; // pinyin initials, as the dish editor would make them
    double price;
    double cost;
    QString unit;
    QString big;
    QString small; // empty: none
};

// Goods in stock, and what a dish takes of them at checkout.
struct Goods {
    QString name;
    QString type; // 货品类型
    QString unit;
    double quantity;
    double cost;
};

struct RecipePart {
    QString dish;
    QString goods;
    double quantity; // per portion, in the goods' unit
};

struct Employee {
    QString name;
    QString sex;
    QString duty;
    QString phone;
    QDate started;
    int wage;
};

const QString Drinks = u"酒水"_s;

struct CustomerType {
    QString name;
    double rate; // 折率: 10 is no discount
    int fromPoints, toPoints;
};

struct Member {
    QString name;
    QString sex;
    QString type;
    QString phone;
    QDate birthday;
    double balance;
    int points, usedPoints;
    int referrer; // index of the referring member, -1 for none
};

// The day three days after `day` in `year` (a leap year, so that 29 February exists).
QDate inThreeDays(const QDate &day, int year)
{
    const QDate soon = day.addDays(3);
    return QDate(year, soon.month(), soon.day());
}

// Numbers as TBast::NextNumber makes them for an empty table. Not NextNumber itself: it answers a
// failed look-up with a message and the first number, which inside one transaction would only
// surface later as a duplicate key.
QString keyNumber(std::size_t index, int width)
{
    return paddedNext(QString::number(index), width);
}

void insert(Database &db, const QString &table, const QStringList &columns, const QVariantList &values)
{
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << u"?"_s;
    db.exec(u"insert into "_s + table + u" ("_s + columns.join(u", "_s) + u") values ("_s + marks.join(u", "_s) + u')',
            values);
}

void writeSettings(const QString &path);

// ---- The weeks before the demo day ---------------------------------------------------------------

// The history's clock: each command sees the moment the cashier acts.
class HistoryClock : public Clock {
public:
    QDateTime now() const override { return m_at; }
    void set(const QDateTime &at) { m_at = at; }

private:
    QDateTime m_at;
};

// Nobody answers while the history is written. Inside the one transaction the commands throw rather
// than ask; should one ask all the same, the demo is given up rather than carried on half made.
class NobodyPrompter : public Prompter {
public:
    Button ask(const Message &message) override { throw AppError(u"demo history: "_s + message.text); }
};

[[noreturn]] void refused(const QString &what, const Prompter::Message &message)
{
    throw AppError(u"demo history, "_s + what + u": "_s + message.text);
}

const QString Workstation = u"stand-alone"_s;
const QString MoneyMask = u"0.00"_s;

struct Restocked {
    QString name, type, unit;
    double quantity; // what the row holds on the demo day
    Money cost;
};

// Four weeks of a restaurant's days, written by the front desk's, the customers' and the warehouse's
// own commands as the windows call them, with the clock set to each moment: bills ordered, some dishes
// added or returned, paid in every way or charged to a customer's account, credits settled a week or
// more later, expenses, top-ups and the evening restocking of what the kitchen used. The same seed
// gives the same weeks on every run.
class History {
public:
    History(Database &db, TDBObject dialect, const QString &iniPath, std::vector<Restocked> stock)
        : m_db(db), m_bast(db, m_prompter, m_clock), m_ini(iniPath), m_stock(std::move(stock)), m_random(20261101)
    {
        m_bast.setDBObject(dialect);
        m_dishes = OrderStore::allDishes(db);
        m_reasons = OrderStore::reasons(db);
    }

    void run(const QDate &first, int days)
    {
        for (int i = 0; i < days; ++i) {
            const QDate day = first.addDays(i);
            const bool busy = day.dayOfWeek() >= 5;
            const int bills = (busy ? 17 : 11) + int(roll(busy ? 9 : 7));
            std::vector<QTime> opened;
            for (int b = 0; b < bills; ++b)
                opened.push_back(roll(100) < 40 ? QTime(11, 0).addSecs(int(roll(150 * 60)))
                                                : QTime(17, 0).addSecs(int(roll(210 * 60))));
            std::sort(opened.begin(), opened.end());
            expenses(day);
            for (const QTime &t : opened)
                bill(QDateTime(day, t));
            settleCredits(day);
            topUps(day, i);
            if (i % 3 == 2 || i == days - 1)
                restock(day);
        }
    }

private:
    unsigned roll(unsigned below) { return below == 0 ? 0 : unsigned(m_random() % below); }
    template <typename T> const T &pick(const std::vector<T> &from) { return from[roll(unsigned(from.size()))]; }

    const OrderStore::Dish &dish(const QString &name) const
    {
        const auto it
            = std::find_if(m_dishes.begin(), m_dishes.end(), [&](const OrderStore::Dish &d) { return d.name == name; });
        if (it == m_dishes.end())
            throw AppError(u"demo history: no dish "_s + name);
        return *it;
    }
    std::vector<QString> dishesOf(const QString &category) const
    {
        std::vector<QString> out;
        for (const OrderStore::Dish &d : m_dishes)
            if (d.category == category)
                out.push_back(d.name);
        return out;
    }

    // What a table of `guests` orders.
    OrderStore::OrderList order(int guests, bool room)
    {
        OrderStore::OrderList list;
        const auto some = [&](const QString &category, int count) {
            const std::vector<QString> names = dishesOf(category);
            for (int n = 0; n < count; ++n)
                list.add(dish(pick(names)), 1);
        };
        some(u"凉菜"_s, guests >= 4 ? 1 + int(roll(2)) : int(roll(2)));
        some(u"热菜"_s, std::min(6, 1 + guests / 2 + int(roll(2))));
        if (roll(100) < 60)
            list.add(dish(u"米饭"_s), guests);
        else
            some(u"主食"_s, 1);
        if (roll(100) < 50)
            some(u"汤类"_s, 1);
        if (roll(100) < 45)
            list.add(dish(roll(2) ? u"青岛啤酒"_s : u"雪花啤酒"_s), 2 + int(roll(5)));
        if (roll(100) < 30)
            list.add(dish(u"可口可乐"_s), std::max(1, guests / 2));
        if (room && roll(100) < 35)
            list.add(dish(u"红星二锅头"_s), 1 + int(roll(2)));
        if (roll(100) < 12)
            list.add(dish(u"鲜榨橙汁"_s), 1);
        return list;
    }

    void bill(const QDateTime &openedAt)
    {
        static const QStringList prefixes = {u"A"_s, u"C"_s, u"B"_s};
        static const int tables[] = {10, 6, 4};
        static const std::vector<std::vector<QString>> waiters
            = {{u"王芳"_s, u"刘洋"_s, u"陈静"_s}, {u"陈静"_s, u"李娜"_s}, {u"李娜"_s, u"张伟"_s, u"王芳"_s}};
        const unsigned r = roll(100);
        const int area = r < 50 ? 0 : r < 75 ? 1 : 2;
        const QString table
            = prefixes[area] + QString::number(1 + roll(unsigned(tables[area]))).rightJustified(2, u'0');
        const int guests = area == 0 ? 1 + int(roll(4)) : area == 1 ? 1 + int(roll(2)) : 4 + int(roll(7));

        m_clock.set(openedAt);
        const BillStore::OpenOutcome opened = BillStore::openBill(m_db, m_bast, table);
        if (opened.refusal)
            refused(table, *opened.refusal);
        const BillStore::BillRef ref = opened.bill();
        OrderStore::OrderHeader header{opened.billNo,
                                       table,
                                       opened.area,
                                       QString::number(guests),
                                       pick(waiters[std::size_t(area)]),
                                       Workstation,
                                       openedAt.time().toString(u"hh:mm:ss"_s),
                                       openedAt.date(),
                                       opened.token};
        const OrderStore::OrderList list = order(guests, area == 2);
        const OrderStore::OrderOutcome ordered = OrderStore::placeOrder(m_db, header, list.lines());
        if (ordered.refusal)
            refused(opened.billNo, *ordered.refusal);

        // Now and then a round of beer more, or a dish sent back with its reason.
        const QDateTime later = openedAt.addSecs(20 * 60);
        bool changed = false;
        if (roll(100) < 8) {
            m_clock.set(later);
            const OrderStore::ChangeOutcome added = OrderStore::addDish(m_db, ref, dish(u"青岛啤酒"_s), 2, MoneyMask);
            if (added.refusal)
                refused(opened.billNo, *added.refusal);
            changed = true;
        }
        if (roll(100) < 9) {
            const QList<OrderStore::BillLine> lines = OrderStore::billLines(m_db, opened.billNo);
            const OrderStore::BillLine &line = lines[qsizetype(roll(unsigned(lines.size())))];
            const double quantity = line.quantity >= 2 ? 1 : line.quantity;
            if (lines.size() > 1 || line.quantity >= 2) {
                OrderStore::ReturnRequest request{ref,
                                                  line,
                                                  quantity,
                                                  m_reasons[qsizetype(roll(unsigned(m_reasons.size())))],
                                                  later.addSecs(5 * 60),
                                                  MoneyMask};
                const OrderStore::ChangeOutcome returned = OrderStore::returnDish(m_db, request);
                if (returned.refusal)
                    refused(opened.billNo, *returned.refusal);
                changed = true;
            }
        }
        if (changed)
            OrderStore::clearScratch(m_db, ref);

        QDateTime paidAt = openedAt.addSecs((45 + int(roll(60))) * 60);
        if (paidAt.date() != openedAt.date())
            paidAt = QDateTime(openedAt.date(), QTime(23, 55));
        checkout(table, area == 2, paidAt);
    }

    void checkout(const QString &table, bool room, const QDateTime &at)
    {
        m_clock.set(at);
        const CheckoutBill bill = CheckoutBill::load(m_db, m_ini, table, at.time());
        CheckoutModel model = bill.model;
        // The service charge is offered on every bill; the cashier takes it in the private rooms only.
        if (!room)
            model.setServiceCharged(false);

        // A member on about one bill in five, as long as the history leaves their points to spare.
        std::optional<Members::Member> member;
        const unsigned who = roll(100);
        if (who < 22) {
            static const QStringList numbers = {u"00001"_s, u"00001"_s, u"00001"_s, u"00002"_s, u"00002"_s,
                                                u"00002"_s, u"00003"_s, u"00004"_s, u"00004"_s};
            member = Members::find(m_db, numbers[qsizetype(roll(unsigned(numbers.size())))]);
            if (!member)
                throw AppError(u"demo history: a member is missing"_s);
            const std::int64_t gained = member->points - m_targetPoints.value(member->number);
            if (gained + Members::pointsFor(model.figures().fullPrice, 10, 1)
                > m_targetPoints.value(member->number) / 2)
                member.reset();
        }
        if (member) {
            model.setReferrerShown(!member->referrerNumber.isEmpty());
            model.applyMemberRate(member->rate);
        } else if (roll(100) < 9) {
            model.setVouchersUsed(true);
            const Money allowed = model.figures().allowed;
            if (allowed >= Money::fromYuan(20))
                model.setVoucherAmount(allowed >= Money::fromYuan(80) ? u"50"_s : u"20"_s);
            else
                model.setVouchersUsed(false);
        } else if (roll(100) < 10) {
            model.selectDiscount(false);
            if (room && roll(2))
                model.setRate(u"8.8"_s);
        }

        const QString cashier = roll(100) < 85 ? QString::fromUtf8(CashierName) : QString::fromUtf8(OperatorName);
        const Money due = model.figures().total;
        // 王建国's and 刘晓梅's firms run accounts; a member with money stored pays from it now and then.
        if (member && member->number != u"00003"_s && member->number != u"00004"_s && roll(100) < 25) {
            Credit::Request request{
                {bill.billNo, bill.token}, table, bill.area, cashier, at.time(), QString(), member->number, model};
            const Credit::Outcome charged = Credit::charge(m_db, m_ini, request, at);
            if (charged.refusal)
                refused(bill.billNo, *charged.refusal);
            m_credits.push_back({bill.billNo.trimmed(), at.date(), m_creditsTaken++ % 3 == 0});
            return;
        }
        Payment::Kind kind = Payment::Kind::Cash;
        const unsigned how = roll(100);
        if (member && member->balance >= due && how < 45)
            kind = Payment::Kind::StoredValue;
        else if (how >= 55 && how < 88)
            kind = Payment::Kind::BankCard;
        else if (how >= 88 && how < 94)
            kind = Payment::Kind::Cheque;

        // The odd cents and jiao go: rounding-off within the cashier's one yuan.
        if (kind == Payment::Kind::Cash || kind == Payment::Kind::BankCard) {
            const std::int64_t odd = model.figures().discounted.units() % Money::Scale;
            if (odd > 0)
                model.setRoundingOff(Money::fromUnits(odd).format(MoneyMask));
        }
        const Money total = model.figures().total;
        Money paid = total;
        if (kind == Payment::Kind::Cash && roll(100) < 70) {
            const std::int64_t step = Money::fromYuan(roll(2) ? 50 : 10).units();
            paid = Money::fromUnits((total.units() + step - 1) / step * step);
        }
        model.setPaid(paid.format(MoneyMask));

        Payment::Request request;
        request.bill = {bill.billNo, bill.token};
        request.tableName = table;
        request.area = bill.area;
        request.cashier = cashier;
        request.time = at.time();
        request.kind = kind;
        if (member) {
            request.member = {member->number,
                              member->name,
                              member->type,
                              member->referrerNumber,
                              member->referrerName,
                              member->referrerType,
                              double(model.figures().referrerPoints)};
        }
        request.model = model;
        const Payment::Outcome outcome = Payment::pay(m_db, m_ini, request, at);
        if (outcome.refusal)
            refused(bill.billNo, outcome.refusal->message);
    }

    // Two in three credits are settled a week or more after the meal; the others are still owed.
    void settleCredits(const QDate &day)
    {
        const QDateTime at(day, QTime(15, 10));
        m_clock.set(at);
        for (auto it = m_credits.begin(); it != m_credits.end();) {
            if (it->day.daysTo(day) < 7 || it->owedStill) {
                ++it;
                continue;
            }
            const QVariant id = m_db.scalar(u"select ID from 挂帐信息 where 消费单号 = ?"_s, {it->bill});
            const CreditSettlement::Outcome settled
                = CreditSettlement::settle(m_db, {id.toLongLong(), at.time(), PointsRule{10, 1}});
            if (settled.refusal)
                refused(it->bill, *settled.refusal);
            it = m_credits.erase(it);
        }
    }

    void expenses(const QDate &day)
    {
        static const QStringList fromFinance = {u"买菜"_s, u"买菜"_s, u"水电费"_s, u"燃气费"_s, u"买菜"_s};
        static const QStringList fromDrawer = {u"找零备用"_s, u"买调料"_s, u"快递费"_s, u"买冰块"_s};
        const auto book = [&](bool drawer, const QString &what, int yuan, const QString &taker, const QTime &time) {
            m_clock.set(QDateTime(day, time));
            Expenses::Entry entry{Expenses::proposedNumber(m_bast),
                                  drawer,
                                  QString::fromUtf8(CashierName),
                                  QString::number(yuan),
                                  what,
                                  day,
                                  taker,
                                  Workstation};
            const Expenses::Outcome booked = Expenses::book(m_db, m_bast, entry);
            if (booked.refusal)
                refused(what, booked.refusal->message);
        };
        if (roll(100) < 70) {
            const QString what = fromFinance[qsizetype(roll(unsigned(fromFinance.size())))];
            book(false, what, what == u"买菜"_s ? 200 + int(roll(60)) * 10 : 150 + int(roll(30)) * 10, u"赵磊"_s,
                 QTime(9, 40));
        }
        if (roll(100) < 50)
            book(true, fromDrawer[qsizetype(roll(unsigned(fromDrawer.size())))], 20 + int(roll(14)) * 10, u"周强"_s,
                 QTime(16, 30));
    }

    void topUps(const QDate &day, int index)
    {
        struct Planned {
            int index;
            QString number;
            int amount, bonus, points;
        };
        static const std::vector<Planned> planned = {
            {2, u"00001"_s, 1000, 100, 50},
            {9, u"00002"_s, 300, 20, 0},
            {14, u"00003"_s, 200, 0, 10},
            {20, u"00001"_s, 500, 50, 20},
        };
        for (const Planned &p : planned) {
            if (p.index != index)
                continue;
            const auto member = Members::find(m_db, p.number);
            if (!member)
                throw AppError(u"demo history: a member is missing"_s);
            m_clock.set(QDateTime(day, QTime(19, 20)));
            StoredValue::TopUp t{member->number,           member->name, member->type, Money::fromYuan(p.amount),
                                 Money::fromYuan(p.bonus), p.points,     day,          QString::fromUtf8(CashierName)};
            if (StoredValue::topUp(m_db, t) != StoredValue::Outcome::Done)
                throw AppError(u"demo history: a member is missing"_s);
        }
    }

    // In the evening the manager buys back what the kitchen and the bar used since the last purchase,
    // at the usual price, so the stock ends where the demo day finds it. The fish merchant is paid half
    // at delivery and the rest at the next delivery.
    void restock(const QDate &day)
    {
        m_clock.set(QDateTime(day, QTime(21, 30)));
        PurchaseStore purchases(m_db);
        for (const qint64 owing : m_owing) {
            const QVariant balance = m_db.scalar(u"select 赊欠金额 from 物品入库 where ID = ?"_s, {owing});
            const auto refusal = purchases.payBalance(
                {owing, Money::fromVariant(balance).format(MoneyMask), day, QString::fromUtf8(OperatorName), 0});
            if (refusal)
                refused(u"paying a purchase"_s, refusal->message);
        }
        m_owing.clear();
        for (const Restocked &g : m_stock) {
            const double held
                = m_db.scalar(u"select 存货数量 from 库存表 where 货名 = ? and 存货单位 = ? and 存货库房 = ?"_s,
                              {g.name, g.unit, u"主库房"_s})
                      .toDouble();
            const Money used = Money::fromDouble(g.quantity - held).value_or(Money());
            if (used <= Money())
                continue;
            const Money amount = g.cost.times(used.toDouble());
            const bool fish = g.type == u"水产"_s;
            PurchaseStore::Draft draft{
                g.name,
                g.type,
                u"主库房"_s,
                g.unit,
                g.type == Drinks ? QString::fromUtf8(OperatorName) : u"赵磊"_s,
                used.format(u"0.####"_s),
                g.cost.format(MoneyMask),
                amount.format(MoneyMask),
                (fish ? Money::fromUnits(amount.rounded(0).units() / 2) : amount).format(MoneyMask),
                day,
                0};
            const PurchaseStore::BuyResult bought = purchases.buy(draft);
            if (bought.refusal)
                refused(g.name, bought.refusal->message);
            if (fish)
                m_owing.push_back(bought.bought.purchaseId);
        }
    }

public:
    // The members' points as the demo day shows them, so that the history never spends more of them
    // than the day before it could have held.
    QHash<QString, std::int64_t> m_targetPoints;

private:
    struct OpenCredit {
        QString bill;
        QDate day;
        bool owedStill; // every third credit is never settled
    };

    Database &m_db;
    HistoryClock m_clock;
    NobodyPrompter m_prompter;
    TBast m_bast;
    TIniIo m_ini;
    std::vector<Restocked> m_stock;
    std::mt19937 m_random;
    QList<OrderStore::Dish> m_dishes;
    QStringList m_reasons;
    std::vector<OpenCredit> m_credits;
    int m_creditsTaken = 0;
    std::vector<qint64> m_owing;
};

} // namespace

void fill(Database &db, TBast &bast, const QDate &demoDay)
{
    // The board shows the areas as tabs in this order.
    const std::vector<Area> areas = {
        {u"大厅"_s, u"A"_s, 10, 4},
        {u"雅座"_s, u"C"_s, 6, 2},
        {u"包间"_s, u"B"_s, 4, 10},
    };
    // The ordering window lists the big categories in this order.
    const QStringList bigCategories = {u"凉菜"_s, u"热菜"_s, u"主食"_s, u"汤类"_s, Drinks};
    const QStringList smallCategories
        = {u"川菜"_s, u"粤菜"_s, u"京菜"_s, u"家常菜"_s, u"海鲜"_s, u"面点"_s, u"啤酒"_s, u"白酒"_s, u"饮料"_s};
    const QStringList units = {u"份"_s, u"盘"_s, u"碗"_s, u"瓶"_s, u"例"_s, u"条"_s, u"只"_s, u"听"_s};
    const std::vector<Dish> dishes = {
        {u"拍黄瓜"_s, u"PHG"_s, 12, 3, u"盘"_s, u"凉菜"_s, u"家常菜"_s},
        {u"夫妻肺片"_s, u"FQFP"_s, 28, 12, u"盘"_s, u"凉菜"_s, u"川菜"_s},
        {u"凉拌木耳"_s, u"LBME"_s, 16, 5, u"盘"_s, u"凉菜"_s, u"家常菜"_s},
        {u"皮蛋豆腐"_s, u"PDDF"_s, 14, 4.5, u"盘"_s, u"凉菜"_s, u"家常菜"_s},
        {u"口水鸡"_s, u"KSJ"_s, 32, 14, u"盘"_s, u"凉菜"_s, u"川菜"_s},
        {u"宫保鸡丁"_s, u"GBJD"_s, 38, 15, u"盘"_s, u"热菜"_s, u"川菜"_s},
        {u"鱼香肉丝"_s, u"YXRS"_s, 32, 12, u"盘"_s, u"热菜"_s, u"川菜"_s},
        {u"麻婆豆腐"_s, u"MPDF"_s, 22, 6, u"盘"_s, u"热菜"_s, u"川菜"_s},
        {u"回锅肉"_s, u"HGR"_s, 36, 15, u"盘"_s, u"热菜"_s, u"川菜"_s},
        {u"水煮鱼"_s, u"SZY"_s, 68, 28, u"份"_s, u"热菜"_s, u"川菜"_s},
        {u"糖醋里脊"_s, u"TCLJ"_s, 38, 15.5, u"盘"_s, u"热菜"_s, u"家常菜"_s},
        {u"西红柿炒鸡蛋"_s, u"XHSCJD"_s, 18, 5, u"盘"_s, u"热菜"_s, u"家常菜"_s},
        {u"地三鲜"_s, u"DSX"_s, 22, 6, u"盘"_s, u"热菜"_s, u"家常菜"_s},
        {u"干锅花菜"_s, u"GGHC"_s, 26, 8, u"盘"_s, u"热菜"_s, u"家常菜"_s},
        {u"蚝油生菜"_s, u"HYSC"_s, 18, 4, u"盘"_s, u"热菜"_s, u"粤菜"_s},
        {u"白灼虾"_s, u"BZX"_s, 78, 35, u"份"_s, u"热菜"_s, u"海鲜"_s},
        {u"清蒸鲈鱼"_s, u"QZLY"_s, 88, 40, u"条"_s, u"热菜"_s, u"海鲜"_s},
        {u"北京烤鸭"_s, u"BJKY"_s, 168, 70, u"只"_s, u"热菜"_s, u"京菜"_s},
        {u"米饭"_s, u"MF"_s, 2, 0.5, u"碗"_s, u"主食"_s, u""_s},
        {u"扬州炒饭"_s, u"YZCF"_s, 18, 5, u"份"_s, u"主食"_s, u""_s},
        {u"猪肉水饺"_s, u"ZRSJ"_s, 22, 7, u"份"_s, u"主食"_s, u"面点"_s},
        {u"葱油饼"_s, u"CYB"_s, 10, 2.5, u"份"_s, u"主食"_s, u"面点"_s},
        {u"担担面"_s, u"DDM"_s, 16, 4, u"碗"_s, u"主食"_s, u"面点"_s},
        {u"西红柿蛋汤"_s, u"XHSDT"_s, 15, 3, u"例"_s, u"汤类"_s, u"家常菜"_s},
        {u"酸辣汤"_s, u"SLT"_s, 18, 4, u"例"_s, u"汤类"_s, u"川菜"_s},
        {u"老鸭汤"_s, u"LYT"_s, 48, 20, u"例"_s, u"汤类"_s, u""_s},
        {u"青岛啤酒"_s, u"QDPJ"_s, 10, 4.2, u"瓶"_s, Drinks, u"啤酒"_s},
        {u"雪花啤酒"_s, u"XHPJ"_s, 8, 3.1, u"瓶"_s, Drinks, u"啤酒"_s},
        {u"红星二锅头"_s, u"HXEGT"_s, 25, 12, u"瓶"_s, Drinks, u"白酒"_s},
        {u"可口可乐"_s, u"KKKL"_s, 5, 1.8, u"听"_s, Drinks, u"饮料"_s},
        {u"鲜榨橙汁"_s, u"XZCZ"_s, 28, 8, u"份"_s, Drinks, u"饮料"_s},
    };
    // Stock of the one warehouse every dining area takes from. Drinks are sold as they are stocked
    // (same name and unit); the cooked dishes below take their goods through their recipes.
    const QString warehouse = u"主库房"_s;
    const std::vector<Goods> goods = {
        {u"鸡胸肉"_s, u"肉类"_s, u"公斤"_s, 20, 24},   {u"花生米"_s, u"干货"_s, u"公斤"_s, 10, 16},
        {u"猪里脊"_s, u"肉类"_s, u"公斤"_s, 15, 32},   {u"大米"_s, u"粮油"_s, u"公斤"_s, 50, 5.5},
        {u"鸡蛋"_s, u"蛋类"_s, u"个"_s, 300, 0.8},     {u"鲈鱼"_s, u"水产"_s, u"条"_s, 12, 30},
        {u"青岛啤酒"_s, u"酒水"_s, u"瓶"_s, 120, 4.2}, {u"雪花啤酒"_s, u"酒水"_s, u"瓶"_s, 120, 3.1},
        {u"可口可乐"_s, u"酒水"_s, u"听"_s, 96, 1.8},
    };
    const std::vector<RecipePart> recipes = {
        {u"宫保鸡丁"_s, u"鸡胸肉"_s, 0.25}, {u"宫保鸡丁"_s, u"花生米"_s, 0.05}, {u"糖醋里脊"_s, u"猪里脊"_s, 0.3},
        {u"扬州炒饭"_s, u"大米"_s, 0.2},    {u"扬州炒饭"_s, u"鸡蛋"_s, 1},      {u"米饭"_s, u"大米"_s, 0.1},
        {u"西红柿炒鸡蛋"_s, u"鸡蛋"_s, 3},  {u"清蒸鲈鱼"_s, u"鲈鱼"_s, 1},
    };
    // Duties offered besides the three fixed ones (服务员, 领班, 大堂经理).
    const QStringList duties = {u"厨师"_s, u"收银员"_s, u"传菜员"_s};
    const std::vector<Employee> employees = {
        {u"张伟"_s, u"男"_s, u"大堂经理"_s, u"13801234567"_s, QDate(2019, 3, 1), 6500},
        {u"李娜"_s, u"女"_s, u"领班"_s, u"13912345678"_s, QDate(2020, 5, 18), 5200},
        {u"王芳"_s, u"女"_s, u"服务员"_s, u"13698765432"_s, QDate(2022, 7, 1), 4000},
        {u"刘洋"_s, u"男"_s, u"服务员"_s, u"13577778888"_s, QDate(2023, 2, 20), 4000},
        {u"陈静"_s, u"女"_s, u"服务员"_s, u"13766669999"_s, QDate(2023, 9, 10), 3800},
        {u"赵磊"_s, u"男"_s, u"厨师"_s, u"13855556666"_s, QDate(2018, 11, 5), 7000},
        {u"孙丽"_s, u"女"_s, u"收银员"_s, u"13633334444"_s, QDate(2021, 4, 12), 4500},
        {u"周强"_s, u"男"_s, u"传菜员"_s, u"13522221111"_s, QDate(2024, 1, 8), 3600},
    };

    // Members are found by the types' names; the rate applies at checkout.
    const std::vector<CustomerType> customerTypes = {
        {u"普通会员"_s, 10, 0, 499},
        {u"银卡会员"_s, 9.5, 500, 1999},
        {u"金卡会员"_s, 8.8, 2000, 99999},
    };
    const std::vector<Member> members = {
        {u"王建国"_s, u"男"_s, u"金卡会员"_s, u"13901112222"_s, QDate(1975, 8, 12), 1580, 2650, 300, -1},
        {u"刘晓梅"_s, u"女"_s, u"银卡会员"_s, u"13702223333"_s, QDate(1988, 3, 5), 420.5, 860, 100, 0},
        // Born three days from the day the demo is made: the birthday reminder has someone to show.
        {u"陈思远"_s, u"男"_s, u"普通会员"_s, u"13603334444"_s, inThreeDays(demoDay, 1992), 200, 120, 0, 0},
        // Points past the ordinary grade: due for an upgrade.
        {u"杨丽华"_s, u"女"_s, u"普通会员"_s, u"13504445555"_s, QDate(), 0, 620, 0, -1},
    };

    // The hashes are slow on purpose; make them before the write lock is taken.
    const QString operatorHash = Secrets::hashPassword(QString::fromUtf8(OperatorPassword));
    QStringList clockInHashes;
    for (std::size_t i = 0; i < employees.size(); ++i)
        clockInHashes << Secrets::hashPassword(QString::fromUtf8(ClockInPassword));

    Transaction tx(db);

    for (const Area &a : areas) {
        insert(db, u"台位区域设置"_s, {u"区域名"_s}, {a.name});
        for (int n = 1; n <= a.tables; ++n)
            insert(db, u"台位信息"_s,
                   {u"名称"_s, u"座位数"_s, u"位置"_s, u"状态"_s, u"单号"_s, u"最低消费"_s, u"类型"_s, u"id"_s},
                   {QString(a.prefix + QString::number(n).rightJustified(2, u'0')), a.seats, a.name, TableStates::Free,
                    u""_s, QVariant(false), u""_s, 0});
    }

    for (const QString &c : bigCategories)
        insert(db, u"菜品大类"_s, {u"类型"_s}, {c});
    for (const QString &c : smallCategories)
        insert(db, u"菜品小类"_s, {u"小类"_s}, {c});
    for (const QString &u : units)
        insert(db, u"菜品单位"_s, {u"单位"_s}, {u});

    for (std::size_t i = 0; i < dishes.size(); ++i) {
        const Dish &d = dishes[i];
        insert(db, u"菜品"_s,
               {u"菜品编号"_s, u"菜品全名"_s, u"菜品简称"_s, u"单价"_s, u"单位"_s, u"大类"_s, u"小类"_s, u"成本"_s,
                u"不打折"_s, u"套餐"_s},
               {keyNumber(i, 6), d.name, d.shortCode, Money::fromDouble(d.price).value().toVariant(), d.unit, d.big,
                d.small, Money::fromDouble(d.cost).value().toVariant(),
                // Drinks are sold at the list price whatever discount the bill gets.
                QVariant(d.big == Drinks), QVariant(false)});
    }

    insert(db, u"库房"_s, {u"库房名"_s}, {warehouse});
    for (const Area &a : areas)
        insert(db, u"区域与库房"_s, {u"区域"_s, u"库房"_s}, {a.name, warehouse});
    QStringList goodsUnits, goodsTypes;
    for (const Goods &g : goods) {
        if (!goodsUnits.contains(g.unit))
            goodsUnits << g.unit;
        if (!goodsTypes.contains(g.type))
            goodsTypes << g.type;
    }
    for (const QString &u : goodsUnits)
        insert(db, u"存货单位"_s, {u"单位"_s}, {u});
    for (const QString &t : goodsTypes)
        insert(db, u"物品类型"_s, {u"物品类型"_s}, {t});
    // Stocked before the history began; its restocking brings every row back to these figures.
    const QDate stocked = demoDay.addDays(-HistoryDays - 1);
    for (const Goods &g : goods)
        insert(db, u"库存表"_s,
               {u"货名"_s, u"货品类型"_s, u"存货库房"_s, u"存货单位"_s, u"存货数量"_s, u"进货单价"_s, u"总价值"_s,
                u"入库时间"_s, u"进货ID"_s, u"简码"_s, u"经手人"_s},
               {g.name, g.type, warehouse, g.unit, g.quantity, Money::fromDouble(g.cost).value().toVariant(),
                Money::fromDouble(g.cost * g.quantity).value().toVariant(), stocked, 0, u""_s,
                QString::fromUtf8(OperatorName)});
    for (const RecipePart &r : recipes) {
        const auto dish = std::find_if(dishes.begin(), dishes.end(), [&](const Dish &d) { return d.name == r.dish; });
        const auto item = std::find_if(goods.begin(), goods.end(), [&](const Goods &g) { return g.name == r.goods; });
        const QString dishNo = keyNumber(std::size_t(dish - dishes.begin()), 6);
        insert(
            db, u"套餐成分"_s,
            {u"所属编号"_s, u"编号"_s, u"名称"_s, u"类型"_s, u"单位"_s, u"单位成本"_s, u"数量"_s, u"成本"_s, u"保存"_s},
            {dishNo, u""_s, item->name, item->type, item->unit, Money::fromDouble(item->cost).value().toVariant(),
             QString::number(r.quantity), Money::fromDouble(item->cost * r.quantity).value().toVariant(),
             QVariant(true)});
    }
    // Vouchers pay for hot dishes only.
    insert(db, u"代金券权限"_s, {u"获准类型"_s}, {u"热菜"_s});

    for (const QString &duty : duties)
        insert(db, u"职务设置"_s, {u"员工职务"_s}, {duty});
    for (std::size_t i = 0; i < employees.size(); ++i) {
        const Employee &e = employees[i];
        insert(db, u"员工信息"_s,
               {u"编号"_s, u"姓名"_s, u"性别"_s, u"类型"_s, u"联系方式"_s, u"考勤密码"_s, u"备注"_s, u"工作时间"_s,
                u"基本工资"_s},
               {keyNumber(i, 4), e.name, e.sex, e.duty, e.phone, clockInHashes[qsizetype(i)], u""_s, e.started,
                Money::fromYuan(e.wage).toVariant()});
    }

    QStringList columns = {u"编号"_s, u"姓名"_s, u"密码"_s};
    QVariantList values = {keyNumber(0, 4), QString::fromUtf8(OperatorName), operatorHash};
    for (const QString &right : Operators::rightColumns()) {
        columns << right;
        values << QVariant(true);
    }
    insert(db, u"管理员设置"_s, columns, values);
    // A cashier whose returns and cancellations need a supervisor.
    values
        = {keyNumber(1, 4), QString::fromUtf8(CashierName), Secrets::hashPassword(QString::fromUtf8(CashierPassword))};
    for (const QString &right : Operators::rightColumns())
        values << QVariant(right != u"退菜"_s && right != u"退单"_s);
    insert(db, u"管理员设置"_s, columns, values);

    for (std::size_t i = 0; i < customerTypes.size(); ++i) {
        const CustomerType &t = customerTypes[i];
        insert(db, u"顾客类型"_s, {u"类型"_s, u"折率"_s, u"启用"_s, u"积分下限"_s, u"积分上限"_s},
               {t.name, t.rate, QVariant(true), t.fromPoints, t.toPoints});
    }
    for (std::size_t i = 0; i < members.size(); ++i) {
        const Member &m = members[i];
        const Member *referrer = m.referrer >= 0 ? &members[std::size_t(m.referrer)] : nullptr;
        insert(db, u"顾客信息"_s,
               {u"顾客编号"_s,   u"顾客名"_s,     u"性别"_s,       u"类型"_s,      u"联系电话"_s, u"生日"_s,
                u"身份证号"_s,   u"电子邮箱"_s,   u"通信地址"_s,   u"邮编"_s,      u"工作单位"_s, u"兴趣"_s,
                u"爱好"_s,       u"备注"_s,       u"积分"_s,       u"可用积分"_s,  u"已用积分"_s, u"储蓄金额"_s,
                u"推荐人编号"_s, u"推荐人姓名"_s, u"推荐人性别"_s, u"推荐人类型"_s},
               {keyNumber(i, 5),
                m.name,
                m.sex,
                m.type,
                m.phone,
                m.birthday.isValid() ? QVariant(m.birthday) : QVariant(QMetaType::fromType<QDate>()),
                u""_s,
                u""_s,
                u""_s,
                u""_s,
                u""_s,
                u""_s,
                u""_s,
                u""_s,
                m.points,
                m.points - m.usedPoints,
                m.usedPoints,
                Money::fromDouble(m.balance).value().toVariant(),
                referrer ? keyNumber(std::size_t(m.referrer), 5) : u""_s,
                referrer ? referrer->name : u""_s,
                referrer ? referrer->sex : u""_s,
                referrer ? referrer->type : u""_s});
    }

    for (const QString &reason : {u"上错菜"_s, u"客人不要了"_s, u"等候时间太长"_s, u"菜品质量问题"_s})
        insert(db, u"退菜原因"_s, {u"退菜原因"_s}, {reason});

    // Two shifts with their rules, and three weeks of attendance before today, judged by the rules
    // as a punch judges them; the same history on every run.
    const std::vector<AttendanceRules::Rule> shifts = {
        {u"早班"_s, QTime(9, 0), QTime(14, 30), 30},
        {u"晚班"_s, QTime(16, 0), QTime(22, 0), 30},
    };
    for (const AttendanceRules::Rule &r : shifts) {
        insert(db, u"班次设置"_s, {u"班次"_s}, {r.shift});
        insert(db, u"考勤设置"_s, {u"班次"_s, u"上班时间"_s, u"下班时间"_s, u"迟到时限"_s},
               {r.shift, AttendanceRules::timeText(r.start), AttendanceRules::timeText(r.end), r.lateLimit});
    }
    std::mt19937 seed(20261216);
    for (int back = 21; back >= 1; --back) {
        const QDate day = demoDay.addDays(-back);
        for (std::size_t i = 0; i < employees.size(); ++i) {
            const Employee &e = employees[i];
            const AttendanceRules::Rule &shift = shifts[i % 2];
            const unsigned roll = seed() % 100;
            if (roll < 8)
                continue; // a day off
            if (roll < 12) {
                insert(
                    db, u"考勤表"_s,
                    {u"员工编号"_s, u"姓名"_s, u"性别"_s, u"当班日期"_s, u"班次"_s, u"上班时间"_s, u"下班时间"_s,
                     u"正常"_s, u"迟到"_s, u"早退"_s, u"旷工"_s, u"请假"_s},
                    {keyNumber(i, 4), e.name, e.sex, day, shift.shift, u""_s, u""_s, false, false, false, false, true});
                continue;
            }
            // Mostly a few minutes early; now and then late, absent, or gone before the end.
            const int arriveAfter = roll < 80 ? -int(seed() % 15) - 1
                : roll < 93                   ? int(seed() % 25) + 1
                                              : 30 + int(seed() % 60);
            const int leaveAfter = roll % 7 == 0 ? -int(seed() % 90) - 5 : int(seed() % 40);
            const QTime in = shift.start.addSecs(arriveAfter * 60 + int(seed() % 60));
            const QTime out = shift.end.addSecs(leaveAfter * 60 + int(seed() % 60));
            const ClockIn::Verdict v = ClockIn::arrival(in, shift);
            const bool absent = v == ClockIn::Verdict::Absent;
            const bool early = !absent && ClockIn::leftEarly(out, shift);
            insert(db, u"考勤表"_s,
                   {u"员工编号"_s, u"姓名"_s, u"性别"_s, u"当班日期"_s, u"班次"_s, u"上班时间"_s, u"下班时间"_s,
                    u"正常"_s, u"迟到"_s, u"早退"_s, u"旷工"_s, u"请假"_s},
                   {keyNumber(i, 4), e.name, e.sex, day, shift.shift, AttendanceRules::timeText(in),
                    absent ? u""_s : AttendanceRules::timeText(out), v == ClockIn::Verdict::OnTime && !early,
                    v == ClockIn::Verdict::Late, early, absent, false});
        }
    }

    // The weeks before the demo day, under the demo's own settings with the service charge offered.
    {
        QTemporaryDir settingsFolder;
        if (!settingsFolder.isValid())
            throw AppError(u"cannot create a temporary folder for the demo's history"_s);
        const QString iniPath = settingsFolder.filePath(HomePaths::SettingsFileName);
        writeSettings(iniPath);
        TIniIo ini(iniPath);
        CheckoutSettings checkout = CheckoutSettings::read(ini);
        checkout.serviceCharge = true;
        checkout.fixedCharge = false;
        checkout.chargeValue = 10;
        checkout.write(ini);

        std::vector<Restocked> stock;
        for (const Goods &g : goods)
            stock.push_back({g.name, g.type, g.unit, g.quantity, Money::fromDouble(g.cost).value()});
        History history(db, bast.DBObject(), iniPath, std::move(stock));
        for (std::size_t i = 0; i < members.size(); ++i)
            history.m_targetPoints.insert(keyNumber(i, 5), members[i].points);
        history.run(demoDay.addDays(-HistoryDays), HistoryDays);
    }
    // The members' figures are those of the demo day: their figures before the history are the
    // stated ones less what the history added and spent. Every command moves them by increments, so
    // setting the result is the same as having started from those figures.
    for (std::size_t i = 0; i < members.size(); ++i) {
        const Member &m = members[i];
        const QString number = keyNumber(i, 5);
        const auto now = db.rows(u"select 储蓄金额, 积分 from 顾客信息 where 顾客编号 = ?"_s, {number});
        const Money target = Money::fromDouble(m.balance).value();
        const Money moved = Money::fromVariant(now.front().value(0)) - target;
        const int gained = now.front().value(1).toInt() - m.points;
        if (target - moved < Money() || gained > m.points - m.usedPoints)
            throw AppError(u"demo history: member "_s + number + u" would have started below nothing"_s);
        db.exec(u"update 顾客信息 set 储蓄金额 = ?, 积分 = ?, 可用积分 = ?, 已用积分 = ? where 顾客编号 = ?"_s,
                {target.toVariant(), m.points, m.points - m.usedPoints, m.usedPoints, number});
    }

    tx.commit();
}

namespace {
void writeSettings(const QString &path)
{
    TIniIo::createEmpty(path);
    TIniIo ini(path);
    ini.WriteString(Tavro::Section, Tavro::DataObject, u"ACCESS"_s);
    ini.WriteBool(Tavro::Section, Tavro::IsFirstRun, false);
    ini.WriteString(Tavro::Section, Tavro::Port, u"SINGLE"_s);
    ini.WriteString(Tavro::Section, Tavro::ComputerName, u"stand-alone"_s);
    ::MoneyMask::write(ini, MoneyMask);
    ini.WriteString(Tavro::Section, Tavro::PointCount, u"0"_s);
    ini.WriteBool(Tavro::Section, Tavro::OpenShift, false);
    // With shifts off the main window may always close through the exit dialog.
    ini.WriteBool(Tavro::Section, Tavro::Shift, true);
    ini.WriteBool(Skin::Section, Skin::Flag, false);
    ini.WriteString(Info::Section, Info::Name, u"悦来酒家"_s);
    ini.WriteString(Pos::Section, Pos::JPos, u"58"_s);
    ini.WriteString(Pos::Section, Pos::XPos, u"58"_s);
    ini.WriteString(Pos::Section, Pos::Port, u"COM1"_s);
    ini.WriteString(Pos::Section, Pos::Port1, u"COM2"_s);
    // Kitchen tickets go raw to the ticket printer's port (scripts/run makes it a file).
    ini.WriteBool(Tavro::Section, Tavro::XPrintKind, true);
    // The drawer opens on a top-up (the receipt port, a file under scripts/run).
    ini.WriteBool(Pos::Section, Pos::CashBox, true);
    // Receipts go raw to the receipt printer's port (COM1, a file under scripts/run); the cashier may
    // round off up to 1 yuan; the stock of a sale is taken from the area's warehouse.
    ini.WriteBool(Tavro::Section, Tavro::MPrintKind, true);
    ini.WriteInteger(Tavro::Section, Tavro::Blotout, 1);
    ini.WriteBool(Tavro::Section, Tavro::AutoDec, false);
    // Every 10 yuan earn a point.
    ini.WriteInteger(Grade::Section, Grade::Brim, 10);
    ini.WriteInteger(Grade::Section, Grade::Standard, 1);
    // The member card reader on COM1, opened at the login (emulated by cards/COM1.card).
    ini.WriteInteger(SetCard::Section, SetCard::ComPost, 1);
    ini.WriteBool(Tavro::Section, Tavro::OpenCard, true);
    // The main window's reminders at the login: birthdays three days ahead and due upgrades.
    ini.WriteBool(Tavro::Section, Tavro::BirthWarn, true);
    ini.WriteInteger(Tavro::Section, Tavro::WarnDate, 3);
    ini.WriteBool(Tavro::Section, Tavro::UpType, true);
}

QString nothingChanged(const QString &path, const QString &what)
{
    return QDir::toNativeSeparators(path) + what + u"; nothing was changed."_s;
}
} // namespace

void createHome(const QString &homeFolder, Prompter &prompter, const QDate &demoDay,
                const std::function<void(const QString &)> &observer)
{
    const QString home = QDir(homeFolder).absolutePath();
    const QString databaseFolder = HomePaths::databaseFolder(home);
    for (const QString &existing : QStringList{HomePaths::databaseFile(home), HomePaths::settingsFile(home)})
        if (QFileInfo::exists(existing))
            throw AppError(nothingChanged(existing, u" already exists"_s));
    if (QFileInfo(databaseFolder).isDir()
        && !QDir(databaseFolder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        throw AppError(nothingChanged(databaseFolder, u" is not empty"_s));
    // The programs refuse a home that others may change; so is one made here.
    if (const QString unsafe = unsafeHomeFolder(home); !unsafe.isEmpty())
        throw AppError(unsafe);
    if (!DatabaseBackup::makeFolder(home) || !DatabaseBackup::makeFolder(HomePaths::backupFolder(home)))
        throw AppError(u"cannot create the folders of "_s + QDir::toNativeSeparators(home));

    QTemporaryDir building(home + u"/.database-XXXXXX"_s);
    if (!building.isValid())
        throw AppError(u"cannot create a temporary folder in "_s + QDir::toNativeSeparators(home));
    writeSettings(QDir(building.path()).filePath(HomePaths::SettingsFileName));
    {
        Database db;
        ConnectionParams params;
        params.engine = Engine::SQLite;
        params.sqlitePath = QDir(building.path()).filePath(HomePaths::DatabaseFileName);
        db.open(params);
        db.setStatementObserver(observer);
        SchemaUpgrade::createNew(db);
        TBast bast(db, prompter, Clock::system());
        bast.setDBObject(pAccess);
        fill(db, bast, demoDay);
        db.setStatementObserver({});
        db.close();
    }
    // An empty database folder gives way; one that another run filled meanwhile does not.
    QDir().rmdir(databaseFolder);
    if (std::rename(QFile::encodeName(building.path()).constData(), QFile::encodeName(databaseFolder).constData()) != 0)
        throw AppError(nothingChanged(databaseFolder, u" appeared meanwhile"_s));
    building.setAutoRemove(false);
    // A card reader with an empty card in it, for writing and reading member cards.
    if (const QString cards = HomePaths::cardFolder(home); DatabaseBackup::makeFolder(cards)) {
        QFile reader(QDir(cards).filePath(u"COM1.card"_s));
        if (!reader.exists())
            reader.open(QIODevice::WriteOnly);
    }
}

} // namespace DemoData
