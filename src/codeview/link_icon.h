#pragma once

#include "codeview/panel_glyph.h"

// A small button that leads from the code section to a task, a project's
// board or its stack: one glyph of the icon font at a size the text scale
// leaves alone, dim until the pointer is over it.
class LinkIcon : public PanelGlyph {
    Q_OBJECT

public:
    LinkIcon(QChar glyph, const QString& help, QWidget* parent = nullptr);

    // The help shown over it, which also names it to assistive technology.
    void setHelp(const QString& help);
};
