#include "Schema.h"

using namespace Qt::StringLiterals;

// Every table of the database "food" with its columns in their stored order. The names belong to the
// stored format and are written exactly as the database has them.

namespace {

ColumnDef column(const QString &name, ColumnKind kind, int length = 0, bool notNull = false)
{
    ColumnDef c;
    c.name = name;
    c.kind = kind;
    c.length = length;
    c.notNull = notNull;
    return c;
}

ColumnDef text(const QString &name, int length = 0, bool notNull = false)
{
    return column(name, ColumnKind::Text, length, notNull);
}

// Times of day are kept as hh:mm:ss text; they are compared and sorted as text.
ColumnDef timeText(const QString &name)
{
    return text(name);
}
ColumnDef memo(const QString &name)
{
    return column(name, ColumnKind::Memo);
}
ColumnDef integer(const QString &name)
{
    return column(name, ColumnKind::Integer);
}
ColumnDef number(const QString &name)
{
    return column(name, ColumnKind::Number);
}
ColumnDef money(const QString &name)
{
    return column(name, ColumnKind::Money);
}
ColumnDef flag(const QString &name)
{
    return column(name, ColumnKind::Boolean);
}
ColumnDef date(const QString &name)
{
    return column(name, ColumnKind::Date);
}
ColumnDef dateTime(const QString &name)
{
    return column(name, ColumnKind::DateTime);
}
ColumnDef autoKey(const QString &name)
{
    return column(name, ColumnKind::AutoKey);
}

// Absent from databases of older versions; the start-up upgrade adds it.
ColumnDef added(ColumnDef c)
{
    c.addedByUpgrade = true;
    return c;
}

// A numeric column whose "no value yet" must stay distinguishable from zero.
ColumnDef nullable(ColumnDef c)
{
    c.nullable = true;
    return c;
}

TableDef &addTable(std::vector<TableDef> &tables, const QString &name, std::vector<ColumnDef> columns)
{
    TableDef t;
    t.name = name;
    t.columns = std::move(columns);
    tables.push_back(std::move(t));
    return tables.back();
}

std::vector<TableDef> buildTables()
{
    std::vector<TableDef> tables;
    tables.reserve(52);

    // ---- Bills -------------------------------------------------------------------------------

    {
        // A bill is inserted with its number alone when the table is opened; everything else is
        // written when the order is placed and at checkout.
        TableDef &t
            = addTable(tables, u"消费单"_s,
                       {
                           text(u"单号"_s, 0, true),
                           date(u"营业日期"_s),
                           timeText(u"点菜时间"_s),
                           text(u"台位编号"_s),
                           text(u"台位区域"_s),
                           integer(u"人数"_s),
                           text(u"开单服务员"_s),
                           text(u"开单机器"_s),
                           added(text(u"备注"_s, 100)),
                           timeText(u"结帐时间"_s), // also "*" on a bill merged into another
                           text(u"收银员"_s),
                           text(u"当班编号"_s),
                           money(u"应付金额"_s),
                           // Empty until checkout: a factor of 0 would read as "free".
                           nullable(number(u"折扣"_s)),
                           money(u"折后金额"_s),
                           money(u"抹零金额"_s),
                           money(u"代金券"_s),
                           money(u"服务费"_s),
                           money(u"实付金额"_s),
                           flag(u"是否挂帐"_s),
                           flag(u"是否刷卡"_s),
                           flag(u"支票结帐"_s),
                           flag(u"卡内扣除"_s),
                           text(u"客户编号"_s),
                           // Empty while the bill is open, so the turnover statistics can tell an open table apart.
                           nullable(number(u"占用时间"_s)),
                           // Set when the table is opened and never changed: a bill number comes back after a
                           // cancellation, so windows tell their own bill from the next guests' by this.
                           added(text(u"开单标识"_s, 40)),
                       });
        t.primaryKey = {u"单号"_s};
        t.indexes = {{u"营业日期"_s}, {u"台位编号"_s}, {u"当班编号"_s}, {u"客户编号"_s}};
    }
    {
        // No key on (消费单号, 菜品编号): a merge may leave two rows of one dish on a bill.
        TableDef &t = addTable(tables, u"消费菜品"_s,
                               {
                                   text(u"消费单号"_s), text(u"菜品编号"_s), number(u"数量"_s),
                                   money(u"价格"_s), // line amount, not the unit price
                               });
        t.indexes = {{u"消费单号"_s}};
    }
    {
        // The kept copy of every line; the dish statistics group and join by dish.
        TableDef &t = addTable(tables, u"消费菜品明细"_s,
                               {
                                   text(u"消费单号"_s),
                                   text(u"菜品编号"_s),
                                   number(u"数量"_s),
                                   money(u"价格"_s),
                               });
        // The bill's lines with every column: a period's dishes are summed from the index alone,
        // without a look into the table for each line.
        t.indexes = {{u"消费单号"_s, u"菜品编号"_s, u"数量"_s, u"价格"_s}, {u"菜品编号"_s}};
    }
    {
        TableDef &t = addTable(tables, u"加菜退菜零时表"_s,
                               {
                                   text(u"单号"_s),
                                   text(u"菜名"_s),
                                   number(u"数量"_s),
                                   text(u"单位"_s),
                                   text(u"状态"_s),
                                   text(u"类型"_s),
                               });
        t.indexes = {{u"单号"_s}};
    }
    {
        TableDef &t = addTable(tables, u"退菜记录"_s,
                               {
                                   autoKey(u"id"_s),
                                   text(u"所属单号"_s),
                                   text(u"菜品名称"_s),
                                   number(u"退菜数量"_s),
                                   dateTime(u"退菜时间"_s),
                                   text(u"退菜原因"_s),
                               });
        t.indexes = {{u"所属单号"_s}};
    }
    {
        // Edited in place in a grid, where a blank row may be posted: unique, but not NOT NULL.
        TableDef &t = addTable(tables, u"退菜原因"_s,
                               {
                                   text(u"退菜原因"_s),
                               });
        t.uniques = {{u"退菜原因"_s}};
    }

    // ---- Reservations, credit, shifts and expenses --------------------------------------------

    {
        TableDef &t = addTable(tables, u"预定台位"_s,
                               {
                                   autoKey(u"ID"_s),
                                   text(u"台位编号"_s),
                                   text(u"顾客编号"_s),
                                   date(u"预定日期"_s),
                                   date(u"定用日期"_s),
                                   timeText(u"定用时间"_s),
                                   flag(u"是否过期"_s),
                                   flag(u"是否撤消"_s),
                               });
        // The due test of every workstation's clock looks only at the rows not yet due nor cancelled.
        t.indexes = {{u"台位编号"_s}, {u"定用日期"_s}, {u"预定日期"_s}, {u"是否过期"_s, u"是否撤消"_s, u"定用日期"_s}};
    }
    {
        TableDef &t = addTable(tables, u"挂帐信息"_s,
                               {
                                   autoKey(u"ID"_s),
                                   text(u"消费单号"_s),
                                   text(u"顾客编号"_s),
                                   date(u"挂帐日期"_s),
                                   money(u"挂帐金额"_s),
                               });
        // One debt per bill; the credit search and the purge go by date.
        t.uniques = {{u"消费单号"_s}};
        t.indexes = {{u"挂帐日期"_s}};
    }
    {
        // The key tells two workstations that opened a shift at the same moment apart.
        TableDef &t = addTable(tables, u"交班表"_s,
                               {
                                   text(u"编号"_s, 0, true),
                                   text(u"收银员"_s),
                                   text(u"客户机编号"_s),
                                   date(u"当班日期"_s),
                                   timeText(u"当班时间"_s),
                                   money(u"当班时钱箱初始金额"_s),
                                   money(u"提款金额"_s),
                                   flag(u"是否交班"_s),
                                   timeText(u"交班时间"_s),
                                   money(u"当班营利额"_s),
                                   integer(u"开单数"_s),
                                   money(u"交班时钱箱余额"_s),
                                   flag(u"是否结款"_s),
                                   text(u"结款人"_s),
                                   date(u"结款日期"_s),
                                   timeText(u"结款时间"_s),
                               });
        t.primaryKey = {u"编号"_s};
        // The open shift of a workstation is looked up on every handover, withdrawal and login.
        t.indexes = {{u"当班日期"_s}, {u"客户机编号"_s, u"是否交班"_s}};
    }
    {
        TableDef &t = addTable(tables, u"前台结款"_s,
                               {
                                   text(u"序号"_s, 0, true),
                                   text(u"当班收款机"_s),
                                   date(u"结款日期"_s),
                                   timeText(u"结款时间"_s),
                                   text(u"结款时当班收银员"_s),
                                   money(u"结款金额"_s),
                                   text(u"结款人"_s),
                                   text(u"当班与交班编号"_s),
                               });
        t.primaryKey = {u"序号"_s};
        t.indexes = {{u"结款日期"_s}};
    }
    {
        // A repeated number is refused with the entry's duplicate message.
        TableDef &t = addTable(tables, u"支出入帐"_s,
                               {
                                   text(u"入帐编号"_s, 0, true),
                                   date(u"支出日期"_s),
                                   money(u"支出金额"_s),
                                   text(u"支出说明"_s),
                                   text(u"提款出处"_s),
                                   text(u"提款人"_s),
                                   text(u"提款机号"_s),
                                   text(u"当班收银员"_s),
                               });
        t.primaryKey = {u"入帐编号"_s};
        t.indexes = {{u"支出日期"_s}};
    }

    // ---- Printers ------------------------------------------------------------------------------

    addTable(tables, u"打印机"_s,
             {
                 autoKey(u"ID"_s), text(u"打印机名称"_s), text(u"打印类型"_s),
                 text(u"菜品类型"_s), // despite the name: the workstation
                 integer(u"序号"_s), // position in the Windows printer list
             });
    addTable(tables, u"打印类别"_s,
             {
                 integer(u"打印机"_s), // 打印机.ID
                 text(u"类型"_s),
             });

    // ---- Operators -----------------------------------------------------------------------------

    {
        // One flag per right, in the order of the rights list. When the upgrade adds one of the
        // five later rights it grants it to the operators that exist at that moment.
        auto grantedRight = [](const QString &name) { return added(flag(name)); };
        TableDef &t = addTable(tables, u"管理员设置"_s,
                               {
                                   text(u"编号"_s),
                                   text(u"姓名"_s),
                                   text(u"密码"_s),
                                   flag(u"系统管理"_s),
                                   flag(u"菜品管理"_s),
                                   flag(u"运营管理"_s),
                                   flag(u"库房管理"_s),
                                   flag(u"查询统计"_s),
                                   grantedRight(u"顾客管理"_s),
                                   grantedRight(u"顾客类型设置"_s),
                                   grantedRight(u"顾客积分设置"_s),
                                   grantedRight(u"顾客充值"_s),
                                   flag(u"积分兑换"_s),
                                   flag(u"员工管理"_s),
                                   flag(u"数据备份"_s),
                                   flag(u"数据还原"_s),
                                   flag(u"数据清理"_s),
                                   flag(u"打印设置"_s),
                                   grantedRight(u"开单数据删除"_s),
                                   flag(u"结帐"_s),
                                   flag(u"退单"_s),
                                   flag(u"退菜"_s),
                                   flag(u"库存修改"_s),
                               });
        // The login finds the operator by name; a number names one operator only.
        t.uniques = {{u"编号"_s}, {u"姓名"_s}};
    }

    // ---- Postings of checkout ----------------------------------------------------------------

    {
        TableDef &t = addTable(tables, u"前台销售"_s,
                               {
                                   autoKey(u"ID"_s),
                                   date(u"销售日期"_s),
                                   text(u"货品名称"_s),
                                   text(u"所属区域"_s),
                                   added(text(u"类型"_s, 20)),
                                   number(u"销售数量"_s),
                                   money(u"销售单价"_s),
                                   money(u"实收金额"_s),
                                   text(u"当班收银员"_s),
                               });
        // One row per day, goods item and area, which each checkout adds to; lists and purge go by date.
        t.uniques = {{u"销售日期"_s, u"货品名称"_s, u"所属区域"_s}};
    }
    {
        TableDef &t = addTable(tables, u"菜品销售排名"_s,
                               {
                                   text(u"菜品编号"_s),
                                   date(u"日期"_s),
                                   text(u"所属区域"_s),
                                   number(u"数量"_s),
                               });
        // One row per day, dish and area, which each checkout adds to.
        t.uniques = {{u"日期"_s, u"菜品编号"_s, u"所属区域"_s}};
    }

    // ---- Dining room ---------------------------------------------------------------------------

    {
        TableDef &t = addTable(tables, u"台位信息"_s,
                               {
                                   autoKey(u"编号"_s), text(u"名称"_s), integer(u"座位数"_s), text(u"位置"_s),
                                   text(u"状态"_s), text(u"单号"_s), flag(u"最低消费"_s), text(u"类型"_s),
                                   integer(u"id"_s), // 最低消费设置.id, 0 for none
                               });
        t.uniques = {{u"名称"_s}};
        // The board lists tables by area and by state.
        t.indexes = {{u"位置"_s}, {u"状态"_s}};
    }
    {
        TableDef &t = addTable(tables, u"台位区域设置"_s,
                               {
                                   autoKey(u"ID"_s),
                                   text(u"区域名"_s),
                               });
        t.uniques = {{u"区域名"_s}};
    }
    {
        TableDef &t = addTable(tables, u"最低消费设置"_s,
                               {
                                   autoKey(u"id"_s),
                                   text(u"name"_s),
                                   flag(u"a"_s),
                                   flag(u"b"_s),
                                   flag(u"c"_s),
                                   flag(u"d"_s),
                                   timeText(u"a_b"_s),
                                   timeText(u"b_b"_s),
                                   timeText(u"c_b"_s),
                                   timeText(u"d_b"_s),
                                   timeText(u"a_e"_s),
                                   timeText(u"b_e"_s),
                                   timeText(u"c_e"_s),
                                   timeText(u"d_e"_s),
                                   money(u"a_m"_s),
                                   money(u"b_m"_s),
                                   money(u"c_m"_s),
                                   money(u"d_m"_s),
                               });
        t.uniques = {{u"name"_s}};
    }
    addTable(tables, u"代金券权限"_s,
             {
                 text(u"获准类型"_s),
             });

    // ---- Customers -----------------------------------------------------------------------------

    {
        TableDef &t = addTable(tables, u"充值表"_s,
                               {
                                   autoKey(u"ID"_s),
                                   text(u"会员编号"_s),
                                   date(u"充值日期"_s),
                                   money(u"充值金额"_s),
                                   money(u"奖励金额"_s),
                                   integer(u"奖励积分"_s),
                                   text(u"操作员"_s),
                               });
        t.indexes = {{u"会员编号"_s}, {u"充值日期"_s}};
    }
    addTable(tables, u"兑换说明"_s,
             {
                 autoKey(u"ID"_s),
                 memo(u"兑换说明"_s),
             });

    // ---- Staff ---------------------------------------------------------------------------------

    {
        TableDef &t
            = addTable(tables, u"员工信息"_s,
                       {
                           text(u"编号"_s, 0, true),
                           text(u"姓名"_s),
                           text(u"性别"_s),
                           text(u"类型"_s),
                           text(u"联系方式"_s),
                           text(u"考勤密码"_s),
                           memo(u"备注"_s),
                           // Delivered with the table and bound by the leave window's grid; nothing writes them.
                           date(u"工作时间"_s),
                           money(u"基本工资"_s),
                           text(u"身份证"_s),
                           date(u"出生日期"_s),
                           text(u"家庭地址"_s),
                           text(u"现住处"_s),
                       });
        t.primaryKey = {u"编号"_s};
        // Bills and the clock-in program find an employee by name.
        t.indexes = {{u"姓名"_s}};
    }
    addTable(tables, u"班次设置"_s,
             {
                 text(u"班次"_s),
             });
    addTable(tables, u"考勤统计"_s,
             {
                 autoKey(u"ID"_s),
                 text(u"员工编号"_s),
                 text(u"姓名"_s),
                 integer(u"正常当班"_s),
                 integer(u"迟到次数"_s),
                 integer(u"早退次数"_s),
                 integer(u"旷工次数"_s),
                 integer(u"请假次数"_s),
             });

    // Only emptied by the initialisation; kept so that the table exists.
    addTable(tables, u"销售价格表"_s,
             {
                 autoKey(u"ID"_s),
             });

    // ---- Dishes --------------------------------------------------------------------------------

    {
        TableDef &t = addTable(tables, u"菜品"_s,
                               {
                                   text(u"菜品编号"_s, 0, true),
                                   text(u"菜品全名"_s),
                                   text(u"菜品简称"_s),
                                   money(u"单价"_s),
                                   text(u"单位"_s),
                                   text(u"大类"_s),
                                   text(u"小类"_s),
                                   added(money(u"成本"_s)),
                                   added(flag(u"不打折"_s)),
                                   added(flag(u"套餐"_s)),
                               });
        t.primaryKey = {u"菜品编号"_s};
        // The front desk, the recipes and the stock deduction look dishes up by full name.
        t.indexes = {{u"菜品全名"_s}};
    }
    {
        // Created whole by the upgrade; the quantity is kept as text, as the upgrade creates it.
        TableDef &t = addTable(tables, u"套餐成分"_s,
                               {
                                   autoKey(u"id"_s),
                                   text(u"所属编号"_s, 50),
                                   text(u"编号"_s, 50),
                                   text(u"名称"_s, 50),
                                   text(u"类型"_s, 50),
                                   text(u"单位"_s, 50),
                                   money(u"单位成本"_s),
                                   text(u"数量"_s, 50),
                                   money(u"成本"_s),
                                   flag(u"保存"_s),
                               });
        t.addedByUpgrade = true;
        t.indexes = {{u"所属编号"_s}};
    }
    {
        TableDef &t = addTable(tables, u"菜品大类"_s,
                               {
                                   autoKey(u"ID"_s),
                                   text(u"类型"_s),
                               });
        t.uniques = {{u"类型"_s}};
    }
    {
        TableDef &t = addTable(tables, u"菜品小类"_s,
                               {
                                   autoKey(u"ID"_s),
                                   text(u"小类"_s),
                               });
        t.uniques = {{u"小类"_s}};
    }
    {
        TableDef &t = addTable(tables, u"菜品单位"_s,
                               {
                                   autoKey(u"ID"_s),
                                   text(u"单位"_s),
                               });
        t.uniques = {{u"单位"_s}};
    }
    {
        TableDef &t = addTable(tables, u"套菜"_s,
                               {
                                   text(u"编号"_s, 0, true),
                                   text(u"套菜名称"_s),
                                   text(u"套菜简名"_s),
                                   money(u"单价"_s),
                                   money(u"成本单价"_s),
                                   text(u"备注"_s),
                               });
        t.primaryKey = {u"编号"_s};
    }
    {
        TableDef &t = addTable(tables, u"套菜与菜品"_s,
                               {
                                   text(u"套菜编号"_s),
                                   text(u"菜品编号"_s),
                               });
        t.indexes = {{u"套菜编号"_s}};
    }
    addTable(tables, u"区域与库房"_s,
             {
                 text(u"区域"_s),
                 text(u"库房"_s),
             });

    // ---- Warehouse -----------------------------------------------------------------------------

    {
        TableDef &t = addTable(tables, u"库房"_s,
                               {
                                   autoKey(u"ID"_s),
                                   text(u"库房名"_s),
                               });
        t.uniques = {{u"库房名"_s}};
    }
    {
        TableDef &t = addTable(tables, u"存货单位"_s,
                               {
                                   autoKey(u"ID"_s),
                                   text(u"单位"_s),
                               });
        t.uniques = {{u"单位"_s}};
    }
    {
        TableDef &t = addTable(tables, u"物品类型"_s,
                               {
                                   autoKey(u"ID"_s),
                                   text(u"物品类型"_s),
                               });
        t.uniques = {{u"物品类型"_s}};
    }
    {
        // Several rows may share goods, unit and warehouse (transfers keep one row per cost).
        TableDef &t = addTable(tables, u"库存表"_s,
                               {
                                   autoKey(u"ID"_s),
                                   text(u"货名"_s),
                                   text(u"货品类型"_s),
                                   text(u"存货库房"_s),
                                   text(u"存货单位"_s),
                                   number(u"存货数量"_s),
                                   money(u"进货单价"_s),
                                   money(u"总价值"_s),
                                   date(u"入库时间"_s),
                                   integer(u"进货ID"_s), // 物品入库.ID
                                   added(text(u"简码"_s, 20)),
                                   text(u"经手人"_s),
                               });
        t.indexes = {{u"货名"_s, u"存货单位"_s, u"存货库房"_s}};
    }
    addTable(tables, u"供货商"_s,
             {
                 autoKey(u"ID"_s), text(u"单位名"_s), text(u"联系人"_s), text(u"联系电话1"_s), text(u"联系电话2"_s),
                 text(u"电子邮箱"_s),
                 text(u"备注"_s), // shown as the kind of goods supplied
             });
    {
        TableDef &t = addTable(tables, u"物品入库"_s,
                               {
                                   autoKey(u"ID"_s),
                                   text(u"物品"_s),
                                   text(u"物品类型"_s),
                                   text(u"库房"_s),
                                   text(u"单位"_s),
                                   number(u"数量"_s),
                                   money(u"单价"_s),
                                   money(u"总金额"_s),
                                   money(u"已付金额"_s),
                                   money(u"赊欠金额"_s),
                                   integer(u"供货商ID"_s), // 0 when no supplier was given
                                   text(u"经手人"_s),
                                   date(u"入库日期"_s),
                               });
        t.indexes = {{u"入库日期"_s}};
    }
    {
        TableDef &t = addTable(tables, u"调拨表"_s,
                               {
                                   autoKey(u"ID"_s), text(u"货名"_s), text(u"货品类型"_s), text(u"存货库房"_s),
                                   text(u"调入库房"_s), text(u"存货单位"_s), number(u"存货数量"_s),
                                   money(u"进货单价"_s), money(u"总价值"_s),
                                   date(u"入库时间"_s), // the day of the transfer
                               });
        t.indexes = {{u"入库时间"_s}};
    }
    {
        TableDef &t = addTable(tables, u"出库表"_s,
                               {
                                   autoKey(u"ID"_s),
                                   text(u"货品名称"_s),
                                   text(u"货品类型"_s),
                                   text(u"出货库房"_s),
                                   text(u"出货单位"_s),
                                   number(u"出货数量"_s),
                                   money(u"进货单价"_s),
                                   money(u"总价值"_s),
                                   date(u"出货时间"_s), // the day of the issue
                                   text(u"经手人"_s),
                               });
        t.indexes = {{u"出货时间"_s}};
    }
    addTable(tables, u"库存修改表"_s,
             {
                 autoKey(u"ID"_s),
                 text(u"状态"_s),
                 text(u"货名"_s),
                 text(u"货品类型"_s),
                 text(u"存货库房"_s),
                 text(u"存货单位"_s),
                 number(u"存货数量"_s),
                 money(u"进货单价"_s),
                 money(u"总价值"_s),
                 date(u"入库时间"_s),
                 integer(u"进货ID"_s),
             });

    // ---- Members -------------------------------------------------------------------------------

    {
        // The card holds the customer number; other tables refer to the customer by it.
        TableDef &t = addTable(tables, u"顾客信息"_s,
                               {
                                   text(u"顾客编号"_s, 0, true),
                                   text(u"顾客名"_s),
                                   text(u"性别"_s),
                                   text(u"类型"_s),
                                   text(u"联系电话"_s),
                                   date(u"生日"_s),
                                   added(text(u"身份证号"_s, 20)),
                                   text(u"电子邮箱"_s),
                                   text(u"通信地址"_s),
                                   text(u"邮编"_s),
                                   text(u"工作单位"_s),
                                   text(u"兴趣"_s),
                                   text(u"爱好"_s),
                                   memo(u"备注"_s),
                                   integer(u"积分"_s),
                                   added(integer(u"可用积分"_s)),
                                   added(integer(u"已用积分"_s)),
                                   money(u"储蓄金额"_s),
                                   added(text(u"推荐人编号"_s, 20)),
                                   added(text(u"推荐人姓名"_s, 20)),
                                   added(text(u"推荐人性别"_s, 10)),
                                   added(text(u"推荐人类型"_s, 20)),
                               });
        t.primaryKey = {u"顾客编号"_s};
    }
    {
        // 类型 is the key that customers refer to; 编号 only orders the pick lists.
        TableDef &t = addTable(tables, u"顾客类型"_s,
                               {
                                   autoKey(u"编号"_s),
                                   text(u"类型"_s, 0, true),
                                   number(u"折率"_s),
                                   added(flag(u"启用"_s)),
                                   added(integer(u"积分下限"_s)),
                                   added(integer(u"积分上限"_s)),
                               });
        t.uniques = {{u"类型"_s}};
    }
    {
        // Created whole by the upgrade, with the sizes it gives.
        TableDef &t = addTable(tables, u"积分记录"_s,
                               {
                                   autoKey(u"id"_s),
                                   date(u"日期"_s), // the day of the award only
                                   text(u"顾客编号"_s, 20),
                                   text(u"顾客类型"_s, 50),
                                   text(u"顾客姓名"_s, 20),
                                   text(u"积分来源"_s, 50),
                                   text(u"消费单"_s, 50),
                                   money(u"对应金额"_s),
                                   integer(u"获得积分"_s),
                               });
        t.addedByUpgrade = true;
        t.indexes = {{u"顾客编号"_s}, {u"日期"_s}};
    }
    {
        TableDef &t = addTable(tables, u"积分兑换"_s,
                               {
                                   autoKey(u"ID"_s),
                                   date(u"兑换日期"_s),
                                   text(u"会员编号"_s),
                                   text(u"会员姓名"_s),
                                   text(u"会员类型"_s),
                                   integer(u"使用积分"_s),
                                   memo(u"兑换说明"_s),
                               });
        t.indexes = {{u"会员编号"_s}};
    }
    addTable(tables, u"客户回访"_s,
             {
                 autoKey(u"ID"_s),
                 text(u"客户名"_s),
                 text(u"性别"_s),
                 date(u"回访日期"_s),
                 timeText(u"回访时间"_s),
                 memo(u"客户意见"_s),
             });

    // ---- Duties and attendance -----------------------------------------------------------------

    {
        TableDef &t = addTable(tables, u"职务设置"_s,
                               {
                                   autoKey(u"ID"_s),
                                   text(u"员工职务"_s),
                               });
        t.uniques = {{u"员工职务"_s}};
    }
    // At most one rule per shift: every save deletes the shift's rule before writing it again.
    addTable(tables, u"考勤设置"_s,
             {
                 text(u"班次"_s), timeText(u"上班时间"_s), timeText(u"下班时间"_s),
                 integer(u"迟到时限"_s), // minutes
             });
    {
        // A day's row is found by name and date; the counts go by employee number and date.
        TableDef &t = addTable(tables, u"考勤表"_s,
                               {
                                   autoKey(u"ID"_s),
                                   text(u"员工编号"_s),
                                   text(u"姓名"_s),
                                   text(u"性别"_s),
                                   date(u"当班日期"_s),
                                   text(u"班次"_s),
                                   timeText(u"上班时间"_s),
                                   timeText(u"下班时间"_s),
                                   flag(u"正常"_s),
                                   flag(u"迟到"_s),
                                   flag(u"早退"_s),
                                   flag(u"旷工"_s),
                                   flag(u"请假"_s),
                               });
        t.indexes = {{u"姓名"_s, u"当班日期"_s}, {u"员工编号"_s, u"当班日期"_s}, {u"当班日期"_s}};
    }

    // Only emptied by the initialisation; kept so that the table exists.
    addTable(tables, u"管理员类型"_s,
             {
                 autoKey(u"ID"_s),
             });

    return tables;
}

} // namespace

const ColumnDef *TableDef::column(const QString &columnName) const
{
    // Both engines fold ASCII names ("ID" and "id" are one column), so look up the same way.
    for (const ColumnDef &c : columns)
        if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const std::vector<TableDef> &schemaTables()
{
    static const std::vector<TableDef> tables = buildTables();
    return tables;
}

const TableDef *schemaTable(const QString &tableName)
{
    for (const TableDef &t : schemaTables())
        if (t.name.compare(tableName, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}
