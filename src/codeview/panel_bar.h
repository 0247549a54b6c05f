#pragma once

#include "ui/kit_widget.h"

#include <optional>

class BarToggle;
class CodeWorkspace;
class QHBoxLayout;

// The bar along the bottom of the code section that shows and hides the panes
// around the editor: the files, the terminals and the coding agent. Each
// segment says what goes on in its pane and carries the pane's key; the files
// and agent segments take the widths of their panes above, so they line up.
class PanelBar : public KitWidget {
    Q_OBJECT

public:
    static constexpr int barHeight = 28;

    explicit PanelBar(CodeWorkspace& workspace, QWidget* parent = nullptr);

    // The widths of the sidebar and the agent pane, their dividers included;
    // none where the pane is hidden, and the segment takes its natural width.
    void setWidths(std::optional<int> files, std::optional<int> agent);

    BarToggle* files() const { return m_files; }
    BarToggle* terminal() const { return m_terminal; }
    BarToggle* agent() const { return m_agent; }

    // Reads the workspace again.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CodeWorkspace& m_workspace;
    BarToggle* m_files;
    BarToggle* m_terminal;
    BarToggle* m_agent;
};
