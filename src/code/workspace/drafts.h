#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

// The unsaved text of open files, kept on disk so that it survives a quit or a
// crash: one small JSON file per file, in a folder per checkout under `root`.
// The root and the checkout folders are private (0700), the files 0600.
// Failures in the background are only logged: the text stays in its window
// and the draft before stays on disk. A draft file that does not decode is
// never deleted or written over: it is renamed aside and the log says so.
class Drafts {
public:
    struct Draft {
        // Relative to the checkout folder.
        QString path;
        // The file's text the edits started from; absent when it had none.
        std::optional<QString> disk;
        QString text;
        QDateTime savedAt;

        friend bool operator==(const Draft&, const Draft&) = default;
    };

    // The app keeps its drafts in "drafts" in its data folder.
    explicit Drafts(QString root);

    // The first 10 bytes of the SHA-256 of `text`'s UTF-8, as 20 hex digits.
    static QString fileName(const QString& text);
    // Compact JSON: "path", "disk" (left out when absent), "text", "savedAt"
    // (seconds since 2001-01-01 UTC).
    static QByteArray encode(const Draft& draft);
    // Nothing unless "path", "text" and "savedAt" are there with their types.
    static std::optional<Draft> decode(const QByteArray& data);

    // The checkout's folder of drafts, made when missing.
    QString folder(const QString& checkout) const;
    // A draft that cannot be written whole leaves the one before it as it was.
    std::expected<void, QString> save(const Draft& draft, const QString& checkout) const;
    void remove(const QString& path, const QString& checkout) const;
    std::optional<Draft> load(const QString& path, const QString& checkout) const;
    // The paths of every draft of the checkout, in no promised order.
    QStringList loadAll(const QString& checkout) const;

    // As save and remove, on the drafts' thread of their own, one after
    // another in the order asked: a large file's draft takes long to encode
    // and write, and typing goes on meanwhile.
    void saveLater(Draft draft, const QString& checkout) const;
    void removeLater(const QString& path, const QString& checkout) const;
    // Returns once every write asked for so far is on disk.
    static void finishWrites();

private:
    QString file(const QString& path, const QString& checkout) const;
    // Renames a draft file that does not decode out of the way of `file`.
    static void setAsideUndecodable(const QString& file);

    QString m_root;
};
