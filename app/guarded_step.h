#pragma once

#include <exception>

namespace app {

// Runs one step of a command; a step that fails is skipped and the command
// goes on with the next one.
template <class Step>
void GuardedStep(Step&& step) {
  try {
    step();
  } catch (const std::exception&) {
  }
}

}  // namespace app
