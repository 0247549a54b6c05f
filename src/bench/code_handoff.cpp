#include "bench/code_handoff.h"

#include "app/app_state.h"

#include <QLoggingCategory>

// The category the window state logs its own hand-over steps under.
Q_LOGGING_CATEGORY(lcBenchHandoff, "com.brindlecove.Tavrin.handoff")

namespace {

const QString codeSectionMissing = QStringLiteral("the code section is not built yet");

} // namespace

CodeHandoff::CodeHandoff(AppState& state, std::function<void(const QString&)> note, QObject* parent)
    : QObject(parent), m_state(state), m_note(std::move(note))
{
    connect(&m_state, &AppState::codeRequestChanged, this, &CodeHandoff::carryOutCodeRequest);
    connect(&m_state, &AppState::folderRequestChanged, this, &CodeHandoff::openFolderRequest);
    connect(&m_state, &AppState::codeCheckoutRequestChanged, this, &CodeHandoff::openCheckoutRequest);
    connect(&m_state, &AppState::mergedBranchChanged, this, &CodeHandoff::offerMergedCleanup);
    connect(&m_state, &AppState::fileRequestChanged, this, &CodeHandoff::handleFileRequest);
    // What was asked before the window was there is not lost; a merged branch
    // counts only when it changes.
    handleFileRequest();
    carryOutCodeRequest();
    openFolderRequest();
    openCheckoutRequest();
}

void CodeHandoff::unavailable(const QString& sentence)
{
    qCInfo(lcBenchHandoff, "%s", qPrintable(sentence));
    if (m_note)
        m_note(sentence);
}

void CodeHandoff::carryOutCodeRequest()
{
    const std::optional<AppState::CodeRequest> request = m_state.codeRequest();
    if (!request)
        return;
    if (request->handoff) {
        qCCritical(lcBenchHandoff, "Not handed over \u2014 %s: %s", qPrintable(codeSectionMissing),
                   qPrintable(request->handoff->title));
        m_state.setHandingOver(std::nullopt);
    }
    const QString where =
        request->branch ? QStringLiteral("%1 on %2").arg(request->remotePath, *request->branch) : request->remotePath;
    unavailable(request->handoff ? QStringLiteral("\u201C%1\u201D was not handed to an agent: %2.")
                                       .arg(request->handoff->title, codeSectionMissing)
                                 : QStringLiteral("Tavrin was asked to open %1 in Code, but %2, so nothing was opened.")
                                       .arg(where, codeSectionMissing));
    m_state.setCodeRequest(std::nullopt);
}

void CodeHandoff::openFolderRequest()
{
    const std::optional<QUrl> folder = m_state.folderRequest();
    if (!folder)
        return;
    unavailable(QStringLiteral("Tavrin was asked to open the folder %1, but %2, so nothing was opened.")
                    .arg(folder->toLocalFile(), codeSectionMissing));
    m_state.setFolderRequest(std::nullopt);
}

void CodeHandoff::openCheckoutRequest()
{
    const std::optional<QString> path = m_state.codeCheckoutRequest();
    if (!path)
        return;
    unavailable(QStringLiteral("Tavrin was asked to show the checkout %1, but %2, so nothing was opened.")
                    .arg(*path, codeSectionMissing));
    m_state.setCodeCheckoutRequest(std::nullopt);
}

void CodeHandoff::offerMergedCleanup()
{
    const std::optional<AppState::MergedBranch> merged = m_state.mergedBranch();
    if (!merged)
        return;
    unavailable(
        QStringLiteral("%1 was merged; %2, so its worktree is left as it is.").arg(merged->branch, codeSectionMissing));
    m_state.setMergedBranch(std::nullopt);
}

void CodeHandoff::handleFileRequest()
{
    const std::optional<FileRequest> request = m_state.fileRequest();
    if (!request)
        return;
    // Cleared before anything else, so a request placed again while this one
    // is handled counts as new.
    m_state.setFileRequest(std::nullopt);
    unavailable(QStringLiteral("Tavrin was asked to open the file %1, but %2, so nothing was opened.")
                    .arg(request->file.toLocalFile(), codeSectionMissing));
}
