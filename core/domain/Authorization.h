#pragma once

#include "Prompter.h"

#include <QString>

#include <optional>

class Database;

// The one-shot authorisation: another operator who holds the right of the action types name and
// password, and the action may then run once without the right check.
namespace Authorization {

// What each mode tests and says.
struct ModeRule {
    QString right;        // the column of 管理员设置 tested
    QString refusal;      // shown when the operator lacks the right
    QString confirmation; // shown, captioned "通过", when accepted
};

// "maindlg" (退单), "jiezhang" (结帐), "addm" (退菜); empty for any other text.
std::optional<ModeRule> ruleOf(const QString &mode);

enum class Field { None, Name, Password };

struct Outcome {
    bool granted = false;
    QString name;             // the authorising operator's name, when granted
    Prompter::Message message; // the refusal, or the confirmation
    Field focus = Field::None;
    bool select = false;        // select the text of the focused box
    bool clearPassword = false; // empty the password box first
};

// The checks of "确定" in their order: name, operator row, password, right, password match.
// Reads only; an unknown mode authorises nothing. Throws DbError.
Outcome check(Database &db, const QString &mode, const QString &name, const QString &password);

} // namespace Authorization
