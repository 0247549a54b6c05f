#pragma once

#include "code/search/search_options.h"
#include "ui/kit_widget.h"

#include <QList>

#include <functional>

class QLineEdit;
class SearchToggle;

// The top of the search panel: the chevron that shows the replacement, the
// query with its match-case, whole-word and regex toggles, and the
// replacement with its replace-all button. The query's ground is lit while
// the query has the keyboard. The panel wires what they do.
class SearchFields : public KitWidget {
    Q_OBJECT

public:
    explicit SearchFields(QWidget* parent = nullptr);

    SearchToggle& replaceToggle() const { return *m_replaceToggle; }
    QLineEdit& query() const { return *m_query; }
    // Match case, whole words, regular expression, in that order.
    const QList<SearchToggle*>& options() const { return m_options; }
    QLineEdit& replace() const { return *m_replace; }
    SearchToggle& replaceAll() const { return *m_replaceAll; }
    // An option toggle was pressed: the option to turn over.
    std::function<void(bool SearchOptions::*)> flipOption;
    // The toggles and the replacement's prompt as the options stand.
    void showOptions(const SearchOptions& options);
    void setShowsReplace(bool shows);
    // The fields' fonts and colours for the look in force.
    void restyle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SearchToggle* m_replaceToggle;
    QLineEdit* m_query;
    QList<SearchToggle*> m_options;
    QWidget* m_queryRow;
    QLineEdit* m_replace;
    SearchToggle* m_replaceAll;
    QWidget* m_replaceRow;
};
