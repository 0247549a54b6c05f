/*
 * Writes small and large files into a temporary folder and checks what PictureAttachment makes of
 * them. A single read yields either a media type with bytes or nothing, depending on the content
 * and not on the file name. PNG and GIF content within the size limit comes back byte for byte,
 * while the oversized PNG and the BMP come back as JPEG. Reading a list delivers its result
 * through a callback, so that test waits before it looks at the attachments.
 */
#include "agents/picture_attachment.h"
#include "support/wait_until.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// GoogleTest builds a new fixture for each test, so every test has its own folder, which is
// deleted along with its files afterwards.
class PictureAttachmentTest : public testing::Test {
protected:
    // EXPECT is used because ASSERT cannot be used in a function that returns a value. The file is
    // closed when `out` goes out of scope, so the bytes are on disk before the path is used.
    QString file(const QString& name, const QByteArray& bytes) const
    {
        const QString path = m_folder.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }

    // A picture of noise, which compresses badly: large on the disk.
    QString noise(const QString& name, QSize size, const char* format) const
    {
        QImage image(size, QImage::Format_RGB32);
        // A fixed seed gives the same pixels in every run.
        QRandomGenerator random(7);
        for (int y = 0; y < size.height(); ++y) {
            auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
            // Format_RGB32 expects the top byte to be 0xff, so only the lower three bytes stay
            // random.
            for (int x = 0; x < size.width(); ++x)
                line[x] = random.generate() | 0xff000000u;
        }
        const QString path = m_folder.filePath(name);
        EXPECT_TRUE(image.save(path, format));
        return path;
    }

    // A small picture's bytes in `format`.
    static QByteArray pictureBytes(const char* format)
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    }

    QTemporaryDir m_folder;
};

TEST_F(PictureAttachmentTest, TheContentDecidesAndLargePicturesAreShrunkToJpeg)
{
    const QByteArray png = pictureBytes("png");
    // Zeros after the end of the PNG bring the file to exactly sentAsIs bytes. The limit itself
    // still counts as small, and the padding must come back too.
    const QByteArray large = png + QByteArray(PictureAttachment::sentAsIs - png.size(), '\0');
    EXPECT_EQ(PictureAttachment::read(file(u"exactly.png"_s, large)), (AgentPicture{u"image/png"_s, large}));
    // Six bytes of signature cannot be decoded as an image, so small files are accepted by how
    // they begin.
    EXPECT_EQ(PictureAttachment::read(file(u"small.gif"_s, "GIF89a")), (AgentPicture{u"image/gif"_s, "GIF89a"}));
    EXPECT_EQ(PictureAttachment::read(file(u"screenshot"_s, png)), (AgentPicture{u"image/png"_s, png}))
        << "a picture without an extension is still one";
    const QByteArray text(1000, 't');
    struct NoPicture {
        const char* name;
        QString path;
    };
    // The text of sentAsIs + 1 bytes is one byte over the limit, so it covers the refusal of large
    // files as well.
    const QList<NoPicture> none = {
        {"text named as a picture", file(u"fake.png"_s, text)},
        {"text named as a JPEG", file(u"fake.jpg"_s, "hello")},
        {"large text named as a picture", file(u"over.png"_s, QByteArray(PictureAttachment::sentAsIs + 1, 't'))},
        {"text", file(u"notes.txt"_s, "hello")},
        {"a document", file(u"spec.pdf"_s, "%PDF-1.4")},
        {"a missing file", m_folder.filePath(u"missing.png"_s)},
    };
    for (const NoPicture& c : none)
        EXPECT_EQ(PictureAttachment::read(c.path), std::nullopt) << c.name;

    struct Case {
        const char* name;
        QString path;
        QSize sent;
    };
    // The longer side is brought down to 2000: 2400 x 1200 is scaled by 5/6 to 2000 x 1000. The
    // BMP keeps its 30 x 60 pixels and changes only its format.
    const QList<Case> cases = {
        {"large PNG", noise(u"large.png"_s, {2400, 1200}, "png"), {2000, 1000}},
        {"BMP of any size", noise(u"small.bmp"_s, {30, 60}, "bmp"), {30, 60}},
    };
    for (const Case& c : cases) {
        const std::optional<AgentPicture> picture = PictureAttachment::read(c.path);
        ASSERT_TRUE(picture) << c.name;
        EXPECT_EQ(picture->mediaType, u"image/jpeg"_s) << c.name;
        // Decoding explicitly as JPEG proves that the bytes match the media type, since a failed
        // decode gives an empty size.
        EXPECT_EQ(QImage::fromData(picture->bytes, "jpeg").size(), c.sent) << c.name;
    }
}

TEST_F(PictureAttachmentTest, AttachmentsAreReadOffTheInterfaceThreadInOrder)
{
    const QByteArray png = pictureBytes("png");
    const QString picture = file(u"a.png"_s, png);
    const QString document = file(u"b.pdf"_s, "%PDF");
    QObject owner;
    // Stays empty until the callback runs, which keeps "not called yet" apart from an empty list.
    std::optional<QList<AgentAttachment>> read;
    PictureAttachment::readAll(&owner, {picture, document},
                               [&](QList<AgentAttachment> attachments) { read = attachments; });
    ASSERT_TRUE(waitUntil([&] { return read.has_value(); }));
    ASSERT_EQ(read->size(), 2);
    EXPECT_EQ(read->at(0).path, picture);
    EXPECT_EQ(read->at(0).picture, (AgentPicture{u"image/png"_s, png}));
    // A file that is no picture keeps its place and path in the list, just without picture data.
    EXPECT_EQ(read->at(1).path, document);
    EXPECT_EQ(read->at(1).picture, std::nullopt);
}

} // namespace
