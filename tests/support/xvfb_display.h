#pragma once

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>

#include <expected>

// An X display of the test's own, served by Xvfb, for the programs a test
// runs with windows: the app itself, the desktop's notification daemon.
class XvfbDisplay {
public:
    XvfbDisplay() = default;
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // Starts the server with one screen of `screen` and returns once a
    // client is served there; the error says what was missing or refused.
    std::expected<void, QString> start(QSize screen);
    // Ends the server at once, as a crashed server or a dropped forwarded
    // display goes; start() serves a new display afterwards.
    void end();
    // The display's name, ":" and its number, once started.
    const QByteArray& name() const { return m_name; }
    // The system environment with DISPLAY naming this display.
    QProcessEnvironment environment() const;
    // What the screen shows now, as xwd reads it, or only the window of that
    // id; a null image when it cannot be read.
    QImage grab(const QString& window = {}) const;

private:
    QProcess m_server;
    QByteArray m_name;
};
