/*
 * A search dialog that builds one row of entry widgets for each configured field, fills pick lists
 * from SQL and, on "find", turns the entries into a SearchFilter whose statement and values go to
 * the SearchTarget. m_entries is built in the same order as m_config.fields, and fillLists, filter
 * and search pair the two by index. A search first rejects number entries that do not parse, then
 * text that SearchFilter::textProblem refuses. It then optionally closes the target's rows, and it
 * accepts the dialog once rows are shown. clearFields empties the entries and leaves the target
 * alone.
 */
#include "FinderWindow.h"

#include "CommandGuard.h"
#include "Database.h"
#include "DateEntry.h"
#include "Errors.h"
#include "NumberKeyFilter.h"
#include "Placement.h"
#include "Prompter.h"
#include "SearchFilter.h"
#include "SelectOnFocus.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

const QString TFinderWindow::NoConditionText = u"请您输入查询条件！"_s;
const QString TFinderWindow::NothingFoundText = u"库中不存在符合查询条件的信息！"_s;

namespace {

// Reads a trimmed entry as a double. Empty text gives an invalid QVariant, so that end has no
// bound. Text that does not parse sets *bad and also gives invalid. bad is only ever set to true,
// so one flag can collect both ends of a range. Example: "12.5" gives 12.5, while "abc" sets bad.
QVariant numberOf(const QLineEdit *e, bool *bad)
{
    const QString t = e->text().trimmed();
    if (t.isEmpty())
        return {};
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok) {
        *bad = true;
        return {};
    }
    return v;
}

} // namespace

// Each field's caption goes in grid column 0. Single entries span columns 1 to 3. A range puts its
// first entry in column 1, its second caption in column 2 and its second entry (plus any suffix)
// in column 3. Entry pointers that a kind does not create stay null.
TFinderWindow::TFinderWindow(Database &db, Prompter &prompter, FinderConfig config, SearchTarget &target,
                             QWidget *parent)
    : QDialog(parent), m_db(db), m_prompter(prompter), m_config(std::move(config)), m_target(target)
{
    setObjectName(m_config.objectName);
    setWindowTitle(m_config.caption);
    setModal(m_config.modal);

    GroupBox1 = new QGroupBox(m_config.groupCaption, this);
    GroupBox1->setObjectName(u"GroupBox1"_s);
    auto *grid = new QGridLayout(GroupBox1);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    int row = 0;
    for (const FinderField &f : m_config.fields) {
        Entry e;
        auto *label = new QLabel(f.caption, GroupBox1);
        grid->addWidget(label, row, 0);
        using K = FinderField::Kind;
        switch (f.kind) {
        case K::Text:
        case K::Exact:
            e.edit = new QLineEdit(GroupBox1);
            e.edit->setObjectName(f.objectName);
            e.edit->setMinimumWidth(m_config.fieldWidth);
            grid->addWidget(e.edit, row, 1, 1, 3);
            label->setBuddy(e.edit);
            break;
        case K::Choice:
        case K::ExactChoice:
            e.combo = new QComboBox(GroupBox1);
            e.combo->setObjectName(f.objectName);
            e.combo->setEditable(true);
            e.combo->setMinimumWidth(m_config.fieldWidth);
            grid->addWidget(e.combo, row, 1, 1, 3);
            label->setBuddy(e.combo);
            break;
        case K::NumberRange:
        case K::FractionRange: {
            // Both ends of a range share these options; the first flag is set only for
            // FractionRange.
            const NumberKeyFilter::Options options{f.kind == K::FractionRange, false};
            e.edit = new QLineEdit(GroupBox1);
            e.edit->setObjectName(f.objectName);
            e.edit2 = new QLineEdit(GroupBox1);
            e.edit2->setObjectName(f.secondName);
            // Without numberKeysOnly any key is accepted and the text is only selected on focus;
            // search still refuses entries that are not numbers.
            if (f.numberKeysOnly) {
                NumberKeyFilter::install(e.edit, options);
                NumberKeyFilter::install(e.edit2, options);
            } else {
                SelectOnFocus::install(e.edit);
                SelectOnFocus::install(e.edit2);
            }
            grid->addWidget(e.edit, row, 1);
            grid->addWidget(new QLabel(f.secondCaption, GroupBox1), row, 2);
            auto *second = new QHBoxLayout;
            second->addWidget(e.edit2, 1);
            if (!f.suffix.isEmpty())
                second->addWidget(new QLabel(f.suffix, GroupBox1));
            grid->addLayout(second, row, 3);
            label->setBuddy(e.edit);
            break;
        }
        case K::DateRange:
            e.date = DateEntry::create(f.objectName, GroupBox1, true);
            e.date2 = DateEntry::create(f.secondName, GroupBox1, true);
            grid->addWidget(e.date, row, 1);
            grid->addWidget(new QLabel(f.secondCaption, GroupBox1), row, 2);
            grid->addWidget(e.date2, row, 3);
            label->setBuddy(e.date);
            break;
        }
        // One Entry is pushed for each field, keeping m_entries[i] paired with m_config.fields[i].
        m_entries.push_back(e);
        ++row;
    }
    // Columns 1 and 3 stretch equally, so both ends of a range widen together.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    findButton = new QPushButton(m_config.findCaption, this);
    findButton->setObjectName(m_config.findName);
    // As the default button, Enter in any entry runs find.
    findButton->setDefault(true);
    clearButton = new QPushButton(m_config.clearCaption, this);
    clearButton->setObjectName(m_config.clearName);
    exitButton = new QPushButton(m_config.exitCaption, this);
    exitButton->setObjectName(m_config.exitName);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(findButton);
    buttons->addWidget(clearButton);
    buttons->addWidget(exitButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addLayout(buttons);

    connect(findButton, &QPushButton::clicked, this, &TFinderWindow::find);
    connect(clearButton, &QPushButton::clicked, this, &TFinderWindow::clearFields);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    fillLists();
    // Once the window is shown, the focus goes to the first field's first widget: its line entry,
    // else its pick list, else its date entry.
    onShow(*this, [this] {
        if (m_entries.empty())
            return;
        const Entry &e = m_entries.front();
        if (QWidget *w = e.edit ? static_cast<QWidget *>(e.edit) : e.combo ? static_cast<QWidget *>(e.combo) : e.date)
            w->setFocus();
    });
}

// For each pick list with listSql, the items are replaced by the trimmed first column of the rows.
// runGuarded reports a failing query through the prompter and the loop goes on. The edit text is
// then emptied so that no item is preselected, because filter reads currentText as a condition.
void TFinderWindow::fillLists()
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const FinderField &f = m_config.fields[i];
        QComboBox *combo = m_entries[i].combo;
        if (!combo || f.listSql.isEmpty())
            continue;
        combo->clear();
        runGuarded(m_prompter, [&] {
            for (const QSqlRecord &r : m_db.rows(f.listSql))
                combo->addItem(r.value(0).toString().trimmed());
        });
        combo->setCurrentIndex(-1);
        combo->setEditText(QString());
    }
}

// Adds one condition for each field. A range with an unreadable end adds nothing; search has
// already refused that case before calling here. Example: from "10" and an empty to give
// between(column, 10, invalid).
SearchFilter TFinderWindow::filter() const
{
    SearchFilter filter;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const FinderField &f = m_config.fields[i];
        const Entry &e = m_entries[i];
        using K = FinderField::Kind;
        switch (f.kind) {
        case K::Text:
            filter.contains(f.column, e.edit->text());
            break;
        case K::Exact:
            filter.equals(f.column, e.edit->text());
            break;
        case K::Choice:
            filter.contains(f.column, e.combo->currentText());
            break;
        case K::ExactChoice:
            filter.equals(f.column, e.combo->currentText());
            break;
        case K::NumberRange:
        case K::FractionRange: {
            bool bad = false;
            const QVariant from = numberOf(e.edit, &bad), to = numberOf(e.edit2, &bad);
            if (!bad)
                filter.between(f.column, from, to);
            break;
        }
        case K::DateRange:
            filter.dateRange(f.column, DateEntry::dateOf(e.date), DateEntry::dateOf(e.date2));
            break;
        }
    }
    return filter;
}

// Checks each line entry whose text becomes a text condition: a pick list's line edit, or a single
// edit. Range ends (edit2 set) and date entries resolve to null and are skipped. The first problem
// is shown, and its entry gets the focus with its text selected.
bool TFinderWindow::textsAreSearchable()
{
    for (const Entry &e : m_entries) {
        QLineEdit *edit = e.combo ? e.combo->lineEdit() : e.edit2 ? nullptr : e.edit;
        if (!edit)
            continue;
        if (const QString problem = SearchFilter::textProblem(edit->text()); !problem.isEmpty()) {
            m_prompter.error(u"错误"_s, problem);
            edit->setFocus();
            edit->selectAll();
            return false;
        }
    }
    return true;
}

void TFinderWindow::find()
{
    // runGuarded shows a thrown failure through the prompter instead of letting it leave the slot.
    runGuarded(m_prompter, [this] { search(); });
}

void TFinderWindow::search()
{
    // A number that does not read as one stops the search before anything changes.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        for (QLineEdit *edit : {m_entries[i].edit, m_entries[i].edit2}) {
            const auto kind = m_config.fields[i].kind;
            if (!edit || (kind != FinderField::Kind::NumberRange && kind != FinderField::Kind::FractionRange))
                continue;
            bool bad = false;
            numberOf(edit, &bad);
            if (bad) {
                m_prompter.error(u"错误"_s, u"“"_s + edit->text().trimmed() + u"”不是有效的数值"_s);
                edit->setFocus();
                edit->selectAll();
                return;
            }
        }
    }
    if (!textsAreSearchable())
        return;
    // The target's rows are closed before the condition is even checked, so an empty condition or
    // an empty result leaves the list closed.
    if (m_config.clearListFirst)
        m_target.closeRows();
    const SearchFilter f = filter();
    // With emptySearchListsAll, an empty filter lists every row of the table instead of asking for
    // a condition.
    if (f.isEmpty() && !m_config.emptySearchListsAll) {
        m_prompter.information(u"提示"_s, NoConditionText);
        return;
    }
    // showRows returns the row count, or a negative number when it has already reported a failure.
    const int found = m_target.showRows(f.statement(m_config.table, m_config.order), f.values());
    if (found < 0)
        return; // the failure was shown
    // After nothing is found the dialog stays open for new conditions, unless closeOnEmptyResult
    // closes it as accepted.
    if (found == 0) {
        m_prompter.information(u"提示"_s, NothingFoundText);
        if (m_config.closeOnEmptyResult)
            accept();
        return;
    }
    accept();
}

// Empties every entry: pick lists get index -1 and empty edit text, as in fillLists, and dates get
// an empty value. The target's rows are left as they are.
void TFinderWindow::clearFields()
{
    for (const Entry &e : m_entries) {
        if (e.edit)
            e.edit->clear();
        if (e.edit2)
            e.edit2->clear();
        if (e.combo) {
            e.combo->setCurrentIndex(-1);
            e.combo->setEditText(QString());
        }
        if (e.date)
            DateEntry::setDate(e.date, {});
        if (e.date2)
            DateEntry::setDate(e.date2, {});
    }
}
