#pragma once

#include "status/service_def.h"
#include "stackview/account_add.h"

#include <QObject>

// The add-service sheet's state: the platforms offered, the filter typed and
// the add under way. Only catalog platforms can be watched; a refusal as a
// duplicate is a failure like any other here.
class AddServiceState : public QObject {
    Q_OBJECT
public:
    AddServiceState(AccountEnvironment environment, QList<ServiceDef> catalog, std::function<void()> onDismiss,
                    QObject* parent = nullptr);

    const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    const AccountAdd& add() const { return m_add; }

    // The offered platforms by name, digits by value and case aside, less
    // those whose name or id does not hold the trimmed, lower-cased query.
    QList<ServiceDef> filtered() const;

    void addPlatform(const ServiceDef& platform);
    // Adds the one platform the filter leaves; nothing while it leaves none
    // or several.
    void addOnlyMatch();

Q_SIGNALS:
    void changed();

private:
    AccountAdd m_add;
    QList<ServiceDef> m_catalog;
    QString m_query;
};
