#include "DishNameEditor.h"

using namespace Qt::StringLiterals;

EditorConfig DishNameEditor::config(DishNameList::Kind kind, const QString &objectName, const QString &caption,
                                    const QString &fieldCaption)
{
    using Kind = DishNameList::Kind;
    const bool unit = kind == Kind::Unit;
    const QString column = DishNameList::column(kind);

    EditorConfig c;
    c.objectName = objectName;
    c.caption = caption;
    c.table = DishNameList::table(kind);
    c.keyColumn = u"ID"_s;
    c.statement = DishNameList::listStatement(kind);
    c.columns = {{column, column, 200, GridColumn::Kind::Text, {}, true}};

    EditorField f;
    // The unit editor's entry is bound to its column; the category editors keep a plain entry whose
    // text is copied into the column on save, and Enter saves.
    f.objectName = unit ? u"DBEdit1"_s : u"Edit1"_s;
    f.caption = fieldCaption;
    f.column = column;
    f.bound = unit;
    f.trim = !unit;
    f.maxLength = 50;
    f.check = [kind](const QString &value) { return DishNameList::check(kind, value); };
    f.enterSaves = !unit;
    c.fields = {f};

    c.emptyModifyMessage = DishNameList::emptyModifyMessage();
    c.emptyDeleteMessage = DishNameList::emptyDeleteMessage();
    c.deleteQuestion = std::nullopt;
    c.duplicateMessage = DishNameList::duplicateMessage(kind);
    c.savedMessage = std::nullopt;
    c.afterFailedSave = unit ? EditorConfig::AfterFailedSave::Browse : EditorConfig::AfterFailedSave::StayEditing;
    // The big-category editor starts and ends with an empty entry; the small-category editor keeps the
    // last name it showed.
    c.clearOnAdd = kind != Kind::SmallCategory;
    c.clearAfterSave = kind != Kind::SmallCategory;
    c.clearOnCancel = true;
    c.clearOnDelete = true;
    c.selectAllOnModify = !unit;

    c.refusablePost = [kind](Database &db, const EditorRow &row) -> std::optional<EditorRefusal> {
        DishNameList list(db, kind);
        const QString name = row.values.value(DishNameList::column(kind)).toString();
        if (row.adding)
            list.add(name);
        else if (!list.rename(row.key, name))
            return EditorRefusal{DishNameList::goneMessage(kind), {}, true};
        return std::nullopt;
    };
    c.deleteRow = [kind](Database &db, const QSqlRecord &row) { DishNameList(db, kind).remove(row.value(u"ID"_s)); };
    c.size = QSize(380, 440);
    return c;
}
