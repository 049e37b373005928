#pragma once

#include "SetMealEditor.h"

#include <QSqlRecord>

// The change editor (套菜菜品修改) over one set meal of the list; its number stays.
class TDishEditdlg : public SetMealEditor {
    Q_OBJECT
public:
    TDishEditdlg(AppContext &context, TSetDishdlg &list, const QSqlRecord &setMeal, QWidget *parent = nullptr);

    const QString &number() const { return m_number; }

protected:
    bool isAdding() const override { return false; }
    std::optional<SetMealStore::Refusal> post(SetMealStore &store, const SetMealStore::Draft &draft) override;

private:
    QString m_number;
};
