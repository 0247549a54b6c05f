#pragma once

#include "cloud/bench_file.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>

#include <expected>
#include <functional>

class AppWide;
class HTTPTransport;
class ModelContext;
class QProgressDialog;
class QWidget;
class SupabaseAuth;

// The File menu's Export Bench… and Import Bench…: a file dialog, a progress
// dialog while the file is written or read, and an alert that says how it
// went. The store is read and changed on the interface thread; the bytes are
// made, written, read and checked on the pool. While signed in, an import
// first reads which records the account holds and which it deleted: those
// deleted come back under new ids, and so do those of another account's
// bench, which this account could never take. Afterwards every local row is
// pushed again at once.
class BenchFileCommands : public QObject {
    Q_OBJECT

public:
    BenchFileCommands(ModelContext& context, AppWide& wide, SupabaseAuth& account, HTTPTransport& transport,
                      QObject* parent = nullptr);

    void exportBench(QWidget* window);
    void importBench(QWidget* window);

    // What a finished command says: the alert's message and its informative
    // text; no message when there is nothing to say.
    struct Outcome {
        QString message;
        QString detail;
        friend bool operator==(const Outcome&, const Outcome&) = default;
    };
    using Done = std::function<void(const Outcome&)>;

    // The work behind the dialogs. `done` is called once, on this thread.
    void exportTo(const QString& path, Done done);
    void importFrom(const QString& path, Done done);

private:
    using Records = std::function<void(std::expected<BenchFile::AccountRecords, QString>)>;
    void accountRecords(Records done);
    void finishImport(const std::expected<BenchFile::Document, QString>& document,
                      const BenchFile::AccountRecords& account, const Done& done);
    void showWhileWorking(QWidget* window, const QString& label);
    void showOutcome(QWidget* window, const Outcome& outcome);

    ModelContext& m_context;
    AppWide& m_wide;
    SupabaseAuth& m_account;
    HTTPTransport& m_transport;
    QPointer<QProgressDialog> m_progress;
};
