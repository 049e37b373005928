/*
 * Decides a one-shot authorisation. check walks the typed name, the operator's row in 管理员设置, the
 * password, the throttle of wrong tries and the right named by the mode's rule, and returns at the
 * first refusal an Outcome that says which box to focus. OneShotAuthorization holds a granted name
 * for one run; take hands it out and clears it, and allows accepts either that name or the
 * operator's own right.
 */
#include "Authorization.h"

#include "Database.h"
#include "Operators.h"
#include "Secrets.h"

using namespace Qt::StringLiterals;

namespace Authorization {

namespace {

using Icon = Prompter::Icon;

Outcome refused(const QString &text, Field focus, Prompter::Buttons buttons = Prompter::Ok)
{
    Outcome o;
    // The default button is Yes when the buttons include Yes, otherwise Ok.
    o.message = {Icon::Warning, u"警告"_s, text, buttons, buttons & Prompter::Yes ? Prompter::Yes : Prompter::Ok};
    o.focus = focus;
    return o;
}

} // namespace

std::optional<ModeRule> ruleOf(const QString &mode)
{
    if (mode == u"maindlg"_s)
        return ModeRule{u"退单"_s, u"该用户没有退单的权限，请您选择有退单权限的用户！"_s,
                        u"密码已经确认，可以执行一次退单操作！"_s};
    if (mode == u"jiezhang"_s)
        return ModeRule{u"结帐"_s, u"该用户没有结帐的权限，请您选择有结帐权限的用户！"_s,
                        u"密码已经确认，可以执行一次结帐操作！"_s};
    if (mode == u"addm"_s)
        return ModeRule{u"退菜"_s, u"该用户没有退菜的权限，请您选择有退菜权限的用户！"_s,
                        u"密码已经确认，可以执行一次退菜操作！"_s};
    return std::nullopt;
}

Outcome check(Database &db, const QString &mode, const QString &name, const QString &password, PasswordThrottle &tries,
              const QDateTime &now)
{
    const QString typedName = name.trimmed();
    if (typedName.isEmpty())
        return refused(u"请您输入用户名！"_s, Field::Name, Prompter::Yes | Prompter::No);

    const auto found = db.rows(u"select * from 管理员设置 where 姓名 = ?"_s, {typedName});
    if (found.empty()) {
        Outcome o = refused(u"没有该管理员，请您重新选择管理员！"_s, Field::Name);
        o.select = true;
        return o;
    }
    const QSqlRecord &row = found.front();

    // Blanks around the password are ignored here, unlike at the login.
    const QString typedPassword = password.trimmed();
    if (typedPassword.isEmpty())
        return refused(u"请您输入密码！"_s, Field::Password, Prompter::Yes | Prompter::No);

    // The password first: a missing right is told only to one who knows the password.
    const QString key = PasswordThrottle::operatorKey(row.value(u"姓名"_s).toString());
    // While the throttle imposes a wait, its message is returned before the password is verified,
    // so a locked-out try is neither checked nor counted.
    if (const auto wait = tries.refusal(key, now, u"密码"_s)) {
        Outcome o;
        o.message = *wait;
        o.focus = Field::Password;
        o.select = true;
        return o;
    }
    const bool right = Secrets::verifyPassword(typedPassword, row.value(u"密码"_s).toString());
    // Each verified try, right or wrong, is recorded under the key derived from the stored name,
    // not the typed one.
    tries.record(key, now, right);
    if (!right) {
        Outcome o = refused(u"您输入的密码有误！"_s, Field::Password);
        o.select = true;
        return o;
    }

    const std::optional<ModeRule> rule = ruleOf(mode);
    // An unknown mode refuses like a missing right but with an empty text; both clear the password
    // box.
    if (!rule || !Operators::holdsRight(db, typedName, rule->right)) {
        Outcome o = refused(rule ? rule->refusal : QString(), Field::Name);
        o.select = true;
        o.clearPassword = true;
        return o;
    }

    Outcome o;
    o.granted = true;
    // The granted name is the one stored in the row, not the typed text.
    o.name = row.value(u"姓名"_s).toString();
    o.message = Prompter::Message::info(rule->confirmation, u"通过"_s);
    return o;
}

} // namespace Authorization

OneShotAuthorization OneShotAuthorization::cancel()
{
    return OneShotAuthorization(u"退单"_s, u"maindlg"_s);
}

OneShotAuthorization OneShotAuthorization::checkout()
{
    return OneShotAuthorization(u"结帐"_s, u"jiezhang"_s);
}

OneShotAuthorization OneShotAuthorization::returns()
{
    return OneShotAuthorization(u"退菜"_s, u"addm"_s);
}

QString OneShotAuthorization::take()
{
    QString name = m_name;
    m_name.clear();
    return name;
}

bool OneShotAuthorization::allows(Database &db, const QString &operatorName) const
{
    // A held name allows the action without reading the database.
    if (held())
        return true;
    return Operators::holdsRight(db, operatorName, m_right);
}
