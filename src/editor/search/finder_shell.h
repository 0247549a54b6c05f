#pragma once

#include "ui/kit_widget.h"

#include <QLineEdit>

#include <functional>

class QVBoxLayout;

// The floating frame of the finder panels over the code view: it covers the
// whole view with a backdrop that closes the panel on a click, and holds the
// panel's content on a card of the panel's width (times the text scale), 56
// pixels from the top, with a rounded border and a shadow.
class FinderShell : public KitWidget {
    Q_OBJECT

public:
    FinderShell(double width, QWidget* parent);

    // The card's rectangle in this widget.
    QRectF card() const;

Q_SIGNALS:
    // Escape, a click on the backdrop or an opened item: the owner hides the
    // panel.
    void closed();

protected:
    // The content's column, top to bottom.
    QVBoxLayout& content() { return *m_content; }
    // A finder's query field: no frame, the panel's sans face, ink text, a dim
    // prompt; restyled with the look.
    QLineEdit* makeField(const QString& prompt);
    // Runs when the look changes, after the frame is restyled.
    virtual void restyle() {}

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    double m_width;
    QWidget* m_card;
    QVBoxLayout* m_content;
    QList<QLineEdit*> m_fields;
};
