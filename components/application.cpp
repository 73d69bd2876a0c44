#include "components/application.h"

#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <X11/Xlib.h>
#include <gtk/gtk.h>

#include "components/component_types.h"
#include "components/error_box.h"
#include "components/form.h"
#include "runtime/program_path.h"

namespace {
TApplication theApplication;

XIOErrorHandler toolkitDisplayLost = nullptr;

// SIGTERM, SIGINT and SIGHUP are blocked in every thread and read from a
// signal descriptor that the event loop watches, so they end the program in
// order between two events, and never interrupt the program anywhere else.
int signalReader = -1;

gboolean OnTerminationSignal(GIOChannel*, GIOCondition, gpointer) {
  signalfd_siginfo info;
  while (read(signalReader, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
  }
  Dispatch([] { Application->EndOnSignal(); });
  return TRUE;
}

// Each signal that the program was not started with ignored (nohup) is taken.
// This runs before the toolkit starts any thread, so that every thread keeps
// the signals blocked.
void TakeTerminationSignals() {
  sigset_t taken;
  sigemptyset(&taken);
  bool any = false;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    sigaddset(&taken, signal);
    any = true;
  }
  if (!any) return;
  signalReader = signalfd(-1, &taken, SFD_NONBLOCK | SFD_CLOEXEC);
  if (signalReader < 0) return;  // the signals keep their default action
  pthread_sigmask(SIG_BLOCK, &taken, nullptr);
  GIOChannel* channel = g_io_channel_unix_new(signalReader);
  g_io_add_watch(channel, G_IO_IN, OnTerminationSignal, nullptr);
  g_io_channel_unref(channel);
}

// The display has gone: nothing more can be shown, and the toolkit's own
// handler ends the process. The finalizers need no display; they free the
// port and write out the log first.
int OnDisplayLost(Display* display) {
  const int error = errno;  // the toolkit's message names it
  Application->RunFinalizers();
  errno = error;
  return toolkitDisplayLost ? toolkitDisplayLost(display) : 0;
}
}  // namespace

TApplication* Application = &theApplication;

void TApplication::Setup(int* argc, char*** argv) {
  TakeTerminationSignals();
  // gtk_init ends the process with the toolkit's own message when no display
  // can be opened.
  gtk_init(argc, argv);
  toolkitDisplayLost = XSetIOErrorHandler(OnDisplayLost);
  components::RegisterComponentTypes();
  std::string path = runtime::ProgramFilePath();
  if (path.empty() && argc && *argc > 0) path = (*argv)[0];
  title_ = runtime::ExtractFileNameWithoutExt(path);
}

void TApplication::AdoptForm(std::unique_ptr<TForm> form) {
  TForm* raw = form.get();
  forms_.push_back(std::move(form));
  if (!mainForm_) mainForm_ = raw;
  raw->Create();
}

void TApplication::Run() {
  running_ = true;
  if (mainForm_ && !terminated_) mainForm_->Show();
  while (!terminated_) gtk_main();
  running_ = false;
}

void TApplication::Terminate() {
  if (terminated_) return;
  terminated_ = true;
  if (running_ && gtk_main_level() > 0) gtk_main_quit();
}

TErrorAnswer TApplication::ShowException(const std::exception& error) noexcept {
  const std::string message = error.what();
  std::printf("%s: error: %s\n", title_.c_str(), message.c_str());
  std::fflush(stdout);
  GtkWindow* parent = nullptr;
  if (mainForm_ && mainForm_->Visible()) parent = GTK_WINDOW(mainForm_->Widget());
  errorBoxOpen_ = true;
  bool ok = false;
  try {
    ok = components::RunErrorBox(parent, title_, message);
  } catch (...) {
    ok = false;
  }
  errorBoxOpen_ = false;
  return ok ? TErrorAnswer::Ok : TErrorAnswer::Cancel;
}

void TApplication::HandleException(const std::exception& error) noexcept {
  if (errorBoxOpen_) {
    std::printf("%s: error: %s\n", title_.c_str(), error.what());
    Halt(0);
  }
  if (ShowException(error) != TErrorAnswer::Ok) Halt(0);
}

void TApplication::AddFinalizer(std::function<void()> finalizer) {
  finalizers_.push_back(std::move(finalizer));
}

void TApplication::FreeForms() noexcept {
  while (!forms_.empty()) {
    forms_.pop_back();  // the last created first
  }
  mainForm_ = nullptr;
}

int TApplication::Finish() noexcept {
  FreeForms();
  // The windows' destruction reaches the X server now, in the order they
  // were freed; left in the output buffer it would be dropped at the exit,
  // and the server would remove the windows in an order of its own.
  if (GdkDisplay* display = gdk_display_get_default()) gdk_display_sync(display);
  return RunFinalizers();
}

int TApplication::RunFinalizers() noexcept {
  int status = 0;
  while (!finalizers_.empty()) {
    auto finalizer = std::move(finalizers_.back());
    finalizers_.pop_back();
    try {
      finalizer();
    } catch (const std::exception& e) {
      std::printf("%s\n", e.what());
      status = 217;
    } catch (...) {
      std::printf("Unknown error\n");
      status = 217;
    }
  }
  std::fflush(stdout);
  return status;
}

void TApplication::Halt(int status) noexcept {
  Finish();
  std::fflush(nullptr);
  _exit(status);
}

void TApplication::EndOnSignal() {
  if (errorBoxOpen_) Halt(0);
  if (terminated_) return;  // already closed, the loop ends
  if (mainForm_) {
    mainForm_->Close();
  } else {
    Terminate();
  }
}

void TApplication::ResetForTesting() noexcept {
  FreeForms();
  finalizers_.clear();
  terminated_ = false;
  running_ = false;
  errorBoxOpen_ = false;
}
