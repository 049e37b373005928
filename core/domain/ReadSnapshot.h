#pragma once

class Database;

// Reads that only show something (a list, a search, a count) see one consistent state of the database
// and stay out of the writers' way: on PostgreSQL a read-only REPEATABLE READ transaction, on SQLite a
// deferred read transaction, which in WAL mode never holds up a writer. The destructor ends it.
//
// Inside a write transaction the reads simply run in it, and a snapshot inside a snapshot is the outer
// one. A write command may not start while a snapshot is open (Transaction refuses), since its writes
// would fail on PostgreSQL and escape the snapshot's meaning on SQLite.
class ReadSnapshot {
public:
    explicit ReadSnapshot(Database &db);
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot &) = delete;
    ReadSnapshot &operator=(const ReadSnapshot &) = delete;

    // False when the reads run in an enclosing transaction or snapshot instead.
    bool isOwn() const { return m_open; }

private:
    Database &m_db;
    bool m_open = false;
};
