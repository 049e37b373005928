#pragma once

#include "Prompter.h"

#include <QSqlRecord>
#include <QString>

#include <optional>

class Database;

// The suppliers (供货商): small address cards that purchases refer to by ID. Names need not be
// unique; every column but ID holds its trimmed text, or "暂缺" for a field left empty.
class SupplierStore {
public:
    // The editor's six fields, in the order of its entries.
    struct Draft {
        QString name; // 单位名
        QString contact; // 联系人
        QString email; // 电子邮箱
        QString phone1; // 联系电话1
        QString phone2; // 联系电话2
        QString remark; // 备注: the kind of goods supplied
    };

    // A draft with too little in it: the message, and whether the editor starts over (nothing filled).
    struct Refusal {
        Prompter::Message message;
        bool reset = false;
    };

    enum class SaveResult { Saved, Gone };

    explicit SupplierStore(Database &db);

    static QString missingText(); // "暂缺"
    // At least two fields must be filled.
    static std::optional<Refusal> checkSave(const Draft &draft);
    // The draft as stored: trimmed, an empty field as "暂缺".
    static Draft stored(const Draft &draft);
    static Draft draftOf(const QSqlRecord &row);

    // Each runs as one command; a database failure throws DbError. The new supplier's ID.
    qint64 insert(const Draft &draft);
    SaveResult update(qint64 id, const Draft &draft);
    // False when another workstation deleted the supplier first.
    bool remove(qint64 id);
    // The stored row; empty when it is gone.
    QSqlRecord find(qint64 id);

    static Prompter::Message notDetailedMessage();
    static Prompter::Message saveFailedMessage();
    static Prompter::Message modifiedMessage();
    static Prompter::Message goneMessage();
    static Prompter::Message modifyEmptyMessage();
    static Prompter::Message deleteEmptyMessage();
    static Prompter::Message deleteQuestion();

private:
    Database &m_db;
};
