#pragma once

#include <QObject>
#include <QPointer>

class CodeWorkspace;
class QKeyEvent;
class QWidget;

// Takes Ctrl+W from its window while the code section shows and a tab is
// selected: the tab closes (asking first about unsaved edits) and the window
// stays. Otherwise the key goes on to the window's own close. It watches the
// application's keys, as the window's close key is a shortcut that fires
// before any widget of the window would see the key. A focused terminal keeps
// the key (it deletes a word there); Ctrl+Shift+W in it is this key, and
// there it closes at most a tab, never the window with its shells.
class CloseTabKey : public QObject {
    Q_OBJECT

public:
    // `section` is the code section: the key is taken only in its window,
    // while it is visible.
    CloseTabKey(CodeWorkspace& workspace, QWidget& section);
    ~CloseTabKey() override;

    // Whether the event is Ctrl+W alone (keypad bits aside).
    static bool isCloseKey(const QKeyEvent& event);
    // Closes the selected tab; false when none is selected.
    bool closeActiveTab();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool takes(QObject* receiver, const QKeyEvent& event) const;

    QPointer<CodeWorkspace> m_workspace;
    QWidget& m_section;
};
