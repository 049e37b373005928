#pragma once

#include <QDialog>
#include <QSqlRecord>

class Database;
class Prompter;
class QPushButton;
class RecordGrid;
class RecordListModel;

// The stock goods picker (选择商品); its opener reads the chosen row.
class Tfrmselectfgoods : public QDialog {
    Q_OBJECT
public:
    // `mode` names the opener ("menu": the dish editor).
    Tfrmselectfgoods(Database &db, Prompter &prompter, const QString &mode, QWidget *parent = nullptr);

    QString Mode;
    RecordGrid *DBGrid1 = nullptr;
    RecordListModel *model = nullptr;
    QPushButton *BitBtn1 = nullptr; // 确定
    QPushButton *BitBtn2 = nullptr; // 取消

    // The stock row current when "确定" was pressed; empty without one.
    QSqlRecord chosen() const { return m_chosen; }

    void BitBtn1Click();

private:
    QSqlRecord m_chosen;
};
