// A short UI animation: the element rises by `rise` canvas units and fades out over `duration`
// seconds of game time from its first frame, then calls onFinished (content binds what ends it,
// such as destroying the element).
#pragma once

#include "platform/ui/listener_list.h"
#include "platform/ui/rect_transform.h"

namespace engine {

class RiseAndFade : public Component {
 public:
  Vec2 rise{0.0f, 80.0f};
  float duration = 0.8f;
  ListenerList<> onFinished;

 protected:
  void OnFirstFrame() override;
};

}  // namespace engine
