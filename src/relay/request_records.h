#pragma once

#include "relay/enum_names.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <optional>

// The records a phone's requests carry, read and written with
// record_coding.h; each fails whole when any field does not read.
namespace MacLink {

// A request that names only a checkout: a tree, previews, servers, history
// and a pull request.
struct CheckoutRequest {
    QString checkout;

    template <typename Coder> void visit(Coder& coder) { coder(QStringLiteral("checkout"), checkout); }
};
using TreeRequest = CheckoutRequest;
using PreviewRequest = CheckoutRequest;
using HistoryRequest = CheckoutRequest;
using PullRequestRequest = CheckoutRequest;

// Names an agent session: the request to interrupt or end one, and the reply
// that starts or opens one.
struct SessionRef {
    QString session;

    template <typename Coder> void visit(Coder& coder) { coder(QStringLiteral("session"), session); }
};

struct ReadRequest {
    QString checkout;
    QString path;

    template <typename Coder> void visit(Coder& coder)
    {
        coder(QStringLiteral("checkout"), checkout);
        coder(QStringLiteral("path"), path);
    }
};

// `expected` is the hash of the text the phone read, which guards the save.
struct SaveRequest {
    QString checkout;
    QString path;
    QString text;
    QString expected;

    template <typename Coder> void visit(Coder& coder)
    {
        coder(QStringLiteral("checkout"), checkout);
        coder(QStringLiteral("path"), path);
        coder(QStringLiteral("text"), text);
        coder(QStringLiteral("expected"), expected);
    }
};

struct FileActionRequest {
    enum class Action { newFile, newFolder, duplicate, rename, trash };

    QString checkout;
    Action action = Action::newFile;
    QString path;
    std::optional<QString> name;

    template <typename Coder> void visit(Coder& coder)
    {
        coder(QStringLiteral("checkout"), checkout);
        coder(QStringLiteral("action"), action);
        coder(QStringLiteral("path"), path);
        coder(QStringLiteral("name"), name);
    }
};

inline constexpr std::array<const char*, 5> fileActionNames{"newFile", "newFolder", "duplicate", "rename", "trash"};
template <> struct EnumNames<FileActionRequest::Action> : NamesFromTable<FileActionRequest::Action, fileActionNames> {};

struct StartSession {
    QString checkout;
    QString prompt;
    std::optional<QString> resume;

    template <typename Coder> void visit(Coder& coder)
    {
        coder(QStringLiteral("checkout"), checkout);
        coder(QStringLiteral("prompt"), prompt);
        coder(QStringLiteral("resume"), resume);
    }
};

struct EventsRequest {
    QString session;
    qint64 after = 0;

    template <typename Coder> void visit(Coder& coder)
    {
        coder(QStringLiteral("session"), session);
        coder(QStringLiteral("after"), after);
    }
};

struct Attachment {
    QString name;
    QByteArray data;

    template <typename Coder> void visit(Coder& coder)
    {
        coder(QStringLiteral("name"), name);
        coder(QStringLiteral("data"), data);
    }
};

// An empty list of attachments is kept apart from none at all.
struct MessageRequest {
    QString session;
    QString text;
    std::optional<QList<Attachment>> attachments;

    template <typename Coder> void visit(Coder& coder)
    {
        coder(QStringLiteral("session"), session);
        coder(QStringLiteral("text"), text);
        coder(QStringLiteral("attachments"), attachments);
    }
};

struct AnswerRequest {
    QString session;
    QString request;
    bool allow = false;
    std::optional<QMap<QString, QString>> answers;

    template <typename Coder> void visit(Coder& coder)
    {
        coder(QStringLiteral("session"), session);
        coder(QStringLiteral("request"), request);
        coder(QStringLiteral("allow"), allow);
        coder(QStringLiteral("answers"), answers);
    }
};

struct OpenConversation {
    QString checkout;
    QString conversation;
    std::optional<QString> title;

    template <typename Coder> void visit(Coder& coder)
    {
        coder(QStringLiteral("checkout"), checkout);
        coder(QStringLiteral("conversation"), conversation);
        coder(QStringLiteral("title"), title);
    }
};

// None of the three switches has a default: each must be sent.
struct SearchRequest {
    QString checkout;
    QString query;
    bool matchCase = false;
    bool wholeWord = false;
    bool regex = false;

    template <typename Coder> void visit(Coder& coder)
    {
        coder(QStringLiteral("checkout"), checkout);
        coder(QStringLiteral("query"), query);
        coder(QStringLiteral("matchCase"), matchCase);
        coder(QStringLiteral("wholeWord"), wholeWord);
        coder(QStringLiteral("regex"), regex);
    }
};

struct HandToAgent {
    QString task;
    std::optional<QString> title;

    template <typename Coder> void visit(Coder& coder)
    {
        coder(QStringLiteral("task"), task);
        coder(QStringLiteral("title"), title);
    }
};

} // namespace MacLink
