#pragma once

#include "Prompter.h"
#include "Refusal.h"

#include <QDate>
#include <QString>

#include <optional>
#include <variant>

class Database;

// A member spends available points on a gift or a service: one row of 积分兑换, and the points move
// from 可用积分 to 已用积分 in the same transaction.
class PointsRedemption {
public:
    enum class Field { None, Number, Points, Note };
    // Why a refusal came, where the window does more than show it: more points than the member has,
    // after which the points typed are emptied for another try.
    enum class Reason { Other, NotEnough };
    struct Refusal : FieldRefusal<Field> {
        Reason reason = Reason::Other;
    };

    // What the redemption window holds when "兑 换" is pressed.
    struct Request {
        QString number; // the card number box
        QString lookedUp; // the number of the member looked up last; empty when none was
        QString name; // name, type and available points as that look-up showed them
        QString type;
        QString usableShown;
        QString points; // the points to use, as typed
        QString note;
    };

    // The row a redemption writes.
    struct Redemption {
        QDate day;
        QString number;
        QString name;
        QString type;
        int points = 0;
        QString note;
    };

    // The window's checks in their order; the first that fails refuses. The number must be the one
    // looked up last: the labels and the points shown belong to that member only.
    static std::variant<Redemption, Refusal> check(const Request &request, const QDate &today);

    // While the points to use are typed: the text, read as a whole number, exceeds the points shown.
    static bool exceedsShown(const QString &points, const QString &usableShown);

    enum class Outcome { Redeemed, NotEnough, MemberGone };
    // Writes the redemption as one command: the available points fall only while they cover it (two
    // workstations never spend the same points), and nothing is written unless both rows change.
    // Runs its own transaction and may run more than once. Throws DbError.
    static Outcome redeem(Database &db, const Redemption &redemption);
    // Deletes one redemption; the points stay where the redemption put them. False when it was gone.
    static bool remove(Database &db, qint64 id);
    // The refusal for an outcome other than Redeemed.
    static Refusal refusalFor(Outcome outcome);

    static Prompter::Message notFoundMessage(); // the look-up found nobody
    static Prompter::Message typedTooManyMessage(); // while typing
    static Prompter::Message cardFailedMessage(); // the reader failed
    static QString failedContext(); // before a database failure
    static Prompter::Message againQuestion(); // after a redemption
};
