#include "support/origin_clone.h"

using namespace Qt::StringLiterals;

void OriginClone::make(const GitFixture& git)
{
    git.init(u"seed"_s);
    git.write(u"seed/README"_s, "one\n");
    git.commit(u"seed"_s);
    git.git(u"."_s, {u"clone"_s, u"--quiet"_s, u"--bare"_s, u"seed"_s, u"origin.git"_s});
    git.git(u"."_s, {u"clone"_s, u"--quiet"_s, u"origin.git"_s, u"clone"_s});
}

OriginClone::Branch OriginClone::pushBranch(const GitFixture& git, const QString& branch, int unpushed)
{
    git.git(u"clone"_s, {u"switch"_s, u"--quiet"_s, u"-c"_s, branch});
    git.write(u"clone/pushed.c"_s, "pushed\n");
    Branch made{.pushed = git.commit(u"clone"_s), .tip = {}};
    git.git(u"clone"_s, {u"push"_s, u"--quiet"_s, u"origin"_s, branch});
    made.tip = made.pushed;
    for (int i = 0; i < unpushed; ++i) {
        git.write(u"clone/local-%1.c"_s.arg(i), "local\n");
        made.tip = git.commit(u"clone"_s);
    }
    return made;
}

QString OriginClone::advanceMain(const GitFixture& git)
{
    git.write(u"seed/README"_s, "two\n");
    const QString moved = git.commit(u"seed"_s);
    git.git(u"seed"_s, {u"push"_s, u"--quiet"_s, git.path(u"origin.git"_s), u"main"_s});
    return moved;
}
