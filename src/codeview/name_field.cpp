#include "codeview/name_field.h"

#include "ui/font_faces.h"
#include "ui/gs_font.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

namespace {

bool isReturn(const QKeyEvent& event)
{
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

} // namespace

NameField::NameField(const QString& initial, QWidget* parent)
    : QLineEdit(initial, parent), m_stemLength(stemLength(initial))
{
    setFrame(false);
    // Set in the monospaced face at a fixed size: the field lines up with
    // the rows' names whatever the text scale.
    setFont(GSFont::platformFont(QString::fromLatin1(FontFaces::mono), 11));
    setTextMargins(0, 0, 0, 0);
}

int NameField::stemLength(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return int(dot > 0 ? dot : name.size());
}

bool NameField::event(QEvent* event)
{
    // Return and Escape belong to the field while it has the keyboard, not
    // to a window's shortcuts.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (isReturn(*key) || key->key() == Qt::Key_Escape) {
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void NameField::keyPressEvent(QKeyEvent* event)
{
    if (isReturn(*event)) {
        if (commit)
            commit(text(), End::returned);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        m_finished = true;
        if (cancel)
            cancel();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void NameField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A menu over the field or another window in front leaves it editing.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    if (m_finished)
        return;
    m_finished = true;
    if (commit)
        commit(text(), End::left);
}

void NameField::showEvent(QShowEvent* event)
{
    QLineEdit::showEvent(event);
    if (window() == m_window)
        return;
    m_window = window();
    // After the event that showed it, and only while it is still in that
    // window.
    QTimer::singleShot(0, this, [this, shownIn = m_window] {
        if (!shownIn || window() != shownIn || !isVisible())
            return;
        setFocus(Qt::OtherFocusReason);
        setSelection(0, m_stemLength);
    });
}

#include "moc_name_field.cpp"
