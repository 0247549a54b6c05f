/*
 * Shows the repository's checklist and keeps it in step with the gate's state. Clicks go out to
 * m_actions and typed text to m_state; refresh() then reads the state back, so the handlers here
 * do not touch the rows themselves. Rows are rebuilt when the items or the ticks differ from the
 * copies last shown, while the field, the add button and the hint are set on each refresh.
 */
#include "gate/checklist_section.h"

#include "gate/checklist_row.h"
#include "gate/gate_side_actions.h"
#include "gate/gate_text_field.h"
#include "gate/gate_view_state.h"
#include "model/remote_source.h"
#include "model/review_record.h"
#include "ui/quiet_button.h"
#include "ui/styled_label.h"

#include <QBoxLayout>

using namespace Qt::StringLiterals;

ChecklistSection::ChecklistSection(GateViewState& state, GateSideActions& actions, QWidget* parent)
    : GateSideSection(state, actions, parent), m_rows(new QVBoxLayout),
      m_field(new GateTextField(u"What do you keep forgetting?"_s, this)),
      m_add(new QuietButton(QString(), GSFont::small, std::nullopt, this)),
      m_hint(new StyledLabel(u"Checks are per repo, and they stay. The ones worth adding are the ones you have "
                             u"already shipped past twice."_s,
                             GSFont::small, StyledLabel::role(&Palette::dim), this))
{
    m_hint->setWrapping(0);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(11);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(11);
    column->addWidget(new StyledLabel(u"CHECKLIST"_s, GSFont::label, StyledLabel::role(&Palette::dim), this));
    column->addLayout(m_rows);
    column->addWidget(m_field);
    column->addWidget(m_add, 0, Qt::AlignLeft);
    column->addWidget(m_hint);

    connect(m_add, &KitButton::clicked, this, [this] { m_actions.startCheck(); });
    // Each edit is stored as the draft, which refresh() writes back into the field. Text that was
    // not stored would be overwritten by the next refresh.
    connect(m_field, &GateTextField::edited, this, [this](const QString& text) { m_state.setDraftCheck(text); });
    connect(m_field, &GateTextField::submitted, this, [this] { m_actions.addCheck(); });
    connect(m_field, &GateTextField::cancelled, this, [this] { m_actions.cancelCheck(); });
    connect(&state, &GateViewState::focusRequested, this, [this](GateViewState::Focus focus) {
        if (focus == GateViewState::Focus::checkField)
            m_field->takeFocus();
    });
    // Comes last because refresh() uses the layout and the widgets set up above.
    refresh();
}

// Reads the rows back from the layout, so their order is the order on screen and no second list
// has to be kept. The cast leaves out anything that is not a ChecklistRow.
QList<ChecklistRow*> ChecklistSection::rows() const
{
    QList<ChecklistRow*> rows;
    for (int index = 0; index < m_rows->count(); ++index)
        if (auto* row = qobject_cast<ChecklistRow*>(m_rows->itemAt(index)->widget()))
            rows.append(row);
    return rows;
}

void ChecklistSection::refresh()
{
    // A missing remote or record counts as an empty list, so the section still works before either
    // is there.
    const QStringList items = m_state.remote() ? m_state.remote()->reviewChecklist() : QStringList();
    const QStringList ticked = m_state.record() ? m_state.record()->tickedItems() : QStringList();
    // A row cannot change its tick after construction, so a single new tick also rebuilds the
    // rows.
    if (items != m_items || ticked != m_ticked) {
        m_items = items;
        m_ticked = ticked;
        clearRows(m_rows);
        for (const QString& item : items) {
            auto* row = new ChecklistRow(
                item, ticked.contains(item) ? ChecklistRow::Tick::ticked : ChecklistRow::Tick::open, this);
            // The item is captured by value: the handler runs long after the loop's reference has
            // gone.
            connect(row, &ChecklistRow::toggled, this, [this, item] { m_actions.toggleCheck(item); });
            connect(row, &RemovableRow::removed, this, [this, item] { m_actions.removeCheck(item); });
            m_rows->addWidget(row);
        }
    }
    const bool adding = m_state.isAddingCheck();
    m_field->setText(m_state.draftCheck());
    m_field->setVisible(adding);
    m_add->setTitle(items.isEmpty() ? u"Add the first check"_s : u"Add a check"_s);
    m_add->setVisible(!adding);
    m_hint->setVisible(items.isEmpty() && !adding);
}

#include "moc_checklist_section.cpp"
