#pragma once

#include "ui/kit_widget.h"
#include "ui/look.h"

#include <QColor>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QHBoxLayout;
class SelectChip;

// A row of select chips 4 apart, one per choice, at most one of them selected,
// one stop of the Tab key whose chips the arrows move along. A click reports
// the choice; the owner sets the new selection. Each chip's hue is read from
// the look, so a change of theme recolours the row.
class ChoiceChips : public KitWidget {
    Q_OBJECT
public:
    struct Choice {
        QString title;
        std::function<QColor(const Look&)> hue;
    };

    explicit ChoiceChips(QList<Choice> choices, QWidget* parent = nullptr);

    // None selects no chip (a value outside the row).
    void setSelected(std::optional<qsizetype> index);
    std::optional<qsizetype> selected() const { return m_selected; }
    SelectChip* chip(qsizetype index) const { return m_chips.value(index); }
    qsizetype count() const { return m_chips.size(); }

Q_SIGNALS:
    void chosen(qsizetype index);

protected:
    bool event(QEvent* event) override;

private:
    void build();
    void recolour();
    QList<QWidget*> members() const;

    QList<Choice> m_choices;
    QList<SelectChip*> m_chips;
    QHBoxLayout* m_row;
    std::optional<qsizetype> m_selected;
};
