#include "components/application.h"

#include <errno.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <X11/Xlib.h>
#include <gtk/gtk.h>

#include "components/component_types.h"
#include "components/error_box.h"
#include "components/form.h"
#include "components/process_signals.h"
#include "runtime/program_path.h"

namespace {
TApplication theApplication;

XIOErrorHandler toolkitDisplayLost = nullptr;

// Runs first of the exit handlers once the display has gone: the rest (the
// application object's own end among them) would free the windows, and
// freeing a window can ask the gone server for an answer and wait for ever.
// What had to be done without a display is done by then.
void EndAtOnce(int status, void*) {
  std::fflush(nullptr);
  _exit(status);
}

// The display has gone: nothing more can be shown, and the toolkit's own
// handler ends the process with its message and status. What needs no
// display is done first: the running stations are logged as a close would,
// the port is freed and the log written out.
int OnDisplayLost(Display* display) {
  const int error = errno;  // the toolkit's message names it
  Application->EndWithoutDisplay();
  on_exit(EndAtOnce, nullptr);
  errno = error;
  return toolkitDisplayLost ? toolkitDisplayLost(display) : 0;
}

void OnTerminationSignal() {
  Dispatch([] { Application->EndOnSignal(); });
}
}  // namespace

TApplication* Application = &theApplication;

void TApplication::Setup(int* argc, char*** argv) {
  components::SetUpProcessSignals(OnTerminationSignal);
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

void TApplication::PrintError(const char* message) const noexcept {
  std::printf("%s: error: %s\n", title_.c_str(), message);
  std::fflush(stdout);
}

TErrorAnswer TApplication::ShowException(const std::exception& error) noexcept {
  const std::string message = error.what();
  PrintError(message.c_str());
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
  // No second box; and once a termination signal has come, no box waits for
  // an answer: the program ends as Cancel would end it.
  if (errorBoxOpen_ || signalled_) {
    PrintError(error.what());
    Halt(0);
  }
  if (ShowException(error) != TErrorAnswer::Ok) Halt(0);
  // A termination signal answered the box: the close that it asks for.
  if (signalled_) CloseAfterSignal();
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
  ending_ = true;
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
  signalled_ = true;
  if (errorBoxOpen_) {
    // The start's box ends the start as Cancel does; during the run the box
    // is answered as OK would answer it, and the close follows.
    if (!running_) Halt(0);
    components::AnswerErrorBoxOk();
    return;
  }
  CloseAfterSignal();
}

void TApplication::CloseAfterSignal() noexcept {
  if (terminated_) return;  // already closed, the loop ends
  try {
    if (mainForm_) {
      mainForm_->Close();
    } else {
      Terminate();
    }
  } catch (const std::exception& e) {
    HandleException(e);
  } catch (...) {
    HandleException(std::runtime_error("Unknown error"));
  }
}

void TApplication::EndWithoutDisplay() noexcept {
  // A close that has already run, and an end under way, log nothing more;
  // neither does an end that the error box's Cancel began. Once begun, the
  // end is not begun again.
  const bool logRows = mainForm_ && !terminated_ && !ending_;
  ending_ = true;
  if (logRows) {
    try {
      mainForm_->RunCloseHandler();
    } catch (const std::exception& e) {
      PrintError(e.what());
    } catch (...) {
      PrintError("Unknown error");
    }
  }
  RunFinalizers();
}

void TApplication::ResetForTesting() noexcept {
  FreeForms();
  finalizers_.clear();
  terminated_ = false;
  running_ = false;
  errorBoxOpen_ = false;
  signalled_ = false;
  ending_ = false;
}
