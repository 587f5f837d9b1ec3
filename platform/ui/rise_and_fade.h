// A short UI animation: the element rises by `rise` canvas units and fades out over `duration`
// seconds of game time from its first frame, then calls onFinished (content binds what ends it,
// such as destroying the element).
#pragma once

#include <vector>

#include "platform/ui/graphic.h"
#include "platform/ui/listener_list.h"
#include "platform/ui/rect_transform.h"

namespace engine {

class RiseAndFade : public Component {
 public:
  Vec2 rise{0.0f, 80.0f};
  float duration = 0.8f;
  ListenerList<> onFinished;

  RiseAndFade();

 protected:
  void OnFirstFrame() override;

 private:
  static constexpr size_t kGraphics = 4;
  Vec2 start_{0.0f};
  Ref<RectTransform> moved_;
  std::vector<Graphic*> found_;
  std::vector<Ref<Graphic>> graphics_;
  std::vector<float> alphas_;
};

}  // namespace engine
