#include "forge/merge_message.h"

#include <QStringList>

QString MergeMessage::trailer() const
{
    QStringList lines{
        QStringLiteral("Read-By: ") + read.reader + QStringLiteral(" via Tavrin"),
        QStringLiteral("Read-At: ") + read.oid,
        QStringLiteral("Read-Files: %1/%2").arg(read.read).arg(read.total),
    };
    if (read.carried > 0)
        lines.append(QStringLiteral("Read-Carried: %1, unchanged since ")
                         .arg(read.carried)
                         .append(read.carriedFrom.value_or(QStringLiteral("an earlier commit"))));
    return lines.join(u'\n');
}

std::optional<QString> MergeMessage::trimmedDescription() const
{
    if (!description)
        return std::nullopt;
    QString trimmed = description->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<QString> MergeMessage::body(MergeMethod method) const
{
    switch (method) {
    case MergeMethod::rebase:
        return std::nullopt;
    case MergeMethod::merge:
        return title + QStringLiteral("\n\n") + trailer();
    case MergeMethod::squash:
        if (const std::optional<QString> described = trimmedDescription())
            return *described + QStringLiteral("\n\n") + trailer();
        return trailer();
    }
    return std::nullopt;
}

QString MergeMessage::mergeCommitMessage(const RepoSlug& slug) const
{
    return QStringList{
        QStringLiteral("Merge branch '") + head + QStringLiteral("' into '") + base + u'\'',
        title,
        QStringLiteral("See merge request ") + slug.text() + u'!' + QString::number(number),
        trailer(),
    }
        .join(QStringLiteral("\n\n"));
}

QString MergeMessage::squashCommitMessage() const
{
    QStringList paragraphs{title};
    if (const std::optional<QString> described = trimmedDescription())
        paragraphs.append(*described);
    paragraphs.append(trailer());
    return paragraphs.join(QStringLiteral("\n\n"));
}
