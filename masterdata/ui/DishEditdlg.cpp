/*
 * Opens the set-meal editor on an existing set meal. The constructor copies the record's fields
 * into the entries, locks the number, shows all dishes and adds the meal's current members. post
 * updates the row under the kept number.
 */
#include "DishEditdlg.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "DishStore.h"
#include "Errors.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace Qt::StringLiterals;

TDishEditdlg::TDishEditdlg(AppContext &context, TSetDishdlg &list, const QSqlRecord &setMeal, QWidget *parent)
    : SetMealEditor(context, list, parent)
{
    setObjectName(u"DishEditdlg"_s);
    setWindowTitle(u"套菜菜品修改"_s);
    // The number is trimmed once and kept; this trimmed value is the key both for loading the
    // members and for the update.
    m_number = setMeal.value(u"编号"_s).toString().trimmed();
    DBEdit1->setText(m_number);
    DBEdit1->setEnabled(false);
    DBEdit2->setText(setMeal.value(u"套菜名称"_s).toString().trimmed());
    DBEdit4->setText(DishStore::plainPrice(Money::fromVariant(setMeal.value(u"单价"_s))));
    DBEdit5->setText(DishStore::plainPrice(Money::fromVariant(setMeal.value(u"成本单价"_s))));
    DBMemo1->setPlainText(setMeal.value(u"备注"_s).toString());
    GroupBox1->setTitle(DBEdit2->text());
    showAllDishes();
    runGuarded(m_context.services().prompter, [this] {
        for (const SetMealStore::DishItem &d : store().members(m_number))
            addMember(d);
    });
}

std::optional<SetMealStore::Refusal> TDishEditdlg::post(SetMealStore &store, const SetMealStore::Draft &draft)
{
    return store.update(m_number, draft);
}
