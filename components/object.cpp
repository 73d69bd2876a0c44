/*
 * Records each toolkit signal connection with its instance, so that DisconnectAll can later undo
 * each one whose instance and handler still exist.
 */
#include "components/object.h"

void TComponent::Connect(gpointer instance, const char* signal, GCallback callback, gpointer data) {
  gulong id = g_signal_connect(instance, signal, callback, data);
  connections_.emplace_back(instance, id);
}

void TComponent::DisconnectAll() {
  for (auto& [instance, id] : connections_) {
    if (G_IS_OBJECT(instance) && g_signal_handler_is_connected(instance, id)) {
      g_signal_handler_disconnect(instance, id);
    }
  }
  connections_.clear();
}
