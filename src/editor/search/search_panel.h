#pragma once

#include "ui/kit_widget.h"

#include <functional>

class CodeSearch;
class CodeWorkspace;
class QLabel;
class QLineEdit;
class QuietScroll;
class SearchFields;
class SearchResultsList;
class SearchToggle;

// The search-and-replace panel of the code sidebar: it edits the search's
// options and replacement, shows one line on the search's state, lists the
// results, and replaces one match or, after asking, all of them.
class SearchPanel : public KitWidget {
    Q_OBJECT

public:
    SearchPanel(CodeWorkspace& workspace, CodeSearch& search, QWidget* parent = nullptr);

    // Asks before replacing everything: the title and message; true goes
    // ahead. A platform question unless replaced.
    std::function<bool(const QString& title, const QString& message)> confirm;

    QLineEdit& queryField();
    QLineEdit& replaceField();
    SearchResultsList& results() { return *m_results; }
    QString summary() const;
    void setShowsReplace(bool shows);
    void setShowsFilters(bool shows);
    // Asks, then replaces every match of the listed files.
    void confirmReplaceAll();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void restyle();
    void openMatch(const QString& path, int line, qsizetype location, qsizetype length);

    CodeWorkspace& m_workspace;
    CodeSearch& m_search;
    bool m_showsReplace = false;
    bool m_showsFilters = false;
    SearchFields* m_fields;
    QLineEdit* m_include;
    QLineEdit* m_exclude;
    QLabel* m_summary;
    SearchToggle* m_filters;
    QuietScroll* m_scroll;
    SearchResultsList* m_results;
};
