#pragma once

#include "ConsumptionSlots.h"
#include "EditorOutput.h"
#include "EditorWindow.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class AppContext;

// The editor of the minimum-consumption rules: a name and four daily slots A to D. The slot lines
// mirror a ConsumptionSlots, which does the chaining of the slots.
class Tm_countdlg : public TEditorWindow {
    Q_OBJECT
public:
    explicit Tm_countdlg(AppContext &context, QWidget *parent = nullptr);

    static constexpr int Slots = ConsumptionSlots::Count;
    std::array<QCheckBox *, Slots> dxCheckEdit{}; // dxCheckEdit1..4: 时间段A..D
    std::array<QComboBox *, Slots> startEdit{}; // dxPickEdit1..4
    std::array<QComboBox *, Slots> endEdit{}; // dxPickEdit5..8
    std::array<QLineEdit *, Slots> amountEdit{}; // dxDBEdit2..5

    const ConsumptionSlots &slotState() const { return m_slots; }
    EditorOutput::Viewer reportViewer;

    // Shows the slot state; a slot's line takes input in the edit layout while it is ticked.
    void showSlots();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void added();
    void modified();
    void cancelled();
    void endChanged(int slot, const QString &text);

    ConsumptionSlots m_slots;
    bool m_showing = false;
};
