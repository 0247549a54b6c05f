#pragma once

#include <QMainWindow>

#include <functional>
#include <memory>

class LooseFile;
class LooseFileView;

// The window of one file of its own: its title is the file's name with the
// unsaved mark, and closing it asks its manager first.
class LooseFileWindow : public QMainWindow {
    Q_OBJECT

public:
    // The window owns the document and ends with it.
    explicit LooseFileWindow(std::unique_ptr<LooseFile> file);
    ~LooseFileWindow() override;

    LooseFile& file() const { return *m_file; }
    LooseFileView& view() const { return *m_view; }

    // Asked before the window closes; false keeps it open.
    std::function<bool()> shouldClose;
    // Told once the window is closing.
    std::function<void()> willClose;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<LooseFile> m_file;
    LooseFileView* m_view;
};
