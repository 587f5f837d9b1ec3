#include "platform/core/ref.h"

namespace engine {

// Never destroyed: objects that live until the process ends (static libraries of assets) release
// their slots during static destruction, after any ordinary static table would be gone.
std::vector<uint32_t>& LifeTable::Generations() {
  static auto* generations = new std::vector<uint32_t>;
  return *generations;
}

std::vector<uint32_t>& LifeTable::FreeSlots() {
  static auto* free = new std::vector<uint32_t>;
  return *free;
}

LifeTable::Token LifeTable::Acquire() {
  auto& gens = Generations();
  auto& free = FreeSlots();
  if (!free.empty()) {
    const uint32_t slot = free.back();
    free.pop_back();
    return {slot, gens[slot]};
  }
  gens.push_back(1);
  return {static_cast<uint32_t>(gens.size() - 1), 1};
}

void LifeTable::Release(Token token) {
  auto& gens = Generations();
  if (token.slot >= gens.size() || gens[token.slot] != token.generation) return;
  ++gens[token.slot];
  FreeSlots().push_back(token.slot);
}

size_t LifeTable::LiveCount() {
  return Generations().size() - FreeSlots().size();
}

}  // namespace engine
