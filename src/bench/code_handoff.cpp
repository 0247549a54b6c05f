#include "bench/code_handoff.h"

#include "app/app_state.h"
#include "bench/bench_code_section.h"
#include "code/workspace/code_workspace.h"
#include "codeview/code_view.h"
#include "git/git_ref_name.h"
#include "platform/log.h"

#include <QPointer>

CodeHandoff::CodeHandoff(AppState& state, BenchCodeSection& code, QObject* parent)
    : QObject(parent), m_state(state), m_code(code)
{
    connect(&m_state.codeRequests(), &CodeRequests::codeRequestChanged, this, &CodeHandoff::carryOutCodeRequest);
    connect(&m_state.codeRequests(), &CodeRequests::folderRequestChanged, this, &CodeHandoff::openFolderRequest);
    connect(&m_state.codeRequests(), &CodeRequests::codeCheckoutRequestChanged, this,
            &CodeHandoff::openCheckoutRequest);
    connect(&m_state.codeRequests(), &CodeRequests::mergedBranchChanged, this, &CodeHandoff::offerMergedCleanup);
    connect(&m_state.codeRequests(), &CodeRequests::fileRequestChanged, this, &CodeHandoff::handleFileRequest);
    // What was asked before the window was there is not lost; a merged branch
    // counts only when it changes.
    handleFileRequest();
    carryOutCodeRequest();
    openFolderRequest();
    openCheckoutRequest();
}

void CodeHandoff::carryOutCodeRequest()
{
    const std::optional<CodeRequests::Request> request = m_state.codeRequests().codeRequest();
    if (!request)
        return;
    m_state.codeRequests().setCodeRequest(std::nullopt);
    // Every caller checks its branch already; a name git would take for an
    // option or a range still never reaches it from here.
    if (request->branch && !GitRefName::isValidBranch(*request->branch)) {
        qCWarning(lcHandoff, "A request to open %s named the branch \"%s\", which %s", qPrintable(request->remotePath),
                  qPrintable(*request->branch), qPrintable(GitRefName::invalidBranchReason()));
        if (request->handoff)
            m_state.handover().setHandingOver(std::nullopt);
        return;
    }
    CodeWorkspace& workspace = m_code.workspace();
    workspace.requests().openCodeRequest(request->remotePath, request->branch);
    if (request->handoff) {
        if (const std::optional<QString>& notice = workspace.notice()) {
            qCCritical(lcHandoff, "Not handed over \u2014 Code couldn't find the clone: %s", qPrintable(*notice));
            m_state.handover().setHandingOver(std::nullopt);
        } else {
            // Only this hand-over's cover goes: a newer one keeps its own.
            const std::optional<QUuid> cover =
                m_state.handover().handingOver() ? std::optional(m_state.handover().handingOver()->id) : std::nullopt;
            // Queued, and dropped with this: a hand-over that ends as its
            // window goes touches nothing of the window on its way out.
            workspace.handOffTask(*request->handoff, [self = QPointer(this), cover] {
                if (self)
                    QMetaObject::invokeMethod(
                        self, [self, cover] { self->endHandover(cover); }, Qt::QueuedConnection);
            });
        }
    }
    if (request->draft)
        workspace.showAgent(*request->draft, request->branch);
    if (request->terminalCommand && !workspace.notice()) {
        // The section's terminals start the shell.
        m_code.view();
        workspace.openTerminal(QString(), *request->terminalCommand);
    }
}

void CodeHandoff::endHandover(const std::optional<QUuid>& cover)
{
    if (m_state.handover().handingOver() && m_state.handover().handingOver()->id == cover)
        m_state.handover().setHandingOver(std::nullopt);
}

void CodeHandoff::openFolderRequest()
{
    const std::optional<QUrl> folder = m_state.codeRequests().folderRequest();
    if (!folder)
        return;
    m_state.openSection(BenchSection::code);
    m_code.workspace().repositories().addRepository(folder->toLocalFile());
    m_state.codeRequests().setFolderRequest(std::nullopt);
}

void CodeHandoff::openCheckoutRequest()
{
    const std::optional<QString> path = m_state.codeRequests().codeCheckoutRequest();
    if (!path)
        return;
    CodeWorkspace& workspace = m_code.workspace();
    workspace.requests().locateClone(*path);
    workspace.layout().setPersistedFlag(true, CodeLayout::Flag::showsClaude);
    m_state.codeRequests().setCodeCheckoutRequest(std::nullopt);
}

void CodeHandoff::offerMergedCleanup()
{
    const std::optional<CodeRequests::MergedBranch> merged = m_state.codeRequests().mergedBranch();
    if (!merged)
        return;
    m_code.workspace().requests().openRepository(merged->remotePath, merged->branch, merged->mergedHead, merged->ref);
    m_state.codeRequests().setMergedBranch(std::nullopt);
}

void CodeHandoff::handleFileRequest()
{
    const std::optional<FileRequest> request = m_state.codeRequests().fileRequest();
    if (!request)
        return;
    // Cleared before anything else, so a request placed again while this one
    // is handled counts as new.
    m_state.codeRequests().setFileRequest(std::nullopt);
    m_code.workspace().requests().openRequest(*request);
    if (m_state.place().benchSection() != BenchSection::code)
        m_state.openSection(BenchSection::code);
    if (QWidget* window = m_code.window()) {
        if (window->isMinimized())
            window->showNormal();
        window->raise();
        window->activateWindow();
    }
}

#include "moc_code_handoff.cpp"
