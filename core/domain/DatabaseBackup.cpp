/*
 * Writes a backup set: a copy of the live database and, when asked, a copy of the settings file
 * that names the database copy's SHA-256 in its first line. The constructor gathers everything
 * that needs the program's connection or settings. run() can then work on any thread: it checks
 * the targets, makes the folders and clears killed leftovers. It copies the database into a
 * TempFile through SQLite's online backup or pg_dump, syncs it while hashing it, and writes the
 * marked settings copy. Only when both are whole does it rename them over their targets and sync
 * the folders.
 */
#include "DatabaseBackup.h"

#include "Errors.h"
#include "IniIo.h"
#include "SettingsKeys.h"
#include "SqliteBackup.h"
#include "TempFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <openssl/evp.h>
#include <sqlite3.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

const QString DatabaseBackup::FailureText = u"数据备份失败！"_s;
const QString DatabaseBackup::SettingsCopySuffix = u".collocate"_s;
// The mark begins with ";", so the settings copy's first line reads as a comment in the ini
// syntax; markOf() and withoutMark() find it only at the very start of the copy.
const QByteArray DatabaseBackup::SettingsMark = "; hotel backup sha256=";

namespace {
QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The folder's entries (the renames) to the disk as well.
void syncFolder(const QString &folder)
{
    // Best effort: a folder that cannot be opened or synced does not fail the backup, since the
    // files themselves were already synced.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// The same file, as far as a path can tell before it exists.
QString canonical(const QString &path)
{
    const QFileInfo f(path);
    // Only the folder is resolved, because the file may not exist yet: "/a/link/x.db" with link
    // pointing to /b gives "/b/x.db". A folder that does not exist keeps its absolute path as
    // written.
    const QString folder = QFileInfo(f.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? f.absolutePath() : folder) + u'/' + f.fileName();
}
} // namespace

QString DatabaseBackup::proposedName(const QDate &day)
{
    return day.toString(u"yyyy-MM-dd"_s) + u"备份文件"_s;
}

QString DatabaseBackup::settingsCopyPath(const QString &databaseCopy)
{
    return QFileInfo(databaseCopy).absoluteFilePath() + SettingsCopySuffix;
}

QByteArray DatabaseBackup::fingerprint(const QString &file, QString *error)
{
    // libcrypto's SHA-256 uses the processor's SHA instructions: a backup of a year's data is hashed
    // in a fraction of the time the copy takes, where Qt's portable code took longer than the copy.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = f.errorString();
        return {};
    }
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
        if (error)
            *error = u"SHA-256不可用"_s;
        return {};
    }
    // The file is read unbuffered in 1 MiB chunks, so memory stays fixed whatever the copy's size.
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const qint64 n = f.read(buffer.data(), qint64(buffer.size()));
        // A negative count is a read error and discards the partial hash; zero is the end of the
        // file.
        if (n < 0) {
            if (error)
                *error = f.errorString();
            return {};
        }
        if (n == 0)
            break;
        EVP_DigestUpdate(context.get(), buffer.data(), size_t(n));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) {
        if (error)
            *error = u"SHA-256不可用"_s;
        return {};
    }
    // SHA-256 gives 32 bytes, so the result is 64 lower-case hex characters.
    return QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex();
}

QByteArray DatabaseBackup::markedSettings(const QByteArray &fingerprint, const QByteArray &settings)
{
    return SettingsMark + fingerprint + "\r\n" + settings;
}

QByteArray DatabaseBackup::markOf(const QByteArray &settingsCopy)
{
    if (!settingsCopy.startsWith(SettingsMark))
        return {};
    const qsizetype end = settingsCopy.indexOf('\n');
    // The fingerprint runs from the end of the mark to the first '\n', and trimmed() drops the
    // '\r' of markedSettings()' CRLF. For example, "; hotel backup sha256=ab12\r\n[x]" gives
    // "ab12"; with no newline, the rest of the text is taken.
    return settingsCopy.mid(SettingsMark.size(), (end < 0 ? settingsCopy.size() : end) - SettingsMark.size()).trimmed();
}

QByteArray DatabaseBackup::withoutMark(const QByteArray &settingsCopy)
{
    if (!settingsCopy.startsWith(SettingsMark))
        return settingsCopy;
    const qsizetype end = settingsCopy.indexOf('\n');
    // A mark with no newline holds no settings, so the result is empty rather than the mark
    // itself.
    return end < 0 ? QByteArray() : settingsCopy.mid(end + 1);
}

int DatabaseBackup::removeLeftovers(const QString &folder)
{
    int removed = 0;
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (!TempFile::isTempName(name))
            continue;
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        if (name.endsWith(u"-journal"_s)) {
            // A journal goes with its temporary; alone, its writer is gone.
            if (!names.contains(name.chopped(8)) && ::unlink(path.constData()) == 0)
                ++removed;
            continue;
        }
        // O_NOFOLLOW makes the open fail on a symbolic link, so a link that has a temporary's name
        // is skipped, never followed.
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A writer alive holds its lock; one that was killed holds nothing any more.
        struct stat held = {};
        struct stat named = {};
        // The lock succeeds only when no live writer holds the file. Comparing the locked
        // descriptor's inode and device with what the name points to now makes sure the file
        // unlinked is the one that was locked, not one put in its place since the open.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && ::lstat(path.constData(), &named) == 0
            && held.st_ino == named.st_ino && held.st_dev == named.st_dev && ::unlink(path.constData()) == 0) {
            ++removed;
            // A killed temporary's journal goes with it and counts as one more removal.
            if (::unlink(QByteArray(path + "-journal").constData()) == 0)
                ++removed;
        }
        ::close(fd);
    }
    return removed;
}

Prompter::Message DatabaseBackup::failureMessage(const QString &reason)
{
    return Prompter::Message::error(reason.isEmpty() ? FailureText : FailureText + u'\n' + reason);
}

bool DatabaseBackup::makeFolder(const QString &folder, QString *reason)
{
    const QString absolute = QDir::cleanPath(QDir(folder).absolutePath());
    QStringList missing;
    QString at = absolute;
    // Walks up to the first existing ancestor and collects the missing folders outermost first.
    // The root is its own parent, which ends the walk.
    while (!QFileInfo::exists(at)) {
        missing.prepend(at);
        const QString parent = QFileInfo(at).absolutePath();
        if (parent == at)
            break;
        at = parent;
    }
    for (const QString &path : std::as_const(missing)) {
        // EEXIST is accepted, so a folder that appeared in the meantime, made by another process,
        // is not an error. Only folders made here get mode 0700.
        if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST) {
            if (reason)
                *reason = u"无法建立文件夹%1：%2"_s.arg(shown(path), systemErrorText(errno));
            return false;
        }
    }
    // The path can exist as a regular file, and then no folder was made.
    if (!QFileInfo(absolute).isDir()) {
        if (reason)
            *reason = u"%1不是文件夹。"_s.arg(shown(absolute));
        return false;
    }
    return true;
}

DatabaseBackup::DatabaseBackup(Database &db, const TIniIo &settings, const QString &databaseCopy,
                               const QString &settingsCopy)
    : m_params(db.params()), m_settingsPath(settings.IniFilePath()), m_databaseCopy(databaseCopy),
      m_settingsCopy(settingsCopy)
{
    // Only PostgreSQL needs the settings and the connection now; for SQLite, run() opens the file
    // itself.
    if (m_params.engine != Engine::PostgreSQL)
        return;
    QString setting;
    try {
        // A missing key reads as the text "NULL".
        if (settings.ReadSection(Settings::Tavro::Section).contains(Settings::Tavro::PgDump, Qt::CaseInsensitive))
            setting = settings.ReadString(Settings::Tavro::Section, Settings::Tavro::PgDump);
    } catch (const AppError &) {
        // A missing settings file is reported by the settings copy.
    }
    m_search = PostgresTools::defaultSearch(u"pg_dump"_s, setting);
    try {
        // A server that cannot be asked its version is not thrown here: the text waits in
        // m_failure, and run() returns it before doing anything.
        m_serverMajor = PostgresTools::serverMajor(db);
    } catch (const DbError &e) {
        m_failure = e.text();
    }
}

QString DatabaseBackup::refusedTarget() const
{
    // A copy renamed over the live database, its journal or the settings file would destroy them.
    QStringList live{canonical(m_settingsPath)};
    if (m_params.engine == Engine::SQLite)
        for (const QString &suffix : {u""_s, u"-wal"_s, u"-shm"_s, u"-journal"_s})
            live << canonical(m_params.sqlitePath + suffix);
    const QString database = canonical(m_databaseCopy);
    // Both copies are checked against the settings file and, on SQLite, the database with its
    // -wal, -shm and -journal files, all compared by canonical path.
    if (live.contains(database) || (!m_settingsCopy.isEmpty() && live.contains(canonical(m_settingsCopy))))
        return u"备份不能写到正在使用的数据库文件或设置文件上，请另选文件名。"_s;
    // If the two copies had the same path, the second rename would replace the first.
    if (!m_settingsCopy.isEmpty() && database == canonical(m_settingsCopy))
        return u"备份文件与设置文件的副本%1同名，请另选文件名。"_s.arg(shown(m_settingsCopy));
    if (QFileInfo(m_databaseCopy).isDir())
        return u"%1是文件夹，请另选文件名。"_s.arg(shown(m_databaseCopy));
    return {};
}

DatabaseBackup::Outcome DatabaseBackup::run(const Progress &progress) const
{
    if (!m_failure.isEmpty())
        return {false, m_failure};
    if (m_databaseCopy.trimmed().isEmpty())
        return {false, u"没有指定备份文件。"_s};
    if (const QString refused = refusedTarget(); !refused.isEmpty())
        return {false, refused};
    const QString folder = QFileInfo(m_databaseCopy).absolutePath();
    QString reason;
    if (!makeFolder(folder, &reason))
        return {false, reason};
    const QString settingsFolder = m_settingsCopy.isEmpty() ? folder : QFileInfo(m_settingsCopy).absolutePath();
    if (settingsFolder != folder && !makeFolder(settingsFolder, &reason))
        return {false, reason};
    // What killed backups left in these folders; a backup still at work keeps its own.
    removeLeftovers(folder);
    if (settingsFolder != folder)
        removeLeftovers(settingsFolder);

    TempFile database(m_databaseCopy);
    if (!database.valid())
        return {false, u"无法在%1中写入文件：%2"_s.arg(shown(folder), database.error())};
    if (Outcome copied = copyDatabase(database.path(), progress); !copied.ok)
        return copied;
    // The copy is whole once SQLite has closed it: it is hashed while it goes to the disk.
    struct Print {
        QByteArray hex;
        QString error;
    };
    std::future<Print> printing;
    if (!m_settingsCopy.isEmpty()) {
        const QString path = database.path();
        const auto hash = [path] {
            Print p;
            p.hex = fingerprint(path, &p.error);
            return p;
        };
        try {
            // The hash reads the closed copy on another thread while sync() flushes it. When no
            // thread can be started, std::async throws std::system_error, and the deferred task
            // then runs inside get().
            printing = std::async(std::launch::async, hash);
        } catch (const std::system_error &) {
            // No thread to be had: the hash after the sync.
            printing = std::async(std::launch::deferred, hash);
        }
    }
    const bool synced = database.sync();
    // The hash is awaited even when the sync failed, so no hashing outlives run().
    const Print print = printing.valid() ? printing.get() : Print{};
    if (!synced)
        return {false, u"无法写入备份文件：%1"_s.arg(database.error())};

    std::unique_ptr<TempFile> settings;
    if (!m_settingsCopy.isEmpty()) {
        QByteArray content;
        try {
            content = TIniIo(m_settingsPath).snapshot();
        } catch (const AppError &e) {
            return {false, e.text()};
        }
        // The copy names its database copy's content: a copy beside another backup's is told apart.
        if (print.hex.isEmpty())
            return {false, u"无法读取备份文件：%1"_s.arg(print.error)};
        content = markedSettings(print.hex, content);
        settings = std::make_unique<TempFile>(m_settingsCopy);
        if (!settings->valid())
            return {false, u"无法在%1中写入文件：%2"_s.arg(shown(settingsFolder), settings->error())};
        if (!settings->write(content) || !settings->sync())
            return {false, u"无法写入设置文件的副本：%1"_s.arg(settings->error())};
    }

    // Both copies are whole: only now do they replace the files of an earlier backup.
    if (!database.renameOver(m_databaseCopy))
        return {false, u"无法写入备份文件%1：%2"_s.arg(shown(m_databaseCopy), database.error())};
    if (settings && !settings->renameOver(m_settingsCopy))
        return {false, u"无法写入设置文件的副本%1：%2"_s.arg(shown(m_settingsCopy), settings->error())};
    // The renames are directory entries: they reach the disk only when the folder itself is
    // synced.
    syncFolder(folder);
    if (settingsFolder != folder)
        syncFolder(settingsFolder);
    return {true, {}};
}

DatabaseBackup::Outcome DatabaseBackup::copyDatabase(const QString &temp, const Progress &progress) const
{
    if (m_params.engine == Engine::PostgreSQL) {
        const PostgresTools::Found pgDump = PostgresTools::find(u"pg_dump"_s, m_serverMajor, m_search);
        if (pgDump.program.isEmpty())
            return {false, pgDump.reason};
        const PostgresTools::ClientSession session(m_params);
        if (!session.failure().isEmpty())
            return {false, session.failure()};
        // (0, 0) tells the caller that pg_dump gives no measure of how far it is.
        if (progress)
            progress(0, 0);
        // The wait is at least one second: lockWaitSeconds 0 gives "1s" and 5 gives "5s".
        QStringList arguments
            = QStringList{u"--format=custom"_s, u"--file="_s + temp,
                          // A table another session holds exclusively makes the backup fail, not wait.
                          u"--lock-wait-timeout=%1s"_s.arg(std::max(1, m_params.lockWaitSeconds))}
            + session.connectionArguments();
        // With an exported snapshot, pg_dump sees exactly the state that the exporting transaction
        // sees.
        if (!m_snapshot.isEmpty())
            arguments << u"--snapshot="_s + m_snapshot;
        const PostgresTools::RunOutcome ran = PostgresTools::run(pgDump.program, arguments, session.environment());
        if (!ran.ok)
            return {false, ran.reason};
        QFile written(temp);
        // A custom-format dump starts with "PGDMP", so this confirms that a file was written, not
        // merely that pg_dump exited successfully.
        if (!written.open(QIODevice::ReadOnly) || written.read(5) != "PGDMP")
            return {false, u"pg_dump没有写出备份文件。"_s};
        return {true, {}};
    }

    const QByteArray sourcePath = QFile::encodeName(m_params.sqlitePath);
    SqliteConnection source;
    int rc = sqlite3_open_v2(sourcePath.constData(), &source.db, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK)
        return {false, u"无法打开数据库%1：%2"_s.arg(shown(m_params.sqlitePath), sqliteText(source.db, rc))};
    // Any lock wait on the source gives up after 5000 ms.
    sqlite3_busy_timeout(source.db, 5000);
    // One read transaction for the whole copy: the backup sees a single state of the database while
    // the other program goes on writing, and never starts over.
    rc = sqlite3_exec(source.db, "BEGIN; SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return {false, u"无法读取数据库：%1"_s.arg(sqliteText(source.db, rc))};

    SqliteConnection target;
    // No create flag is given: the TempFile already made the file, and the backup fills it.
    rc = sqlite3_open_v2(QFile::encodeName(temp).constData(), &target.db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK)
        return {false, u"无法写入备份文件：%1"_s.arg(sqliteText(target.db, rc))};
    // The temporary is of no use until it is whole and synced; it needs no journal of its own.
    sqlite3_exec(target.db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr);

    sqlite3_backup *backup = sqlite3_backup_init(target.db, "main", source.db, "main");
    if (!backup)
        return {false, u"无法备份数据库：%1"_s.arg(sqliteText(target.db, sqlite3_errcode(target.db)))};
    // A locked step waits as long as the source connection's own busy timeout.
    rc = runSqliteBackup(backup, 1024, 5000, [&progress](int done, int total) {
        if (progress)
            progress(done, total);
    });
    if (rc != SQLITE_DONE)
        return {false, u"无法备份数据库：%1"_s.arg(QString::fromUtf8(sqlite3_errstr(rc)))};
    // A step can report done while the target connection still holds an error, so the target's own
    // error code is checked as well.
    if (const int finished = sqlite3_errcode(target.db); finished != SQLITE_OK)
        return {false, u"无法备份数据库：%1"_s.arg(sqliteText(target.db, finished))};
    // Ends the read transaction once every page is copied; its result does not affect the copy.
    sqlite3_exec(source.db, "COMMIT;", nullptr, nullptr, nullptr);
    // The target is closed here so that a failing close, which may be its last write, fails the
    // backup. The handle is cleared afterwards.
    rc = sqlite3_close(target.db);
    target.db = nullptr;
    if (rc != SQLITE_OK)
        return {false, u"无法写入备份文件：%1"_s.arg(QString::fromUtf8(sqlite3_errstr(rc)))};
    return {true, {}};
}
