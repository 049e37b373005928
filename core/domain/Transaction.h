#pragma once

class Database;

// One command's writes, wholly done or not at all. Commits only when told to; the destructor rolls
// back whatever was not committed. Nested guards become savepoints of the outer transaction.
class Transaction {
public:
    explicit Transaction(Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    void rollback() noexcept;
    Database &m_db;
    int m_level = 0;
    bool m_open = false;
};
