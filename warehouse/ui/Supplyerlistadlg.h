#pragma once

#include "SupplierStore.h"

#include <QDialog>
#include <QSqlRecord>

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
struct Services;

// The supplier editor, opened by the supplier list (adding or modifying) and by the supplier picker
// (adding only). Modal, freed by its opener.
class Tsupplyerlistadlg : public QDialog {
    Q_OBJECT
public:
    Tsupplyerlistadlg(Services &services, QWidget *parent);

    QString Mode; // "edit" when it modifies a stored supplier, empty when it adds
    QString Opener; // "supplyer" when the picker opened it, empty for the list

    // Runs after every stored change, so that the opener reloads its list.
    void setOnSaved(std::function<void(qint64 id)> onSaved) { m_onSaved = std::move(onSaved); }
    // Modifies the given stored supplier: "下一条" hidden, "退出" captioned "取消".
    void load(const QSqlRecord &stored);
    // The picker's way in: adding, "下一条" hidden, "退出" captioned "取消".
    void hideNext();

    // Empties the six fields, disables "下一条" and enables "保存".
    void ClearFields();
    // The six fields and "保存" enabled by the flag, "下一条" by its opposite.
    void afterpost(bool flag);

    QLineEdit *Edit1 = nullptr; // 单位名称
    QLineEdit *Edit2 = nullptr; // 联 系 人
    QLineEdit *Edit3 = nullptr; // 电子邮箱
    QLineEdit *Edit4 = nullptr; // 联系电话1
    QLineEdit *Edit5 = nullptr; // 联系电话2
    QPlainTextEdit *Memo1 = nullptr; // 备    注
    QPushButton *BitBtn1 = nullptr; // 下一条
    QPushButton *BitBtn2 = nullptr; // 保存
    QPushButton *BitBtn3 = nullptr; // 退出 / 取消

public Q_SLOTS:
    void BitBtn1Click();
    void BitBtn2Click();

private:
    SupplierStore::Draft draft() const;
    void focusName();

    Services &m_services;
    qint64 m_id = 0; // the modified supplier
    std::function<void(qint64)> m_onSaved;
};
