#pragma once

#include "forge/commit_pipeline.h"
#include "gate/diff_mode.h"
#include "gate/gate_file.h"
#include "gate/gate_rules.h"
#include "gate/gate_subject.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <expected>
#include <functional>
#include <optional>

class ModelContext;
class RemoteSource;
class ReviewRecord;

// Everything the gate screen shows of one change and everything it keeps while
// it is open: what the loader handed it, the selected file, the diff layout,
// the open fields and what the last action answered. The screen's widgets draw
// from it and call its operations; it never talks to the forge itself, only
// through the actions it was given.
class GateViewState : public QObject {
    Q_OBJECT
public:
    // A problem text, or none for success.
    using Done = std::function<void(std::optional<QString> problem)>;
    using Action = std::function<void(Done)>;
    // The branches a change may move to, or why they could not be listed.
    using Bases = std::expected<QStringList, QString>;

    // What the screen may ask of the loader. Empty optional actions hide
    // their controls.
    struct Actions {
        Action onMerge;
        std::function<void()> onOpenInCode;
        Action onMarkReady;
        std::function<void(std::function<void(Bases)>)> onLoadBases;
        std::function<void(const QString& base, Done)> onRetarget;
        Action onPush;
        std::function<void()> onBack;
    };

    // What the loader hands over; it may hand it again as it learns more,
    // and the screen's own state stays.
    struct Inputs {
        GateSubject subject;
        QList<GateFile> files;
        ReviewRecord* record = nullptr;
        std::optional<CommitPipeline> pipeline;
        // The project's repository; null when it has none.
        RemoteSource* remote = nullptr;
        // Below 1: no cooling-off.
        qint64 coolingHours = 0;
        std::optional<QString> projectName;
        // The place Back returns to.
        QString backTo;
        qint64 unpushed = 0;
        Actions actions;
    };

    // Where the keyboard should go.
    enum class Focus { screen, noteField, checkField };

    GateViewState(ModelContext& context, Inputs inputs, QObject* parent = nullptr);

    const Inputs& inputs() const { return m_inputs; }
    void setInputs(Inputs inputs);
    const GateSubject& subject() const { return m_inputs.subject; }
    const QList<GateFile>& files() const { return m_inputs.files; }
    ReviewRecord* record() const { return m_inputs.record; }
    const std::optional<CommitPipeline>& pipeline() const { return m_inputs.pipeline; }
    RemoteSource* remote() const { return m_inputs.remote; }
    qint64 coolingHours() const { return m_inputs.coolingHours; }
    const std::optional<QString>& projectName() const { return m_inputs.projectName; }
    QString backTo() const { return m_inputs.backTo; }
    qint64 unpushed() const { return m_inputs.unpushed; }
    const Actions& actions() const { return m_inputs.actions; }
    ModelContext& context() const { return m_context; }

    int selection() const { return m_selection; }
    void setSelection(int index);
    DiffMode mode() const { return m_mode; }
    void setMode(DiffMode mode);
    bool showCommits() const { return m_showCommits; }
    void setShowCommits(bool shown);
    bool isMerging() const { return m_isMerging; }
    void setMerging(bool merging);
    bool isPushing() const { return m_isPushing; }
    void setPushing(bool pushing);
    const std::optional<QString>& problem() const { return m_problem; }
    void setProblem(std::optional<QString> problem);
    QString draftCheck() const { return m_draftCheck; }
    void setDraftCheck(const QString& text);
    bool isAddingCheck() const { return m_isAddingCheck; }
    void setAddingCheck(bool adding);
    QString draftNote() const { return m_draftNote; }
    void setDraftNote(const QString& text);
    std::optional<qint64> noteLine() const { return m_noteLine; }
    void setNoteLine(std::optional<qint64> line);
    bool isWritingNote() const { return m_isWritingNote; }
    void setWritingNote(bool writing);
    bool showsDescriptionEarly() const { return m_showsDescriptionEarly; }
    void setShowsDescriptionEarly(bool shown);
    // Sends the keyboard where it should go next.
    void requestFocus(Focus focus);

    // "GitLab" for a GitLab change, else "GitHub".
    QString forgeName() const;
    bool isFinished() const { return subject().isFinished(); }
    // The file at the selection, none when the selection lies outside the files.
    std::optional<GateFile> selectedFile() const;
    bool isRead(const GateFile& file) const;
    // The name of the first failed check of the pipeline.
    std::optional<QString> failingCheck() const;
    // The checks' state: the pipeline's when it gives one, else the change's own.
    std::optional<CIState> checksState() const;
    // The first deployment, in order, to a preview environment that was not
    // skipped.
    std::optional<CommitPipeline::Deployment> previewDeployment() const;
    // The merge rules as they stand at `now`.
    GateRules rules(const QDateTime& now = QDateTime::currentDateTimeUtc()) const;
    // "head → base · 2 hours old · 3 files".
    QString metaLine(const QDateTime& now = QDateTime::currentDateTimeUtc()) const;
    QString mergeStateLine() const;

    // A text field of the screen is open, so the keys belong to it.
    bool isEditingText() const { return m_isAddingCheck || m_isWritingNote; }
    // Moves the selection by a step within the files; false, changing
    // nothing, past either end.
    bool moveSelection(int step);
    void selectFile(int index);
    // Marks the selected file read, saves and moves to the next file.
    void markReadAndAdvance();
    // Opens the note field about one line of the selected file.
    void beginNote(qint64 line);
    // Starts a merge unless one is running; its answer becomes the problem.
    void startMerge();
    // Moves the change onto another base; the answer becomes the problem.
    void retarget(const QString& base);
    // Stamps and saves the store after an edit; a failure is left to the
    // store's health record and the edit stays in memory.
    void save();

Q_SIGNALS:
    void changed();
    void focusRequested(GateViewState::Focus focus);

private:
    template <typename T> void assign(T& field, T value);

    ModelContext& m_context;
    Inputs m_inputs;
    int m_selection = 0;
    DiffMode m_mode = DiffMode::unified;
    bool m_showCommits = false;
    bool m_isMerging = false;
    bool m_isPushing = false;
    std::optional<QString> m_problem;
    QString m_draftCheck;
    bool m_isAddingCheck = false;
    QString m_draftNote;
    std::optional<qint64> m_noteLine;
    bool m_isWritingNote = false;
    bool m_showsDescriptionEarly = false;
};
