#pragma once

#include "ui/kit_widget.h"

class GateSideActions;
class QBoxLayout;
class GateViewState;

// A block of the gate's side column: it draws from the screen's state and
// draws again whenever that state or the stored records change.
class GateSideSection : public KitWidget {
    Q_OBJECT
protected:
    GateSideSection(GateViewState& state, GateSideActions& actions, QWidget* parent);

    // Shows the state as it is now. The constructor of the final class calls
    // it once.
    virtual void refresh() = 0;
    // What a change of the screen's state, or of the store, calls; both
    // refresh unless a section knows better.
    virtual void stateChanged() { refresh(); }
    virtual void storeChanged() { refresh(); }
    // Empties a layout of rows; each goes once the event loop is back, as
    // its click may be the one being answered.
    static void clearRows(QBoxLayout* rows);

    GateViewState& m_state;
    GateSideActions& m_actions;
};
