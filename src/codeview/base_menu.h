#pragma once

#include "ui/kit_button.h"

class CodeWorkspace;
class QMenu;

// The glyph at the end of the files header that chooses what the changed
// files are compared with: the last commit, where the branch left the
// default branch, or a commit picked in the log. Lit while the base is not
// the last commit.
class BaseMenu : public KitButton {
    Q_OBJECT

public:
    explicit BaseMenu(CodeWorkspace& workspace, QWidget* parent = nullptr);

    // The menu as a click shows it, built afresh; the caller owns it.
    QMenu* makeMenu();
    bool isLit() const;

    QSize sizeHint() const override { return {22, 20}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    CodeWorkspace& m_workspace;
};
