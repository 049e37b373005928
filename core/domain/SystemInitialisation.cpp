#include "SystemInitialisation.h"

#include "BillRecords.h"
#include "CommonTexts.h"
#include "Database.h"
#include "IniIo.h"
#include "Operators.h"
#include "Transaction.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

using namespace Qt::StringLiterals;

namespace SystemInitialisation {

const QStringList &emptiedTables()
{
    static const QStringList tables{
        u"员工信息"_s,     u"台位信息"_s,   u"菜品大类"_s,     u"台位区域设置"_s,   u"交班表"_s,     u"前台结款"_s,
        u"菜品销售排名"_s, u"打印机"_s,     u"物品入库"_s,     u"出库表"_s,         u"供货商"_s,     u"库房"_s,
        u"物品类型"_s,     u"存货单位"_s,   u"库存表"_s,       u"职务设置"_s,       u"库存修改表"_s, u"调拨表"_s,
        u"前台销售"_s,     u"销售价格表"_s, u"消费菜品明细"_s, u"菜品小类"_s,       u"菜品"_s,       u"菜品单位"_s,
        u"套菜与菜品"_s,   u"顾客类型"_s,   u"顾客信息"_s,     u"挂帐信息"_s,       u"消费单"_s,     u"消费菜品"_s,
        u"预定台位"_s,     u"管理员类型"_s, u"支出入帐"_s,     u"加菜退菜零时表"_s, u"充值表"_s,     u"客户回访"_s,
        u"积分记录"_s,     u"套餐成分"_s,   u"区域与库房"_s,   u"积分兑换"_s,
    };
    return tables;
}

Prompter::Message question()
{
    return Prompter::Message::question(u"您确信要进行系统初始化操作吗？这样数据库中的数据将会被一次清空！"_s);
}

Prompter::Message doneMessage(const QString &copy)
{
    return Prompter::Message::info(
        u"系统初始化完毕！为了系统安全，管理员表仍为默认值，您可以在[管理员设置]中进行添加、"
        u"修改和删除！其他数据已经被清空！\n初始化前的数据保存在：\n%1\n需要时可以用“数据还原”把它"
        u"还原。"_s.arg(QDir::toNativeSeparators(copy)),
        u"完成"_s);
}

Prompter::Message copyFailedMessage(const QString &reason)
{
    return Prompter::Message::error(
        u"无法保存初始化前的数据库副本：%1\n系统初始化没有进行，数据没有改变。"_s.arg(reason), u"系统初始化"_s);
}

QString copyPath(const Database &db, const TIniIo &settings, const QDateTime &now)
{
    const ConnectionParams &params = db.params();
    const bool embedded = params.engine == Engine::SQLite;
    const QFileInfo live(embedded ? params.sqlitePath : settings.IniFilePath());
    const QString name = embedded ? live.completeBaseName() : params.database;
    const QString base = live.absoluteDir().filePath(name + u"-初始化前-"_s + now.toString(u"yyyyMMddHHmmss"_s));
    const QString suffix = embedded ? u".db"_s : u".backup"_s;
    QString path = base + suffix;
    // An earlier initialisation of the same second keeps its copy.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = base + u'-' + QString::number(n) + suffix;
    return path;
}

Prompter::Message noRightMessage()
{
    return Prompter::Message::warning(u"您没有系统管理的权限！"_s);
}

Prompter::Message inUseMessage(const QStringList &tables)
{
    return Prompter::Message::warning(u"尚有台位正在使用（"_s + tables.join(u"、"_s)
                                      + u"），不能进行系统初始化！请先为这些台位结帐或退单。"_s);
}

Outcome initialise(Database &db, const TIniIo &settings, const QString &operatorName, const QString &copy,
                   const DatabaseBackup::Progress &progress)
{
    Outcome outcome;
    outcome.refusal = runCommand(db, [&](Transaction &tx) -> std::optional<Prompter::Message> {
        if (!Operators::holdsRight(db, operatorName, Right))
            return noRightMessage();
        QStringList inUse;
        for (const QSqlRecord &r :
             db.rows(u"select 名称 from 台位信息 where 状态 = ? order by 编号"_s, {TableStates::Occupied}))
            inUse << r.value(0).toString().trimmed();
        if (!inUse.isEmpty())
            return inUseMessage(inUse);
        // The copy sees what this transaction sees. SQLite: the write lock is ours since BEGIN
        // IMMEDIATE, so the backup's own connection reads the very state the deletes start from.
        // PostgreSQL: pg_dump takes this transaction's snapshot; a row another workstation changes
        // meanwhile makes the deletes fail and the command run again, with a new copy in its place.
        // While pg_dump reads, this session waits inside its transaction on purpose: the server's bound
        // on an idle transaction would end it under a long dump. A dead till is still found by the
        // keep-alives, and pg_dump has bounds of its own.
        DatabaseBackup backup(db, settings, copy, QString());
        if (db.engine() == Engine::PostgreSQL)
            backup.setSnapshot(db.scalar(u"select pg_export_snapshot() "
                                         u"from set_config('idle_in_transaction_session_timeout', '0', true)"_s)
                                   .toString());
        const DatabaseBackup::Outcome kept = backup.run(progress);
        if (!kept.ok)
            return copyFailedMessage(kept.reason);
        outcome.copy = copy;
        // Plain deletes: a key sequence goes on where it was, and the command stays one serializable
        // transaction on both engines. The bill tables go together, the way every bill is removed.
        const QStringList billTables = BillRecords::tables(BillRecords::Initialised);
        bool billsGone = false;
        for (const QString &table : emptiedTables()) {
            if (billTables.contains(table)) {
                if (!std::exchange(billsGone, true))
                    BillRecords::remove(db, BillRecords::Bills::every(), BillRecords::Initialised);
            } else if (table == u"交班表"_s) {
                // A shift not handed over is a cashier's drawer at work.
                db.write(u"delete from 交班表 where 是否交班 <> ?"_s, {false});
            } else {
                db.write(u"delete from "_s + table);
            }
        }
        tx.commit();
        return std::nullopt;
    });
    return outcome;
}

} // namespace SystemInitialisation
