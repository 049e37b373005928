#include "DatabaseRestore.h"

#include "Errors.h"
#include "IniIo.h"
#include "Schema.h"
#include "SchemaUpgrade.h"
#include "SettingsKeys.h"
#include "SqliteBackup.h"
#include "Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;
namespace Tavro = Settings::Tavro;

const QString DatabaseRestore::FailureText = u"数据还原失败！"_s;
const QString DatabaseRestore::InUseText = u"数据正在使用，请先把各个客户端的应用程序先关闭了才能进行数据还原"_s;
const QString DatabaseRestore::DoneText = u"数据还原完成,请您重新登录"_s;
const QList<std::pair<QString, QString>> DatabaseRestore::KeptSettings{
    // How this workstation reaches its database, and what it is among the workstations.
    {Tavro::Section, Tavro::DataObject},
    {Tavro::Section, Tavro::Server},
    {Tavro::Section, Tavro::Ip},
    {Tavro::Section, Tavro::Uid},
    {Tavro::Section, Tavro::Pwd},
    {Tavro::Section, Tavro::IsNt},
    {Tavro::Section, Tavro::DbPassword},
    {Tavro::Section, Tavro::IsFirstRun},
    {Tavro::Section, Tavro::Port},
    {Tavro::Section, Tavro::ComputerName},
    {Tavro::Section, Tavro::PeerPort},
    // Programs and folders: a copy naming them would run or write where its author chose.
    {Tavro::Section, Tavro::PgDump},
    {Tavro::Section, Tavro::PgRestore},
    {Tavro::Section, Tavro::BackupDir},
    // The devices attached to this workstation.
    {Tavro::Section, Tavro::OpenCard},
    {Tavro::Section, Tavro::XPrintKind},
    {Tavro::Section, Tavro::MPrintKind},
    {Tavro::Section, Tavro::Size},
    {Tavro::Section, Tavro::LCount},
    {Settings::Pos::Section, Settings::Pos::Port},
    {Settings::Pos::Section, Settings::Pos::Port1},
    {Settings::Pos::Section, Settings::Pos::JPos},
    {Settings::Pos::Section, Settings::Pos::XPos},
    {Settings::SetCard::Section, Settings::SetCard::ComPost},
};

namespace {
const QString OperatorTable = u"管理员设置"_s;
// PostgreSQL cuts longer names short, and two databases would then share one.
constexpr int MaxNameBytes = 63;

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString canonical(const QString &path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QFileInfo(path).absoluteFilePath() : c;
}

// The rows of a statement's first column; nothing when it fails (`error` says why).
std::optional<QStringList> column(sqlite3 *db, const char *sql, QString *error)
{
    sqlite3_stmt *statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    QStringList values;
    while (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
        values << QString::fromUtf8(text ? text : "");
        rc = SQLITE_OK;
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) {
        *error = sqliteText(db, rc);
        return std::nullopt;
    }
    return values;
}

quint32 bigEndian(const QByteArray &bytes, int at, int size)
{
    quint32 v = 0;
    for (int i = 0; i < size; ++i)
        v = (v << 8) | quint8(bytes[at + i]);
    return v;
}

// A statement the server writes itself from bound names, so that no name is ever pasted into one.
QString serverStatement(Database &db, const QString &format, const QVariantList &names)
{
    QStringList marks;
    for (qsizetype i = 0; i < names.size(); ++i)
        marks << u"?::text"_s;
    return db.scalar(u"select format('%1', %2)"_s.arg(format, marks.join(u", "_s)), names).toString();
}

DatabaseRestore::Outcome refusal(const QString &reason)
{
    DatabaseRestore::Outcome o;
    o.reason = reason;
    return o;
}

// The day a name begins with, as it writes it ("2007-5-5"); empty when it begins with none.
QString dayAtStart(const QString &name, QDate *date = nullptr)
{
    static const QRegularExpression day(u"^(\\d{4})-(\\d{1,2})-(\\d{1,2})"_s);
    const QRegularExpressionMatch m = day.match(name);
    if (!m.hasMatch())
        return {};
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!d.isValid())
        return {};
    if (date)
        *date = d;
    return m.captured(0);
}

// The class of the advisory locks by which a restore claims its temporary database's name.
constexpr int RestoreLockClass = 0x686f74; // "hot"

bool objectInUse(const DbError &e)
{
    return e.driverText().contains(u"[55006]"_s);
}

// This system's tables, in lower case: the server keeps unquoted names so.
const QSet<QString> &ourTables()
{
    static const QSet<QString> names = [] {
        QSet<QString> n{SchemaUpgrade::VersionTable.toLower()};
        for (const TableDef &t : schemaTables())
            n.insert(t.name.toLower());
        return n;
    }();
    return names;
}

// The sequences the server names after a column that fills itself (identity or serial).
const QSet<QString> &ourSequences()
{
    static const QSet<QString> names = [] {
        QSet<QString> n;
        for (const TableDef &t : schemaTables())
            for (const ColumnDef &c : t.columns)
                n.insert(QString(t.name + u'_' + c.name + u"_seq"_s).toLower());
        return n;
    }();
    return names;
}

bool columnOf(const QString &table, const QString &column)
{
    const TableDef *t = schemaTable(table);
    if (!t)
        return false;
    return std::any_of(t->columns.begin(), t->columns.end(),
                       [&](const ColumnDef &c) { return c.name.compare(column, Qt::CaseInsensitive) == 0; });
}

// What was found besides this system's objects, for the reason: the first few.
QString firstFew(const QStringList &found)
{
    constexpr int Shown = 5;
    QString text = found.mid(0, Shown).join(u"、"_s);
    if (found.size() > Shown)
        text += u" 等%1项"_s.arg(found.size());
    return text;
}

// The objects of an SQLite file that this system's schema does not have; nothing when it cannot
// be read (`error` says why).
std::optional<QStringList> foreignSqliteObjects(sqlite3 *db, QString *error)
{
    sqlite3_stmt *statement = nullptr;
    int rc = sqlite3_prepare_v2(db, "select type, name, tbl_name, coalesce(sql, '') from sqlite_master", -1, &statement,
                                nullptr);
    QStringList found;
    const auto text = [&](int i) {
        const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(statement, i));
        return QString::fromUtf8(t ? t : "");
    };
    static const QSet<QString> internal{u"sqlite_sequence"_s, u"sqlite_stat1"_s, u"sqlite_stat2"_s, u"sqlite_stat3"_s,
                                        u"sqlite_stat4"_s};
    static const QRegularExpression plainTable(u"^\\s*create\\s+table\\s"_s, QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression plainIndex(u"^\\s*create\\s+(unique\\s+)?index\\s"_s,
                                               QRegularExpression::CaseInsensitiveOption);
    while (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
        rc = SQLITE_OK;
        const QString type = text(0), name = text(1), table = text(2).toLower(), sql = text(3);
        if (type == u"table"_s) {
            // A virtual table under one of our names is none of ours.
            if (internal.contains(name.toLower())
                || (ourTables().contains(name.toLower()) && plainTable.match(sql).hasMatch()))
                continue;
            found << u"数据表“%1”"_s.arg(name);
        } else if (type == u"index"_s) {
            // The engine's own index of a key has no statement.
            if (ourTables().contains(table)
                && (name.startsWith(u"sqlite_autoindex_"_s, Qt::CaseInsensitive) || plainIndex.match(sql).hasMatch()))
                continue;
            found << u"索引“%1”"_s.arg(name);
        } else if (type == u"trigger"_s) {
            found << u"触发器“%1”"_s.arg(name);
        } else if (type == u"view"_s) {
            found << u"视图“%1”"_s.arg(name);
        } else {
            found << type + name;
        }
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) {
        *error = sqliteText(db, rc);
        return std::nullopt;
    }
    return found;
}

// What a restored server database holds that no dump of this system brings: objects of other kinds
// or in other schemas, and privileges.
QStringList foreignServerObjects(Database &db, const QString &schema)
{
    static const QString system = u"('pg_catalog', 'information_schema')"_s;
    const QString sql
        = u"select '模式“' || nspname || '”' from pg_namespace where nspname not in ('pg_catalog', "
          u"'information_schema', ?) "
          u"and nspname !~ '^pg_(toast|temp_|toast_temp_)' "
          u"union all select '函数“' || p.oid::regprocedure::text || '”' from pg_proc p join pg_namespace n "
          u"on n.oid = p.pronamespace where n.nspname not in %1 "
          u"union all select '触发器“' || tgname || '”' from pg_trigger where not tgisinternal "
          u"union all select '规则“' || r.rulename || '”' from pg_rewrite r join pg_class c on c.oid = r.ev_class "
          u"join pg_namespace n on n.oid = c.relnamespace where n.nspname not in %1 and r.rulename <> '_RETURN' "
          u"union all select '扩展“' || extname || '”' from pg_extension where extname <> 'plpgsql' "
          u"union all select '事件触发器“' || evtname || '”' from pg_event_trigger "
          u"union all select '行安全策略“' || polname || '”' from pg_policy "
          u"union all select '发布“' || pubname || '”' from pg_publication "
          u"union all select '类型转换“' || castsource::regtype::text || '->' || casttarget::regtype::text || '”' "
          u"from pg_cast where oid >= 16384 "
          u"union all select '类型“' || t.typname || '”' from pg_type t join pg_namespace n on n.oid = t.typnamespace "
          u"where n.nspname not in %1 and t.typtype <> 'c' and t.typelem = 0 "
          u"union all select '运算符“' || o.oprname || '”' from pg_operator o join pg_namespace n on n.oid = "
          u"o.oprnamespace "
          u"where n.nspname not in %1 "
          u"union all select '运算符类“' || c.opcname || '”' from pg_opclass c join pg_namespace n on n.oid = "
          u"c.opcnamespace "
          u"where n.nspname not in %1 "
          u"union all select '排序规则“' || c.collname || '”' from pg_collation c join pg_namespace n "
          u"on n.oid = c.collnamespace where n.nspname not in %1 "
          u"union all select '编码转换“' || c.conname || '”' from pg_conversion c join pg_namespace n "
          u"on n.oid = c.connamespace where n.nspname not in %1 "
          u"union all select '全文检索配置“' || c.cfgname || '”' from pg_ts_config c join pg_namespace n "
          u"on n.oid = c.cfgnamespace where n.nspname not in %1 "
          u"union all select '全文检索词典“' || c.dictname || '”' from pg_ts_dict c join pg_namespace n "
          u"on n.oid = c.dictnamespace where n.nspname not in %1 "
          u"union all select '统计对象“' || stxname || '”' from pg_statistic_ext "
          u"union all select '大对象“' || oid::text || '”' from pg_largeobject_metadata "
          u"union all select '默认权限“' || defaclobjtype::text || '”' from pg_default_acl"_s.arg(system);
    QStringList found;
    for (const QSqlRecord &r : db.rows(sql, {schema}))
        found << r.value(0).toString();
    // The relations of the schema: our tables, their indexes and the sequences that fill their
    // columns; no privileges on any of them.
    const QString relations
        = u"select c.relname, c.relkind::text, coalesce(t.relname, ''), "
          u"c.relacl is not null or exists (select 1 from pg_attribute a where a.attrelid = c.oid "
          u"and a.attacl is not null) "
          u"from pg_class c join pg_namespace n on n.oid = c.relnamespace "
          u"left join pg_index i on i.indexrelid = c.oid "
          u"left join pg_depend d on c.relkind = 'S' and d.classid = 'pg_class'::regclass and d.objid = c.oid "
          u"and d.refclassid = 'pg_class'::regclass and d.deptype in ('a', 'i') "
          u"left join pg_class t on t.oid = coalesce(i.indrelid, d.refobjid) "
          u"where n.nspname = ? order by c.relname"_s;
    for (const QSqlRecord &r : db.rows(relations, {schema})) {
        const QString name = r.value(0).toString();
        const QString kind = r.value(1).toString();
        const QString owner = r.value(2).toString().toLower();
        bool ours = false;
        if (kind == u"r"_s || kind == u"p"_s)
            ours = ourTables().contains(name.toLower());
        else if (kind == u"i"_s || kind == u"I"_s || kind == u"S"_s)
            ours = ourTables().contains(owner);
        if (!ours)
            found << u"对象“%1”"_s.arg(name);
        else if (r.value(3).toBool())
            found << u"“%1”的权限"_s.arg(name);
    }
    return found;
}
} // namespace

DatabaseRestore::Connection DatabaseRestore::sameThread(Database &db)
{
    const ConnectionParams params = db.params();
    return {[&db] { db.close(); },
            [&db, params]() -> QString {
                try {
                    db.open(params);
                } catch (const DbError &e) {
                    return e.text();
                }
                return {};
            }};
}

QString DatabaseRestore::settingsCopyFor(const QString &file)
{
    return DatabaseBackup::settingsCopyPath(file);
}

QString DatabaseRestore::datedSettingsCopyFor(const QString &file)
{
    const QFileInfo info(file);
    const QString day = dayAtStart(info.fileName());
    // The day as the name writes it: a backup of the old programs wrote 2007-5-5collocate.
    return day.isEmpty() ? QString() : info.absoluteDir().filePath(day + u"collocate"_s);
}

QString DatabaseRestore::restoreSettings(const QString &settingsPath, const QString &settingsCopy, bool *taken)
{
    if (taken)
        *taken = false;
    if (settingsCopy.isEmpty() || !QFileInfo(settingsCopy).isFile())
        return {};
    QFile f(settingsCopy);
    if (!f.open(QIODevice::ReadOnly))
        return u"无法读取设置文件的副本%1，设置没有改变。"_s.arg(shown(settingsCopy));
    // Read one byte past the limit, so that a huge file is never taken in whole.
    const QByteArray raw = f.read(TIniIo::MaxFileBytes + 1);
    if (raw.size() > TIniIo::MaxFileBytes)
        return u"设置文件的副本%1大于1 MiB，不是设置文件的副本，设置没有改变。"_s.arg(shown(settingsCopy));
    // The mark names the backup the copy belongs to; it is no setting.
    const QByteArray content = DatabaseBackup::withoutMark(raw);
    try {
        // A settings file holds the database setting; anything else is no copy of one.
        if (!TIniIo(settingsCopy).ReadSection(Tavro::Section).contains(Tavro::DataObject, Qt::CaseInsensitive))
            return u"%1不是设置文件的副本，设置没有改变。"_s.arg(shown(settingsCopy));
        TIniIo(settingsPath).replaceKeeping(content, KeptSettings);
    } catch (const AppError &e) {
        return u"设置没有改变：%1"_s.arg(e.text());
    }
    if (taken)
        *taken = true;
    return {};
}

Prompter::Message DatabaseRestore::failureMessage(const Outcome &outcome)
{
    if (outcome.reason == InUseText)
        return Prompter::Message::error(InUseText, u"数据还原"_s);
    QString text = FailureText + u'\n' + outcome.reason;
    if (outcome.unchanged)
        text += u"\n原有数据没有改变。"_s;
    return Prompter::Message::error(text, u"数据还原"_s);
}

DatabaseRestore::DatabaseRestore(Database &db, const TIniIo &settings, const QString &file, const QDateTime &now)
    : m_params(db.params()), m_settingsPath(settings.IniFilePath()), m_file(QFileInfo(file).absoluteFilePath()),
      m_stamp(now.toString(u"yyyyMMddHHmmss"_s))
{
    if (m_params.engine == Engine::SQLite) {
        const QFileInfo live(m_params.sqlitePath);
        const QString base = live.absoluteDir().filePath(live.completeBaseName() + u"-还原前-"_s + m_stamp);
        m_safetyCopy = base + u".db"_s;
        // An earlier restore of the same second keeps its copy.
        for (int n = 2; QFileInfo::exists(m_safetyCopy); ++n)
            m_safetyCopy = base + u'-' + QString::number(n) + u".db"_s;
        m_safety = std::make_unique<DatabaseBackup>(db, settings, m_safetyCopy, QString());
        return;
    }
    QString setting;
    const QString key = PostgresTools::settingKey(u"pg_restore"_s);
    try {
        // A missing key reads as the text "NULL".
        if (settings.ReadSection(Tavro::Section).contains(key, Qt::CaseInsensitive))
            setting = settings.ReadString(Tavro::Section, key);
    } catch (const AppError &) {
    }
    m_search = PostgresTools::defaultSearch(u"pg_restore"_s, setting);
    try {
        m_serverMajor = PostgresTools::serverMajor(db);
        m_schema = db.scalar(u"select current_schema()"_s).toString();
    } catch (const DbError &e) {
        m_failure = e.text();
    }
}

DatabaseRestore::~DatabaseRestore() = default;

DatabaseRestore::Kind DatabaseRestore::kindOf(QString *error) const
{
    QFile f(m_file);
    if (QFileInfo(m_file).isDir())
        return Kind::Folder;
    if (!QFileInfo(m_file).isFile()) {
        *error = u"文件不存在"_s;
        return Kind::Unreadable;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return Kind::Unreadable;
    }
    const QByteArray head = f.read(4096);
    if (head.startsWith(QByteArray("SQLite format 3\0", 16)))
        return Kind::Sqlite;
    if (head.startsWith("PGDMP"))
        return Kind::PgDump;
    if (QFileInfo(m_file).fileName().endsWith(u"collocate"_s, Qt::CaseInsensitive)
        || head.toUpper().contains(QByteArray('[' + Tavro::Section.toLatin1() + ']')))
        return Kind::SettingsCopy;
    return Kind::Other;
}

QString DatabaseRestore::refusedKind(Kind kind, const QString &error) const
{
    const bool server = m_params.engine == Engine::PostgreSQL;
    switch (kind) {
    case Kind::Unreadable:
        return u"无法读取所选文件%1：%2"_s.arg(shown(m_file), error);
    case Kind::Folder:
        return u"所选的%1是文件夹，不是数据库备份文件，不能用它还原。请选择文件夹里的备份文件。"_s.arg(shown(m_file));
    case Kind::SettingsCopy:
        return u"所选文件是设置文件的副本，不是数据库备份文件。请选择名称以“备份文件”结尾的那个文件。"_s;
    case Kind::Other:
        return u"所选文件不是数据库备份文件，不能用它还原。"_s;
    case Kind::Sqlite:
        return server ? u"所选文件是本地数据库的备份，而本机使用的是数据库服务器，不能用它还原。"_s : QString();
    case Kind::PgDump:
        return server ? QString()
                      : u"所选文件是数据库服务器（PostgreSQL）的备份，而本机使用的是本地数据库，不能用它还原。"_s;
    }
    return {};
}

DatabaseRestore::Outcome DatabaseRestore::run(const Progress &progress, const Connection &connection) const
{
    const Progress report = progress ? progress : [](int, int) {};
    if (!m_failure.isEmpty())
        return refusal(m_failure);
    QString error;
    if (const QString refused = refusedKind(kindOf(&error), error); !refused.isEmpty())
        return refusal(refused);
    Outcome outcome = m_params.engine == Engine::SQLite ? restoreSqlite(report) : restorePostgres(report, connection);
    if (outcome.ok) {
        takeSettings(outcome);
        report(10000, 10000);
    }
    return outcome;
}

QString DatabaseRestore::pairedSettingsCopy(const QString &file, QString *refused)
{
    refused->clear();
    QString error;
    QByteArray print;
    const auto printOfFile = [&] {
        if (print.isEmpty() && error.isEmpty())
            print = DatabaseBackup::fingerprint(file, &error);
        return print;
    };
    const auto markIn = [](const QString &copy) {
        QFile f(copy);
        return f.open(QIODevice::ReadOnly) ? DatabaseBackup::markOf(f.read(256)) : QByteArray();
    };
    const QString own = settingsCopyFor(file);
    if (QFileInfo(own).isFile()) {
        const QByteArray mark = markIn(own);
        if (!mark.isEmpty() && mark == printOfFile())
            return own;
        *refused = u"设置文件的副本%1与所选文件不是同一次备份的，设置没有改变。"_s.arg(shown(own));
        return {};
    }
    // A backup written before the copies were named after their database copy: the copy of the
    // day the name begins with, when the database copy was written on that very day.
    const QString dated = datedSettingsCopyFor(file);
    if (dated.isEmpty() || !QFileInfo(dated).isFile())
        return {};
    const QByteArray mark = markIn(dated);
    QDate day;
    dayAtStart(QFileInfo(file).fileName(), &day);
    const bool sameBackup = mark.isEmpty() ? QFileInfo(file).lastModified().date() == day : mark == printOfFile();
    if (sameBackup)
        return dated;
    *refused
        = u"设置文件的副本%1不是在所选备份的那一天写的，不能确定它属于这次备份，设置没有改变。"_s.arg(shown(dated));
    return {};
}

void DatabaseRestore::takeSettings(Outcome &outcome) const
{
    QString refused;
    const QString copy = pairedSettingsCopy(m_file, &refused);
    if (!refused.isEmpty())
        outcome.note = QString(outcome.note + u'\n' + refused).trimmed();
    if (copy.isEmpty())
        return;
    bool taken = false;
    if (const QString why = restoreSettings(m_settingsPath, copy, &taken); !why.isEmpty())
        outcome.note = QString(outcome.note + u'\n' + why).trimmed();
    if (taken)
        outcome.settingsCopy = copy;
}

DatabaseRestore::Outcome DatabaseRestore::restoreSqlite(const Progress &progress) const
{
    const auto refused = refusal;
    if (canonical(m_file) == canonical(m_params.sqlitePath))
        return refused(u"所选文件就是正在使用的数据库，不能用它还原。"_s);
    // A database in use keeps its latest writes in the log beside it: the file alone is no backup.
    const QString wal = m_file + u"-wal"_s;
    if (QFileInfo(wal).size() > 0)
        return refused(
            u"所选文件旁边还有它的日志文件%1，它是正在使用的数据库，不是备份文件，不能用它还原。"_s.arg(shown(wal)));

    QFile f(m_file);
    if (!f.open(QIODevice::ReadOnly))
        return refused(u"无法读取所选文件%1：%2"_s.arg(shown(m_file), f.errorString()));
    const QByteArray header = f.read(100);
    const qint64 size = f.size();
    f.close();
    const QString incomplete = u"所选备份文件不完整（可能没有复制完），不能用它还原。"_s;
    if (header.size() < 100)
        return refused(incomplete);
    quint32 pageSize = bigEndian(header, 16, 2);
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return refused(u"所选备份文件已经损坏，不能用它还原。"_s);
    // The page count in the header holds when the header says it does (the two counters agree).
    const quint32 pages = bigEndian(header, 28, 4);
    const bool pagesValid = pages > 0 && header.mid(24, 4) == header.mid(92, 4);
    if (size % pageSize != 0 || (pagesValid && qint64(pages) * pageSize > size))
        return refused(incomplete);

    progress(0, 1000);
    // Read as it is: no lock, no journal, nothing written beside the file (it may be on a stick).
    SqliteConnection source;
    const QString uri = QUrl::fromLocalFile(m_file).toString(QUrl::FullyEncoded) + u"?mode=ro&immutable=1"_s;
    int rc = sqlite3_open_v2(uri.toUtf8().constData(), &source.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK)
        return refused(u"无法打开所选文件：%1"_s.arg(sqliteText(source.db, rc)));
    QString error;
    const auto checked = column(source.db, "PRAGMA integrity_check", &error);
    if (!checked || checked->isEmpty() || checked->front() != u"ok"_s)
        return refused(
            u"所选备份文件已经损坏，不能用它还原。（%1）"_s.arg(checked ? checked->mid(0, 3).join(u"；"_s) : error));
    const auto tables
        = column(source.db, "select name from sqlite_master where type = 'table' and name not like 'sqlite_%'", &error);
    if (!tables)
        return refused(u"无法读取所选文件：%1"_s.arg(error));
    if (!tables->contains(OperatorTable))
        return refused(u"所选文件中没有本系统的数据表，不是本系统的备份，不能用它还原。"_s);
    // A trigger or a view would act in the live database after the restore.
    const auto foreign = foreignSqliteObjects(source.db, &error);
    if (!foreign)
        return refused(u"无法读取所选文件：%1"_s.arg(error));
    if (!foreign->isEmpty())
        return refused(u"所选文件中含有不属于本系统的对象（%1），不能用它还原。"_s.arg(firstFew(*foreign)));
    if (tables->contains(SchemaUpgrade::VersionTable)) {
        const auto version = column(source.db, "select max(版本) from 数据库版本", &error);
        if (!version)
            return refused(u"无法读取所选文件：%1"_s.arg(error));
        if (!version->isEmpty() && version->front().toInt() > SchemaUpgrade::CurrentVersion)
            return refused(u"所选备份由更新版本的程序建立，本程序无法使用，不能用它还原。"_s);
    }

    // The data before the restore, kept beside the database.
    const DatabaseBackup::Outcome kept = m_safety->run([&](qint64 done, qint64 total) {
        if (total > 0)
            progress(int(1000 + done * 3000 / total), int(1000 + done * 3000 / total));
    });
    if (!kept.ok)
        return refused(u"无法保存还原前的数据库副本：%1"_s.arg(kept.reason));
    progress(4000, 4000);

    SqliteConnection target;
    rc = sqlite3_open_v2(QFile::encodeName(m_params.sqlitePath).constData(), &target.db, SQLITE_OPEN_READWRITE,
                         nullptr);
    if (rc != SQLITE_OK)
        return refused(u"无法打开数据库：%1"_s.arg(sqliteText(target.db, rc)));
    sqlite3_busy_timeout(target.db, 5000);
    sqlite3_backup *backup = sqlite3_backup_init(target.db, "main", source.db, "main");
    if (!backup)
        return refused(u"无法还原数据库：%1"_s.arg(sqliteText(target.db, sqlite3_errcode(target.db))));
    // One write transaction on the live database from the first step to the last: the other
    // program sees the data before or after, never a part, and a failure leaves it as it was.
    // The other program may be writing: a restore waits longer for it than a backup, which only reads.
    rc = runSqliteBackup(backup, 256, 10000, [&](int done, int total) {
        if (total > 0) {
            const int value = 4000 + int(qint64(done) * 5900 / total);
            progress(value, value);
        }
    });
    if (rc != SQLITE_DONE) {
        const QString why = rc == SQLITE_BUSY || rc == SQLITE_LOCKED ? u"数据库一直被其他程序占用"_s
                                                                     : QString::fromUtf8(sqlite3_errstr(rc));
        return refused(u"无法还原数据库：%1"_s.arg(why));
    }
    if (const int finished = sqlite3_errcode(target.db); finished != SQLITE_OK)
        return refused(u"无法还原数据库：%1"_s.arg(sqliteText(target.db, finished)));
    Outcome done;
    done.ok = true;
    done.before = m_safetyCopy;
    return done;
}

int DatabaseRestore::dropAbandonedTemporaries(Database &maintenance, const QString &name)
{
    int dropped = 0;
    try {
        const QRegularExpression ours(u"^"_s + QRegularExpression::escape(name) + u"_restore_\\d{14}(_\\d+)?$"_s);
        // Listed first: a database there already was claimed before it was made, so a restore
        // under way shows in the locks looked at afterwards.
        QStringList found;
        for (const QSqlRecord &r : maintenance.rows(u"select datname from pg_database where strpos(datname, ?) = 1"_s,
                                                    {QString(name + u"_restore_"_s)}))
            if (const QString n = r.value(0).toString(); ours.match(n).hasMatch())
                found << n;
        for (const QString &n : std::as_const(found)) {
            const int users
                = maintenance
                      .scalar(u"select (select count(*) from pg_locks where locktype = 'advisory' and classid = ?::oid "
                              u"and objid = hashtext(?)::oid and objsubid = 2) "
                              u"+ (select count(*) from pg_stat_activity where datname = ?)"_s,
                              {RestoreLockClass, n, n})
                      .toInt();
            if (users > 0)
                continue;
            try {
                // Refused while a session connects to it meanwhile: it stays for the next time.
                maintenance.exec(serverStatement(maintenance, u"DROP DATABASE IF EXISTS %I"_s, {n}));
                ++dropped;
            } catch (const DbError &) {
            }
        }
    } catch (const DbError &) {
        // Cleaning is no part of the restore: what is left stays for the next one.
    }
    return dropped;
}

DatabaseRestore::Outcome DatabaseRestore::restorePostgres(const Progress &progress, const Connection &connection) const
{
    const auto refused = refusal;
    const PostgresTools::Found pgRestore = PostgresTools::find(u"pg_restore"_s, m_serverMajor, m_search);
    if (pgRestore.program.isEmpty())
        return refused(pgRestore.reason);
    const PostgresTools::ClientSession session(m_params);
    if (!session.failure().isEmpty())
        return refused(session.failure());

    // The dump's table of contents: a dump of this system holds the operators table.
    progress(0, 500);
    QTemporaryDir scratch(QDir::temp().filePath(u"hotel-restore-XXXXXX"_s));
    if (!scratch.isValid())
        return refused(u"无法建立临时文件夹：%1"_s.arg(scratch.errorString()));
    const QString listPath = scratch.filePath(u"list"_s);
    const PostgresTools::RunOutcome listed
        = PostgresTools::run(pgRestore.program, {u"--list"_s, u"--file="_s + listPath, m_file}, session.environment());
    if (!listed.ok)
        return refused(u"所选文件不是完整的数据库备份文件：%1"_s.arg(listed.reason));
    QFile list(listPath);
    if (!list.open(QIODevice::ReadOnly))
        return refused(u"所选文件不是完整的数据库备份文件。"_s);
    static const QRegularExpression ourTable(u"^\\d+; \\d+ \\d+ TABLE \\S+ "_s + OperatorTable + u" "_s,
                                             QRegularExpression::MultilineOption);
    const QString contents = QString::fromUtf8(list.readAll());
    list.close();
    if (!ourTable.match(contents).hasMatch())
        return refused(u"所选备份中没有本系统的数据表，不是本系统的备份，不能用它还原。"_s);
    // Only the entries of our kinds are restored: any other one runs its own SQL as this login.
    QString kept;
    if (const QString foreign = onlyOurEntries(contents, &kept); !foreign.isEmpty())
        return refused(u"所选备份中含有不属于本系统的内容（%1），不能用它还原。"_s.arg(foreign));
    const QString keptPath = scratch.filePath(u"kept"_s);
    QFile keptList(keptPath);
    if (!keptList.open(QIODevice::WriteOnly) || keptList.write(kept.toUtf8()) < 0 || !keptList.flush())
        return refused(u"无法写临时文件%1：%2"_s.arg(shown(keptPath), keptList.errorString()));
    keptList.close();
    // pg_restore sends some of an entry's SQL as the dump has it: the whole script is looked at first.
    const QString scriptPath = scratch.filePath(u"script"_s);
    const PostgresTools::RunOutcome scripted = PostgresTools::run(
        pgRestore.program,
        {u"--no-owner"_s, u"--no-privileges"_s, u"--use-list="_s + keptPath, u"--file="_s + scriptPath, m_file},
        session.environment());
    if (!scripted.ok)
        return refused(u"所选文件不是完整的数据库备份文件：%1"_s.arg(scripted.reason));
    QFile script(scriptPath);
    if (!script.open(QIODevice::ReadOnly))
        return refused(u"无法读取临时文件%1：%2"_s.arg(shown(scriptPath), script.errorString()));
    if (const QString statement = unexpectedStatement(script.readAll()); !statement.isEmpty())
        return refused(u"所选备份中含有不属于本系统的语句（%1），不能用它还原。"_s.arg(statement));
    script.close();

    const QString name = m_params.database;
    std::unique_ptr<Database> maintenance;
    QString maintenanceError;
    // The databases are created and renamed from another one: "postgres", else "template1".
    for (const QString &other : {u"postgres"_s, u"template1"_s}) {
        ConnectionParams p = m_params;
        p.database = other;
        auto db = std::make_unique<Database>();
        try {
            db->open(p);
            maintenance = std::move(db);
            break;
        } catch (const DbError &e) {
            maintenanceError = e.text();
        }
    }
    if (!maintenance)
        return refused(maintenanceError);

    // What killed restores left on the server: each a whole copy of the data.
    dropAbandonedTemporaries(*maintenance, name);

    QString temporary;
    QString before;
    try {
        // Names of their own: an earlier restore of the same second keeps its databases. The name is
        // claimed before its database exists and held to the end, which tells a cleaner that this
        // restore is under way.
        for (int n = 1; temporary.isEmpty(); ++n) {
            const QString suffix = m_stamp + (n > 1 ? u'_' + QString::number(n) : QString());
            const QString t = name + u"_restore_"_s + suffix;
            const QString b = name + u"_before_restore_"_s + suffix;
            if (b.toUtf8().size() > MaxNameBytes)
                return refused(u"数据库名%1太长，无法为还原建立临时数据库。"_s.arg(name));
            if (!maintenance->scalar(u"select pg_try_advisory_lock(?, hashtext(?))"_s, {RestoreLockClass, t}).toBool())
                continue;
            if (maintenance->scalar(u"select count(*) from pg_database where datname in (?, ?)"_s, {t, b}).toInt()
                == 0) {
                temporary = t;
                before = b;
            } else {
                maintenance->scalar(u"select pg_advisory_unlock(?, hashtext(?))"_s, {RestoreLockClass, t});
            }
        }
        // The new database as the old one is made: its encoding and its collation.
        const QVariant create = maintenance->scalar(
            u"select format('CREATE DATABASE %I TEMPLATE template0 ENCODING %L LC_COLLATE %L LC_CTYPE %L', "
            u"?::text, pg_encoding_to_char(encoding), datcollate, datctype) from pg_database where datname = ?"_s,
            {temporary, name});
        if (!create.isValid())
            return refused(u"服务器上没有数据库%1。"_s.arg(name));
        maintenance->exec(create.toString());
    } catch (const DbError &e) {
        return refused(u"无法为还原建立临时数据库：%1"_s.arg(e.text()));
    }

    // From here on a failure drops the temporary database: this run made it, and nothing else.
    const auto dropTemporary = [&](Outcome failed) {
        try {
            maintenance->exec(serverStatement(*maintenance, u"DROP DATABASE %I"_s, {temporary}));
        } catch (const DbError &e) {
            failed.reason
                += u"\n还原用的临时数据库%1没有能删除（%2），请数据库管理员删除它。"_s.arg(temporary, e.text());
        }
        return failed;
    };

    progress(500, 8000);
    const PostgresTools::RunOutcome restored
        = PostgresTools::run(pgRestore.program,
                             QStringList{u"--exit-on-error"_s, u"--single-transaction"_s, u"--no-owner"_s,
                                         u"--no-privileges"_s, u"--use-list="_s + keptPath}
                                 + session.connectionArguments(temporary) + QStringList{m_file},
                             session.environment());
    if (!restored.ok)
        return dropTemporary(refused(u"备份文件无法还原：%1"_s.arg(restored.reason)));

    progress(8000, 8500);
    SchemaUpgrade::State state = SchemaUpgrade::State::Empty;
    QStringList foreign;
    try {
        // Closed before anything else happens to the database: a session on it would hold it.
        ConnectionParams p = m_params;
        p.database = temporary;
        Database restoredDb;
        restoredDb.open(p);
        state = SchemaUpgrade::inspect(restoredDb);
        foreign = foreignServerObjects(restoredDb, m_schema);
    } catch (const DbError &e) {
        return dropTemporary(refused(u"无法读取还原的数据：%1"_s.arg(e.text())));
    }
    switch (state) {
    case SchemaUpgrade::State::Ours:
        break;
    case SchemaUpgrade::State::Newer:
        return dropTemporary(refused(u"所选备份由更新版本的程序建立，本程序无法使用，不能用它还原。"_s));
    case SchemaUpgrade::State::Empty:
    case SchemaUpgrade::State::Foreign:
        return dropTemporary(refused(u"所选备份中没有本系统的数据表，不是本系统的备份，不能用它还原。"_s));
    }
    if (!foreign.isEmpty())
        return dropTemporary(
            refused(u"还原的数据中含有不属于本系统的内容（%1），不能用它还原。"_s.arg(firstFew(foreign))));

    // The new data is complete: only now does the old database give way, under another name.
    progress(8500, 9500);
    if (connection.close)
        connection.close();
    const auto reopen = [&](Outcome &o) {
        if (!connection.reopen)
            return;
        if (const QString why = connection.reopen(); !why.isEmpty())
            o.reason += u"\n无法重新连接数据库：%1"_s.arg(why);
    };
    const auto rename = [&](const QString &from, const QString &to) {
        maintenance->exec(serverStatement(*maintenance, u"ALTER DATABASE %I RENAME TO %I"_s, {from, to}));
    };
    try {
        // Both renames in one transaction: a kill, a crash or a lost connection between them leaves
        // the old database under its name, never none.
        runCommand(*maintenance, [&](Transaction &tx) {
            rename(name, before);
            rename(temporary, name);
            tx.commit();
        });
    } catch (const DbError &e) {
        // Another workstation (or velmar) still works on it: it stays as it was.
        Outcome failed = refused(objectInUse(e) ? InUseText : u"无法更换数据库%1：%2"_s.arg(name, e.text()));
        reopen(failed);
        return dropTemporary(failed);
    }
    Outcome done;
    done.ok = true;
    done.before = before;
    reopen(done);
    done.note = done.reason.trimmed();
    done.reason.clear();
    return done;
}

QString DatabaseRestore::onlyOurEntries(const QString &list, QString *kept) const
{
    // "id; tableoid oid KIND schema name [name] owner", KIND one or more words.
    static const QRegularExpression entry(u"^(\\d+); \\d+ \\d+ (.*)$"_s);
    // Longest first: a kind may begin with another one's words.
    static const QStringList kinds{
        u"SEQUENCE OWNED BY"_s, u"SEQUENCE SET"_s, u"TABLE DATA"_s, u"DEFAULT ACL"_s, u"SEQUENCE"_s, u"CONSTRAINT"_s,
        u"DEFAULT"_s,           u"TABLE"_s,        u"INDEX"_s,      u"ACL"_s,         u"COMMENT"_s,  u"SCHEMA"_s};
    QStringList found;
    for (const QString &raw : list.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        const QRegularExpressionMatch m = entry.match(line);
        QString kind;
        QStringList words;
        if (m.hasMatch()) {
            const QString rest = m.captured(2);
            for (const QString &k : kinds) {
                if (rest.startsWith(k + u' ')) {
                    kind = k;
                    words = rest.mid(k.size() + 1).split(u' ');
                    break;
                }
            }
        }
        // Privileges and comments are not restored; the schema is there already.
        if (kind == u"ACL"_s || kind == u"DEFAULT ACL"_s || kind == u"COMMENT"_s)
            continue;
        if (kind == u"SCHEMA"_s && words.size() == 3 && words[0] == u"-"_s && words[1] == m_schema)
            continue;
        bool ours = false;
        // Then the name, with the table first for defaults and constraints, and the owner.
        if (!kind.isEmpty() && !words.isEmpty() && words[0] == m_schema) {
            if (kind == u"TABLE"_s || kind == u"TABLE DATA"_s)
                ours = words.size() == 3 && ourTables().contains(words[1].toLower());
            else if (kind.startsWith(u"SEQUENCE"_s))
                ours = words.size() == 3 && ourSequences().contains(words[1].toLower());
            else if (kind == u"INDEX"_s)
                ours = words.size() == 3; // its table is looked at once restored
            else if (kind == u"CONSTRAINT"_s)
                ours = words.size() == 4 && ourTables().contains(words[1].toLower());
            else if (kind == u"DEFAULT"_s)
                ours = words.size() == 4 && columnOf(words[1], words[2]);
        }
        if (!ours) {
            // Named without its owner, who is no part of what it is.
            found << (m.hasMatch() ? m.captured(2).section(u' ', 0, -2) : line);
            continue;
        }
        *kept += line + u'\n';
    }
    return firstFew(found);
}

QString DatabaseRestore::unexpectedStatement(const QByteArray &script)
{
    static const QList<QRegularExpression> allowed = [] {
        QList<QRegularExpression> r;
        for (const QString &p :
             {u"^SET (statement_timeout|lock_timeout|idle_in_transaction_session_timeout|transaction_timeout|"
              u"client_encoding|standard_conforming_strings|check_function_bodies|xmloption|client_min_messages|"
              u"row_security|default_tablespace|default_table_access_method|default_with_oids) = "
              u"('[A-Za-z0-9_]*'|[A-Za-z0-9_]+)$"_s,
              u"^SELECT pg_catalog\\.set_config\\('search_path', '', false\\)$"_s,
              u"^SELECT pg_catalog\\.setval\\('[^']*', \\d+, (true|false)\\)$"_s, u"^CREATE TABLE \\S+ \\("_s,
              u"^CREATE SEQUENCE "_s, u"^ALTER TABLE "_s, u"^ALTER SEQUENCE "_s, u"^CREATE (UNIQUE )?INDEX "_s,
              u"^COPY \\S+ \\([^;]*\\) FROM stdin$"_s})
            r << QRegularExpression(p);
        return r;
    }();
    static const QRegularExpression metaCommand(u"^\\\\(restrict|unrestrict) [A-Za-z0-9]+$"_s);
    static const QRegularExpression spaces(u"\\s+"_s);
    const qsizetype n = script.size();
    const auto lineEnd = [&](qsizetype from) {
        const qsizetype e = script.indexOf('\n', from);
        return e < 0 ? n : e;
    };
    // Past a comment "/* ... */", which may hold others.
    const auto commentEnd = [&](qsizetype from) {
        int depth = 1;
        for (from += 2; from < n && depth > 0; ++from) {
            if (script.mid(from, 2) == "/*") {
                ++depth;
                ++from;
            } else if (script.mid(from, 2) == "*/") {
                --depth;
                ++from;
            }
        }
        return from;
    };
    const auto shownStatement = [](QString text) {
        text = text.simplified();
        return text.size() > 60 ? text.left(60) + u"…"_s : text;
    };
    qsizetype pos = 0;
    while (pos < n) {
        const char c = script[pos];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++pos;
            continue;
        }
        if (script.mid(pos, 2) == "--") {
            pos = lineEnd(pos);
            continue;
        }
        if (script.mid(pos, 2) == "/*") {
            pos = commentEnd(pos);
            continue;
        }
        if (c == '\\') {
            const qsizetype e = lineEnd(pos);
            const QString line = QString::fromUtf8(script.mid(pos, e - pos)).trimmed();
            if (!metaCommand.match(line).hasMatch())
                return shownStatement(line);
            pos = e;
            continue;
        }
        // One statement: up to a semicolon outside quotes and comments.
        const qsizetype start = pos;
        bool ended = false;
        while (pos < n && !ended) {
            const char d = script[pos];
            if (d == '\'' || d == '"') {
                // Quotes are doubled inside; with standard strings no backslash escapes one.
                const bool escapes = d == '\'' && pos > start && (script[pos - 1] == 'E' || script[pos - 1] == 'e');
                for (++pos; pos < n; ++pos) {
                    if (escapes && script[pos] == '\\') {
                        ++pos;
                    } else if (script[pos] == d) {
                        if (pos + 1 < n && script[pos + 1] == d)
                            ++pos;
                        else
                            break;
                    }
                }
                ++pos;
            } else if (d == '$') {
                static const QRegularExpression tag(u"^\\$[A-Za-z_]*\\$"_s);
                const QRegularExpressionMatch m = tag.match(QString::fromLatin1(script.mid(pos, 64)));
                if (m.hasMatch()) {
                    const QByteArray t = m.captured(0).toLatin1();
                    const qsizetype close = script.indexOf(t, pos + t.size());
                    pos = close < 0 ? n : close + t.size();
                } else {
                    ++pos;
                }
            } else if (script.mid(pos, 2) == "--") {
                pos = lineEnd(pos);
            } else if (script.mid(pos, 2) == "/*") {
                pos = commentEnd(pos);
            } else if (d == ';') {
                ended = true;
            } else {
                ++pos;
            }
        }
        const QString statement = QString::fromUtf8(script.mid(start, pos - start)).replace(spaces, u" "_s).trimmed();
        if (!ended || !std::any_of(allowed.begin(), allowed.end(), [&](const QRegularExpression &r) {
                return r.match(statement).hasMatch();
            }))
            return shownStatement(statement);
        ++pos;
        if (statement.startsWith(u"COPY "_s)) {
            // The rows follow on the next line, up to a line "\.".
            pos = lineEnd(pos) + 1;
            while (pos < n) {
                const qsizetype e = lineEnd(pos);
                const bool last = script.mid(pos, e - pos) == "\\.";
                pos = e + 1;
                if (last)
                    break;
            }
        }
    }
    return {};
}
