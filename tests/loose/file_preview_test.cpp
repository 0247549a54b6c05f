/*
 * Drives FilePreview with real files written to the fixture's folder and checks which of its three
 * faces it shows: a picture, a PDF's pages, or a note with the caller's refusal text. Pictures are
 * judged by the colour at the widget's centre, PDF pages by the images PdfPages hands out once
 * they are rendered. Rendering happens later than the call that opens the file, so those checks
 * wait for a page before they read it. The last test puts all three faces through the screen
 * renderer.
 */
#include "loose_fixture.h"

#include "screenkit/file_preview.h"
#include "screenkit/pdf_pages.h"
#include "support/render_screens.h"
#include "ui/look_scope.h"
#include "ui/quiet_scroll.h"
#include "ui/styled_label.h"

#include <QPainter>
#include <QPdfWriter>
#include <QScrollBar>
#include <QTest>

namespace {

const QString refusal = u"This file is not text, so Tavrin does not edit it."_s;

class FilePreviewTest : public LooseFolder {
protected:
    // Writing the same name again replaces the file, which is how a test changes a picture behind
    // the preview's back. One flat colour means the centre pixel tells which version was read,
    // however the picture is scaled.
    QString picture(const QString& name, const QColor& colour) const
    {
        QImage image(60, 40, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }

    // A document of `pages` pages, each filled with its own colour and
    // numbered.
    QString document(const QString& name, int pages) const
    {
        const QString path = m_dir.filePath(name);
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A5));
        writer.setResolution(72);
        // Declared after the writer, so it is destroyed first and ends the painting while the
        // writer still exists. The PDF is complete only when both are gone, which is before the
        // caller gets to use the path.
        QPainter painter(&writer);
        for (int page = 0; page < pages; ++page) {
            // The writer starts with its first page open; a call for page 0 too would put a blank
            // page in front.
            if (page > 0)
                writer.newPage();
            const QRect sheet(0, 0, painter.device()->width(), painter.device()->height());
            // The hue moves 100 degrees a page: 0, 100, 200, 300 for four pages. Page 0 at
            // saturation 200 and value 220 comes out near red 220, green 47, blue 47.
            painter.fillRect(sheet.adjusted(40, 40, -40, -40), QColor::fromHsv(page * 100 % 360, 200, 220));
            painter.setFont(QFont(QString(), 40));
            painter.drawText(sheet, Qt::AlignCenter, u"Page %1"_s.arg(page + 1));
        }
        return path;
    }

    static QColor centre(QWidget& widget) { return widget.grab().toImage().pixelColor(widget.rect().center()); }
};

TEST_F(FilePreviewTest, APictureIsShownAndTheSameFileIsNotReadAgain)
{
    const QString red = picture(u"a.png"_s, Qt::red);
    const QString blue = picture(u"b.png"_s, Qt::blue);
    FilePreview preview(red, refusal);
    preview.resize(300, 200);
    EXPECT_EQ(preview.showing(), FilePreview::Showing::picture);
    EXPECT_EQ(centre(preview), QColor(Qt::red));

    // The file changes under the same location: it is not read again.
    picture(u"a.png"_s, Qt::green);
    preview.setFile(red, refusal);
    EXPECT_EQ(centre(preview), QColor(Qt::red));

    // Going to another file and back makes the first path a new one again, so it is read afresh
    // and the green written above appears.
    preview.setFile(blue, refusal);
    EXPECT_EQ(centre(preview), QColor(Qt::blue));
    preview.setFile(red, refusal);
    EXPECT_EQ(centre(preview), QColor(Qt::green));
}

TEST_F(FilePreviewTest, WhatIsNeitherPictureNorDocumentSaysWhy)
{
    // The length is given because the bytes start with a null, where a plain C string would end.
    // The second file has a PDF's header and no body, so the header alone must not make it a
    // document. The empty path stands for no file at all.
    for (const QString& path : {write(u"blob.bin"_s, QByteArray("\0\1\2\3", 4)),
                                write(u"broken.pdf"_s, "%PDF-1.7\nnothing more"), QString()}) {
        SCOPED_TRACE(path.toStdString());
        FilePreview preview(path, refusal);
        EXPECT_EQ(preview.showing(), FilePreview::Showing::note);
        ASSERT_TRUE(preview.message());
        EXPECT_EQ(preview.message()->text(), refusal);
    }
}

TEST_F(FilePreviewTest, ADocumentsPagesRenderAsTheyScrollIntoView)
{
    FilePreview preview(document(u"pages.pdf"_s, 4), refusal);
    preview.resize(400, 300);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    ASSERT_EQ(preview.showing(), FilePreview::Showing::document);
    PdfPages& pages = *preview.pages();
    EXPECT_EQ(pages.pageCount(), 4);

    ASSERT_TRUE(waitUntil([&] { return pages.rendering(0).has_value(); }));
    const QImage first = *pages.rendering(0);
    // The image is in device pixels, the page rectangle in logical ones: at a ratio of 2, a 300 by
    // 400 rectangle needs a 600 by 800 image.
    EXPECT_EQ(first.size(), (QSizeF(pages.pageRect(0).size()) * preview.devicePixelRatioF()).toSize());
    EXPECT_EQ(first.devicePixelRatio(), preview.devicePixelRatioF());
    // The page's own colour is in it: it was drawn, not left blank.
    const QColor drawn = first.pixelColor(first.rect().center() + QPoint(0, first.height() / 4));
    // The sample lies a quarter of the height below the centre, clear of the page number, where
    // the first page's red fill gives about 220 and 47.
    EXPECT_GT(drawn.red(), 150);
    EXPECT_LT(drawn.green(), 120);
    // The last page is far below the first: nothing asked for it yet.
    EXPECT_FALSE(pages.rendering(3).has_value());

    QScrollBar* bar = preview.findChild<QuietScroll*>()->verticalScrollBar();
    bar->setValue(bar->maximum());
    ASSERT_TRUE(waitUntil([&] { return pages.rendering(3).has_value(); }));
}

TEST_F(FilePreviewTest, Screens)
{
    QImage image(320, 200, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 320, 200);
    sky.setColorAt(0, QColor(40, 90, 160));
    sky.setColorAt(1, QColor(230, 150, 60));
    painter.fillRect(image.rect(), sky);
    // The painter has to let go of the image before it is saved.
    painter.end();
    const QString path = m_dir.filePath(u"sunset.png"_s);
    ASSERT_TRUE(image.save(path));
    for (const auto& [name, file] : {std::pair{u"preview-picture"_s, path},
                                     std::pair{u"preview-pdf"_s, document(u"notes.pdf"_s, 3)},
                                     std::pair{u"preview-refused"_s, write(u"data.bin"_s, QByteArray("\0\1", 2))}}) {
        FilePreview preview(file, refusal);
        preview.resize(640, 480);
        preview.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
        // Only the PDF has pages. Without this wait its screens could be taken before the first
        // page is drawn.
        if (preview.pages()) {
            ASSERT_TRUE(waitUntil([&] { return preview.pages()->rendering(0).has_value(); }));
        }
        renderScreens(preview, u"code"_s, name, [&](Theme theme, double scale) {
            LookScope::set(&preview, Look{theme == Theme::dark ? Palette::darkTavrin() : Palette::lightTavrin(),
                                          theme, scale});
        });
    }
}

} // namespace
