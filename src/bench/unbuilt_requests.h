#pragma once

#include <QObject>
#include <QString>

#include <functional>

class AppState;

// Answers the requests a window's state carries that need parts of the bench
// not built yet (the code section, the task editor): each is said in the
// window's status line and logged, and a code link that would wait for a
// confirmation nobody can give is dropped.
class UnbuiltRequests : public QObject {
    Q_OBJECT

public:
    UnbuiltRequests(AppState& state, std::function<void(const QString&)> note, QObject* parent = nullptr);

private:
    AppState& m_state;
    std::function<void(const QString&)> m_note;
};
