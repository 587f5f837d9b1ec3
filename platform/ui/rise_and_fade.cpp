/*
 * Records the starting position and alphas on the first frame, then one tween drives both until it
 * completes and onFinished fires.
 */
#include "platform/ui/rise_and_fade.h"

#include <vector>

#include "platform/tween/tween.h"
#include "platform/ui/graphic.h"

namespace engine {

RiseAndFade::RiseAndFade() {
  // Made with the level; started mid-run, it then allocates nothing.
  found_.reserve(kGraphics);
  graphics_.reserve(kGraphics);
  alphas_.reserve(kGraphics);
}

void RiseAndFade::OnFirstFrame() {
  RectTransform* rect = GetComponent<RectTransform>();
  start_ = rect ? rect->anchoredPosition : Vec2(0.0f);
  moved_ = rect;
  found_.clear();
  object().GetComponentsInChildren(found_);
  graphics_.clear();
  alphas_.clear();
  // graphics_ and alphas_ are filled together, so one index serves both in the tween.
  for (Graphic* g : found_) {
    graphics_.emplace_back(g);
    alphas_.push_back(g->color.a);
  }
  Tweens::Float(*this, 0.0f, 1.0f, duration,
                [this](float t) {
                  // Computed from the stored start, so steps don't add up: at eased t 0.5, a rise
                  // of 80 gives +40 and alpha 0.8 becomes 0.4.
                  if (RectTransform* r = moved_.Get()) r->anchoredPosition = start_ + rise * t;
                  for (size_t i = 0; i < graphics_.size(); ++i)
                    if (Graphic* g = graphics_[i].Get()) g->color.a = alphas_[i] * (1.0f - t);
                })
      .SetEase(Ease::OutQuad)
      .OnComplete([this] { onFinished.Invoke(); });
}

}  // namespace engine
