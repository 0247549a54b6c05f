/*
 * Joins the search fields, the filter fields and the results list to one CodeSearch, which holds
 * the search's state. Edits and clicks change that search through a copy of its options or a
 * setter, and its changed signal runs refresh(), which writes the state back into the widgets and
 * rebuilds the rows. Matches are opened and replaced through the workspace. Whether the
 * replacement and filter rows show is the panel's own state, kept apart from the search.
 */
#include "editor/search/search_panel.h"

#include "code/search/code_search.h"
#include "code/search/search_row.h"
#include "code/search/search_summary.h"
#include "code/workspace/code_workspace.h"
#include "editor/search/search_field_ground.h"
#include "editor/search/search_fields.h"
#include "editor/search/search_results_list.h"
#include "editor/search/search_toggle.h"
#include "editor/search/style_search_field.h"
#include "ui/font_faces.h"
#include "ui/hairline.h"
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

SearchPanel::SearchPanel(CodeWorkspace& workspace, CodeSearch& search, QWidget* parent)
    : KitWidget(parent), m_workspace(workspace), m_search(search),
      m_fields(new SearchFields),
      m_include(searchField(QStringLiteral("files to include — src, *.ts"))),
      m_exclude(searchField(QStringLiteral("files to exclude — tests, *.min.js"))), m_summary(new QLabel),
      m_filters(new SearchToggle(SearchToggle::Kind::accent, QStringLiteral("…"),
                                 GSFontStyles::monoStyle(11, GSFont::TextStyle::caption, 0.06), {24, 18})),
      m_scroll(new QuietScroll), m_results(new SearchResultsList)
{
    // exec() waits for the answer. Only the Replace All button counts as yes; Cancel, Escape and
    // closing the box give false.
    confirm = [this](const QString& title, const QString& message) {
        QMessageBox question(QMessageBox::Question, title, title, QMessageBox::Cancel, this);
        question.setInformativeText(message);
        QPushButton* replace = question.addButton(QStringLiteral("Replace All"), QMessageBox::AcceptRole);
        question.exec();
        return question.clickedButton() == replace;
    };

    m_fields->flipOption = [this](bool SearchOptions::*option) {
        // setOptions() takes the whole set, so one member is changed in a copy and the others go
        // back as they were.
        SearchOptions options = m_search.options();
        options.*option = !(options.*option);
        m_search.setOptions(options);
    };

    auto* header = new QVBoxLayout;
    header->setContentsMargins(16, 12, 16, 12);
    header->setSpacing(8);
    header->addWidget(m_fields);
    for (QLineEdit* filter : {m_include, m_exclude}) {
        auto* ground = new SearchFieldGround({10, 6, 10, 6}, SearchFieldGround::Border::none);
        ground->row().addWidget(filter);
        header->addWidget(ground);
        // The field remembers its ground so that setShowsFilters() can hide both together. It is
        // stored as QWidget*, the type it is read back as.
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

    QLineEdit* query = &m_fields->query();
    QLineEdit* replace = &m_fields->replace();
    m_fields->replaceToggle().clicked = [this] { setShowsReplace(!m_showsReplace); };
    m_filters->clicked = [this] { setShowsFilters(!m_showsFilters); };
    m_fields->replaceAll().clicked = [this] { confirmReplaceAll(); };
    // Makes a slot that writes the typed text into one member of the options, so that three fields
    // share one body.
    const auto editOption = [this](QString SearchOptions::*field) {
        return [this, field](const QString& text) {
            SearchOptions options = m_search.options();
            options.*field = text;
            m_search.setOptions(options);
        };
    };
    // textEdited fires for typing but not for setText(), so refresh() can write to these fields
    // without starting another round of setOptions().
    connect(query, &QLineEdit::textEdited, this, editOption(&SearchOptions::query));
    connect(m_include, &QLineEdit::textEdited, this, editOption(&SearchOptions::include));
    connect(m_exclude, &QLineEdit::textEdited, this, editOption(&SearchOptions::exclude));
    connect(query, &QLineEdit::returnPressed, &m_search, &CodeSearch::run);
    connect(replace, &QLineEdit::textEdited, &m_search, &CodeSearch::setReplacement);
    connect(replace, &QLineEdit::returnPressed, this, [this] {
        if (SearchSummary::canReplaceAll(m_search))
            confirmReplaceAll();
    });
    m_results->toggleFolded = [this](const QString& path) {
        QSet<QString> folded = m_search.folded();
        // remove() answers false when the path was not folded, so one call both tests and unfolds:
        // from {a}, a click on a gives {} and a click on b gives {a, b}.
        if (!folded.remove(path))
            folded.insert(path);
        m_search.setFolded(folded);
    };
    // row.match is read without a test, so this may be called for match rows only.
    m_results->openMatch = [this](const SearchRow& row) {
        openMatch(row.result.path, row.match->line, row.match->range.location, row.match->range.length);
    };
    m_results->replaceMatch = [this](const SearchRow& row) {
        m_search.replace(m_workspace.replaceRuns(), row.result.path, *row.match);
    };
    connect(&m_search, &CodeSearch::changed, this, &SearchPanel::refresh);
    // Tab goes as the panel reads, the results last.
    const QList<SearchToggle*>& options = m_fields->options();
    // setTabOrder() links two widgets at a time, so the twelve here make eleven calls, front to
    // back. It needs them in one window, hence its place after the layouts have taken them in.
    QWidget* order[] = {&m_fields->replaceToggle(), query,     options[0], options[1], options[2],
                        replace,                    &m_fields->replaceAll(), m_include, m_exclude, m_filters,
                        m_results,                  m_results->replaceButton()};
    for (qsizetype index = 1; index < std::ssize(order); ++index)
        setTabOrder(order[index - 1], order[index]);
    // The members already start false; these calls bring the widgets into line with them.
    setShowsReplace(false);
    setShowsFilters(false);
    refresh();
    // Runs once the event loop is back, and not at all if the field is gone by then.
    QTimer::singleShot(0, query, [query] { query->setFocus(); });
}

QLineEdit& SearchPanel::queryField()
{
    return m_fields->query();
}

QLineEdit& SearchPanel::replaceField()
{
    return m_fields->replace();
}

QString SearchPanel::summary() const
{
    return SearchSummary::summary(m_search);
}

void SearchPanel::setShowsReplace(bool shows)
{
    m_showsReplace = shows;
    m_fields->setShowsReplace(shows);
    m_results->setOffersReplace(shows);
}

void SearchPanel::setShowsFilters(bool shows)
{
    m_showsFilters = shows;
    for (QLineEdit* filter : {m_include, m_exclude})
        filter->property("ground").value<QWidget*>()->setVisible(shows);
    // The toggle stays lit with the rows hidden as long as a filter is active, so narrowed results
    // don't go unexplained. refresh() repeats this, as typing can change the second half.
    m_filters->setOn(shows || SearchSummary::filtersActive(m_search));
}

void SearchPanel::confirmReplaceAll()
{
    // Outside callers reach this too, so the check doesn't rest on the button being disabled.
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
         {std::pair{&m_fields->query(), options.query}, std::pair{m_include, options.include},
          std::pair{m_exclude, options.exclude}, std::pair{&m_fields->replace(), m_search.replacement()}}) {
        if (field->text() != text)
            field->setText(text);
    }
    m_fields->showOptions(options);
    m_fields->replaceAll().setEnabled(SearchSummary::canReplaceAll(m_search));
    m_filters->setOn(m_showsFilters || SearchSummary::filtersActive(m_search));
    m_summary->setText(summary());
    // The summary's colour depends on whether the search has a problem, so it is set anew along
    // with the text.
    restyle();
    // The list gets the same folded set the rows were built from, so its chevrons agree with them.
    m_results->setRows(SearchRow::rows(m_search.results(), m_search.folded()), m_search.folded());
}

void SearchPanel::restyle()
{
    const Look shown = look();
    m_fields->restyle();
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

bool SearchPanel::event(QEvent* event)
{
    // The base class sees the event first. Polish comes before the first showing and gives the
    // fields their first look; a look change can come at any time later.
    const bool handled = KitWidget::event(event);
    if (event->type() == LookScope::changeEventType() || event->type() == QEvent::Polish)
        restyle();
    return handled;
}

#include "moc_search_panel.cpp"
