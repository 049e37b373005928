#pragma once

#include <QDialog>

class Prompter;
class QComboBox;
class QListWidget;
class QPushButton;
class AppContext;

// Which big dish categories each ticket printer receives. Lists the ticket printers of every
// workstation; a name that several rows share is set on its first row.
class Tchokitchendlg : public QDialog {
    Q_OBJECT
public:
    explicit Tchokitchendlg(AppContext &context, QWidget *parent = nullptr);

    QComboBox *DBLookupComboBox1 = nullptr; // the ticket printers by ID; item data is the ID
    QListWidget *ListView1 = nullptr; // the big categories with check boxes
    QPushButton *BitBtn1 = nullptr; // 保存
    QPushButton *BitBtn2 = nullptr; // 退出

public Q_SLOTS:
    void FormShow();
    void DBLookupComboBox1Click();
    void BitBtn1Click();

private:
    void fillPrinters();
    QString chosenName() const;

    AppContext &m_context;
    Prompter &m_prompter;
};
