#pragma once

#include "code/workspace/discovered_clone.h"
#include "ui/kit_button.h"

#include <QColor>

#include <optional>

class Project;

// One clone found on this computer, on the code welcome: the colour of its
// project's category, its project's name (or its folder's), the folder with
// the home folder as "~", and "Add". A click or Space anywhere on the row
// links the clone.
class DiscoveredRow : public KitButton {
    Q_OBJECT

public:
    // What the row shows of `project` is read now.
    DiscoveredRow(DiscoveredClone clone, const Project* project, QWidget* parent = nullptr);

    const DiscoveredClone& clone() const { return m_clone; }
    // The name shown: the project's, else the folder's last component.
    const QString& name() const { return m_name; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DiscoveredClone m_clone;
    QString m_name;
    // The border colour of the project's category; none paints the rule.
    std::optional<QColor> m_bar;
};
