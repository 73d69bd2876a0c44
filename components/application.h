#pragma once
// The application object: toolkit set-up, the windows it owns, the event
// loop, the orderly end and the rule for errors that no handler catches.

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class TForm;

// How the operator answered the error box.
enum class TErrorAnswer { Ok, Cancel };

class TApplication {
 public:
  // Connects to the display. Without one the toolkit prints its own message
  // and ends the process, before anything else of the program has run.
  // From then on SIGTERM, SIGINT and SIGHUP end the program in order (see
  // EndOnSignal), and a lost display ends it through EndWithoutDisplay and
  // then the toolkit's own message and status, running no other exit step.
  void Setup(int* argc, char*** argv);

  void Initialize() {}

  // Creates a window from the layout registered under its class name; the
  // first window created becomes the main window.
  template <class T>
  void CreateForm(T*& ref) {
    auto form = std::make_unique<T>();
    ref = form.get();
    AdoptForm(std::move(form));
  }

  // Shows the main window and runs the event loop until Terminate.
  void Run();
  void Terminate();
  bool Terminated() const { return terminated_; }

  TForm* MainForm() const { return mainForm_; }
  const std::string& Title() const { return title_; }
  void SetTitle(std::string title) { title_ = std::move(title); }

  // The error rule for an error that escaped a handler while the program
  // runs: report it in the error box; after OK the program goes on, after any
  // other answer it ends at once with status 0. A second error while a box is
  // open ends the program at once with status 0.
  void HandleException(const std::exception& error) noexcept;

  // Reports an error and returns the operator's answer, without ending the
  // program (for the start, where the caller decides the exit status).
  TErrorAnswer ShowException(const std::exception& error) noexcept;

  // Steps that run at the end, after the windows are freed (unit
  // finalizations), last registered first.
  void AddFinalizer(std::function<void()> finalizer);

  // The orderly end: frees the windows (last created first), then runs the
  // finalizers. A finalizer's error goes to standard output and makes the
  // status 217. Returns the exit status of a normal end.
  int Finish() noexcept;
  // The finalizers alone, each once, last registered first; an error goes to
  // standard output and makes the result 217. For an end without a display.
  int RunFinalizers() noexcept;

  // Ends the process at once with the given status, after the end steps.
  [[noreturn]] void Halt(int status) noexcept;

  // A termination signal, taken from the event loop: closes the main window
  // as its menu would. An error box open during the run is answered as OK
  // would answer it, and the close follows; the start's error box ends the
  // start as Cancel does. From then on no error box is shown: an error ends
  // the program as Cancel does.
  void EndOnSignal();

  // The display has gone: runs, once, what needs no display of the orderly
  // end: the main window's close handler (unless a close has run already or
  // the end is under way), then the finalizers. A failure goes to standard
  // output. The caller ends the process.
  void EndWithoutDisplay() noexcept;

  // Tests: free every window and forget the main window, so the next run of a
  // test can create its windows afresh.
  void FreeForms() noexcept;
  void ResetForTesting() noexcept;

  bool ErrorBoxOpen() const { return errorBoxOpen_; }

 private:
  void AdoptForm(std::unique_ptr<TForm> form);
  // The close that a termination signal asks for; an error in it ends the
  // program as Cancel does.
  void CloseAfterSignal() noexcept;
  // An error's message on standard output, named after the program.
  void PrintError(const char* message) const noexcept;

  std::string title_;
  std::vector<std::unique_ptr<TForm>> forms_;
  std::vector<std::function<void()>> finalizers_;
  TForm* mainForm_ = nullptr;
  bool terminated_ = false;
  bool running_ = false;
  bool errorBoxOpen_ = false;
  bool signalled_ = false;    // a termination signal has come
  bool ending_ = false;       // the end steps have begun
};

extern TApplication* Application;

// Runs a handler on behalf of the toolkit: no exception ever leaves it; an
// escaped error goes to the application's error rule.
template <class F>
void Dispatch(F&& handler) noexcept {
  try {
    handler();
  } catch (const std::exception& e) {
    Application->HandleException(e);
  } catch (...) {
    Application->HandleException(std::runtime_error("Unknown error"));
  }
}
