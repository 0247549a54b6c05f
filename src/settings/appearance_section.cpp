#include "settings/appearance_section.h"

#include "app/app_wide.h"
#include "settings/choice_segments.h"
#include "settings/section_heading.h"
#include "settings/settings_text.h"

#include <QVBoxLayout>

namespace {

QString tintWords(Tint tint)
{
    switch (tint) {
    case Tint::tavrin:
        return QStringLiteral("Tavrin's own teal-green surfaces.");
    case Tint::graphite:
        return QStringLiteral("Neutral grays, with Tavrin's teal accent \u2014 in dark and light alike.");
    }
    return {};
}

} // namespace

AppearanceSection::AppearanceSection(AppWide& wide, QWidget* parent)
    : QWidget(parent), m_wide(wide), m_theme(new SegmentTrack), m_autoNote(SettingsText::note({})),
      m_tint(new SegmentTrack), m_tintNote(SettingsText::note({}))
{
    setObjectName(QStringLiteral("appearance-section"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new SectionHeading(QStringLiteral("APPEARANCE")));
    column->addWidget(m_theme, 0, Qt::AlignLeft);
    column->addWidget(m_autoNote);
    column->addSpacing(8);
    column->addWidget(new SectionHeading(QStringLiteral("TINT")));
    column->addWidget(m_tint, 0, Qt::AlignLeft);
    column->addWidget(m_tintNote);

    m_theme->setAccessibleName(QStringLiteral("Theme"));
    m_tint->setAccessibleName(QStringLiteral("Tint"));
    m_theme->setSegments(choiceSegments<ThemePreference>());
    m_tint->setSegments(choiceSegments<Tint>());
    connect(m_theme, &SegmentTrack::segmentClicked, this,
            [this](int index) { m_wide.setThemePreference(choiceAt<ThemePreference>(index)); });
    connect(m_tint, &SegmentTrack::segmentClicked, this, [this](int index) { m_wide.setTint(choiceAt<Tint>(index)); });
    connect(&m_wide, &AppWide::changed, this, [this](AppWide::Field field) {
        if (field == AppWide::Field::themePreference || field == AppWide::Field::systemTheme ||
            field == AppWide::Field::tint)
            refresh();
    });
    refresh();
}

void AppearanceSection::refresh()
{
    m_theme->setSelectedIndex(choiceIndex(m_wide.themePreference()));
    m_autoNote->setVisible(m_wide.themePreference() == ThemePreference::automatic);
    m_autoNote->setText(QStringLiteral("Following the system, which is %1 right now.")
                            .arg(m_wide.systemTheme() == Theme::light ? u"light" : u"dark"));
    m_tint->setSelectedIndex(choiceIndex(m_wide.tint()));
    m_tintNote->setText(tintWords(m_wide.tint()));
}

#include "moc_appearance_section.cpp"
