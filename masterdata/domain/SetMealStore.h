#pragma once

#include "Money.h"
#include "Prompter.h"
#include "Refusal.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class Database;
class TBast;

// Set meals (套菜) and their member dishes (套菜与菜品). A set meal's row and its members are
// written together in one transaction.
class SetMealStore {
public:
    enum class Field { None, Number, Name, Price, CostPrice, Members };

    // Why a refusal came: the fields as typed (Input), or the post itself (a figure the columns cannot
    // hold, a number taken, the set meal gone), after which the editor's picks are given up.
    enum class Reason { Input, Post };
    struct Refusal : FieldRefusal<Field> {
        Reason reason = Reason::Input;
    };

    struct SetMeal {
        QString number; // 编号
        QString name; // 套菜名称
        QString shortName; // 套菜简名
        Money price; // 单价
        Money costPrice; // 成本单价
        QString remark; // 备注
    };

    // A dish as the editors' lists and the member grid show it.
    struct DishItem {
        QString setMealNumber; // 套菜编号 (member grid only)
        QString number; // 菜品编号
        QString fullName, shortCode, bigCategory, smallCategory, unit;
        Money price;
        // "宫保鸡丁---28元/份"
        QString caption() const;
    };

    // What an editor holds when "保存" is pressed; members by dish number.
    struct Draft {
        QString number;
        QString name;
        QString price; // as typed
        QString costPrice; // as typed
        QString remark;
        QStringList members;
    };

    SetMealStore(Database &db, TBast &bast);

    QString nextNumber();
    // In number order; numbers past their width come after the shorter ones.
    std::vector<SetMeal> list();
    std::optional<SetMeal> find(const QString &number);
    // The members of a set meal, joined to their dishes.
    std::vector<DishItem> members(const QString &number);

    // The editors' dish list: every dish, or those of a big category, or of a small category
    // (within the big category when one is chosen).
    std::vector<DishItem> dishes(const QString &bigCategory = QString(), const QString &smallCategory = QString());

    // 套菜简名: the pinyin initials of the trimmed name.
    static QString shortName(const QString &name);

    // Number, name, price and cost price must be filled (the new-set-meal editor's "添加菜品" and
    // the change editor's "保存").
    static std::optional<Refusal> checkFields(const Draft &draft);
    // "添加" between the lists with no dish ticked.
    static Prompter::Message nothingTickedMessage();

    // The new set meal with its members. Refused when fields or members are missing, when a value
    // is no number, or when the number exists.
    std::optional<Refusal> insert(const Draft &draft);
    // The set meal's row and all its members replaced; the number stays.
    std::optional<Refusal> update(const QString &number, const Draft &draft);
    // Members first, then the set meal, in one transaction.
    void remove(const QString &number);

    static Prompter::Message addedMessage();
    static Prompter::Message changedMessage();
    static Prompter::Message saveFailedMessage();
    static Prompter::Message deleteEmptyMessage();
    static Prompter::Message deleteQuestion();
    static Prompter::Message noSetMealsMessage();
    static Prompter::Message goneModifyMessage(); // "修改" of a set meal deleted meanwhile

private:
    std::optional<Refusal> write(const Draft &draft, const QString &original);

    Database &m_db;
    TBast &m_bast;
};
