#pragma once

#include <QByteArray>
#include <QString>

#include <unicode/uversion.h>

#include <memory>

U_NAMESPACE_BEGIN
class Collator;
U_NAMESPACE_END

// The order a file manager lists names in: letter case ignored, runs of digits
// compared by their value ("Project 2" before "Project 10"), in the collation of
// the user's locale.
class NameOrder {
public:
    NameOrder();
    ~NameOrder();
    NameOrder(const NameOrder&) = delete;
    NameOrder& operator=(const NameOrder&) = delete;

    // Whether a comes before b.
    bool operator()(const QString& a, const QString& b) const;
    // The name as bytes that compare, byte by byte, as the names do: to sort
    // many names, each is made into a key once rather than at every
    // comparison.
    QByteArray key(const QString& name) const;

private:
    std::unique_ptr<icu::Collator> m_collator; // null when ICU has none to give
};
