// Inside platform/physics only: the Bullet world behind PhysicsWorld and the Bullet side of each
// physics component. Game code never includes this header.
//
// Cost model: per step, the work here is proportional to the awake bodies, the kinematic
// bodies and the contact manifolds Bullet keeps. Bullet itself walks every object it holds at
// every step, so small static colliders and sleeping bodies without joints (with their triggers)
// are dormant: while nothing that moves comes near, they are parked out of Bullet's world in a
// grid of their own, and come back, as they were, when something does. Components that enter
// wait in queues for the next step (so their objects' poses and tree are complete by then);
// components that leave are taken out at once.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/ref.h"
#include "platform/math/math.h"
#include "platform/physics/held_contacts.h"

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

// Room for one object of any of the given kinds, built in place: a body that joins mid-level
// (a character knocked over) builds its shapes and joints without allocating.
template <class Base, class... Kinds>
class InPlace {
 public:
  InPlace() = default;
  InPlace(const InPlace&) = delete;
  InPlace& operator=(const InPlace&) = delete;
  ~InPlace() { Reset(); }

  template <class T, class... Args>
  T& Make(Args&&... args) {
    static_assert((std::is_same_v<T, Kinds> || ...) && alignof(T) <= 16);
    Reset();
    T* made = ::new (static_cast<void*>(bytes_)) T(std::forward<Args>(args)...);
    object_ = made;
    return *made;
  }
  void Reset() {
    if (object_) object_->~Base();
    object_ = nullptr;
  }
  Base* get() const { return object_; }
  Base* operator->() const { return object_; }
  Base& operator*() const { return *object_; }

 private:
  alignas(16) std::byte bytes_[std::max({sizeof(Kinds)...})];
  Base* object_ = nullptr;
};

class ShapeSlot : public InPlace<btCollisionShape, btBoxShape, btSphereShape, btCapsuleShape,
                                 btCapsuleShapeX, btCapsuleShapeZ> {};
using ConstraintSlot =
    InPlace<btTypedConstraint, btHingeConstraint, btConeTwistConstraint, btFixedConstraint>;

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

struct ColliderState;

// The grid entry of a dormant static collider or sleeping body.
struct Dormant {
  // Exactly one of the two owns it.
  ColliderState* collider = nullptr;
  BodyState* body = nullptr;
  // Its bounds as it went dormant, triggers included.
  btVector3 min{0, 0, 0};
  btVector3 max{0, 0, 0};
  // The grid bucket's list; link is null while not dormant.
  Dormant* next = nullptr;
  Dormant** link = nullptr;
  // The last step at which something moving was near, and the last at which it left the grid.
  uint32_t nearStep = 0;
  uint32_t leftStep = 0;
  // Out of Bullet's world.
  bool parked = false;
};

struct ColliderState {
  explicit ColliderState(Collider& c) : component(c) { dormant.collider = this; }

  Collider& component;
  ShapeSlot shape;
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
  // Used while it is static.
  Dormant dormant;
  // A long static box enters the simulation as these tiles instead of its object (see
  // TileLongBox).
  struct Tile {
    explicit Tile(const btVector3& half) : shape(half) {}
    btBoxShape shape;
    btCollisionObject object;
  };
  std::vector<std::unique_ptr<Tile>> tiles;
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
  Dormant dormant;
  // The object's pose as the last step in which it moved began (movedStep, 0 for none), to draw
  // it between that pose and its own; and its own pose while it is drawn elsewhere.
  uint32_t movedStep = 0;
  Vec3 fromPosition{0.0f};
  Quat fromRotation = kIdentityQuat;
  Vec3 heldPosition{0.0f};
  Quat heldRotation = kIdentityQuat;
};

struct JointState {
  ConstraintSlot constraint;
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
// Which pairs of overlapping bounds Bullet keeps. Past `limit` pairs at once no new pair is
// kept: a pile of thousands of bodies on one spot would otherwise cost a pair, and a contact
// manifold, for each two of them (100,000 on one spot: billions).
class PairFilter : public btOverlapFilterCallback {
 public:
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;

  const btOverlappingPairCache* pairs = nullptr;
  int limit = 100000;
  // Pairs left out so far.
  mutable long refused = 0;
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
  // Objects in Bullet's world; the parked ones are not among them.
  int ObjectsInWorld() const { return world_.getNumCollisionObjects(); }
  // Whether the body moved in the last step: it is drawn between its two last poses.
  bool MovedLastStep(const BodyState& b) const { return b.sim && b.movedStep == step_; }
  // Puts the objects of the bodies that moved in the last step at their pose phase (0 to 1) of
  // the way from where the step began; Restore puts them back where they were.
  void PlaceDrawn(float phase);
  void RestoreDrawn();
  // A dynamic body whose centre falls below this height leaves the world after the step: its
  // object is deactivated, as nothing down there comes back.
  btScalar KillDepth() const { return killDepth_; }
  void KillDepth(btScalar y) { killDepth_ = y; }
  // Bodies the kill depth has taken out so far.
  long Fallen() const { return fallenCount_; }
  // Pairs of overlapping bounds Bullet keeps now, and the most it may keep.
  int TouchingPairs() const {
    return broadphase_.getOverlappingPairCache()->getNumOverlappingPairs();
  }
  int MaxTouchingPairs() const { return filter_.limit; }
  void MaxTouchingPairs(int limit) { filter_.limit = limit; }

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
  // Cuts a long static box into tiles, each a collision object like the box's own; false when
  // the collider is simulated as it is.
  static bool TileLongBox(ColliderState& c);
  void MakeTrigger(BodyState& b, ColliderState& t);
  // Dormancy: MakeDormant puts it in the grid (parked, or in the world for now) unless it is
  // too big to be worth it; Rouse takes it out of the grid and back into the world for good;
  // Forget takes it out of the grid as it leaves the simulation.
  bool MakeDormant(Dormant& d, bool inWorld);
  // Puts it in its bucket; Rehash spreads everything over this many buckets.
  void Link(Dormant& d);
  void Rehash(size_t buckets);
  void Rouse(Dormant& d);
  void Forget(Dormant& d);
  // Keeps its contacts as they are, then takes it out of the world.
  void Hold(const Dormant& d);
  void Park(Dormant& d);
  void Unpark(Dormant& d);
  void WakeNearMovers();
  void WakeNear(btVector3 min, btVector3 max, btScalar margin);
  void ParkIdle();
  // A held contact lasts while each side is still there with its id, and static or a dormant
  // body (or one that left the grid a moment ago: by then its own contacts speak for it).
  bool HeldAt(uint64_t key) const;
  bool StillHeld(const Ref<Collider>& side, uint32_t id) const;
  btVector3 BuildShape(BodyState& b, const btTransform& objectPose, btScalar mass);
  void PlaceTriggers(const BodyState& b, const btTransform& bodyPose);
  void RescaleKinematic();
  void ApplyMoves();
  void DriveKinematic();
  void WriteBack();
  // Remembers where a body that may move in this step begins it.
  void NoteFrom(BodyState& b);
  // Keeps among the noted bodies those that did move.
  void KeepMoved();
  void RemoveFallen();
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
  static btDefaultCollisionConstructionInfo PoolSizes();
  static ColliderState* ColliderOf(const btCollisionObject* o, int childIndex);

  bool warnedPairs_ = false;
  // Destroyed in reverse: the world before what it uses.
  PairFilter filter_;
  btDefaultCollisionConfiguration config_{PoolSizes()};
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
  // Bodies that moved in the last step, parents before children once drawn.
  std::vector<BodyState*> moved_;
  bool stepping_ = false;
  bool placed_ = false;
  // Bodies below the kill depth at this step, taken out once its callbacks have run.
  std::vector<Ref<Rigidbody>> fallen_;
  btScalar killDepth_ = -50;
  long fallenCount_ = 0;
  // Touching pairs of this step and of the last one, sorted by key; swapped every step.
  std::vector<Touch> touching_;
  std::vector<Touch> previous_;
  std::vector<Contact> fresh_;
  std::vector<ColliderState*> members_;
  std::vector<btScalar> masses_;
  uint32_t nextId_ = 0;
  // Dormant things by the cell of their centre, hashed; the bounds of all that went dormant.
  std::vector<Dormant*> buckets_;
  size_t dormantCount_ = 0;
  btVector3 dormantMin_{0, 0, 0};
  btVector3 dormantMax_{0, 0, 0};
  // Dormant things now in the world, because something moving is or was near.
  std::vector<Dormant*> unparked_;
  HeldContacts held_;
  uint32_t step_ = 0;
};

}  // namespace physics_detail
}  // namespace engine
