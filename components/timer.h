#pragma once
// A timer that raises OnTimer from the event loop every Interval ms while
// Enabled; it runs from the moment its window's layout is read until the
// window goes.

#include "components/controls.h"

class TTimer : public TLayoutComponent {
 public:
  TTimer(std::string name, GObject* object, TForm* owner);
  ~TTimer() override;
  void SetEvent(const std::string& event, const TEventHandler& handler) override;

  int Interval() const { return interval_; }
  void SetInterval(int ms);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

 private:
  void Restart();
  static gboolean OnTick(gpointer self);

  TNotifyEvent onTimer_;
  int interval_;
  bool enabled_;
  guint source_ = 0;
};
