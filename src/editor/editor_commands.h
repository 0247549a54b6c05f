#pragma once

#include "editor/editor_command_target.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWindow>

// Which editor the application's commands (Save, Wrap Lines) act on: every
// window that holds an editor registers its target, and the target of the
// active window is current. A panel, a dialog or a window kept above the
// others that becomes active keeps the previous target, so a find panel over
// an editor does not disable Save; an ordinary window without an editor
// clears it. Interface thread only.
class EditorCommands : public QObject {
    Q_OBJECT

public:
    static EditorCommands& shared();

    EditorCommands() = default;

    EditorCommandTarget* current() const { return m_current; }
    // Recomputes `current` for `window`, else the active window; nothing
    // changes without either.
    void refresh(QWindow* window = nullptr);
    // Adds or replaces the target of `window`, starts following the active
    // window, and refreshes.
    void registerTarget(QWindow* window, EditorCommandTarget* target);
    // Removes the target of `window`; `current` is cleared when it was that
    // target.
    void unregister(QWindow* window);
    EditorCommandTarget* target(QWindow* window) const;

Q_SIGNALS:
    // `current` changed, or the current target's command state did.
    void changed();

private:
    void watch();
    void setCurrent(EditorCommandTarget* target);

    QPointer<EditorCommandTarget> m_current;
    QHash<QWindow*, QPointer<EditorCommandTarget>> m_targets;
    QMetaObject::Connection m_currentState;
    bool m_watching = false;
};
