#pragma once

#include "ui/kit_widget.h"

class QVBoxLayout;

// A quote of the markdown view: its blocks in a column behind a 3-pixel bar
// in the palette's rule colour.
class MarkdownQuote : public KitWidget {
    Q_OBJECT

public:
    explicit MarkdownQuote(QWidget* parent = nullptr);

    // Where the quoted blocks go.
    QVBoxLayout& column() const { return *m_column; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_column;
};
