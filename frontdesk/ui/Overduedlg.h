#pragma once

#include <QDialog>

class AppContext;
class QPushButton;
class QTreeWidget;
class Board;

// The reminder of due reservations, opened by the main window's clock; later due reservations
// refill it while it is open.
class Toverduedlg : public QDialog {
    Q_OBJECT
public:
    // `main` is the board to rebuild and the peers to tell after a cancel; null in tests.
    Toverduedlg(AppContext &context, Board *main, QWidget *parent = nullptr);
    ~Toverduedlg() override;

    // Lists the due reservations not cancelled again; waits for a command that is running.
    void refill();

    void BitBtn1Click(); // 撤消预定
    void BitBtn2Click(); // 取消退出

    QTreeWidget *ListView1 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fill();

    AppContext &m_context;
    Board *m_main;
    bool m_busy = false; // a command is asking its questions
    bool m_refillWanted = false; // a refill came while it was
};

// The reminder while one is open; null otherwise. The clock opens a new one only while it is null.
extern Toverduedlg *overduedlg;
