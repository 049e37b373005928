#pragma once

#include "EditorOutput.h"
#include "EditorWindow.h"

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;
class AppContext;

// The editor of the dining tables, with the batch entry and the rule picker.
class TTabledlg : public TEditorWindow {
    Q_OBJECT
public:
    // `refreshBoard` runs when the window is left by "退出".
    TTabledlg(AppContext &context, std::function<void()> refreshBoard, QWidget *parent = nullptr);

    QToolButton *ToolButton9 = nullptr; // 批量录入
    QCheckBox *DBCheckBox1 = nullptr; // 启用最低消费设置
    QLineEdit *DBEdit1 = nullptr; // 类型, filled by the rule picker
    QToolButton *SpeedButton1 = nullptr; // opens the rule picker
    QLabel *Label4 = nullptr; // id of the picked rule, as text

    EditorOutput::Viewer reportViewer;

    void ToolButton9Click();
    void SpeedButton1Click();
    // The rule name and its picker are open while an edited table applies a rule.
    void followRuleBox();

private:
    void modified();
    void ruleBoxClicked();

    AppContext &m_context;
    std::function<void()> m_refreshBoard;
};
