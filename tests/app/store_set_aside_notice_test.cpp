#include "app/store_container.h"
#include "app/store_set_aside_notice.h"

#include "model/task_attachments.h"
#include "platform/data_folder.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "support/scoped_home.h"
#include "support/wait_until.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The launch that sets a damaged store aside tells where the old one and the
// attachments of its tasks are kept: the new store never knew those
// attachments, so they stay in their folder unlisted.
TEST(StoreSetAsideNotice, TheLaunchThatSetTheStoreAsideSaysWhereItAndItsAttachmentsAreKept)
{
    ScopedHome home;
    Defaults defaults{home.path(QStringLiteral("settings.ini"))};
    const QDir data(dataFolder());
    QFile damaged(data.filePath(QStringLiteral("default.store")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray("this is not a database\n").repeated(300));
    damaged.close();
    const auto noticeAt = [&](StoreContainer::Origin origin) {
        return StoreSetAsideNotice::text(origin, defaults.dateValue(DefaultsKeys::storeSetAsideAt));
    };

    const std::optional<QString> told = noticeAt(StoreContainer::openIn(data.path(), defaults).origin);
    ASSERT_TRUE(told);
    const QString kept =
        StoreContainer::setAsideName(QStringLiteral("default.store"), *defaults.dateValue(DefaultsKeys::storeSetAsideAt));
    ASSERT_TRUE(QFile::exists(data.filePath(kept))) << "the notice names the file that was set aside";
    // Only that launch tells it: the next one opens the new store as it is.
    EXPECT_FALSE(noticeAt(StoreContainer::openIn(data.path(), defaults).origin));

    QWidget window;
    window.resize(600, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QPointer<QMessageBox> box = StoreSetAsideNotice::show(&window, *told);

    ASSERT_TRUE(waitUntil([&] { return box && box->isVisible(); }));
    EXPECT_EQ(box->text(), QStringLiteral("Your old bench was set aside"));
    EXPECT_EQ(box->informativeText(),
              QStringLiteral("The bench on this computer could not be opened, so Tavrin started a new one. The old "
                             "bench was set aside, not deleted: it is “%1” in %2, beside the new one. Files attached to "
                             "its tasks stay in %3.")
                  .arg(kept, data.path(), TaskAttachments::root()));
    ASSERT_EQ(box->buttons().size(), 1);
    box->buttons().front()->click();
    EXPECT_TRUE(waitUntil([&] { return box.isNull(); }));
}

} // namespace
