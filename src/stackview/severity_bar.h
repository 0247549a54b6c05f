#pragma once

#include "model/project_rollup.h"
#include "ui/kit_widget.h"

#include <QColor>
#include <QList>
#include <QString>

// A thin capsule split into coloured shares of a project's packages: behind
// by a major, minor or patch step, current, and still being checked, 2 apart.
class SeverityBar : public KitWidget {
    Q_OBJECT
public:
    struct Segment {
        QString label;
        int count;
        QColor colour;
        friend bool operator==(const Segment&, const Segment&) = default;
    };

    explicit SeverityBar(const ProjectRollup& rollup, QWidget* parent = nullptr);

    // The shares with at least one package, in the bar's order.
    static QList<Segment> segments(const ProjectRollup& rollup);
    // Each segment's width in a bar `width` wide.
    static QList<double> widths(const ProjectRollup& rollup, double width);
    // What a screen reader says of the bar.
    static QString label(const ProjectRollup& rollup);

    QSize sizeHint() const override { return {120, 5}; }
    QSize minimumSizeHint() const override { return {0, 5}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ProjectRollup m_rollup;
};
