#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

// A package registry's search API on a loopback port: it keeps each request's
// target and answers every request with one status and body, or not at all.
class StandInRegistry : public QObject {
public:
    enum class Answer { reply, hangUp, silence };

    StandInRegistry();

    QString base() const;

    int status = 200;
    QByteArray body;
    Answer mode = Answer::reply;
    QList<QByteArray> targets;

private:
    void answer(QTcpSocket* socket);

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_pending;
};
