/*
 * Feeds JSON to the decoders of the request records and checks that a request is read completely
 * or refused. A table pairs a literal with the decoder for its record and the expected outcome,
 * and one parameterised test runs through it. The separate tests look at what the table's yes or
 * no can't show: an absent list against an empty one, and the text of an error.
 */
#include "relay/record_coding.h"
#include "relay/request_records.h"

#include "support/case_name.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace MacLink;

namespace {

struct RequestCase {
    std::string name;
    std::function<bool(const QJsonValue&)> reads;
    const char* json;
    bool readable;
};

// Hides the record type behind one signature and keeps just whether the decode succeeded, so that
// a single table can hold cases for different records.
template <typename Record> std::function<bool(const QJsonValue&)> readsAs()
{
    return [](const QJsonValue& value) { return decodeRecord<Record>(value).has_value(); };
}

class RequestReading : public testing::TestWithParam<RequestCase> {};

} // namespace

TEST_P(RequestReading, ReadsWholeOrNotAtAll)
{
    EXPECT_EQ(GetParam().reads(QJsonDocument::fromJson(GetParam().json).object()), GetParam().readable);
}

// Many refused cases differ from a readable one in a single point: search is read, and the same
// request without regex is not. In attachmentNotBase64 the first attachment is good and the second
// spoils the whole message. A null title counts as none, but text where a number belongs is
// refused, as in eventsAfterText.
INSTANTIATE_TEST_SUITE_P(
    Requests, RequestReading,
    testing::Values(
        RequestCase{"search", readsAs<SearchRequest>(),
                    R"({"checkout":"/c","query":"q","matchCase":false,"wholeWord":true,"regex":false})", true},
        RequestCase{"searchWithoutRegex", readsAs<SearchRequest>(),
                    R"({"checkout":"/c","query":"q","matchCase":false,"wholeWord":true})", false},
        RequestCase{"fileAction", readsAs<FileActionRequest>(), R"({"checkout":"/c","action":"rename","path":"a","name":"b"})", true},
        RequestCase{"unknownFileAction", readsAs<FileActionRequest>(), R"({"checkout":"/c","action":"chmod","path":"a"})", false},
        RequestCase{"attachmentNotBase64", readsAs<MessageRequest>(),
                    R"({"session":"s","text":"t","attachments":[{"name":"a","data":"AA=="},{"name":"b","data":"**"}]})", false},
        RequestCase{"answersOfText", readsAs<AnswerRequest>(), R"({"session":"s","request":"r","allow":true,"answers":{"q":"a"}})", true},
        RequestCase{"answerOfNumber", readsAs<AnswerRequest>(), R"({"session":"s","request":"r","allow":true,"answers":{"q":1}})", false},
        RequestCase{"eventsAfterText", readsAs<EventsRequest>(), R"({"session":"s","after":"3"})", false},
        RequestCase{"saveWithoutExpected", readsAs<SaveRequest>(), R"({"checkout":"/c","path":"a","text":""})", false},
        RequestCase{"handToAgentUntitled", readsAs<HandToAgent>(), R"({"task":"t","title":null})", true},
        RequestCase{"treeOfNumber", readsAs<TreeRequest>(), R"({"checkout":7})", false},
        RequestCase{"answerWithoutAnswers", readsAs<AnswerRequest>(), R"({"session":"s","request":"r","allow":false})", true},
        RequestCase{"answerWithoutAllow", readsAs<AnswerRequest>(), R"({"session":"s","request":"r"})", false},
        RequestCase{"actionOfCapital", readsAs<FileActionRequest>(), R"({"checkout":"/c","action":"Trash","path":"a"})", false},
        RequestCase{"trashWithoutName", readsAs<FileActionRequest>(), R"({"checkout":"/c","action":"trash","path":"a"})", true},
        RequestCase{"startWithoutPrompt", readsAs<StartSession>(), R"({"checkout":"/c","resume":"x"})", false}),
    CaseName());

TEST(MessageRequests, AnEmptyListOfAttachmentsIsNotNoneAndEmptyDataIsNoBytes)
{
    const auto empty = decodeRecord<MessageRequest>(QJsonDocument::fromJson(R"({"session":"s","text":"t","attachments":[]})").object());
    ASSERT_TRUE(empty && empty->attachments);
    EXPECT_TRUE(empty->attachments->isEmpty());
    const auto none = decodeRecord<MessageRequest>(QJsonDocument::fromJson(R"({"session":"s","text":"t"})").object());
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->attachments);
    const auto blank = decodeRecord<MessageRequest>(
        QJsonDocument::fromJson(R"({"session":"s","text":"t","attachments":[{"name":"a","data":""}]})").object());
    ASSERT_TRUE(blank && blank->attachments);
    // Qt treats a null and an empty QByteArray as equal, so this checks that there are no bytes,
    // not which of the two it is.
    EXPECT_EQ(blank->attachments->front().data, QByteArray());
}

TEST(MessageRequests, AFailureInsideNamesItsPath)
{
    const auto bad = decodeRecord<MessageRequest>(
        QJsonDocument::fromJson(R"({"session":"s","text":"t","attachments":[{"name":"a"}]})").object());
    ASSERT_FALSE(bad);
    // The error has to name both the outer list and the field missing inside it; the words around
    // them are free to change.
    EXPECT_TRUE(bad.error().message().contains(QStringLiteral("attachments"))) << bad.error().message().toStdString();
    EXPECT_TRUE(bad.error().message().contains(QStringLiteral("data"))) << bad.error().message().toStdString();
}
