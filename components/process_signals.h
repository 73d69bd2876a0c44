#pragma once
// How the program meets the signals that would otherwise end it where it
// stands. All of the program's own signal dispositions are set here.

namespace components {

// Sets the program's signal dispositions; runs before the toolkit starts any
// thread, so that every thread inherits them.
//   - SIGXFSZ is ignored: a write beyond the file-size limit then fails like
//     one on a full disk and is reported as such, instead of the signal
//     killing the program with its buffered log lines.
//   - SIGTERM, SIGINT and SIGHUP are blocked in every thread and read from a
//     signal descriptor that the event loop watches: onTermination runs
//     between two events and the signals never interrupt the program
//     anywhere else. A signal that the program was started with ignored
//     (nohup) stays ignored.
// SIGPIPE needs nothing here: the toolkit's start ignores it, so a write to
// the X connection after the server has gone fails into the toolkit's
// display-lost end.
void SetUpProcessSignals(void (*onTermination)());

}  // namespace components
