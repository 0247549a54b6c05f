#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

class ModelContext;

// Brings the finished runs of Tavrin Time's data.json across as the bench's own
// time entries, under the bench's project of the same name. Nothing is written
// unless the whole file reads, and all that is brought is saved at once.
namespace TavrinImport {

struct Counts {
    // Entries created and kept.
    int entries = 0;
    // The file's project names that matched no project here, each once, in the
    // order entries first named them.
    QStringList skipped;
    // Entries of the file whose id an entry here already had.
    int already = 0;

    friend bool operator==(const Counts&, const Counts&) = default;
};

class Error {
public:
    explicit Error(QString description) : m_description(std::move(description)) {}
    const QString& description() const { return m_description; }

private:
    QString m_description;
};

// Fails, having changed nothing, when the bytes are not the file, a fetch
// fails or the save fails.
std::expected<Counts, Error> run(const QByteArray& bytes, ModelContext& context,
                                 const QDateTime& now = QDateTime::currentDateTimeUtc());

// "Brought 3 entries · 1 already here · skipped Alpha, Beta."
QString summary(const Counts& counts);

// The key names are matched under: lower case, letters and digits only.
QString normalizedName(const QString& name);

// Imports the file at the path: the summary to show, or the line that says
// why it could not be brought.
std::expected<QString, QString> importFile(const QString& path, ModelContext& context);

} // namespace TavrinImport
