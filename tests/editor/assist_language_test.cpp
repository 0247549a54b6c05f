/*
 * Checks the layer that passes an editor's questions on to a language server through a target
 * looked up by a callback. One test gives it no target and expects neutral answers straight away.
 * The other runs against a real TypeScript server started by the fixture, asks for hover,
 * definition and completion in turn, then takes the target away and expects the neutral answer
 * again.
 */
#include "assist_typescript_project.h"
#include "code/assist/language_assist.h"

using namespace Qt::StringLiterals;

namespace {

// Both flags are read back in the test without a target, which shows that they come from this spec
// and not from a server.
LanguageServerSpec assistSpec()
{
    LanguageServerSpec spec;
    spec.hyphens = Hyphens::join;
    spec.completesCalls = true;
    return spec;
}

// Without a server every question has its neutral answer at once, and the
// flags of the language still hold.
TEST(AssistLanguage, WithoutATargetAnswersNeutrally)
{
    int opened = 0;
    const LanguageAssist assist(
        assistSpec(), [] { return std::nullopt; }, [&](const LSPLocation&) { ++opened; });
    EXPECT_FALSE(assist.isReady());
    EXPECT_TRUE(assist.completionTriggers().isEmpty());
    EXPECT_TRUE(assist.signatureTriggers().isEmpty());
    EXPECT_TRUE(assist.signatureRetriggers().isEmpty());
    EXPECT_FALSE(assist.resolvesCompletions());
    EXPECT_EQ(assist.hyphens(), Hyphens::join);
    EXPECT_TRUE(assist.completesCalls());

    // Each callback adds one only if its answer is the neutral one, and nothing waits in between.
    // A total of 5 therefore means that all five questions were answered before their calls
    // returned.
    int answers = 0;
    assist.completion(0, u"."_s, [&](std::optional<CompletionItem::List> list) { answers += !list; });
    CompletionItem item;
    item.label = u"x"_s;
    assist.resolve(item, [&](const CompletionItem& same) { answers += same == item; });
    assist.signatureHelp(0, std::nullopt, Retrigger::no, [&](std::optional<SignatureHelp> help) { answers += !help; });
    assist.hover(0, [&](std::optional<QString> text) { answers += !text; });
    assist.definition(0, [&](bool jumped) { answers += !jumped; });
    EXPECT_EQ(answers, 5);
    EXPECT_EQ(opened, 0);
}

// Help follows the target: the running server answers while the document is
// open in it, and nothing once the target is gone.
TEST_F(AssistTypeScriptProject, AnswersFromTheServerTheTargetNames)
{
    const QString text = u"import { debounceCall } from \"./helper\";\nconst d = debounceCall(1);\nd.\n"_s;
    launch(text);
    // A skip or a failed assertion inside launch() leaves only that function, so the test has to
    // stop here itself before it uses the server.
    if (IsSkipped() || HasFatalFailure())
        return;
    bool serving = true;
    QList<LSPLocation> opened;
    // The target callback reads the flag by reference, so clearing it later takes effect on an
    // object that already exists. The target only borrows the server, which the fixture owns.
    const LanguageAssist assist(
        assistSpec(),
        [&]() -> std::optional<LanguageAssist::Target> {
            if (!serving)
                return std::nullopt;
            return LanguageAssist::Target{server.get(), main};
        },
        [&](const LSPLocation& place) { opened.append(place); });
    EXPECT_TRUE(assist.isReady());
    EXPECT_TRUE(assist.completionTriggers().contains(u"."_s));
    EXPECT_TRUE(assist.signatureTriggers().contains(u"("_s));
    EXPECT_TRUE(assist.resolvesCompletions());

    // Searching with "(1)" finds the call and not the import; three units further is inside the
    // name.
    const qsizetype call = text.indexOf(u"debounceCall(1)"_s) + 3;
    // The outer optional tells whether the callback has run, the inner one whether it brought a
    // text. A single level could not tell a pending answer from an empty one.
    std::optional<std::optional<QString>> hover;
    assist.hover(call, [&](std::optional<QString> text) { hover = std::move(text); });
    ASSERT_TRUE(waitUntil([&] { return hover.has_value(); }, assistServerWait));
    ASSERT_TRUE(hover->has_value());
    EXPECT_TRUE((*hover)->contains(u"debounceCall"_s)) << (*hover)->toStdString();

    std::optional<bool> jumped;
    assist.definition(call, [&](bool answer) { jumped = answer; });
    ASSERT_TRUE(waitUntil([&] { return jumped.has_value(); }, assistServerWait));
    EXPECT_TRUE(*jumped);
    // A jump reports its place through the second callback, so the test looks for exactly one
    // place, on the first line of the helper file.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().url, helper);
    EXPECT_EQ(opened.first().range.start.line, 0);

    std::optional<std::optional<CompletionItem::List>> list;
    // The caret is put right behind the dot, with the dot given as the trigger character.
    assist.completion(text.indexOf(u"d.\n"_s) + 2, u"."_s,
                      [&](std::optional<CompletionItem::List> answer) { list = std::move(answer); });
    ASSERT_TRUE(waitUntil([&] { return list.has_value(); }, assistServerWait));
    ASSERT_TRUE(list->has_value());
    EXPECT_FALSE((*list)->items.isEmpty());

    serving = false;
    EXPECT_FALSE(assist.isReady());
    bool neutral = false;
    // No waiting here: without a target the callback must run within the call, and no further
    // place may be opened.
    assist.definition(call, [&](bool answer) { neutral = !answer; });
    EXPECT_TRUE(neutral);
    EXPECT_EQ(opened.size(), 1);
}

} // namespace
