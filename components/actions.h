#pragma once
// Actions: named commands whose OnExecute a window binds by name.

#include "components/controls.h"

class TActionList : public TLayoutComponent {
  using TLayoutComponent::TLayoutComponent;
};

class TAction : public TLayoutComponent {
 public:
  using TLayoutComponent::TLayoutComponent;
  void SetEvent(const std::string& event, const TEventHandler& handler) override;
  std::string Caption() const;
  // Runs OnExecute; true when the action has a handler.
  bool Execute();

 private:
  TNotifyEvent onExecute_;
};
