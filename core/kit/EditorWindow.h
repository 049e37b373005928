#pragma once

#include "CommonTexts.h"
#include "GridColumn.h"
#include "Prompter.h"

#include <QDialog>
#include <QHash>
#include <QSqlRecord>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

class CommandBar;
class Database;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;
class RecordGrid;
class RecordListModel;
struct Services;
class TEditorWindow;

// An entry field of an editor.
struct EditorField {
    enum class Kind {
        Text, // a line entry
        Number, // whole numbers only (the keys of a number)
        Fraction, // numbers with a fraction
        Choice, // a pick list filled from `listSql`; editable unless told
        Check, // a check box ("True"/"False" as the stored flag)
    };
    EditorField() = default;
    EditorField(QString objectNameValue, QString captionValue, QString columnValue, Kind kindValue = Kind::Text)
        : objectName(std::move(objectNameValue)), caption(std::move(captionValue)), column(std::move(columnValue)),
          kind(kindValue)
    {
    }

    QString objectName; // Edit1, DBEdit1, ComboBox1 ...
    QString caption; // the label before it
    QString column; // the column it is saved into; empty: not saved by the default post
    Kind kind = Kind::Text;
    // Bound: shows the current row's value while browsing, as a data-aware entry does. Unbound: keeps
    // whatever the editor last put into it.
    bool bound = true;
    bool trim = true; // the value checked and saved is the trimmed text
    int maxLength = 0; // 0: none
    QString listSql; // Choice: the first column of its rows, in their order
    bool editable = true; // Choice: text may be typed besides the rows offered
    // The field's check on save, given the value as it would be saved; returns the refusal.
    std::function<std::optional<Prompter::Message>(const QString &value)> check;
    bool enterSaves = false; // Enter in the field does "保存"
};

// The row that "保存" posts.
struct EditorRow {
    bool adding = true;
    QVariant key; // the modified row's key; invalid when adding
    QHash<QString, QVariant> values; // by column, as the fields give them
    QSqlRecord original; // the modified row as it was; empty when adding
};

// A command the record logic refused: its message, and the object name of the widget to focus
// (a field or any other child of the window; empty: the first field).
struct EditorRefusal {
    Prompter::Message message;
    QString focus;
    // The row is gone: the browse layout returns over the list as stored.
    bool browse = false;
};

struct EditorConfig {
    QString objectName;
    QString caption;
    QString table;
    QString keyColumn = QStringLiteral("ID");
    QString statement; // the list; empty: select * from table order by keyColumn
    std::vector<GridColumn> columns;
    QString gridName = QStringLiteral("DBGrid1");
    std::vector<EditorField> fields;
    QString groupCaption; // a group around the fields; empty: none

    Prompter::Message emptyModifyMessage = Prompter::Message::warning(QStringLiteral("数据为空，没有可以修改的数据！"));
    Prompter::Message emptyDeleteMessage = CommonMessages::emptyRecord();
    std::optional<Prompter::Message> deleteQuestion; // empty: deleted at once
    // Shown when the post fails because the key or a unique name repeats an existing row.
    Prompter::Message duplicateMessage
        = Prompter::Message::warning(QStringLiteral("您录入的信息已经存在，请您重新输入！"));
    std::optional<Prompter::Message> savedMessage; // after a successful save; empty: none
    // "修改" of a row that another workstation deleted, and the default save of one.
    Prompter::Message goneMessage = Prompter::Message::warning(QStringLiteral("该记录已被删除，无法修改！"));

    // After a failed post: stay in the edit layout with the focus on the first field (its text
    // selected), or return to the browse layout.
    enum class AfterFailedSave { StayEditing, Browse };
    AfterFailedSave afterFailedSave = AfterFailedSave::StayEditing;
    // What the unbound fields show: emptied by "添加", after a save, by "取消", after "删除".
    bool clearOnAdd = true;
    bool clearAfterSave = true;
    bool clearOnCancel = true;
    bool clearOnDelete = true;
    bool selectAllOnModify = false; // "修改" selects the first field's text
    bool deleteInBothLayouts = false; // "删除" stays enabled while modifying (never while adding)

    // The writes below run as one command (runCommand): it may run again when it loses to another
    // workstation, so they show nothing and keep nothing outside the database.
    // Writes the row; empty: insert or update of the fields' columns.
    std::function<void(Database &, const EditorRow &)> post;
    // Deletes the row; empty: delete by the key column.
    std::function<void(Database &, const QSqlRecord &)> deleteRow;
    // For record logic that refuses instead of throwing. Used in place of `post`: a refusal is shown,
    // nothing of the row is kept and the edit layout stays with the focus where the refusal says.
    std::function<std::optional<EditorRefusal>(Database &, const EditorRow &)> refusablePost;
    // Used in place of `deleteRow`: a refusal is shown and nothing is deleted.
    std::function<std::optional<Prompter::Message>(Database &, const QSqlRecord &)> refusableDelete;
    // Before the delete question, so that it is not asked in vain; a refusal is shown instead.
    std::function<std::optional<Prompter::Message>(Database &, const QSqlRecord &)> deleteCheck;
    // Called after every change of layout, for fields that follow other fields.
    std::function<void(TEditorWindow &, bool editing)> onLayout;
    QSize size{420, 460};
};

// The back-office editor: a toolbar "添加", "修改", "删除", "保存", "取消", "退出" (ToolButton1, 2,
// 3, 5, 6, 8) over entry fields and the list of rows, with a browse layout and an edit layout.
class TEditorWindow : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Browse, Adding, Modifying };

    TEditorWindow(Services &services, EditorConfig config, QWidget *parent = nullptr);
    ~TEditorWindow() override;

    const EditorConfig &config() const { return m_config; }
    Database &db();
    Prompter &prompter();
    Mode mode() const { return m_mode; }
    bool isEditing() const { return m_mode != Mode::Browse; }

    CommandBar *ToolBar1 = nullptr;
    QToolButton *ToolButton1 = nullptr; // 添加
    QToolButton *ToolButton2 = nullptr; // 修改
    QToolButton *ToolButton3 = nullptr; // 删除
    QToolButton *ToolButton5 = nullptr; // 保存
    QToolButton *ToolButton6 = nullptr; // 取消
    QToolButton *ToolButton8 = nullptr; // 退出
    RecordGrid *grid() const { return m_grid; }
    RecordListModel *model() const { return m_model; }
    QWidget *field(const QString &objectName) const;
    QString fieldText(const QString &objectName) const;
    void setFieldText(const QString &objectName, const QString &text);
    // An extra command placed before "退出"; it stays enabled in both layouts.
    QToolButton *addCommand(const QString &objectName, const QString &caption, std::function<void()> handler);

    int rowCount() const;
    int currentRow() const;
    QSqlRecord currentRecord() const;
    // The row being modified, as read from the database when "修改" began; empty otherwise.
    const QSqlRecord &editedRecord() const { return m_pendingOriginal; }
    // Reloads the list, keeping the position (clamped); a failure is reported.
    void reload();

public Q_SLOTS:
    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton3Click();
    void ToolButton5Click();
    void ToolButton6Click();
    void ToolButton8Click();

private:
    struct Field {
        EditorField def;
        QWidget *widget = nullptr;
        QLabel *label = nullptr;
    };
    void setLayoutEditing(bool editing);
    void showCurrentRow();
    void clearUnbound();
    void clearAll();
    QString valueOf(const Field &f) const;
    void focusField(const Field &f, bool select);
    // False when the modified row is gone.
    bool defaultPost(Database &db, const EditorRow &row);
    void leaveForGoneRow(const Prompter::Message &message);

    Services &m_services;
    EditorConfig m_config;
    RecordGrid *m_grid = nullptr;
    RecordListModel *m_model = nullptr;
    QGroupBox *m_group = nullptr;
    std::vector<Field> m_fields;
    std::vector<QToolButton *> m_extra;
    Mode m_mode = Mode::Browse;
    QSqlRecord m_pendingOriginal;
};
