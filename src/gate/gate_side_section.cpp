/*
 * Ties a section's redrawing to two change signals, the screen state's and the model context's,
 * and empties rows of widgets ahead of a new drawing.
 */
#include "gate/gate_side_section.h"

#include "gate/gate_view_state.h"
#include "gate/retire_widget.h"
#include "platform/store/model_context.h"

#include <QBoxLayout>

GateSideSection::GateSideSection(GateViewState& state, GateSideActions& actions, QWidget* parent)
    : KitWidget(parent), m_state(state), m_actions(actions)
{
    // The lambda calls the virtual handler when the signal comes, so the final class's override
    // runs.
    connect(&state, &GateViewState::changed, this, [this] { stateChanged(); });
    connect(&state.context(), &ModelContext::changed, this, [this] { storeChanged(); });
}

void GateSideSection::clearRows(QBoxLayout* rows)
{
    // takeAt gives up ownership of the item, so it is deleted here, while its widget is retired
    // separately.
    while (QLayoutItem* item = rows->takeAt(0)) {
        retireWidget(item->widget());
        delete item;
    }
}

#include "moc_gate_side_section.cpp"
