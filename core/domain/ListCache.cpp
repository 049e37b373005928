/*
 * Keeps each list under its key, together with the database it was read from and a stamp of the
 * settings file, and returns the kept rows only while both still match.
 */
#include "ListCache.h"

#include "Database.h"

using namespace Qt::StringLiterals;

namespace {

QString sourceOf(const Database &db)
{
    const ConnectionParams &p = db.params();
    if (p.engine == Engine::SQLite)
        return u"sqlite:"_s + p.sqlitePath;
    return u"server:%1:%2/%3@%4"_s.arg(p.host).arg(p.port).arg(p.database, p.user);
}

} // namespace

QStringList ListCache::list(const QString &key, const Database &db, const QString &settingsPath,
                            const std::function<QStringList()> &read)
{
    const std::optional<FileStamp> settings = FileStamp::of(settingsPath);
    const QString source = sourceOf(db);
    const auto it = m_lists.constFind(key);
    // A settings file that cannot be stamped gives nullopt, which still equals a kept nullopt, so
    // the list is kept in that case as well.
    if (it != m_lists.constEnd() && it->source == source && it->settings == settings)
        return it->rows;
    Kept kept{read(), source, settings};
    m_lists.insert(key, kept);
    return kept.rows;
}
