#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

// A repository linked to the code section: the main checkout of a git
// repository, named after its folder. On this platform the bookmark that
// keeps reaching the folder is the folder's path itself, kept in the stored
// form the other clients read.
struct CodeRepoLink {
    QUuid id;
    QString name;
    QString path;
    QByteArray bookmark;

    friend bool operator==(const CodeRepoLink&, const CodeRepoLink&) = default;

    // The stored form under "codeRepos": a JSON array of objects with "id"
    // (upper-case UUID text), "name", "path" and "bookmark" (Base64).
    static QByteArray encodeList(const QList<CodeRepoLink>& links);
    // The links of a stored list, sorted by name. An element that cannot be
    // read is left out on its own and logged; data that is no JSON array
    // gives no links.
    static QList<CodeRepoLink> decodeList(const QByteArray& data);
};
