#pragma once

#include "project/address_opener.h"
#include "ui/kit_widget.h"

#include <QPointer>

class GateViewState;
class QHBoxLayout;

// The band at the top of the gate: the way back, the project, the change's
// number and title, its branches, age and file count with the pen that moves
// it onto another branch, and at the right its head commit, whether it merges,
// how its checks stand, its preview and the way into Code.
class GateHeader : public KitWidget {
    Q_OBJECT
public:
    GateHeader(GateViewState& state, AddressOpener opener, QWidget* parent = nullptr);

    // The list of branches to merge into is open.
    bool showsBases() const { return m_basesPopover && m_basesPopover->isVisible(); }
    QWidget* basesPopover() const { return m_basesPopover; }
    void showBases();
    void hideBases();

private:
    void rebuild();
    QWidget* titleBlock(QWidget* parent);
    QWidget* trailingBlock(QWidget* parent);

    GateViewState& m_state;
    AddressOpener m_opener;
    QHBoxLayout* m_row = nullptr;
    QWidget* m_content = nullptr;
    QPointer<QWidget> m_basesPopover;
};
