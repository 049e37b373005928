#pragma once

#include "Money.h"
#include "Prompter.h"
#include "Refusal.h"
#include "SearchFilter.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

class Database;
class TBast;

// The rows of 顾客信息 as the customer list, its editor and finder and the front desk's quick entry
// keep them. A customer's number is what every other table and the member card refer to, so a
// change of number takes those references along, and a customer who has any is not deleted.
class CustomerStore {
public:
    enum class Field { None, Number, Name, Phone, Type };
    using Refusal = FieldRefusal<Field>;

    struct Referrer {
        QString number; // 推荐人编号
        QString name; // 推荐人姓名
        QString sex; // 推荐人性别
        QString type; // 推荐人类型
        bool operator==(const Referrer &) const = default;
    };

    struct Customer {
        QString number; // 顾客编号
        QString name; // 顾客名
        QString sex; // 性别
        QString type; // 类型
        QString phone; // 联系电话
        QDate birthday; // 生日, may be empty
        QString idNumber, email, address, postcode, employer, interests, hobbies, remark;
        int points = 0, usablePoints = 0, usedPoints = 0; // 积分, 可用积分, 已用积分 (read only)
        Money balance; // 储蓄金额 (read only)
        Referrer referrer;
    };

    // What the quick entry of the front desk writes.
    struct QuickCustomer {
        QString number, name, phone, email, type, remark;
    };

    enum class SaveResult { Saved, Duplicate, Gone };
    enum class DeleteResult { Deleted, HasHistory, Gone };

    CustomerStore(Database &db, TBast &bast);

    // TBast.NextNumber of the number column, five digits; a failure was shown and gives "".
    QString nextNumber();
    // The customer types in the order they were created.
    QStringList typeChoices();
    std::optional<Customer> find(const QString &number);
    // Name, sex and type of the customer with this number, as a referrer's copy; nothing when none.
    std::optional<Referrer> lookupReferrer(const QString &number);

    // The editor's checks of "保存", in their order.
    static std::optional<Refusal> checkSave(const Customer &draft);
    // The quick entry's checks of "保存", in their order.
    static std::optional<Refusal> checkQuickSave(const QuickCustomer &draft);
    // Whether a number can be a customer's: one the card can carry and the look-ups find.
    static bool isValidNumber(const QString &number);

    // The referrer the editor saves, from the one shown and the one stored when editing began
    // (`old`, empty when adding): a customer who has a referrer keeps them unless it was removed.
    static Referrer referrerToSave(const Referrer &shown, const Referrer &old);

    // A new customer, with points and balance 0. Duplicate when the number is taken.
    SaveResult insert(const Customer &customer);
    // Changes the customer stored as `storedNumber`; points and balance are left as they are. A new
    // number takes the customer's bills, credit, reservations, top-ups, points records,
    // redemptions and referrer links along in the same transaction.
    SaveResult update(const QString &storedNumber, const Customer &customer);
    SaveResult insertQuick(const QuickCustomer &customer);
    SaveResult updateQuick(const QString &storedNumber, const QuickCustomer &customer);
    // Refused while anything refers to the customer: its number would come back with the next
    // customer, who would inherit the history.
    DeleteResult remove(const QString &number);

    // The finder's conditions as typed.
    struct Search {
        QString number, name, phone, type;
        QString pointsFrom, pointsTo;
        QString countFrom, countTo; // bills counted
        QString amountFrom, amountTo; // sum of 折后金额 of the counted bills
        QDate from, to; // 营业日期 of the counted bills
    };
    // The condition on 顾客信息; empty when nothing is given. Throws AppError for a range end that is
    // not a whole number.
    static SearchFilter searchFilter(const Search &search);

    static Prompter::Message savedMessage(); // "操作完成！"
    static Prompter::Message duplicateMessage(); // the editor's
    static Prompter::Message goneMessage();
    static Prompter::Message historyMessage(); // a delete refused
    static Prompter::Message modifyEmptyMessage();
    static Prompter::Message deleteQuestion();

private:
    SaveResult write(const QString *storedNumber, const QStringList &columns, QVariantList values);
    void carryReferences(const QString &from, const QString &to);

    Database &m_db;
    TBast &m_bast;
};
