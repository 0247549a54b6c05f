#pragma once

#include "ui/gs_font.h"
#include "ui/kit_button.h"

#include <optional>

// A bare text button in the dimmed ink that turns to the secondary ink, or to
// a colour the caller gives, while the pointer is over it.
class QuietButton : public KitButton {
    Q_OBJECT
public:
    QuietButton(QString title, GSFont font, std::optional<QColor> hoverColor = std::nullopt,
                QWidget* parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    // For a colour taken from the look, set again when the look changes.
    void setHoverColor(std::optional<QColor> hoverColor);
    // The title's colour now: what a person sees.
    QColor titleColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    GSFont m_font;
    std::optional<QColor> m_hoverColor;
};
