#pragma once

#include <QObject>
#include <QString>

#include <optional>

// A bench window's search bar: the text searched for and the requests for the
// keyboard focus.
class BenchQuery : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // None while no search is open; empty text for an open, empty search.
    std::optional<QString> benchQuery() const { return m_benchQuery; }
    void setBenchQuery(std::optional<QString> query);
    // Every increase asks the search field to take the keyboard focus.
    qint64 benchSearchFocus() const { return m_benchSearchFocus; }

    // Opens the search bar, or gives it the focus again.
    void openSearch();

Q_SIGNALS:
    void benchQueryChanged();
    void benchSearchFocusChanged();

private:
    std::optional<QString> m_benchQuery;
    qint64 m_benchSearchFocus = 0;
};
