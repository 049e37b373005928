#pragma once

#include "Prompter.h"
#include "Refusal.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class Database;
class TBast;

// The employees of 员工信息 as the staff list and the employee editor see them: the checks of
// "保存" in their fixed order, and the writes. The clock-in password is stored only as a salted hash;
// a value in the clear from older data is still accepted where it is verified.
class EmployeeStore {
public:
    enum class Field { None, Name, Sex, Duty, Password, Confirmation };

    using Refusal = FieldRefusal<Field>;

    struct Employee {
        QString number; // 编号
        QString name; // 姓名
        QString sex; // 性别
        QString duty; // 类型
        QString phone; // 联系方式
        QString password; // 考勤密码 as stored: a hash, a clear value of older data, or empty
        QString remark; // 备注
    };

    // What the editor holds when "保存" is pressed.
    struct Draft {
        QString number; // Edit1; used for new employees only
        QString name;
        QString sex;
        QString duty;
        QString phone;
        QString remark;
        bool setPassword = false; // "添加考勤密码" / "修改考勤密码" ticked
        QString password;
        QString confirmation;
    };

    enum class SaveResult { Saved, Refused }; // Refused: the number is taken, or the row is gone

    EmployeeStore(Database &db, TBast &bast);

    // The duties every editor offers before those of 职务设置.
    static QStringList fixedDuties(); // 服务员, 领班, 大堂经理
    static QStringList sexes(); // 男, 女
    // The editor's duty box: the fixed duties, then 职务设置 in the order they were created.
    QStringList dutyChoices();

    QString nextNumber();
    // In number order (numbers past their width still after shorter ones).
    std::vector<Employee> list();
    std::optional<Employee> find(const QString &number);

    static std::optional<Refusal> checkSave(const Draft &draft);

    // Inserts a new employee. A number that another workstation took since "添加" gives way to the
    // next free one (the number box is read-only, so the user could not mend it); `usedNumber`
    // receives the number written. Throws DbError on other failures.
    SaveResult insert(const Draft &draft, QString *usedNumber = nullptr);
    // Changes an employee; the number never changes, the password only when the box is ticked.
    SaveResult update(const QString &number, const Draft &draft);
    // False when the row was gone already.
    bool remove(const QString &number);

    // The clock-in test: nothing is asked of an employee without a password; a hash is verified,
    // a clear value compared, both sides trimmed.
    static bool clockInPasswordMatches(const QString &stored, const QString &typed);

    static Prompter::Message savedMessage();
    static Prompter::Message saveFailedMessage();
    static Prompter::Message modifyEmptyMessage();
    static Prompter::Message deleteEmptyMessage();
    static Prompter::Message deleteQuestion();

private:
    QString nextFreeNumber();

    Database &m_db;
    TBast &m_bast;
};
