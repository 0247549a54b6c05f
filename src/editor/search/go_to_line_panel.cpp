/*
 * Return goes through goToTypedLine and Escape through eventFilter, and both end in close(), which
 * only emits closed. The handler connected to that signal in the constructor gives the focus back,
 * so a click on the backdrop, which emits the same signal, does too.
 */
#include "editor/search/go_to_line_panel.h"

#include "code/search/go_to_line.h"
#include "code/workspace/code_workspace.h"

#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr double goToLineWidth = 320;

} // namespace

// makeField needs the shell's card, which exists by now because the base class is constructed
// before m_field. An unknown line count reaches the prompt as 0.
GoToLinePanel::GoToLinePanel(CodeWorkspace& workspace, QWidget* parent)
    : FinderShell(goToLineWidth, parent), m_workspace(workspace),
      m_field(makeField(GoToLine::prompt(workspace.openTabs().activeEditor().lineCount().value_or(0))))
{
    m_field->setContentsMargins(16, 12, 16, 12);
    content().addWidget(m_field);
    m_field->installEventFilter(this);
    connect(m_field, &QLineEdit::returnPressed, this, &GoToLinePanel::goToTypedLine);
    // The active editor is looked up when the panel closes, not when it is made.
    connect(this, &FinderShell::closed, this, [this] { m_workspace.openTabs().activeEditor().focus(); });
    // Once shown, the field takes the keyboard from the editor.
    QTimer::singleShot(0, m_field, [field = m_field] { field->setFocus(); });
}

void GoToLinePanel::goToTypedLine()
{
    if (const std::optional<qint64> line = GoToLine::typedLine(m_field->text()))
        m_workspace.openTabs().activeEditor().goToLine(GoToLine::editorLine(*line));
    close();
}

void GoToLinePanel::close()
{
    Q_EMIT closed();
}

bool GoToLinePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    return FinderShell::eventFilter(watched, event);
}

#include "moc_go_to_line_panel.cpp"
