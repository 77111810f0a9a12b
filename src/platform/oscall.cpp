#include "platform/oscall.h"

#include <array>
#include <cerrno>
#include <cstddef>
#include <utility>
#include <vector>

namespace kurno::oscall {
namespace {

struct Slot {
  unsigned attempts = 0;
  // (times, errno), in order. A vector: nothing is allocated at start-up
  // while no test has queued a failure.
  std::vector<std::pair<int, int>> pending;
};

// One thread runs the commands; the seam needs no lock.
std::array<Slot, static_cast<std::size_t>(Call::kCount)> g_slots;

Slot& SlotOf(Call c) {
  return g_slots[static_cast<std::size_t>(c)];
}

}  // namespace

void FailNext(Call call, int times, int error) {
  if (times > 0) SlotOf(call).pending.emplace_back(times, error);
}

unsigned Attempts(Call call) {
  return SlotOf(call).attempts;
}

void Reset() {
  g_slots = {};
}

bool Intercept(Call call) {
  Slot& s = SlotOf(call);
  ++s.attempts;
  if (s.pending.empty()) return false;
  errno = s.pending.front().second;
  if (--s.pending.front().first == 0) s.pending.erase(s.pending.begin());
  return true;
}

}  // namespace kurno::oscall
