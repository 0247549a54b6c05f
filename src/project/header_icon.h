#pragma once

#include "ui/kit_button.h"

#include <optional>

// A glyph button of the project page's header: an icon-font glyph, accent
// under the pointer, with an optional count beside it in its own colour.
class HeaderIcon : public KitButton {
    Q_OBJECT
public:
    HeaderIcon(QChar glyph, std::optional<qint64> count, std::optional<QColor> countHue, const QString& help,
               QWidget* parent = nullptr);

    std::optional<qint64> count() const { return m_count; }
    std::optional<QColor> countHue() const { return m_countHue; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont glyphFont() const;

    QString m_glyph;
    std::optional<qint64> m_count;
    std::optional<QColor> m_countHue;
};
