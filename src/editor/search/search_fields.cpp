/*
 * Builds the top of the search panel and keeps its look in step with the options, but holds no
 * search options itself. A click on an option toggle goes out through flipOption with the member
 * to turn over, and the state comes back in through showOptions(). The two grounds are filled
 * first and then stacked beside the chevron.
 */
#include "editor/search/search_fields.h"

#include "editor/search/search_field_ground.h"
#include "editor/search/search_toggle.h"
#include "editor/search/style_search_field.h"
#include "ui/font_faces.h"
#include "ui/gs_font.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <array>
#include <tuple>

namespace {

// The option toggles: label, help and the option each turns over.
const std::array<std::tuple<QString, QString, bool SearchOptions::*>, 3> optionToggles{{
    {QStringLiteral("Aa"), QStringLiteral("Match case"), &SearchOptions::matchCase},
    {QStringLiteral("ab"), QStringLiteral("Whole words only"), &SearchOptions::wholeWord},
    {QStringLiteral(".*"), QStringLiteral("Regular expression"), &SearchOptions::regex},
}};

} // namespace

SearchFields::SearchFields(QWidget* parent)
    : KitWidget(parent),
      m_replaceToggle(new SearchToggle(SearchToggle::Kind::chevron, QString(QChar(0xF054)),
                                       GSFont{QString::fromLatin1(FontFaces::iconSolid), 8}, {12, 30})),
      m_query(searchField(QStringLiteral("Search"))), m_queryRow(nullptr),
      m_replace(searchField(QStringLiteral("Replace"))),
      m_replaceAll(new SearchToggle(SearchToggle::Kind::action, QString(QChar(0xF362)),
                                    GSFont{QString::fromLatin1(FontFaces::iconSolid), 11}, {24, 20})),
      m_replaceRow(nullptr)
{
    // The query's ground is told which field lights its border; the replacement's is given none,
    // so its border stays in the plain colour.
    auto* queryGround = new SearchFieldGround({10, 5, 4, 5}, SearchFieldGround::Border::drawn, m_query);
    queryGround->row().addWidget(m_query, 1);
    for (const auto& [label, help, option] : optionToggles) {
        auto* toggle = new SearchToggle(SearchToggle::Kind::option, label, searchSmallFont, {24, 20});
        toggle->setHelp(help);
        toggle->setUnderlined(option == &SearchOptions::wholeWord);
        // The member pointer is copied into the lambda, and flipOption is looked up at the click,
        // since it is set after construction.
        toggle->clicked = [this, option] {
            if (flipOption)
                flipOption(option);
        };
        queryGround->row().addWidget(toggle);
        m_options.append(toggle);
    }
    m_queryRow = queryGround;
    auto* replaceGround = new SearchFieldGround({10, 5, 4, 5}, SearchFieldGround::Border::drawn);
    replaceGround->row().addWidget(m_replace, 1);
    replaceGround->row().addWidget(m_replaceAll);
    m_replaceAll->setHelp(QStringLiteral("Replace all"));
    m_replaceRow = replaceGround;

    auto* fields = new QVBoxLayout;
    fields->setSpacing(6);
    fields->addWidget(m_queryRow);
    fields->addWidget(m_replaceRow);
    auto* top = new QHBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(6);
    top->addWidget(m_replaceToggle, 0, Qt::AlignTop);
    top->addLayout(fields, 1);
    // The query row's border follows the field's focus.
    m_query->installEventFilter(this);
}

// Toggle and option are matched by index, which holds because m_options was filled in the order of
// optionToggles: index 2 is the regex toggle and reads options.regex.
void SearchFields::showOptions(const SearchOptions& options)
{
    for (qsizetype index = 0; index < m_options.size(); ++index)
        m_options.at(index)->setOn(options.*std::get<2>(optionToggles.at(index)));
    // The prompt mentions $1 in regex mode alone, where a pattern can have groups to refer to.
    m_replace->setPlaceholderText(options.regex ? QStringLiteral("Replace — $1 for a group")
                                                : QStringLiteral("Replace"));
}

// Hides the whole replacement row, button included; the text in the field stays.
void SearchFields::setShowsReplace(bool shows)
{
    m_replaceToggle->setOn(shows);
    m_replaceToggle->setHelp(shows ? QStringLiteral("Hide replace") : QStringLiteral("Replace"));
    m_replaceRow->setVisible(shows);
}

void SearchFields::restyle()
{
    const Look shown = look();
    for (QLineEdit* field : {m_query, m_replace})
        styleSearchField(*field, styled(searchFieldFont).font(), shown.palette);
}

// The ground reads the focus while it paints but does not watch for a change, so the filter
// repaints it. The event is then passed on to the base class, not swallowed.
bool SearchFields::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_query && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        m_queryRow->update();
    return KitWidget::eventFilter(watched, event);
}

#include "moc_search_fields.cpp"
