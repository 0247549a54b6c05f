#include "tasks/attachment_chips.h"

#include "ui/kit_button.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct Handed {
    QString how;
    QString path;
    friend bool operator==(const Handed&, const Handed&) = default;
};

class AttachmentChipsTest : public testing::Test {
protected:
    QString write(const QString& name, const QByteArray& bytes, bool executable = false)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        if (executable)
            file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        return path;
    }

    AttachmentChips& chips(const QList<TaskAttachments::File>& files)
    {
        m_chips.setFiles(files);
        m_chips.resize(600, 200);
        m_chips.show();
        return m_chips;
    }

    static KitButton* nameButton(QWidget* chip) { return chip->findChild<KitButton*>(QStringLiteral("chipName")); }

    QList<Handed> handed;
    QTemporaryDir m_dir;
    AttachmentChips m_chips{AttachmentOpener(
        [this](const QUrl& url) {
            handed.append({"open", url.toLocalFile()});
        },
        [this](const QString& path) {
            handed.append({"show", path});
        })};
};

TEST_F(AttachmentChipsTest, OnlyFilesThatCannotRunAreOpenedTheRestAreShownInTheFileManager)
{
    struct Row {
        const char* name;
        QByteArray bytes;
        bool executable;
        const char* how;
    };
    const QList<Row> rows = {
        {"drawing.pdf", "%PDF-1.4\n", false, "open"},
        {"notes.txt", "plain words\n", false, "open"},
        {"tool",
         "\x7f"
         "ELF\x02\x01\x01",
         true, "show"},
        {"build.sh", "#!/bin/sh\necho hi\n", true, "show"},
        {"setup.sh", "#!/bin/sh\necho hi\n", false, "show"},
        {"launcher.desktop", "[Desktop Entry]\nType=Application\nExec=sh\n", false, "show"},
        {"Other.DESKTOP", "[Desktop Entry]\n", false, "show"},
    };
    QList<TaskAttachments::File> files;
    for (const Row& row : rows)
        files.append({QUuid::createUuid(), write(QString::fromLatin1(row.name), row.bytes, row.executable),
                      row.bytes.size(), true});
    AttachmentChips& shown = chips(files);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        handed.clear();
        QTest::mouseClick(nameButton(shown.chip(i)), Qt::LeftButton);
        EXPECT_EQ(handed, (QList<Handed>{{QString::fromLatin1(rows[i].how), files[i].path}}));
    }
}

TEST_F(AttachmentChipsTest, AFileNotHereCanOnlyBeRemoved)
{
    const TaskAttachments::File coming{QUuid::createUuid(), m_dir.filePath(QStringLiteral("later.pdf")), 10, false};
    AttachmentChips& shown = chips({coming});
    QSignalSpy removed(&shown, &AttachmentChips::removed);
    EXPECT_FALSE(nameButton(shown.chip(0))->isEnabled());
    std::unique_ptr<QMenu> menu(shown.makeMenu(coming, nullptr));
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Open"));
    EXPECT_FALSE(actions[0]->isEnabled());
    EXPECT_FALSE(actions[1]->isEnabled());
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_TRUE(actions[3]->isEnabled());
    actions[0]->trigger();
    actions[3]->trigger();
    QTest::mouseClick(shown.chip(0)->findChild<KitButton*>(QStringLiteral("chipRemove")), Qt::LeftButton);
    EXPECT_TRUE(handed.isEmpty());
    ASSERT_EQ(removed.size(), 2);
    EXPECT_EQ(removed[0][0].value<TaskAttachments::File>(), coming);
    EXPECT_EQ(removed[1][0].value<TaskAttachments::File>(), coming);
}

TEST_F(AttachmentChipsTest, TheTooltipMarksAFileStillComingOrOverFiftyMegabytes)
{
    const struct {
        qint64 bytes;
        bool isHere;
        const char* mark;
    } rows[] = {
        {52'428'800, true, ""},
        {52'428'801, true, " — over 50 MB, so it stays on this computer"},
        {51'000'000, true, ""},
        {90'000'000, false, " — still coming from your account"},
        {12, false, " — still coming from your account"},
    };
    for (const auto& row : rows) {
        const QString tip = AttachmentChips::tooltip({std::nullopt, QStringLiteral("/x/a.bin"), row.bytes, row.isHere});
        EXPECT_TRUE(tip.startsWith(QStringLiteral("a.bin · "))) << tip.toStdString();
        EXPECT_TRUE(tip.endsWith(QString::fromUtf8(row.mark))) << tip.toStdString();
        EXPECT_EQ(tip.count(QStringLiteral(" — ")), QString::fromUtf8(row.mark).isEmpty() ? 0 : 1);
    }
}

TEST_F(AttachmentChipsTest, ThePaperClipReportsTheChosenFilesOnceAndNothingWhenCancelled)
{
    AttachmentChips& shown = chips({});
    QSignalSpy added(&shown, &AttachmentChips::added);
    const QStringList three = {write(QStringLiteral("a.txt"), "a"), write(QStringLiteral("b.txt"), "b"),
                               write(QStringLiteral("c.txt"), "c")};
    // The user answers the open dialog the click runs: cancels, or picks the files.
    const auto clickAndAnswer = [&](const QStringList& picked) {
        QTimer::singleShot(0, &shown, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            if (picked.isEmpty())
                return dialog->reject();
            dialog->setDirectory(m_dir.path());
            QStringList quoted;
            for (const QString& path : picked)
                quoted.append(u'"' + QFileInfo(path).fileName() + u'"');
            dialog->selectFile(quoted.join(u' '));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        QTest::mouseClick(shown.attachButton(), Qt::LeftButton);
    };
    clickAndAnswer({});
    EXPECT_TRUE(added.isEmpty());
    clickAndAnswer(three);
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added[0][0].toStringList(), three);
}

} // namespace
