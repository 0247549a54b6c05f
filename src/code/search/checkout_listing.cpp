#include "code/search/checkout_listing.h"

#include "git/code_file.h"
#include "git/git_command.h"

#include <QList>
#include <QStringView>

#include <chrono>

using namespace std::chrono_literals;

std::optional<QStringList> CheckoutListing::files(const QString& root, std::optional<quint64> look,
                                                  std::stop_token stop)
{
    {
        std::lock_guard guard(m_lock);
        if (look && m_last && m_last->root == root && m_last->look == *look)
            return m_last->paths;
    }
    // "--deduplicate" lists a file in conflict once, not once per stage.
    const auto output = GitCommand::run({.arguments = {QStringLiteral("ls-files"), QStringLiteral("-z"),
                                                       QStringLiteral("--cached"), QStringLiteral("--others"),
                                                       QStringLiteral("--exclude-standard"),
                                                       QStringLiteral("--deduplicate")},
                                         .folder = root,
                                         .limit = 60s,
                                         .stop = std::move(stop)});
    if (!output || output->status != 0)
        return std::nullopt;
    QList<CodeFile> entries;
    for (const QStringView path : QStringView(output->stdout).split(u'\0', Qt::SkipEmptyParts)) {
        // An untracked folder holding a repository of its own is listed as
        // the folder, with a slash.
        if (!path.endsWith(u'/'))
            entries.append({.path = path.toString()});
    }
    {
        std::lock_guard guard(m_lock);
        m_order.sort(entries);
    }
    QStringList paths;
    paths.reserve(entries.size());
    for (CodeFile& entry : entries)
        paths.append(std::move(entry.path));
    if (look) {
        std::lock_guard guard(m_lock);
        m_last = Listed{root, *look, paths};
    }
    return paths;
}
