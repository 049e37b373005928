#pragma once

#include "EditorOutput.h"
#include "EditorWindow.h"

#include <functional>

class AppContext;

// The editor of the dining areas. However it closes, the table board is rebuilt, since its tabs
// are the areas.
class Tpositiondlg : public TEditorWindow {
    Q_OBJECT
public:
    Tpositiondlg(AppContext &context, std::function<void()> rebuildBoard, QWidget *parent = nullptr);

    // Where " 打印 " sends its report instead of the preview (tests).
    EditorOutput::Viewer reportViewer;

    void done(int result) override;

private:
    std::function<void()> m_rebuildBoard;
};
