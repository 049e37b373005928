#include "DatabaseRestore.h"

#include "CancelToken.h"
#include "DumpDataStream.h"
#include "Errors.h"
#include "IniIo.h"
#include "Schema.h"
#include "SchemaSql.h"
#include "SchemaUpgrade.h"
#include "ServerCopy.h"
#include "SettingsKeys.h"
#include "SqliteBackup.h"
#include "StopRequest.h"
#include "TempFile.h"
#include "Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <vector>

#include <optional>
#include <unistd.h>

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

// The rows of a statement's first column, with the texts bound in order; nothing when it fails
// (`error` says why).
std::optional<QStringList> boundColumn(sqlite3 *db, const char *sql, const QStringList &bound, QString *error)
{
    sqlite3_stmt *statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    for (int i = 0; rc == SQLITE_OK && i < bound.size(); ++i) {
        const QByteArray bytes = bound[i].toUtf8();
        rc = sqlite3_bind_text(statement, i + 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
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

std::optional<QStringList> column(sqlite3 *db, const char *sql, QString *error)
{
    return boundColumn(db, sql, QStringList(), error);
}

// The same for a statement with one bound text.
std::optional<QStringList> boundColumn(sqlite3 *db, const char *sql, const QString &value, QString *error)
{
    return boundColumn(db, sql, QStringList{value}, error);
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

// The sequence the server names after a key column that fills itself.
QString sequenceOf(const TableDef &t, const ColumnDef &c)
{
    return QString(t.name + u'_' + c.name + u"_seq"_s).toLower();
}

const QSet<QString> &ourSequences()
{
    static const QSet<QString> names = [] {
        QSet<QString> n;
        for (const TableDef &t : schemaTables())
            for (const ColumnDef &c : t.columns)
                if (c.kind == ColumnKind::AutoKey)
                    n.insert(sequenceOf(t, c));
        return n;
    }();
    return names;
}

// A column of ours, or one that an older layout had and the upgrade drops: its name as we write it;
// empty when it is neither.
QString ourColumn(const QString &table, const QString &column)
{
    if (table.compare(SchemaUpgrade::VersionTable, Qt::CaseInsensitive) == 0)
        return column.compare(u"版本"_s, Qt::CaseInsensitive) == 0 ? u"版本"_s : QString();
    const TableDef *t = schemaTable(table);
    if (!t)
        return {};
    if (const ColumnDef *c = t->column(column))
        return c->name;
    for (const QString &dropped : SchemaUpgrade::columnsDroppedByUpgrade(t->name))
        if (dropped.compare(column, Qt::CaseInsensitive) == 0)
            return dropped;
    return {};
}

bool columnOf(const QString &table, const QString &column)
{
    return !ourColumn(table, column).isEmpty();
}

// The columns a backup holds of one of our tables, in its order and named as we write them; nothing
// when one is not ours or comes twice (`found` names it).
std::optional<QStringList> ourColumns(const QString &table, const QStringList &columns, QString *found)
{
    QStringList names;
    for (const QString &column : columns) {
        const QString name = ourColumn(table, column);
        if (name.isEmpty() || names.contains(name, Qt::CaseInsensitive)) {
            *found = u"数据表“%1”的列“%2”"_s.arg(table, column);
            return std::nullopt;
        }
        names << name;
    }
    return names;
}

// A key counter above this was set by no restaurant's use (a thousand years of a busy one's lines):
// the rows restored decide instead, so that a crafted counter at its end stops no sale.
constexpr qint64 MostKeptCounter = qint64(1) << 30;

// Names the server keeps as written, but for ASCII letters, which it folds when they are not quoted.
QString folded(const QString &name)
{
    QString out = name;
    for (QChar &c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() - u'A' + u'a');
    return out;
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

// Longer than the table of contents of any dump of this system.
constexpr qsizetype MaxListing = 16 * 1024 * 1024;

// A data script's rows taken into the database a restore made: each table built by this program's
// schema code as the backup's layout has it, its rows handed to the server as data.
class ServerRows final : public DumpDataStream::Sink {
public:
    ServerRows(Database &db, const QString &schema, int expected, std::function<void(int, int)> progress)
        : m_db(db), m_copy(db), m_schema(schema), m_expected(expected), m_progress(std::move(progress))
    {
    }

    QString beginTable(const QString &schema, const QString &table, const QStringList &columns) override
    {
        const bool version = table.compare(SchemaUpgrade::VersionTable, Qt::CaseInsensitive) == 0;
        const TableDef *def = schemaTable(table);
        if (schema != m_schema || (!def && !version))
            return u"所选备份中含有不属于本系统的内容（TABLE DATA %1 %2），不能用它还原。"_s.arg(schema, table);
        const QString name = version ? SchemaUpgrade::VersionTable : def->name;
        if (m_loaded.contains(table.toLower()))
            return u"所选备份中数据表%1的数据出现了两次，不是本系统的备份，不能用它还原。"_s.arg(name);
        QString notOurs;
        const std::optional<QStringList> names = ourColumns(name, columns, &notOurs);
        if (!names)
            return u"所选备份中含有不属于本系统的内容（%1），不能用它还原。"_s.arg(notOurs);
        m_loaded.insert(table.toLower());
        m_table = name;
        try {
            if (version) {
                m_db.exec(SchemaUpgrade::createVersionTableSql());
            } else {
                const RestoredTableSql sql = restoredTableSql(Engine::PostgreSQL, *def, *names,
                                                              SchemaUpgrade::keysDeclaredByUpgrade(def->name), false);
                m_db.exec(sql.create);
                m_after.push_back({def, sql});
            }
        } catch (const DbError &e) {
            return u"备份文件无法还原：%1"_s.arg(e.text());
        }
        if (const QString why = m_copy.begin(u"COPY "_s + name + u" ("_s + names->join(u", "_s) + u") FROM STDIN"_s);
            !why.isEmpty())
            return u"备份文件无法还原：%1"_s.arg(why);
        return {};
    }

    QString rows(const char *data, qsizetype size) override
    {
        const QString why = m_copy.put(data, size);
        return why.isEmpty() ? QString() : u"备份文件无法还原：%1"_s.arg(why);
    }

    QString endTable() override
    {
        if (const QString why = m_copy.end(); !why.isEmpty())
            return u"备份中数据表%1的数据无法还原：%2"_s.arg(m_table, why);
        m_progress(int(m_loaded.size()), std::max(m_expected, int(m_loaded.size())));
        return {};
    }

    QString sequenceValue(const QString &schema, const QString &sequence, qint64 value, bool called) override
    {
        if (schema != m_schema || !ourSequences().contains(sequence.toLower()))
            return u"所选备份中含有不属于本系统的内容（SEQUENCE SET %1 %2），不能用它还原。"_s.arg(schema, sequence);
        m_counters.insert(sequence.toLower(), called ? value : value - 1);
        return {};
    }

    // The tables whose rows came, in lower case.
    const QSet<QString> &loaded() const { return m_loaded; }

    // The keys and indexes once the rows are in, and each key counter from the rows restored (or the
    // backup's, when it lies beyond them within any real use). Throws DbError.
    void finishTables()
    {
        for (const auto &[def, sql] : m_after) {
            for (const QString &statement : sql.afterRows)
                m_db.exec(statement);
            for (const QString &statement : sql.upgradeKeysAfterRows) {
                try {
                    m_db.exec(statement);
                } catch (const DbError &e) {
                    // Rows of an older layout repeat the key: the upgrade merges them, then declares it.
                    if (!isUniqueViolation(e))
                        throw;
                }
            }
            for (const ColumnDef &c : def->columns) {
                if (c.kind != ColumnKind::AutoKey)
                    continue;
                qint64 last
                    = m_db.scalar(u"select coalesce(max("_s + c.name + u"), 0) from "_s + def->name).toLongLong();
                const qint64 kept = m_counters.value(sequenceOf(*def, c), 0);
                if (kept > last && kept <= MostKeptCounter)
                    last = kept;
                m_db.scalar(u"select setval(pg_get_serial_sequence(?, ?), ?, ?)"_s,
                            {def->name, folded(c.name), std::max<qint64>(last, 1), last >= 1});
            }
        }
    }

private:
    Database &m_db;
    ServerCopy m_copy;
    QString m_schema;
    int m_expected;
    std::function<void(int, int)> m_progress;
    QString m_table;
    QSet<QString> m_loaded;
    std::vector<std::pair<const TableDef *, RestoredTableSql>> m_after;
    QHash<QString, qint64> m_counters;
};

// What restores of earlier versions left in the system's temporary folder: each a whole script of a
// backup. A folder of another user, or one written to within the hour, is left alone.
void removeScratchOfEarlierRestores()
{
    static const QRegularExpression name(u"^hotel-restore-[A-Za-z0-9]{6}$"_s);
    const QDir temp = QDir::temp();
    for (const QFileInfo &entry : temp.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (!name.match(entry.fileName()).hasMatch() || entry.isSymLink() || entry.ownerId() != ::getuid()
            || entry.lastModified().secsTo(QDateTime::currentDateTime()) < 3600)
            continue;
        QDir(entry.absoluteFilePath()).removeRecursively();
    }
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

    // The columns of each table, and its key counter: a column not ours would bring a structure of its own.
    std::vector<std::pair<QString, QStringList>> plan;
    for (const QString &table : *tables) {
        std::optional<QStringList> names
            = boundColumn(source.db, "select name from pragma_table_info(?)", table, &error);
        if (!names)
            return refused(u"无法读取所选文件：%1"_s.arg(error));
        QString notOurs;
        const std::optional<QStringList> columns = ourColumns(table, *names, &notOurs);
        if (!columns)
            return refused(u"所选文件中含有不属于本系统的对象（%1），不能用它还原。"_s.arg(notOurs));
        plan.emplace_back(table, *columns);
    }
    QHash<QString, qint64> counters;
    if (boundColumn(source.db, "select count(*) from sqlite_master where name = ?", u"sqlite_sequence"_s, &error)
            .value_or(QStringList())
            .value(0)
            .toInt()
        > 0) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(source.db, "select name, seq from sqlite_sequence", -1, &statement, nullptr)
            == SQLITE_OK)
            while (sqlite3_step(statement) == SQLITE_ROW)
                counters.insert(
                    QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))).toLower(),
                    sqlite3_column_int64(statement, 1));
        sqlite3_finalize(statement);
    }

    SqliteConnection target;
    rc = sqlite3_open_v2(QFile::encodeName(m_params.sqlitePath).constData(), &target.db, SQLITE_OPEN_READWRITE,
                         nullptr);
    if (rc != SQLITE_OK)
        return refused(u"无法打开数据库：%1"_s.arg(sqliteText(target.db, rc)));
    sqlite3_busy_timeout(target.db, 5000);
    // A database in the log mode takes a copy only of its own page size.
    const auto livePageSize = column(target.db, "PRAGMA page_size", &error);
    if (!livePageSize || livePageSize->isEmpty())
        return refused(u"无法打开数据库：%1"_s.arg(error));

    // The database to be, made by this program's own schema code beside the live one; the backup
    // brings only its rows.
    progress(1000, 4000);
    const QFileInfo live(m_params.sqlitePath);
    const TempFile buildFile(live.absoluteDir().filePath(live.completeBaseName() + u"-还原中.db"_s));
    if (!buildFile.valid())
        return refused(u"无法建立还原用的临时文件：%1"_s.arg(buildFile.error()));
    SqliteConnection build;
    rc = sqlite3_open_v2(QFile::encodeName(buildFile.path()).constData(), &build.db,
                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK)
        return refused(u"无法建立还原用的临时文件：%1"_s.arg(sqliteText(build.db, rc)));
    QString failed;
    const auto exec = [&](const QString &sql) {
        char *message = nullptr;
        if (failed.isEmpty()
            && sqlite3_exec(build.db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK)
            failed = QString::fromUtf8(message ? message : sqlite3_errmsg(build.db));
        sqlite3_free(message);
        return failed.isEmpty();
    };
    // Nothing to protect in a file that goes if the restore fails.
    exec(u"PRAGMA page_size = "_s + QString::number(livePageSize->front().toInt()));
    exec(u"PRAGMA journal_mode = OFF"_s);
    exec(u"PRAGMA synchronous = OFF"_s);
    if (failed.isEmpty()) {
        sqlite3_stmt *attach = nullptr;
        const QByteArray uriBytes = uri.toUtf8();
        rc = sqlite3_prepare_v2(build.db, "ATTACH DATABASE ? AS backup", -1, &attach, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_bind_text(attach, 1, uriBytes.constData(), int(uriBytes.size()), SQLITE_TRANSIENT);
            rc = sqlite3_step(attach);
        }
        sqlite3_finalize(attach);
        if (rc != SQLITE_DONE)
            failed = sqliteText(build.db, rc);
    }
    exec(u"BEGIN"_s);
    QStringList afterRows;
    for (size_t i = 0; i < plan.size() && failed.isEmpty(); ++i) {
        if (StopRequest::requested()) {
            failed = CancelToken::CancelledText;
            break;
        }
        const auto &[table, columns] = plan[i];
        const TableDef *def = schemaTable(table);
        if (!def) {
            // The version table.
            exec(SchemaUpgrade::createVersionTableSql());
            exec(u"INSERT INTO main."_s + SchemaUpgrade::VersionTable + u" SELECT * FROM backup."_s
                 + SchemaUpgrade::VersionTable);
            continue;
        }
        // The upgrade's keys go in where the rows keep them; the upgrade merges the rows of the others first.
        const std::vector<QStringList> keys = SchemaUpgrade::keysDeclaredByUpgrade(def->name);
        bool keysHold = true;
        for (const QStringList &key : keys) {
            if (!std::all_of(key.begin(), key.end(),
                             [&](const QString &c) { return columns.contains(c, Qt::CaseInsensitive); }))
                continue;
            QStringList present;
            for (const QString &c : key)
                present << c + u" is not null"_s;
            const auto repeated
                = column(build.db,
                         QString(u"select 1 from backup."_s + def->name + u" where "_s + present.join(u" and "_s)
                                 + u" group by "_s + key.join(u", "_s) + u" having count(*) > 1 limit 1"_s)
                             .toUtf8()
                             .constData(),
                         &error);
            keysHold = keysHold && repeated && repeated->isEmpty();
        }
        const RestoredTableSql sql = restoredTableSql(Engine::SQLite, *def, columns, keys, keysHold);
        // The same columns in the same order: SQLite copies the rows as they are stored.
        exec(sql.create);
        exec(u"INSERT INTO main."_s + def->name + u" SELECT * FROM backup."_s + def->name);
        afterRows << sql.afterRows;
        progress(int(1000 + (i + 1) * 1500 / plan.size()), int(1000 + (i + 1) * 1500 / plan.size()));
    }
    for (const QString &statement : std::as_const(afterRows))
        exec(statement);
    // A key counter as the backup kept it, past keys of rows deleted since, unless it is beyond any use.
    for (const auto &[table, columns] : plan) {
        const TableDef *def = schemaTable(table);
        const qint64 counter = counters.value(table.toLower());
        if (!def || counter <= 0 || counter > MostKeptCounter || !failed.isEmpty())
            continue;
        sqlite3_stmt *statement = nullptr;
        const QByteArray name = def->name.toUtf8();
        for (const char *sql : {"update sqlite_sequence set seq = ?2 where name = ?1 and seq < ?2",
                                "insert into sqlite_sequence (name, seq) select ?1, ?2 "
                                "where not exists (select 1 from sqlite_sequence where name = ?1)"}) {
            rc = sqlite3_prepare_v2(build.db, sql, -1, &statement, nullptr);
            if (rc == SQLITE_OK) {
                sqlite3_bind_text(statement, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int64(statement, 2, counter);
                rc = sqlite3_step(statement);
            }
            sqlite3_finalize(statement);
            if (rc != SQLITE_DONE && failed.isEmpty())
                failed = sqliteText(build.db, rc);
        }
    }
    exec(u"COMMIT"_s);
    exec(u"DETACH DATABASE backup"_s);
    if (!failed.isEmpty())
        return refused(u"备份文件无法还原：%1"_s.arg(failed));

    // The data before the restore, kept beside the database.
    const DatabaseBackup::Outcome kept = m_safety->run([&](qint64 done, qint64 total) {
        if (total > 0)
            progress(int(2500 + done * 1500 / total), int(2500 + done * 1500 / total));
    });
    if (!kept.ok)
        return refused(u"无法保存还原前的数据库副本：%1"_s.arg(kept.reason));
    progress(4000, 4000);
    // Made for this restore alone: a restore that goes no further keeps no copy of unchanged data.
    const auto withoutSafetyCopy = [&](Outcome o) {
        QFile::remove(m_safetyCopy);
        return o;
    };

    // From the first write into the live database on, the restore finishes whatever is asked.
    CancelToken::sealHere();
    sqlite3_backup *backup = sqlite3_backup_init(target.db, "main", build.db, "main");
    if (!backup)
        return withoutSafetyCopy(
            refused(u"无法还原数据库：%1"_s.arg(sqliteText(target.db, sqlite3_errcode(target.db)))));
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
        return withoutSafetyCopy(refused(u"无法还原数据库：%1"_s.arg(why)));
    }
    if (const int finished = sqlite3_errcode(target.db); finished != SQLITE_OK)
        return withoutSafetyCopy(refused(u"无法还原数据库：%1"_s.arg(sqliteText(target.db, finished))));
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
    // pg_restore only reads the file here: it never connects, so it needs no password.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"PGPASSFILE"_s);
    environment.remove(u"PGPASSWORD"_s);
    removeScratchOfEarlierRestores();

    // The dump's table of contents: a dump of this system holds the operators table.
    progress(0, 500);
    QByteArray listing;
    const PostgresTools::RunOutcome listed
        = PostgresTools::run(pgRestore.program, {u"--list"_s, m_file}, environment, [&](const char *data, qsizetype n) {
              if (listing.size() + n > MaxListing)
                  return u"所选文件的目录太大，不是本系统的数据库备份文件，不能用它还原。"_s;
              listing.append(data, n);
              return QString();
          });
    if (!listed.ok)
        return refused(listed.reason.startsWith(u"所选"_s)
                           ? listed.reason
                           : u"所选文件不是完整的数据库备份文件：%1"_s.arg(listed.reason));
    static const QRegularExpression ourTable(u"^\\d+; \\d+ \\d+ TABLE \\S+ "_s + OperatorTable + u" "_s,
                                             QRegularExpression::MultilineOption);
    const QString contents = QString::fromUtf8(listing);
    listing.clear();
    if (!ourTable.match(contents).hasMatch())
        return refused(u"所选备份中没有本系统的数据表，不是本系统的备份，不能用它还原。"_s);
    // Anything but our tables, their rows and the definitions that go with them is refused; of what is
    // left only the rows are taken.
    QSet<QString> withRows;
    if (const QString foreign = onlyOurEntries(contents, &withRows); !foreign.isEmpty())
        return refused(u"所选备份中含有不属于本系统的内容（%1），不能用它还原。"_s.arg(foreign));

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
    SchemaUpgrade::State state = SchemaUpgrade::State::Empty;
    // The rows into the new database; a refusal once its connection is closed, which would hold it.
    const std::optional<Outcome> loadFailed = [&]() -> std::optional<Outcome> {
        try {
            ConnectionParams p = m_params;
            p.database = temporary;
            Database restoredDb;
            restoredDb.open(p);
            if (m_schema != u"public"_s)
                restoredDb.exec(serverStatement(restoredDb, u"CREATE SCHEMA IF NOT EXISTS %I"_s, {m_schema}));
            restoredDb.scalar(u"select set_config('search_path', quote_ident(?), false)"_s, {m_schema});
            ServerRows load(restoredDb, m_schema, int(withRows.size()), [&](int done, int total) {
                const int value = 500 + (total > 0 ? done * 7500 / total : 0);
                progress(value, value);
            });
            DumpDataStream stream(load);
            QString streamRefusal;
            const PostgresTools::RunOutcome restored = PostgresTools::run(
                pgRestore.program, {u"--data-only"_s, u"--file=-"_s, m_file}, environment,
                [&](const char *data, qsizetype n) { return streamRefusal = stream.push(data, n); });
            if (!restored.ok)
                return refused(!streamRefusal.isEmpty() ? streamRefusal
                                                        : u"备份文件无法还原：%1"_s.arg(restored.reason));
            if (const QString why = stream.finish(); !why.isEmpty())
                return refused(why);
            QStringList missing;
            for (const QString &table : std::as_const(withRows))
                if (!load.loaded().contains(table))
                    missing << table;
            if (!missing.isEmpty()) {
                missing.sort();
                return refused(u"所选备份不完整，读不到数据表%1的数据，不能用它还原。"_s.arg(firstFew(missing)));
            }
            progress(8000, 8500);
            load.finishTables();
            state = SchemaUpgrade::inspect(restoredDb);
        } catch (const DbError &e) {
            return refused(u"无法读取还原的数据：%1"_s.arg(e.text()));
        }
        return std::nullopt;
    }();
    if (loadFailed)
        return dropTemporary(*loadFailed);
    switch (state) {
    case SchemaUpgrade::State::Ours:
        break;
    case SchemaUpgrade::State::Newer:
        return dropTemporary(refused(u"所选备份由更新版本的程序建立，本程序无法使用，不能用它还原。"_s));
    case SchemaUpgrade::State::Empty:
    case SchemaUpgrade::State::Foreign:
        return dropTemporary(refused(u"所选备份中没有本系统的数据表，不是本系统的备份，不能用它还原。"_s));
    }

    // The new data is complete: only now does the old database give way, under another name.
    progress(8500, 9500);
    // The swap that follows is not broken off.
    if (StopRequest::requested())
        return dropTemporary(refused(CancelToken::CancelledText));
    CancelToken::sealHere();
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

QString DatabaseRestore::onlyOurEntries(const QString &list, QSet<QString> *withRows) const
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
        if (kind == u"TABLE DATA"_s)
            withRows->insert(words[1].toLower());
    }
    return firstFew(found);
}
