#pragma once

#include "gate/gate_subject.h"
#include "model/cached_commit.h"
#include "ui/kit_widget.h"

#include <QList>

#include <functional>

class KitButton;
class QLabel;

// What the gate shows of a change when the forge cannot be read for want of
// a sign-in: why, what signing in adds, the way to the page that signs in,
// and meanwhile what the bench keeps of the change (its description and
// commits), so the reader is not left with nothing.
class GateSignInNotice : public KitWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> openConnections;
        std::function<void()> tryAgain;
    };

    GateSignInNotice(const GateSubject& subject, const QString& failure, const QList<CachedCommit>& commits,
                     Actions actions, QWidget* parent = nullptr);

    KitButton* connectionsButton() const { return m_connections; }
    KitButton* tryAgainButton() const { return m_tryAgain; }
    // What signing in adds, as shown.
    QString explanation() const { return m_explanation; }

protected:
    bool event(QEvent* event) override;

private:
    void showBody();

    QString m_body;
    QString m_explanation;
    QWidget* m_column = nullptr;
    QLabel* m_bodyLabel = nullptr;
    KitButton* m_connections = nullptr;
    KitButton* m_tryAgain = nullptr;
};
