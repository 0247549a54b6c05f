#pragma once

#include "editor/card_text.h"
#include "editor/diff_editor_style.h"

#include <QTextDocument>
#include <QWidget>

#include <optional>

// The editor's small floating card: one wrapping text on the gutter's
// background with a rounded border and a soft shadow. It never takes the
// mouse: clicks and moves reach the text underneath, and its owner asks
// `linkAt` whether a click falls on one of its links.
class InfoPopup : public QWidget {
    Q_OBJECT

public:
    // The width the text wraps at, and the most it may take before it is cut.
    static constexpr double wrapWidth = 540;
    static constexpr double tallest = 420;

    explicit InfoPopup(QWidget* parent = nullptr);

    void apply(const DiffEditorStyle& style);
    void setText(const CardText& text);
    const CardText& text() const { return m_text; }

    // 580 wide once the text is wider than 560, else the text's width + 20;
    // the height of the text's first 18 lines, at most 420, + 14.
    QSize fittingSize() const;
    // The link under a point of this card, when one is there.
    std::optional<QUrl> linkAt(QPoint point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::optional<DiffEditorStyle> m_style;
    CardText m_text;
    // Measured at the wrapping width, drawn at the card's own width, which a
    // list's detail card may narrow.
    mutable QTextDocument m_document;
};
