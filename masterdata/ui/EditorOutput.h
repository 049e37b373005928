#pragma once

#include "ReportDocument.h"

#include <functional>

class TEditorWindow;
class AppContext;

// "Excel" and "打印" for the list of an editor: the workbook through the login window's export,
// the printout through the report preview.
class EditorOutput {
public:
    using Viewer = std::function<void(ReportDocument &)>;
    // Adds both commands before "退出". `viewer` receives the report instead of the preview (tests).
    static void addTo(TEditorWindow &window, AppContext &context, ReportForm report, const Viewer *viewer = nullptr);
};
