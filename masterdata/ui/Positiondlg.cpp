/*
 * Sets up the dining-area editor. areaConfig describes the grid, the single name field and the
 * messages, plus three hooks that send add, rename, the delete check and the delete itself through
 * AreaStore. areaReport describes the printed list. The dialog hands the config to TEditorWindow,
 * adds the report output, and runs the rebuild callback after it closes.
 */
#include "Positiondlg.h"

#include "AppContext.h"
#include "AreaStore.h"

using namespace Qt::StringLiterals;

namespace {

EditorConfig areaConfig()
{
    EditorConfig c;
    c.objectName = u"positiondlg"_s;
    c.caption = u"台位所属区域设置"_s;
    c.table = u"台位区域设置"_s;
    c.keyColumn = u"ID"_s;
    c.statement = AreaStore::listSql();
    c.columns = {{u"ID"_s, u"ID"_s, 60, GridColumn::Kind::Number, {}, false}, {u"区域名"_s, u"区域名"_s, 200}};
    c.gridName = u"DBGrid1"_s;

    EditorField name{u"DBEdit1"_s, u"区域名称"_s, u"区域名"_s};
    name.maxLength = 50;
    c.fields = {name};

    c.emptyModifyMessage = AreaStore::emptyModifyMessage();
    c.emptyDeleteMessage = AreaStore::emptyDeleteMessage();
    c.deleteQuestion = AreaStore::deleteQuestion();
    c.savedMessage = AreaStore::savedMessage();
    // After a refused or failed save, the editor stays in editing so the typed name can be
    // corrected.
    c.afterFailedSave = EditorConfig::AfterFailedSave::StayEditing;

    // A new row goes to add, and an existing one goes to rename by its integer key. Any refusal
    // comes back with DBEdit1 as its field.
    c.refusablePost = [](Database &db, const EditorRow &row) -> std::optional<EditorRefusal> {
        AreaStore areas(db);
        const QString areaName = row.values.value(u"区域名"_s).toString();
        const auto refusal = row.adding ? areas.add(areaName) : areas.rename(row.key.toInt(), areaName);
        if (!refusal)
            return std::nullopt;
        return EditorRefusal{refusal->message, u"DBEdit1"_s};
    };
    // deleteCheck only asks AreaStore whether the area may go; refusableDelete then removes it.
    // Each returns the refusal's message or nothing.
    c.deleteCheck = [](Database &db, const QSqlRecord &row) -> std::optional<Prompter::Message> {
        if (const auto refusal = AreaStore(db).checkRemove(row.value(u"ID"_s).toInt()))
            return refusal->message;
        return std::nullopt;
    };
    c.refusableDelete = [](Database &db, const QSqlRecord &row) -> std::optional<Prompter::Message> {
        if (const auto refusal = AreaStore(db).remove(row.value(u"ID"_s).toInt()))
            return refusal->message;
        return std::nullopt;
    };
    c.size = QSize(560, 460);
    return c;
}

ReportForm areaReport()
{
    ReportForm r;
    r.title = u"台位所属区域"_s;
    r.columns = {{u"区域名"_s, u"区域名"_s}};
    // A single count total, whose shown text starts as "总计:0".
    r.totals = {{ReportTotal::Kind::Count, {}, 0, u"总计:0"_s}};
    return r;
}

} // namespace

Tpositiondlg::Tpositiondlg(AppContext &context, std::function<void()> rebuildBoard, QWidget *parent)
    : TEditorWindow(context.services(), areaConfig(), parent), m_rebuildBoard(std::move(rebuildBoard))
{
    EditorOutput::addTo(*this, context, areaReport(), &reportViewer);
}

// The base done runs first and the callback second, so the board is rebuilt whatever the result.
// An empty std::function is skipped.
void Tpositiondlg::done(int result)
{
    TEditorWindow::done(result);
    if (m_rebuildBoard)
        m_rebuildBoard();
}
