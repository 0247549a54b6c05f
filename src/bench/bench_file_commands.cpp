#include "bench/bench_file_commands.h"

#include "account/supabase_auth.h"
#include "app/app_wide.h"
#include "cloud/pull.h"
#include "cloud/whole_bench.h"
#include "platform/atomic_write_batch.h"
#include "platform/background_work.h"
#include "platform/user_file_reader.h"
#include "ui/dialog_folder.h"
#include "ui/outside_text.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QFile>

#include <expected>

using namespace Qt::StringLiterals;

namespace {

const QString jsonFiles = u"JSON files (*.json)"_s;
const QString importFailed = u"Could not import the bench."_s;

std::expected<BenchFile::Document, QString> readDocument(const QString& path)
{
    const auto bytes = UserFileReader::read(path, BenchFile::largestFile);
    if (!bytes)
        return std::unexpected(bytes.error().message());
    auto document = BenchFile::decode(*bytes);
    if (!document)
        return std::unexpected(document.error().message());
    return std::move(*document);
}

} // namespace

BenchFileCommands::BenchFileCommands(ModelContext& context, AppWide& wide, SupabaseAuth& account,
                                     HTTPTransport& transport, QObject* parent)
    : QObject(parent), m_context(context), m_wide(wide), m_account(account), m_transport(transport)
{}

void BenchFileCommands::exportBench(QWidget* window)
{
    QFileDialog dialog(window, u"Export Bench"_s, QString(), jsonFiles);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    DialogFolder::prepare(dialog);
    dialog.selectFile(BenchFile::proposedName(QDate::currentDate()));
    dialog.setDefaultSuffix(u"json"_s);
    dialog.setLabelText(QFileDialog::Accept, u"Export"_s);
    dialog.setToolTip(u"Every project, task, read and hour on this computer, as one file."_s);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    DialogFolder::remember(dialog);
    showWhileWorking(window, u"Exporting the bench\u2026"_s);
    exportTo(dialog.selectedFiles().first(),
             [this, window = QPointer(window)](const Outcome& outcome) { showOutcome(window, outcome); });
}

void BenchFileCommands::importBench(QWidget* window)
{
    QFileDialog dialog(window, u"Import Bench"_s, QString(), jsonFiles);
    dialog.setFileMode(QFileDialog::ExistingFile);
    DialogFolder::prepare(dialog);
    dialog.setLabelText(QFileDialog::Accept, u"Import"_s);
    dialog.setToolTip(u"Projects and tasks this computer does not have come back; for the rest, the newer copy is "
                      u"kept."_s);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    DialogFolder::remember(dialog);
    showWhileWorking(window, u"Importing the bench\u2026"_s);
    importFrom(dialog.selectedFiles().first(),
               [this, window = QPointer(window)](const Outcome& outcome) { showOutcome(window, outcome); });
}

void BenchFileCommands::exportTo(const QString& path, Done done)
{
    runInBackground(
        this,
        [rows = CloudStore::allRows(m_context), path, now = QDateTime::currentDateTimeUtc()] {
            return AtomicWriteBatch::replace(QFile::encodeName(path), BenchFile::encode(rows, now));
        },
        [done = std::move(done)](const std::expected<void, QString>& written) {
            done(written ? Outcome{} : Outcome{u"Could not export the bench."_s, written.error()});
        },
        PoolPriority::userInitiated);
}

void BenchFileCommands::importFrom(const QString& path, Done done)
{
    accountRecords([this, path, done = std::move(done)](std::expected<BenchFile::AccountRecords, QString> account) {
        if (!account)
            return done({importFailed, account.error()});
        runInBackground(
            this, [path] { return readDocument(path); },
            [this, account = *account, done](const std::expected<BenchFile::Document, QString>& document) {
                finishImport(document, account, done);
            },
            PoolPriority::userInitiated);
    });
}

void BenchFileCommands::accountRecords(Records done)
{
    if (m_account.phase().kind != SupabaseAuth::Phase::Kind::signedIn) {
        // A bench that synced before held all its account had at its last
        // round, so what it lacks is taken as another account's; a bench of
        // no account keeps the file's ids for whichever account it joins.
        const bool ofAnAccount = m_wide.cloudMarks().user.has_value();
        return done(BenchFile::AccountRecords{.deleted = {},
                                              .held = ofAnAccount ? std::optional(QSet<QUuid>{}) : std::nullopt});
    }
    m_account.bearerToken(this, [this, done = std::move(done)](std::expected<QString, SupabaseError> token) {
        if (!token)
            return done(std::unexpected(m_account.explain(token.error())));
        const auto holdsNothing = [](const QString&, const QList<QUuid>&) { return QHash<QUuid, qint64>{}; };
        CloudStore::pull(CloudStore::Handle{.auth = &m_account, .transport = &m_transport}, CloudStore::Marks{},
                         holdsNothing, *token, this,
                         [this, done](std::expected<CloudStore::Pulled, CloudStore::SyncError> pulled) {
                             if (!pulled) {
                                 const SupabaseError* backend = pulled.error().backend();
                                 return done(std::unexpected(backend ? m_account.explain(*backend)
                                                                     : pulled.error().errorDescription()));
                             }
                             done(BenchFile::AccountRecords::of(pulled->batch));
                         });
    });
}

void BenchFileCommands::finishImport(const std::expected<BenchFile::Document, QString>& document,
                                     const BenchFile::AccountRecords& account, const Done& done)
{
    if (!document)
        return done({importFailed, document.error()});
    const auto brought = BenchFile::bringIn(*document, m_context, account, QDateTime::currentDateTimeUtc());
    if (!brought)
        return done({importFailed, brought.error().message()});
    // Every local row goes up again with the next push, and a signed-in
    // bench syncs at once.
    CloudStore::Marks marks = m_wide.cloudMarks();
    marks.pushedFrom = std::nullopt;
    m_wide.setCloudMarks(marks);
    if (m_account.phase().kind == SupabaseAuth::Phase::Kind::signedIn)
        m_wide.askForSync();
    if (*brought == 0)
        return done(
            {u"Nothing to bring in."_s, u"Everything in the file is already here, or here in a newer version."_s});
    done({u"Brought %1 %2."_s.arg(*brought).arg(*brought == 1 ? u"row"_s : u"rows"_s), QString()});
}

void BenchFileCommands::showWhileWorking(QWidget* window, const QString& label)
{
    // Busy rather than counting: the work is one step that cannot be measured.
    m_progress = new QProgressDialog(label, QString(), 0, 0, window);
    m_progress->setWindowModality(Qt::WindowModal);
    m_progress->setMinimumDuration(0);
    m_progress->setAttribute(Qt::WA_DeleteOnClose);
    m_progress->show();
}

void BenchFileCommands::showOutcome(QWidget* window, const Outcome& outcome)
{
    if (m_progress)
        m_progress->close();
    if (outcome.message.isEmpty())
        return;
    QMessageBox alert(window);
    alert.setText(outcome.message);
    alert.setInformativeText(outcome.detail);
    // Outcomes name files and quote the reasons the system gave.
    OutsideText::plain(alert);
    alert.exec();
}

#include "moc_bench_file_commands.cpp"
