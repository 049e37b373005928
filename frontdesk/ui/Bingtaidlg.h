#pragma once

#include "TableMoves.h"

#include <QDialog>

#include <vector>

class AppContext;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class Board;
class TProgressWindow;

// The merge window: the occupied tables with their amounts, a tick for each to merge, and the table
// whose bill takes the others' lines. The merge acts on the bills the list showed.
class Tbingtaidlg : public QDialog {
    Q_OBJECT
public:
    Tbingtaidlg(AppContext &context, Board &main);

    void SpeedButton1Click(); // the area filter
    void ListView1Click(); // the total of the ticked rows
    void BitBtn1Click(); // 并台
    void BitBtn2Click(); // 取消

    QTreeWidget *ListView1 = nullptr;
    QComboBox *ComboBox1 = nullptr; // 台位区域
    QPushButton *SpeedButton1 = nullptr;
    QComboBox *ComboBox2 = nullptr; // 并台到
    QLabel *Label6 = nullptr; // 应付金额总计
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;

    // The progress window of a merge while it runs; null otherwise.
    TProgressWindow *ProgressWindow = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    // Fills the list and the target box with the occupied tables of `area`.
    void fill(const QString &area);

    AppContext &m_context;
    Board &m_main;
    std::vector<TableMoves::MergeTable> m_rows; // the list's rows, in its order
};
