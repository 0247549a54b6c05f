/*
 * Builds the header strip and keeps it in step with the selected tab. Signals from the tabs, the
 * scan, git and the rendering choice end in one refresh, which works out the texts, badges and
 * buttons again from the workspace instead of patching single parts. A change of tab goes through
 * follow first, so that the new tab's own changes lead to a refresh too. Clicks and shortcuts act
 * on the workspace or its active editor, looked up at that moment.
 */
#include "codeview/code_file_header.h"

#include "code/workspace/code_workspace.h"
#include "codeview/render_toggle.h"
#include "platform/counted_text.h"
#include "screenkit/change_stepper.h"
#include "screenkit/file_notes.h"
#include "screenkit/issue_status_button.h"
#include "screenkit/status_badge.h"
#include "text/syntax_language.h"
#include "ui/command_keys.h"
#include "ui/gs_font.h"
#include "ui/outline_button.h"
#include "ui/quiet_button.h"
#include "ui/status_colors.h"
#include "ui/styled_label.h"

#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QShortcut>

using namespace Qt::StringLiterals;

namespace {

const GSFont pathFont = GSFontStyles::semiStyle(14, GSFont::TextStyle::body);
const GSFont captionFont = GSFontStyles::sansStyle(11, GSFont::TextStyle::caption);
const GSFont buttonFont = GSFontStyles::semiStyle(11, GSFont::TextStyle::caption);
constexpr double resolveBlocked = 0.45;
// SourceControl's busy text while the file is staged, shown on the button.
const QString resolving = u"Marking resolved…"_s;

} // namespace

CodeFileHeader::StatusWord CodeFileHeader::statusWord(FileStatus status)
{
    switch (status) {
    case FileStatus::unchanged:
        return {u"Unchanged"_s, false};
    case FileStatus::modified:
        return {u"Changed"_s, true};
    case FileStatus::added:
        return {u"New"_s, true};
    case FileStatus::deleted:
        return {u"Deleted"_s, true};
    case FileStatus::renamed:
        return {u"Moved"_s, true};
    case FileStatus::ignored:
        return {u"Ignored"_s, false};
    }
    // Reached only by a value that none of the cases names; the word is then empty and not green.
    // Leaving out a default label lets the compiler warn about a status without a case.
    return {};
}

// Joins up to three parts and skips those that don't apply, so the result can be empty. A null tab
// is allowed and leaves at most the base label. An unreadable document gets no count of changes,
// but can still read as edited.
QString CodeFileHeader::changeSummary(const CodeWorkspace& workspace, const OpenFile* tab)
{
    QStringList parts;
    if (const auto& scan = workspace.checkoutScan().scan())
        parts.append(u"since "_s + scan->baseLabel);
    if (tab && !tab->document().unreadable) {
        const int count = tab->hunkCount();
        // A modified file without hunks still gets an explanation, since its status word alone
        // would send the reader looking for a change that isn't drawn. Zero hunks under another
        // status adds nothing.
        if (count == 0 && tab->document().status == FileStatus::modified) {
            parts.append(u"only the line endings or the final newline differ"_s);
        } else if (count > 0) {
            parts.append(countedPlace(count, tab->currentHunk(), u"change", u"changes"));
        }
    }
    if (tab && tab->document().isDirty)
        parts.append(u"edited"_s);
    return parts.join(u" · "_s);
}

QString CodeFileHeader::conflictText(int count)
{
    return countedText(count, u"conflict", u"conflicts");
}

CodeFileHeader::CodeFileHeader(CodeWorkspace& workspace, QWidget* parent)
    : FileHeaderFrame(parent), m_workspace(workspace), m_info(new QWidget(this)),
      m_path(new StyledLabel(QString(), pathFont, StyledLabel::role(&Palette::ink), m_info)),
      m_word(new StyledLabel(QString(), captionFont, StyledLabel::role(&Palette::dim), m_info)),
      m_summary(new StyledLabel(QString(), captionFont, StyledLabel::role(&Palette::dim), m_info)),
      m_conflicts(new StatusBadge(m_info)), m_notes(new FileNotes(m_info)), m_controls(new QWidget(this)),
      m_resolve(new OutlineButton(u"Mark Resolved"_s, buttonFont, 10, 4, 5, std::nullopt, m_controls)),
      m_renderToggle(new RenderToggle(m_controls)), m_stepper(new ChangeStepper(m_controls))
{
    auto* info = new QVBoxLayout(m_info);
    info->setContentsMargins(0, 0, 0, 0);
    info->setSpacing(3);
    // Cut at the left, so a path too long for the strip keeps its file name in sight.
    m_path->setElide(Qt::ElideLeft);
    info->addWidget(m_path);
    auto* status = new QHBoxLayout;
    status->setSpacing(10);
    // The word and the summary read as one text; only the summary gives way.
    auto* text = new QHBoxLayout;
    // No spacing here, because refresh puts the separating dot and its blanks at the start of the
    // summary's text.
    text->setSpacing(0);
    text->addWidget(m_word);
    m_summary->setElide(Qt::ElideRight);
    text->addWidget(m_summary, 1);
    status->addLayout(text);
    status->addWidget(m_conflicts);
    status->addWidget(m_notes);
    status->addStretch(1);
    info->addLayout(status);
    m_conflicts->setToolTip(u"Click to go to the next one. Each has its own choices on its first line."_s);

    auto* controls = new QHBoxLayout(m_controls);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(14);
    controls->addWidget(m_resolve);
    controls->addWidget(m_renderToggle);
    controls->addWidget(m_stepper);
    // The button takes ownership of the effect. refresh casts it back without a check to set the
    // opacity, so it has to stay a QGraphicsOpacityEffect and be in place before the first
    // refresh.
    m_resolve->setGraphicsEffect(new QGraphicsOpacityEffect(m_resolve));

    connect(m_conflicts, &StatusBadge::clicked, this,
            [this] { m_workspace.openTabs().activeEditor().nextConflict(); });
    connect(&m_notes->issues(), &IssueStatusButton::clicked, this, [this] { m_workspace.revealNextIssue(); });
    connect(&m_notes->syntaxOnly(), &QuietButton::clicked, this, [this] {
        // Looked up at the click and not captured, since another tab may have been selected after
        // this connection was made.
        if (OpenFile* tab = m_workspace.openTabs().selectedTab())
            m_workspace.languageTools().refreshAssists(tab);
    });
    connect(m_renderToggle, &RenderToggle::clicked, this,
            [this] { m_workspace.setRendersMarkdown(!m_workspace.rendersMarkdown()); });
    connect(m_stepper, &ChangeStepper::stepped, this, &CodeFileHeader::step);
    connect(m_resolve, &OutlineButton::clicked, this, &CodeFileHeader::markResolved);

    using CommandKeys::Command;
    // The file keys work in a file without changes too, so they are not the
    // stepper's.
    for (const auto& [command, act] : {std::pair<Command, std::function<void()>>{Command::previousChange, [this] { step(-1); }},
                                       {Command::nextChange, [this] { step(1); }},
                                       {Command::previousChangedFile, [this] { m_workspace.stepChangedFile(-1); }},
                                       {Command::nextChangedFile, [this] { m_workspace.stepChangedFile(1); }}}) {
        auto* shortcut = new QShortcut(CommandKeys::keys(command), this);
        // Window context makes the keys work wherever the focus is in this window, for instance
        // while typing in the editor.
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, act);
    }

    connect(&m_workspace.openTabs(), &OpenTabs::selectedPathChanged, this, &CodeFileHeader::follow);
    connect(&m_workspace.openTabs(), &OpenTabs::changed, this, &CodeFileHeader::follow);
    connect(&m_workspace, &CodeWorkspace::rendersMarkdownChanged, this, &CodeFileHeader::refresh);
    connect(&m_workspace.checkoutScan(), &CheckoutScan::scanChanged, this, &CodeFileHeader::refresh);
    connect(&m_workspace.git(), &SourceControl::stateChanged, this, &CodeFileHeader::refresh);
    connect(&m_workspace.git(), &SourceControl::busyChanged, this, &CodeFileHeader::refresh);
    setParts(m_info, m_controls, Qt::AlignRight);
    // Stays last: it runs the first refresh, which uses the child widgets and the opacity effect
    // set up above.
    follow();
}

// Moves the per-tab connection to the tab selected now. Two signals of the tab list lead here, and
// either may arrive with the same tab still selected; without the disconnect each call would add
// one more refresh to every later change of that tab.
void CodeFileHeader::follow()
{
    disconnect(m_tabChanges);
    if (OpenFile* tab = m_workspace.openTabs().selectedTab())
        m_tabChanges = connect(tab, &OpenFile::changed, this, &CodeFileHeader::refresh);
    refresh();
}

void CodeFileHeader::refresh()
{
    const OpenFile* tab = m_workspace.openTabs().selectedTab();
    // Without a tab the path is empty and the values below fall back to zero, empty or hidden, so
    // the strip can be refreshed with nothing open.
    const QString path = tab ? tab->path() : QString();
    m_path->setText(path);

    // The word speaks of the text as shown: a file git has as unchanged reads
    // as changed while unsaved edits give it changes, as its summary counts.
    FileStatus shown = tab ? tab->document().status : FileStatus::unchanged;
    if (shown == FileStatus::unchanged && tab && tab->hunkCount() > 0)
        shown = FileStatus::modified;
    const StatusWord status = statusWord(shown);
    m_word->setText(status.word);
    m_word->setColour(status.isGreen ? StyledLabel::Colour([](const Look& look) { return themeGreen(look.theme); })
                                     : StyledLabel::role(&Palette::dim));
    m_summary->setText(u" · "_s + changeSummary(m_workspace, tab));

    const int conflicts = tab ? tab->conflictCount() : 0;
    m_conflicts->setVisible(conflicts > 0);
    m_conflicts->setText(conflictText(conflicts), [](const Look& look) { return themeAmber(look.theme); });

    m_notes->setState({.issues = tab ? tab->issues() : QList<SyntaxIssue>{},
                       .moreIssues = tab ? tab->moreIssues() : 0,
                       .issueSource = tab ? tab->issueSource() : SyntaxIssue::Source::syntaxCheck,
                       .checkNote = tab ? tab->checkNote() : std::nullopt,
                       .isFetchingServer = tab && tab->isFetchingServer(),
                       .serverNote = tab ? tab->serverNote() : std::nullopt,
                       .path = path});

    const auto language = SyntaxLanguage::forPath(path);
    // CodeBodyChoice tests for an unreadable document before it looks at markdown, so the toggle
    // would change nothing for such a file and is hidden.
    m_renderToggle->setVisible(tab && language && language->isMarkdown && !tab->document().unreadable);
    m_renderToggle->setRendered(m_workspace.rendersMarkdown());

    m_stepper->setHasChanges(tab && tab->hunkCount() > 0);

    // Recognised by comparing git's busy text with the string markResolved passes to perform. Both
    // places have to use the same constant, or the button would no longer show that staging is
    // under way.
    const bool staging = m_workspace.git().busy() == resolving;
    // The second condition keeps the button, with its busy title, on screen when git drops the
    // file from its conflicts before the operation has ended.
    m_resolve->setVisible(tab && (m_workspace.git().isConflicted(path) || staging));
    m_resolve->setTitle(staging ? resolving : u"Mark Resolved"_s);
    // Git can go on listing a file as conflicted after the last conflict in its text is settled,
    // and that is when the button can be pressed. With one conflict left it is disabled and drawn
    // at 0.45 opacity; while staging with none left it is disabled at full opacity.
    m_resolve->setEnabled(conflicts == 0 && !staging);
    static_cast<QGraphicsOpacityEffect*>(m_resolve->graphicsEffect())->setOpacity(conflicts == 0 ? 1.0 : resolveBlocked);
    m_resolve->setToolTip(conflicts == 0 ? u"Save and stage this file as resolved"_s
                                         : u"Choose what to keep in each conflict first"_s);
    arrange();
}

void CodeFileHeader::step(int step)
{
    const OpenFile* tab = m_workspace.openTabs().selectedTab();
    // The shortcuts also fire with no tab or in a file without changes, so both cases end here,
    // before the active editor is asked for.
    if (!tab || tab->hunkCount() == 0)
        return;
    m_workspace.openTabs().activeEditor().stepHunk(step);
}

void CodeFileHeader::markResolved()
{
    const OpenFile* tab = m_workspace.openTabs().selectedTab();
    if (!tab)
        return;
    // Copied into the lambda below, so that staging depends neither on the tab nor on this header
    // still being there when it runs.
    const QString path = tab->path();
    // Git stages a file as it stands on disk. Going on after a failed save would record the older
    // text as the resolution.
    if (!m_workspace.saveTab(path))
        return;
    m_workspace.git().perform(resolving, [path](const QString& checkout) {
        return SourceControl::stage({path}, checkout);
    });
}

#include "moc_code_file_header.cpp"
