#pragma once

#include <QString>

class Database;
struct pg_conn;

// Rows sent to the server by COPY ... FROM STDIN on the connection a Database holds: they travel as
// data, never as statements. For a PostgreSQL connection that runs no other statement meanwhile.
class ServerCopy {
public:
    explicit ServerCopy(Database &db);

    // Each returns an empty text when done, else the server's reason.
    QString begin(const QString &statement);
    QString put(const char *data, qsizetype size);
    QString end();

private:
    QString connectionError() const;
    pg_conn *m_conn = nullptr;
};
