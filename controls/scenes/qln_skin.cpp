/*
 * Keeps one skin for the whole program, handed out by const reference and overwritten by copy, so
 * a reference taken earlier shows the new colours after a change. Colour access is checked against
 * the table's bounds.
 */
#include "controls/scenes/qln_skin.h"

namespace {

rSkin& current() {
  static rSkin skin;
  return skin;
}

// Both enums are unsigned underneath, so an upper bound is enough; number needs both ends because
// number - 1 is the index.
bool in_range(eSkinComponent component, eSkinState state, int32_t number) {
  return component < SKIN_COMPONENT_COUNT && state < SKIN_STATE_COUNT && number >= 1 && number <= 4;
}

}  // namespace

rSkin::rSkin() {
  for (auto& component : colors)
    for (auto& state : component) state.fill(cnSkinColorUnset);
}

uint32_t rSkin::Get(eSkinComponent component, eSkinState state, int32_t number) const {
  return in_range(component, state, number) ? colors[component][state][number - 1] : cnSkinColorUnset;
}

void rSkin::Set(eSkinComponent component, eSkinState state, int32_t number, uint32_t tcolor) {
  if (in_range(component, state, number)) colors[component][state][number - 1] = tcolor;
}

std::array<uint32_t, 4> rSkin::Colors(eSkinComponent component, eSkinState state) const {
  if (component >= SKIN_COMPONENT_COUNT || state >= SKIN_STATE_COUNT)
    return {cnSkinColorUnset, cnSkinColorUnset, cnSkinColorUnset, cnSkinColorUnset};
  return colors[component][state];
}

const rSkin& skin_current() { return current(); }

void skin_set_current(const rSkin& skin) { current() = skin; }
