#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh home folder: database/ and backup/ inside a temporary folder removed afterwards.
class TempHome {
public:
    TempHome();
    QString path() const { return m_dir.path(); }
    QString databaseFolder() const { return m_dir.path() + QStringLiteral("/database"); }
    QString settingsPath() const { return databaseFolder() + QStringLiteral("/collocate.ini"); }
    QString sqlitePath() const { return databaseFolder() + QStringLiteral("/food.db"); }
    // Writes the settings file in GBK, lines joined with CR LF.
    void writeSettings(const QString &text) const;
    QByteArray settingsBytes() const;

private:
    QTemporaryDir m_dir;
};
