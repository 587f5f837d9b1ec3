/*
 * Turns a set of rigid bodies into a puppet that is pulled towards a recorded pose. The pose is
 * taken relative to the character's transform and, for muscles under another muscle, relative to
 * that parent. Switching modes puts bodies and colliders in or out of the simulation, pauses or
 * resumes animators, and enters or leaves the ragdoll in a per-world list. A physics-phase system
 * walks that list each step and applies the spring pulls. The list's owner also lends the scratch
 * vectors used while switching, so their contents last only for one use.
 */
#include "platform/ragdoll/active_ragdoll.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

namespace engine {

void ActiveRagdoll::OnCreate() {
  // The physics world steps first, so pulls act on the poses of the step just done.
  world().Service<PhysicsWorld>();
  // Room for the animators a knock pauses, so it allocates nothing.
  paused_.reserve(4);
  RecordPose();
  // Runs the whole switch although the mode already reads Disabled, because this is what takes the
  // bodies and colliders out of the simulation.
  Mode(RagdollMode::Disabled);
}

void ActiveRagdoll::OnDisable() {
  if (auto* service = world().FindService<Ragdolls>()) service->Remove(*this);
}

void ActiveRagdoll::RecordPose() {
  recorded_ = true;
  pose_.assign(muscles.size(), {});
  const Mat4 toLocal = transform().WorldToLocal();
  const Quat inverse = glm::inverse(transform().Rotation());
  for (size_t i = 0; i < muscles.size(); ++i) {
    Rigidbody* body = muscles[i].Get();
    if (!body) continue;
    Transform& t = body->transform();
    pose_[i].localPosition = Vec3(toLocal * Vec4(t.Position(), 1));
    pose_[i].localRotation = inverse * t.Rotation();
    // The parent muscle is the nearest muscle above this one in the tree.
    for (Transform* up = t.Parent(); up && pose_[i].parent < 0; up = up->Parent())
      for (size_t k = 0; k < muscles.size(); ++k)
        if (muscles[k] && &muscles[k]->transform() == up) pose_[i].parent = static_cast<int>(k);
    // With the parent at 30 degrees and this muscle at 50 about the same axis, 20 is stored; if
    // the parent later stands at 90, the goal becomes 110.
    if (pose_[i].parent >= 0)
      pose_[i].relativeRotation =
          glm::inverse(muscles[static_cast<size_t>(pose_[i].parent)]->transform().Rotation()) *
          t.Rotation();
  }
}

void ActiveRagdoll::ToPose() {
  // The muscle list is public and may have changed size since the pose was recorded, so both sizes
  // bound the loop.
  for (size_t i = 0; i < muscles.size() && i < pose_.size(); ++i)
    if (Rigidbody* body = muscles[i].Get())
      body->transform().SetPositionAndRotation(transform().TransformPoint(pose_[i].localPosition),
                                               transform().Rotation() * pose_[i].localRotation);
}

void ActiveRagdoll::Mode(RagdollMode mode) {
  if (!recorded_) RecordPose();
  // A disabled ragdoll keeps its muscles' colliders out of the simulation too: standing
  // characters then cost the physics world nothing.
  const bool simulated = mode != RagdollMode::Disabled;
  if (!simulated) ToPose();
  auto& service = world().Service<Ragdolls>();
  PauseAnimators(mode == RagdollMode::Active);
  // One list for every ragdoll: a knock mid-level allocates nothing.
  std::vector<Collider*>& colliders = service.scratch_;
  for (auto& muscle : muscles) {
    if (!muscle) continue;
    // Set before the body is enabled, so it enters the simulation already of the right kind.
    if (simulated) muscle->SetKinematic(mode == RagdollMode::Kinematic);
    muscle->Enabled(simulated);
    colliders.clear();
    muscle->object().GetComponentsInChildren(colliders, true);
    // A muscle's children can include other muscles with their own bodies; their colliders are
    // left to their own turn.
    for (Collider* c : colliders)
      if (c->AttachedRigidbody() == muscle.Get() ||
          c->object().GetComponent<Rigidbody>() == muscle.Get())
        c->Enabled(simulated);
  }
  mode_ = mode;
  ShowLetGo(mode == RagdollMode::Active && pinWeight <= 0);
  if (mode == RagdollMode::Active)
    service.Add(*this);
  else
    service.Remove(*this);
}

void ActiveRagdoll::PauseAnimators(bool pause) {
  if (!pause) {
    for (const Ref<Animator>& a : paused_)
      if (a) a->Enabled(true);
    paused_.clear();
    return;
  }
  std::vector<Animator*>& found = world().Service<Ragdolls>().animators_;
  found.clear();
  object().GetComponentsInChildren(found, true);
  // Animators that are already off are not listed, so resuming never starts one that was off
  // before, and a repeated pause adds no duplicates.
  for (Animator* a : found)
    if (a->Enabled()) {
      a->Enabled(false);
      paused_.emplace_back(a);
    }
}

void ActiveRagdoll::ShowLetGo(bool letGo) {
  if (Object* shown = shownWhileLetGo.Get(); shown && shown->ActiveSelf() != letGo)
    shown->SetActive(letGo);
}

void ActiveRagdoll::Pull(float dt) {
  const float pin = std::clamp(pinWeight, 0.0f, 1.0f);
  const float muscle = std::clamp(muscleWeight, 0.0f, 1.0f);
  // The pin weight is a plain field, so a let-go is seen here, at the step after it.
  ShowLetGo(pin <= 0);
  for (size_t i = 0; i < muscles.size() && i < pose_.size(); ++i) {
    Rigidbody* body = muscles[i].Get();
    if (!body || body->IsSleeping()) continue;
    if (pin > 0) {
      // A critically damped spring towards the muscle's place in the pose.
      const Vec3 target = transform().TransformPoint(pose_[i].localPosition);
      const float k = pinStrength * pin;
      // Damping of 2*sqrt(k) is critical for unit mass: k = 60 gives about 15.5, so a muscle
      // settles without swinging past its place.
      const Vec3 accel = (target - body->Position()) * k - body->Velocity() * (2.0f * std::sqrt(k));
      body->AddForce(accel * dt, ForceMode::VelocityChange);
    }
    const Quat current = body->Rotation();
    Quat goal;
    if (pose_[i].parent >= 0 && muscles[static_cast<size_t>(pose_[i].parent)])
      goal = muscles[static_cast<size_t>(pose_[i].parent)]->Rotation() * pose_[i].relativeRotation;
    else if (pin > 0)
      goal = transform().Rotation() * pose_[i].localRotation;
    else
      continue;  // a free root muscle tumbles as it will
    const float k = muscleStrength * (pose_[i].parent >= 0 ? muscle : pin);
    if (k <= 0) continue;
    Quat error = goal * glm::inverse(current);
    // A quaternion and its negative are the same rotation; flipping makes a 270 degree error a 90
    // degree turn the other way.
    if (error.w < 0) error = -error;
    // Rounding can push w slightly past 1, where acos would give NaN.
    const float angle = 2.0f * std::acos(std::clamp(error.w, -1.0f, 1.0f));
    const Vec3 axis = glm::length(Vec3(error.x, error.y, error.z)) > 1e-6f
                          ? glm::normalize(Vec3(error.x, error.y, error.z))
                          : Vec3(0.0f);
    const Vec3 spin = body->AngularVelocity();
    // At rest and 0.5 rad off with k = 40, a 0.02 s step adds 0.4 rad/s.
    const Vec3 turn = (axis * angle * k - spin * (2.0f * std::sqrt(k))) * dt;
    body->AngularVelocity(spin + turn);
  }
}

Ragdolls::Ragdolls(World& world) : world_(world) {
  active_.reserve(kReserve);
  scratch_.reserve(kReserve);
  animators_.reserve(kReserve);
  systemId_ = world.AddSystem(SystemPhase::Physics, [this] {
    const float dt = world_.time().FixedDeltaTime();
    for (size_t i = 0; i < active_.size(); ++i)
      if (ActiveRagdoll* r = active_[i].Get()) r->Pull(dt);
    // Dropped only after the loop, so no index shifts while ragdolls are being pulled.
    std::erase_if(active_, [](const Ref<ActiveRagdoll>& r) { return !r; });
  });
}

Ragdolls::~Ragdolls() {
  // The system's callback captures this object, so it must not outlive it.
  world_.RemoveSystem(systemId_);
}

void Ragdolls::Add(ActiveRagdoll& ragdoll) {
  // A second entry would pull the ragdoll twice per step when Active is set again.
  for (const auto& r : active_)
    if (r.Get() == &ragdoll) return;
  active_.emplace_back(&ragdoll);
}

void Ragdolls::Remove(ActiveRagdoll& ragdoll) {
  std::erase_if(active_, [&](const Ref<ActiveRagdoll>& r) { return r.Get() == &ragdoll; });
}

}  // namespace engine
