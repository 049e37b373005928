/*
 * Tests ListCache, which hands back the list a loader gave under a key and reads it again only
 * after forget(), a change to the settings file or a different database. Each test starts with a
 * new temporary folder holding a settings file, an emptied cache and a zeroed read counter. The
 * list helper's loader bumps that counter and puts it in the list, so the second element shows how
 * many reads have happened.
 */
#include "Database.h"
#include "ListCache.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// Master-data lists kept between uses, and what makes them be read again.
class TestListCache : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void keptUntilForgotten();
    void readAgainOnAChangedSettingsFile();
    void readAgainOnAnotherDatabase();
    void failedReadKeepsNothing();

private:
    // The list under "rights", counting the reads.
    QStringList list(const Database &db)
    {
        // The loader captures by reference, so it returns the count after this read; a kept list
        // still shows the older number, which is how the tests tell reuse from a new read.
        return m_cache.list(u"rights"_s, db, m_settings, [&] {
            ++m_reads;
            return QStringList{u"热菜"_s, QString::number(m_reads)};
        });
    }
    // Each file name gives its own SQLite database in the temporary folder; the same object is
    // returned so a call can be chained.
    Database &openOn(Database &db, const QString &file)
    {
        ConnectionParams p;
        p.engine = Engine::SQLite;
        p.sqlitePath = m_dir->filePath(file);
        db.open(p);
        return db;
    }
    void writeSettings(const QByteArray &text)
    {
        QFile f(m_settings);
        // On failure QVERIFY leaves the helper without writing and marks the running test failed.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_settings;
    ListCache m_cache;
    int m_reads = 0;
};

void TestListCache::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = m_dir->filePath(u"collocate.ini"_s);
    writeSettings("[TAVRO]\nVIRTUAL=0.00\n");
    // The cache is a member that lives across test functions, so a list from the last test would
    // come back with its old count.
    m_cache.forget();
    m_reads = 0;
}

void TestListCache::cleanup()
{
    m_dir.reset();
}

void TestListCache::keptUntilForgotten()
{
    Database db;
    openOn(db, u"a.db"_s);
    QCOMPARE(list(db), (QStringList{u"热菜"_s, u"1"_s}));
    QCOMPARE(list(db), (QStringList{u"热菜"_s, u"1"_s}));
    // The second call reused the first read.
    QCOMPARE(m_reads, 1);
    m_cache.forget();
    QCOMPARE(list(db), (QStringList{u"热菜"_s, u"2"_s}));
    // Each key is a list of its own.
    QCOMPARE(m_cache.list(u"categories"_s, db, m_settings, [] { return QStringList{u"凉菜"_s}; }),
             QStringList{u"凉菜"_s});
    QCOMPARE(list(db), (QStringList{u"热菜"_s, u"2"_s}));
}

void TestListCache::readAgainOnAChangedSettingsFile()
{
    Database db;
    openOn(db, u"a.db"_s);
    list(db);
    // Another size: seen whatever the clock's resolution.
    writeSettings("[TAVRO]\nVIRTUAL=0.00\nPORT=SINGLE\n");
    QCOMPARE(list(db), (QStringList{u"热菜"_s, u"2"_s}));
    QCOMPARE(list(db), (QStringList{u"热菜"_s, u"2"_s}));
    // A missing settings file also counts as a change, giving read 3.
    QFile::remove(m_settings);
    QCOMPARE(list(db), (QStringList{u"热菜"_s, u"3"_s}));
}

void TestListCache::readAgainOnAnotherDatabase()
{
    Database a, b;
    openOn(a, u"a.db"_s);
    openOn(b, u"b.db"_s);
    list(a);
    // b is another database, so the list is read again; going back to a reads once more (3), so
    // switching away drops a's list.
    QCOMPARE(list(b), (QStringList{u"热菜"_s, u"2"_s}));
    QCOMPARE(list(a), (QStringList{u"热菜"_s, u"3"_s}));
}

void TestListCache::failedReadKeepsNothing()
{
    Database db;
    openOn(db, u"a.db"_s);
    QVERIFY_THROWS_EXCEPTION(DbError, m_cache.list(u"rights"_s, db, m_settings, []() -> QStringList {
        throw DbError(u"数据库操作失败"_s, u"test"_s, u"select"_s);
    }));
    // The throwing loader left nothing behind, so this is the first successful read and the count
    // is 1.
    QCOMPARE(list(db), (QStringList{u"热菜"_s, u"1"_s}));
}

QTEST_GUILESS_MAIN(TestListCache)
#include "tst_listcache.moc"
