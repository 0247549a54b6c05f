#pragma once

#include "stack/registry_hit.h"
#include "stackview/account_add.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>

class Defaults;
class HTTPTransport;

// The add-package sheet's state: the registry chosen, the name typed, the
// hits of the last finished search and the add under way. A search starts
// once typing pauses, only for a searchable registry and two characters; a
// change of either cancels the search under way, whose hits stay shown until
// the next search finishes.
class AddPackageState : public QObject {
    Q_OBJECT
public:
    // Where the registries are searched.
    struct Search {
        HTTPTransport* transport = nullptr;
        const Defaults* defaults = nullptr;
    };
    // The status line's states; at most one shows.
    enum class Status { none, noEndpoint, searching, unanswered, nothingFound };

    static constexpr std::chrono::milliseconds typingPause{250};

    AddPackageState(AccountEnvironment environment, Search search, std::function<void()> onDismiss,
                    QObject* parent = nullptr);
    ~AddPackageState() override;

    const QString& registry() const { return m_registry; }
    void setRegistry(const QString& registry);
    const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    QString trimmedQuery() const;
    const QList<RegistryHit>& hits() const { return m_hits; }
    bool searching() const { return m_searching; }
    const AccountAdd& add() const { return m_add; }

    Status status() const;
    QString statusText() const;

    // Adds the trimmed query; nothing when it is empty.
    void addTyped();
    // Adds a name as it stands, under the registry chosen now.
    void addName(const QString& name);

Q_SIGNALS:
    void changed();

private:
    void restartSearch();
    void search();

    Search m_search;
    AccountAdd m_add;
    QString m_registry = QStringLiteral("npm");
    QString m_query;
    QList<RegistryHit> m_hits;
    bool m_searching = false;
    // The last search got no answer from the registry.
    bool m_unanswered = false;
    QTimer m_pause;
    // Owns the search under way; dropping it cancels the request.
    std::unique_ptr<QObject> m_run;
};
