#pragma once

#include <QDialog>

class QPushButton;

// The About box, one instance for the run, made on first use.
class TAboutdlg : public QDialog {
    Q_OBJECT
public:
    static TAboutdlg &instance(QWidget *parent);
    QPushButton *BitBtn1 = nullptr; // 退 出

private:
    explicit TAboutdlg(QWidget *parent);
};
