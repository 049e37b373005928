/*
 * Finds PostgreSQL client programs and runs them against the program's database. find takes an
 * override (environment first, then setting), else the first match in PATH, else the highest
 * numbered folder under versionedRoot that is not older than the server. ClientSession builds the
 * child environment and the conninfo arguments, passing the password through an unnamed file named
 * by its descriptor. run starts a program with that environment, opens the descriptor to that
 * child only, streams its output to a callback, polls for stop requests and turns the exit into a
 * RunOutcome. The session must outlive the run, since its destructor closes the descriptor.
 */
#include "PostgresTools.h"

#include "StopRequest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace PostgresTools {

namespace {
bool isProgram(const QString &path)
{
    const QFileInfo f(path);
    return f.isFile() && f.isExecutable();
}

// The lines of a program's error output worth showing: its errors first, at most a few lines.
QString errorLines(const QByteArray &standardError)
{
    // Blank lines are dropped; lines with "error" or "FATAL" are preferred, and at most four lines
    // are joined.
    QStringList lines = QString::fromLocal8Bit(standardError).split(u'\n', Qt::SkipEmptyParts);
    for (QString &l : lines)
        l = l.trimmed();
    lines.removeAll(QString());
    QStringList errors;
    for (const QString &l : std::as_const(lines))
        if (l.contains(u"error"_s, Qt::CaseInsensitive) || l.contains(u"FATAL"_s))
            errors << l;
    const QStringList &shown = errors.isEmpty() ? lines : errors;
    return shown.mid(0, 4).join(u'\n');
}

// A password file line for any host, port, database and user.
QByteArray passwordLine(const QString &password)
{
    QString escaped = password;
    // Backslashes are doubled before colons are escaped, or the colon's own backslash would be
    // doubled: a:b\c becomes a\:b\\c.
    escaped.replace(u"\\"_s, u"\\\\"_s).replace(u":"_s, u"\\:"_s);
    return "*:*:*:*:" + escaped.toUtf8() + '\n';
}
} // namespace

QString environmentVariable(const QString &tool)
{
    // "pg_dump" gives HOTEL_PG_DUMP here and PGDUMP as the setting key.
    return u"HOTEL_"_s + tool.toUpper();
}

QString settingKey(const QString &tool)
{
    return tool.toUpper().remove(u'_');
}

Search defaultSearch(const QString &tool, const QString &settingValue)
{
    Search s;
    const QString variable = environmentVariable(tool);
    const QString fromEnvironment = qEnvironmentVariable(variable.toLocal8Bit().constData()).trimmed();
    // A nonempty environment variable wins over the setting; the source is kept for the error
    // message.
    if (!fromEnvironment.isEmpty()) {
        s.override = fromEnvironment;
        s.overrideSource = u"环境变量"_s + variable;
    } else if (!settingValue.trimmed().isEmpty()) {
        s.override = settingValue.trimmed();
        s.overrideSource = u"设置TAVRO."_s + settingKey(tool);
    }
    s.pathFolders = qEnvironmentVariable("PATH").split(u':', Qt::SkipEmptyParts);
    return s;
}

Found find(const QString &tool, int serverMajor, const Search &search)
{
    // A wrong override is reported, not passed over for PATH.
    if (!search.override.isEmpty()) {
        if (isProgram(search.override))
            return {search.override, {}};
        return {{}, u"%1指定的%2不是可执行的程序：%3"_s.arg(search.overrideSource, tool, search.override)};
    }
    // The first PATH folder holding the program wins, whatever its version.
    for (const QString &folder : search.pathFolders) {
        const QString candidate = QDir(folder).filePath(tool);
        if (isProgram(candidate))
            return {candidate, {}};
    }
    // Debian keeps each major version's programs in a folder of its own.
    int best = -1;
    QString bestProgram;
    static const QRegularExpression major(u"^[0-9]+$"_s);
    const QDir root(search.versionedRoot);
    if (!search.versionedRoot.isEmpty() && root.exists()) {
        for (const QString &name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (!major.match(name).hasMatch())
                continue;
            const int version = name.toInt();
            const QString candidate = root.filePath(name + u"/bin/"_s + tool);
            // Only all-digit folder names count; the highest version at least serverMajor wins,
            // and serverMajor 0 accepts any.
            if (version >= serverMajor && version > best && isProgram(candidate)) {
                best = version;
                bestProgram = candidate;
            }
        }
    }
    if (best >= 0)
        return {bestProgram, {}};
    const QString version = serverMajor > 0 ? u"%1或更新的版本"_s.arg(serverMajor) : u"与服务器相同或更新的版本"_s;
    return {{},
            u"找不到PostgreSQL的%1程序。请安装PostgreSQL客户端（%2），或用环境变量%3或设置TAVRO.%4指定它。"_s.arg(
                tool, version, environmentVariable(tool), settingKey(tool))};
}

int serverMajor(Database &db)
{
    // server_version_num is 150004 for 15.4, 90624 for 9.6.24.
    const int number = db.scalar(u"select current_setting('server_version_num')"_s).toInt();
    // 150004 gives 15; 90624 gives 906.
    return number >= 100000 ? number / 10000 : number / 100;
}

QString conninfoValue(const QString &value)
{
    QString v = value;
    // Backslashes are doubled before quotes are escaped; the quotes keep spaces and empty values
    // whole: O'Brien becomes 'O\'Brien'.
    v.replace(u"\\"_s, u"\\\\"_s).replace(u"'"_s, u"\\'"_s);
    return u'\'' + v + u'\'';
}

ClientSession::ClientSession(const ConnectionParams &params)
    : m_params(params), m_environment(QProcessEnvironment::systemEnvironment())
{
    // Only the values given here count: a password or service of the user's environment would
    // reach another server or log in as someone else.
    for (const QString &name : {u"PGPASSWORD"_s, u"PGPASSFILE"_s, u"PGSERVICE"_s, u"PGSERVICEFILE"_s})
        m_environment.remove(name);
    // Without a password nothing is added; with --no-password a tool that needs one fails instead
    // of asking.
    if (params.password.isEmpty())
        return;
    if (params.password.contains(u'\n') || params.password.contains(u'\r')) {
        // A password file holds one line per entry: such a password goes by the child's environment.
        m_environment.insert(u"PGPASSWORD"_s, params.password);
        return;
    }
    // No name in any folder: nothing is left to find when the program is killed.
    m_passwordFd = ::memfd_create("hotel-pgpass", MFD_CLOEXEC);
    if (m_passwordFd < 0)
        m_passwordFd = ::open(QFile::encodeName(QDir::tempPath()).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (m_passwordFd < 0) {
        m_failure = u"无法建立口令文件：%1"_s.arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    // libpq refuses a password file that others may read.
    const QByteArray line = passwordLine(params.password);
    // The mode is set before the line is written; a short write counts as a failure.
    const bool written = ::fchmod(m_passwordFd, 0600) == 0
        && ::write(m_passwordFd, line.constData(), size_t(line.size())) == ssize_t(line.size());
    if (!written) {
        m_failure = u"无法写入口令文件：%1"_s.arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    // The path names a descriptor number, so it only works in a process that holds that
    // descriptor, which run arranges.
    m_environment.insert(u"PGPASSFILE"_s, u"/dev/fd/"_s + QString::number(m_passwordFd));
}

ClientSession::~ClientSession()
{
    if (m_passwordFd >= 0)
        ::close(m_passwordFd);
}

// The whole conninfo goes in one --dbname argument; an empty database falls back to the session's.
QStringList ClientSession::connectionArguments(const QString &database) const
{
    QStringList parts;
    if (!m_params.host.isEmpty())
        parts << u"host="_s + conninfoValue(m_params.host);
    if (m_params.port > 0)
        parts << u"port="_s + conninfoValue(QString::number(m_params.port));
    if (!m_params.user.isEmpty())
        parts << u"user="_s + conninfoValue(m_params.user);
    parts << u"dbname="_s + conninfoValue(database.isEmpty() ? m_params.database : database);
    // The same bounds on a silent link as the program's own connection.
    for (const QString &option : serverLinkOptions(m_params))
        parts << option.section(u'=', 0, 0) + u'=' + conninfoValue(option.section(u'=', 1));
    return {u"--dbname="_s + parts.join(u' '), u"--no-password"_s};
}

RunOutcome run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
{
    return run(program, arguments, environment, {});
}

RunOutcome run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
               const Output &output)
{
    const QString name = QFileInfo(program).fileName();
    // The session's password file stays closed to every other program this one starts.
    int inherited = -1;
    // The number after "/dev/fd/" (8 characters) is the descriptor to pass on; anything unparsable
    // passes nothing.
    if (const QString passFile = environment.value(u"PGPASSFILE"_s); passFile.startsWith(u"/dev/fd/"_s)) {
        bool ok = false;
        inherited = passFile.mid(8).toInt(&ok);
        if (!ok)
            inherited = -1;
    }
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    // Without an output callback stdout is discarded, so the loop only waits for the end.
    if (!output)
        process.setStandardOutputFile(QProcess::nullDevice());
    // Clearing CLOEXEC in the child alone lets the descriptor survive this exec while the parent
    // keeps it closed to others.
    process.setChildProcessModifier([inherited] {
        // In the child, between fork and exec: only async-signal-safe calls.
        if (inherited >= 0) {
            const int flags = ::fcntl(inherited, F_GETFD);
            if (flags >= 0)
                ::fcntl(inherited, F_SETFD, flags & ~FD_CLOEXEC);
        }
    });
    // A stop requested beforehand starts nothing.
    if (StopRequest::requested())
        return {false, StoppedText};
    process.start();
    if (!process.waitForStarted(-1))
        return {false, u"无法启动%1：%2"_s.arg(program, process.errorString())};
    const auto stop = [&](const QString &why) {
        process.kill();
        process.waitForFinished(-1);
        return RunOutcome{false, why};
    };
    std::vector<char> piece(output ? 256 * 1024 : 0);
    // Everything the program wrote so far; false when the taker refused it (`refused` says why).
    const auto take = [&](QString *refused) {
        for (;;) {
            // Reads until nothing is waiting; a nonempty text from the callback refuses the data
            // and kills the program.
            const qint64 n = process.read(piece.data(), qint64(piece.size()));
            if (n <= 0)
                return true;
            *refused = output(piece.data(), qsizetype(n));
            if (!refused->isEmpty())
                return false;
        }
    };
    // Short waits, so that a stop request ends the program soon.
    for (;;) {
        // Each round drains output, ends once the program has stopped and waits at most 100 ms, so
        // a stop request is seen within about that time.
        if (output) {
            QString refused;
            if (!take(&refused))
                return stop(refused);
            if (process.state() == QProcess::NotRunning)
                break;
            process.waitForReadyRead(100);
        } else if (process.waitForFinished(100) || process.state() == QProcess::NotRunning) {
            break;
        }
        if (StopRequest::requested())
            return stop(StoppedText);
    }
    process.waitForFinished(-1);
    // Output written between the last read and the end is taken here.
    if (output) {
        QString refused;
        if (!take(&refused))
            return {false, refused};
    }
    // Stderr is read whole after the end; the loop reads stdout only.
    const QByteArray standardError = process.readAllStandardError();
    const QString lines = errorLines(standardError);
    if (process.exitStatus() != QProcess::NormalExit)
        return {false, u"%1意外中止。%2"_s.arg(name, lines).trimmed()};
    if (process.exitCode() != 0)
        return {false, u"%1出错（退出码%2）：%3"_s.arg(name).arg(process.exitCode()).arg(lines)};
    // Error text counts even with exit code 0.
    if (standardError.contains(": error:") || standardError.contains("FATAL"))
        return {false, u"%1报告错误：%2"_s.arg(name, lines)};
    return {true, {}};
}

} // namespace PostgresTools
