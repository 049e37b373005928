#pragma once

#include "PasswordThrottle.h"
#include "Prompter.h"
#include "Refusal.h"

#include <QSqlRecord>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class Database;
class TBast;

// The operators of 管理员设置 as the operators window, the password change and the screen lock see
// them: the checks in their fixed order, and the writes. Refusals come back as values; nothing is
// shown here.
class OperatorStore {
public:
    // Where the window puts the focus after a refusal.
    enum class Field { None, Name, Password, Confirmation, OldPassword, NewPassword };

    struct Refusal : FieldRefusal<Field> {
        bool clearConfirmation = false; // empty the confirmation box first
    };

    // One operator as the list shows it; number and name together identify the row.
    struct Entry {
        QString number;
        QString name;
        bool operator==(const Entry &) const = default;
    };

    // What the editor holds when "保存" is pressed.
    struct Draft {
        QString number;
        QString name;
        QString password;
        QString confirmation;
        QStringList granted; // rights ticked
    };

    enum class SaveResult { Saved, Refused, Gone }; // Refused: the name exists; Gone: the row was deleted
    enum class RemoveResult { Removed, LastOperator, Gone };
    enum class DeleteRule { Refused, WarnThenConfirm, Confirm };

    OperatorStore(Database &db, TBast &bast);

    // Rights in the table's column order.
    static QStringList rights();

    // Every operator, in number order (numbers past their width still sort after shorter ones).
    std::vector<Entry> list();
    QString nextNumber();
    // The rights that the stored row has; a null right counts as not granted.
    QStringList grantedRights(const Entry &entry);

    // Checks of "保存" up to the question on rights.
    static std::optional<Refusal> checkSave(const Draft &draft, bool adding);
    // A new operator without any right is created only after the user agrees.
    static bool needsNoRightsConfirmation(const Draft &draft, bool adding);
    static Prompter::Message noRightsQuestion();
    static Prompter::Message savedMessage();
    static Prompter::Message duplicateMessage();
    // The row of "修改" or "删除" was deleted at another workstation meanwhile.
    static Prompter::Message goneSaveMessage();
    static Prompter::Message goneDeleteMessage();

    // Inserts the new operator, the password stored as a hash. When another workstation took the
    // number meanwhile the next free one is used; `usedNumber` receives the number written. Refused
    // when the name exists. Throws DbError on other failures.
    SaveResult insert(const Draft &draft, QString *usedNumber = nullptr);
    // Name and rights of an existing operator; the number and the password stay as stored.
    SaveResult update(const Entry &original, const Draft &draft);

    // The questions of "删除" by the row's place in the list.
    static DeleteRule deleteRule(int row, int operatorCount);
    static Prompter::Message onlyOperatorMessage();
    static Prompter::Message firstOperatorQuestion();
    static Prompter::Message deleteQuestion();
    // Deletes the operator unless it is the last one left (checked in the same transaction, so two
    // workstations deleting at once cannot empty the table).
    RemoveResult remove(const Entry &entry);

    // The password change of the logged-in operator `name`, whose stored password is `stored`. The
    // old password is checked as every operator password is: counted in `tries` at `now`, and
    // refused unchecked while the wait after wrong ones lasts.
    static std::optional<Refusal> checkPasswordChange(const QString &name, const QString &stored,
                                                      const QString &oldPassword, const QString &newPassword,
                                                      const QString &confirmation, PasswordThrottle &tries,
                                                      const QDateTime &now);
    static Prompter::Message passwordChangedMessage();
    // Stores `password` as a hash in the operator's row and returns the row as stored now; empty when
    // the row is gone (deleted, or renamed by another workstation).
    std::optional<QSqlRecord> storePassword(const Entry &entry, const QString &password);

    // The lock and the unlock compare with the logged-in operator's stored password, counted as above.
    static std::optional<Refusal> checkOwnPassword(const QString &name, const QString &stored, const QString &typed,
                                                   PasswordThrottle &tries, const QDateTime &now);

private:
    Database &m_db;
    TBast &m_bast;
};
