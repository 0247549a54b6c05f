#pragma once

#include "ui/gs_font.h"
#include "ui/kit_widget.h"

#include <QColor>

#include <functional>
#include <optional>

// One text of a screen in a kit text style and a colour taken from the look,
// on one line cut where the caller says, or wrapped onto at most a number of
// lines. The project screens build their captions, tags and facts from it.
class StyledLabel : public KitWidget {
    Q_OBJECT
public:
    using Colour = std::function<QColor(const Look&)>;

    // A palette colour, read again at every paint so a change of theme shows.
    static Colour role(QColor Palette::*field);
    static Colour fixed(QColor colour);

    StyledLabel(QString text, GSFont font, Colour colour, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    void setColour(Colour colour);
    QColor colour() const { return m_colour(look()); }
    // Where a text too long for its room loses characters; Qt::ElideNone
    // draws it whole (and clipped).
    void setElide(Qt::TextElideMode mode);
    // Wraps the text onto at most `lines` lines (0: as many as it needs).
    void setWrapping(int lines);
    void setAlignment(Qt::Alignment alignment);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return m_wraps; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont font() const { return styled(m_font).font(); }
    int lineHeight() const;
    QStringList wrappedLines(int width) const;

    QString m_text;
    GSFont m_font;
    Colour m_colour;
    Qt::TextElideMode m_elide = Qt::ElideNone;
    bool m_wraps = false;
    int m_maxLines = 0;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // What the text measured in the font it was last measured in: a layout
    // pass asks for the same sizes many times, and each measure shapes the
    // whole text.
    struct Measures {
        QString text;
        QFont font;
        std::optional<double> advance;
        // The width and line limit the lines were wrapped at.
        std::optional<std::pair<int, int>> wrappedAt;
        QStringList lines;
    };
    Measures& measures(const QFont& font) const;
    mutable std::optional<Measures> m_measures;
};
