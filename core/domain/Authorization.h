#pragma once

#include "PasswordThrottle.h"
#include "Prompter.h"

#include <QString>

#include <optional>

class Database;

// The one-shot authorisation: another operator who holds the right of the action types name and
// password, and the action may then run once without the right check.
namespace Authorization {

// What each mode tests and says.
struct ModeRule {
    QString right; // the column of 管理员设置 tested
    QString refusal; // shown when the operator lacks the right
    QString confirmation; // shown, captioned "通过", when accepted
};

// "maindlg" (退单), "jiezhang" (结帐), "addm" (退菜); empty for any other text.
std::optional<ModeRule> ruleOf(const QString &mode);

enum class Field { None, Name, Password };

struct Outcome {
    bool granted = false;
    QString name; // the authorising operator's name, when granted
    Prompter::Message message; // the refusal, or the confirmation
    Field focus = Field::None;
    bool select = false; // select the text of the focused box
    bool clearPassword = false; // empty the password box first
};

// The checks of "确定" in their order: name, operator row, password typed, the wait after wrong
// passwords (counted in `tries` at `now`), password match, right. Reads only; an unknown mode
// authorises nothing. Throws DbError.
Outcome check(Database &db, const QString &mode, const QString &name, const QString &password, PasswordThrottle &tries,
              const QDateTime &now);

} // namespace Authorization

// A one-shot authorisation held by a window (the board's CancelAuthorized, CheckoutAuthorized): the
// name of the operator who authorised the next run of the action, used once.
class OneShotAuthorization {
public:
    static OneShotAuthorization cancel(); // 退单, authorisation mode "maindlg"
    static OneShotAuthorization checkout(); // 结帐, authorisation mode "jiezhang"
    static OneShotAuthorization returns(); // 退菜, authorisation mode "addm"

    const QString &right() const { return m_right; }
    const QString &mode() const { return m_mode; }

    void grant(const QString &name) { m_name = name.trimmed(); }
    bool held() const { return !m_name.isEmpty(); }
    const QString &name() const { return m_name; }
    // Returns the held name and clears it.
    QString take();

    // Whether the operator may run the action now: a held authorisation, or the operator's own right
    // in 管理员设置. Reads only. Throws DbError.
    bool allows(Database &db, const QString &operatorName) const;

private:
    OneShotAuthorization(QString right, QString mode) : m_right(std::move(right)), m_mode(std::move(mode)) { }
    QString m_right;
    QString m_mode;
    QString m_name;
};
