#pragma once

#include "screenkit/address_opener.h"
#include "ui/kit_widget.h"

#include <QHash>

class GateDiffColumn;
class GateFilesColumn;
class GateHeader;
class GateViewState;
class QVBoxLayout;

// The screen on which one pull or merge request is read before it is merged
// from the bench: the header band, then the files, the diff and the side
// column of the reading's sections over the merge block. It shows the state
// it is given and forwards the reader's actions to it; the keys move through
// the files (up and down), mark the shown one read and move on (space) and
// merge once the rules allow (Ctrl+Return), unless a text field of the screen
// is being written in.
class GateView : public KitWidget {
    Q_OBJECT
public:
    // The side column's sections, in the order they stand.
    enum class Section { read, notes, checklist, dependencyBrief, checks, commits, description, cooling };

    GateView(GateViewState& state, AddressOpener opener, QWidget* parent = nullptr);

    GateViewState& state() const { return m_state; }
    GateHeader* header() const { return m_header; }
    GateFilesColumn* filesColumn() const { return m_files; }
    GateDiffColumn* diffColumn() const { return m_diff; }

    // Puts a section's widget in place of what stood there; the view owns it
    // and shows it only while the section applies to the change.
    void setSection(Section section, QWidget* widget);
    void setBottomBlock(QWidget* widget);
    // What stands in a section's place: the holder of the section set there.
    QWidget* section(Section section) const { return m_sections.value(section); }
    QWidget* bottomBlock() const { return m_bottom; }
    // Whether a section applies to the change as it stands.
    bool sectionApplies(Section section) const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refreshSections();
    void applyColumnWidths();
    // Whether the key was one of the screen's.
    bool handleKey(const QKeyEvent& event);

    GateViewState& m_state;
    GateHeader* m_header = nullptr;
    GateFilesColumn* m_files = nullptr;
    GateDiffColumn* m_diff = nullptr;
    QWidget* m_side = nullptr;
    QVBoxLayout* m_sectionsLayout = nullptr;
    QVBoxLayout* m_bottomLayout = nullptr;
    QHash<Section, QWidget*> m_sections;
    QWidget* m_bottom = nullptr;
};
