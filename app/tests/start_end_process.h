#pragma once
// Runs the built program as a child process in directories of a test's own,
// and works its windows on the test's X display as an operator and a window
// manager would.

#include <sys/types.h>

#include <string>
#include <vector>

#include <X11/Xlib.h>

namespace startend {

// A directory for one test, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  // Makes a subdirectory (mode 0755) and returns its path.
  std::string MakeDir(const std::string& name) const;

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes, unsigned mode = 0644);
// The names in a directory, sorted.
std::vector<std::string> Entries(const std::string& dir);
std::vector<std::string> Lines(const std::string& text);

// Copies the program on the simulated port into dir; returns the copy's path.
std::string CopyProgram(const std::string& dir);

struct RunOptions {
  std::string cwd;            // the directory the program is started in
  bool display = true;        // false: DISPLAY is not set
  bool unprivileged = false;  // run as the user and group 65534
};

// One run of a program, under `timeout` so that it can never outlive the
// test by much. Its standard output and error go to files in outputDir.
class Process {
 public:
  Process(const std::string& file, const RunOptions& options, const std::string& outputDir);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // Waits up to ms for the end: the exit status (128 + n after signal n),
  // or -1 when it had not ended; it is then stopped.
  int Wait(int ms);
  bool Running();
  std::string Stdout() const { return ReadFile(out_); }
  std::string Stderr() const { return ReadFile(err_); }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
  std::string out_;
  std::string err_;
};

// The X display the test runs on (DISPLAY), with no window manager. Keep
// one open for the whole test program: a server whose last client goes
// resets itself and refuses connections for a moment.
class Screen {
 public:
  Screen();
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;
  bool Opened() const { return display_ != nullptr; }

  // The viewable top-level windows, and the title of one.
  std::vector<Window> Viewable();
  std::string Title(Window window);
  // A viewable top-level window with exactly this title: waits up to ms;
  // 0 when there is none.
  Window WaitForWindow(const std::string& title, int ms);
  bool HasWindow(const std::string& title);
  // A viewable window that is not among `before`, waiting up to ms; 0 if none.
  Window WaitForNewWindow(const std::vector<Window>& before, int ms);
  // Waits up to ms until no viewable window has this title.
  bool WaitUntilGone(const std::string& title, int ms);

  // A key press and release sent to the window (a key value of X, XK_...).
  void Key(Window window, unsigned long keysym);
  // Types letters, digits, blanks and ':' key by key.
  void Type(Window window, const std::string& text);
  // The close request a window manager sends for its title-bar button.
  void RequestClose(Window window);

 private:
  ::Display* display_ = nullptr;
};

// Another client of the display that watches top-level windows go: from
// its making on, it notes every top-level window that the X server destroys.
class DestroyWatch {
 public:
  DestroyWatch();
  ~DestroyWatch();
  DestroyWatch(const DestroyWatch&) = delete;
  DestroyWatch& operator=(const DestroyWatch&) = delete;

  // Those of `windows` destroyed so far, in the server's order, waiting up to
  // ms for all of them.
  std::vector<Window> Destroyed(const std::vector<Window>& windows, int ms);

 private:
  ::Display* display_ = nullptr;
  std::vector<Window> destroyed_;
};

}  // namespace startend
