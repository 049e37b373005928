/*
 * Implements a generic modal record editor over one table: a toolbar, a form of fields built from
 * EditorConfig, and a grid that lists the table. Add and modify fill the fields and switch to the
 * editing layout. Save writes the row in a transaction and returns to browsing, and cancel drops
 * the pending row. m_mode and m_pendingOriginal hold the edit between the button that started it
 * and save or cancel. reload refreshes the grid after every stored change, and each button runs
 * under runGuarded, so a thrown failure is shown and the window goes on.
 */
#include "EditorWindow.h"

#include "CommandBar.h"
#include "CommandGuard.h"
#include "Database.h"
#include "Errors.h"
#include "NumberKeyFilter.h"
#include "RecordGrid.h"
#include "RecordListModel.h"
#include "Services.h"
#include "Transaction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TEditorWindow::TEditorWindow(Services &services, EditorConfig config, QWidget *parent)
    : QDialog(parent), m_services(services), m_config(std::move(config))
{
    setObjectName(m_config.objectName);
    setWindowTitle(m_config.caption);
    setModal(true);
    // Without a statement, the grid lists the whole table ordered by its key column.
    if (m_config.statement.isEmpty())
        m_config.statement = u"select * from "_s + m_config.table + u" order by "_s + m_config.keyColumn;

    ToolBar1 = new CommandBar(u"ToolBar1"_s, this);
    ToolButton1 = ToolBar1->addCommand(u"ToolButton1"_s, u"添加"_s, QStyle::SP_FileIcon);
    ToolButton2 = ToolBar1->addCommand(u"ToolButton2"_s, u"修改"_s, QStyle::SP_FileDialogDetailedView);
    ToolButton3 = ToolBar1->addCommand(u"ToolButton3"_s, u"删除"_s, QStyle::SP_TrashIcon);
    // The two gaps keep the object names ToolButton4 and ToolButton7.
    ToolBar1->addGap(u"ToolButton4"_s);
    ToolButton5 = ToolBar1->addCommand(u"ToolButton5"_s, u"保存"_s, QStyle::SP_DialogSaveButton);
    ToolButton6 = ToolBar1->addCommand(u"ToolButton6"_s, u"取消"_s, QStyle::SP_DialogCancelButton);
    ToolBar1->addGap(u"ToolButton7"_s);
    ToolButton8 = ToolBar1->addCommand(u"ToolButton8"_s, u"退出"_s, QStyle::SP_DialogCloseButton);

    // Fields go into the group box when a group caption is given, and otherwise straight into the
    // dialog's layout.
    QWidget *fieldParent = this;
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    if (!m_config.groupCaption.isEmpty()) {
        m_group = new QGroupBox(m_config.groupCaption, this);
        m_group->setObjectName(u"GroupBox1"_s);
        m_group->setLayout(form);
        fieldParent = m_group;
    }
    for (const EditorField &def : m_config.fields) {
        Field f{def, nullptr, nullptr};
        using K = EditorField::Kind;
        switch (def.kind) {
        case K::Text:
        case K::Number:
        case K::Fraction: {
            auto *edit = new QLineEdit(fieldParent);
            if (def.maxLength > 0)
                edit->setMaxLength(def.maxLength);
            if (def.kind != K::Text)
                NumberKeyFilter::install(edit, {def.kind == K::Fraction, false});
            if (def.enterSaves)
                connect(edit, &QLineEdit::returnPressed, this,
                        [this] { runGuarded(prompter(), [this] { ToolButton5Click(); }); });
            f.widget = edit;
            break;
        }
        case K::Choice: {
            auto *combo = new QComboBox(fieldParent);
            combo->setEditable(def.editable);
            f.widget = combo;
            // A failing list query is shown; setCurrentIndex(-1) then leaves the box with nothing
            // chosen.
            runGuarded(m_services.prompter, [&] {
                if (!def.listSql.isEmpty())
                    for (const QSqlRecord &r : m_services.ADOConnection1.rows(def.listSql))
                        combo->addItem(r.value(0).toString().trimmed());
            });
            combo->setCurrentIndex(-1);
            break;
        }
        case K::Check:
            f.widget = new QCheckBox(def.caption, fieldParent);
            break;
        }
        f.widget->setObjectName(def.objectName);
        // A check box carries its own caption, so its row has no label; every other field gets a
        // label whose buddy is the field.
        if (def.kind == K::Check) {
            form->addRow(QString(), f.widget);
        } else {
            f.label = new QLabel(def.caption, fieldParent);
            f.label->setBuddy(f.widget);
            form->addRow(f.label, f.widget);
        }
        m_fields.push_back(f);
    }

    m_model = new RecordListModel(m_config.columns, this);
    m_grid = new RecordGrid(m_config.gridName, this);
    m_grid->setRecordModel(m_model);
    m_grid->horizontalHeader()->setStretchLastSection(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->addWidget(ToolBar1);
    if (m_group)
        layout->addWidget(m_group);
    else
        layout->addLayout(form);
    layout->addWidget(m_grid, 1);
    resize(m_config.size);

    // A failure that a command lets through is shown here and the editor goes on.
    const auto guard = [this](void (TEditorWindow::*slot)()) {
        return [this, slot] { runGuarded(prompter(), [this, slot] { (this->*slot)(); }); };
    };
    connect(ToolButton1, &QToolButton::clicked, this, guard(&TEditorWindow::ToolButton1Click));
    connect(ToolButton2, &QToolButton::clicked, this, guard(&TEditorWindow::ToolButton2Click));
    connect(ToolButton3, &QToolButton::clicked, this, guard(&TEditorWindow::ToolButton3Click));
    connect(ToolButton5, &QToolButton::clicked, this, guard(&TEditorWindow::ToolButton5Click));
    connect(ToolButton6, &QToolButton::clicked, this, guard(&TEditorWindow::ToolButton6Click));
    connect(ToolButton8, &QToolButton::clicked, this, guard(&TEditorWindow::ToolButton8Click));

    // The first load fills the grid and the bound fields, and the browse layout then disables the
    // fields, save and cancel.
    reload();
    setLayoutEditing(false);
}

TEditorWindow::~TEditorWindow() = default;

Database &TEditorWindow::db()
{
    return m_services.ADOConnection1;
}

Prompter &TEditorWindow::prompter()
{
    return m_services.prompter;
}

QWidget *TEditorWindow::field(const QString &objectName) const
{
    // The lookup uses the EditorField object name and the first match wins. An unknown name gives
    // nullptr, which setFieldText ignores.
    for (const Field &f : m_fields)
        if (f.def.objectName == objectName)
            return f.widget;
    return nullptr;
}

QString TEditorWindow::fieldText(const QString &objectName) const
{
    for (const Field &f : m_fields)
        if (f.def.objectName == objectName)
            return valueOf(f);
    return {};
}

void TEditorWindow::setFieldText(const QString &objectName, const QString &text)
{
    QWidget *w = field(objectName);
    // Text is set by widget kind. A line edit takes it as is and an editable combo takes it as
    // edit text. A fixed combo selects the item matching the trimmed text, or index -1 when there
    // is none. A check box is checked by "true" in any case, or by "1".
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->setText(text);
    else if (auto *c = qobject_cast<QComboBox *>(w); c && c->isEditable())
        c->setEditText(text);
    else if (c)
        c->setCurrentIndex(c->findText(text.trimmed()));
    else if (auto *b = qobject_cast<QCheckBox *>(w))
        b->setChecked(text.compare(u"true"_s, Qt::CaseInsensitive) == 0 || text == u"1"_s);
}

QToolButton *TEditorWindow::addCommand(const QString &objectName, const QString &caption, std::function<void()> handler)
{
    auto *b = new QToolButton(ToolBar1);
    b->setObjectName(objectName);
    b->setText(caption);
    b->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setMinimumWidth(std::max(56, b->fontMetrics().horizontalAdvance(caption) + 16));
    // The new button goes before the exit button's action. If that action is not found, before
    // stays null and insertWidget appends the button at the end.
    QAction *before = nullptr;
    for (QAction *a : ToolBar1->actions())
        if (ToolBar1->widgetForAction(a) == ToolButton8)
            before = a;
    ToolBar1->insertWidget(before, b);
    connect(b, &QToolButton::clicked, this, [this, handler = std::move(handler)] { runGuarded(prompter(), handler); });
    m_extra.push_back(b);
    return b;
}

int TEditorWindow::rowCount() const
{
    return m_grid->rowCount();
}

int TEditorWindow::currentRow() const
{
    return m_grid->currentRow();
}

QSqlRecord TEditorWindow::currentRecord() const
{
    const int row = currentRow();
    // With no current row this gives an empty record, which showCurrentRow turns into empty bound
    // fields.
    return row < 0 ? QSqlRecord() : m_model->record(row);
}

void TEditorWindow::reload()
{
    // After a save or a delete: master-data lists kept elsewhere in the program are read afresh.
    m_services.lists.forget();
    // The row is taken before loading so the grid can return to the same place; -1 on a first load
    // or an empty grid is clamped to 0.
    const int row = currentRow();
    // If the load fails, runGuarded shows the failure and the second callback closes the model.
    runGuarded(
        prompter(), [&] { m_model->load(db(), m_config.statement); }, [&] { m_model->close(); });
    m_grid->applyColumns();
    // A new model query brings a new selection model; follow its current row again.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TEditorWindow::showCurrentRow,
            Qt::UniqueConnection);
    m_grid->moveTo(std::max(row, 0));
    showCurrentRow();
}

void TEditorWindow::setLayoutEditing(bool editing)
{
    ToolButton1->setEnabled(!editing);
    ToolButton2->setEnabled(!editing);
    // A row being added is not stored yet: "删除" would hit the stored row still highlighted.
    ToolButton3->setEnabled(!editing || (m_config.deleteInBothLayouts && m_mode == Mode::Modifying));
    // The grid is disabled while editing, so the current row, and with it the bound fields, cannot
    // change under a pending edit.
    m_grid->setEnabled(!editing);
    ToolButton5->setEnabled(editing);
    ToolButton6->setEnabled(editing);
    for (const Field &f : m_fields)
        f.widget->setEnabled(editing);
    // onLayout runs after the standard enabling, so a window can change any of it.
    if (m_config.onLayout)
        m_config.onLayout(*this, editing);
}

void TEditorWindow::showCurrentRow()
{
    // While editing, the fields hold the pending row, so a selection change must not overwrite
    // them.
    if (isEditing())
        return;
    const QSqlRecord row = currentRecord();
    for (const Field &f : m_fields) {
        // Unbound fields and fields without a column keep their text when the row changes.
        if (!f.def.bound || f.def.column.isEmpty())
            continue;
        setFieldText(f.def.objectName, row.isEmpty() ? QString() : row.value(f.def.column).toString());
    }
}

void TEditorWindow::clearUnbound()
{
    for (const Field &f : m_fields)
        if (!f.def.bound)
            setFieldText(f.def.objectName, QString());
}

void TEditorWindow::clearAll()
{
    for (const Field &f : m_fields)
        setFieldText(f.def.objectName, QString());
}

// A check box reads as "True" or "False" and is never trimmed; text and combo values are trimmed
// only when the field asks for it.
QString TEditorWindow::valueOf(const Field &f) const
{
    QString text;
    if (auto *e = qobject_cast<QLineEdit *>(f.widget))
        text = e->text();
    else if (auto *c = qobject_cast<QComboBox *>(f.widget))
        text = c->currentText();
    else if (auto *b = qobject_cast<QCheckBox *>(f.widget))
        return b->isChecked() ? u"True"_s : u"False"_s;
    return f.def.trim ? text.trimmed() : text;
}

void TEditorWindow::focusField(const Field &f, bool select)
{
    f.widget->setFocus();
    // Selecting lets typing replace the whole text; a combo without a line edit only gets the
    // focus.
    if (select) {
        if (auto *e = qobject_cast<QLineEdit *>(f.widget))
            e->selectAll();
        else if (auto *c = qobject_cast<QComboBox *>(f.widget); c && c->lineEdit())
            c->lineEdit()->selectAll();
    }
}

void TEditorWindow::ToolButton1Click()
{
    m_mode = Mode::Adding;
    // An add has no stored original, so save inserts instead of updating.
    m_pendingOriginal = QSqlRecord();
    // A bound field belongs to the new, empty row; an unbound one keeps its text unless told.
    for (const Field &f : m_fields)
        if (f.def.bound || m_config.clearOnAdd)
            setFieldText(f.def.objectName, QString());
    setLayoutEditing(true);
    if (!m_fields.empty())
        focusField(m_fields.front(), false);
}

void TEditorWindow::ToolButton2Click()
{
    if (rowCount() == 0) {
        prompter().ask(m_config.emptyModifyMessage);
        return;
    }
    // The list may be older than the row: another workstation may have changed or deleted it since.
    const auto stored = runGuardedFor(prompter(), [&] {
        const std::vector<QSqlRecord> rows
            = db().rows(u"select * from "_s + m_config.table + u" where "_s + m_config.keyColumn + u" = ?"_s,
                        {currentRecord().value(m_config.keyColumn)});
        // An empty record means the key is no longer in the table.
        return rows.empty() ? QSqlRecord() : rows.front();
    });
    // An empty optional means the read failed and was already shown; the editor stays in browsing.
    if (!stored)
        return;
    if (stored->isEmpty()) {
        leaveForGoneRow(m_config.goneMessage);
        return;
    }
    m_mode = Mode::Modifying;
    // The freshly read row, not the grid's copy, becomes the original; its key is what the update
    // matches, and every field with a column takes its stored value.
    m_pendingOriginal = *stored;
    for (const Field &f : m_fields)
        if (!f.def.column.isEmpty())
            setFieldText(f.def.objectName, m_pendingOriginal.value(f.def.column).toString());
    setLayoutEditing(true);
    if (!m_fields.empty())
        focusField(m_fields.front(), m_config.selectAllOnModify);
}

void TEditorWindow::leaveForGoneRow(const Prompter::Message &message)
{
    // This handles a row that has gone: the editor returns to browsing and reloads so the row
    // leaves the list, then the message is shown.
    m_mode = Mode::Browse;
    m_pendingOriginal = QSqlRecord();
    setLayoutEditing(false);
    reload();
    if (m_config.clearOnCancel)
        clearUnbound();
    prompter().ask(message);
}

void TEditorWindow::ToolButton3Click()
{
    // The button is disabled while adding, and this return also covers a direct call.
    if (m_mode == Mode::Adding)
        return;
    if (rowCount() == 0) {
        prompter().ask(m_config.emptyDeleteMessage);
        return;
    }
    // deleteCheck runs outside the transaction. A failure while running it, or a refusal it
    // returns, stops the delete.
    if (m_config.deleteCheck) {
        const auto refusal = runGuardedFor(prompter(), [&] { return m_config.deleteCheck(db(), currentRecord()); });
        if (!refusal || showRefusal(prompter(), *refusal))
            return;
    }
    if (m_config.deleteQuestion) {
        const Prompter::Button answer = prompter().ask(*m_config.deleteQuestion);
        // Yes and Ok both count as agreement, so the question may offer either.
        if (answer != Prompter::Yes && answer != Prompter::Ok)
            return;
    }
    // The row is taken once, so every run of the command works on the same key.
    const QSqlRecord row = currentRecord();
    // Re-run whole when it loses to another workstation; the refusal is shown after it.
    const auto refused = runGuardedFor(prompter(), [&] {
        return runCommand(db(), [&](Transaction &t) -> std::optional<Prompter::Message> {
            std::optional<Prompter::Message> refusal;
            // The delete is tried in this order. refusableDelete may refuse, and then nothing is
            // committed. Otherwise deleteRow deletes by the window's own rule, or a plain delete
            // by key is used.
            if (m_config.refusableDelete)
                refusal = m_config.refusableDelete(db(), row);
            else if (m_config.deleteRow)
                m_config.deleteRow(db(), row);
            else
                db().exec(u"delete from "_s + m_config.table + u" where "_s + m_config.keyColumn + u" = ?"_s,
                          {row.value(m_config.keyColumn)});
            if (!refusal)
                t.commit();
            return refusal;
        });
    });
    if (!refused || showRefusal(prompter(), *refused))
        return;
    // When delete was pressed while modifying (deleteInBothLayouts), the pending edit ends with
    // the row.
    if (isEditing()) {
        m_mode = Mode::Browse;
        setLayoutEditing(false);
    }
    reload();
    if (m_config.clearOnDelete)
        clearUnbound();
}

// Every field with a column is written in field order, bound or not; a column missing from
// row.values is written as a null QVariant.
bool TEditorWindow::defaultPost(Database &db, const EditorRow &row)
{
    QStringList columns;
    QVariantList values;
    for (const Field &f : m_fields) {
        if (f.def.column.isEmpty())
            continue;
        columns << f.def.column;
        values << row.values.value(f.def.column);
    }
    // An insert always reports success. An update reports whether it matched a row, and zero rows
    // becomes the gone-row refusal in save.
    if (row.adding) {
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << u"?"_s;
        db.write(u"insert into "_s + m_config.table + u" ("_s + columns.join(u", "_s) + u") values ("_s
                     + marks.join(u", "_s) + u')',
                 values);
        return true;
    }
    QStringList sets;
    for (const QString &c : columns)
        sets << c + u" = ?"_s;
    // The key goes last, to match the final ? of the where clause.
    values << row.key;
    return db.write(u"update "_s + m_config.table + u" set "_s + sets.join(u", "_s) + u" where "_s + m_config.keyColumn
                        + u" = ?"_s,
                    values)
        > 0;
}

void TEditorWindow::ToolButton5Click()
{
    if (!isEditing())
        return;
    EditorRow row;
    row.adding = m_mode == Mode::Adding;
    row.original = m_pendingOriginal;
    if (!row.adding)
        row.key = m_pendingOriginal.value(m_config.keyColumn);
    // Field by field in the window's order; the first refusal stops the save where it was found.
    for (const Field &f : m_fields) {
        const QString value = valueOf(f);
        if (f.def.check) {
            // A refused check focuses its field; nothing is written and the editor stays in
            // editing.
            if (showRefusal(prompter(), f.def.check(value))) {
                focusField(f, false);
                return;
            }
        }
        if (!f.def.column.isEmpty()) {
            // Check fields store a bool taken from valueOf's "True"/"False"; the other fields
            // store their text.
            if (f.def.kind == EditorField::Kind::Check)
                row.values.insert(f.def.column, value == u"True"_s);
            else
                row.values.insert(f.def.column, value);
        }
    }
    const QVariant savedKey = row.key;
    std::optional<EditorRefusal> refused;
    try {
        // Re-run whole when it loses to another workstation; the refusal is shown after it.
        refused = runCommand(db(), [&](Transaction &t) -> std::optional<EditorRefusal> {
            std::optional<EditorRefusal> refusal;
            // Save tries these in order. refusablePost may refuse, and post writes by its own
            // rule. Otherwise defaultPost is used, and its false (an update that matched no row)
            // becomes the gone-row refusal with browse set.
            if (m_config.refusablePost)
                refusal = m_config.refusablePost(db(), row);
            else if (m_config.post)
                m_config.post(db(), row);
            else if (!defaultPost(db(), row))
                refusal = EditorRefusal{m_config.goneMessage, {}, true};
            if (!refusal)
                t.commit();
            return refusal;
        });
    } catch (const AppError &e) {
        // A unique-key violation shows duplicateMessage; any other AppError is shown as a general
        // failure.
        if (const auto *dbError = dynamic_cast<const DbError *>(&e); dbError && isUniqueViolation(*dbError))
            prompter().ask(m_config.duplicateMessage);
        else
            CommandGuard::showFailure(prompter(), e);
        // Nothing of the pending row stays; the list shows what is stored.
        reload();
        // With Browse, the pending values are dropped and the current row is shown. Otherwise the
        // editor stays in editing with the typed values, which reload left alone because
        // showCurrentRow returns while editing, and the first field is selected so it can be
        // retyped.
        if (m_config.afterFailedSave == EditorConfig::AfterFailedSave::Browse) {
            m_mode = Mode::Browse;
            setLayoutEditing(false);
            showCurrentRow();
        } else if (!m_fields.empty()) {
            focusField(m_fields.front(), true);
        }
        return;
    }
    // A refusal with browse set means the row has gone; any other refusal keeps the editor in
    // editing.
    if (refused && refused->browse) {
        leaveForGoneRow(refused->message);
        return;
    }
    if (refused) {
        prompter().ask(refused->message);
        // The refusal's focus names a field first and then any child widget of that object name;
        // with neither, the first field gets the focus.
        QWidget *focus = refused->focus.isEmpty() ? nullptr : field(refused->focus);
        if (!focus && !refused->focus.isEmpty())
            focus = findChild<QWidget *>(refused->focus);
        if (focus)
            focus->setFocus();
        else if (!m_fields.empty())
            focusField(m_fields.front(), false);
        return;
    }
    m_mode = Mode::Browse;
    setLayoutEditing(false);
    reload();
    // The saved row becomes current: a new one is the last of the list, a changed one keeps its place.
    if (row.adding) {
        // The added row is taken to be the last; for example, with 5 rows after the reload it
        // moves to row 4.
        m_grid->moveTo(rowCount() - 1);
    } else {
        // A changed row is found again by comparing the saved key with each reloaded row's key; if
        // none matches, the grid stays where reload put it.
        for (int r = 0; r < rowCount(); ++r)
            if (m_model->record(r).value(m_config.keyColumn) == savedKey) {
                m_grid->moveTo(r);
                break;
            }
    }
    showCurrentRow();
    // Only unbound fields are emptied; the bound ones were just refilled from the saved row.
    if (m_config.clearAfterSave)
        clearUnbound();
    if (m_config.savedMessage)
        prompter().ask(*m_config.savedMessage);
}

void TEditorWindow::ToolButton6Click()
{
    // Nothing is written before save, so cancel only drops the mode and the stored original and
    // refills the bound fields from the current row.
    m_mode = Mode::Browse;
    m_pendingOriginal = QSqlRecord();
    setLayoutEditing(false);
    if (m_config.clearOnCancel)
        clearUnbound();
    showCurrentRow();
}

void TEditorWindow::ToolButton8Click()
{
    // Exit rejects the dialog, so a pending edit is discarded without any question.
    reject();
}
