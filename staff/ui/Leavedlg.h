#pragma once

#include <QDialog>

class QComboBox;
class QDateEdit;
class QPushButton;
class RecordGrid;
class RecordListModel;
class Tworklistdlg;

// A leave for the employee chosen in the grid, on a day and a shift; the attendance list shows it
// once it is written.
class Tleavedlg : public QDialog {
    Q_OBJECT
public:
    explicit Tleavedlg(Tworklistdlg &list);
    ~Tleavedlg() override;

    RecordGrid *dxDBGrid1 = nullptr; // the employees
    RecordListModel *ADOQuery1 = nullptr;
    QDateEdit *dxDateEdit1 = nullptr; // 请假日期
    QComboBox *ComboBox1 = nullptr; // 请假班次
    QPushButton *BitBtn1 = nullptr; // 确定
    QPushButton *BitBtn2 = nullptr; // 取消

public Q_SLOTS:
    void BitBtn1Click();

private:
    Tworklistdlg &m_list;
};
