#include "bench/unbuilt_requests.h"

#include "app/app_state.h"
#include "app/shell_log.h"

UnbuiltRequests::UnbuiltRequests(AppState& state, std::function<void(const QString&)> note, QObject* parent)
    : QObject(parent), m_state(state), m_note(std::move(note))
{
    const auto say = [this](const QString& text) {
        qCInfo(lcShell, "%s", qPrintable(text));
        m_note(text);
    };
    const auto codeNote = [say](const std::optional<AppState::CodeRequest>& request) {
        if (request)
            say(QStringLiteral("Tavrin was asked to open the repository %1; the code section is not built yet, so "
                               "nothing was opened.")
                    .arg(request->remotePath));
    };
    connect(&m_state, &AppState::codeRequestChanged, this, [this, codeNote] { codeNote(m_state.codeRequest()); });
    connect(&m_state, &AppState::pendingCodeLinkChanged, this, [this, codeNote] {
        if (const auto request = m_state.pendingCodeLink()) {
            codeNote(request);
            m_state.declineCodeLink();
        }
    });
    connect(&m_state, &AppState::fileRequestChanged, this, [this, say] {
        if (const auto request = m_state.fileRequest())
            say(QStringLiteral("Tavrin does not open files yet: %1").arg(request->file.toLocalFile()));
    });
    connect(&m_state, &AppState::folderRequestChanged, this, [this, say] {
        if (const auto folder = m_state.folderRequest())
            say(QStringLiteral("Tavrin does not open folders yet: %1").arg(folder->toLocalFile()));
    });
}
