/*
 * Turns SIGTERM, SIGINT and SIGHUP into a descriptor that the GLib main loop watches, so the
 * termination callback runs from the loop; SIGXFSZ is ignored.
 */
#include "components/process_signals.h"

#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <initializer_list>

#include <glib.h>

namespace components {
namespace {

int signalReader = -1;
void (*terminationHandler)() = nullptr;

gboolean OnTerminationSignal(GIOChannel*, GIOCondition, gpointer) {
  signalfd_siginfo info;
  // Drains every queued record from the non-blocking descriptor, so the watch does not fire again
  // for signals already seen.
  while (read(signalReader, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
  }
  terminationHandler();
  return TRUE;
}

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
  // The signals are blocked only once the descriptor exists; blocking them with no reader would
  // leave them pending forever.
  pthread_sigmask(SIG_BLOCK, &taken, nullptr);
  GIOChannel* channel = g_io_channel_unix_new(signalReader);
  g_io_add_watch(channel, G_IO_IN, OnTerminationSignal, nullptr);
  g_io_channel_unref(channel);
}

}  // namespace

void SetUpProcessSignals(void (*onTermination)()) {
  signal(SIGXFSZ, SIG_IGN);
  terminationHandler = onTermination;
  TakeTerminationSignals();
}

}  // namespace components
