#include "platform/ui/rise_and_fade.h"

#include <vector>

#include "platform/tween/tween.h"
#include "platform/ui/graphic.h"

namespace engine {

void RiseAndFade::OnFirstFrame() {
  RectTransform* rect = GetComponent<RectTransform>();
  const Vec2 start = rect ? rect->anchoredPosition : Vec2(0.0f);
  std::vector<Ref<Graphic>> graphics;
  std::vector<Graphic*> found;
  object().GetComponentsInChildren(found);
  for (Graphic* g : found) graphics.emplace_back(g);
  std::vector<float> alphas;
  for (Graphic* g : found) alphas.push_back(g->color.a);
  Ref<RectTransform> moved(rect);
  Tweens::Float(*this, 0.0f, 1.0f, duration,
                [this, moved, start, graphics, alphas](float t) {
                  if (RectTransform* r = moved.Get()) r->anchoredPosition = start + rise * t;
                  for (size_t i = 0; i < graphics.size(); ++i)
                    if (Graphic* g = graphics[i].Get()) g->color.a = alphas[i] * (1.0f - t);
                })
      .SetEase(Ease::OutQuad)
      .OnComplete([this] { onFinished.Invoke(); });
}

}  // namespace engine
