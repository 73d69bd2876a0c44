#pragma once
// The base of every component and window: a named object that an event names
// as its sender, which binds the handlers of its events by event name.

#include <string>
#include <vector>

#include <glib-object.h>

#include "components/events.h"

class TObject {
 public:
  virtual ~TObject() = default;
};

class TComponent : public TObject {
 public:
  explicit TComponent(std::string name) : name_(std::move(name)) {}
  ~TComponent() override { DisconnectAll(); }
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  const std::string& Name() const { return name_; }

  // Binds a handler to one of this component's events (e.g. "OnClick").
  // Fails for an event the component does not have.
  virtual void SetEvent(const std::string& event, const TEventHandler& handler) {
    (void)handler;
    throw std::invalid_argument(name_ + " has no event " + event);
  }

 protected:
  void SetName(std::string name) { name_ = std::move(name); }

  // Connects a toolkit signal for the lifetime of this component: every
  // connection is undone before the component goes.
  void Connect(gpointer instance, const char* signal, GCallback callback, gpointer data);
  void DisconnectAll();

 private:
  std::string name_;
  std::vector<std::pair<gpointer, gulong>> connections_;
};
