#pragma once

#include "SetMealEditor.h"

// The new-set-meal editor (套菜信息设置): the fields first, then "添加菜品" opens the dish picking.
class TDishInfordlg : public SetMealEditor {
    Q_OBJECT
public:
    TDishInfordlg(AppContext &context, TSetDishdlg &list, QWidget *parent = nullptr);

    QPushButton *BitBtn5 = nullptr; // 添加菜品

    void BitBtn5Click();

protected:
    bool isAdding() const override { return true; }
    std::optional<SetMealStore::Refusal> post(SetMealStore &store, const SetMealStore::Draft &draft) override;
    void saveFailed() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
