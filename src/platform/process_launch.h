#pragma once

#include "platform/file_descriptor.h"
#include "platform/run_error.h"

#include <QByteArrayView>
#include <QMap>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

#include <sys/types.h>

// Starting outside programs: the one place the app turns a program, its
// arguments, environment and folder into a process. Every program starts in
// a session and process group of its own (so ending the group reaches all it
// started, and no interactive shell among its children waits on a terminal),
// with every signal at its default action and none blocked, whatever this
// process or the calling thread set up for itself. Of the app's descriptors
// it gets only the standard streams it is given: the app opens every other
// one close-on-exec.
namespace Tools {

// A program's complete environment, name to value.
using Environment = QMap<QString, QString>;

struct Pipe {
    FileDescriptor read;
    FileDescriptor write;
};

// A pipe whose ends are close-on-exec, so no program started meanwhile by
// another thread inherits them, and above 2, so putting a program's ends in
// place as its descriptors 0, 1 and 2 never overwrites another end on the way.
// The error number when the system refuses.
std::expected<Pipe, int> makePipe();

// Writes to a pipe whose reader may have gone, as ::write does, but where the
// write would raise SIGPIPE and end this whole process it fails with EPIPE.
ssize_t writeToPipe(int fd, QByteArrayView bytes);

// The descriptors a program gets as its standard input, output and error.
struct Streams {
    int input;
    int output;
    int error;
};

// What a program is and where it runs.
struct Launch {
    // The program file itself, never searched for; a relative path is taken
    // from this process's folder.
    QString program;
    // Passed one by one as they are: no shell, no quoting, no expansion.
    QStringList arguments;
    // When present, the program's whole environment (nothing else is
    // inherited); when absent, this process's environment.
    std::optional<Environment> environment;
    // The program's working folder; empty means the user's temporary folder.
    QString folder;
};

// Starts the program and returns its process id, the leader of its group;
// the caller reaps it.
std::expected<pid_t, RunError> spawn(const Launch& launch, Streams streams);

// A descriptor that turns readable once the process `pid`, a child of this
// one, has ended; closed when the system refuses one.
FileDescriptor exitDescriptor(pid_t pid);

// Collects the child `pid` whenever it ends, on a thread of its own, so it
// may outlive this process and never stays behind as a zombie.
void reapInBackground(pid_t pid);

// Starts the program on its own, its standard streams on /dev/null, and
// collects it in the background whenever it ends, so it may outlive this
// process and never stays behind as a zombie.
std::expected<void, RunError> startDetached(const Launch& launch);

} // namespace Tools
