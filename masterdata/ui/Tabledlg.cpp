/*
 * Builds the dining-table editor by handing TEditorWindow a config with the grid, the form fields,
 * delete and post hooks that go through TableStore, and a layout hook. The constructor then finds
 * the rule check box and rule name by object name, sets a picker button beside the rule name, and
 * adds a hidden Label4 that carries the picked rule's id. It also adds a batch-entry command and
 * report output. The rule name and picker are enabled only while editing with the box checked, and
 * this is rechecked on ToolButton2 clicks, on box clicks and in the layout hook. The picker,
 * opened in "dan" mode, writes into DBEdit1 and Label4, and refusablePost reads Label4 back as the
 * draft's ruleId.
 */
#include "Tabledlg.h"

#include "AppContext.h"
#include "Batchdlg.h"
#include "TableStore.h"
#include "Zuidijinlistdlg.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Maps the field a TableStore refusal points at to the object name of the form field that should
// take focus. These names must match the EditorField names in tableConfig, and a field with no
// editor here gives an empty name.
QString focusOf(TableStore::Field f)
{
    switch (f) {
    case TableStore::Field::Name:
        return u"DBEdit3"_s;
    case TableStore::Field::Seats:
        return u"DBEdit2"_s;
    case TableStore::Field::Area:
        return u"DBLookupComboBox1"_s;
    case TableStore::Field::RuleName:
        return u"DBEdit1"_s;
    default:
        return {};
    }
}

// self is only captured here: refusablePost reads Label4 through it when a row is posted, and the
// layout hook casts the window instead.
EditorConfig tableConfig(TTabledlg *self)
{
    EditorConfig c;
    c.objectName = u"Tabledlg"_s;
    c.caption = u"台位设置"_s;
    c.table = u"台位信息"_s;
    c.keyColumn = u"编号"_s;
    c.statement = TableStore::listSql();
    c.columns = {{u"名称"_s, u"名称"_s, 120},
                 {u"座位数"_s, u"座位数"_s, 60, GridColumn::Kind::Number},
                 {u"位置"_s, u"位置"_s, 110},
                 {u"最低消费"_s, u"最低消费"_s, 70, GridColumn::Kind::Check},
                 {u"类型"_s, u"类型"_s, 120}};
    c.gridName = u"dxDBGrid1"_s;

    // The first argument of each field is its object name. The constructor and the picker look
    // widgets up by these names (DBCheckBox1, DBEdit1), so renaming one breaks those lookups.
    EditorField name{u"DBEdit3"_s, u"台位名称"_s, u"名称"_s};
    name.maxLength = 50;
    EditorField seats{u"DBEdit2"_s, u"座位数"_s, u"座位数"_s, EditorField::Kind::Number};
    EditorField area{u"DBLookupComboBox1"_s, u"区域"_s, u"位置"_s, EditorField::Kind::Choice};
    area.listSql = u"select 区域名 from 台位区域设置"_s;
    area.editable = false; // only an existing area
    EditorField box{u"DBCheckBox1"_s, u"启用最低消费设置"_s, u"最低消费"_s, EditorField::Kind::Check};
    EditorField rule{u"DBEdit1"_s, u"最低消费"_s, u"类型"_s};
    c.fields = {name, seats, area, box, rule};

    c.emptyDeleteMessage = TableStore::emptyDeleteMessage();
    c.deleteQuestion = std::nullopt;
    c.savedMessage = TableStore::savedMessage();
    c.afterFailedSave = EditorConfig::AfterFailedSave::StayEditing;
    c.clearOnDelete = false;

    // Deletes by the row's 编号 through TableStore and passes on only the refusal's message. nullopt
    // means the delete went through.
    c.refusableDelete = [](Database &db, const QSqlRecord &row) -> std::optional<Prompter::Message> {
        if (const auto refusal = TableStore(db).remove(row.value(u"编号"_s).toInt()))
            return refusal->message;
        return std::nullopt;
    };
    c.refusablePost = [self](Database &db, const EditorRow &row) -> std::optional<EditorRefusal> {
        TableStore::Draft d;
        // A new row posts number 0, and an edited row posts its key.
        d.number = row.adding ? 0 : row.key.toInt();
        d.name = row.values.value(u"名称"_s).toString();
        d.seats = row.values.value(u"座位数"_s).toString();
        d.area = row.values.value(u"位置"_s).toString();
        d.minimumConsumption = row.values.value(u"最低消费"_s).toBool();
        d.ruleName = row.values.value(u"类型"_s).toString();
        // The rule id comes from the hidden Label4, not from the record. Text that is cleared or
        // not a number becomes 0 through toInt, for example "" after the box is unchecked.
        d.ruleId = self->Label4->text().trimmed().toInt();
        const auto refusal = TableStore(db).save(d);
        if (!refusal)
            return std::nullopt;
        // A refusal keeps its message, and its TableStore field is turned into a form field name
        // by focusOf.
        return EditorRefusal{refusal->message, focusOf(refusal->focus)};
    };
    // Called from the base class's constructor too, before this window is complete.
    c.onLayout = [](TEditorWindow &w, bool) {
        // The null checks make the early call from the base constructor do nothing. On later calls
        // it brings the rule widgets' enabled state back in line.
        if (auto *table = qobject_cast<TTabledlg *>(&w); table && table->DBCheckBox1)
            table->followRuleBox();
    };
    c.size = QSize(560, 560);
    return c;
}

// The printed form has no field of its own for the 最低消费 column: its text is the rule name (类型)
// when 最低消费 is true, and empty otherwise. Below the rows it prints a count total.
ReportForm tableReport()
{
    ReportForm r;
    r.title = u"台位信息"_s;
    r.columns = {{u"名称"_s, u"台位名称"_s},
                 {u"座位数"_s, u"座位数"_s, GridColumn::Kind::Number},
                 {u"位置"_s, u"区域"_s},
                 {{}, u"最低消费"_s, GridColumn::Kind::Text, {}, 1, [](const QSqlRecord &x) {
                      return x.value(u"最低消费"_s).toBool() ? x.value(u"类型"_s).toString() : QString();
                  }}};
    r.totals = {{ReportTotal::Kind::Count, {}, 0, u"总计:0"_s}};
    return r;
}

} // namespace

// The base class builds the form from tableConfig(this) first, so every member used below is set
// up only after that.
TTabledlg::TTabledlg(AppContext &context, std::function<void()> refreshBoard, QWidget *parent)
    : TEditorWindow(context.services(), tableConfig(this), parent), m_context(context),
      m_refreshBoard(std::move(refreshBoard))
{
    // Both casts depend on the field kinds given in tableConfig. DBEdit1 is used right away, so it
    // must exist as a QLineEdit.
    DBCheckBox1 = qobject_cast<QCheckBox *>(field(u"DBCheckBox1"_s));
    DBEdit1 = qobject_cast<QLineEdit *>(field(u"DBEdit1"_s));
    // The rule name can be set only through the picker.
    DBEdit1->setReadOnly(true);

    // The picker button sits beside the rule name.
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(u"SpeedButton1"_s);
    SpeedButton1->setText(u"…"_s);
    SpeedButton1->setToolTip(u"选择最低消费设置"_s);
    // Takes DBEdit1 out of its form row and puts it back in the same row's field role, inside a
    // horizontal box with the button. If DBEdit1 is not in the first QFormLayout found, the button
    // stays outside any layout.
    if (auto *form = findChild<QFormLayout *>()) {
        int row = -1;
        QFormLayout::ItemRole role;
        form->getWidgetPosition(DBEdit1, &row, &role);
        if (row >= 0) {
            form->removeWidget(DBEdit1);
            auto *line = new QHBoxLayout;
            line->setSpacing(2);
            line->addWidget(DBEdit1, 1);
            line->addWidget(SpeedButton1);
            form->setLayout(row, QFormLayout::FieldRole, line);
        }
    }
    // Starts at "0" and stays hidden. The picker finds it by the object name "Label4", so that
    // name must not change.
    Label4 = new QLabel(u"0"_s, this);
    Label4->setObjectName(u"Label4"_s);
    Label4->hide();

    ToolButton9 = addCommand(u"ToolButton9"_s, u"批量录入"_s, [this] { ToolButton9Click(); });
    EditorOutput::addTo(*this, context, tableReport(), &reportViewer);

    // After the base class's own handlers of the same buttons.
    connect(ToolButton2, &QToolButton::clicked, this, &TTabledlg::modified);
    // m_refreshBoard may be empty, so it is called only when set.
    connect(ToolButton8, &QToolButton::clicked, this, [this] {
        if (m_refreshBoard)
            m_refreshBoard();
    });
    connect(DBCheckBox1, &QCheckBox::clicked, this, &TTabledlg::ruleBoxClicked);
    connect(SpeedButton1, &QToolButton::clicked, this, &TTabledlg::SpeedButton1Click);
    // Return in the rule name opens the picker as well.
    connect(DBEdit1, &QLineEdit::returnPressed, this, &TTabledlg::SpeedButton1Click);
    // Sets the starting enabled state once every widget exists.
    followRuleBox();
}

// Outside editing this does nothing. Otherwise it copies the edited record's id value into Label4,
// writing "0" when the id is missing or not positive, and then refreshes the rule widgets.
void TTabledlg::modified()
{
    if (!isEditing())
        return;
    const int id = editedRecord().value(u"id"_s).toInt();
    Label4->setText(id > 0 ? QString::number(id) : u"0"_s);
    followRuleBox();
}

// Unchecking clears the rule name and id, so the next post stores ruleId 0.
void TTabledlg::ruleBoxClicked()
{
    if (!DBCheckBox1->isChecked()) {
        DBEdit1->clear();
        Label4->clear();
    }
    followRuleBox();
}

void TTabledlg::followRuleBox()
{
    const bool open = isEditing() && DBCheckBox1->isChecked();
    DBEdit1->setEnabled(open);
    SpeedButton1->setEnabled(open);
}

// The Return key and F-key paths reach this too, so a disabled button keeps the picker closed. The
// picker is non-modal and deletes itself when closed. Its parent is this window, which is where it
// looks up DBEdit1 and Label4.
void TTabledlg::SpeedButton1Click()
{
    if (!SpeedButton1->isEnabled())
        return;
    auto *picker = new Tzuidijinlistdlg(db(), prompter(), u"dan"_s, this);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->show();
}

// Runs the batch entry modally. Its callback reloads this editor's list.
void TTabledlg::ToolButton9Click()
{
    Tbatchdlg batch(
        m_context.services(), [this] { reload(); }, this);
    batch.exec();
}
