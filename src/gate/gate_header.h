#pragma once

#include "forge/commit_pipeline.h"
#include "gate/gate_subject.h"
#include "screenkit/address_opener.h"
#include "ui/kit_widget.h"

#include <QPointer>

#include <optional>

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
    // What the band shows; it is made again only when that changes, not at
    // every keystroke in a field of the screen.
    struct Shown {
        GateSubject subject;
        std::optional<QString> projectName;
        QString backTo;
        std::optional<CommitPipeline> pipeline;
        qsizetype fileCount = 0;
        bool canRetarget = false;
        bool opensInCode = false;
        friend bool operator==(const Shown&, const Shown&) = default;
    };
    Shown shown() const;
    void rebuild();
    QWidget* titleBlock(QWidget* parent);
    QWidget* trailingBlock(QWidget* parent);

    GateViewState& m_state;
    AddressOpener m_opener;
    QHBoxLayout* m_row = nullptr;
    QWidget* m_content = nullptr;
    QPointer<QWidget> m_basesPopover;
    std::optional<Shown> m_shown;
};
