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

// The menu (菜品) as the dish list and the dish editor see it: numbers, the checks of "保存" in their
// fixed order, the writes, and the printed menu's lines.
//
// A dish's recipe rows (套餐成分) point at it by number, and numbers are handed out again (the next
// number is the last one plus one, and the operator may type any number). So the recipe goes with
// the dish: deleting a dish deletes its recipe rows, renumbering carries them along, and a new dish
// drops saved rows left under its number by data that predates this rule. Each of these is one
// transaction with the dish's own write.
//
// The front desk finds a bill's dishes by number, so a dish on a bill that is still open (its 单号 on a
// table in state "占用") can be neither deleted nor renumbered: checkout would lose those lines.
class DishStore {
public:
    enum class Field { None, Number, FullName, Unit, BigCategory, Price };

    using Refusal = FieldRefusal<Field>;

    struct Dish {
        QString number; // 菜品编号
        QString fullName; // 菜品全名
        QString shortCode; // 菜品简称
        Money price; // 单价
        QString unit; // 单位
        QString bigCategory; // 大类
        QString smallCategory; // 小类
        Money cost; // 成本
        bool noDiscount = false; // 不打折
    };

    // What the editor holds when "保存" is pressed. The short code is made from the full name.
    struct Draft {
        QString number;
        QString fullName;
        QString unit;
        QString bigCategory;
        QString smallCategory;
        QString price; // as typed
        Money cost; // "单位成本"
        bool noDiscount = false;
    };

    struct PickLists {
        QStringList units, bigCategories, smallCategories; // each in the order created
    };

    // The printed menu: one line per dish in the list's order.
    struct MenuReport {
        QString title; // "菜    单"
        QString titleFont; // "华文行楷"
        QStringList heads;
        std::vector<QStringList> lines;
        QString pageFooter; // "第[PAGE#]页"
    };

    DishStore(Database &db, TBast &bast);

    QString nextNumber();
    // In number order; numbers past their width come after the shorter ones.
    std::vector<Dish> list();
    std::optional<Dish> find(const QString &number);
    PickLists pickLists();

    // 菜品简称: the pinyin initials of the trimmed full name.
    static QString shortCode(const QString &fullName);

    // Steps 1 to 4 of "保存": number and name, unit, big category, price.
    static std::optional<Refusal> checkFields(const Draft &draft);
    // Step 5: another dish with this number or this full name. `originalNumber` is the number of
    // the dish being changed (empty for a new dish).
    std::optional<Refusal> checkDuplicate(const Draft &draft, const QString &originalNumber);

    // "保存": every check, then the dish row and its recipe rows marked saved, in one transaction.
    // Nothing is written when a refusal comes back. Throws DbError when the database fails.
    std::optional<Refusal> save(const Draft &draft, const QString &originalNumber = QString());
    // "删除": the dish with its recipe rows and set-meal memberships, in one transaction. Refused
    // while an open bill holds the dish; a dish already gone is no refusal.
    std::optional<Refusal> remove(const QString &number);

    // Whether a bill still open holds a line of the dish.
    bool isOnOpenBill(const QString &number);

    // "添加菜品成分" needs the full name first.
    static std::optional<Refusal> checkRecipeOpen(const QString &fullName);

    static MenuReport menuReport(const std::vector<Dish> &dishesInOrder);
    // A price as the menu and the set-meal captions show it: "28", "12.5".
    static QString plainPrice(Money price);

    static Prompter::Message savedMessage();
    static Prompter::Message saveFailedMessage();
    static Prompter::Message modifyEmptyMessage();
    static Prompter::Message deleteEmptyMessage();
    static Prompter::Message deleteQuestion();
    static Prompter::Message noDishesMessage();
    static Prompter::Message inUseDeleteMessage();
    static Prompter::Message inUseRenumberMessage();
    static Prompter::Message goneMessage();
    static Prompter::Message goneModifyMessage(); // "修改" of a dish deleted meanwhile
    static Prompter::Message duplicateMessage(const QString &text);

private:
    Database &m_db;
    TBast &m_bast;
};
