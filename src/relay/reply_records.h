/*
 * Declares plain value records whose visit method names each field once, leaving it to the coder
 * passed in whether the field is written or read. Records nest: a list or optional of another
 * record goes to the same coder call, which reaches the inner fields through that record's own
 * visit. Enums are tied to text through EnumNames, either by forwarding to existing functions or
 * by a table of names. Optional fields keep "not given" apart from false, zero and empty text.
 */
#pragma once

#include "relay/enum_names.h"

#include "git/file_status.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// Forwards to the git code's own names, so changing a status name there changes what the phone
// receives.
template <> struct MacLink::EnumNames<FileStatus> {
    static QString name(FileStatus status) { return rawString(status); }
    static std::optional<FileStatus> from(const QString& text) { return fileStatusFrom(text); }
};

// The records this computer writes for the phone, read back by the same
// rules (record_coding.h). Equality is field by field, dates by instant.
namespace MacLink {

// The id is what later requests send back: RequestDispatcher::checkout compares it exactly with
// the ids on offer.
struct Checkout {
    QString id;
    QString name;
    std::optional<QString> branch;
    std::optional<QString> slug;
    QString place;
    bool isMain = false;
    // Has three states: unset, false and true. isMain, by contrast, always has an answer.
    std::optional<bool> onDefault;

    // Not const, because a reading coder assigns to the fields. The quoted names are the wire
    // format: a member can be renamed freely, but changing its string breaks the exchange with a
    // phone that expects the old one.
    template <typename Coder> void visit(Coder& coder)
    {
        coder(QStringLiteral("id"), id);
        coder(QStringLiteral("name"), name);
        coder(QStringLiteral("branch"), branch);
        coder(QStringLiteral("slug"), slug);
        coder(QStringLiteral("place"), place);
        coder(QStringLiteral("isMain"), isMain);
        coder(QStringLiteral("onDefault"), onDefault);
    }
    // Defaulted, so a field added to the struct is compared too, even if it was forgotten in
    // visit.
    bool operator==(const Checkout&) const = default;
};

struct TreeEntry {
    QString path;
    FileStatus status = FileStatus::unchanged;

    template <typename Coder> void visit(Coder& coder)
    {
        coder(QStringLiteral("path"), path);
        coder(QStringLiteral("status"), status);
    }
    bool operator==(const TreeEntry&) const = default;
};

struct Tree {
    QList<TreeEntry> files;
    std::optional<QString> branch;
    bool truncated = false;

    template <typename Coder> void visit(Coder& coder)
    {
        coder(QStringLiteral("files"), files);
        coder(QStringLiteral("branch"), branch);
        coder(QStringLiteral("truncated"), truncated);
    }
    bool operator==(const Tree&) const = default;
};

// text, unreadable and base are independent; the type doesn't force one of text and unreadable to
// be set, so whoever fills the record must keep them consistent. Set but empty text can stand for
// an empty file, unlike unset text. Inside SearchResults the name File means another struct.
struct File {
    QString path;
    std::optional<QString> text;
    std::optional<QString> unreadable;
    std::optional<QString> base;
    QString hash;
    bool macUnsaved = false;

    template <typename Coder> void visit(Coder& coder)
    {
        coder(QStringLiteral("path"), path);
        coder(QStringLiteral("text"), text);
        coder(QStringLiteral("unreadable"), unreadable);
        coder(QStringLiteral("base"), base);
        coder(QStringLiteral("hash"), hash);
        coder(QStringLiteral("macUnsaved"), macUnsaved);
    }
    bool operator==(const File&) const = default;
};

// The outcome is a field, so a save that didn't happen can be answered with a normal record
// carrying hash and current rather than with a LinkError.
struct Saved {
    bool saved = false;
    QString hash;
    std::optional<QString> current;

    template <typename Coder> void visit(Coder& coder)
    {
        coder(QStringLiteral("saved"), saved);
        coder(QStringLiteral("hash"), hash);
        coder(QStringLiteral("current"), current);
    }
    bool operator==(const Saved&) const = default;
};

struct FileActionDone {
    QString path;

    template <typename Coder> void visit(Coder& coder) { coder(QStringLiteral("path"), path); }
    bool operator==(const FileActionDone&) const = default;
};

enum class SessionStatus { working, waiting, idle, ended };
// In the order of the enumerators: idle has value 2 and entry 2 is "idle". A status added in the
// middle needs its name at the same place. If the array grows without a new name, it still
// compiles and ends in a null pointer.
inline constexpr std::array<const char*, 4> sessionStatusNames{"working", "waiting", "idle", "ended"};
template <> struct EnumNames<SessionStatus> : NamesFromTable<SessionStatus, sessionStatusNames> {};

struct QuestionOption {
    QString label;
    std::optional<QString> description;

    template <typename Coder> void visit(Coder& coder)
    {
        coder(QStringLiteral("label"), label);
        coder(QStringLiteral("description"), description);
    }
    bool operator==(const QuestionOption&) const = default;
};

// Options keep their list order. An unset multiSelect stays distinct from an explicit false.
struct Question {
    QString question;
    std::optional<QString> header;
    QList<QuestionOption> options;
    std::optional<bool> multiSelect;

    template <typename Coder> void visit(Coder& coder)
    {
        coder(QStringLiteral("question"), question);
        coder(QStringLiteral("header"), header);
        coder(QStringLiteral("options"), options);
        coder(QStringLiteral("multiSelect"), multiSelect);
    }
    bool operator==(const Question&) const = default;
};

// One flat record serves all eight kinds. session, seq and kind are always there, and the
// optionals hold whatever a given kind needs. The type doesn't tie fields to kinds, so a reader
// must look at kind first and still allow for a missing field.
struct Event {
    enum class Kind { claude, you, tool, result, ask, answered, status, note };

    QString session;
    qint64 seq = 0;
    Kind kind = Kind::note;
    std::optional<QString> text;
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<QString> request;
    std::optional<bool> allow;
    std::optional<bool> failed;
    std::optional<SessionStatus> status;
    // Unset means the event carries no questions field, which differs from an empty list.
    std::optional<QList<Question>> questions;

    template <typename Coder> void visit(Coder& coder)
    {
        coder(QStringLiteral("session"), session);
        coder(QStringLiteral("seq"), seq);
        coder(QStringLiteral("kind"), kind);
        coder(QStringLiteral("text"), text);
        coder(QStringLiteral("id"), id);
        coder(QStringLiteral("name"), name);
        coder(QStringLiteral("request"), request);
        coder(QStringLiteral("allow"), allow);
        coder(QStringLiteral("failed"), failed);
        coder(QStringLiteral("status"), status);
        coder(QStringLiteral("questions"), questions);
    }
    bool operator==(const Event&) const = default;
};

// Follows the order of Event::Kind: status is 6 and entry 6 is "status". A new kind needs its name
// at the same position and a larger array size.
inline constexpr std::array<const char*, 8> eventKindNames{"claude", "you",      "tool",   "result",
                                                           "ask",    "answered", "status", "note"};
// May come after Event, though Event::visit passes a Kind, because visit is a template and needs
// these names only once a coder is given to it.
template <> struct EnumNames<Event::Kind> : NamesFromTable<Event::Kind, eventKindNames> {};

struct SessionSummary {
    QString id;
    QString checkout;
    QString title;
    SessionStatus status = SessionStatus::idle;
    // A default QDateTime is invalid, so both dates have to be filled in before the record is
    // written.
    QDateTime started;
    QDateTime updated;

    template <typename Coder> void visit(Coder& coder)
    {
        coder(QStringLiteral("id"), id);
        coder(QStringLiteral("checkout"), checkout);
        coder(QStringLiteral("title"), title);
        coder(QStringLiteral("status"), status);
        coder(QStringLiteral("started"), started);
        coder(QStringLiteral("updated"), updated);
    }
    bool operator==(const SessionSummary&) const = default;
};

struct Conversation {
    QString id;
    QString title;
    QDateTime updated;
    qint64 turns = 0;
    std::optional<QString> branch;

    template <typename Coder> void visit(Coder& coder)
    {
        coder(QStringLiteral("id"), id);
        coder(QStringLiteral("title"), title);
        coder(QStringLiteral("updated"), updated);
        coder(QStringLiteral("turns"), turns);
        coder(QStringLiteral("branch"), branch);
    }
    bool operator==(const Conversation&) const = default;
};

// Whole numbers in these records are all qint64, ports included; the type doesn't hold a port to
// 65,535.
struct Server {
    qint64 port = 0;
    QString program;
    bool reachable = false;

    template <typename Coder> void visit(Coder& coder)
    {
        coder(QStringLiteral("port"), port);
        coder(QStringLiteral("program"), program);
        coder(QStringLiteral("reachable"), reachable);
    }
    bool operator==(const Server&) const = default;
};

struct DevScript {
    QString command;
    bool running = false;
    // Unset and an empty list are different values, and equality tells them apart.
    std::optional<QStringList> failed;

    template <typename Coder> void visit(Coder& coder)
    {
        coder(QStringLiteral("command"), command);
        coder(QStringLiteral("running"), running);
        coder(QStringLiteral("failed"), failed);
    }
    bool operator==(const DevScript&) const = default;
};

// An unset dev means no script is described, while a DevScript with running false describes one
// that isn't running. prefixes is a QMap, so its entries are visited in key order whatever order
// they were added in.
struct Previews {
    QList<Server> servers;
    QStringList hosts;
    std::optional<DevScript> dev;
    std::optional<QMap<QString, qint64>> prefixes;

    template <typename Coder> void visit(Coder& coder)
    {
        coder(QStringLiteral("servers"), servers);
        coder(QStringLiteral("hosts"), hosts);
        coder(QStringLiteral("dev"), dev);
        coder(QStringLiteral("prefixes"), prefixes);
    }
    bool operator==(const Previews&) const = default;
};

struct PullRequest {
    qint64 number = 0;
    QString url;
    QString branch;
    bool opened = false;
    // A number rather than a flag, with 0 as its default.
    qint64 uncommitted = 0;

    template <typename Coder> void visit(Coder& coder)
    {
        coder(QStringLiteral("number"), number);
        coder(QStringLiteral("url"), url);
        coder(QStringLiteral("branch"), branch);
        coder(QStringLiteral("opened"), opened);
        coder(QStringLiteral("uncommitted"), uncommitted);
    }
    bool operator==(const PullRequest&) const = default;
};

// Nests three deep: results hold files, and files hold hits. The inner File hides MacLink::File
// within this struct, so the list below is of search files, not of file contents.
struct SearchResults {
    struct Hit {
        qint64 line = 0;
        QString preview;
        qint64 start = 0;
        qint64 length = 0;

        template <typename Coder> void visit(Coder& coder)
        {
            coder(QStringLiteral("line"), line);
            coder(QStringLiteral("preview"), preview);
            coder(QStringLiteral("start"), start);
            coder(QStringLiteral("length"), length);
        }
        bool operator==(const Hit&) const = default;
    };
    struct File {
        QString path;
        QList<Hit> hits;

        template <typename Coder> void visit(Coder& coder)
        {
            coder(QStringLiteral("path"), path);
            coder(QStringLiteral("hits"), hits);
        }
        bool operator==(const File&) const = default;
    };

    QList<File> files;
    // Kept apart from the lists; nothing here ties it to the number of hits in files, so a reader
    // shouldn't derive one from the other.
    qint64 matchCount = 0;
    bool truncated = false;

    template <typename Coder> void visit(Coder& coder)
    {
        coder(QStringLiteral("files"), files);
        coder(QStringLiteral("matchCount"), matchCount);
        coder(QStringLiteral("truncated"), truncated);
    }
    bool operator==(const SearchResults&) const = default;
};

// Carries the whole Checkout, in the same form as in the list of checkouts, so the phone has its
// id for the next request without asking again. checkout and session can each be absent on their
// own.
struct HandedToAgent {
    QString branch;
    std::optional<Checkout> checkout;
    std::optional<QString> session;

    template <typename Coder> void visit(Coder& coder)
    {
        coder(QStringLiteral("branch"), branch);
        coder(QStringLiteral("checkout"), checkout);
        coder(QStringLiteral("session"), session);
    }
    bool operator==(const HandedToAgent&) const = default;
};

} // namespace MacLink
