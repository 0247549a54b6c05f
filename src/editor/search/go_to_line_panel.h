#pragma once

#include "editor/search/finder_shell.h"

class CodeWorkspace;

// Takes a line number and moves the active editor there. Return always
// closes, whatever was typed; every way of closing gives the editor the
// keyboard back.
class GoToLinePanel : public FinderShell {
    Q_OBJECT

public:
    GoToLinePanel(CodeWorkspace& workspace, QWidget* parent);

    QLineEdit& field() { return *m_field; }

    void goToTypedLine();
    void close();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CodeWorkspace& m_workspace;
    QLineEdit* m_field;
};
