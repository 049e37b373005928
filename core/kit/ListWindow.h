#pragma once

#include "CommonTexts.h"
#include "FinderWindow.h"
#include "GridColumn.h"
#include "Prompter.h"
#include "RecordPager.h"
#include "ReportDocument.h"

#include <QDialog>
#include <QSqlRecord>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CommandBar;
class Database;
class QLabel;
class QToolButton;
class RecordGrid;
class RecordListModel;
class TListWindow;
class AfterPagePainted;
class AppContext;

// A toolbar command of a list window. The standard roles do the pattern's work unless a handler is
// given; `Custom` needs one.
struct ListCommand {
    enum class Role { Add, Modify, Delete, Refresh, Find, First, Prior, Next, Last, Excel, Print, Exit, Custom };
    ListCommand() = default;
    ListCommand(Role roleValue, QString objectNameValue, QString captionValue,
                std::function<void(TListWindow &)> handlerValue = {}, bool gapBeforeValue = false)
        : role(roleValue), objectName(std::move(objectNameValue)), caption(std::move(captionValue)),
          handler(std::move(handlerValue)), gapBefore(gapBeforeValue)
    {
    }

    Role role = Role::Custom;
    QString objectName;
    QString caption;
    std::function<void(TListWindow &)> handler;
    bool gapBefore = false; // a separator before the button
};

struct ListWindowConfig {
    QString objectName;
    QString caption;
    QString table;
    QString order; // the list's order ("编号", "ID", "销售日期 desc")
    QString fullStatement; // " 刷新 "; empty: select * from table [order by order]
    QString openStatement; // when the window opens; empty: the full statement
    std::vector<GridColumn> columns;
    QString gridName = QStringLiteral("dxDBGrid1");
    std::vector<ListCommand> commands; // empty: the toolbar below

    // The toolbar when `commands` is empty: the back-office lists' (standardCommands) or the
    // records lists' (recordsCommands: "查找", "刷新", ["删除",] "数据清理", the moves, "Excel",
    // "打印报表", "退出").
    enum class Toolbar { Standard, Records };
    Toolbar toolbar = Toolbar::Standard;
    bool recordsDelete = false; // Records: "删除" after "刷新"
    // The find command opens the window's own finder instead of the configured one.
    std::function<void(TListWindow &)> findCommand;
    // "数据清理" of the records toolbar, a window over the list (a date range to delete).
    std::function<void(TListWindow &)> cleanUpCommand;

    // A band captioned so over the grid ("Band"); empty: none.
    QString band;
    // Under the grid ("Footer"), the sum of a money column through a display format (" 总额:0.00元"),
    // following every reload of the list.
    struct MoneyTotal {
        QString column;
        QString format;
    };
    std::optional<MoneyTotal> moneyTotal;
    // Under the grid, each label under its column, following every reload of the list: the count of the
    // rows or the sum of the column, through a display format or a text of the window's own. On a paged
    // list they are the whole list's ("…" until it is counted). With them the money total stands under
    // its column as well. A label wider than its column reaches over the next one, away from its alignment.
    struct ColumnFooter {
        enum class Value { Count, Sum };
        QString objectName; // "FooterCount"
        QString column; // the field it stands under; a sum's field
        Value value = Value::Sum;
        QString format; // "合计:0.00元", "总计:0"
        // The text of the count or the sum (a Money value on an unpaged list) instead of the format.
        std::function<QString(const QVariant &)> text = {};
    };
    std::vector<ColumnFooter> columnFooters;

    // Moves. NeighbourButtons: "第一条"/last enable "上一条"/"下一条" unless at that end, "上一条"
    // and "下一条" disable themselves at their end and enable the other. EndButtons: "上一条" at the
    // beginning disables "第一条", "下一条" at the end disables the last; "下一条"/last enable "第一条"
    // unless at the beginning, "第一条"/"上一条" enable the last unless at the end.
    enum class MoveRule { NeighbourButtons, EndButtons };
    MoveRule moveRule = MoveRule::NeighbourButtons;
    // After opening, refreshing and deleting: all four moves disabled on an empty list, else enabled.
    bool navStateOnOpen = false;

    // The key columns of the default delete ("delete from table where key = ?") and of the stored
    // row that an editor opens.
    QStringList keyColumns;
    Prompter::Message emptyDeleteMessage = CommonMessages::emptyRecord();
    // Asked before a delete; the row goes on Yes or OK, and Enter answers the safe button. Empty: no question.
    std::optional<Prompter::Message> deleteQuestion = Prompter::Message::deleteQuestion();
    // Deletes the current row as one command (runCommand: it may run again, so it shows nothing);
    // empty: the default delete by `keyColumns`. Returns a refusal to show instead, or nothing when
    // the row went.
    std::function<std::optional<Prompter::Message>(Database &, const QSqlRecord &)> deleteRow;
    // The statement after a delete: the one shown (Current), the full one (Full) or the opening one (Open).
    enum class AfterDelete { Current, Full, Open };
    AfterDelete afterDelete = AfterDelete::Current;

    std::optional<FinderConfig> finder; // " 查询 " opens it (table and order default to the list's)
    ReportForm report; // " 打印 "
    QString exportName; // proposed workbook name; empty: the caption
    bool maximised = true;
    // The list's reads run in a read snapshot (ReadSnapshot): a list that only shows never holds up
    // another workstation's writes.
    bool readSnapshot = false;
    // A double click on the grid runs the command with this role (Modify usually); Custom: nothing.
    ListCommand::Role doubleClick = ListCommand::Role::Custom;

    // The list in pages of RecordPager::PageSize rows, so that it opens at once whatever its size:
    // the moves turn the pages, the export and the report take every row. The count of rows and
    // the sums of `sums` (and of the money total's column) come from one aggregate read of the
    // whole list, after the first page is on the screen when it does not hold every row.
    bool paged = false;
    QStringList sums;
};

// The back-office list: a modal, maximisable window over one query of one table with the captioned
// toolbar of the pattern.
class TListWindow : public QDialog, public SearchTarget {
    Q_OBJECT
public:
    TListWindow(AppContext &context, ListWindowConfig config, QWidget *parent = nullptr);
    ~TListWindow() override;

    // " 添加 ", " 修改 ", " 删除 ", " 刷新 ", " 查询 ", "第一条", "上一条", "下一条", the last
    // move, "Excel", " 打印 ", " 退出 ": ToolButton13, 14, 15, 1, 2, 4, 5, 6, 7, 9, 10, 12.
    static std::vector<ListCommand> standardCommands(const QString &lastCaption = QStringLiteral("末一条"));
    // "查找", "刷新", ["删除",] "数据清理", "第一条", "上一条", "下一条", "最后一条", "Excel",
    // "打印报表", "退出": ToolButton5, 6, [2,] 1, 12, 14, 13, 15, 8, 9, 11.
    static std::vector<ListCommand> recordsCommands(bool withDelete = false);

    const ListWindowConfig &config() const { return m_config; }
    AppContext &context() { return m_context; }
    Database &db();
    Prompter &prompter();
    RecordGrid *grid() const { return m_grid; }
    RecordListModel *model() const { return m_model; }
    CommandBar *toolBar() const { return m_toolBar; }
    // The band over the grid and the money total under it; null when not configured.
    QLabel *band() const { return m_band; }
    QLabel *footer() const { return m_footer; }
    // A label of `columnFooters` by its object name; null when there is none.
    QLabel *columnFooter(const QString &objectName) const;
    QToolButton *command(ListCommand::Role role) const;
    QToolButton *command(const QString &objectName) const;
    // Rights: a command the operator may not use is disabled (or hidden).
    void setCommandAllowed(ListCommand::Role role, bool allowed, bool hide = false);

    // The statement shown now and its values.
    const QString &statement() const { return m_sql; }
    const QVariantList &statementValues() const { return m_values; }
    // The rows shown: on a paged list those of the page.
    int rowCount() const;
    int currentRow() const;
    // The current row's record; empty without rows.
    QSqlRecord currentRecord() const;
    QVariant currentValue(const QString &field) const;
    // The current row as stored now, read again by the key columns (the list may be older than the
    // row); empty without rows or when the row is gone. Throws DbError.
    QSqlRecord storedCurrentRecord();
    // Reloads the statement shown, keeping the position (clamped).
    void requery();

    bool isPaged() const { return m_config.paged; }
    // The page shown (1 on an unpaged list) and whether the count and sums of the whole list are known.
    int currentPage() const;
    bool totalsKnown() const;
    // The rows of the whole list and the sum of one of its `sums` columns; known once totalsKnown().
    qint64 listRows() const;
    QVariant listSum(const QString &column) const;
    // Reads the count and the sums if they are still pending (queued after the first page shows).
    // False when they could not be read (the failure shown).
    bool settleTotals();
    // Shows a statement; a database failure is reported, leaves the list empty and returns -1.
    int showStatement(const QString &sql, const QVariantList &values = {});

    // SearchTarget
    void closeRows() override;
    int showRows(const QString &sql, const QVariantList &values) override;

    // Where print previews go; tests look at the report instead of a dialog.
    void setReportViewer(std::function<void(ReportDocument &)> viewer) { m_viewer = std::move(viewer); }
    // The report over the rows shown now.
    ReportDocument report() const;

public Q_SLOTS:
    void refresh();
    void find();
    void deleteCurrent();
    void moveFirst();
    void movePrior();
    void moveNext();
    void moveLast();
    void exportToExcel();
    void print();

Q_SIGNALS:
    void currentRowChanged(int row);
    // The count and sums of the whole list were read again, or are pending again.
    void totalsChanged();

protected:
    // Shows a report through the viewer set for it, else in the print preview.
    void showReport(ReportDocument &report);

private:
    void run(const ListCommand &command);
    void defaultAction(ListCommand::Role role);
    void updateNavState();
    void updateFooters();
    void placeFooters();
    void setEnabledIf(ListCommand::Role role, bool enabled);
    bool atBeginning() const;
    bool atEnd() const;
    // Paged lists: the sink that shows a page read, whether a page follows the one shown, and a page
    // turned to (false when it could not be read).
    RecordPager::PageSink pageSink();
    bool pageAfter() const;
    bool turnPage(RecordPager::Mode mode);
    void postSettle();
    // Every row of the statement shown, for the export and the report.
    std::unique_ptr<RecordListModel> wholeList() const;

    AppContext &m_context;
    ListWindowConfig m_config;
    CommandBar *m_toolBar = nullptr;
    RecordGrid *m_grid = nullptr;
    RecordListModel *m_model = nullptr;
    QLabel *m_band = nullptr;
    QLabel *m_footer = nullptr;
    QWidget *m_footerRow = nullptr; // the labels under their columns
    std::vector<std::pair<QLabel *, const ListWindowConfig::ColumnFooter *>> m_columnFooters;
    std::vector<std::pair<ListCommand::Role, QToolButton *>> m_buttons;
    QString m_sql;
    QVariantList m_values;
    std::function<void(ReportDocument &)> m_viewer;
    std::unique_ptr<PagedList> m_list; // paged lists only
    AfterPagePainted *m_afterPage = nullptr; // the count after the page shown is painted
};
