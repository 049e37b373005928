/*
 * Adds Excel and 打印 commands to an editor window. Both read the window's model at the moment they
 * are clicked, so they output whatever rows it holds then.
 */
#include "EditorOutput.h"

#include "AppContext.h"
#include "EditorWindow.h"
#include "RecordListModel.h"
#include "ReportPreview.h"

using namespace Qt::StringLiterals;

void EditorOutput::addTo(TEditorWindow &window, AppContext &context, ReportForm report, const Viewer *viewer)
{
    TEditorWindow *w = &window;
    AppContext *l = &context;
    window.addCommand(u"ExcelButton"_s, u"Excel"_s,
                      [w, l] { l->ExportDataSetToExcel(*w->model(), 0, -1, w->windowTitle()); });
    window.addCommand(u"PrintButton"_s, u"打印"_s, [w, l, report = std::move(report), viewer] {
        ReportDocument doc(report, ReportDocument::recordsOf(*w->model()));
        // A viewer that is given and non-empty receives the report; otherwise the preview opens
        // over the editor window.
        if (viewer && *viewer)
            (*viewer)(doc);
        else
            ReportPreview::show(w, doc, l->services().prompter);
    });
}
