#include "DemoData.h"

#include "AttendanceRules.h"
#include "Bast.h"
#include "ClockIn.h"
#include "Clock.h"
#include "CommonTexts.h"
#include "Database.h"
#include "Errors.h"
#include "IniIo.h"
#include "Money.h"
#include "Operators.h"
#include "SchemaUpgrade.h"
#include "Secrets.h"
#include "Transaction.h"
#include "SettingsKeys.h"

#include <QDate>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <random>
#include <cstdio>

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

// The day three days from now in `year` (a leap year, so that 29 February exists).
QDate inThreeDays(int year)
{
    const QDate soon = QDate::currentDate().addDays(3);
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
    db.exec(u"insert into "_s + table + u" ("_s + columns.join(u", "_s) + u") values ("_s + marks.join(u", "_s)
                + u')',
            values);
}

} // namespace

void fill(Database &db, TBast &)
{
    // The board shows the areas as tabs in this order.
    const std::vector<Area> areas = {
        {u"大厅"_s, u"A"_s, 10, 4},
        {u"雅座"_s, u"C"_s, 6, 2},
        {u"包间"_s, u"B"_s, 4, 10},
    };
    // The ordering window lists the big categories in this order.
    const QStringList bigCategories = {u"凉菜"_s, u"热菜"_s, u"主食"_s, u"汤类"_s, Drinks};
    const QStringList smallCategories = {u"川菜"_s, u"粤菜"_s, u"京菜"_s, u"家常菜"_s, u"海鲜"_s,
                                         u"面点"_s, u"啤酒"_s, u"白酒"_s, u"饮料"_s};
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
        {u"宫保鸡丁"_s, u"鸡胸肉"_s, 0.25}, {u"宫保鸡丁"_s, u"花生米"_s, 0.05},
        {u"糖醋里脊"_s, u"猪里脊"_s, 0.3},  {u"扬州炒饭"_s, u"大米"_s, 0.2},
        {u"扬州炒饭"_s, u"鸡蛋"_s, 1},      {u"米饭"_s, u"大米"_s, 0.1},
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
        {u"陈思远"_s, u"男"_s, u"普通会员"_s, u"13603334444"_s, inThreeDays(1992), 200, 120, 0, 0},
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
            insert(db, u"台位信息"_s, {u"名称"_s, u"座位数"_s, u"位置"_s, u"状态"_s, u"单号"_s, u"最低消费"_s, u"类型"_s, u"id"_s},
                   {QString(a.prefix + QString::number(n).rightJustified(2, u'0')), a.seats, a.name, TableStates::Free, u""_s,
                    QVariant(false), u""_s, 0});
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
               {keyNumber(i, 6), d.name, d.shortCode, Money::fromDouble(d.price).value().toVariant(),
                d.unit, d.big, d.small, Money::fromDouble(d.cost).value().toVariant(),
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
    const QDate stocked = QDate::currentDate();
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
        insert(db, u"套餐成分"_s,
               {u"所属编号"_s, u"编号"_s, u"名称"_s, u"类型"_s, u"单位"_s, u"单位成本"_s, u"数量"_s, u"成本"_s, u"保存"_s},
               {dishNo, u""_s, item->name, item->type, item->unit, Money::fromDouble(item->cost).value().toVariant(),
                QString::number(r.quantity), Money::fromDouble(item->cost * r.quantity).value().toVariant(), QVariant(true)});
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
               {keyNumber(i, 4), e.name, e.sex, e.duty, e.phone, clockInHashes[qsizetype(i)],
                u""_s, e.started, Money::fromYuan(e.wage).toVariant()});
    }

    QStringList columns = {u"编号"_s, u"姓名"_s, u"密码"_s};
    QVariantList values = {keyNumber(0, 4), QString::fromUtf8(OperatorName), operatorHash};
    for (const QString &right : Operators::rightColumns()) {
        columns << right;
        values << QVariant(true);
    }
    insert(db, u"管理员设置"_s, columns, values);
    // A cashier whose returns and cancellations need a supervisor.
    values = {keyNumber(1, 4), QString::fromUtf8(CashierName), Secrets::hashPassword(QString::fromUtf8(CashierPassword))};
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
               {u"顾客编号"_s, u"顾客名"_s, u"性别"_s, u"类型"_s, u"联系电话"_s, u"生日"_s, u"身份证号"_s, u"电子邮箱"_s,
                u"通信地址"_s, u"邮编"_s, u"工作单位"_s, u"兴趣"_s, u"爱好"_s, u"备注"_s, u"积分"_s, u"可用积分"_s,
                u"已用积分"_s, u"储蓄金额"_s, u"推荐人编号"_s, u"推荐人姓名"_s, u"推荐人性别"_s, u"推荐人类型"_s},
               {keyNumber(i, 5), m.name, m.sex, m.type, m.phone,
                m.birthday.isValid() ? QVariant(m.birthday) : QVariant(QMetaType::fromType<QDate>()), u""_s, u""_s,
                u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, m.points, m.points - m.usedPoints, m.usedPoints,
                Money::fromDouble(m.balance).value().toVariant(),
                referrer ? keyNumber(std::size_t(m.referrer), 5) : u""_s, referrer ? referrer->name : u""_s,
                referrer ? referrer->sex : u""_s, referrer ? referrer->type : u""_s});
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
    const QDate today = QDate::currentDate();
    for (int back = 21; back >= 1; --back) {
        const QDate day = today.addDays(-back);
        for (std::size_t i = 0; i < employees.size(); ++i) {
            const Employee &e = employees[i];
            const AttendanceRules::Rule &shift = shifts[i % 2];
            const unsigned roll = seed() % 100;
            if (roll < 8)
                continue; // a day off
            if (roll < 12) {
                insert(db, u"考勤表"_s,
                       {u"员工编号"_s, u"姓名"_s, u"性别"_s, u"当班日期"_s, u"班次"_s, u"上班时间"_s, u"下班时间"_s, u"正常"_s,
                        u"迟到"_s, u"早退"_s, u"旷工"_s, u"请假"_s},
                       {keyNumber(i, 4), e.name, e.sex, day, shift.shift, u""_s, u""_s, false, false, false, false, true});
                continue;
            }
            // Mostly a few minutes early; now and then late, absent, or gone before the end.
            const int arriveAfter = roll < 80 ? -int(seed() % 15) - 1 : roll < 93 ? int(seed() % 25) + 1 : 30 + int(seed() % 60);
            const int leaveAfter = roll % 7 == 0 ? -int(seed() % 90) - 5 : int(seed() % 40);
            const QTime in = shift.start.addSecs(arriveAfter * 60 + int(seed() % 60));
            const QTime out = shift.end.addSecs(leaveAfter * 60 + int(seed() % 60));
            const ClockIn::Verdict v = ClockIn::arrival(in, shift);
            const bool absent = v == ClockIn::Verdict::Absent;
            const bool early = !absent && ClockIn::leftEarly(out, shift);
            insert(db, u"考勤表"_s,
                   {u"员工编号"_s, u"姓名"_s, u"性别"_s, u"当班日期"_s, u"班次"_s, u"上班时间"_s, u"下班时间"_s, u"正常"_s,
                    u"迟到"_s, u"早退"_s, u"旷工"_s, u"请假"_s},
                   {keyNumber(i, 4), e.name, e.sex, day, shift.shift, AttendanceRules::timeText(in),
                    absent ? u""_s : AttendanceRules::timeText(out), v == ClockIn::Verdict::OnTime && !early,
                    v == ClockIn::Verdict::Late, early, absent, false});
        }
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
    ini.WriteString(Tavro::Section, Tavro::Virtual, u"0.00"_s);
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

void createHome(const QString &homeFolder, Prompter &prompter, const std::function<void(const QString &)> &observer)
{
    const QString home = QDir(homeFolder).absolutePath();
    const QString databaseFolder = home + u"/database"_s;
    for (const QString &existing : QStringList{databaseFolder + u"/food.db"_s, databaseFolder + u"/collocate.ini"_s})
        if (QFileInfo::exists(existing))
            throw AppError(nothingChanged(existing, u" already exists"_s));
    if (QFileInfo(databaseFolder).isDir() && !QDir(databaseFolder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        throw AppError(nothingChanged(databaseFolder, u" is not empty"_s));
    if (!QDir().mkpath(home) || !QDir().mkpath(home + u"/backup"_s))
        throw AppError(u"cannot create the folders of "_s + QDir::toNativeSeparators(home));

    QTemporaryDir building(home + u"/.database-XXXXXX"_s);
    if (!building.isValid())
        throw AppError(u"cannot create a temporary folder in "_s + QDir::toNativeSeparators(home));
    writeSettings(building.path() + u"/collocate.ini"_s);
    {
        Database db;
        ConnectionParams params;
        params.engine = Engine::SQLite;
        params.sqlitePath = building.path() + u"/food.db"_s;
        db.open(params);
        db.setStatementObserver(observer);
        SchemaUpgrade::createNew(db);
        TBast bast(db, prompter, Clock::system());
        bast.setDBObject(pAccess);
        fill(db, bast);
        db.setStatementObserver({});
        db.close();
    }
    // An empty database folder gives way; one that another run filled meanwhile does not.
    QDir().rmdir(databaseFolder);
    if (std::rename(QFile::encodeName(building.path()).constData(), QFile::encodeName(databaseFolder).constData()) != 0)
        throw AppError(nothingChanged(databaseFolder, u" appeared meanwhile"_s));
    building.setAutoRemove(false);
    // A card reader with an empty card in it, for writing and reading member cards.
    if (QDir().mkpath(home + u"/cards"_s)) {
        QFile reader(home + u"/cards/COM1.card"_s);
        if (!reader.exists())
            reader.open(QIODevice::WriteOnly);
    }
}

} // namespace DemoData
