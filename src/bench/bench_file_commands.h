#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class ModelContext;
class QProgressDialog;
class QWidget;

// The File menu's bench file commands: a file dialog, a progress dialog while
// the file is written, and an alert when it could not be. The store is read
// on the interface thread; the bytes are made and written on the pool.
class BenchFileCommands : public QObject {
    Q_OBJECT

public:
    explicit BenchFileCommands(ModelContext& context, QObject* parent = nullptr);

    void exportBench(QWidget* window);

    // What a finished command says: the alert's message and its informative
    // text; no message when there is nothing to say.
    struct Outcome {
        QString message;
        QString detail;
        friend bool operator==(const Outcome&, const Outcome&) = default;
    };
    using Done = std::function<void(const Outcome&)>;

    // The work behind the dialog. `done` is called once, on this thread.
    void exportTo(const QString& path, Done done);

private:
    void showWhileWorking(QWidget* window, const QString& label);
    void showOutcome(QWidget* window, const Outcome& outcome);

    ModelContext& m_context;
    QPointer<QProgressDialog> m_progress;
};
