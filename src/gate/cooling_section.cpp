/*
 * Shows one line about the cooling-off period, taking its words and colour from the state's rules
 * at each refresh and keeping no copy of them.
 */
#include "gate/cooling_section.h"

#include "gate/gate_view_state.h"
#include "ui/status_colors.h"
#include "ui/styled_label.h"

#include <QBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const GSFont coolingFont = GSFontStyles::sansStyle(12.5, GSFont::TextStyle::caption, 1.5);

} // namespace

CoolingSection::CoolingSection(GateViewState& state, GateSideActions& actions, QWidget* parent)
    : GateSideSection(state, actions, parent),
      m_line(new StyledLabel(QString(), coolingFont, StyledLabel::role(&Palette::ink2), this))
{
    m_line->setWrapping(0);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new StyledLabel(u"COOLING OFF"_s, GSFont::label, StyledLabel::role(&Palette::dim), this));
    column->addWidget(m_line);
    refresh();
}

// Text and colour come from one copy of the rules, so they agree. Both outcomes set a colour: if
// only the red were set, the line would stay red after the wait had ended.
void CoolingSection::refresh()
{
    const GateRules rules = m_state.rules();
    m_line->setText(rules.coolingLine());
    // The dark theme's red whatever the theme, as the merge-state line's.
    m_line->setColour(rules.isCooling() ? StyledLabel::fixed(themeRed(Theme::dark))
                                        : StyledLabel::role(&Palette::ink2));
}

#include "moc_cooling_section.cpp"
