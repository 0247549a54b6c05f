#include "bench_fixture.h"

#include "bench/bench_code_section.h"
#include "bench/root_view.h"
#include "bench/section_area.h"
#include "code/workspace/code_workspace.h"
#include "loose/loose_file_window.h"
#include "loose/loose_file_windows.h"
#include "lsp/lsp_location.h"

#include "support/git_fixture.h"
#include "support/scoped_home.h"
#include "support/wait_until.h"

#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

class CodeSectionLanguageTest : public BenchFixture {};

// A definition a language server finds outside the checkout (a system header,
// say) opens in a file window of its own in the window as the app builds it.
TEST_F(CodeSectionLanguageTest, ADefinitionOutsideTheCheckoutOpensInAFileWindow)
{
    ScopedHome home;
    GitFixture git;
    git.init(u"repo"_s);
    git.write(u"repo/main.c"_s, "#include <outside.h>\n");
    git.commit(u"repo"_s);
    QTemporaryDir elsewhere;
    const QString header = elsewhere.filePath(u"outside.h"_s);
    QFile file(header);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("int first;\nint second;\n");
    file.close();

    const auto window = showCodeWindow();
    window->state().codeRequests().setFolderRequest(QUrl::fromLocalFile(git.path(u"repo"_s)));
    window->rootView().refresh();
    CodeWorkspace& workspace = window->rootView().sectionArea()->code().workspace();
    ASSERT_TRUE(waitUntil([&] { return workspace.checkoutScan().scan().has_value(); }));

    LooseFileWindows& files = LooseFileWindows::shared();
    const qsizetype before = files.windows().size();
    LSPLocation location;
    location.url = QUrl::fromLocalFile(header);
    location.place = {.line = 2, .columns = {}};
    workspace.languageTools().openLocation(location);
    ASSERT_EQ(files.windows().size(), before + 1) << "no file window opened";
    files.windows().constLast()->close();
}

} // namespace
