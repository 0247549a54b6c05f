#pragma once

#include "ui/kit_button.h"

// The eye in a markdown file's header that switches between its source and
// its rendered form: filled in the accent colour while rendered, an outline
// in the dim colour otherwise.
class RenderToggle : public KitButton {
    Q_OBJECT

public:
    explicit RenderToggle(QWidget* parent = nullptr);

    bool isRendered() const { return m_rendered; }
    void setRendered(bool rendered);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_rendered = false;
};
