#include "platform/core/ref.h"

namespace engine {

std::vector<uint32_t>& LifeTable::Generations() {
  static std::vector<uint32_t> generations;
  return generations;
}

std::vector<uint32_t>& LifeTable::FreeSlots() {
  static std::vector<uint32_t> free;
  return free;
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
