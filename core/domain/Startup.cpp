#include "Startup.h"

#include "Errors.h"
#include "HomeFolder.h"
#include "Prompter.h"
#include "SchemaUpgrade.h"
#include "Secrets.h"
#include "Services.h"
#include "SettingsKeys.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;
namespace Tavro = Settings::Tavro;

namespace {
void note(const QString &text)
{
    // For the one who runs the program from a terminal; users see the prompter's texts.
    std::fprintf(stderr, "hotel: %s\n", text.toUtf8().constData());
}

// A password typed into the settings file by hand is stored protected once it has proved right.
void protectPassword(Services &s)
{
    TIniIo &ini = s.IniIo1;
    try {
        if (ini.ReadBool(Tavro::Section, Tavro::IsNt)
            || !ini.ReadSection(Tavro::Section).contains(Tavro::Pwd, Qt::CaseInsensitive))
            return;
        const QString stored = ini.ReadString(Tavro::Section, Tavro::Pwd);
        if (Secrets::isProtected(stored))
            return;
        ini.WriteString(Tavro::Section, Tavro::Pwd, Secrets::protect(stored, s.keyFile()));
    } catch (const AppError &e) {
        note(e.text());
    }
}

// The driver's text, one line per line it wrote, for the window as well as the terminal.
QString driverLines(const QString &text)
{
    QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    for (QString &l : lines)
        l = l.simplified();
    lines.removeAll(QString());
    return lines.join(u'\n');
}

// `found` keeps what the look at the database read, for the upgrade check to go on from. Empty when
// connected; else why not, in the database's own words where it gave any.
QString connect(Services &s, const ConnectionParams &params, std::optional<SchemaUpgrade::Inspection> &found)
{
    QString reason;
    try {
        if (params.engine == Engine::SQLite) {
            const QFileInfo file(params.sqlitePath);
            const QFileInfo folder(file.absolutePath());
            if (file.exists() && (!file.isFile() || !file.isReadable() || !file.isWritable()))
                throw AppError(u"数据库文件无法读写："_s + params.sqlitePath);
            if (!folder.isDir() || !folder.isWritable())
                throw AppError(u"数据库文件夹无法写入："_s + folder.absoluteFilePath());
        }
        s.ADOConnection1.open(params);
        // A new database is created whole, as the program once shipped its empty database.
        found = SchemaUpgrade::inspectFully(s.ADOConnection1);
        switch (found->state) {
        case SchemaUpgrade::State::Empty:
            SchemaUpgrade::createNew(s.ADOConnection1);
            found.reset();
            break;
        case SchemaUpgrade::State::Foreign:
            throw AppError(u"数据库中没有本系统的数据表，程序没有改动它。"_s);
        case SchemaUpgrade::State::Newer:
            throw AppError(u"数据库由更新版本的程序建立，本程序无法使用。"_s);
        case SchemaUpgrade::State::Ours:
            break;
        }
        // The operator list must be readable for the login to be offered.
        s.ADOConnection1.exec(u"select 编号, 姓名 from 管理员设置 order by 编号"_s);
        return {};
    } catch (const DbError &e) {
        note(e.text() + u" ("_s + e.driverText() + u')');
        // A failed statement's text holds the database's words already; a failed open only says so.
        reason = e.statement().isEmpty() ? QString(e.text() + u'\n' + driverLines(e.driverText())).trimmed() : e.text();
    } catch (const AppError &e) {
        note(e.text());
        reason = e.text();
    }
    s.ADOConnection1.close();
    return reason;
}
} // namespace

QString osUserName()
{
    const QString fromEnv = qEnvironmentVariable("USER");
    if (!fromEnv.isEmpty())
        return fromEnv;
    if (const passwd *pw = getpwuid(geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return {};
}

void parseServer(const QString &server, QString &host, int &port)
{
    host = server.trimmed();
    port = 0;
    static const QRegularExpression withPort(u"^(.*)[:,]([0-9]{1,5})$"_s);
    const auto m = withPort.match(host);
    if (m.hasMatch()) {
        host = m.captured(1).trimmed();
        port = m.captured(2).toInt();
    }
    // "." and "(local)" name this machine, as they did for the old server.
    if (host == u"."_s || host.compare(u"(local)"_s, Qt::CaseInsensitive) == 0)
        host = u"localhost"_s;
}

ConnectionParams connectionFromSettings(Services &s)
{
    TIniIo &ini = s.IniIo1;
    const QString dataObject = ini.ReadString(Tavro::Section, Tavro::DataObject);
    const QString uid = ini.ReadString(Tavro::Section, Tavro::Uid);
    const QString pwd = ini.ReadString(Tavro::Section, Tavro::Pwd);
    const QString server = ini.ReadString(Tavro::Section, Tavro::Server);
    const bool osLogin = ini.ReadBool(Tavro::Section, Tavro::IsNt);

    ConnectionParams p;
    if (dataObject.trimmed() == u"ACCESS"_s) {
        p.engine = Engine::SQLite;
        p.sqlitePath = s.DatabasePath;
        return p;
    }
    p.engine = Engine::PostgreSQL;
    p.database = s.serverDatabaseName;
    parseServer(server, p.host, p.port);
    // A missing value keeps the default; so does an unusable one, said on the terminal, since a wrong
    // bound must not keep the workstation from its database.
    const QStringList keys = ini.ReadSection(Tavro::Section);
    const auto seconds = [&](const QString &key, int fallback) {
        if (!keys.contains(key, Qt::CaseInsensitive))
            return fallback;
        bool ok = false;
        const QString text = ini.ReadString(Tavro::Section, key).trimmed();
        const int value = text.toInt(&ok);
        if (ok && value >= 1 && value <= 3600)
            return value;
        note(u"设置 %1 的值“%2”不是 1 到 3600 之间的秒数，使用默认值 %3 秒。"_s.arg(key, text).arg(fallback));
        return fallback;
    };
    p.linkTimeoutSeconds = seconds(Tavro::LinkTimeout, p.linkTimeoutSeconds);
    p.lockWaitSeconds = seconds(Tavro::LockWait, p.lockWaitSeconds);
    if (osLogin) {
        // The operating-system login works over the local socket; "localhost" means that socket.
        if (p.host.compare(u"localhost"_s, Qt::CaseInsensitive) == 0)
            p.host.clear();
        p.user = osUserName();
    } else {
        p.user = uid.trimmed();
        const auto clear = Secrets::unprotect(pwd, s.keyFile());
        if (!clear)
            throw AppError(u"数据库口令无法解密，请重新配置数据库。"_s);
        p.password = *clear; // not trimmed: blanks may belong to the password
    }
    return p;
}

StartupResult runStartup(Services &s)
{
    StartupResult result;
    // Before anything of the home folder is read: settings that others may change are not ours.
    if (const QString unsafe = unsafeHomeFolder(s.home); !unsafe.isEmpty()) {
        note(unsafe);
        s.prompter.error(u"错误"_s, unsafe);
        result.outcome = StartupOutcome::Quit;
        return result;
    }
    TIniIo &ini = s.IniIo1;
    s.DatabasePath = HomePaths::databaseFile(s.home);
    ini.setIniFilePath(s.settingsPath());

    bool firstRun = false;
    ConnectionParams params;
    QString unusable; // why the settings describe no connection
    try {
        // What a write broken off by a crash left behind.
        ini.removeLeftovers();
    } catch (const IniError &e) {
        note(e.text());
    }
    try {
        ini.ReadString(Tavro::Section, Tavro::DataObject);
        firstRun = ini.ReadBool(Tavro::Section, Tavro::IsFirstRun);
        if (firstRun) {
            ini.WriteBool(Tavro::Section, Tavro::IsFirstRun, false);
        } else if (!ini.ReadSection(Tavro::Section).contains(Tavro::DataObject, Qt::CaseInsensitive)) {
            // Empty, cut short or overwritten: every setting would read as its default.
            throw IniError(u"设置文件已损坏，其中没有数据库的设置："_s + QDir::toNativeSeparators(ini.IniFilePath())
                           + u"。请从备份中恢复设置文件，或重新配置数据库。"_s);
        } else {
            try {
                params = connectionFromSettings(s);
            } catch (const IniError &) {
                throw;
            } catch (const AppError &e) {
                note(e.text());
                unusable = e.text();
            }
        }
    } catch (const IniError &e) {
        s.prompter.error(u"错误"_s, e.text());
        result.outcome = StartupOutcome::Quit;
        return result;
    }

    if (firstRun) {
        s.prompter.information(u"提示"_s, u"您是第一次运行本系统，或者以前的配制信息丢失，或者要重新配制系统！"_s);
        result.outcome = StartupOutcome::Wizard;
        return result;
    }

    // Delimiters of the dialect chosen, known before the connection is tried.
    s.Bast1.setDBObject(params.engine == Engine::SQLite ? pAccess : pMSSQL);
    s.StrDelimText = s.Bast1.StrDelim();
    s.DateDelimText = s.Bast1.DateDelim();

    std::optional<SchemaUpgrade::Inspection> found;
    if (const QString failed = !unusable.isEmpty() ? unusable : connect(s, params, found); !failed.isEmpty()) {
        // The reason goes with the question: the cashier rarely sees the terminal.
        const bool quit
            = s.prompter.yesNo(Prompter::Icon::Warning, u"警告"_s,
                               u"数据库连接失败!退出检查设备请点[Yes],重新配置数据库请点[No]!\n"_s + failed);
        result.outcome = quit ? StartupOutcome::Quit : StartupOutcome::Wizard;
        result.hideLoginBeforeWizard = !quit;
        return result;
    }

    if (params.engine == Engine::PostgreSQL)
        protectPassword(s);

    try {
        if (found)
            SchemaUpgrade::run(s.ADOConnection1, s.Bast1, *found);
        else
            SchemaUpgrade::run(s.ADOConnection1, s.Bast1);
    } catch (const AppError &e) {
        result.upgradeFailed = true;
        s.prompter.error(u"错误"_s, e.text());
    }
    result.outcome = StartupOutcome::Ready;
    return result;
}

ExistingDatabase openExistingDatabase(Services &s, const QStringList &neededTables)
{
    TIniIo &ini = s.IniIo1;
    s.DatabasePath = HomePaths::databaseFile(s.home);
    ini.setIniFilePath(s.settingsPath());
    const auto refused = [&s](const QString &reason, const QString &cause = QString()) {
        s.ADOConnection1.close();
        return ExistingDatabase{false, reason, cause};
    };

    if (const QString unsafe = unsafeHomeFolder(s.home); !unsafe.isEmpty())
        return refused(unsafe);
    if (!ini.ReadSection(Tavro::Section).contains(Tavro::DataObject, Qt::CaseInsensitive))
        return refused(u"设置文件已损坏，其中没有数据库的设置："_s + QDir::toNativeSeparators(ini.IniFilePath())
                       + u"。请从备份中恢复设置文件，或重新配置数据库。"_s);
    ConnectionParams params;
    try {
        params = connectionFromSettings(s);
    } catch (const IniError &) {
        throw;
    } catch (const AppError &e) {
        return refused(e.text());
    }
    params.createIfMissing = false;
    s.Bast1.setDBObject(params.engine == Engine::SQLite ? pAccess : pMSSQL);
    s.StrDelimText = s.Bast1.StrDelim();
    s.DateDelimText = s.Bast1.DateDelim();

    if (params.engine == Engine::SQLite) {
        const QFileInfo file(params.sqlitePath);
        const QFileInfo folder(file.absolutePath());
        const QString shown = QDir::toNativeSeparators(file.absoluteFilePath());
        if (!file.exists())
            return refused(u"数据库文件不存在："_s + shown + u"。请先运行 hotel 建立数据库。"_s);
        if (!file.isFile() || !file.isReadable() || !file.isWritable())
            return refused(u"数据库文件无法读写："_s + shown);
        // SQLite keeps its journal beside the file.
        if (!folder.isWritable())
            return refused(u"数据库文件夹无法写入："_s + QDir::toNativeSeparators(folder.absoluteFilePath()));
    }
    try {
        s.ADOConnection1.open(params);
        switch (SchemaUpgrade::inspect(s.ADOConnection1)) {
        case SchemaUpgrade::State::Empty:
            return refused(u"数据库中还没有本系统的数据表。请先运行 hotel 建立数据库。"_s);
        case SchemaUpgrade::State::Foreign:
            return refused(u"数据库中没有本系统的数据表，程序没有改动它。"_s);
        case SchemaUpgrade::State::Newer:
            return refused(u"数据库由更新版本的程序建立，本程序无法使用。"_s);
        case SchemaUpgrade::State::Ours:
            break;
        }
        const QStringList tables = s.ADOConnection1.tableNames();
        for (const QString &t : neededTables)
            if (!tables.contains(t, Qt::CaseInsensitive))
                return refused(u"数据库中缺少数据表“"_s + t + u"”。请先运行 hotel 升级数据库。"_s);
    } catch (const DbError &e) {
        return refused(e.text(), e.driverText());
    } catch (const AppError &e) {
        return refused(e.text());
    }
    return {true, QString(), QString()};
}

QString embeddedDatabasePassword(const TIniIo &ini)
{
    const QString value = ini.ReadString(Tavro::Section, Tavro::DbPassword);
    return value == u"NULL"_s ? u"wusel5813"_s : value;
}
