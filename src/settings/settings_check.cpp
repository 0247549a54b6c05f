/*
 * Takes a checkbox's font and label colour from the look in force around it, on construction and
 * again after events that may change that look.
 */
#include "settings/settings_check.h"

#include "ui/gs_font.h"
#include "ui/gs_font_modifier.h"
#include "ui/look_scope.h"

SettingsCheck::SettingsCheck(const QString& text, QWidget* parent) : QCheckBox(text, parent)
{
    applyLook();
}

bool SettingsCheck::event(QEvent* event)
{
    // A new parent may stand under another look, so a move counts as a change too.
    if (event->type() == LookScope::changeEventType() || event->type() == QEvent::Polish ||
        event->type() == QEvent::ParentChange)
        applyLook();
    return QCheckBox::event(event);
}

void SettingsCheck::applyLook()
{
    const Look look = LookScope::of(this);
    setFont(GSFontModifier{GSFont::body, look.textScale}.font());
    // Starts from the current palette, so the other colour roles keep their values.
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, look.palette.ink2);
    setPalette(colours);
}
