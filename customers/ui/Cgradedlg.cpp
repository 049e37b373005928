/*
 * Configures a TEditorWindow over the 顾客类型 table: five grid columns, five edit fields, and
 * callbacks that check and save through CustomerTypes, refuse to delete a type that customers
 * still use, and enable the limit boxes only while editing with the range ticked. The constructor
 * fetches the built widgets, puts in a two-row header whose upper band spans the flag and both
 * limits, sets display delegates for the rate and flag columns, and connects the check box and the
 * add button. A refused save names the widget to focus through objectNameOf.
 */
#include "Cgradedlg.h"

#include "CustomerTypes.h"
#include "DisplayFormat.h"
#include "RecordGrid.h"
#include "RecordListModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <climits>

using namespace Qt::StringLiterals;

namespace {

const QString NameColumn = u"类型"_s;
const QString RateColumn = u"折率"_s;
const QString RangedColumn = u"启用"_s;
const QString LowerColumn = u"积分下限"_s;
const QString UpperColumn = u"积分上限"_s;

// The rate reads "9.5折".
class RateDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The locale is ignored. Text that does not parse as a number, such as an empty cell, is shown
    // unchanged.
    QString displayText(const QVariant &value, const QLocale &) const override
    {
        bool ok = false;
        const double rate = value.toString().toDouble(&ok);
        return ok ? DisplayFormat::apply(rate, u"0.0折"_s) : value.toString();
    }
};

// The flag's check box sits in the middle of its cell.
class CentredCheckDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Draws the cell once without its check box, then draws the indicator alone, centred in the
    // cell.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        const QWidget *w = o.widget;
        QStyle *style = w ? w->style() : QApplication::style();
        const Qt::CheckState state = o.checkState;
        // Without this, the base drawing would also place the indicator at the cell's left edge.
        o.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        // The flag's value text is cleared so only the box shows.
        o.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &o, painter, w);
        QStyleOptionViewItem box(o);
        box.features |= QStyleOptionViewItem::HasCheckIndicator;
        box.checkState = state;
        // The indicator primitive reads State_On and State_Off, so those bits are set from the
        // saved check state.
        box.state = (box.state & ~(QStyle::State_On | QStyle::State_Off))
            | (state == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        // The box takes the style's indicator size and is centred in the cell rect, honouring
        // layout direction.
        const QSize size(style->pixelMetric(QStyle::PM_IndicatorWidth, &o, w),
                         style->pixelMetric(QStyle::PM_IndicatorHeight, &o, w));
        box.rect = QStyle::alignedRect(o.direction, Qt::AlignCenter, size, o.rect);
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, w);
    }
};

// A header of two rows: the range columns share one title above their own.
class BandedHeader : public QHeaderView {
public:
    BandedHeader(QString band, QWidget *parent) : QHeaderView(Qt::Horizontal, parent), m_band(std::move(band))
    {
        setSectionsClickable(false);
        setHighlightSections(false);
        setDefaultAlignment(Qt::AlignCenter);
    }
    // The logical sections under the band.
    void setBandSections(QList<int> sections) { m_sections = std::move(sections); }

    // The doubled height gives the band the top half and each section's own title the bottom half.
    QSize sizeHint() const override
    {
        QSize s = QHeaderView::sizeHint();
        s.setHeight(s.height() * 2);
        return s;
    }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        // Sections outside the band keep the normal full-height look.
        if (!m_sections.contains(logicalIndex)) {
            QHeaderView::paintSection(painter, rect, logicalIndex);
            return;
        }
        const int half = rect.height() / 2;
        painter->save();
        QHeaderView::paintSection(painter, rect.adjusted(0, half, 0, 0), logicalIndex);
        painter->restore();
        // The band spans from the leftmost to the rightmost band section as they currently lie in
        // the viewport; any section lying between them is also covered.
        int left = INT_MAX, right = INT_MIN;
        for (int s : m_sections) {
            left = std::min(left, sectionViewportPosition(s));
            right = std::max(right, sectionViewportPosition(s) + sectionSize(s));
        }
        QStyleOptionHeader band;
        initStyleOption(&band);
        band.rect = QRect(left, rect.top(), right - left, half);
        band.text = m_band;
        band.textAlignment = Qt::AlignCenter;
        band.position = QStyleOptionHeader::Middle;
        painter->save();
        // Each band section draws only its own slice of the band, so repainting one section never
        // draws over its neighbours.
        painter->setClipRect(rect.intersected(band.rect));
        style()->drawControl(QStyle::CE_Header, &band, painter, this);
        painter->restore();
    }

private:
    QString m_band;
    QList<int> m_sections;
};

// Turns the field a check refused into the widget name to focus; None gives an empty name.
QString objectNameOf(CustomerTypes::Field f)
{
    using F = CustomerTypes::Field;
    switch (f) {
    case F::Name:
        return u"DBEdit1"_s;
    case F::Rate:
        return u"DBEdit2"_s;
    case F::Lower:
        return u"DBEdit3"_s;
    case F::Upper:
        return u"DBEdit4"_s;
    case F::None:
        break;
    }
    return {};
}

EditorConfig typeConfig()
{
    using K = EditorField::Kind;
    EditorConfig c;
    c.objectName = u"cgradedlg"_s;
    c.caption = u"顾客类型设置"_s;
    c.table = u"顾客类型"_s;
    c.keyColumn = u"编号"_s;
    c.statement = u"select * from 顾客类型"_s;
    // The limit columns default to 0.
    c.columns = {{NameColumn, u"类型名"_s, 120},
                 {RateColumn, u"折率"_s, 80},
                 {RangedColumn, u"启用"_s, 60, GridColumn::Kind::Check},
                 {LowerColumn, u"积分下限"_s, 90, GridColumn::Kind::Number, u"0"_s},
                 {UpperColumn, u"积分上限"_s, 90, GridColumn::Kind::Number, u"0"_s}};
    c.groupCaption = u"基本信息"_s;

    EditorField name{u"DBEdit1"_s, u"类    型"_s, NameColumn, K::Text};
    name.maxLength = 50;
    EditorField rate{u"DBEdit2"_s, u"享受折率"_s, RateColumn, K::Fraction};
    // Not shown while browsing: it holds what "修改" read, and "添加", "取消" and a save untick it.
    EditorField ranged{u"CheckBox1"_s, u"为该类型客户积分范围"_s, RangedColumn, K::Check};
    ranged.bound = false;
    // Nine digits: once the value is past 99999999 the box takes no further key.
    EditorField lower{u"DBEdit3"_s, u"积分下限"_s, LowerColumn, K::Number};
    lower.maxLength = 9;
    EditorField upper{u"DBEdit4"_s, u"积分上限"_s, UpperColumn, K::Number};
    upper.maxLength = 9;
    c.fields = {name, rate, ranged, lower, upper};

    c.emptyModifyMessage = Prompter::Message::info(u"记录为空,没有可以修改的对象！"_s);
    c.deleteQuestion = Prompter::Message::question(u"您确实要删除此贵宾类型吗？"_s, u"提示"_s,
                                                   Prompter::Ok | Prompter::Cancel, Prompter::Ok);
    c.duplicateMessage = CustomerTypes::duplicateMessage();
    c.afterFailedSave = EditorConfig::AfterFailedSave::StayEditing;

    // The draft is built from the row's raw texts and checked before any conversion; only a draft
    // that passes goes through valuesOf and on to add or change.
    c.refusablePost = [](Database &db, const EditorRow &row) -> std::optional<EditorRefusal> {
        const CustomerTypes::Draft draft{
            row.values.value(NameColumn).toString(), row.values.value(RateColumn).toString(),
            row.values.value(RangedColumn).toBool(), row.values.value(LowerColumn).toString(),
            row.values.value(UpperColumn).toString()};
        if (const auto refusal = CustomerTypes::check(draft))
            return EditorRefusal{refusal->message, objectNameOf(refusal->focus)};
        const CustomerTypes::Values values = CustomerTypes::valuesOf(draft);
        using R = CustomerTypes::SaveResult;
        const R r
            = row.adding ? CustomerTypes::add(db, values) : CustomerTypes::change(db, row.key.toLongLong(), values);
        // Duplicate focuses the type name; Gone uses the editor's default gone message with no
        // focus.
        if (r == R::Duplicate)
            return EditorRefusal{CustomerTypes::duplicateMessage(), u"DBEdit1"_s};
        if (r == R::Gone)
            return EditorRefusal{EditorConfig().goneMessage, {}, true};
        return std::nullopt;
    };
    // Asked before the question, and again inside the delete, where it counts.
    c.deleteCheck = [](Database &db, const QSqlRecord &row) -> std::optional<Prompter::Message> {
        if (CustomerTypes::customersOf(db, row.value(u"编号"_s).toLongLong()) > 0)
            return CustomerTypes::inUseMessage();
        return std::nullopt;
    };
    // The delete itself may still report InUse, for a customer assigned after deleteCheck ran.
    c.refusableDelete = [](Database &db, const QSqlRecord &row) -> std::optional<Prompter::Message> {
        if (CustomerTypes::remove(db, row.value(u"编号"_s).toLongLong()) == CustomerTypes::RemoveResult::InUse)
            return CustomerTypes::inUseMessage();
        return std::nullopt;
    };
    // The limit boxes are enabled only while editing with the range ticked; when browsing both are
    // disabled.
    c.onLayout = [](TEditorWindow &w, bool editing) {
        const bool ticked = static_cast<QCheckBox *>(w.field(u"CheckBox1"_s))->isChecked();
        w.field(u"DBEdit3"_s)->setEnabled(editing && ticked);
        w.field(u"DBEdit4"_s)->setEnabled(editing && ticked);
    };
    c.size = QSize(560, 520);
    return c;
}

} // namespace

Tcgradedlg::Tcgradedlg(Services &services, QWidget *parent) : TEditorWindow(services, typeConfig(), parent)
{
    // The casts rely on the widget kinds typeConfig gave each field name.
    DBEdit1 = static_cast<QLineEdit *>(field(u"DBEdit1"_s));
    DBEdit2 = static_cast<QLineEdit *>(field(u"DBEdit2"_s));
    CheckBox1 = static_cast<QCheckBox *>(field(u"CheckBox1"_s));
    DBEdit3 = static_cast<QLineEdit *>(field(u"DBEdit3"_s));
    DBEdit4 = static_cast<QLineEdit *>(field(u"DBEdit4"_s));

    auto *header = new BandedHeader(u"类型所属积分范围设置"_s, grid());
    grid()->setHorizontalHeader(header);
    header->setStretchLastSection(true);
    // Loaded before the band and delegates are set, because fieldIndex below needs the query's
    // columns.
    reload();
    // The query's columns are those of the table, so their places stay once read.
    const RecordListModel &m = *model();
    header->setBandSections({m.fieldIndex(RangedColumn), m.fieldIndex(LowerColumn), m.fieldIndex(UpperColumn)});
    grid()->setItemDelegateForColumn(m.fieldIndex(RateColumn), new RateDelegate(grid()));
    grid()->setItemDelegateForColumn(m.fieldIndex(RangedColumn), new CentredCheckDelegate(grid()));
    connect(CheckBox1, &QCheckBox::clicked, this, &Tcgradedlg::CheckBox1Click);
    // "添加" starts with no range: both limits 0.
    connect(ToolButton1, &QToolButton::clicked, this, [this] {
        DBEdit3->setText(u"0"_s);
        DBEdit4->setText(u"0"_s);
    });
}

// Ignored while browsing. Ticking enables both limits and moves to the lower one; unticking resets
// both to 0 and disables them, so a type saved without a range stores limits of 0.
void Tcgradedlg::CheckBox1Click()
{
    if (!isEditing())
        return;
    if (CheckBox1->isChecked()) {
        DBEdit3->setEnabled(true);
        DBEdit4->setEnabled(true);
        DBEdit3->setFocus();
    } else {
        DBEdit3->setText(u"0"_s);
        DBEdit4->setText(u"0"_s);
        DBEdit3->setEnabled(false);
        DBEdit4->setEnabled(false);
    }
}
