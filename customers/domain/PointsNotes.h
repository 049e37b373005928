#pragma once

#include <QString>

#include <vector>

class Database;

// The preset redemption notes (兑换说明), offered by the redemption window and its finder.
class PointsNotes {
public:
    struct Note {
        qint64 id = 0;
        QString text;
    };

    explicit PointsNotes(Database &db) : m_db(db) { }

    // In the order they were added.
    std::vector<Note> list();
    // The new note's ID.
    qint64 add(const QString &text);
    // False when the note is gone.
    bool change(qint64 id, const QString &text);
    void remove(qint64 id);

private:
    Database &m_db;
};
