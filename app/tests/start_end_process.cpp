/*
 * Gives the process tests their temporary directories, file helpers, child runs and a separate
 * connection to the X display. A Process forks a child that runs the program under setpriv and
 * timeout, with its output sent to files. It reaps the child once and keeps the exit status in
 * status_. Screen keeps one display connection that finds top-level windows by title and sends
 * synthetic key and close events. DestroyWatch uses its own connection to collect DestroyNotify
 * events, and every wait here goes through Poll.
 */
#include "app/tests/start_end_process.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace startend {

namespace fs = std::filesystem;

namespace {

// Polls `done` every 10 ms for up to ms; returns its last answer.
bool Poll(int ms, const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    // done is checked before the deadline, so a zero ms still makes one pass; HasWindow relies on
    // this.
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

TempDir::TempDir() {
  // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array, not a literal.
  char pattern[] = "/tmp/kalvero-process-XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  chmod(path_.c_str(), 0755);  // the unprivileged runs must reach what lies below
}

TempDir::~TempDir() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string TempDir::MakeDir(const std::string& name) const {
  const std::string dir = path_ + "/" + name;
  fs::create_directories(dir);
  // create_directories is subject to the umask, so the mode is set explicitly afterwards.
  chmod(dir.c_str(), 0755);
  return dir;
}

std::string ReadFile(const std::string& path) {
  // A file that cannot be opened inserts nothing and reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes, unsigned mode) {
  // The temporary stream is closed at the end of this statement, so chmod sees the full file and
  // sets a mode such as 0666 regardless of the umask.
  std::ofstream(path, std::ios::binary) << bytes;
  chmod(path.c_str(), mode);
}

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  // directory_iterator has no set order; sorting lets tests compare against fixed vectors.
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string CopyProgram(const std::string& dir) {
  const std::string copy = dir + "/kalvero-simport";
  fs::copy_file(KALVERO_SIMPORT, copy, fs::copy_options::overwrite_existing);
  chmod(copy.c_str(), 0755);
  return copy;
}

Process::Process(const std::string& file, const RunOptions& options, const std::string& outputDir)
    : out_(outputDir + "/stdout.txt"), err_(outputDir + "/stderr.txt") {
  std::vector<std::string> args;
  // The argv becomes setpriv ... timeout --kill-after=5 60 file, so the identity is dropped before
  // timeout starts, and timeout sends TERM after 60 s and KILL 5 s after that.
  if (options.unprivileged) args = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  for (const char* a : {"timeout", "--kill-after=5", "60"}) args.push_back(a);
  args.push_back(file);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    const int out = open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Between fork and exec the child only makes system calls and leaves with _exit, so the
    // parent's buffers and destructors never run twice; 126 marks failed setup, 127 a failed exec.
    if (out < 0 || err < 0 || chdir(options.cwd.c_str()) != 0) _exit(126);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    if (!options.display) unsetenv("DISPLAY");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
}

Process::~Process() {
  // Wait(0) polls once, then stops and reaps a child that is still unreaped.
  if (pid_ > 0 && status_ < 0) Wait(0);
}

bool Process::Running() {
  if (status_ >= 0) return false;
  int raw = 0;
  // waitpid gives 0 while the child runs; any result other than pid_ counts as still running.
  if (waitpid(pid_, &raw, WNOHANG) != pid_) return true;
  // A child ended by signal 15 yields 128 + 15 = 143.
  status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  return false;
}

int Process::Wait(int ms) {
  if (Poll(ms, [this] { return !Running(); })) return status_;
  // `timeout` hands the signal on to the program, and kills it if need be.
  kill(pid_, SIGTERM);
  int raw = 0;
  waitpid(pid_, &raw, 0);
  // 255 marks the child as reaped, so later Running calls and the destructor do not wait on it
  // again.
  status_ = 255;
  return -1;
}

namespace {

// Returning 0 keeps Xlib from ending the test on errors such as BadWindow.
int IgnoreErrors(::Display*, XErrorEvent*) { return 0; }  // windows may go while we look at them

std::string TextProperty(::Display* display, Window window, Atom property, Atom type) {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::string text;
  // The length is in 32-bit units, so at most 4096 bytes are read; only 8-bit data is kept, and
  // anything else gives an empty string.
  if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actualType, &format, &count, &after,
                         &data) == Success &&
      data && format == 8) {
    text.assign(reinterpret_cast<char*>(data), count);
  }
  if (data) XFree(data);
  return text;
}

}  // namespace

Screen::Screen() {
  XSetErrorHandler(IgnoreErrors);
  // The handler is set first so it covers every later request; display_ stays null if no open
  // succeeds within 2 s, which Opened reports.
  Poll(2000, [this] { return (display_ = XOpenDisplay(nullptr)) != nullptr; });
}

Screen::~Screen() {
  if (display_) XCloseDisplay(display_);
}

std::vector<Window> Screen::Viewable() {
  std::vector<Window> windows;
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  // Only direct children of the root are listed; a failed query yields an empty list.
  if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return windows;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display_, children[i], &attributes) && attributes.map_state == IsViewable) {
      windows.push_back(children[i]);
    }
  }
  if (children) XFree(children);
  return windows;
}

std::string Screen::Title(Window window) {
  const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
  std::string title = TextProperty(display_, window, XInternAtom(display_, "_NET_WM_NAME", False), utf8);
  // Falls back to WM_NAME of any type when _NET_WM_NAME is absent or empty.
  if (title.empty()) title = TextProperty(display_, window, XA_WM_NAME, AnyPropertyType);
  return title;
}

Window Screen::WaitForWindow(const std::string& title, int ms) {
  Window found = 0;
  Poll(ms, [&] {
    for (Window w : Viewable()) {
      // When several windows match, the last one in the query's order is kept.
      if (Title(w) == title) found = w;
    }
    return found != 0;
  });
  return found;
}

bool Screen::HasWindow(const std::string& title) { return WaitForWindow(title, 0) != 0; }

Window Screen::WaitForNewWindow(const std::vector<Window>& before, int ms) {
  Window found = 0;
  Poll(ms, [&] {
    for (Window w : Viewable()) {
      // Returns a window absent from before; with several new ones, the last in the root's child
      // order wins.
      if (std::find(before.begin(), before.end(), w) == before.end()) found = w;
    }
    return found != 0;
  });
  return found;
}

bool Screen::WaitUntilGone(const std::string& title, int ms) {
  return Poll(ms, [&] { return !HasWindow(title); });
}

void Screen::Key(Window window, unsigned long keysym) {
  XKeyEvent event{};
  event.display = display_;
  event.window = window;
  event.root = DefaultRootWindow(display_);
  event.time = CurrentTime;
  event.x = event.y = event.x_root = event.y_root = 1;
  event.same_screen = True;
  event.keycode = XKeysymToKeycode(display_, static_cast<KeySym>(keysym));
  // Keys such as ':' lie on the shifted level of their key.
  if (XkbKeycodeToKeysym(display_, static_cast<KeyCode>(event.keycode), 0, 0) != keysym &&
      XkbKeycodeToKeysym(display_, static_cast<KeyCode>(event.keycode), 0, 1) == keysym) {
    event.state = ShiftMask;
  }
  for (int type : {KeyPress, KeyRelease}) {
    event.type = type;
    XSendEvent(display_, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask,
               reinterpret_cast<XEvent*>(&event));
  }
  // Without the flush the events could stay in Xlib's buffer.
  XFlush(display_);
}

void Screen::Type(Window window, const std::string& text) {
  // Each byte is used as a keysym, which for printable ASCII equals its character code.
  for (char c : text) Key(window, c == ' ' ? XK_space : c == ':' ? XK_colon : static_cast<unsigned char>(c));
}

void Screen::RequestClose(Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window.
  XSendEvent(display_, window, False, NoEventMask, &event);
  XFlush(display_);
}

DestroyWatch::DestroyWatch() {
  // A connection of its own, so Screen's requests never consume these events; if it fails,
  // Destroyed finds nothing.
  display_ = XOpenDisplay(nullptr);
  if (!display_) return;
  XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
  // XSync makes the selection take effect before the caller closes anything, so no early
  // DestroyNotify is missed.
  XSync(display_, False);
}

DestroyWatch::~DestroyWatch() {
  if (display_) XCloseDisplay(display_);
}

std::vector<Window> DestroyWatch::Destroyed(const std::vector<Window>& windows, int ms) {
  std::vector<Window> found;
  auto collect = [&] {
    while (display_ && XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      // destroyed_ persists across calls, so earlier destructions still count.
      if (event.type == DestroyNotify) destroyed_.push_back(event.xdestroywindow.window);
    }
    found.clear();
    for (Window w : destroyed_) {
      if (std::find(windows.begin(), windows.end(), w) != windows.end()) found.push_back(w);
    }
    // found follows the server's order of destruction, not the order of windows.
    return found.size() == windows.size();
  };
  Poll(ms, collect);
  return found;
}

}  // namespace startend
