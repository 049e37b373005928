#pragma once

#include "Prompter.h"
#include "Refusal.h"
#include "StockLedger.h"

#include <QDate>
#include <QString>

#include <optional>

class Database;

// Transfers between warehouses (调拨表) and goods issued (出库表). Each is one command: the source
// row is read by its ID under lock inside it, the quantity is checked against what it holds then,
// and the stock change and its log row are stored together or not at all. The value moved is the
// quantity at the row's stored cost in single precision, "0.00": the row loses exactly what the log
// shows.
class StockMoves {
public:
    explicit StockMoves(Database &db);

    enum class Field { None, Target, Quantity, Handler, Row };
    using Refusal = FieldRefusal<Field>;

    struct Request {
        qint64 rowId = 0; // the ticked stock row; 0: none ticked
        QString target; // transfers: "调往部门"
        QString quantity; // as typed
        QString handler; // "经 手 人"
    };
    struct Result {
        std::optional<Refusal> refusal;
        StockLedger::Movement movement; // when done: the source as it was, the value moved
    };

    // A transfer to another warehouse or to "前台". Checked in the dialog's order: target, quantity,
    // handler, a row ticked; then inside the command: the target is a warehouse, the row is there, it
    // is not already in the target, it holds the quantity.
    Result transfer(const Request &request, const QDate &today);
    // Goods issued from a row: quantity, handler, a row ticked; then the row is there and holds it.
    Result issue(const Request &request, const QDate &today);

    // Deletes a log row; stock stays. False when it was already gone.
    bool removeTransferLog(qint64 id);
    bool removeIssueLog(qint64 id);

    // How a stored quantity shows in the refusals and the lists: its shortest text ("2.5", "10").
    static QString quantityText(double quantity);

    static Prompter::Message transferDoneMessage();
    static Prompter::Message issueDoneMessage();

private:
    std::optional<Refusal> checkQuantity(const QString &quantity, double &value) const;

    Database &m_db;
};
