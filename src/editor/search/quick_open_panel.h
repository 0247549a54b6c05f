#pragma once

#include "code/search/quick_open.h"
#include "editor/search/finder_shell.h"

#include <memory>

class CodeWorkspace;
class QLabel;
class QuickOpenList;
class QuietScroll;

// Finds a checkout's file by a few letters of its path, or after "@" a
// declaration of the selected file, and opens it. Arrows move the
// highlight, Return opens, Escape or a click beside the panel closes it.
class QuickOpenPanel : public FinderShell {
    Q_OBJECT

public:
    QuickOpenPanel(CodeWorkspace& workspace, QWidget* parent);
    ~QuickOpenPanel() override;

    QLineEdit& field() { return *m_field; }
    const QuickOpen& model() const { return *m_model; }

    void openSelection();
    void openFile(const QString& path);
    void goToSymbol(const SymbolOutline::Symbol& symbol);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void pick(int row);
    // Asks the selected tab's language server for its declarations, which
    // take the place of the outline while that tab is still selected.
    void askServerSymbols();

    CodeWorkspace& m_workspace;
    std::unique_ptr<QuickOpen> m_model;
    QLineEdit* m_field;
    QuietScroll* m_scroll;
    QuickOpenList* m_list;
    QLabel* m_empty;
    bool m_openWhenScanned = false;
};
