// A world with physics, builders for the usual bodies, and a journal of contact callbacks.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "tests/support/expect_near.h"

namespace physics_test {

using engine::Vec3;

// Writes the contact callbacks of its object into a journal: "ball hit ground" for a collision
// that began, "runner met finish" for a trigger entered.
class Probe : public engine::Component {
 public:
  explicit Probe(std::vector<std::string>& journal) : journal_(journal) {}
  std::function<void(const engine::Collision&)> onBegin;
  std::function<void(engine::Collider&)> onEnter;
  std::vector<engine::Collision> hits;

 protected:
  void OnCollisionBegin(const engine::Collision& c) override {
    journal_.push_back(object().Name() + " hit " + c.gameObject->Name());
    hits.push_back(c);
    if (onBegin) onBegin(c);
  }
  void OnTriggerEnter(engine::Collider& other) override {
    journal_.push_back(object().Name() + " met " + other.object().Name());
    if (onEnter) onEnter(other);
  }

 private:
  std::vector<std::string>& journal_;
};

using testing_support::ExpectNear;

// Public, so that table-driven cases can build their scenes through it.
class PhysicsFixture {
 public:
  static constexpr float kStep = 1.0f / 50.0f;

  // Frames of exactly one physics step each.
  void Step(int steps = 1) {
    for (int i = 0; i < steps; ++i) world.Frame(world.time().FixedDeltaTime());
  }
  void StepSeconds(float seconds) { Step(static_cast<int>(std::lround(seconds / kStep))); }
  engine::PhysicsWorld& physics() { return world.Service<engine::PhysicsWorld>(); }

  engine::Object& Make(const std::string& name, const Vec3& position,
                       engine::Object* parent = nullptr) {
    engine::Object& o = world.CreateObject(name, parent ? &parent->transform() : nullptr);
    o.transform().Position(position);
    return o;
  }
  // A static box whose top face is the plane y = 0.
  engine::Object& Ground() {
    engine::Object& o = Make("ground", {0, -0.5f, 0});
    o.AddComponent<engine::BoxCollider>().size = {40, 1, 40};
    return o;
  }
  engine::Rigidbody& Body(engine::Object& o, bool kinematic = false, float mass = 1) {
    auto& body = o.AddComponent<engine::Rigidbody>();
    body.isKinematic = kinematic;
    body.mass = mass;
    return body;
  }
  engine::Rigidbody& Ball(const std::string& name, const Vec3& position, float radius = 0.5f) {
    engine::Object& o = Make(name, position);
    o.AddComponent<engine::SphereCollider>().radius = radius;
    return Body(o);
  }
  engine::Rigidbody& Crate(const std::string& name, const Vec3& position, const Vec3& size,
                           bool kinematic = false) {
    engine::Object& o = Make(name, position);
    o.AddComponent<engine::BoxCollider>().size = size;
    return Body(o, kinematic);
  }
  // A kinematic upright capsule, as the game's runner.
  engine::Rigidbody& Runner(const Vec3& position) {
    engine::Object& o = Make("runner", position);
    auto& capsule = o.AddComponent<engine::CapsuleCollider>();
    capsule.radius = 0.3f;
    capsule.height = 1.8f;
    return Body(o, true);
  }
  engine::SphereCollider& Trigger(engine::Object& o, float radius) {
    auto& sphere = o.AddComponent<engine::SphereCollider>();
    sphere.radius = radius;
    sphere.isTrigger = true;
    return sphere;
  }
  Probe& Listen(engine::Object& o) { return o.AddComponent<Probe>(journal); }
  // Moves a body along x with MovePosition, one step per move, to x = `to`.
  void SweepX(engine::Rigidbody& body, float to, float perStep) {
    const float from = body.Position().x;
    const int steps = static_cast<int>(std::lround(std::abs(to - from) / perStep));
    for (int i = 1; i <= steps; ++i) {
      Vec3 p = body.Position();
      p.x = from + (to - from) * static_cast<float>(i) / static_cast<float>(steps);
      body.MovePosition(p);
      Step();
    }
  }
  // No callback may have thrown: the engine's guard logs errors.
  void ExpectNoErrors() const { EXPECT_EQ(log.Count(engine::LogLevel::Error), 0); }

  engine::LogRecorder log;
  engine::World world;
  std::vector<std::string> journal;
};

class PhysicsTest : public PhysicsFixture, public ::testing::Test {
 protected:
  void TearDown() override { ExpectNoErrors(); }
};

template <class Param>
class PhysicsParamTest : public PhysicsFixture, public ::testing::TestWithParam<Param> {
 protected:
  void TearDown() override { ExpectNoErrors(); }
};

}  // namespace physics_test
