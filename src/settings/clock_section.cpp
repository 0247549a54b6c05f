#include "settings/clock_section.h"

#include "app/app_wide.h"
#include "app/login_item.h"
#include "settings/body_control.h"
#include "settings/section_heading.h"
#include "settings/settings_text.h"
#include "ui/status_colors.h"

#include <QCheckBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

ClockSection::ClockSection(AppWide& wide, QString executable, QWidget* parent)
    : QWidget(parent), m_wide(wide), m_executable(std::move(executable)),
      m_atLogin(new SettingsCheck(QStringLiteral("Open at login, with the clock in the tray and no window"))),
      m_clock(new SettingsCheck(QStringLiteral("Show the clock in the tray"))),
      // The dark theme's amber, in both themes.
      m_problem(SettingsText::note({}, StyledLabel::fixed(themeAmber(Theme::dark))))
{
    setObjectName(QStringLiteral("clock-section"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new SectionHeading(QStringLiteral("CLOCK")));
    column->addWidget(m_atLogin);
    column->addWidget(m_clock);
    column->addWidget(m_problem);
    column->addWidget(SettingsText::note(QStringLiteral(
        "The clock stops when the computer goes to sleep; Resume in the panel carries the same entry on.")));
    m_problem->hide();

    m_atLogin->setChecked(LoginItem::isEnabled());
    m_clock->setChecked(m_wide.showsMenuBarClock());
    connect(m_atLogin, &QCheckBox::toggled, this, &ClockSection::setOpensAtLogin);
    connect(m_clock, &QCheckBox::toggled, this, [this](bool on) { m_wide.setShowsMenuBarClock(on); });
    connect(&m_wide, &AppWide::changed, this, [this](AppWide::Field field) {
        if (field == AppWide::Field::showsMenuBarClock)
            m_clock->setChecked(m_wide.showsMenuBarClock());
    });
}

void ClockSection::setOpensAtLogin(bool on)
{
    const auto set = LoginItem::setEnabled(on, m_executable);
    m_problem->setText(set ? QString() : set.error().message());
    m_problem->setVisible(!set);
    // The box shows what the desktop holds now, whatever was asked.
    const QSignalBlocker quiet(m_atLogin);
    m_atLogin->setChecked(LoginItem::isEnabled());
}

#include "moc_clock_section.cpp"
