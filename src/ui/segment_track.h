#pragma once

#include "ui/segmented_control.h"

#include <QString>

#include <optional>

// The bench's segmented control: a sunken track with one segment per option,
// the selected one on a raised pill, each with an optional short badge after
// its label. The selection belongs to the caller: a click reports the segment
// and the caller sets the selection back.
class SegmentTrack : public SegmentedControl {
    Q_OBJECT
public:
    struct Segment {
        QString label;
        std::optional<QString> badge;

        friend bool operator==(const Segment&, const Segment&) = default;
    };

    explicit SegmentTrack(QWidget* parent = nullptr);

    QList<Segment> segments() const { return m_segments; }
    void setSegments(const QList<Segment>& segments);
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);

protected:
    int segmentCount() const override { return int(m_segments.size()); }
    QSizeF segmentSize(int index) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    QList<Segment> m_segments;
    int m_selected = -1;
};
