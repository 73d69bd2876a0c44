#pragma once
// Actions: named commands whose OnExecute a window binds by name.

#include <vector>

#include "components/controls.h"

class TAction;

// A list of actions: the actions that its layout gives it as children.
class TActionList : public TLayoutComponent {
 public:
  using TLayoutComponent::TLayoutComponent;
  // The actions it holds, in layout order.
  std::vector<TAction*> Actions() const;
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
