#pragma once

#include "EditorWindow.h"

// The duties offered in the employee editor besides the three fixed ones.
class Tdutydlg : public TEditorWindow {
    Q_OBJECT
public:
    explicit Tdutydlg(Services &services, QWidget *parent = nullptr);
};
