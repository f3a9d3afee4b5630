// A program whose output or standard error is a pipe closed at its other end goes on.
#pragma once

// Ignores SIGPIPE for the whole program, so that a write to a pipe nobody reads any more
// (`pathloom 2>&1 | true`, a reader that ended early) fails with EPIPE, which the streams take
// as a failed write, instead of ending the program. RunProgram, the frame of every main, calls it
// first.
void KeepGoingOnClosedPipes();
