#pragma once

#include "ui/segmented_control.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

// The capsule toggle that switches a bench window between its three sections,
// in the order planning, code, stack; a section where an agent waits for the
// user carries an amber dot. Its colours are the same in every theme and tint.
// The labels come from the sections; the selection belongs to the caller: a
// click reports the section's index.
class SectionToggle : public SegmentedControl {
    Q_OBJECT
public:
    static constexpr int sectionCount = 3;

    // The fixed colours: the track, a label on it, and the selected segment's
    // ground and label.
    struct Colours {
        QColor track;
        QColor label;
        QColor selectedGround;
        QColor selectedLabel;
    };
    static const Colours colours;

    explicit SectionToggle(QWidget* parent = nullptr);

    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);
    QList<int> markedIndexes() const { return m_marked; }
    void setMarkedIndexes(const QList<int>& marked);

    QStringList labels() const { return m_labels; }
    void setLabels(const QStringList& labels);
    QString label(int index) const { return m_labels.value(index); }
    // The segment's tooltip, with the note that an agent waits when it is marked.
    QString toolTipFor(int index) const;

protected:
    int segmentCount() const override { return sectionCount; }
    QSizeF segmentSize(int index) const override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList m_labels;
    int m_selected = 0;
    QList<int> m_marked;
};
