/*
 * Opens files in real windows through a LooseFileWindows manager, then types, clicks and presses
 * keys and reads back the header, notices, previews and editor. What a window shows follows its
 * LooseFile, so some tests edit or save through file() and look only at the view. Exposure, focus,
 * layout and background checks arrive through the event loop, hence the waits before input and
 * before comparisons. The case without a keychain runs in a child process, because it needs an
 * environment of its own.
 */
#include "loose_fixture.h"

#include "editor/diff_editor.h"
#include "editor/diff_editor_view.h"
#include "editor/unified_text_view.h"
#include "loose/loose_file_header.h"
#include "loose/loose_file_view.h"
#include "loose/loose_file_window.h"
#include "loose/loose_file_windows.h"
#include "platform/signed_grants.h"
#include "screenkit/change_step_button.h"
#include "screenkit/file_preview.h"
#include "screenkit/issue_status_button.h"
#include "support/odd_files.h"
#include "support/self_probe.h"
#include "ui/accent_button.h"
#include "ui/command_keys.h"
#include "ui/quiet_button.h"
#include "ui/styled_label.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QTest>
#include <QThreadPool>

namespace {

class LooseViewTest : public LooseFolder {
protected:
    // Opens a window and waits until it is on screen. The wait is an EXPECT because an ASSERT
    // cannot be used in a function that returns a value, so a window that was not exposed is still
    // returned.
    LooseFileWindow* show(const QString& path, LooseFile::Options options = {})
    {
        // Set before open() so that the new window gets these options. The lambda holds its own
        // copy, which outlives this call, and each show() replaces it, so options from an earlier
        // window do not carry over.
        m_windows.options = [options] { return options; };
        LooseFileWindow* window = m_windows.open(path);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return window;
    }
    // Follows both pointers unchecked: the window must have an editor, which a refused file or a
    // picture does not.
    static UnifiedTextView& typing(LooseFileWindow& window)
    {
        return window.view().editor()->view()->textView();
    }

    // Built on the base class's m_defaults, which is constructed before it and destroyed after it.
    // With Remembering::no the windows opened here are not written to the list of open files.
    LooseFileWindows m_windows{m_defaults, LooseFileWindows::Remembering::no};
};

TEST_F(LooseViewTest, TypingMarksTheWindowAndTheStatusAndSavingClearsBoth)
{
    const QString path = write(u"typed.txt"_s, "one\n");
    LooseFileWindow* window = show(path);
    ASSERT_TRUE(window->view().editor());
    // Exposure does not yet mean keyboard focus. The wait also shows that the editor takes the
    // focus without a click.
    ASSERT_TRUE(waitUntil([&] { return typing(*window).hasFocus(); }));
    EXPECT_EQ(window->view().header().status().text(), u"not in a repository"_s);
    EXPECT_FALSE(window->view().header().previous().isEnabled());

    // The caret starts at the front of the text, so these keys give "zero one".
    QTest::keyClicks(&typing(*window), u"zero "_s);
    EXPECT_TRUE(window->file().isDirty());
    EXPECT_TRUE(window->isWindowModified());
    EXPECT_EQ(window->view().header().status().text(),
              u"not in a repository · 1 change since saved · edited"_s);
    EXPECT_TRUE(window->view().header().next().isEnabled());

    ASSERT_TRUE(window->file().save());
    EXPECT_EQ(read(path), "zero one\n");
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_EQ(window->view().header().status().text(), u"not in a repository"_s);
}

// A large file only read so far is held once: the editor shows the very
// characters the document keeps as the file's text. Typed into and saved, it
// is written in the file's own line breaks and byte-order mark.
TEST_F(LooseViewTest, ALargeFileIsHeldOnceUntilTypedIntoAndSavedInItsOwnBytes)
{
    QByteArray bytes = "\xef\xbb\xbf";
    // Whole lines are added until the size reaches 1 MiB, so the text ends in a CRLF and the caret
    // at its end stands on an empty last line.
    while (bytes.size() < 1024 * 1024)
        bytes += "2026-12-28T23:00:00.123Z INFO  request 7 served in 12 ms\r\n";
    const QString path = write(u"large.log"_s, bytes);
    LooseFileWindow* window = show(path);
    ASSERT_TRUE(window->view().editor());
    ASSERT_TRUE(waitUntil([&] { return typing(*window).hasFocus(); }));
    // Background work may still hold or deliver text. The pool has to be idle and its queued
    // results handled before the buffers are compared.
    ASSERT_TRUE(waitUntil([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }));
    QCoreApplication::processEvents();
    // This compares addresses, not characters: two equal copies of the text would fail it.
    EXPECT_EQ(typing(*window).text().constData(), window->file().disk().constData());

    // Ctrl+End goes behind the last line break, so the save must give the original bytes plus
    // "end" and nothing else.
    QTest::keyClick(&typing(*window), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(&typing(*window), u"end"_s);
    EXPECT_TRUE(window->file().isDirty());
    ASSERT_TRUE(window->file().save());
    EXPECT_EQ(read(path), bytes + "end");
}

// Wrap Lines on the window's file reaches its editor on screen at once: a
// long line takes more rows, and fewer again once turned off.
TEST_F(LooseViewTest, WrapLinesReachesTheEditorOnScreen)
{
    const QString path = write(u"long.txt"_s, QByteArray(2000, 'w') + "\nnext\n");
    LooseFileWindow* window = show(path);
    ASSERT_TRUE(window->view().editor());
    const DiffEditorView& editor = *window->view().editor()->view();
    const double lineHeight = editor.style().lineHeight;
    // Turned off first, so the first measurement does not depend on the setting the window opened
    // with.
    window->file().setWraps(false);
    EXPECT_EQ(editor.textView().blocks().lineTop(1) - editor.textView().blocks().lineTop(0), lineHeight);
    window->file().setWraps(true);
    EXPECT_GT(editor.textView().blocks().lineTop(1) - editor.textView().blocks().lineTop(0), lineHeight);
    window->file().setWraps(false);
    EXPECT_EQ(editor.textView().blocks().lineTop(1) - editor.textView().blocks().lineTop(0), lineHeight);
}

TEST_F(LooseViewTest, TheStatusLineCountsChangesAndTheOneSteppedTo)
{
    const QString path = write(u"steps.txt"_s, "a\nb\nc\nd\ne\nf\ng\n");
    LooseFileWindow* window = show(path);
    // Lines a, d and g change and two untouched lines lie between each pair, which keeps the
    // changes apart as three hunks.
    window->file().editor().edit(u"A\nb\nc\nD\ne\nf\nG\n"_s);
    ASSERT_EQ(window->file().hunkCount(), 3);
    ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));
    // Takes the keys from the command table, first binding first, so the test follows a changed
    // shortcut. The command needs at least one binding.
    const QKeyCombination next = CommandKeys::keys(CommandKeys::Command::nextChange)[0];
    // Shortcuts reach only the active window, hence the wait above. The first press steps to
    // change 1 and the second to change 2, which the status then names in place of the plain
    // count.
    QTest::keyClick(window, next.key(), next.keyboardModifiers());
    QTest::keyClick(window, next.key(), next.keyboardModifiers());
    EXPECT_EQ(window->view().header().status().text(), u"not in a repository · change 2 of 3 since saved · edited"_s);
}

TEST_F(LooseViewTest, ANoticeShowsForAChangeOnDiskAndItsButtonsSettleIt)
{
    const QString path = write(u"banner.txt"_s, "one\n");
    LooseFileWindow* window = show(path);
    window->file().editor().edit(u"mine\n"_s);
    write(u"banner.txt"_s, "theirs\n");
    // The refused save is what brings up the notice here: the file no longer holds the "one" that
    // the edit began from.
    ASSERT_FALSE(window->file().save());
    ASSERT_TRUE(window->view().banner());
    const auto* text = window->view().banner()->findChild<StyledLabel*>(u"diskChangeText"_s);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), u"This file changed on disk while you were editing it."_s);
    auto* useDisk = window->view().banner()->findChild<QuietButton*>();
    ASSERT_TRUE(useDisk);
    // Taking the disk's version drops "mine" and removes the notice within the click, so the
    // checks below need no wait.
    QTest::mouseClick(useDisk, Qt::LeftButton);
    EXPECT_FALSE(window->view().banner());
    EXPECT_EQ(window->file().editorText(), u"theirs\n"_s);
}

TEST_F(LooseViewTest, AFailedSaveShowsItsReasonUntilASaveWorks)
{
    const QString path = write(u"latin.txt"_s, "caf\xe9\n");
    LooseFileWindow* window = show(path);
    window->file().editor().edit(u"€\n"_s);
    EXPECT_FALSE(window->file().save());
    EXPECT_TRUE(window->view().problemLine()->isVisible());
    EXPECT_TRUE(window->view().problem().text().startsWith(u"latin.txt is Latin-1 text"_s));
    // The new text fits Latin-1. The checks look at the line after the save, not after the edit
    // alone.
    window->file().editor().edit(u"e\n"_s);
    EXPECT_TRUE(window->file().save());
    EXPECT_FALSE(window->view().problemLine()->isVisible());
}

TEST_F(LooseViewTest, AFileThatCannotBeEditedShowsWhyInPlaceOfTheEditor)
{
    LooseFileWindow* window = show(write(u"big.bin"_s, QByteArray(LooseFile::maximumTextSize + 1, 'a')));
    EXPECT_FALSE(window->view().editor());
    ASSERT_TRUE(window->view().message());
    EXPECT_EQ(window->view().message()->text(), LooseFile::overSizeMessage);
    // A file without an editor has no changes to count, so the status keeps to the repository
    // part.
    EXPECT_EQ(window->view().header().status().text(), u"not in a repository"_s);
}

TEST_F(LooseViewTest, APictureIsPreviewedAndOtherFilesThatAreNoTextSayWhy)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString png = m_dir.filePath(u"logo.png"_s);
    ASSERT_TRUE(picture.save(png));
    LooseFileWindow* window = show(png);
    ASSERT_TRUE(window->view().preview());
    EXPECT_EQ(window->view().preview()->showing(), FilePreview::Showing::picture);
    EXPECT_FALSE(window->view().message());

    // The length is given because the bytes begin with a NUL, which would make a C string empty.
    // That NUL is also what marks the file as no text.
    window = show(write(u"blob.bin"_s, QByteArray("\0\1\2\3", 4)));
    ASSERT_TRUE(window->view().preview());
    // The preview area is used for both outcomes: a picture shows with no message, while a file
    // that is neither text nor picture shows a note and its reason.
    EXPECT_EQ(window->view().preview()->showing(), FilePreview::Showing::note);
    ASSERT_TRUE(window->view().message());
    EXPECT_EQ(window->view().message()->text(), LooseFile::notTextMessage);
}

TEST_F(LooseViewTest, AWindowOverWhatIsNoRegularFileSaysSoAndTheAppGoesOn)
{
    const QString pipe = m_dir.filePath(u"pipe.txt"_s);
    ASSERT_TRUE(OddFiles::fifo(pipe));
    for (const QString& path : {pipe, u"/dev/zero"_s}) {
        SCOPED_TRACE(path.toStdString());
        LooseFileWindow* window = show(path);
        EXPECT_FALSE(window->view().editor());
        ASSERT_TRUE(window->view().preview());
        EXPECT_EQ(window->view().preview()->showing(), FilePreview::Showing::note);
        ASSERT_TRUE(window->view().message());
        // The name in the message is the last part of the path, so /dev/zero is reported as
        // “zero”.
        EXPECT_EQ(window->view().message()->text(),
                  u"“"_s + QFileInfo(path).fileName() + u"” is not a regular file."_s);
    }
    // Nothing was left waiting on either: the next file opens as ever.
    LooseFileWindow* next = show(write(u"next.txt"_s, "next\n"));
    EXPECT_EQ(next->file().editorText(), u"next\n"_s);
}

TEST_F(LooseViewTest, IssuesShowInTheHeaderRedForAnErrorAndStepInTurn)
{
    LooseFile::Options options;
    // Replaces the syntax check with a fixed answer, whatever path and text it is given, so the
    // test needs no language tool installed.
    options.syntaxCheck = [](const QString&, const QString&, const QString&, RepositoryTrust) {
        return SyntaxCheckResult::issues({
            SyntaxIssue{1, 2, u"first"_s, SyntaxIssue::Severity::warning},
            SyntaxIssue{2, std::nullopt, u"second"_s, SyntaxIssue::Severity::error},
            SyntaxIssue{3, 1, u"third"_s, SyntaxIssue::Severity::warning},
        });
    };
    LooseFileWindow* window = show(write(u"issues.txt"_s, "one\ntwo\nthree\n"), std::move(options));
    IssueStatusButton& status = window->view().header().issueStatus();
    // The button appears once the check's result has come back, some time after the window is
    // shown.
    ASSERT_TRUE(waitUntil([&] { return status.isVisible(); }));
    EXPECT_TRUE(status.hasError());
    // An issue without a column is listed by its line alone. One error among the warnings is
    // enough for hasError().
    EXPECT_EQ(status.toolTip(), u"line 1, column 2: first\nline 2: second\nline 3, column 1: third\n\n"
                                u"Click to go to the next one."_s);
    UnifiedTextView& text = typing(*window);
    const QList<qsizetype> expected{1, 4, 8, 1};
    for (const qsizetype caret : expected) {
        QTest::mouseClick(&status, Qt::LeftButton);
        EXPECT_EQ(text.buffer().selection().start(), caret);
    }
}

// The next issue on an emoji selects all of it in a window of its own too:
// a key typed over it, through the window, leaves none of it to be saved as
// a replacement character.
TEST_F(LooseViewTest, TheNextIssueSelectsAWholeCharacterSoTypingOverItSavesCleanText)
{
    LooseFile::Options options;
    // Where the TypeScript server and the app's own check put it: on the
    // emoji's first unit.
    options.syntaxCheck = [](const QString&, const QString&, const QString&, RepositoryTrust) {
        // "let b = 2; " is 11 characters long, so column 12 is the emoji. It takes two UTF-16
        // units, at offsets 11 and 12, and a selection of one unit would split it.
        return SyntaxCheckResult::issues({SyntaxIssue{1, 12, u"Invalid character."_s}});
    };
    const QString path = write(u"main.ts"_s, u"let b = 2; \U0001F600 + a;\n"_s.toUtf8());
    LooseFileWindow* window = show(path, std::move(options));
    IssueStatusButton& status = window->view().header().issueStatus();
    ASSERT_TRUE(waitUntil([&] { return status.isVisible(); }));
    window->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));

    QTest::mouseClick(&status, Qt::LeftButton);
    // Sent to the native window and not to the text widget, so the key takes the usual way through
    // the window to whatever has the focus. The window must be active for that.
    QTest::keyClick(window->windowHandle(), 'Z');
    ASSERT_TRUE(window->file().save());
    EXPECT_EQ(read(path), "let b = 2; Z + a;\n");
}

TEST_F(LooseViewTest, TheLanguageToolsQuestionShowsForAFileAServerServesAndGoesOnAnAnswer)
{
    LooseFileWindow* plain = show(write(u"plain.txt"_s, "x\n"));
    EXPECT_FALSE(plain->view().question());

    LooseFileWindow* window = show(write(u"site.css"_s, "a {}\n"));
    ASSERT_TRUE(window->view().question());
    const auto* text = window->view().question()->findChild<StyledLabel*>();
    ASSERT_TRUE(text);
    // The question names the folder that holds the file, not the file itself.
    EXPECT_TRUE(text->text().startsWith(u"Run language tools in "_s + QFileInfo(m_dir.path()).fileName() + u"? "_s));
    auto* notNow = window->view().question()->findChild<QuietButton*>();
    ASSERT_TRUE(notNow);
    EXPECT_EQ(notNow->title(), u"Not now"_s);
    QTest::mouseClick(notNow, Qt::LeftButton);
    // "Not now" is kept on the file as a refusal, not as a question still open.
    EXPECT_EQ(window->file().languageTools(), LanguageTrust::Answer::refused);
    EXPECT_FALSE(window->view().question());
}

// The question comes a moment after the file opens: it shows under the text,
// so the text stays where the pointer and the caret were aimed.
TEST_F(LooseViewTest, TheLanguageToolsQuestionLeavesTheTextWhereItWas)
{
    // Gives the editor's top in the view's own coordinates, so two windows at different places on
    // the screen can be compared.
    const auto textTop = [](LooseFileWindow& window) {
        return window.view().editor()->mapTo(&window.view(), QPoint()).y();
    };
    LooseFileWindow* plain = show(write(u"plain.txt"_s, "x\n"));
    ASSERT_TRUE(plain->view().editor());
    LooseFileWindow* window = show(write(u"site.css"_s, "a {}\n"));
    ASSERT_TRUE(window->view().question());
    // Equal sizes give both headers the same room; otherwise a differing header height could move
    // the text and hide what is tested.
    window->resize(plain->size());
    // Without a laid-out question of some height the tops would match trivially, before the
    // question had taken any room.
    ASSERT_TRUE(waitUntil([&] { return window->view().question()->isVisible() && window->view().question()->height() > 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(textTop(*window), textTop(*plain));
    EXPECT_GE(window->view().question()->mapTo(&window->view(), QPoint()).y(),
              textTop(*window) + window->view().editor()->height());
}

// Opens a style sheet whose answers are kept through a keychain the parent
// left unreachable, and presses "Run them".
TEST(Probe, LanguageToolsAnsweredWithoutKeychain)
{
    // Skipped in an ordinary run, where the environment would still lead to the desktop's real
    // keyring.
    if (!runningAsProbe())
        GTEST_SKIP() << "runs only as a child of LooseViewKeychainTest";
    QTemporaryDir dir;
    Defaults defaults(dir.filePath(u"settings.ini"_s));
    SignedGrants grants{Keychain()};
    QFile sheet(dir.filePath(u"site.css"_s));
    ASSERT_TRUE(sheet.open(QIODevice::WriteOnly));
    sheet.write("a {}\n");
    sheet.close();
    LooseFileWindows windows{defaults, LooseFileWindows::Remembering::no};
    // The lambda refers to the defaults and grants by reference. Both are declared before the
    // manager, so they outlive it.
    windows.options = [&] {
        LooseFile::Options options;
        options.trust = LanguageTrust(defaults, grants);
        return options;
    };
    LooseFileWindow* window = windows.open(sheet.fileName());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(window->view().question());
    QTest::mouseClick(window->view().question()->findChild<AccentButton*>(), Qt::LeftButton);
    // The parent matches these lines as text, so their names, order and line breaks must agree
    // with what it looks for. Nothing about the outcome is checked on this side.
    std::printf("asks=%d\nshown=%d\nproblem=%s\n", int(window->file().offersLanguageTools()),
                int(window->view().problem().isVisible()), qPrintable(window->view().problem().text()));
}

// Without a keychain the answer cannot be kept: the window says so, with what
// to do, and the question stays.
TEST(LooseViewKeychainTest, RunThemWithoutAKeychainSaysWhyAndTheQuestionStays)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // No socket exists at this address, so every connection to the session bus fails. The other
    // variables are passed on as they are.
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path=/nonexistent/bus"_s);
    // The name must be that of the Probe test above, which the child runs.
    const ProbeResult probe = runProbe(u"LanguageToolsAnsweredWithoutKeychain"_s, environment);
    ASSERT_EQ(probe.exitCode, 0) << probe.err.toStdString();
    // Looks for the block within the output, since the test framework prints lines of its own
    // around it.
    EXPECT_TRUE(probe.out.contains(
        u"asks=1\nshown=1\nproblem=Language tools stay off, as the answer could not be "
        u"kept: No keyring answered. There is no session bus. Tavrin keeps its secrets in the desktop's "
        u"keyring; start one (GNOME Keyring or KWallet, for example), then try again."_s))
        << probe.out.toStdString();
}

TEST_F(LooseViewTest, TheChangeButtonsMoveUnderTheFolderInANarrowWindow)
{
    LooseFileWindow* window = show(write(u"narrow.txt"_s, "x\n"));
    window->resize(1200, 600);
    EXPECT_TRUE(waitUntil([&] { return !window->view().header().isNarrow(); }));
    // Resizes the header itself: the window has a minimum width of 560 and could not be made this
    // narrow. A visible widget handles its resize at once, so no wait follows.
    window->view().header().resize(260, window->view().header().height());
    EXPECT_TRUE(window->view().header().isNarrow());
}

} // namespace
