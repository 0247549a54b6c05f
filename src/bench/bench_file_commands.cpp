#include "bench/bench_file_commands.h"

#include "cloud/bench_file.h"
#include "cloud/whole_bench.h"
#include "platform/background_work.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSaveFile>

#include <expected>

using namespace Qt::StringLiterals;

namespace {

const QString jsonFiles = u"JSON files (*.json)"_s;

// Writes the whole file or nothing: an earlier file at `path` stays as it was
// when the write fails.
std::expected<void, QString> writeWhole(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return std::unexpected(file.errorString());
    return {};
}

} // namespace

BenchFileCommands::BenchFileCommands(ModelContext& context, QObject* parent) : QObject(parent), m_context(context) {}

void BenchFileCommands::exportBench(QWidget* window)
{
    QFileDialog dialog(window, u"Export Bench"_s, QDir::home().filePath(BenchFile::proposedName(QDate::currentDate())),
                       jsonFiles);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(u"json"_s);
    dialog.setLabelText(QFileDialog::Accept, u"Export"_s);
    dialog.setToolTip(u"Every project, task, read and hour on this computer, as one file."_s);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    showWhileWorking(window, u"Exporting the bench\u2026"_s);
    exportTo(dialog.selectedFiles().first(),
             [this, window = QPointer(window)](const Outcome& outcome) { showOutcome(window, outcome); });
}

void BenchFileCommands::exportTo(const QString& path, Done done)
{
    runInBackground(
        this,
        [rows = CloudStore::allRows(m_context), path, now = QDateTime::currentDateTimeUtc()] {
            return writeWhole(path, BenchFile::encode(rows, now));
        },
        [done = std::move(done)](const std::expected<void, QString>& written) {
            done(written ? Outcome{} : Outcome{u"Could not export the bench."_s, written.error()});
        },
        PoolPriority::userInitiated);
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
    alert.setIcon(QMessageBox::Warning);
    alert.setText(outcome.message);
    alert.setInformativeText(outcome.detail);
    alert.exec();
}
