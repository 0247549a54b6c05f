/*
 * Opens single-file windows in chosen states and saves them as PNG pictures, one for each pairing
 * of theme and text scale. A test hands shots() a file name, its bytes and a callback; shots()
 * writes the file, opens the window, sets its look and size, runs the callback and grabs the
 * result. No picture is compared with a stored one, so what the tests check is that each state can
 * be reached and its picture saved.
 */
#include "loose_fixture.h"

#include "editor/diff_editor.h"
#include "editor/find_bar.h"
#include "loose/loose_file_view.h"
#include "loose/loose_file_window.h"
#include "loose/loose_file_windows.h"
#include "ui/look_scope.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QDir>
#include <QLineEdit>
#include <QTest>

#include <functional>

namespace {

class LooseScreens : public LooseFolder {
protected:
    // Renders the window of `path`, `prepare`d, in both themes at both ends of
    // the text scale to screens/editor/<name>-<theme>-<scale>.png.
    void shots(const QString& name, const QString& fileName, const QByteArray& bytes,
               const std::function<void(LooseFileWindow&)>& prepare, LooseFile::Options options = {})
    {
        const QString folder = QCoreApplication::applicationDirPath() + u"/screens/editor"_s;
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const Theme theme : {Theme::dark, Theme::light}) {
            for (const double scale : {1.0, 1.6}) {
                // A fresh set of windows for each picture, so no edit or open find bar carries
                // over from the one before.
                LooseFileWindows windows(m_defaults, LooseFileWindows::Remembering::no);
                windows.options = [options] { return options; };
                // The file is written anew on each pass because a callback may have changed it on
                // disk, as the backup script's does.
                LooseFileWindow* window = windows.open(write(fileName, bytes));
                LookScope::set(window, Look{theme == Theme::dark ? Palette::darkTavrin() : Palette::lightTavrin(),
                                            theme, scale});
                // The window grows with its text: 760 by 480 at scale 1.0, 1216 by 768 at 1.6.
                window->resize(int(760 * scale), int(480 * scale));
                ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
                prepare(*window);
                // Lets events queued by the callback run before the grab.
                QCoreApplication::processEvents();
                const QString file = u"%1/%2-%3-%4.png"_s.arg(folder, name,
                                                              theme == Theme::dark ? u"dark"_s : u"light"_s,
                                                              QString::number(scale, 'f', 1));
                // A finished name reads like single-file-find-dark-1.6.png.
                ASSERT_TRUE(window->grab().toImage().save(file)) << file.toStdString();
            }
        }
    }
};

const QByteArray screenScript = R"(#!/bin/sh
# Backs up the notes folder to the server, once a night.
set -eu

source="$HOME/notes"
target="backup.example.org:notes"

rsync -a --delete "$source/" "$target/"
echo "notes backed up"
)";

TEST_F(LooseScreens, ASingleFileWindowWithEditsAProblemAndAChangeOnDisk)
{
    LooseFile::Options options;
    options.syntaxCheck = [](const QString&, const QString&, const QString&, RepositoryTrust) {
        return SyntaxCheckResult::issues({SyntaxIssue{5, 1, u"source is unused"_s, SyntaxIssue::Severity::warning},
                                          SyntaxIssue{8, 7, u"target may be empty"_s, SyntaxIssue::Severity::error}});
    };
    shots(
        u"single-file-window"_s, u"backup-notes.sh"_s, screenScript,
        [this](LooseFileWindow& window) {
            QString text = QString::fromUtf8(screenScript);
            text.replace(u"once a night"_s, u"every hour"_s).append(u"date >> \"$HOME/notes/.backed-up\"\n"_s);
            window.file().editor().edit(text);
            // Must come after the edit and before the save, so that save() meets a file on disk
            // that differs from what was loaded.
            write(u"backup-notes.sh"_s, screenScript + "# touched\n");
            window.file().save();
            waitUntil([&] { return !window.file().issues().isEmpty(); });
        },
        std::move(options));
}

TEST_F(LooseScreens, TheFindBarOverASingleFile)
{
    shots(u"single-file-find"_s, u"backup-notes.sh"_s, screenScript, [](LooseFileWindow& window) {
        FindBar& bar = FindBar::of(*window.view().editor()->view());
        bar.open(FindBar::Rows::withReplace);
        // The search text has to be in the field before step(), which moves among its matches; the
        // script holds "notes" four times.
        bar.findField().setText(u"notes"_s);
        bar.replaceField().setText(u"journal"_s);
        bar.step(Toward::next);
    });
}

TEST_F(LooseScreens, APicturePreviewedInPlaceOfTheEditor)
{
    QImage picture(320, 200, QImage::Format_RGB32);
    // Red runs from 40 to 199 across and green from 90 to 189 down, so each channel stays within 0
    // to 255.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(40 + x / 2, 90 + y / 2, 140));
    // Encoded in memory because shots() takes bytes; data() returns the whole buffer wherever its
    // write position stands.
    QBuffer png;
    ASSERT_TRUE(png.open(QIODevice::WriteOnly));
    ASSERT_TRUE(picture.save(&png, "PNG"));
    shots(u"single-file-picture"_s, u"gradient.png"_s, png.data(), [](LooseFileWindow&) {});
}

// A style sheet, which a language server serves, with the question whether
// to run language tools under its text.
TEST_F(LooseScreens, TheLanguageToolsQuestionUnderTheText)
{
    shots(u"single-file-language-question"_s, u"site.css"_s, "body {\n  margin: 0;\n}\n", [](LooseFileWindow& window) {
        // A failure here leaves only the callback; shots() still saves the picture, and the test
        // is reported as failed.
        ASSERT_TRUE(window.view().question());
    });
}

TEST_F(LooseScreens, AFileTooLargeToEdit)
{
    // One byte over the limit is the smallest file that counts as too large.
    shots(u"single-file-too-large"_s, u"huge.log"_s, QByteArray(LooseFile::maximumTextSize + 1, 'a'),
          [](LooseFileWindow&) {});
}

} // namespace
