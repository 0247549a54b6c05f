#pragma once

#include "code/search/text_search.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One replace across a checkout's files, worked out away from the interface
// thread: the texts of open tabs are replaced in memory for the workspace to
// hand to their editors; every other file is read, replaced and written back
// in its own encoding and line breaks.
class FileReplacement {
public:
    struct Job {
        // Relative to the checkout.
        QString path;
        // The tab's editor text when the file is open in one.
        std::optional<QString> editorText;
    };
    struct TabText {
        QString path;
        QString before;
        QString after;
        int count = 0;
    };
    struct Outcome {
        QList<TabText> tabs;
        // Replacements written to files on disk.
        int written = 0;
        // Files whose new text has no form in their encoding, or that could
        // not be written; they are left as they were.
        QStringList failed;
        // Where matching gave up; nothing from there on was replaced.
        struct Stop {
            QString path;
            TextSearch::Failure failure;
        };
        std::optional<Stop> stopped;
    };

    // Works through `jobs` in order. A file that is too large, unreadable, not
    // text, or (links followed) outside `checkout` is skipped.
    static Outcome run(const QString& checkout, const QList<Job>& jobs, const TextSearch::Pattern& pattern,
                       const QString& templateText, const std::optional<SearchMatch>& only);
};
