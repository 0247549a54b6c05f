#pragma once

#include "stackview/account_environment.h"

#include <QObject>
#include <QString>

#include <optional>

// A request from the briefing view for the briefings of a jump, at most one
// at a time: under way, then the stack read again on success or the reason
// it failed.
class BriefingAsk : public QObject {
    Q_OBJECT
public:
    explicit BriefingAsk(AccountEnvironment environment, QObject* parent = nullptr);

    bool asking() const { return m_asking; }
    // Why the last request failed; cleared by the next.
    const std::optional<QString>& refusal() const { return m_refusal; }

    void ask(const QString& registry, const QString& packageName, const QString& from, const QString& to);

Q_SIGNALS:
    void changed();

private:
    AccountEnvironment m_environment;
    bool m_asking = false;
    std::optional<QString> m_refusal;
};
