// Inside platform/physics only: the Bullet world behind PhysicsWorld and the Bullet side of each
// physics component. Game code never includes this header.
//
// Cost model: per step, the work here is proportional to the awake bodies, the kinematic
// bodies and the contact manifolds Bullet keeps; sleeping bodies, static colliders and their
// triggers are not walked. Components that enter wait in queues for the next step (so their
// objects' poses and tree are complete by then); components that leave are taken out at once.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/ref.h"
#include "platform/math/math.h"

namespace engine {

class Collider;
class Joint;
class Object;
class Rigidbody;
class Transform;
struct Collision;

namespace physics_detail {

struct BodyState;
class Simulation;

inline btVector3 ToBt(const Vec3& v) {
  return {v.x, v.y, v.z};
}
inline Vec3 ToVec(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(const Quat& q) {
  return {q.x, q.y, q.z, q.w};
}
inline Quat ToQuat(const btQuaternion& q) {
  return {q.w(), q.x(), q.y(), q.z()};
}
// The world pose of a transform, without its scale.
btTransform PoseOf(const Transform& t);

// Bullet asks a kinematic body's motion state where to go, and tells a dynamic body's one when
// it moved: that is how the simulation learns which bodies are awake without walking them all.
class MotionState : public btMotionState {
 public:
  explicit MotionState(BodyState& owner) : owner_(owner) {}
  void getWorldTransform(btTransform& pose) const override { pose = target; }
  void setWorldTransform(const btTransform&) override;

  btTransform target = btTransform::getIdentity();

 private:
  BodyState& owner_;
};

struct ColliderState {
  explicit ColliderState(Collider& c) : component(c) {}

  Collider& component;
  std::unique_ptr<btCollisionShape> shape;
  // The collision object of a static collider or of a trigger; a body's solid colliders are
  // shapes of the body's own object instead.
  std::unique_ptr<btCollisionObject> object;
  // The body it is part of (a solid shape or an attached trigger), nullptr while static.
  BodyState* body = nullptr;
  // Pose in the body's centre-of-mass frame.
  btTransform local = btTransform::getIdentity();
  // Non-zero while in the simulation. Every entry takes a new one, so a pair of ids names one
  // meeting of two colliders and a pair that ended can never be mistaken for a new one.
  uint32_t id = 0;
  // isTrigger as it entered.
  bool trigger = false;
};

struct BodyState {
  explicit BodyState(Rigidbody& r);

  Rigidbody& component;
  MotionState motion;
  btRigidBody rb;
  std::unique_ptr<btCompoundShape> compound;
  // The centre-of-mass frame in the object's frame, and back.
  btTransform offset = btTransform::getIdentity();
  btTransform offsetInverse = btTransform::getIdentity();
  std::vector<ColliderState*> solids;
  std::vector<ColliderState*> triggers;
  // Every enabled joint that names this body.
  std::vector<Joint*> joints;
  // Set while the body is in the simulation.
  Simulation* sim = nullptr;
  Vec3 builtScale{1.0f};
  // Velocity at the start of the step, for the relative velocity of contacts.
  btVector3 velocityBefore{0, 0, 0};
  Vec3 movePosition{0.0f};
  Quat moveRotation = kIdentityQuat;
  bool hasMovePosition = false;
  bool hasMoveRotation = false;
  bool moveQueued = false;
  // isKinematic as it joined.
  bool kinematic = false;
  bool queued = false;
  bool awake = false;
  bool joinedOnce = false;
  // Parents write their pose before their children, so children land where they should.
  int depth = 0;
};

struct JointState {
  std::unique_ptr<btTypedConstraint> constraint;
  // The bodies the joint is listed with.
  Ref<Rigidbody> own;
  Ref<Rigidbody> other;
  // Joint frames in each object's frame (in the world when tied to the world), fixed when the
  // joint first forms so that it forms again in the same pose.
  btTransform frameOwn = btTransform::getIdentity();
  btTransform frameOther = btTransform::getIdentity();
  bool framesKnown = false;
  bool toWorld = false;
  bool inWorld = false;
  bool queued = false;
};

// Keeps out of the broadphase the pairs that could never report anything: those the groups rule
// out, and a trigger with the body it rides on, which it overlaps all the time.
class PairFilter : public btOverlapFilterCallback {
 public:
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
};

// The stock world predicts the motion of every non-static body at each step, sleeping or not;
// a sleeping body has nothing to predict.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

 protected:
  void predictUnconstraintMotion(btScalar timeStep) override;
};

class Simulation {
 public:
  Simulation();
  ~Simulation();
  Simulation(const Simulation&) = delete;
  Simulation& operator=(const Simulation&) = delete;

  // One physics step, then the contact and trigger callbacks it produced.
  void Step(float seconds);
  Vec3 Gravity() const;
  void Gravity(const Vec3& gravity);

  void Enter(Collider& collider);
  void Leave(Collider& collider);
  void Enter(Rigidbody& body);
  void Leave(Rigidbody& body);
  void Enter(Joint& joint);
  void Leave(Joint& joint);
  // Takes the body out and builds it again at the next step.
  void Rejoin(BodyState& body);
  void NoteAwake(BodyState& body);
  void NoteMove(BodyState& body);

 private:
  struct Touch {
    uint64_t key;
    btPersistentManifold* manifold;
    int point;
  };
  struct Entering {
    btCollisionObject* object;
    int group, mask;
  };
  struct Contact {
    Ref<Collider> a, b;
    uint32_t idA, idB;
    Vec3 point;
    Vec3 normal;  // from b towards a
    Vec3 velocityA, velocityB;
    bool trigger;
  };

  void Flush();
  // Objects enter Bullet together at the end of a flush; leaving takes them out at once.
  void Insert(btCollisionObject* object, int group, int mask);
  void Remove(btCollisionObject* object);
  void InsertEntering();
  void Join(BodyState& b);
  void TakeOut(BodyState& b);
  void Queue(BodyState& b);
  void QueueJoint(Joint& j);
  void Detach(ColliderState& c);
  void Adopt(BodyState& b, ColliderState& c);
  void EnterStatic(ColliderState& c);
  void AddTrigger(BodyState& b, ColliderState& t);
  btVector3 BuildShape(BodyState& b, const btTransform& objectPose, btScalar mass);
  void PlaceTriggers(const BodyState& b, const btTransform& bodyPose);
  void RescaleKinematic();
  void ApplyMoves();
  void DriveKinematic();
  void WriteBack();
  void FindNewContacts();
  Contact Describe(const Touch& t) const;
  void Deliver(const Contact& c);
  template <class Send>
  bool Tell(Collider& self, const Contact& c, const Send& send);
  template <class Send>
  bool TellObject(Object& o, const Contact& c, const Send& send);
  static bool Valid(const Contact& c);
  void FormJoint(Joint& j);
  void RemoveConstraint(JointState& s);
  void Unregister(Joint& j);
  static void Collect(Object& o, const Rigidbody& owner, std::vector<ColliderState*>& out);
  static Rigidbody* OwnerOf(const Collider& c);
  static ColliderState* ColliderOf(const btCollisionObject* o, int childIndex);

  // Destroyed in reverse: the world before what it uses.
  PairFilter filter_;
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_{&config_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  DynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
  // The shape of a body without solid colliders: it moves but touches nothing.
  btEmptyShape empty_;

  std::vector<Entering> entering_;
  std::vector<Ref<Collider>> colliderQueue_;
  std::vector<Ref<Rigidbody>> bodyQueue_;
  std::vector<Ref<Joint>> jointQueue_;
  std::vector<Ref<Rigidbody>> moves_;
  std::vector<BodyState*> awake_;
  bool awakeSorted_ = true;
  std::vector<BodyState*> kinematic_;
  // Touching pairs of this step and of the last one, sorted by key; swapped every step.
  std::vector<Touch> touching_;
  std::vector<Touch> previous_;
  std::vector<Contact> fresh_;
  std::vector<ColliderState*> members_;
  std::vector<btScalar> masses_;
  uint32_t nextId_ = 0;
};

}  // namespace physics_detail
}  // namespace engine
