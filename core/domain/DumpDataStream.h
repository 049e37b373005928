#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Reads, as it comes and in pieces of any size, the script that pg_restore writes of a dump's rows
// (--data-only): the rows of each COPY go to the sink untouched, and the few other lines such a
// script holds are recognised. Nothing of the script is ever run: a line of any other kind refuses
// the whole script. What it keeps is a line at most, so memory stays bounded whatever the rows.
class DumpDataStream {
public:
    class Sink {
    public:
        virtual ~Sink() = default;
        // Each returns an empty text to go on, else why the script is refused.
        // A COPY's table and columns as the script names them: quotes taken off, unquoted names in
        // lower case, as the server folds them.
        virtual QString beginTable(const QString &schema, const QString &table, const QStringList &columns) = 0;
        virtual QString rows(const char *data, qsizetype size) = 0;
        virtual QString endTable() = 0;
        // A sequence's value as the dump has it (setval's arguments).
        virtual QString sequenceValue(const QString &schema, const QString &sequence, qint64 value, bool called) = 0;
    };

    explicit DumpDataStream(Sink &sink) : m_sink(sink) { }

    // Empty while all is well; else why the script is refused, and every later call says the same.
    QString push(const char *data, qsizetype size);
    // The end of the script: rows left without their end are a script cut short.
    QString finish();

    // "所选备份中含有不属于本系统的语句（<the statement, shortened>），不能用它还原。"
    static QString unexpectedText(const QByteArray &statement);

private:
    qsizetype copyPart(const char *data, qsizetype from, qsizetype size);
    qsizetype linePart(const char *data, qsizetype from, qsizetype size);
    void takeLine(const QByteArray &line);
    bool fail(const QString &why);

    Sink &m_sink;
    QString m_failure;
    bool m_inCopy = false;
    bool m_atLineStart = true; // in a COPY: the next byte begins a row
    QByteArray m_pending; // in a COPY: a row's beginning that may be the end mark, split between pieces
    QByteArray m_line; // outside a COPY: the line so far
    bool m_lineTooLong = false;
};
