// A language server that does what its script says, for the client's tests of
// what real servers rarely do: crash, never answer, answer out of order, send
// requests of their own, write broken frames, flood their error output.
//
//   fake_language_server SCRIPT LOG
//
// Every message the client sends is appended to LOG as one line of JSON. SCRIPT
// holds one rule per line, "<trigger> <action> [argument]", where the trigger
// is a method name the client sends, or "start" for the moment of launch.
// Rules for one trigger run in order each time it comes. Actions:
//   result <json>    answer the request with this result
//   error <json>     answer the request with this error object
//   silent           never answer the request
//   hold             keep the request; "release" answers every held request,
//                    last first, each with its own id as the result
//   release
//   send <json>      write this message
//   raw <text>       write these bytes as they are ("\r" and "\n" escapes)
//   echo             answer with the request's params as the result
//   exit <status> <words>   write the words to standard error and exit
//   flood            write to standard error without end, noting
//                    "$/flooding" in LOG once the first line is out
// A request without a rule is answered with a null result; "initialize" with
// {"capabilities": {}}.
#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMultiHash>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <cstdlib>

#include <unistd.h>

namespace {

struct Rule {
    QByteArray action;
    QByteArray argument;
};

QMultiHash<QByteArray, Rule> rules;
QList<Rule> ruleList(const QByteArray& trigger)
{
    QList<Rule> list = rules.values(trigger);
    std::reverse(list.begin(), list.end()); // QMultiHash gives the latest first
    return list;
}

QFile logFile;
QList<QJsonValue> held;

void writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (wrote <= 0)
            std::exit(0);
        done += wrote;
    }
}

void sendMessage(const QJsonObject& message)
{
    const QByteArray body = QJsonDocument(message).toJson(QJsonDocument::Compact);
    writeAll(STDOUT_FILENO, "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
}

void answer(const QJsonValue& id, const char* member, const QJsonValue& value)
{
    sendMessage(QJsonObject{{"jsonrpc", "2.0"}, {"id", id}, {member, value}});
}

QJsonValue parseValue(const QByteArray& text)
{
    return QJsonDocument::fromJson("[" + text + "]").array().at(0);
}

QByteArray unescaped(QByteArray text)
{
    return text.replace("\\r", "\r").replace("\\n", "\n");
}

// Runs the rules of one trigger; says whether the request has been dealt with.
bool run(const QByteArray& trigger, const QJsonObject& message)
{
    const QJsonValue id = message.value("id");
    bool answered = false;
    for (const Rule& rule : ruleList(trigger)) {
        if (rule.action == "result") {
            answer(id, "result", parseValue(rule.argument));
            answered = true;
        } else if (rule.action == "error") {
            answer(id, "error", parseValue(rule.argument));
            answered = true;
        } else if (rule.action == "echo") {
            answer(id, "result", message.value("params"));
            answered = true;
        } else if (rule.action == "silent") {
            answered = true;
        } else if (rule.action == "hold") {
            held.append(id);
            answered = true;
        } else if (rule.action == "release") {
            while (!held.isEmpty()) {
                const QJsonValue heldID = held.takeLast();
                answer(heldID, "result", heldID);
            }
        } else if (rule.action == "send") {
            sendMessage(parseValue(rule.argument).toObject());
        } else if (rule.action == "raw") {
            writeAll(STDOUT_FILENO, unescaped(rule.argument));
        } else if (rule.action == "exit") {
            const qsizetype space = rule.argument.indexOf(' ');
            writeAll(STDERR_FILENO, (space < 0 ? QByteArray() : rule.argument.mid(space + 1)) + "\n");
            std::exit(rule.argument.left(space).toInt());
        } else if (rule.action == "flood") {
            const QByteArray line(1000, 'x');
            writeAll(STDERR_FILENO, line + "\n");
            // Lets a test see that the flood has begun.
            logFile.write(R"({"method":"$/flooding"})" "\n");
            logFile.flush();
            while (true)
                writeAll(STDERR_FILENO, line + "\n");
        }
    }
    return answered;
}

// The next message on standard input, or nothing at its end.
std::optional<QJsonObject> readMessage(QByteArray& buffer)
{
    while (true) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd >= 0) {
            const QByteArray header = buffer.left(headerEnd).toLower();
            const qsizetype at = header.indexOf("content-length:");
            const qsizetype length = header.mid(at + 15).trimmed().toLongLong();
            if (buffer.size() >= headerEnd + 4 + length) {
                const QByteArray body = buffer.mid(headerEnd + 4, length);
                buffer.remove(0, headerEnd + 4 + length);
                logFile.write(body + "\n");
                logFile.flush();
                return QJsonDocument::fromJson(body).object();
            }
        }
        char chunk[65536];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0)
            return std::nullopt;
        buffer.append(chunk, got);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fputs("usage: fake_language_server SCRIPT LOG\n", stderr);
        return 2;
    }
    QFile script(QString::fromLocal8Bit(argv[1]));
    if (!script.open(QIODevice::ReadOnly))
        return 2;
    for (const QByteArray& line : script.readAll().split('\n')) {
        const QList<QByteArray> words = line.trimmed().split(' ');
        if (words.size() < 2)
            continue;
        const qsizetype argumentAt = words[0].size() + words[1].size() + 2;
        rules.insert(words[0], Rule{words[1], line.trimmed().mid(argumentAt)});
    }
    logFile.setFileName(QString::fromLocal8Bit(argv[2]));
    if (!logFile.open(QIODevice::Append))
        return 2;

    run("start", {});
    QByteArray buffer;
    while (const auto message = readMessage(buffer)) {
        const QByteArray method = message->value("method").toString().toUtf8();
        const bool isRequest = message->contains("id") && !method.isEmpty();
        const bool answered = run(method, *message);
        if (isRequest && !answered)
            answer(message->value("id"), "result",
                   method == "initialize" ? QJsonValue(QJsonObject{{"capabilities", QJsonObject()}}) : QJsonValue());
        if (method == "exit")
            return 0;
    }
    return 0;
}
