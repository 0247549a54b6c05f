/*
 * Lays out four small widgets in one row and switches them from a single State value. The
 * constructor builds them once; each setState call then decides which ones show. It makes two
 * separate choices, one about the check's result and one about the language server, so a widget
 * from each can be visible together.
 */
#include "screenkit/file_notes.h"

#include "lsp/language_server_spec.h"
#include "screenkit/issue_status_button.h"
#include "ui/gs_font.h"
#include "ui/quiet_button.h"
#include "ui/styled_label.h"

#include <QHBoxLayout>

namespace {

const GSFont notesFont = GSFontStyles::sansStyle(11, GSFont::TextStyle::caption);

} // namespace

FileNotes::FileNotes(QWidget* parent)
    : QWidget(parent), m_issues(new IssueStatusButton(this)),
      m_notChecked(new StyledLabel(QStringLiteral("not checked"), notesFont, StyledLabel::role(&Palette::dim), this)),
      m_fetching(new StyledLabel(QString(), notesFont, StyledLabel::role(&Palette::dim), this)),
      m_syntaxOnly(new QuietButton(QStringLiteral("syntax only"), notesFont, std::nullopt, this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(m_issues);
    row->addWidget(m_notChecked);
    row->addWidget(m_fetching);
    row->addWidget(m_syntaxOnly);
}

void FileNotes::setState(const State& state)
{
    // Problems outrank the reason: with two issues and a checkNote, the count shows and "not
    // checked" stays hidden. An empty list hides the button even when moreIssues is above zero.
    const bool hasIssues = !state.issues.isEmpty();
    m_issues->setVisible(hasIssues);
    if (hasIssues)
        m_issues->setIssues(state.issues, state.issueSource, state.moreIssues);
    m_notChecked->setVisible(!hasIssues && state.checkNote);
    m_notChecked->setToolTip(state.checkNote.value_or(QString()));

    const auto match = LanguageServerSpec::matching(state.path);
    // The flag alone is not enough, as the text below takes the server's name from `match`.
    const bool fetching = state.isFetchingServer && match;
    m_fetching->setVisible(fetching);
    if (fetching) {
        const QString name = match->spec->name;
        m_fetching->setText(QStringLiteral("getting ") + name + QStringLiteral("'s tools…"));
        m_fetching->setToolTip(QStringLiteral("Tavrin is fetching ") + name +
                               QStringLiteral("'s language server, this once. Type errors and completion start when "
                                              "it's here."));
    }
    // Fetching wins over a serverNote, so the two server notes never show together.
    m_syntaxOnly->setVisible(!fetching && state.serverNote);
    m_syntaxOnly->setToolTip(state.serverNote.value_or(QString()) + QStringLiteral("\n\nClick to try again."));
}
