#include "editor/search/search_panel.h"

#include "code/search/code_search.h"
#include "code/search/search_row.h"
#include "code/search/search_summary.h"
#include "code/workspace/code_workspace.h"
#include "editor/search/search_results_list.h"
#include "editor/search/search_toggle.h"
#include "editor/search/style_search_field.h"
#include "ui/font_faces.h"
#include "ui/hairline.h"
#include "ui/kit_painting.h"
#include "ui/look_scope.h"
#include "ui/quiet_scroll.h"
#include "ui/status_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const GSFont searchFieldFont = GSFontStyles::monoStyle(11, GSFont::TextStyle::caption);
const GSFont searchSmallFont = GSFontStyles::monoStyle(9.5, GSFont::TextStyle::caption2);

// A rounded ground on `sunk` behind a row of fields, with a border in `rule`,
// or in `accent` while `focus` has the keyboard; none where it is left out.
class SearchFieldGround : public KitWidget {
public:
    enum class Border { none, drawn };
    SearchFieldGround(QMargins margins, Border border, QWidget* focus = nullptr)
        : m_border(border), m_focus(focus), m_row(new QHBoxLayout(this))
    {
        m_row->setContentsMargins(margins);
        m_row->setSpacing(4);
    }
    QHBoxLayout& row() { return *m_row; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Palette& palette = look().palette;
        KitPainting::fillRounded(painter, rect(), 6, palette.sunk);
        if (m_border == Border::drawn)
            KitPainting::strokeRoundedInside(painter, rect(), 6,
                                             m_focus && m_focus->hasFocus() ? palette.accent : palette.rule);
    }

private:
    Border m_border;
    QWidget* m_focus;
    QHBoxLayout* m_row;
};

QLineEdit* searchField(const QString& prompt)
{
    auto* field = new QLineEdit;
    field->setFrame(false);
    field->setPlaceholderText(prompt);
    return field;
}

} // namespace

SearchPanel::SearchPanel(CodeWorkspace& workspace, CodeSearch& search, QWidget* parent)
    : KitWidget(parent), m_workspace(workspace), m_search(search),
      m_replaceToggle(new SearchToggle(SearchToggle::Kind::chevron, QString(QChar(0xF054)),
                                       GSFont{QString::fromLatin1(FontFaces::iconSolid), 8}, {12, 30})),
      m_query(searchField(QStringLiteral("Search"))), m_queryRow(nullptr), m_replaceRow(nullptr),
      m_replace(searchField(QStringLiteral("Replace"))),
      m_replaceAll(new SearchToggle(SearchToggle::Kind::action, QString(QChar(0xF362)),
                                    GSFont{QString::fromLatin1(FontFaces::iconSolid), 11}, {24, 20})),
      m_include(searchField(QStringLiteral("files to include — src, *.ts"))),
      m_exclude(searchField(QStringLiteral("files to exclude — tests, *.min.js"))), m_summary(new QLabel),
      m_filters(new SearchToggle(SearchToggle::Kind::accent, QStringLiteral("…"),
                                 GSFontStyles::monoStyle(11, GSFont::TextStyle::caption, 0.06), {24, 18})),
      m_scroll(new QuietScroll), m_results(new SearchResultsList)
{
    confirm = [this](const QString& title, const QString& message) {
        QMessageBox question(QMessageBox::Question, title, title, QMessageBox::Cancel, this);
        question.setInformativeText(message);
        QPushButton* replace = question.addButton(QStringLiteral("Replace All"), QMessageBox::AcceptRole);
        question.exec();
        return question.clickedButton() == replace;
    };

    auto* queryGround = new SearchFieldGround({10, 5, 4, 5}, SearchFieldGround::Border::drawn, m_query);
    queryGround->row().addWidget(m_query, 1);
    const std::array<std::tuple<QString, QString, bool SearchOptions::*>, 3> toggles{{
        {QStringLiteral("Aa"), QStringLiteral("Match case"), &SearchOptions::matchCase},
        {QStringLiteral("ab"), QStringLiteral("Whole words only"), &SearchOptions::wholeWord},
        {QStringLiteral(".*"), QStringLiteral("Regular expression"), &SearchOptions::regex},
    }};
    for (const auto& [label, help, option] : toggles) {
        auto* toggle = new SearchToggle(SearchToggle::Kind::option, label, searchSmallFont, {24, 20});
        toggle->setHelp(help);
        toggle->setUnderlined(option == &SearchOptions::wholeWord);
        toggle->clicked = [this, option] {
            SearchOptions options = m_search.options();
            options.*option = !(options.*option);
            m_search.setOptions(options);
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
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(m_replaceToggle, 0, Qt::AlignTop);
    top->addLayout(fields, 1);

    auto* header = new QVBoxLayout;
    header->setContentsMargins(16, 12, 16, 12);
    header->setSpacing(8);
    header->addLayout(top);
    for (QLineEdit* filter : {m_include, m_exclude}) {
        auto* ground = new SearchFieldGround({10, 6, 10, 6}, SearchFieldGround::Border::none);
        ground->row().addWidget(filter);
        header->addWidget(ground);
        filter->setProperty("ground", QVariant::fromValue<QWidget*>(ground));
    }
    auto* summaryRow = new QHBoxLayout;
    m_summary->setWordWrap(true);
    summaryRow->addWidget(m_summary, 1);
    summaryRow->addWidget(m_filters, 0, Qt::AlignTop);
    m_filters->setHelp(QStringLiteral("Files to include and exclude"));
    header->addLayout(summaryRow);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(header);
    column->addWidget(new Hairline(Qt::Horizontal));
    m_scroll->setThumbWidth(6);
    m_scroll->setContent(m_results);
    column->addWidget(m_scroll, 1);

    m_replaceToggle->clicked = [this] { setShowsReplace(!m_showsReplace); };
    m_filters->clicked = [this] { setShowsFilters(!m_showsFilters); };
    m_replaceAll->clicked = [this] { confirmReplaceAll(); };
    const auto editOption = [this](QString SearchOptions::*field) {
        return [this, field](const QString& text) {
            SearchOptions options = m_search.options();
            options.*field = text;
            m_search.setOptions(options);
        };
    };
    connect(m_query, &QLineEdit::textEdited, this, editOption(&SearchOptions::query));
    connect(m_include, &QLineEdit::textEdited, this, editOption(&SearchOptions::include));
    connect(m_exclude, &QLineEdit::textEdited, this, editOption(&SearchOptions::exclude));
    connect(m_query, &QLineEdit::returnPressed, &m_search, &CodeSearch::run);
    connect(m_replace, &QLineEdit::textEdited, &m_search, &CodeSearch::setReplacement);
    connect(m_replace, &QLineEdit::returnPressed, this, [this] {
        if (SearchSummary::canReplaceAll(m_search))
            confirmReplaceAll();
    });
    // The query row's border follows the field's focus.
    m_query->installEventFilter(this);
    m_results->toggleFolded = [this](const QString& path) {
        QSet<QString> folded = m_search.folded();
        if (!folded.remove(path))
            folded.insert(path);
        m_search.setFolded(folded);
    };
    m_results->openMatch = [this](const SearchRow& row) {
        openMatch(row.result.path, row.match->line, row.match->range.location, row.match->range.length);
    };
    m_results->replaceMatch = [this](const SearchRow& row) {
        m_search.replace(m_workspace.replaceRuns(), row.result.path, *row.match);
    };
    connect(&m_search, &CodeSearch::changed, this, &SearchPanel::refresh);
    // Tab goes as the panel reads, the results last.
    QWidget* order[] = {m_replaceToggle, m_query,   m_options[0], m_options[1], m_options[2],
                        m_replace,       m_replaceAll, m_include, m_exclude,    m_filters,
                        m_results,       m_results->replaceButton()};
    for (qsizetype index = 1; index < std::ssize(order); ++index)
        setTabOrder(order[index - 1], order[index]);
    setShowsReplace(false);
    setShowsFilters(false);
    refresh();
    QTimer::singleShot(0, m_query, [query = m_query] { query->setFocus(); });
}

QString SearchPanel::summary() const
{
    return SearchSummary::summary(m_search);
}

void SearchPanel::setShowsReplace(bool shows)
{
    m_showsReplace = shows;
    m_replaceToggle->setOn(shows);
    m_replaceToggle->setHelp(shows ? QStringLiteral("Hide replace") : QStringLiteral("Replace"));
    m_replaceRow->setVisible(shows);
    m_results->setOffersReplace(shows);
}

void SearchPanel::setShowsFilters(bool shows)
{
    m_showsFilters = shows;
    for (QLineEdit* filter : {m_include, m_exclude})
        filter->property("ground").value<QWidget*>()->setVisible(shows);
    m_filters->setOn(shows || SearchSummary::filtersActive(m_search));
}

void SearchPanel::confirmReplaceAll()
{
    if (!SearchSummary::canReplaceAll(m_search))
        return;
    if (confirm(SearchSummary::confirmTitle(m_search),
                QStringLiteral("Open files take the change unsaved, and Ctrl+Z undoes it there. Files that aren't "
                               "open are written now, and can't be undone here.")))
        m_search.replaceAll(m_workspace.replaceRuns());
}

void SearchPanel::openMatch(const QString& path, int line, qsizetype location, qsizetype length)
{
    m_workspace.openAt(path, line, {location, length});
}

void SearchPanel::refresh()
{
    const SearchOptions& options = m_search.options();
    // Typing keeps the caret: only a text that differs is set.
    for (const auto& [field, text] :
         {std::pair{m_query, options.query}, std::pair{m_include, options.include},
          std::pair{m_exclude, options.exclude}, std::pair{m_replace, m_search.replacement()}}) {
        if (field->text() != text)
            field->setText(text);
    }
    m_options[0]->setOn(options.matchCase);
    m_options[1]->setOn(options.wholeWord);
    m_options[2]->setOn(options.regex);
    m_replace->setPlaceholderText(options.regex ? QStringLiteral("Replace — $1 for a group")
                                                : QStringLiteral("Replace"));
    m_replaceAll->setEnabled(SearchSummary::canReplaceAll(m_search));
    m_filters->setOn(m_showsFilters || SearchSummary::filtersActive(m_search));
    m_summary->setText(summary());
    restyle();
    m_results->setRows(SearchRow::rows(m_search.results(), m_search.folded()), m_search.folded());
}

void SearchPanel::restyle()
{
    const Look shown = look();
    for (QLineEdit* field : {m_query, m_replace})
        styleSearchField(*field, styled(searchFieldFont).font(), shown.palette);
    for (QLineEdit* field : {m_include, m_exclude})
        styleSearchField(*field, styled(searchSmallFont).font(), shown.palette);
    m_summary->setFont(styled(searchSmallFont).font());
    QPalette colours = m_summary->palette();
    colours.setColor(QPalette::WindowText, m_search.problem() ? themeRed(shown.theme) : shown.palette.dim);
    m_summary->setPalette(colours);
}

void SearchPanel::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), look().palette.bg);
}

bool SearchPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_query && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        m_queryRow->update();
    return KitWidget::eventFilter(watched, event);
}

bool SearchPanel::event(QEvent* event)
{
    const bool handled = KitWidget::event(event);
    if (event->type() == LookScope::changeEventType() || event->type() == QEvent::Polish)
        restyle();
    return handled;
}
