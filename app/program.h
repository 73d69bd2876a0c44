#pragma once
// The program main block: start, event loop and orderly end. Returns the
// process's exit status.
int KalveroMain(int argc, char** argv);
