/*
 * Builds the settings for a generic table editor over 职务设置 and opens it with those settings. The
 * grid has one centred column. The form has one text field, trimmed and limited to 50 characters.
 * Saving and deleting go through DutyStore, called from the post and delete hooks. A failed save
 * leaves the row in editing.
 */
#include "Dutydlg.h"

#include "DutyStore.h"
#include "RecordGrid.h"

#include <QStyledItemDelegate>

using namespace Qt::StringLiterals;

namespace {

// One name serves as the grid column, the field's binding and the key read from the posted row, so
// all three must stay the same string.
const QString DutyColumn = u"员工职务"_s;

// The grid's one column is centred.
class CentredDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Set after the base call, which fills the alignment from the model and would otherwise
        // replace it.
        option->displayAlignment = Qt::AlignCenter;
    }
};

EditorConfig dutyConfig()
{
    EditorConfig c;
    c.objectName = u"dutydlg"_s;
    c.caption = u"职务设置"_s;
    c.table = u"职务设置"_s;
    c.keyColumn = u"ID"_s;
    c.statement = u"select * from 职务设置 order by ID"_s;
    c.columns = {{DutyColumn, DutyColumn, 240}};

    EditorField f{u"DBEdit1"_s, u"职    务"_s, DutyColumn, EditorField::Kind::Text};
    f.bound = true;
    f.trim = true;
    f.maxLength = 50;
    f.check = [](const QString &value) { return DutyStore::checkSave(value); };
    c.fields = {f};

    c.emptyDeleteMessage = DutyStore::deleteEmptyMessage();
    c.deleteQuestion = std::nullopt;
    c.duplicateMessage = DutyStore::duplicateMessage();
    c.afterFailedSave = EditorConfig::AfterFailedSave::StayEditing;

    // The store also refuses a fixed duty, which the unique key alone would let through.
    c.refusablePost = [](Database &db, const EditorRow &row) -> std::optional<EditorRefusal> {
        DutyStore store(db);
        const QString name = row.values.value(DutyColumn).toString();
        // A new row is added by name, and an existing one is renamed by its key read as a number.
        // For example, key "7" renames the duty with ID 7.
        const DutyStore::SaveResult r = row.adding ? store.add(name) : store.rename(row.key.toLongLong(), name);
        if (r == DutyStore::SaveResult::Saved)
            return std::nullopt;
        // Every result other than Saved shows the duplicate message, whatever the store's reason,
        // and points at DBEdit1, the field's object name.
        return EditorRefusal{DutyStore::duplicateMessage(), u"DBEdit1"_s};
    };
    c.deleteRow = [](Database &db, const QSqlRecord &row) { DutyStore(db).remove(row.value(u"ID"_s).toLongLong()); };
    c.size = QSize(380, 440);
    return c;
}

} // namespace

Tdutydlg::Tdutydlg(Services &services, QWidget *parent) : TEditorWindow(services, dutyConfig(), parent)
{
    // The delegate is parented to the grid, so the grid frees it.
    grid()->setItemDelegate(new CentredDelegate(grid()));
}
