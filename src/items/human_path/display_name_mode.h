#pragma once

#include "items/human_path/key_readers.h"

namespace Dori::Human {

// Whether items go by their displayed names (on) or by their path elements (off). Their alternative
// names count in both.
// A plain value: any thread may read it while no thread changes it.
class DisplayNameMode {
 public:
  DisplayNameMode() = default;
  explicit DisplayNameMode(bool on) : on_(on) {}

  // Takes the source's "HumanMatchByDisplayName", if it has one. Throws Por::kTypeMismatch.
  void UpdateFrom(const KeySource& source) { on_ = ReadHumanMatchByDisplayName(source, on_); }
  bool IsOn() const { return on_; }

 private:
  bool on_ = false;
};

}  // namespace Dori::Human
