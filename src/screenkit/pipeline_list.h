#pragma once

#include "forge/commit_pipeline.h"
#include "screenkit/address_opener.h"

#include <QWidget>

#include <functional>

// One commit's deployments (in the forge's order) and checks (failed first,
// then running, queued, passed and skipped, names in file-manager order within
// a state), one clickable line each, with a notice for each list the forge
// could not read and one for a commit nothing has reported on yet.
class PipelineList : public QWidget {
    Q_OBJECT
public:
    // One line: its dot, title, the grey word at the right and the address it
    // opens.
    struct Line {
        CIState state = CIState::waiting;
        QString title;
        std::optional<QString> detail;
        std::optional<QUrl> url;
        friend bool operator==(const Line&, const Line&) = default;
    };

    PipelineList(const CommitPipeline& pipeline, std::function<void(const QUrl&)> open, QWidget* parent = nullptr);

    // The lines, deployments first, and the notices, in the order shown.
    static QList<Line> lines(const CommitPipeline& pipeline);
    static QStringList notices(const CommitPipeline& pipeline);
};
