#include "platform/desktop_opening.h"

#include "platform/log.h"
#include "platform/process_launch.h"

#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>

#include <fcntl.h>
#include <sys/wait.h>

void DesktopOpening::open(const QUrl& url, QObject* owner, Answered answered, std::chrono::milliseconds patience)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    // Told on the owner's next turn, as an answer that had to wait is.
    const auto nobody = [owner, answered] { QTimer::singleShot(0, owner, [answered] { answered(Answer::nobody); }); };
    if (opener.isEmpty()) {
        qCInfo(lcWeb) << "no xdg-open on the search path";
        nobody();
        return;
    }
    const FileDescriptor nothing(::open("/dev/null", O_RDWR | O_CLOEXEC));
    if (!nothing.isOpen()) {
        nobody();
        return;
    }
    const auto pid = Tools::spawn({.program = opener, .arguments = {url.toString(QUrl::FullyEncoded)}},
                                  {nothing.get(), nothing.get(), nothing.get()});
    if (!pid) {
        qCWarning(lcWeb) << "xdg-open did not start:" << pid.error().description();
        nobody();
        return;
    }
    new DesktopOpening(*pid, Tools::exitDescriptor(*pid), owner, std::move(answered), patience);
}

DesktopOpening::DesktopOpening(pid_t pid, FileDescriptor exit, QObject* owner, Answered answered,
                               std::chrono::milliseconds patience)
    : QObject(owner), m_pid(pid), m_answered(std::move(answered)), m_exitDescriptor(std::move(exit)),
      m_patience(new QTimer(this))
{
    m_patience->setSingleShot(true);
    connect(m_patience, &QTimer::timeout, this, [this] { answer(Answer::opened); });
    m_patience->start(patience);
    if (!m_exitDescriptor.isOpen())
        return;
    m_exit = std::make_unique<QSocketNotifier>(m_exitDescriptor.get(), QSocketNotifier::Read);
    connect(m_exit.get(), &QSocketNotifier::activated, this, &DesktopOpening::ended);
}

DesktopOpening::~DesktopOpening()
{
    if (!m_reaped)
        Tools::reapInBackground(m_pid);
}

void DesktopOpening::ended()
{
    m_exit->setEnabled(false);
    int status = 0;
    pid_t reaped = -1;
    while ((reaped = ::waitpid(m_pid, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (reaped != m_pid)
        return;
    m_reaped = true;
    const bool opened = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!opened)
        qCInfo(lcWeb) << "xdg-open found no program for the address; status" << status;
    answer(opened ? Answer::opened : Answer::nobody);
}

void DesktopOpening::answer(Answer answer)
{
    m_patience->stop();
    if (m_exit)
        m_exit->setEnabled(false);
    // Told on the owner's next turn, so an owner that goes on hearing it
    // takes nothing of this opening with it.
    QTimer::singleShot(0, parent(), [answered = std::exchange(m_answered, {}), answer] { answered(answer); });
    deleteLater();
}

#include "moc_desktop_opening.cpp"
