#include "loose/loose_file_window.h"

#include "loose/loose_file.h"
#include "loose/loose_file_view.h"

#include <QCloseEvent>
#include <QFileInfo>

LooseFileWindow::LooseFileWindow(std::unique_ptr<LooseFile> file)
    : m_file(std::move(file)), m_view(new LooseFileView(*m_file, this))
{
    setObjectName(QStringLiteral("looseFileWindow"));
    setWindowTitle(QFileInfo(m_file->path()).fileName() + QStringLiteral("[*]"));
    setWindowFilePath(m_file->path());
    setMinimumSize(560, 360);
    setCentralWidget(m_view);
}

LooseFileWindow::~LooseFileWindow()
{
    // The view shows the document, so it goes first.
    delete takeCentralWidget();
    m_file->stop();
}

void LooseFileWindow::closeEvent(QCloseEvent* event)
{
    if (shouldClose && !shouldClose()) {
        event->ignore();
        return;
    }
    event->accept();
    if (willClose)
        willClose();
}

#include "moc_loose_file_window.cpp"
