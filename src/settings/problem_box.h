#pragma once

#include "ui/kit_widget.h"

class StyledLabel;

// A problem to read: the text on a sunken ground with a bar of the danger
// colour down its leading edge.
class ProblemBox : public KitWidget {
    Q_OBJECT
public:
    explicit ProblemBox(const QString& text, QWidget* parent = nullptr);

    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StyledLabel* m_text;
};
