#pragma once

#include "stack/service_snapshot.h"
#include "stackview/account_environment.h"
#include "status/service_def.h"
#include "status/service_indicator.h"
#include "status/service_state.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QUuid>

#include <optional>

class Calendar;
class ModelContext;
class ServiceWatch;

// What the services screen shows and the one write it makes, without a
// widget: the watched platforms from the account's cached rows, their health
// from the service watch, which overlay is open, and the order of the cards.
//
// A drag shows the new order at once but writes it only on the drop, as one
// change of order; while it is written no other drag starts, and a write
// that fails puts the stored order back and keeps its message until the next
// drop, so the screen can say it where the cards are.
class TavrinServicesState : public QObject {
    Q_OBJECT
public:
    enum class Content { signedOut, noneOnProject, grid, empty };
    enum class Overlay { none, platform, adding };

    // With `projects` set, the screen narrows itself to the platforms attached
    // to one of those project keys, and its cards cannot be dragged.
    TavrinServicesState(ModelContext& caches, ServiceWatch& watch, AccountEnvironment environment,
                        std::optional<QSet<QString>> projects = std::nullopt, QObject* parent = nullptr);

    const std::optional<QSet<QString>>& projects() const { return m_projects; }
    ServiceWatch& watch() const { return m_watch; }
    const AccountEnvironment& environment() const { return m_environment; }

    // The platforms shown, in their place on the screen: by stored place,
    // then by name; during a drag or its write, in the order it makes.
    QList<ServiceSnapshot> shown() const;
    // The catalog's platforms nobody watches yet, in catalog order.
    QList<ServiceDef> unwatched() const;
    // The worst level among the shown platforms' states; unknown when none of
    // them has one.
    ServiceIndicator worst() const;
    // The header's words: "Nothing watched", or the worst level's label.
    QString title() const;
    // "checked today" and the like, once a check has finished.
    std::optional<QString> checkedText(const QDateTime& now, const Calendar& calendar) const;
    // The latest state of a platform, when a check has read it.
    std::optional<ServiceState> stateOf(const ServiceSnapshot& snapshot) const;
    Content content() const;

    Overlay overlay() const;
    // The platform whose overlay shows, while it is still watched.
    std::optional<ServiceSnapshot> opened() const;
    void open(const QUuid& id);
    void closeOpened();
    bool adding() const { return m_adding; }
    void setAdding(bool adding);

    // Whether a card can be dragged now: never on a narrowed screen, nor
    // while an order is being written.
    bool canDrag() const { return !m_projects && !m_writing; }
    const std::optional<ServiceSnapshot>& dragging() const { return m_dragging; }
    void startDrag(const ServiceSnapshot& snapshot);
    // The dragged card passes over `target`: the order it would make shows.
    void dragEntered(const ServiceSnapshot& target);
    // The drop writes the shown order once, when it differs from the stored one.
    void drop();
    // A drag that ends elsewhere changes nothing.
    void cancelDrag();
    bool isWriting() const { return m_writing; }
    const std::optional<QString>& failure() const { return m_failure; }

    // `ordered` with `dragged` moved to where `target` stands: after it when
    // moved down, before it when moved up; none when either is missing or
    // they are the same platform.
    static std::optional<QList<ServiceSnapshot>> moved(const QList<ServiceSnapshot>& ordered,
                                                       const ServiceSnapshot& dragged, const ServiceSnapshot& target);

Q_SIGNALS:
    void changed();

private:
    QList<ServiceSnapshot> stored() const;
    void cachesChanged();

    ModelContext& m_caches;
    ServiceWatch& m_watch;
    AccountEnvironment m_environment;
    std::optional<QSet<QString>> m_projects;
    std::optional<QUuid> m_openedID;
    bool m_adding = false;
    std::optional<ServiceSnapshot> m_dragging;
    // The stored order when the drag began, which every pass over a card
    // moves from.
    QList<ServiceSnapshot> m_dragBase;
    // The order shown while a drag or its write is under way, and after a
    // write until the refreshed rows arrive.
    std::optional<QList<ServiceSnapshot>> m_pending;
    bool m_writing = false;
    std::optional<QString> m_failure;
};
