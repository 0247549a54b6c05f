/*
 * Offers a button that imports a time log: the chooser yields a path, TavrinImport::importFile()
 * brings the file into the model context, and one of two notes shows the outcome. The chooser can
 * be passed in, so a caller can supply a path without the dialog.
 */
#include "settings/time_import_section.h"

#include "settings/section_heading.h"
#include "settings/settings_text.h"
#include "time/tavrin_import.h"
#include "timescreens/tavrin_import_dialog.h"
#include "ui/quiet_button.h"

#include <QVBoxLayout>

// An empty chooser is replaced by the file dialog, so choose() can call m_chooser without testing
// it. The context is kept by reference and has to outlive the section.
TimeImportSection::TimeImportSection(ModelContext& context, Chooser choose, QWidget* parent)
    : QWidget(parent), m_context(context),
      m_chooser(choose ? std::move(choose) : Chooser(&TavrinImportDialog::chooseFile)),
      m_choose(new QuietButton(QStringLiteral("Choose data.json\u2026"), GSFont::smallPlus)),
      m_result(SettingsText::note({}, StyledLabel::role(&Palette::accent))), m_failure(SettingsText::note({}))
{
    setObjectName(QStringLiteral("time-import-section"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new SectionHeading(QStringLiteral("IMPORT FROM TAVRIN TIME")));
    column->addWidget(SettingsText::note(QStringLiteral(
        "Brings the log across and charges it to the projects already on your bench, matching by name. Anything with "
        "no project here is left behind, and it says what. Safe to run twice.")));
    column->addWidget(m_choose, 0, Qt::AlignLeft);
    column->addWidget(m_result);
    column->addWidget(m_failure);
    m_result->hide();
    m_failure->hide();
    connect(m_choose, &QuietButton::clicked, this, &TimeImportSection::choose);
}

void TimeImportSection::choose()
{
    // Hidden before the chooser opens, so cancelling leaves no note from an earlier import.
    m_result->hide();
    m_failure->hide();
    const std::optional<QString> path = m_chooser(window());
    if (!path)
        return;
    const auto imported = TavrinImport::importFile(*path, m_context);
    StyledLabel* shown = imported ? m_result : m_failure;
    shown->setText(imported ? *imported : imported.error());
    shown->show();
}

#include "moc_time_import_section.cpp"
