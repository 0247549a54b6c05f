#include "agents/picture_attachment.h"
#include "support/wait_until.h"

#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class PictureAttachmentTest : public testing::Test {
protected:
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
        QRandomGenerator random(7);
        for (int y = 0; y < size.height(); ++y) {
            auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = 0; x < size.width(); ++x)
                line[x] = random.generate() | 0xff000000u;
        }
        const QString path = m_folder.filePath(name);
        EXPECT_TRUE(image.save(path, format));
        return path;
    }

    QTemporaryDir m_folder;
};

TEST_F(PictureAttachmentTest, TheNameDecidesAndLargePicturesAreShrunkToJpeg)
{
    const QByteArray text(PictureAttachment::sentAsIs, 't');
    const QString exactly = file(u"exactly.png"_s, text);
    EXPECT_EQ(PictureAttachment::read(exactly), (AgentPicture{u"image/png"_s, text})) << "bytes are not inspected";
    EXPECT_EQ(PictureAttachment::read(file(u"over.png"_s, text + 't')), std::nullopt) << "too large, and no picture";
    EXPECT_EQ(PictureAttachment::read(file(u"small.gif"_s, "GIF89a")), (AgentPicture{u"image/gif"_s, "GIF89a"}));
    EXPECT_EQ(PictureAttachment::read(file(u"notes.txt"_s, "hello")), std::nullopt);
    EXPECT_EQ(PictureAttachment::read(file(u"spec.pdf"_s, "%PDF-1.4")), std::nullopt);
    EXPECT_EQ(PictureAttachment::read(file(u"no-extension"_s, "\x89PNG")), std::nullopt);
    EXPECT_EQ(PictureAttachment::read(m_folder.filePath(u"missing.png"_s)), std::nullopt);

    struct Case {
        const char* name;
        QString path;
        QSize sent;
    };
    const QList<Case> cases = {
        {"large PNG", noise(u"large.png"_s, {2400, 1200}, "png"), {2000, 1000}},
        {"BMP of any size", noise(u"small.bmp"_s, {30, 60}, "bmp"), {30, 60}},
    };
    for (const Case& c : cases) {
        const std::optional<AgentPicture> picture = PictureAttachment::read(c.path);
        ASSERT_TRUE(picture) << c.name;
        EXPECT_EQ(picture->mediaType, u"image/jpeg"_s) << c.name;
        EXPECT_EQ(QImage::fromData(picture->bytes, "jpeg").size(), c.sent) << c.name;
    }
}

TEST_F(PictureAttachmentTest, AttachmentsAreReadOffTheInterfaceThreadInOrder)
{
    const QString picture = file(u"a.png"_s, "png bytes");
    const QString document = file(u"b.pdf"_s, "%PDF");
    QObject owner;
    std::optional<QList<AgentAttachment>> read;
    PictureAttachment::readAll(&owner, {picture, document},
                               [&](QList<AgentAttachment> attachments) { read = attachments; });
    ASSERT_TRUE(waitUntil([&] { return read.has_value(); }));
    ASSERT_EQ(read->size(), 2);
    EXPECT_EQ(read->at(0).path, picture);
    EXPECT_EQ(read->at(0).picture, (AgentPicture{u"image/png"_s, "png bytes"}));
    EXPECT_EQ(read->at(1).path, document);
    EXPECT_EQ(read->at(1).picture, std::nullopt);
}

} // namespace
