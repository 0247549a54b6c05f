/*
 * Drives the attachment route from request to parsed reply: each test puts tasks, file records and
 * copies in place, sends a GET, runs the reply's later work and checks the status, error or JSON
 * record. A record and its copy on disk are made separately, so a test can have one without the
 * other, and the copy's path is derived from the record, which therefore has to exist first. The
 * tests cover how a file is picked, which names and links are refused, where text is cut, and how
 * pictures and PDFs are sent. The PDF tests build their documents in memory.
 */
#include "bench_routes.h"

#include "agentapi/agent_text.h"
#include "model/task_attachments.h"
#include "model/task_file.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// GET tasks/attachment through the real router, over copies in the test's
// own attachments folder.
class AttachmentRouteTest : public BenchRoutes {
protected:
    // The reply as the server sends it: the file is read by the reply's later
    // work, which the server runs on the pool.
    HTTPResponse read(const QString& task, const std::optional<QString>& name = std::nullopt)
    {
        // Encoding keeps spaces, quotes, slashes and ampersands in a title from breaking the
        // query: the blank title of two spaces is sent as %20%20. The encoded form is plain ASCII,
        // so fromLatin1 loses nothing.
        QString path = u"/v1/tasks/attachment?task="_s + QString::fromLatin1(QUrl::toPercentEncoding(task));
        // No value leaves the key out, while an empty string sends "name=" with nothing after it.
        // The table below tries both on Fire and expects the same file.
        if (name)
            path += u"&name="_s + QString::fromLatin1(QUrl::toPercentEncoding(*name));
        HTTPResponse reply = send(u"GET"_s, path);
        // A reply without later work is already complete, as a refusal made up front can be.
        // Otherwise the status and body to check are those of the reply that the later work
        // returns.
        return reply.later ? reply.later() : reply;
    }

    // A file attached to `task` as the app attaches one: its bytes copied in.
    TaskFile* attach(ProjectTask& task, const QString& name, const QByteArray& bytes)
    {
        // The record comes first because the copy's path is worked out from it.
        TaskFile* file = row(task, name, bytes.size());
        // Opening a QFile for writing creates the file but not its folders, so they are made here.
        QDir().mkpath(QFileInfo(TaskAttachments::path(*file)).path());
        QFile copy(TaskAttachments::path(*file));
        // An EXPECT, since gtest's ASSERT macros return without a value and can't be used in a
        // function that returns a pointer.
        EXPECT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(bytes);
        // The copy is closed as it goes out of scope here, which flushes its bytes before a test
        // reads them.
        return file;
    }

    // A file record as sync brings it, its copy not written.
    TaskFile* row(ProjectTask& task, const QString& name, qint64 bytes = 10)
    {
        // The size is just what the record claims; nothing is written to disk to match it.
        auto* file = context->insert(ModelObject::make<TaskFile>(task.id(), name, bytes, QString(), now));
        save();
        return file;
    }

    // A body that isn't a JSON object gives an empty one, so the lookups in a test yield empty
    // values and its expectations fail without a crash.
    static QJsonObject object(const HTTPResponse& reply) { return json(reply).toObject(); }

    // Stands for a place beyond the attachments folder; it is deleted along with the fixture, so
    // each test gets a new one.
    QTemporaryDir outside;
};

// Names match whatever their case, and an id works in place of a name. The errors list names
// alphabetically and not in the order attached: sketch.txt goes in first, yet Notes.md is listed
// first.
TEST_F(AttachmentRouteTest, TheFileIsPickedByNameOrIdOrAsTheOnlyOne)
{
    attach(*glaze, u"sketch.txt"_s, "the sketch");
    TaskFile* notes = attach(*glaze, u"Notes.md"_s, "the notes");
    attach(*fire, u"only.txt"_s, "alone");
    const struct {
        QString task;
        std::optional<QString> name;
        int status;
        QString expected; // the text read, or the error
    } cases[] = {
        {u"Fire"_s, std::nullopt, 200, u"alone"_s},
        {u"Fire"_s, u""_s, 200, u"alone"_s},
        {u"glaze"_s, u"SKETCH.TXT"_s, 200, u"the sketch"_s},
        {u"Glaze"_s, uuidText(notes->id()), 200, u"the notes"_s},
        {u"Glaze"_s, std::nullopt, 400, u"Which one? “Glaze” has 2: Notes.md, sketch.txt."_s},
        {u"Glaze"_s, u"plan.pdf"_s, 404, u"“Glaze” has no attachment called 'plan.pdf'. It has: Notes.md, sketch.txt."_s},
        {u"Glaze"_s, uuidText(QUuid::createUuid()), 404, u"“Glaze” has no attachment called '"_s},
        {u"Warp"_s, std::nullopt, 404, u"“Warp” has no attachments."_s},
        {u"  "_s, std::nullopt, 400, u"A task is needed: its id from list_tasks, or its title."_s},
    };
    // Inside the loop `row` is a case of the table and hides the fixture's method of that name.
    for (const auto& row : cases) {
        const HTTPResponse reply = read(row.task, row.name);
        EXPECT_EQ(reply.status, row.status) << row.task.toStdString() << reply.body.constData();
        const QString got = row.status == 200 ? object(reply)[u"text"_s].toString() : error(reply);
        // Compared by its start because the unknown id is random: that case can fix its error just
        // up to the opening quote.
        EXPECT_TRUE(got.startsWith(row.expected)) << got.toStdString();
    }
    const QJsonObject record = object(read(u"Fire"_s));
    EXPECT_EQ(record[u"task"_s].toString(), u"Fire"_s);
    EXPECT_EQ(record[u"name"_s].toString(), u"only.txt"_s);
    // The five bytes of "alone".
    EXPECT_EQ(record[u"bytes"_s].toInteger(), 5);
    EXPECT_TRUE(record[u"path"_s].toString().startsWith(TaskAttachments::root() + u'/'));
    // Here the task key is missing altogether, unlike the blank title in the table; both are
    // refused with 400.
    EXPECT_EQ(send(u"GET"_s, u"/v1/tasks/attachment"_s).status, 400);
}

TEST_F(AttachmentRouteTest, AFileNotCopiedHereYetIsRefusedUntilItLands)
{
    // Just the record, so the route knows the file but finds no copy of it.
    TaskFile* file = row(*fire, u"later.txt"_s);
    const HTTPResponse waiting = read(u"Fire"_s);
    EXPECT_EQ(waiting.status, 409);
    EXPECT_EQ(
        error(waiting),
        u"“later.txt” was attached on another computer and is still being downloaded here. Try again in a minute."_s);

    // From here the copy's arrival is the one thing that changes; the record is not touched. It
    // still claims 10 bytes while "landed" has 6, so the text read follows the copy and not the
    // recorded size.
    QDir().mkpath(QFileInfo(TaskAttachments::path(*file)).path());
    QFile copy(TaskAttachments::path(*file));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write("landed");
    // Closed by hand because the read comes before the end of the scope, and unflushed bytes would
    // be missing from it.
    copy.close();
    EXPECT_EQ(object(read(u"Fire"_s))[u"text"_s].toString(), u"landed"_s);
}

// Names arrive in synced rows; only one plain file name inside the file's own
// folder is ever read, and a link there never leads out of the attachments.
TEST_F(AttachmentRouteTest, ANameOrLinkThatLeadsOutOfTheAttachmentsIsNeverRead)
{
    // The file really exists and can be read, so a reply without its text shows that the route
    // held back, not that there was nothing to find.
    const QString secretPath = outside.filePath(u"secret.txt"_s);
    QFile secret(secretPath);
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("top secret");
    secret.close();
    // A text that opens the way up from the file's folder to the secret.
    const QString upward = u"../../"_s + QDir(TaskAttachments::root()).relativeFilePath(secretPath);

    // Empty and dot names, a bare separator, an absolute path, two relative climbs and a name with
    // a zero inside. The _s literal keeps its full length, so the part after the zero is not lost.
    for (const QString& name :
         {u""_s, u"."_s, u".."_s, u"/"_s, secretPath, upward, u"a/../../secret.txt"_s, u"nul\0name"_s}) {
        // Each name gets its own task, where its file is the sole attachment and is picked without
        // a name in the request.
        ProjectTask* task = addTask(*kiln, u"Task with “"_s + name + u'”');
        row(*task, name);
        // Asked for by id, so that the odd characters in the title play no part in finding the
        // task.
        const HTTPResponse reply = read(uuidText(task->id()));
        // No download ever makes it readable: it is refused, not asked to wait.
        EXPECT_EQ(reply.status, 403) << name.toStdString();
        // The expected text quotes the name through the same helper as other agent texts, since
        // names such as the one with a zero byte can't simply be spelled out here.
        EXPECT_EQ(error(reply), AgentText::quoted(name) + u" has a name that can't be a file's name here, so it isn't read."_s)
            << name.toStdString();
        EXPECT_FALSE(reply.body.contains("top secret")) << name.toStdString();
    }

    // A link in the file's folder, and a file's folder that is itself a link.
    ProjectTask* linked = addTask(*kiln, u"Linked"_s);
    TaskFile* file = row(*linked, u"notes.txt"_s);
    QDir().mkpath(QFileInfo(TaskAttachments::path(*file)).path());
    // The name is a plain one and the link's target exists, so the refusal can rest only on where
    // the link leads.
    ASSERT_TRUE(QFile::link(secretPath, TaskAttachments::path(*file)));
    ProjectTask* folderLinked = addTask(*kiln, u"Folder linked"_s);
    TaskFile* inLinkedFolder = row(*folderLinked, u"secret.txt"_s);
    // No mkpath for this folder: the link has to take its place, and creating a link fails where
    // something already exists. The file's own path then resolves to secret.txt in the outside
    // folder.
    ASSERT_TRUE(QFile::link(outside.path(), QFileInfo(TaskAttachments::path(*inLinkedFolder)).path()));
    for (const auto& [task, name] : {std::pair{"Linked", "notes.txt"}, std::pair{"Folder linked", "secret.txt"}}) {
        const HTTPResponse reply = read(QString::fromLatin1(task));
        EXPECT_EQ(reply.status, 403) << task;
        EXPECT_EQ(error(reply), u"“"_s + QString::fromLatin1(name) +
                                    u"” leads out of the attachments folder, so it isn't read."_s)
            << task;
        EXPECT_FALSE(reply.body.contains("top secret")) << task;
    }
}

// Length is counted in characters as a reader sees them, up to 200,000, and what counts as text is
// decided by the bytes: an unknown extension is shown, while a .txt with bad bytes is not.
TEST_F(AttachmentRouteTest, TextIsCutAtItsCharactersAndOnlyTextCountsAsText)
{
    // Three bytes in UTF-8. Repeated 200,001 times it is one character over the limit, so the cut
    // must leave 400,000 code points; a cut by code points or bytes would give another count.
    const QByteArray accented = QString(u"e\u0301"_s).toUtf8(); // one character, two code points
    // A zero at offset 9000 still leaves the file a text of 9001 characters, while one at offset
    // 100 makes it no text. The pair pins that a zero byte counts against a file only near its
    // start.
    QByteArray zeroLate(9000, 'a');
    zeroLate += '\0';
    QByteArray zeroEarly(100, 'a');
    zeroEarly += '\0';
    const struct {
        QString name;
        QByteArray bytes;
        // latin1.txt ends in 0xE9 and cut-short.txt in 0xC3, bytes that open a UTF-8 sequence
        // which never gets finished. Neither file is over the limit, so its last byte can't be
        // excused as the effect of a cut.
        std::optional<qsizetype> characters; // none: not shown as text
        bool truncated;
    } cases[] = {
        {u"long.txt"_s, QByteArray(250'000, 'x'), 200'000, true},
        {u"exact.txt"_s, QByteArray(200'000, 'x'), 200'000, false},
        {u"accents.txt"_s, accented.repeated(200'001), 200'000, true},
        {u"late-zero.log"_s, zeroLate, 9001, false},
        {u"early-zero.txt"_s, zeroEarly, std::nullopt, false},
        {u"notes.unknownext"_s, "plain words", 11, false},
        {u"latin1.txt"_s, "caf\xe9", std::nullopt, false},
        {u"cut-short.txt"_s, "ends mid \xc3", std::nullopt, false},
        {u"archive.zip"_s, "PK\x03\x04 words", std::nullopt, false},
    };
    for (const auto& row : cases) {
        ProjectTask* task = addTask(*kiln, u"Read "_s + row.name);
        attach(*task, row.name, row.bytes);
        const QJsonObject record = object(read(task->title()));
        if (!row.characters) {
            EXPECT_FALSE(record.contains(u"text"_s)) << row.name.toStdString();
            EXPECT_EQ(record[u"note"_s].toString(),
                      u"Not text, a picture or a PDF, so it isn't shown here. It's on this computer at its path."_s)
                << row.name.toStdString();
            EXPECT_FALSE(record[u"path"_s].toString().isEmpty());
            // The checks below read the expected count, which this case doesn't have.
            continue;
        }
        const QString text = record[u"text"_s].toString();
        // The count and the prefix check together fix the text exactly: the right length, and
        // nothing altered or skipped.
        EXPECT_EQ(AgentText::characterCount(text), *row.characters) << row.name.toStdString();
        EXPECT_TRUE(QString::fromUtf8(row.bytes).startsWith(text)) << row.name.toStdString();
        // The key is left out when nothing was cut, not sent as false.
        EXPECT_EQ(record.contains(u"truncated"_s), row.truncated) << row.name.toStdString();
        if (row.truncated) {
            EXPECT_EQ(record[u"truncated"_s], QJsonValue(true));
        }
    }
}

// A file far larger than any reply is read no further than a reply carries.
TEST_F(AttachmentRouteTest, AHugeTextFileIsReadOnlyAsFarAsTheReplyCarries)
{
    // The cast matters: 3 << 30 is 3,221,225,472, more than a 32-bit int holds.
    TaskFile* file = row(*fire, u"huge.log"_s, qint64(3) << 30);
    QDir().mkpath(QFileInfo(TaskAttachments::path(*file)).path());
    QFile copy(TaskAttachments::path(*file));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    // More than the 200,000 characters a reply carries, so the cut falls among these bytes and the
    // zeros after them never show.
    copy.write(QByteArray(300'000, 'y'));
    // Three gigabytes on disk, nearly all a hole that reads as zero bytes.
    ASSERT_TRUE(copy.resize(qint64(3) << 30));
    copy.close();
    const QJsonObject record = object(read(u"Fire"_s));
    EXPECT_EQ(record[u"text"_s].toString(), QString(200'000, u'y'));
    EXPECT_EQ(record[u"truncated"_s], QJsonValue(true));
    // The size of the whole file, not of the part that was read.
    EXPECT_EQ(record[u"bytes"_s].toInteger(), qint64(3) << 30);
}

// A PNG goes out byte for byte, while a BMP is converted to JPEG on the way.
TEST_F(AttachmentRouteTest, PicturesGoAsTheyAreOrAsJpeg)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    {
        // The buffer writes into the array it was given, and the block ends it before the bytes
        // are used.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    QByteArray bmp;
    {
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "BMP");
    }
    attach(*fire, u"sketch.png"_s, png);
    attach(*glaze, u"photo.bmp"_s, bmp);

    const QJsonArray asIs = object(read(u"Fire"_s))[u"images"_s].toArray();
    ASSERT_EQ(asIs.size(), 1);
    EXPECT_EQ(asIs[0][u"mimeType"_s].toString(), u"image/png"_s);
    // Equal bytes show that the picture was not decoded and encoded again.
    EXPECT_EQ(QByteArray::fromBase64(asIs[0][u"base64"_s].toString().toLatin1()), png);

    const QJsonObject converted = object(read(u"Glaze"_s));
    EXPECT_FALSE(converted.contains(u"text"_s));
    const QJsonArray jpeg = converted[u"images"_s].toArray();
    ASSERT_EQ(jpeg.size(), 1);
    EXPECT_EQ(jpeg[0][u"mimeType"_s].toString(), u"image/jpeg"_s);
    // JPEG is lossy, so the decoded size is compared and not the pixels.
    EXPECT_EQ(QImage::fromData(QByteArray::fromBase64(jpeg[0][u"base64"_s].toString().toLatin1())).size(),
              QSize(64, 48));
}

// PDFs written here, object by object: A4 pages that say a line in a
// standard font, or scans whose pages are only a picture.
class AttachmentPdfTest : public AttachmentRouteTest {
protected:
    // Object n of the PDF is objects[n - 1]. The first four are the catalog, the page tree, the
    // font and a picture of 2 by 2 grey pixels; each page then adds its content and itself, so
    // page one is objects 5 and 6. An empty text makes scans.
    static QByteArray pdf(int pages, const QByteArray& text)
    {
        // The second entry is a placeholder: the page tree lists the pages' numbers, which are
        // known only after the loop.
        QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>", QByteArray(),
                                  "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                                  "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray "
                                  "/BitsPerComponent 8 /Length 4 >>\nstream\n\x40\x80\xc0\xff\nendstream"};
        QByteArray kids;
        for (int page = 0; page < pages; ++page) {
            // A scan stretches the picture over the whole page. A text page ends its line with the
            // page number, so a test can tell the pages apart.
            const QByteArray content =
                text.isEmpty() ? QByteArray("q 595 0 0 842 0 0 cm /Scan Do Q")
                               : "BT /F1 24 Tf 72 720 Td (" + text + ' ' + QByteArray::number(page + 1) + ") Tj ET";
            objects.append("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content +
                           "\nendstream");
            // At this point the list's size is the number of the content object just added: 5 for
            // the first page. After the append it is the page's own number, 6, which goes into the
            // kids.
            objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " +
                           QByteArray::number(objects.size()) +
                           " 0 R /Resources << /Font << /F1 3 0 R >> /XObject << /Scan 4 0 R >> >> >>");
            kids += QByteArray::number(objects.size()) + " 0 R ";
        }
        objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>";
        QByteArray file = "%PDF-1.4\n";
        QList<qsizetype> offsets;
        for (qsizetype at = 0; at < objects.size(); ++at) {
            // Taken before the object is written, as the table needs the byte where it starts: 9
            // for the first, just after the header line.
            offsets.append(file.size());
            file += QByteArray::number(at + 1) + " 0 obj\n" + objects[at] + "\nendobj\n";
        }
        const qsizetype xref = file.size();
        // The count is one higher than the objects because entry 0 heads the free list. Each entry
        // must be exactly 20 bytes, hence the padded offsets and the space before the line feed.
        file += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
        for (const qsizetype offset : offsets)
            file += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
        file += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
                QByteArray::number(xref) + "\n%%EOF\n";
        return file;
    }
};

// A PDF with a text layer gives its text and no pictures. One without gives pictures of at most
// four pages, and a note only if pages were left out.
TEST_F(AttachmentPdfTest, APdfGivesItsTextOrItsFirstPagesAsPictures)
{
    attach(*fire, u"sketch.pdf"_s, pdf(2, "Glaze at 1240 degrees"));
    const QJsonObject text = object(read(u"Fire"_s));
    EXPECT_EQ(text[u"pages"_s].toInt(), 2);
    EXPECT_TRUE(text[u"text"_s].toString().startsWith(u"Glaze at 1240 degrees 1"_s))
        << text[u"text"_s].toString().toStdString();
    EXPECT_TRUE(text[u"text"_s].toString().contains(u"Glaze at 1240 degrees 2"_s));
    EXPECT_FALSE(text.contains(u"images"_s));

    const struct {
        int pages;
        qsizetype pictures;
        QString note;
    } scans[] = {
        {9, 4, u"A scan with no text layer: the first 4 of its 9 pages, as pictures."_s},
        {3, 3, QString()},
    };
    for (const auto& scan : scans) {
        ProjectTask* task = addTask(*kiln, u"Scan of "_s + QString::number(scan.pages));
        attach(*task, u"scan.pdf"_s, pdf(scan.pages, QByteArray()));
        const QJsonObject record = object(read(task->title()));
        EXPECT_EQ(record[u"pages"_s].toInt(), scan.pages);
        EXPECT_FALSE(record.contains(u"text"_s));
        const QJsonArray pictures = record[u"images"_s].toArray();
        ASSERT_EQ(pictures.size(), scan.pictures);
        EXPECT_EQ(pictures[0][u"mimeType"_s].toString(), u"image/jpeg"_s);
        const QImage first = QImage::fromData(QByteArray::fromBase64(pictures[0][u"base64"_s].toString().toLatin1()));
        // The long side of 842 points becomes 1600 pixels, which makes the short one about 1131.
        // The tolerance allows for rounding.
        EXPECT_NEAR(std::max(first.width(), first.height()), 1600, 2) << "the longer side of a page at 1600 points";
        // A missing note reads as an empty string, which equals the null one expected for the scan
        // of three pages.
        EXPECT_EQ(record[u"note"_s].toString(), scan.note);
    }
}

} // namespace
