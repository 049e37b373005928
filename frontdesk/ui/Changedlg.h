#pragma once

#include "TableMoves.h"

#include <QDialog>

class AppContext;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class Board;

// The table change window: moves the open bill, or the reservation, of the board's selected table to
// a free table. What it moves was read when the board opened it; the move checks that it is still so.
class Tchangedlg : public QDialog {
    Q_OBJECT
public:
    Tchangedlg(AppContext &context, Board &main, TableMoves::ChangeSource source);

    void SpeedButton1Click(); // 换台
    void SpeedButton2Click(); // 取消

    QGroupBox *GroupBox1 = nullptr;
    QLineEdit *Edit1 = nullptr; // 所在台位
    QComboBox *DBLookupComboBox1 = nullptr; // 可换台位
    QPushButton *SpeedButton1 = nullptr;
    QPushButton *SpeedButton2 = nullptr;

private:
    void FormShow();
    // The free tables as they are now, none chosen.
    void openFreeTables();

    AppContext &m_context;
    Board &m_main;
    TableMoves::ChangeSource m_source;
};
