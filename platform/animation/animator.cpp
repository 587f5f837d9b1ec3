/*
 * Turns named booleans and triggers into one of four states and moves the parts below an object to
 * match. Setting a parameter runs Evaluate; when the state changes, it restarts the clocks,
 * records the pose to blend from and enters the animator in the Animation service's list or takes
 * it out. Once a frame that service calls Step on the listed animators, and Step writes a sideways
 * swing, a model file's clips or the built-in poses.
 */
#include "platform/animation/animator.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/ui/rect_transform.h"

namespace engine {

namespace {
// The order must match PartIndex, since both index parts_.
constexpr const char* kPartNames[] = {"Body", "Head", "ArmL", "ArmR", "LegL", "LegR"};
enum PartIndex { kBody, kHead, kArmL, kArmR, kLegL, kLegR };
constexpr float kTau = 6.2831853f;
}  // namespace

// The names double as clip names: StepClip and PlaysIdle look them up in the model file, so a
// changed name here changes which clip a state plays.
const char* Animator::StateName(State state) {
  switch (state) {
    case State::Idle:
      return "Idle";
    case State::Walk:
      return "Walk";
    case State::Win:
      return "Win";
    case State::Lose:
      return "Lose";
  }
  return "Idle";
}

Animator::Animator() {
  // Room for the usual few, so that a character set walking mid-level allocates nothing.
  bools_.reserve(kParameters);
  triggers_.reserve(kParameters);
}

// Adds a missing name as false. The reference points into the vector and lasts only until the next
// insertion, so callers write through it at once.
bool& Animator::Slot(Parameters& list, std::string_view name) {
  for (auto& [key, value] : list)
    if (key == name) return value;
  return list.emplace_back(std::string(name), false).second;
}

bool Animator::Read(const Parameters& list, std::string_view name) {
  for (const auto& [key, value] : list)
    if (key == name) return value;
  return false;
}

void Animator::SetBool(const std::string& name, bool value) {
  Slot(bools_, name) = value;
  Evaluate();
}

bool Animator::GetBool(const std::string& name) const {
  return Read(bools_, name);
}

void Animator::SetTrigger(const std::string& name) {
  Slot(triggers_, name) = true;
  Evaluate();
}

void Animator::ResetTrigger(const std::string& name) {
  Slot(triggers_, name) = false;
}

bool Animator::TriggerSet(const std::string& name) const {
  return Read(triggers_, name);
}

// The branches are a ranking: Win beats Lose, and both beat Walk. With both triggers set, Win is
// taken and Lose stays set, since only the trigger used is cleared. No branch leaves Win.
void Animator::Evaluate() {
  State next = state_;
  if (TriggerSet("Win")) {
    Slot(triggers_, "Win") = false;
    next = State::Win;
  } else if (TriggerSet("Lose") && state_ != State::Win) {
    Slot(triggers_, "Lose") = false;
    next = State::Lose;
  } else if (state_ == State::Lose) {
    if (GetBool("Walk")) next = State::Walk;
  } else if (state_ != State::Win) {
    next = GetBool("Walk") ? State::Walk : State::Idle;
  }
  // Setting the same value again must not restart the clip or the blend.
  if (next == state_) return;
  state_ = next;
  time_ = 0;
  fadeTime_ = 0;
  if (clips) {
    // The pose now is where the next clip blends from.
    BindClipParts();
    for (size_t i = 0; i < clipPartCount_; ++i)
      if (Object* o = clipParts_[i].object.Get()) {
        clipParts_[i].fromPosition = o->transform().LocalPosition();
        clipParts_[i].fromRotation = o->transform().LocalRotation();
      }
  }
  if (!ActiveAndEnabled()) return;
  auto& animation = world().Service<Animation>();
  if (state_ == State::Idle && !PlaysIdle()) {
    Step(0);  // back to the rest pose
    animation.Stop(*this);
  } else {
    animation.Play(*this);
  }
}

void Animator::OnEnable() {
  if (state_ != State::Idle || clip == Clip::SwingX || PlaysIdle())
    world().Service<Animation>().Play(*this);
}

bool Animator::PlaysIdle() const {
  return clips && clips->FindClip(StateName(State::Idle));
}

void Animator::OnDisable() {
  if (auto* animation = world().FindService<Animation>()) animation->Stop(*this);
}

// Runs once: the flag is set even when parts are missing, so they are not searched for every
// frame. It must come before the first Pose, because the poses read here become the rest poses.
void Animator::FindParts() {
  partsFound_ = true;
  for (size_t i = 0; i < parts_.size(); ++i) {
    // Parts may sit at any depth below the animator.
    Transform* t = transform().FindBelow(kPartNames[i]);
    if (!t) continue;
    parts_[i] = {&t->object(), t->LocalPosition(), t->LocalRotation()};
  }
}

// Starts from the rest pose each time, so nothing adds up from frame to frame. The rotation is
// multiplied on the right and so turns about the part's own rest axes.
void Animator::Pose(size_t part, const Vec3& offset, const Vec3& eulerDegrees) {
  Object* o = parts_[part].object.Get();
  if (!o) return;
  o->transform().LocalPosition(parts_[part].restPosition + offset);
  o->transform().LocalRotation(parts_[part].restRotation * QuatFromEuler(eulerDegrees));
}

namespace {

// Where a channel stands at time t: the two keys around it and how far between them.
struct KeySpan {
  size_t low, high;
  float between;
};

// Outside the keys the first or last value holds; times must not be empty. With keys at 0, 0.5 and
// 1 and t = 0.75, upper_bound finds key 2, so low is 1 and between is 0.25 / 0.5 = 0.5. A stepped
// channel stays on the low key.
KeySpan Span(const ClipChannel& c, float t) {
  const auto& times = c.times;
  if (t <= times.front()) return {0, 0, 0.0f};
  if (t >= times.back()) return {times.size() - 1, times.size() - 1, 0.0f};
  const size_t high =
      static_cast<size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
  const size_t low = high - 1;
  const float gap = times[high] - times[low];
  return {low, high, c.step || gap <= 0.0f ? 0.0f : (t - times[low]) / gap};
}

Quat Rotation(const Vec4& v) {
  return Quat(v.w, v.x, v.y, v.z);  // glTF keeps x, y, z, w
}

}  // namespace

void Animator::BindClipParts() {
  if (boundClips_ == clips) return;
  boundClips_ = clips;
  clipPartCount_ = 0;
  const auto bind = [this](int node) {
    for (size_t i = 0; i < clipPartCount_; ++i)
      if (clipParts_[i].node == node) return;
    if (clipPartCount_ == kClipParts) return;
    const std::string& name = clips->nodes[static_cast<size_t>(node)].name;
    Transform* t = transform().FindBelow(name);
    if (!t) return;
    ClipPart& part = clipParts_[clipPartCount_++];
    part = {&t->object(),      node, t->LocalPosition(), t->LocalPosition(), t->LocalRotation(),
            t->LocalRotation()};
  };
  // Binds the nodes of all clips, not just the playing one, so a part that only another clip moves
  // can return to rest. Nodes beyond kClipParts stay unbound.
  for (const ModelClip& c : clips->clips)
    for (const ClipChannel& channel : c.channels) bind(channel.node);
}

void Animator::StepClip() {
  BindClipParts();
  const ModelClip* playing = clips->FindClip(StateName(state_));
  // With crossFade 0.2 and 0.05 s gone, the new pose counts for a quarter. A crossFade of 0
  // switches at once and avoids the division.
  const float fade = crossFade > 0.0f ? std::min(fadeTime_ / crossFade, 1.0f) : 1.0f;
  const float t = playing && playing->length > 0.0f ? std::fmod(time_, playing->length) : 0.0f;
  for (size_t i = 0; i < clipPartCount_; ++i) {
    ClipPart& part = clipParts_[i];
    Object* o = part.object.Get();
    if (!o) continue;
    // A part without a channel in this clip, or a state without a clip, blends towards the rest
    // pose.
    Vec3 position = part.restPosition;
    Quat rotation = part.restRotation;
    if (playing)
      for (const ClipChannel& c : playing->channels) {
        if (c.node != part.node || c.path == ClipChannel::Path::Scale) continue;
        const KeySpan k = Span(c, t);
        if (c.path == ClipChannel::Path::Translation)
          position = glm::mix(Vec3(c.values[k.low]), Vec3(c.values[k.high]), k.between);
        else
          rotation = Slerp(Rotation(c.values[k.low]), Rotation(c.values[k.high]), k.between);
      }
    o->transform().LocalPosition(glm::mix(part.fromPosition, position, fade));
    o->transform().LocalRotation(Slerp(part.fromRotation, rotation, fade));
  }
}

void Animator::Step(float dt) {
  // Only the clip's clock follows speed; the blend takes crossFade seconds even at speed 0.
  time_ += dt * speed;
  fadeTime_ += dt;
  const float t = time_;
  if (clip == Clip::SwingX) {
    if (auto* rect = GetComponent<RectTransform>())
      rect->anchoredPosition.x = swingAmplitude * std::sin(kTau * t / swingPeriod);
    return;
  }
  if (clips) {
    StepClip();
    return;
  }
  if (!partsFound_) FindParts();
  switch (state_) {
    case State::Idle:
      for (size_t i = 0; i < parts_.size(); ++i) Pose(i, Vec3(0), Vec3(0));
      break;
    // Each state poses all six parts, so nothing of the previous state's pose lingers. At t =
    // 0.125 swing is 1: legs at 35 and -35 degrees, arms at -30 and 30, body 0.06 up.
    case State::Walk: {
      // Two strides a second: legs swing opposite each other, arms opposite the legs.
      const float swing = std::sin(t * kTau * 2.0f);
      Pose(kLegL, Vec3(0), {35.0f * swing, 0, 0});
      Pose(kLegR, Vec3(0), {-35.0f * swing, 0, 0});
      Pose(kArmL, Vec3(0), {-30.0f * swing, 0, 0});
      Pose(kArmR, Vec3(0), {30.0f * swing, 0, 0});
      Pose(kBody, {0, 0.06f * std::abs(swing), 0}, {4.0f, 0, 0});
      Pose(kHead, Vec3(0), {0, 0, 3.0f * swing});
      break;
    }
    case State::Win: {
      // Arms up and little hops.
      const float hop = std::abs(std::sin(t * kTau * 1.5f));
      Pose(kArmL, Vec3(0), {0, 0, -150.0f + 20.0f * hop});
      Pose(kArmR, Vec3(0), {0, 0, 150.0f - 20.0f * hop});
      Pose(kBody, {0, 0.25f * hop, 0}, Vec3(0));
      Pose(kLegL, Vec3(0), {-10.0f * hop, 0, 0});
      Pose(kLegR, Vec3(0), {-10.0f * hop, 0, 0});
      Pose(kHead, Vec3(0), {-10.0f * hop, 0, 0});
      break;
    }
    case State::Lose: {
      // Slumped, arms hanging, the head shaking slowly.
      const float shake = std::sin(t * kTau * 0.8f);
      Pose(kBody, {0, -0.05f, 0}, {12.0f, 0, 0});
      Pose(kHead, Vec3(0), {20.0f, 25.0f * shake, 0});
      Pose(kArmL, Vec3(0), {10.0f, 0, 8.0f});
      Pose(kArmR, Vec3(0), {10.0f, 0, -8.0f});
      Pose(kLegL, Vec3(0), Vec3(0));
      Pose(kLegR, Vec3(0), Vec3(0));
      break;
    }
  }
}

Animation::Animation(World& world) : world_(world) {
  systemId_ = world.AddSystem(SystemPhase::Tweens, [this] {
    const float dt = world_.time().DeltaTime();
    // Destroyed animators are skipped here and dropped after the loop, so the indices hold while
    // it runs.
    for (size_t i = 0; i < playing_.size(); ++i)
      if (Animator* a = playing_[i].Get()) a->Step(dt);
    std::erase_if(playing_, [](const Ref<Animator>& a) { return !a; });
  });
}

Animation::~Animation() {
  world_.RemoveSystem(systemId_);
}

void Animation::Play(Animator& animator) {
  // A second entry would advance the animator twice a frame.
  for (const auto& a : playing_)
    if (a.Get() == &animator) return;
  playing_.emplace_back(&animator);
}

void Animation::Stop(Animator& animator) {
  std::erase_if(playing_, [&](const Ref<Animator>& a) { return a.Get() == &animator; });
}

}  // namespace engine
