#pragma once

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>
#include <variant>

class WireReader;

// One changed file of a pull or merge request, as every forge lists it.
struct ChangedFile {
    // The file's read key: the new blob's object id on GitHub, a digest of
    // the diff on GitLab.
    QString sha;
    QString filename;
    // The forge's word for the kind of change, as it sent it.
    QString status;
    qint64 additions = 0;
    qint64 deletions = 0;
    qint64 changes = 0;
    std::optional<QString> patch;
    std::optional<QUrl> blobURL;

    // How the file's difference can be shown.
    struct Patch {
        QString text;
        friend bool operator==(const Patch&, const Patch&) = default;
    };
    // Lines changed, but the forge left the diff text out.
    struct TooLarge {
        qint64 additions = 0;
        qint64 deletions = 0;
        friend bool operator==(const TooLarge&, const TooLarge&) = default;
    };
    struct NoTextualDiff {
        friend bool operator==(const NoTextualDiff&, const NoTextualDiff&) = default;
    };
    using Availability = std::variant<Patch, TooLarge, NoTextualDiff>;

    // The row's identity: the read key and the path, without separator.
    QString id() const { return sha + filename; }
    // A non-empty patch, else the counts when any is above 0, else nothing.
    Availability availability() const;

    // From one object of GitHub's files reply ("blob_url" for `blobURL`).
    static ChangedFile read(WireReader& reader, const QJsonObject& object);

    friend bool operator==(const ChangedFile&, const ChangedFile&) = default;
};
