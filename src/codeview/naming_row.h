#pragma once

#include "code/workspace/code_workspace.h"
#include "ui/kit_widget.h"

class NameField;

// The tree's line for naming a new file or folder, or renaming an item: the
// item's glyph and the name field, lined up with the rows' names, and the
// last refusal in red under it. What a commit does is the workspace's.
class NamingRow : public KitWidget {
    Q_OBJECT

public:
    NamingRow(CodeWorkspace& workspace, const CodeWorkspace::Naming& naming, int depth, QWidget* parent = nullptr);

    const CodeWorkspace::Naming& naming() const { return m_naming; }
    // The same naming again, with a new refusal or at a new depth; what was
    // typed stays.
    void setNaming(const CodeWorkspace::Naming& naming, int depth);
    NameField& field() { return *m_field; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void restyle();
    // The refusal's room and its lines at a width.
    QRectF problemRect(int width) const;

    CodeWorkspace& m_workspace;
    CodeWorkspace::Naming m_naming;
    int m_depth;
    NameField* m_field;
};
