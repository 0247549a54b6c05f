#include "app/outside_requests.h"

#include "app/app_state.h"
#include "app/shell_log.h"
#include "app/tavrin_link.h"
#include "code/workspace/file_request.h"
#include "platform/recent_documents.h"
#include "ui/dialog_folder.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace {

// The open dialog, choosing files and folders alike, several at once. The
// desktop's own dialog chooses one kind or the other, so Qt's own is used:
// Open takes what is selected, folders included, where the plain dialog
// would go into a selected folder; a double click still goes in.
class FilesAndFolders : public QFileDialog {
public:
    explicit FilesAndFolders(QWidget* parent) : QFileDialog(parent)
    {
        setOption(QFileDialog::DontUseNativeDialog);
        setFileMode(QFileDialog::ExistingFiles);
        setAcceptMode(QFileDialog::AcceptOpen);
        setWindowTitle(QStringLiteral("Open"));
        setLabelText(QFileDialog::Accept, QStringLiteral("Open"));
        if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
            auto* message = new QLabel(QStringLiteral("A file in a repository opens in the Code tab, any other in a "
                                                      "window of its own. A repository's folder is added to Code."),
                                       this);
            message->setWordWrap(true);
            grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());
        }
    }

    QStringList chosen() const { return m_chosen; }

    void accept() override
    {
        const QStringList selected = selectedFiles();
        if (selected.isEmpty() || !std::ranges::all_of(selected, [](const QString& each) {
                return QFileInfo::exists(each);
            })) {
            QFileDialog::accept();
            return;
        }
        m_chosen = selected;
        QDialog::accept();
    }

private:
    QStringList m_chosen;
};

} // namespace

bool OutsideRequests::isAddress(const QString& location)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    return scheme.match(location).hasMatch();
}

OutsideRequests::OutsideRequests(Hooks hooks) : m_hooks(std::move(hooks)) {}

void OutsideRequests::refuse(const QString& location, const QString& reason)
{
    qCWarning(lcShell, "Ignored %s: %s", qPrintable(location), qPrintable(reason));
    m_hooks.alert();
}

void OutsideRequests::openAll(const QStringList& locations)
{
    for (const QString& location : locations) {
        QString path = location;
        if (isAddress(location)) {
            const QUrl url(location, QUrl::StrictMode);
            if (url.scheme() == QLatin1StringView(TavrinLink::scheme)) {
                auto link = TavrinLink::parse(url);
                if (!link) {
                    refuse(QStringLiteral("the link ") + location, link.error());
                    continue;
                }
                if (!m_hooks.frontState)
                    continue;
                qCInfo(lcShell, "Opening %s", qPrintable(link->url().toString()));
                m_hooks.frontState().openLink(*link);
                continue;
            }
            if (!url.isLocalFile()) {
                refuse(location, QStringLiteral("only tavrin links and files are opened from outside"));
                continue;
            }
            path = url.toLocalFile();
        }
        const QFileInfo info(path);
        if (!info.exists()) {
            const QString absolute = QDir::cleanPath(info.absoluteFilePath());
            if (m_hooks.hasFileWindowDraft && m_hooks.openFileWindow && m_hooks.hasFileWindowDraft(absolute)) {
                m_hooks.openFileWindow(absolute);
                continue;
            }
            refuse(location, QStringLiteral("nothing is there"));
            continue;
        }
        const QString absolute = QDir::cleanPath(info.absoluteFilePath());
        RecentDocuments::addInBackground(absolute, lcShell(), m_hooks.recentList);
        if (!info.isDir()) {
            openFile(absolute);
            continue;
        }
        if (m_hooks.frontState)
            m_hooks.frontState().codeRequests().setFolderRequest(QUrl::fromLocalFile(absolute));
    }
}

void OutsideRequests::openFile(const QString& path)
{
    const std::optional<FileRequest> request = FileRequest::forFile(path);
    if (!request || !m_hooks.stateShowing) {
        if (m_hooks.openFileWindow)
            m_hooks.openFileWindow(path);
        return;
    }
    const QPointer<AppState> state = &m_hooks.stateShowing(QDir::cleanPath(request->checkout.toLocalFile()));
    state->codeRequests().setFileRequest(*request);
    // A window that took the request has cleared it, or holds a newer one.
    m_hooks.after(takeWait, [state, id = request->id, path, open = m_hooks.openFileWindow] {
        if (!state || !state->codeRequests().fileRequest() || state->codeRequests().fileRequest()->id != id)
            return;
        state->codeRequests().setFileRequest(std::nullopt);
        qCInfo(lcShell, "No window took %s in time; it opens in a window of its own", qPrintable(path));
        if (open)
            open(path);
    });
}

void OutsideRequests::chooseAndOpen(QWidget* parent)
{
    FilesAndFolders dialog(parent);
    DialogFolder::prepare(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    DialogFolder::remember(dialog);
    openAll(dialog.chosen());
}
