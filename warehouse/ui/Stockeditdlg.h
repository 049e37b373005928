#pragma once

#include "StockLedger.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
struct Services;

// The correction of one stock row by hand. It closes only by "确定" (saved) or "取消" (nothing
// written): the correction and its two log images are stored together when "确定" succeeds.
class Tstockeditdlg : public QDialog {
    Q_OBJECT
public:
    Tstockeditdlg(Services &services, const QString &operatorName, const StockRow &row, QWidget *parent = nullptr);

    bool Finished = false; // set by a successful "确定" or by "取消"; the editor closes only then

    // The row as the editor last read it: what a save must still find stored.
    const StockRow &shown() const { return m_shown; }

    QLineEdit *Edit1 = nullptr; // 物品名称
    QToolButton *SpeedButton1 = nullptr; // the goods picker
    QComboBox *ComboBox1 = nullptr; // 物品类型
    QComboBox *ComboBox2 = nullptr; // 存储库房
    QComboBox *ComboBox3 = nullptr; // 存货单位
    QLineEdit *Edit3 = nullptr; // 存货数量
    QLineEdit *Edit4 = nullptr; // 存货单价
    QLineEdit *Edit5 = nullptr; // 总 价 值
    QLabel *Label6 = nullptr; // 入库日期 (hidden)
    QDateEdit *DateTimePicker1 = nullptr;
    QLabel *Label7 = nullptr; // 进货单号 (hidden)
    QLineEdit *Edit6 = nullptr;
    QToolButton *SpeedButton2 = nullptr;
    QPushButton *BitBtn2 = nullptr; // 确定
    QPushButton *BitBtn3 = nullptr; // 取消

    void done(int result) override;

Q_SIGNALS:
    void saved();

public Q_SLOTS:
    void BitBtn2Click();
    void BitBtn3Click();
    void SpeedButton1Click();
    void Edit3Change();

private:
    void load(const StockRow &row);

    Services &m_services;
    QString m_operator;
    StockRow m_shown;
};
