#pragma once

#include "TableBoard.h"

#include <QDateTime>
#include <QGroupBox>

#include <optional>

class AppContext;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QTabBar;
class QTableWidget;

// The board's widgets that other windows and tests reach, through the main window as well.
struct TableBoardWidgets {
    QTabBar *PageControl1 = nullptr;
    QListWidget *ListView1 = nullptr;
    QPushButton *SpeedButton9 = nullptr; // 当前全部(A)
    QPushButton *SpeedButton10 = nullptr; // 过滤显示(C)
    QPushButton *SpeedButton11 = nullptr; // 切换小图标(T)
    QTableWidget *dxDBGrid1 = nullptr;
    QLabel *Label9 = nullptr;
    QLabel *GridBand = nullptr;
    QLabel *GridFooter = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QMenu *FilterMenu = nullptr;
};

// The table board: the areas as tabs, the tables with their state icons, the filters and the icon
// size, and the dish lines of the selected occupied table; its popup offers the board's actions for
// the selected table's state. Running an action is the main window's business: the board asks.
class TableBoardView : public QGroupBox, public TableBoardWidgets {
    Q_OBJECT
public:
    // `largeIcons` and `quantityFormat` are the main window's, read whenever the board redraws.
    TableBoardView(AppContext &context, bool &largeIcons, const QString &quantityFormat, QWidget *parent = nullptr);

    void RebuildTableBoard();
    // Lists the current area's tables (only those in `state` when given).
    void listTables(const QString &state = QString());
    // Lists the tables in `state`, saying so when there are none.
    void showFilter(const QString &state);
    void toggleIconSize();
    // The popup items follow the selected table's state.
    void ListView1Change();
    // Shows the selected table's bill below the board.
    void ListView1Click();
    void clearDishGrid();
    QString selectedTableName() const;
    QString OccupiedTime(const QString &billNo) const;
    // The clock's second: the selected bill's occupied time runs on without reading it again.
    void tick();
    // One table's new state, shown without listing the board again.
    void showTableState(const QString &name, const QString &state, const QString &billNo);
    // A popup item is offered (when the state allows it) once the panel button it clicks works.
    void setPopupItemAvailable(int button, bool available);

Q_SIGNALS:
    // A double click on a table: the action its state calls for.
    void actionRequested(int action);
    // The popup was asked for at `globalPos`.
    void popupRequested(const QPoint &globalPos);
    // A popup item was chosen: the panel button with this number does it.
    void popupItemChosen(int button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ListView1DblClick();
    void showOccupiedTime();

    AppContext &m_context;
    bool &m_largeIcons;
    const QString &m_quantityFormat;
    // The table whose bill the panel shows, and since when that bill is ordered.
    QString m_panelTable;
    std::optional<QDateTime> m_occupiedSince;
    // The dish lines the grid shows, so that reading the same lines again leaves the grid alone.
    std::vector<TableBoard::DishLine> m_gridLines;
    QString m_gridMask;
};
