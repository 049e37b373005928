#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

class Database;

// The rows that make up a bill, and the one way they are removed: a bill cancelled at the board, the
// bill review's single and range deletions, the purge of old data and the initialisation. A table
// added to a bill is added here once; what each caller leaves in place is stated below, side by side.
namespace BillRecords {

// Rows of a bill that a caller leaves in place.
struct Kept {
    bool returnedDishes = false; // 退菜记录: the returned-dish list reports them after the bill is gone
    bool creditRows = false; // 挂帐信息: a debt is settled or purged on its own
    // 加菜退菜零时表: left only by an add/return window that never closed. The day's next bill may get a
    // deleted bill's number again, and stale rows would then print with its tickets.
    bool scratchRows = false;
};

// A cancelled bill is still open and owes nothing yet: a debt of its number is an older bill's.
inline constexpr Kept Cancelled{.returnedDishes = false, .creditRows = true, .scratchRows = false};
// The bill review deletes only bills owing no debt; their returns stay listed.
inline constexpr Kept Reviewed{.returnedDishes = true, .creditRows = true, .scratchRows = false};
// The purge's "开单数据" takes the bills off credit and their lines; a debt goes only with "挂帐记录". It
// leaves scratch rows: it is meant for past periods, whose bill numbers are not handed out again.
inline constexpr Kept PurgedBills{.returnedDishes = true, .creditRows = true, .scratchRows = true};
inline constexpr Kept PurgedCredit{.returnedDishes = true, .creditRows = false, .scratchRows = true};
// The initialisation keeps the returned-dish list with the operators.
inline constexpr Kept Initialised{.returnedDishes = true, .creditRows = false, .scratchRows = false};

// Which bills: one by its number, those of 消费单 meeting a condition, or every row of the bill tables.
class Bills {
public:
    // The rows of this number, whether or not its header is still there.
    static Bills number(const QString &billNo);
    // The bills whose 消费单 row meets `condition` (columns qualified "消费单."), with its bound values.
    static Bills where(const QString &condition, const QVariantList &values);
    // Every row of the bill tables, also lines left without a header.
    static Bills every();

private:
    enum class Form { Number, Condition, Every };
    Bills(Form form, QString condition, QVariantList values)
        : m_form(form), m_condition(std::move(condition)), m_values(std::move(values))
    {
    }
    friend int remove(Database &db, const Bills &bills, Kept kept);
    // " where ..." for the rows of another table whose `column` names one of the bills.
    QString rowsOf(const QString &column) const;
    QString headers() const;

    Form m_form;
    QString m_condition;
    QVariantList m_values;
};

// The tables removing bills touches, less those `kept`; the header table 消费单 last.
QStringList tables(Kept kept);

// Deletes the bills with their live and kept lines, scratch rows, returned dishes and debts, less what
// `kept` names; the headers go last, since a condition selects the other rows through them. Runs inside
// the caller's command, which checks first that the bills may go. Returns the headers deleted.
int remove(Database &db, const Bills &bills, Kept kept);

} // namespace BillRecords
