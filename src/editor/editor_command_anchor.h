#pragma once

#include "editor/editor_command_target.h"

#include <QPointer>
#include <QWidget>

class QWindow;

// An invisible widget that registers its target with the editor commands for
// the window it lives in: placed anywhere in a window's content, it makes the
// application's Save and Wrap Lines act on that target while the window is
// active. Moving it to another window moves the registration with it.
class EditorCommandAnchor : public QWidget {
    Q_OBJECT

public:
    explicit EditorCommandAnchor(EditorCommandTarget* target, QWidget* parent = nullptr);
    ~EditorCommandAnchor() override;

    EditorCommandTarget* target() const { return m_target; }

protected:
    bool event(QEvent* event) override;

private:
    void registration();

    QPointer<EditorCommandTarget> m_target;
    QPointer<QWindow> m_registered;
};
