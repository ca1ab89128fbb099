// The exit-action registry and pc::Exit, the same on both machines.
#include "platform/pc.h"
#include "platform/terminate.h"

namespace {

struct ExitActionList {
  void (*actions[pc::MaxExitActions])();
  uint8_t count;
};

ExitActionList ExitActions;

}  // namespace

namespace pc {

// A registration beyond MaxExitActions is dropped: the list is fixed.
void AddExitAction(void (*action)()) {
  if (action != nullptr && ExitActions.count < MaxExitActions) {
    ExitActions.actions[ExitActions.count++] = action;
  }
}

// Each action is taken off the list before it runs, so an action that itself
// calls Exit goes on with the remaining ones and none runs twice.
void RunExitActions() {
  while (ExitActions.count > 0) {
    void (*action)() = ExitActions.actions[--ExitActions.count];
    action();
  }
}

void Exit(uint8_t code) {
  RunExitActions();
  platform::TerminateProgram(code);
}

}  // namespace pc
