#pragma once

#include <QString>
#include <QUrl>
#include <QUuid>

#include <expected>
#include <optional>

// A link of the app's own scheme: "tavrin://project/<UUID>",
// "tavrin://task/<UUID>" or "tavrin://code/<owner>/<name>?branch=<branch>".
// Links arrive from any web page or program, so parsing trusts no part of one:
// a link only ever names something; what it names is shown, never started.
class TavrinLink {
public:
    enum class Kind { project, task, code };

    static constexpr auto scheme = "tavrin";

    static TavrinLink project(const QUuid& id) { return TavrinLink(Kind::project, id); }
    static TavrinLink task(const QUuid& id) { return TavrinLink(Kind::task, id); }
    static TavrinLink code(QString remotePath, std::optional<QString> branch = std::nullopt)
    {
        return TavrinLink(Kind::code, {}, std::move(remotePath), std::move(branch));
    }

    // The link a URL stands for, or why it is not one of ours: a sentence for
    // the log.
    static std::expected<TavrinLink, QString> parse(const QUrl& url);

    QUrl url() const;

    Kind kind() const { return m_kind; }
    // The project's or task's id; null for a code link.
    QUuid id() const { return m_id; }
    // owner/name; empty unless a code link.
    QString remotePath() const { return m_remotePath; }
    std::optional<QString> branch() const { return m_branch; }

    friend bool operator==(const TavrinLink&, const TavrinLink&) = default;

private:
    // A link that names no branch starts without one: g++ 12 takes an empty
    // optional moved into the member for one it may read uninitialised.
    TavrinLink(Kind kind, QUuid id) : m_kind(kind), m_id(id) {}
    TavrinLink(Kind kind, QUuid id, QString remotePath, std::optional<QString> branch)
        : m_kind(kind), m_id(id), m_remotePath(std::move(remotePath)), m_branch(std::move(branch))
    {}

    Kind m_kind;
    QUuid m_id;
    QString m_remotePath;
    std::optional<QString> m_branch;
};
