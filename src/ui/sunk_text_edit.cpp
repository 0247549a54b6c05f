#include "ui/sunk_text_edit.h"

#include "ui/gs_font_modifier.h"
#include "ui/look_scope.h"

SunkTextEdit::SunkTextEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    setFrameShape(QFrame::NoFrame);
}

bool SunkTextEdit::event(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == LookScope::changeEventType() || type == QEvent::Polish || type == QEvent::ParentChange)
        restyle();
    return QPlainTextEdit::event(event);
}

void SunkTextEdit::restyle()
{
    const Look look = LookScope::of(this);
    setFont(GSFontModifier{GSFont::body, look.textScale}.font());
    setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: %2; border-radius: 6px; padding: 8px; }")
                      .arg(look.palette.sunk.name(), look.palette.ink.name()));
}

#include "moc_sunk_text_edit.cpp"
