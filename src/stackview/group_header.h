#pragma once

#include "stack/package_group.h"
#include "ui/kit_button.h"

class QuietButton;

// The heading of one package group on the dashboard, a row across the list on
// the sunk ground: a chevron that points down while the group shows, the
// category's dot, the title in capitals, the subtitle and the count. A click
// folds or unfolds the group; an account project that no bench project backs
// gets "Put on the bench" at the trailing end.
class GroupHeader : public KitButton {
    Q_OBJECT
public:
    enum class Fold { open, folded };

    GroupHeader(const PackageGroup& group, QString count, Fold fold, QWidget* parent = nullptr);

    const QString& groupID() const { return m_id; }
    bool isFolded() const { return m_folded; }
    // None unless the group is adoptable.
    QuietButton* putOnBench() const { return m_putOnBench; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_id;
    QString m_title;
    std::optional<QString> m_subtitle;
    std::optional<QColor> m_hue;
    QString m_count;
    bool m_folded;
    QuietButton* m_putOnBench = nullptr;
};
