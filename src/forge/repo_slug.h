#pragma once

#include <QHashFunctions>
#include <QString>

#include <optional>

// One repository of a forge, by its owner and name, compared exactly: two
// slugs that differ only in case are two repositories.
struct RepoSlug {
    QString owner;
    QString name;

    // "owner/name": exactly two non-empty pieces between slashes, each kept as
    // written; "a//b", "/a/b" and "a/b/" all give a and b.
    static std::optional<RepoSlug> parse(QStringView text);

    QString text() const { return owner + u'/' + name; }

    friend bool operator==(const RepoSlug&, const RepoSlug&) = default;
};

inline size_t qHash(const RepoSlug& slug, size_t seed = 0)
{
    return qHashMulti(seed, slug.owner, slug.name);
}
