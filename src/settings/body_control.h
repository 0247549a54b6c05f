#pragma once

#include "ui/gs_font.h"
#include "ui/gs_font_modifier.h"
#include "ui/look_scope.h"

#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>

// A standard control of the settings (a checkbox, a text field) with its text
// in the body face and the secondary ink, both following the window's look
// and text scale, instead of the window's own label face.
template <class Control> class BodyControl : public Control {
public:
    using Control::Control;

protected:
    bool event(QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == LookScope::changeEventType() || type == QEvent::Polish || type == QEvent::ParentChange) {
            const Look look = LookScope::of(this);
            this->setFont(GSFontModifier{GSFont::body, look.textScale}.font());
            QPalette colours = this->palette();
            colours.setColor(QPalette::WindowText, look.palette.ink2);
            // A control the user cannot change reads dimmed.
            colours.setColor(QPalette::Disabled, QPalette::WindowText, look.palette.dim);
            this->setPalette(colours);
        }
        return Control::event(event);
    }
};

using SettingsCheck = BodyControl<QCheckBox>;
using SettingsField = BodyControl<QLineEdit>;
