/*
 * Keeps at most one GLib timeout source per timer: the constructor and each setter call Restart,
 * which removes the old source and adds a new one only while the timer is enabled with a positive
 * interval.
 */
#include "components/timer.h"

#include "components/application.h"
#include "components/component_types.h"

TTimer::TTimer(std::string name, GObject* object, TForm* owner)
    : TLayoutComponent(std::move(name), object, owner),
      interval_(components::IntProperty(object, "interval")),
      enabled_(components::BoolProperty(object, "enabled")) {
  Restart();
}

TTimer::~TTimer() {
  if (source_) g_source_remove(source_);
}

void TTimer::SetEvent(const std::string& event, const TEventHandler& handler) {
  // Any other event name goes to the base class.
  if (event != "OnTimer") TLayoutComponent::SetEvent(event, handler);
  onTimer_ = EventOfType<TNotifyEvent>(handler, Name() + "." + event);
}

void TTimer::SetInterval(int ms) {
  interval_ = ms;
  Restart();
}

void TTimer::SetEnabled(bool enabled) {
  enabled_ = enabled;
  Restart();
}

void TTimer::Restart() {
  if (source_) g_source_remove(source_);
  source_ = 0;
  if (enabled_ && interval_ > 0) source_ = g_timeout_add(static_cast<guint>(interval_), OnTick, this);
}

// Returning TRUE keeps the source repeating until Restart or the destructor removes it.
gboolean TTimer::OnTick(gpointer self) {
  auto* timer = static_cast<TTimer*>(self);
  Dispatch([timer] {
    if (timer->onTimer_) timer->onTimer_(timer);
  });
  return TRUE;
}
