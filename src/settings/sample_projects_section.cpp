/*
 * Counts the sample projects still in the store and removes them once the user agrees. A click
 * runs remove(), which asks through m_confirm, removes through SeedData and keeps the number in
 * m_removed. refresh() shows either the current count or, once m_removed is set, the result. It
 * also runs on each change the store signals.
 */
#include "settings/sample_projects_section.h"

#include "model/demo_bench.h"
#include "platform/store/model_context.h"
#include "settings/section_heading.h"
#include "settings/settings_text.h"
#include "ui/quiet_button.h"

#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Waits in exec() until the user has answered. True only for "Remove"; closing the box in another
// way counts as keeping them.
bool askToRemove(QWidget* parent, qsizetype count)
{
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Warning);
    box.setText(count == 1 ? QStringLiteral("Remove the sample project?")
                           : QStringLiteral("Remove %1 sample projects?").arg(count));
    box.setInformativeText(
        QStringLiteral("Their tasks go with them. Nothing you have connected to a repo is touched."));
    QPushButton* remove = box.addButton(QStringLiteral("Remove"), QMessageBox::DestructiveRole);
    box.addButton(QStringLiteral("Keep them"), QMessageBox::RejectRole);
    box.exec();
    // The clicked button is compared because exec() returns no standard button value for buttons
    // added with their own text.
    return box.clickedButton() == remove;
}

} // namespace

// An empty `confirm` falls back to askToRemove(), so m_confirm can be called without a check.
SampleProjectsSection::SampleProjectsSection(ModelContext& context, Confirm confirm, QWidget* parent)
    : QWidget(parent), m_context(context), m_confirm(confirm ? std::move(confirm) : Confirm(&askToRemove)),
      m_text(SettingsText::note({})), m_remove(new QuietButton({}, GSFont::smallPlus, std::nullopt))
{
    setObjectName(QStringLiteral("sample-projects-section"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new SectionHeading(QStringLiteral("SAMPLE PROJECTS")));
    column->addWidget(m_text);
    column->addWidget(m_remove, 0, Qt::AlignLeft);
    m_remove->setObjectName(QStringLiteral("remove-samples"));
    connect(m_remove, &QuietButton::clicked, this, &SampleProjectsSection::remove);
    connect(&m_context, &ModelContext::changed, this, &SampleProjectsSection::refresh);
    refresh();
}

void SampleProjectsSection::refresh()
{
    // After a removal the result takes the place of the count for good: later changes to the store
    // neither bring the button back nor alter the number.
    if (m_removed) {
        m_text->setText(*m_removed == 1 ? QStringLiteral("One sample project removed.")
                                        : QStringLiteral("%1 sample projects removed.").arg(*m_removed));
        m_text->setColour(StyledLabel::role(&Palette::accent));
        m_remove->hide();
        return;
    }
    const qsizetype count = SeedData::demoProjects(m_context).size();
    // At 0 the button is hidden, so the title set next, "Remove 0 sample projects", is not seen.
    m_remove->setVisible(count > 0);
    m_remove->setTitle(count == 1 ? QStringLiteral("Remove 1 sample project")
                                  : QStringLiteral("Remove %1 sample projects").arg(count));
    m_text->setText(count > 0 ? QStringLiteral("The bench Tavrin started you with, so the board was never empty. "
                                               "Anything you have pointed at a repo or read a change on is not counted "
                                               "here, whatever it is called.")
                              : QStringLiteral("None left \u2014 the board is all yours."));
}

void SampleProjectsSection::remove()
{
    // The projects are counted again at the click, so the question does not depend on the number
    // in the button's title.
    if (!m_confirm(window(), SeedData::demoProjects(m_context).size()))
        return;
    m_removed = SeedData::removeDemo(m_context);
    // A refresh set off while the removal runs comes before m_removed is set and still shows a
    // count. This one shows the result.
    refresh();
}

#include "moc_sample_projects_section.cpp"
