/*
 * Lets the user pick a supplier. It loads 供货商 into a record model behind a sort proxy, and the
 * grid shows the sorted rows. Typing in the filter reruns the query with a contains-match on three
 * columns. "确定" or a double click stores the current row's ID and name in m_chosen and accepts.
 * "新添供货商" opens the supplier editor; after a save, the filter is cleared and the new supplier
 * becomes current. Row numbers in rowCount, record and moveTo are sorted-view rows.
 */
#include "Supplyerdlg.h"

#include "AppContext.h"
#include "CommandGuard.h"
#include "Database.h"
#include "RecordGrid.h"
#include "RecordListModel.h"
#include "SearchFilter.h"
#include "Services.h"
#include "Supplyerlistadlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSortFilterProxyModel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

Tsupplyerdlg::Tsupplyerdlg(Services &services, QWidget *parent) : QDialog(parent), m_services(services)
{
    setObjectName(u"supplyerdlg"_s);
    setWindowTitle(u"供货商"_s);
    setModal(true);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(u"Edit1"_s);
    auto *label = new QLabel(u"输入过滤条件："_s, this);
    label->setBuddy(Edit1);

    // The 备注 column is shown under the caption 供货类型.
    ADOQuery1 = new RecordListModel(
        {{u"单位名"_s, u"单位名"_s, 160}, {u"备注"_s, u"供货类型"_s, 120}, {u"联系人"_s, u"联系人"_s, 90}}, this);
    ADOQuery1->setObjectName(u"ADOQuery1"_s);
    m_sorted = new QSortFilterProxyModel(this);
    m_sorted->setSourceModel(ADOQuery1);
    DBGridEh1 = new RecordGrid(u"DBGridEh1"_s, this);
    DBGridEh1->setRecordModel(ADOQuery1, m_sorted);
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);
    DBGridEh1->horizontalHeader()->setSectionsClickable(true);

    BitBtn1 = new QPushButton(u"确定"_s, this);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(u"取消"_s, this);
    BitBtn2->setObjectName(u"BitBtn2"_s);
    BitBtn3 = new QPushButton(u"新添供货商"_s, this);
    BitBtn3->setObjectName(u"BitBtn3"_s);
    // Not auto-default, so Enter keeps going to "确定".
    BitBtn3->setAutoDefault(false);

    auto *filter = new QHBoxLayout;
    filter->addWidget(label);
    filter->addWidget(Edit1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn3);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filter);
    layout->addWidget(DBGridEh1, 1);
    layout->addLayout(buttons);
    resize(440, 420);

    connect(Edit1, &QLineEdit::textChanged, this, &Tsupplyerdlg::Edit1Change);
    connect(BitBtn1, &QPushButton::clicked, this, &Tsupplyerdlg::BitBtn1Click);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &Tsupplyerdlg::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn3, &QPushButton::clicked, this, &Tsupplyerdlg::BitBtn3Click);
    connect(DBGridEh1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // The header flips its indicator itself before it reports the click; SortByColumn turns the
        // order it set last, so that one goes back first.
        QHeaderView *header = DBGridEh1->horizontalHeader();
        header->setSortIndicator(m_sortSection, m_sortOrder);
        AppContext::SortByColumn(*DBGridEh1, column);
        // What the sort leaves is remembered so it can be restored before the next click.
        m_sortSection = header->sortIndicatorSection();
        m_sortOrder = header->sortIndicatorOrder();
    });

    open(u"select * from 供货商"_s, {});
}

void Tsupplyerdlg::open(const QString &sql, const QVariantList &values)
{
    // On failure the model is closed and the list shows empty; columns and the current row are
    // still applied.
    runGuarded(
        m_services.prompter, [&] { ADOQuery1->load(m_services.ADOConnection1, sql, values); },
        [this] { ADOQuery1->close(); });
    DBGridEh1->applyColumns();
    DBGridEh1->moveTo(0);
}

int Tsupplyerdlg::rowCount() const
{
    return m_sorted->rowCount();
}

// row counts in sorted order and is mapped back to the model; a row outside the view gives an
// empty record.
QSqlRecord Tsupplyerdlg::record(int row) const
{
    const QModelIndex source = m_sorted->mapToSource(m_sorted->index(row, 0));
    return source.isValid() ? ADOQuery1->record(source.row()) : QSqlRecord();
}

void Tsupplyerdlg::showAllWith(qint64 id)
{
    // A filter could hide the supplier just entered: every supplier again, the new one current.
    {
        // The blocker keeps clearing the text from running Edit1Change's query; the open below
        // loads the list once.
        const QSignalBlocker quiet(Edit1);
        Edit1->clear();
    }
    open(u"select * from 供货商"_s, {});
    // Scans the rows in sorted order for the ID; when no row matches, the current row stays at 0,
    // as open set it.
    for (int r = 0; r < rowCount(); ++r)
        if (record(r).value(u"ID"_s).toLongLong() == id) {
            DBGridEh1->moveTo(r);
            return;
        }
}

void Tsupplyerdlg::Edit1Change()
{
    // Blank or whitespace-only text shows every supplier.
    if (Edit1->text().trimmed().isEmpty()) {
        open(u"select * from 供货商"_s, {});
        return;
    }
    // The name, the kind of goods or the contact contains the text.
    const auto pattern
        = runGuardedFor(m_services.prompter, [this] { return SearchFilter::containsPattern(Edit1->text()); });
    // When no pattern is built, the list keeps its rows.
    if (!pattern)
        return;
    // The three conditions are joined by or, and the same pattern is passed once for each of them.
    open(u"select * from 供货商 where "_s + SearchFilter::likeCondition(u"单位名"_s) + u" or "_s
             + SearchFilter::likeCondition(u"备注"_s) + u" or "_s + SearchFilter::likeCondition(u"联系人"_s),
         {*pattern, *pattern, *pattern});
}

void Tsupplyerdlg::BitBtn1Click()
{
    const int row = DBGridEh1->currentRow();
    // With no current row or an empty list, m_chosen keeps its earlier value, yet the dialog still
    // accepts.
    if (row >= 0 && rowCount() > 0) {
        const QSqlRecord r = record(row);
        m_chosen = Chosen{r.value(u"ID"_s).toLongLong(), r.value(u"单位名"_s).toString()};
    }
    accept();
}

void Tsupplyerdlg::BitBtn3Click()
{
    Tsupplyerlistadlg editor(m_services, this);
    editor.Opener = u"supplyer"_s;
    editor.hideNext();
    editor.ClearFields();
    // The editor reports the new row's ID, which showAllWith uses to make that supplier current.
    editor.setOnSaved([this](qint64 id) { showAllWith(id); });
    editor.exec();
}
