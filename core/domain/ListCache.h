#pragma once

#include "FileStamp.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class Database;

// Lists of master data that windows read at every use although they change rarely (the voucher
// rights, the big categories), kept in memory after the first read. A list is read again once a
// change is announced (a peer's message, this workstation's own master-data window), once the
// settings file has changed, or on another database.
class ListCache {
public:
    // The list kept under `key`, or what `read` returns, kept from then on. `settingsPath` names the
    // settings file whose change drops the list. Whatever `read` throws reaches the caller; nothing
    // is kept then.
    QStringList list(const QString &key, const Database &db, const QString &settingsPath,
                     const std::function<QStringList()> &read);
    // A change was announced: every list is read again at its next use.
    void forget() { m_lists.clear(); }

private:
    struct Kept {
        QStringList rows;
        QString source; // the database it was read from
        std::optional<FileStamp> settings; // the settings file as it was then
    };
    QHash<QString, Kept> m_lists;
};
