/*
 * Builds the minimum consumption rule editor: a TEditorWindow for the rule's name, plus a group of
 * slot lines, each with a tick, start and end hour pick lists and an amount. The slot values live
 * in m_slots; typing feeds it and showSlots copies it back to the widgets, with m_showing keeping
 * that copy from feeding back. 添加, 修改 and 取消 reset, load or cancel m_slots after the base class's
 * own handlers. Saving passes the name and slotState() to MinimumConsumption, whose refusal names
 * the widget to focus.
 */
#include "M_countdlg.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "Errors.h"
#include "MinimumConsumption.h"
#include "NumberKeyFilter.h"
#include "RecordGrid.h"
#include "Zuidijinlistdlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Start names run from dxPickEdit1, end names from dxPickEdit5 and amounts from dxDBEdit2, so slot
// 0 gets dxPickEdit1, dxPickEdit5 and dxDBEdit2.
QString startName(int i)
{
    return u"dxPickEdit"_s + QString::number(i + 1);
}
QString endName(int i)
{
    return u"dxPickEdit"_s + QString::number(i + 5);
}
QString amountName(int i)
{
    return u"dxDBEdit"_s + QString::number(i + 2);
}

// Turns a refusal's field and slot into the object name of the widget to focus; any other field
// gives an empty name.
QString focusOf(const MinimumConsumption::Refusal &r)
{
    using F = MinimumConsumption::Field;
    switch (r.focus) {
    case F::Name:
        return u"dxDBEdit1"_s;
    case F::Start:
        return startName(r.slot);
    case F::End:
        return endName(r.slot);
    case F::Amount:
        return amountName(r.slot);
    default:
        return {};
    }
}

// Only the rule's name is a plain editor field; the slot values never pass through the base editor
// and are read from self->slotState() at save time.
EditorConfig ruleConfig(Tm_countdlg *self)
{
    EditorConfig c;
    c.objectName = u"m_countdlg"_s;
    c.caption = u"最低消费设置"_s;
    c.table = u"最低消费设置"_s;
    c.keyColumn = u"id"_s;
    c.statement = MinimumConsumption::listSql();
    c.columns = Tzuidijinlistdlg::config().columns;
    c.gridName = u"dxDBGrid1"_s;

    EditorField name{u"dxDBEdit1"_s, u"最低消费名称"_s, u"name"_s};
    name.maxLength = 50;
    c.fields = {name};

    c.emptyModifyMessage = MinimumConsumption::emptyModifyMessage();
    c.emptyDeleteMessage = MinimumConsumption::emptyDeleteMessage();
    c.deleteQuestion = MinimumConsumption::deleteQuestion();
    c.savedMessage = MinimumConsumption::savedMessage();
    c.afterFailedSave = EditorConfig::AfterFailedSave::StayEditing;
    c.deleteInBothLayouts = true;

    // An addition saves under id 0 and a change under the row's key; a refusal returns its message
    // together with the name of the widget to focus.
    c.refusablePost = [self](Database &db, const EditorRow &row) -> std::optional<EditorRefusal> {
        const auto refusal = MinimumConsumption(db).save(row.adding ? 0 : row.key.toInt(),
                                                         row.values.value(u"name"_s).toString(), self->slotState());
        if (!refusal)
            return std::nullopt;
        return EditorRefusal{refusal->message, focusOf(*refusal)};
    };
    // Deletes by id and never returns a refusal.
    c.refusableDelete = [](Database &db, const QSqlRecord &row) -> std::optional<Prompter::Message> {
        MinimumConsumption(db).remove(row.value(u"id"_s).toInt());
        return std::nullopt;
    };
    // Called from the base class's constructor too, before the slot lines exist.
    c.onLayout = [](TEditorWindow &w, bool) {
        // While the base constructor runs, qobject_cast fails and the first tick is still null, so
        // showSlots only runs once the lines exist.
        if (auto *rules = qobject_cast<Tm_countdlg *>(&w); rules && rules->dxCheckEdit[0])
            rules->showSlots();
    };
    c.size = QSize(1000, 580);
    return c;
}

// Adds one text column per slot, read from the columns named by its lower-case letter. An unticked
// slot prints nothing; a ticked one with begin 11, end 14 and amount 50 prints 11-14 50.00元.
ReportForm ruleReport()
{
    ReportForm r;
    r.title = u"最低消费设置"_s;
    r.landscape = true;
    r.columns = {{u"name"_s, u"名称"_s, GridColumn::Kind::Text, {}, 2}};
    for (int i = 0; i < MinimumConsumption::SlotCount; ++i) {
        const QString letter = MinimumConsumption::slotLetter(i);
        const QString column = letter.toLower();
        r.columns.push_back(
            {{}, letter + u"段"_s, GridColumn::Kind::Text, {}, 3, [column](const QSqlRecord &x) -> QString {
                 if (!x.value(column).toBool())
                     return QString();
                 return x.value(column + u"_b"_s).toString() + u"-"_s + x.value(column + u"_e"_s).toString() + u" "_s
                     + Money::fromVariant(x.value(column + u"_m"_s)).format(u"0.00"_s) + u"元"_s;
             }});
    }
    // A row count total under the report.
    r.totals = {{ReportTotal::Kind::Count, {}, 0, u"总计:0"_s}};
    return r;
}

} // namespace

Tm_countdlg::Tm_countdlg(AppContext &context, QWidget *parent)
    : TEditorWindow(context.services(), ruleConfig(this), parent)
{
    auto *group = new QGroupBox(u"最低消费设置"_s, this);
    group->setObjectName(u"GroupBox1"_s);
    auto *lines = new QGridLayout(group);
    lines->setHorizontalSpacing(6);
    for (int i = 0; i < Slots; ++i) {
        auto *box = new QCheckBox(u"时间段"_s + MinimumConsumption::slotLetter(i), group);
        box->setObjectName(u"dxCheckEdit"_s + QString::number(i + 1));
        // Only the chaining and "添加"/"修改" change the ticks.
        box->setFocusPolicy(Qt::NoFocus);
        // The filter swallows mouse and key events on the tick, so it cannot be toggled by hand.
        box->installEventFilter(this);
        dxCheckEdit[size_t(i)] = box;
        auto pick = [&](const QString &objectName) {
            auto *p = new QComboBox(group);
            p->setObjectName(objectName);
            p->setEditable(true);
            p->addItems(ConsumptionSlots::hours());
            p->setCurrentIndex(-1);
            p->setMinimumContentsLength(8);
            // Filtered so a click into the pick list's text selects all of it.
            p->lineEdit()->installEventFilter(this);
            return p;
        };
        startEdit[size_t(i)] = pick(startName(i));
        endEdit[size_t(i)] = pick(endName(i));
        auto *amount = new QLineEdit(group);
        amount->setObjectName(amountName(i));
        amount->setFixedWidth(110);
        NumberKeyFilter::install(amount, {true, false});
        amountEdit[size_t(i)] = amount;

        lines->addWidget(box, i, 0);
        lines->addWidget(startEdit[size_t(i)], i, 1);
        lines->addWidget(new QLabel(u"到"_s, group), i, 2);
        lines->addWidget(endEdit[size_t(i)], i, 3);
        lines->addWidget(new QLabel(u"最低消费"_s, group), i, 4);
        lines->addWidget(amount, i, 5);
        lines->addWidget(new QLabel(u"元"_s, group), i, 6);

        // Typed changes go into m_slots, except those caused by showSlots writing the widgets.
        connect(startEdit[size_t(i)], &QComboBox::editTextChanged, this, [this, i](const QString &text) {
            if (!m_showing)
                m_slots.setStart(i, text);
        });
        // End changes go through endChanged, which redraws every line.
        connect(endEdit[size_t(i)], &QComboBox::editTextChanged, this,
                [this, i](const QString &text) { endChanged(i, text); });
        connect(amount, &QLineEdit::textChanged, this, [this, i](const QString &text) {
            if (!m_showing)
                m_slots.setAmount(i, text);
        });
    }
    lines->setColumnStretch(7, 1);
    // The group goes just above the grid in the base window's vertical layout; if that layout is
    // not a QVBoxLayout the group is left unplaced.
    if (auto *box = qobject_cast<QVBoxLayout *>(layout()))
        box->insertWidget(box->indexOf(grid()), group);

    EditorOutput::addTo(*this, context, ruleReport(), &reportViewer);

    // After the base class's own handlers of the same buttons.
    connect(ToolButton1, &QToolButton::clicked, this, &Tm_countdlg::added);
    connect(ToolButton2, &QToolButton::clicked, this, &Tm_countdlg::modified);
    connect(ToolButton6, &QToolButton::clicked, this, &Tm_countdlg::cancelled);
    showSlots();
}

// Writes m_slots to every line. Ticks are enabled only while editing, and a line's inputs only
// while editing and when m_slots accepts input for that slot. m_showing stays set throughout so
// the text changes this causes are not fed back.
void Tm_countdlg::showSlots()
{
    m_showing = true;
    for (int i = 0; i < Slots; ++i) {
        const ConsumptionSlots::Slot &s = m_slots.slot(i);
        const auto n = size_t(i);
        dxCheckEdit[n]->setChecked(s.inForce);
        dxCheckEdit[n]->setEnabled(isEditing());
        // Only a text that differs is set, so that the entry being typed in keeps its cursor.
        if (startEdit[n]->currentText() != s.start)
            startEdit[n]->setEditText(s.start);
        if (endEdit[n]->currentText() != s.end)
            endEdit[n]->setEditText(s.end);
        if (amountEdit[n]->text() != s.amount)
            amountEdit[n]->setText(s.amount);
        const bool input = isEditing() && m_slots.acceptsInput(i);
        startEdit[n]->setEnabled(input);
        endEdit[n]->setEnabled(input);
        amountEdit[n]->setEnabled(input);
    }
    m_showing = false;
}

// Setting an end can change other lines, so all of them are redrawn; for slot 0, focus is then put
// back on its end pick list.
void Tm_countdlg::endChanged(int slot, const QString &text)
{
    if (m_showing)
        return;
    m_slots.setEnd(slot, text);
    showSlots();
    if (slot == 0)
        endEdit[0]->setFocus();
}

// Runs after the base 添加 handler. If that did not enter editing, nothing changes; otherwise the
// slots start empty and the name field gets focus.
void Tm_countdlg::added()
{
    if (!isEditing())
        return;
    m_slots.startNew();
    showSlots();
    field(u"dxDBEdit1"_s)->setFocus();
}

// Loads the stored rule for the edited record's id into m_slots. A rule that is not found leaves
// m_slots unchanged, and a database error is reported by runGuarded.
void Tm_countdlg::modified()
{
    if (!isEditing())
        return;
    runGuarded(prompter(), [this] {
        if (const auto rule = MinimumConsumption(db()).find(editedRecord().value(u"id"_s).toInt()))
            m_slots.edit(*rule);
    });
    showSlots();
}

// Drops the slot edits and redraws the lines from m_slots.
void Tm_countdlg::cancelled()
{
    m_slots.cancel();
    showSlots();
}

bool Tm_countdlg::eventFilter(QObject *watched, QEvent *event)
{
    // On the ticks, every mouse press, release, double click and key event is swallowed, so only
    // code changes them; all other events go to the base filter.
    if (qobject_cast<QCheckBox *>(watched)) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return true;
        default:
            return TEditorWindow::eventFilter(watched, event);
        }
    }
    // A click into a pick list selects its whole text.
    if (event->type() == QEvent::MouseButtonPress)
        if (auto *edit = qobject_cast<QLineEdit *>(watched))
            QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
    return TEditorWindow::eventFilter(watched, event);
}
