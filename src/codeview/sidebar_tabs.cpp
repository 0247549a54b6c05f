/*
 * Builds the strip from a fixed table of modes and passes clicks on to the workspace. A click
 * doesn't light a tab itself: the workspace is asked to change, its signal runs follow(), and that
 * lights the tab whose mode matches and refreshes the git badge. The pull request count is handed
 * in through setPullCount() instead. Badges find their tab by the numeric value of its mode, so
 * the table has to keep the order of the enum.
 */
#include "codeview/sidebar_tabs.h"

#include "code/workspace/code_workspace.h"
#include "codeview/sidebar_tab.h"
#include "ui/command_keys.h"
#include "ui/font_faces.h"
#include "ui/quiet_button.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {

using Mode = CodeWorkspace::SidebarMode;

struct TabSpec {
    Mode mode;
    const char* title;
    char16_t glyph;
    const char* help;
};

// In strip order, which is the order of the modes.
constexpr TabSpec tabSpecs[] = {
    {Mode::files, "Files", 0xF802, "Files — the changed files, or every file"},
    {Mode::search, "Search", 0xF002, "Search the files"},
    {Mode::git, "Git", 0xF126, "Git — stage, commit, pull, push, and resolve conflicts"},
    {Mode::pulls, "Pull requests", 0xE13C, "Pull requests — this repository's open ones"},
    {Mode::log, "Log", 0xF1DA, "Log — this checkout's commits; pick one to read everything since"},
};

} // namespace

SidebarTabs::SidebarTabs(CodeWorkspace& workspace, QWidget* parent)
    : KitWidget(parent), m_workspace(workspace),
      m_hide(new QuietButton(QString(QChar(0xF00D)), GSFont{QString::fromLatin1(FontFaces::iconSolid), 11}))
{
    setFixedHeight(34);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 8, 1);
    row->setSpacing(0);
    for (const TabSpec& spec : tabSpecs) {
        QString help = QString::fromUtf8(spec.help);
        if (spec.mode == Mode::search)
            help += QStringLiteral("  ") + CommandKeys::printed(CommandKeys::keys(CommandKeys::Command::searchFiles));
        auto* tab = new SidebarTab(QString::fromUtf8(spec.title), QChar(spec.glyph), help, this);
        const Mode mode = spec.mode;
        connect(tab, &SidebarTab::clicked, this, [this, mode] {
            // The search tab asks for the search field each time it is
            // clicked, even when lit.
            if (mode == Mode::search)
                m_workspace.focusSearch();
            else
                m_workspace.setSidebarMode(mode);
        });
        row->addWidget(tab);
        m_tabs.append(tab);
    }
    // The stretch takes the spare width, which keeps the tabs packed together and the hide button
    // at the far end.
    row->addStretch(1);
    const QString hideHelp = QStringLiteral("Hide the files  ") +
                             CommandKeys::printed(CommandKeys::keys(CommandKeys::Command::showFiles));
    m_hide->setToolTip(hideHelp);
    m_hide->setAccessibleName(hideHelp);
    connect(m_hide, &QuietButton::clicked, this,
            [this] { m_workspace.layout().setPersistedFlag(false, CodeLayout::Flag::showsBrowser); });
    // The button was made without a parent; adding it to this widget's layout gives it one, and
    // with it an owner.
    row->addWidget(m_hide);
    connect(&m_workspace, &CodeWorkspace::sidebarChanged, this, &SidebarTabs::follow);
    connect(&m_workspace.git(), &SourceControl::stateChanged, this, &SidebarTabs::follow);
    // The signals tell of later changes only, so the first state is read here.
    follow();
}

// Two conflicted and three staged files give "!2", as conflicts hide the other count. Three staged
// and one unstaged give "4"; the two lists are simply added, so a file in both counts twice.
SidebarTab::Badge SidebarTabs::gitBadge(const std::optional<GitState>& state)
{
    if (!state)
        return {};
    if (!state->conflicted.isEmpty())
        return {u'!' + QString::number(state->conflicted.size()), true};
    const qsizetype changed = state->staged.size() + state->unstaged.size();
    return {changed > 0 ? std::optional(QString::number(changed)) : std::nullopt, false};
}

void SidebarTabs::setPullCount(int count)
{
    // A count of zero or less clears the badge. The warning flag is left out and so stays false.
    m_tabs[qsizetype(Mode::pulls)]->setBadge({count >= 1 ? std::optional(QString::number(count)) : std::nullopt});
}

void SidebarTabs::follow()
{
    m_tabs[qsizetype(Mode::git)]->setBadge(gitBadge(m_workspace.git().state()));
    // The constructor appended one tab per table row, so the same index fits both lists.
    for (qsizetype index = 0; index < m_tabs.size(); ++index)
        m_tabs[index]->setActive(tabSpecs[index].mode == m_workspace.sidebarMode());
}

void SidebarTabs::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), look().palette.col);
    // Lies in the bottom pixel row, which the layout's bottom margin of 1 keeps clear of the tabs.
    painter.fillRect(QRect(0, height() - 1, width(), 1), look().palette.rule);
}

#include "moc_sidebar_tabs.cpp"
