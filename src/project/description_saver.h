#pragma once

#include "platform/debounce.h"

#include <QObject>
#include <QUuid>

#include <chrono>
#include <optional>

class ModelContext;

// The project page's description edits, written to the store in coalesced
// saves rather than one per keystroke: the text typed is held here and goes
// into the project, with one save, half a second after the last key (a second
// after the first key held, however the typing goes on), and at once whenever
// flush() is called (leaving the page, losing the focus, quit).
// A project that has gone by then is left alone.
class DescriptionSaver : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds quietPeriod{500};

    DescriptionSaver(ModelContext& context, QUuid projectID, QObject* parent = nullptr);
    ~DescriptionSaver() override;

    // The text now in the editor.
    void edit(const QString& text);
    // The text waiting to be written; none when nothing waits.
    std::optional<QString> pending() const { return m_pending; }
    // Writes and saves what waits, now.
    void flush();

private:
    ModelContext& m_context;
    QUuid m_projectID;
    std::optional<QString> m_pending;
    Debounce m_wait{*this};
};
