#include "ui/dialog_folder.h"

#include "support/scoped_home.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A dialog as the app's are made: with no folder of its own.
struct Dialog {
    explicit Dialog(QFileDialog::FileMode mode)
    {
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(mode);
        DialogFolder::prepare(dialog);
    }
    QString opensIn() const { return QDir::cleanPath(dialog.directory().absolutePath()); }
    QFileDialog dialog;
};

// The dialogs open where the user last chose something, whichever dialog it
// was, a folder chosen as a folder included; once that folder is gone, in the
// home folder, never in the folder the app was started from.
TEST(DialogFolder, OpensWhereTheLastChoiceWasElseAtHome)
{
    ScopedHome home;
    ASSERT_TRUE(QDir().mkpath(home.path(u"receipts"_s)) && QDir().mkpath(home.path(u"src/gears"_s)));
    QFile receipt(home.path(u"receipts/march.pdf"_s));
    ASSERT_TRUE(receipt.open(QIODevice::WriteOnly));
    receipt.close();

    {
        Dialog attach(QFileDialog::ExistingFiles);
        attach.dialog.setDirectory(home.path(u"receipts"_s));
        attach.dialog.selectFile(u"march.pdf"_s);
        DialogFolder::remember(attach.dialog);
    }
    EXPECT_EQ(Dialog(QFileDialog::AnyFile).opensIn(), home.path(u"receipts"_s)) << "the export after an attach";

    {
        Dialog repository(QFileDialog::Directory);
        repository.dialog.selectFile(home.path(u"src/gears"_s));
        DialogFolder::remember(repository.dialog);
    }
    EXPECT_EQ(Dialog(QFileDialog::ExistingFiles).opensIn(), home.path(u"src/gears"_s));

    ASSERT_TRUE(QDir(home.path(u"src"_s)).removeRecursively());
    const Dialog afterwards(QFileDialog::ExistingFiles);
    EXPECT_EQ(afterwards.opensIn(), QDir::cleanPath(home.root()));
    EXPECT_NE(afterwards.opensIn(), QDir::cleanPath(QDir::currentPath()));
}

} // namespace
