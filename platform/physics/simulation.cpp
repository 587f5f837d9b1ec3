#include "platform/physics/simulation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/rigidbody.h"

namespace engine::physics_detail {

namespace {

// Broadphase groups, so that only pairs that can report anything are ever looked at.
enum Group : int { kDynamic = 1, kKinematic = 2, kStatic = 4, kTrigger = 8 };
constexpr int kDynamicMask = kDynamic | kKinematic | kStatic | kTrigger;
constexpr int kKinematicMask = kDynamic | kTrigger;
constexpr int kStaticMask = kDynamic;
constexpr int kTriggerMask = kDynamic | kKinematic;

// What a collision object's user pointer names.
enum Owner : int { kBodyOwner = 1, kColliderOwner = 2 };

constexpr size_t kReserve = 256;
// How much of a cone-twist joint's anchor gap a step closes (Bullet's own is 0.2).
constexpr btScalar kJointErp = 0.8f;
// Entries from this many on (a level loading) are worth putting Bullet's arrays in order for.
constexpr size_t kBulkEntry = 64;

// Dormancy: a grid of cells this wide, hashed into this many buckets, for things that reach at
// most this far from their centre (bigger ones, a ground say, stay in the world: they are few).
// The buckets grow with what is dormant (a long level parks tens of thousands of characters),
// so that a bucket holds about one thing and a mover's look at its cells stays short.
constexpr btScalar kCell = 4;
constexpr size_t kBuckets = 4096;
constexpr size_t kPerBucket = 2;
constexpr btScalar kDormantReach = 2;
// A moving thing brings back what is dormant within this margin of it, plus where its velocity
// takes it in this many seconds (up to a limit).
constexpr btScalar kNearMargin = 0.5;
constexpr btScalar kLookAheadSeconds = 0.1;
constexpr btScalar kMaxMargin = 8;
// A static box longer than kLongBox along an axis is simulated as tiles kTile long (at most
// kMaxTiles of them, longer ones past that): against one box kilometres long the contact points
// lose their precision, and a body at rest on it far from its middle jitters awake for ever.
constexpr btScalar kLongBox = 512;
constexpr btScalar kTile = 256;
constexpr int kMaxTiles = 8192;
// Steps with nothing moving near before a dormant thing in the world is parked again.
constexpr uint32_t kIdleSteps = 30;
// Steps after a side of a parked thing's old contact woke during which the contact still counts:
// by then the woken side's own contacts speak for it.
constexpr uint32_t kHeldGraceSteps = 2;
// How many slots of the held contacts' table each step looks at for contacts that are over (a
// few, whatever the table's size: it is swept round in about a minute at most).
constexpr size_t kHeldSweep = 8;

int CellOf(btScalar v) {
  return static_cast<int>(std::floor(std::clamp(v / kCell, btScalar(-1e6), btScalar(1e6))));
}

size_t Bucket(int x, int y, int z, size_t buckets) {
  const uint32_t h = (static_cast<uint32_t>(x) * 73856093u) ^
                     (static_cast<uint32_t>(y) * 19349663u) ^
                     (static_cast<uint32_t>(z) * 83492791u);
  return h & (buckets - 1);
}

size_t BucketOf(const Dormant& d, size_t buckets) {
  const btVector3 centre = (d.min + d.max) * btScalar(0.5);
  return Bucket(CellOf(centre.x()), CellOf(centre.y()), CellOf(centre.z()), buckets);
}

// The bounds of a body at a pose, its triggers included.
void BodyBounds(const BodyState& b, const btTransform& pose, btVector3& min, btVector3& max) {
  b.rb.getCollisionShape()->getAabb(pose, min, max);
  for (const ColliderState* t : b.triggers) {
    btVector3 tMin, tMax;
    t->shape->getAabb(pose * t->local, tMin, tMax);
    min.setMin(tMin);
    max.setMax(tMax);
  }
}

void Unlink(Dormant& d) {
  *d.link = d.next;
  if (d.next) d.next->link = d.link;
  d.next = nullptr;
  d.link = nullptr;
}

uint64_t PairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (uint64_t{a} << 32) | b;
}

btScalar Volume(const btCollisionShape& shape) {
  switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      const btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
      return 8 * h.x() * h.y() * h.z();
    }
    case SPHERE_SHAPE_PROXYTYPE: {
      const btScalar r = static_cast<const btSphereShape&>(shape).getRadius();
      return SIMD_PI * 4 / 3 * r * r * r;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& capsule = static_cast<const btCapsuleShape&>(shape);
      const btScalar r = capsule.getRadius();
      return SIMD_PI * r * r * (2 * capsule.getHalfHeight() + r * 4 / 3);
    }
    default:
      return 0;
  }
}

int Depth(const Transform& t) {
  int depth = 0;
  for (const Transform* p = t.Parent(); p; p = p->Parent()) ++depth;
  return depth;
}

btScalar MassOf(const Rigidbody& r) {
  if (r.mass > 0) return r.mass;
  Log::Warning("Rigidbody on '" + r.object().Path() +
               "' needs a mass above 0 to be dynamic; it weighs 1");
  return 1;
}

// Takes a pending MovePosition / MoveRotation into the transform; returns the pose to use.
btTransform TakeMove(BodyState& b) {
  Transform& t = b.component.transform();
  if (b.hasMovePosition || b.hasMoveRotation) {
    t.SetPositionAndRotation(b.hasMovePosition ? b.movePosition : t.Position(),
                             b.hasMoveRotation ? b.moveRotation : t.Rotation());
    b.hasMovePosition = b.hasMoveRotation = false;
  }
  return PoseOf(t);
}

btTypedConstraint& MakeConstraint(ConstraintSlot& slot, const Joint& j, btRigidBody& a,
                                  btRigidBody& b, const btTransform& frameA,
                                  const btTransform& frameB) {
  switch (j.type) {
    case JointType::Hinge: {
      auto& hinge = slot.Make<btHingeConstraint>(a, b, frameA, frameB);
      hinge.setLimit(btRadians(j.lowerAngle), btRadians(j.upperAngle));
      return hinge;
    }
    case JointType::ConeTwist: {
      auto& cone = slot.Make<btConeTwistConstraint>(a, b, frameA, frameB);
      const btScalar swing = btRadians(j.swingAngle);
      cone.setLimit(swing, swing, btRadians(j.twistAngle));
      // Pulls the two anchors back together faster than a contact's push-out: a ragdoll's light
      // limbs, struck or landing hard, otherwise part from their body for a few steps.
      for (int axis = 0; axis < 3; ++axis) cone.setParam(BT_CONSTRAINT_ERP, kJointErp, axis);
      return cone;
    }
    case JointType::Fixed:
      break;
  }
  return slot.Make<btFixedConstraint>(a, b, frameA, frameB);
}

}  // namespace

btTransform PoseOf(const Transform& t) {
  return btTransform(ToBt(t.Rotation()), ToBt(t.Position()));
}

void MotionState::setWorldTransform(const btTransform&) {
  owner_.sim->NoteAwake(owner_);
}

BodyState::BodyState(Rigidbody& r) : component(r), motion(*this), rb(0, &motion, nullptr) {
  dormant.body = this;
  // Room for a usual body (a ragdoll's muscle: a collider and a joint or two), so that a body
  // joining mid-level allocates nothing.
  solids.reserve(2);
  joints.reserve(2);
  rb.setUserPointer(this);
  rb.setUserIndex(kBodyOwner);
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
  const auto ridesOn = [](const btBroadphaseProxy* trigger, const btBroadphaseProxy* other) {
    const auto* o = static_cast<const btCollisionObject*>(trigger->m_clientObject);
    if (o->getUserIndex() != kColliderOwner) return false;
    const auto* c = static_cast<const ColliderState*>(o->getUserPointer());
    return c->body && &c->body->rb == other->m_clientObject;
  };
  if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
      !(b->m_collisionFilterGroup & a->m_collisionFilterMask) || ridesOn(a, b) || ridesOn(b, a))
    return false;
  if (pairs->getNumOverlappingPairs() < limit) return true;
  ++refused;
  return false;
}

void DynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->isStaticOrKinematicObject() || !body->isActive()) continue;
    body->applyDamping(timeStep);
    body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
  }
}

// ---------------------------------------------------------------- world

Simulation::Simulation() : buckets_(kBuckets, nullptr) {
  filter_.pairs = broadphase_.getOverlappingPairCache();
  broadphase_.getOverlappingPairCache()->setOverlapFilterCallback(&filter_);
  world_.setGravity(btVector3(0, btScalar(-9.81), 0));
  // Sleeping and static objects keep their bounds; only active ones need new ones each step.
  world_.setForceUpdateAllAabbs(false);
  touching_.reserve(kReserve);
  previous_.reserve(kReserve);
  fresh_.reserve(kReserve);
  awake_.reserve(kReserve);
  unparked_.reserve(kReserve);
  // The queues too: a body joining or moving mid-level then allocates nothing.
  entering_.reserve(kReserve);
  colliderQueue_.reserve(kReserve);
  bodyQueue_.reserve(kReserve);
  jointQueue_.reserve(kReserve);
  moves_.reserve(kReserve);
  kinematic_.reserve(kReserve);
  moved_.reserve(kReserve);
  fallen_.reserve(kReserve);
  members_.reserve(kReserve);
}

Simulation::~Simulation() = default;

btDefaultCollisionConstructionInfo Simulation::PoolSizes() {
  // Bullet's stock pools hold 4096 contact manifolds and 4096 pair algorithms, over 4 MB made and
  // zeroed with every world; a level keeps a few dozen in use. Past the pools Bullet takes from
  // its heap, which reuses what it frees.
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 512;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
  return info;
}

Vec3 Simulation::Gravity() const {
  return ToVec(world_.getGravity());
}

void Simulation::Gravity(const Vec3& gravity) {
  world_.setGravity(ToBt(gravity));
  // The stock call skips sleeping bodies, which would wake up under the old gravity.
  btAlignedObjectArray<btRigidBody*>& bodies = world_.getNonStaticRigidBodies();
  for (int i = 0; i < bodies.size(); ++i)
    if (!(bodies[i]->getFlags() & BT_DISABLE_WORLD_GRAVITY)) bodies[i]->setGravity(ToBt(gravity));
}

void Simulation::Step(float seconds) {
  ++step_;
  stepping_ = true;
  moved_.clear();
  RescaleKinematic();
  Flush();
  for (BodyState* b : awake_) NoteFrom(*b);
  for (BodyState* b : kinematic_) NoteFrom(*b);
  ApplyMoves();
  DriveKinematic();
  WakeNearMovers();
  for (BodyState* b : awake_) b->velocityBefore = b->rb.getLinearVelocity();
  world_.stepSimulation(seconds, 0);
  WriteBack();
  KeepMoved();
  stepping_ = false;
  FindNewContacts();
  ParkIdle();
  for (const Contact& c : fresh_) Deliver(c);
  fresh_.clear();
  RemoveFallen();
  if (filter_.refused > 0 && !warnedPairs_) {
    warnedPairs_ = true;
    Log::Warning("Physics: " + std::to_string(filter_.limit) +
                 " pairs of bodies touch at once; pairs past that do not collide while so many "
                 "touch");
  }
}

void Simulation::RemoveFallen() {
  // Deactivating takes the body out of the simulation and its object out of sight; a
  // callback may have done so already.
  for (const Ref<Rigidbody>& ref : fallen_)
    if (Rigidbody* r = ref.Get(); r && r->state_->sim) {
      ++fallenCount_;
      r->object().SetActive(false);
    }
  fallen_.clear();
}

// ---------------------------------------------------------------- entering and leaving

void Simulation::Enter(Collider& collider) {
  colliderQueue_.emplace_back(&collider);
}

void Simulation::Leave(Collider& collider) {
  Detach(*collider.state_);
}

void Simulation::Enter(Rigidbody& body) {
  Queue(*body.state_);
}

void Simulation::Leave(Rigidbody& body) {
  BodyState& b = *body.state_;
  TakeOut(b);
  // Its colliders look for their owner again: an enclosing body, or none (static).
  for (auto* list : {&b.solids, &b.triggers}) {
    for (ColliderState* m : *list) {
      m->body = nullptr;
      m->id = 0;
      colliderQueue_.emplace_back(&m->component);
    }
    list->clear();
  }
  b.rb.setCollisionShape(nullptr);
  b.compound.reset();
}

void Simulation::Enter(Joint& joint) {
  QueueJoint(joint);
}

void Simulation::Leave(Joint& joint) {
  RemoveConstraint(*joint.state_);
  Unregister(joint);
}

void Simulation::Rejoin(BodyState& b) {
  TakeOut(b);
  Queue(b);
}

void Simulation::Queue(BodyState& b) {
  if (b.queued) return;
  b.queued = true;
  bodyQueue_.emplace_back(&b.component);
}

void Simulation::QueueJoint(Joint& j) {
  if (j.state_->queued) return;
  j.state_->queued = true;
  jointQueue_.emplace_back(&j);
}

void Simulation::NoteAwake(BodyState& b) {
  if (b.awake || b.kinematic || !b.sim) return;
  // Woken in the step (by a touch): its object still holds where the step began.
  if (stepping_) NoteFrom(b);
  Rouse(b.dormant);
  b.awake = true;
  awake_.push_back(&b);
  awakeSorted_ = false;
  for (ColliderState* t : b.triggers) t->object->forceActivationState(ACTIVE_TAG);
}

void Simulation::NoteMove(BodyState& b) {
  if (b.moveQueued) return;
  b.moveQueued = true;
  moves_.emplace_back(&b.component);
}

void Simulation::Flush() {
  // A level's load queues tens of thousands that may go dormant: the grid grows to them once,
  // not step by step as they link in.
  size_t buckets = buckets_.size();
  while ((dormantCount_ + colliderQueue_.size() + bodyQueue_.size()) > buckets * kPerBucket)
    buckets *= 4;
  if (buckets != buckets_.size()) Rehash(buckets);
  // Index loops: each stage may queue more work for itself or for the next stage.
  for (size_t i = 0; i < colliderQueue_.size(); ++i) {
    Collider* c = colliderQueue_[i].Get();
    if (!c || !c->ActiveAndEnabled() || c->state_->id) continue;
    if (Rigidbody* owner = OwnerOf(*c))
      Rejoin(*owner->state_);  // the body takes it in when it builds its shape
    else
      EnterStatic(*c->state_);
  }
  colliderQueue_.clear();
  for (size_t i = 0; i < bodyQueue_.size(); ++i) {
    Rigidbody* r = bodyQueue_[i].Get();
    if (!r) continue;
    r->state_->queued = false;
    if (r->ActiveAndEnabled()) Join(*r->state_);
  }
  bodyQueue_.clear();
  InsertEntering();
  for (size_t i = 0; i < jointQueue_.size(); ++i)
    if (Joint* j = jointQueue_[i].Get()) FormJoint(*j);
  jointQueue_.clear();
}

void Simulation::Insert(btCollisionObject* object, int group, int mask) {
  entering_.push_back({object, group, mask});
}

void Simulation::Remove(btCollisionObject* object) {
  if (object->getBroadphaseHandle())
    world_.removeCollisionObject(object);  // a body's goes through removeRigidBody
  else
    std::erase_if(entering_, [object](const Entering& e) { return e.object == object; });
}

void Simulation::InsertEntering() {
  // Levels are laid out in order along the track, and Bullet's tree of bounds grows lopsided
  // (slow to build, slow to query) when fed objects in spatial order; bit-reversed order feeds
  // it from the middle outwards instead.
  size_t width = 1;
  int bits = 0;
  while (width < entering_.size()) {
    width <<= 1;
    ++bits;
  }
  for (size_t i = 0; i < width; ++i) {
    size_t j = 0;
    for (int bit = 0; bit < bits; ++bit) j |= ((i >> bit) & 1) << (bits - 1 - bit);
    if (j >= entering_.size()) continue;
    const Entering& e = entering_[j];
    if (btRigidBody* body = btRigidBody::upcast(e.object))
      world_.addRigidBody(body, e.group, e.mask);
    else
      world_.addCollisionObject(e.object, e.group, e.mask);
  }
  const bool bulk = entering_.size() >= kBulkEntry;
  entering_.clear();
  if (!bulk) return;
  // Bullet walks these arrays every step; in memory order the walks stay in cache.
  btCollisionObjectArray& objects = world_.getCollisionObjectArray();
  objects.quickSort(std::less<btCollisionObject*>());
  for (int i = 0; i < objects.size(); ++i) objects[i]->setWorldArrayIndex(i);
  world_.getNonStaticRigidBodies().quickSort(std::less<btRigidBody*>());
}

void Simulation::Join(BodyState& b) {
  Rigidbody& r = b.component;
  TakeOut(b);
  const btTransform objectPose = TakeMove(b);

  members_.clear();
  Collect(r.object(), r, members_);
  for (auto* list : {&b.solids, &b.triggers})
    for (ColliderState* old : *list)
      if (std::find(members_.begin(), members_.end(), old) == members_.end()) {
        old->body = nullptr;
        old->id = 0;
        colliderQueue_.emplace_back(&old->component);
      }
  b.solids.clear();
  b.triggers.clear();
  for (ColliderState* m : members_) Adopt(b, *m);

  b.kinematic = r.isKinematic;
  const btScalar mass = b.kinematic ? 1 : MassOf(r);
  const btVector3 inertia = BuildShape(b, objectPose, mass);
  b.builtScale = r.transform().LossyScale();
  b.depth = Depth(r.transform());

  const int flags = b.rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
  if (b.kinematic) {
    b.rb.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    b.rb.setMassProps(0, btVector3(0, 0, 0));
  } else {
    b.rb.setCollisionFlags(flags);
    b.rb.setMassProps(mass, inertia);
  }
  b.rb.updateInertiaTensor();
  if (r.useGravity && !b.kinematic) {
    b.rb.setFlags(b.rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
  } else {
    b.rb.setFlags(b.rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.rb.setGravity(btVector3(0, 0, 0));
  }
  b.rb.setDamping(r.linearDamping, r.angularDamping);
  const btTransform pose = objectPose * b.offset;
  b.rb.setWorldTransform(pose);
  b.rb.setInterpolationWorldTransform(pose);
  b.motion.target = pose;

  const bool asleep = !b.kinematic && ((!b.joinedOnce && r.startAsleep) ||
                                       b.rb.getActivationState() == ISLAND_SLEEPING);
  // Before it enters: entering keeps DISABLE_DEACTIVATION but sends other mass-0 bodies to sleep.
  b.rb.forceActivationState(b.kinematic ? DISABLE_DEACTIVATION
                                        : (asleep ? ISLAND_SLEEPING : ACTIVE_TAG));
  b.sim = this;
  b.joinedOnce = true;
  for (ColliderState* t : b.triggers) MakeTrigger(b, *t);
  if (!asleep || !b.joints.empty() || !MakeDormant(b.dormant, false)) {
    Insert(&b.rb, b.kinematic ? kKinematic : kDynamic, b.kinematic ? kKinematicMask : kDynamicMask);
    for (ColliderState* t : b.triggers) Insert(t->object.get(), kTrigger, kTriggerMask);
  }
  if (b.kinematic)
    kinematic_.push_back(&b);
  else if (!asleep)
    NoteAwake(b);
  for (Joint* j : b.joints) QueueJoint(*j);
}

void Simulation::TakeOut(BodyState& b) {
  if (!b.sim) return;
  Forget(b.dormant);
  for (Joint* j : b.joints) RemoveConstraint(*j->state_);
  for (ColliderState* t : b.triggers) Remove(t->object.get());
  Remove(&b.rb);
  std::erase(kinematic_, &b);
  if (b.awake) std::erase(awake_, &b);
  if (b.movedStep == step_) std::erase(moved_, &b);
  b.movedStep = 0;
  b.awake = false;
  b.velocityBefore.setZero();
  b.sim = nullptr;
}

void Simulation::Detach(ColliderState& c) {
  if (!c.id) return;
  c.id = 0;
  BodyState* b = c.body;
  if (!b) {
    Forget(c.dormant);
    Remove(c.object.get());
    for (const auto& tile : c.tiles) Remove(&tile->object);
    return;
  }
  // The body's shape refers to this collider's: take the body out until it is rebuilt.
  TakeOut(*b);
  std::erase(b->solids, &c);
  std::erase(b->triggers, &c);
  c.body = nullptr;
  b->rb.setCollisionShape(nullptr);
  b->compound.reset();
  Queue(*b);
}

void Simulation::Adopt(BodyState& b, ColliderState& c) {
  if (c.body != &b) {
    Detach(c);
    c.body = &b;
  }
  if (!c.id) {
    c.id = ++nextId_;
    c.trigger = c.component.isTrigger;
  }
  (c.trigger ? b.triggers : b.solids).push_back(&c);
}

void Simulation::EnterStatic(ColliderState& c) {
  const Collider& collider = c.component;
  const Transform& t = collider.transform();
  collider.MakeShape(t.LossyScale(), c.shape);
  c.trigger = collider.isTrigger;
  c.object = std::make_unique<btCollisionObject>();
  c.object->setCollisionShape(c.shape.get());
  c.object->setWorldTransform(
      btTransform(ToBt(t.Rotation()), ToBt(t.TransformPoint(collider.center))));
  c.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                              (c.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
  c.object->setUserPointer(&c);
  c.object->setUserIndex(kColliderOwner);
  // Asleep: Bullet neither refreshes its bounds nor tests it against other sleeping things.
  c.object->forceActivationState(ISLAND_SLEEPING);
  const int group = c.trigger ? kTrigger : kStatic;
  const int mask = c.trigger ? kTriggerMask : kStaticMask;
  if (TileLongBox(c))
    for (const auto& tile : c.tiles) Insert(&tile->object, group, mask);
  else if (!MakeDormant(c.dormant, false))
    Insert(c.object.get(), group, mask);
  c.id = ++nextId_;
}

bool Simulation::TileLongBox(ColliderState& c) {
  c.tiles.clear();
  if (c.shape->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
  const auto& box = static_cast<const btBoxShape&>(*c.shape);
  const btVector3 half = box.getHalfExtentsWithMargin();
  const btScalar longest = 2 * half[half.maxAxis()];
  if (!(longest > kLongBox) || !std::isfinite(longest)) return false;
  int count[3];
  for (btScalar tile = kTile;; tile *= 2) {
    for (int axis = 0; axis < 3; ++axis)
      count[axis] = static_cast<int>(
          std::clamp(std::ceil(2 * half[axis] / tile), btScalar(1), btScalar(kMaxTiles + 1)));
    if (static_cast<long>(count[0]) * count[1] * count[2] <= kMaxTiles) break;
  }
  // Neighbours overlap by twice the margin, so that where one tile's rounded edge dips, the
  // other's flat face is already there: nothing resting across a seam feels it.
  const btScalar overlap = box.getMargin();
  const btTransform& pose = c.object->getWorldTransform();
  btVector3 from, to;
  const auto span = [&](int axis, int i) {
    const btScalar share = 2 * half[axis] / static_cast<btScalar>(count[axis]);
    from[axis] = -half[axis] + share * static_cast<btScalar>(i) - (i > 0 ? overlap : 0);
    to[axis] =
        -half[axis] + share * static_cast<btScalar>(i + 1) + (i + 1 < count[axis] ? overlap : 0);
  };
  for (int x = 0; x < count[0]; ++x)
    for (int y = 0; y < count[1]; ++y)
      for (int z = 0; z < count[2]; ++z) {
        span(0, x);
        span(1, y);
        span(2, z);
        auto& tile =
            *c.tiles.emplace_back(std::make_unique<ColliderState::Tile>((to - from) * 0.5));
        tile.shape.setMargin(box.getMargin());
        tile.object.setCollisionShape(&tile.shape);
        tile.object.setWorldTransform(pose *
                                      btTransform(btQuaternion::getIdentity(), (from + to) * 0.5));
        tile.object.setCollisionFlags(c.object->getCollisionFlags());
        tile.object.setUserPointer(&c);
        tile.object.setUserIndex(kColliderOwner);
        tile.object.forceActivationState(ISLAND_SLEEPING);
      }
  return true;
}

void Simulation::MakeTrigger(BodyState& b, ColliderState& t) {
  t.object = std::make_unique<btCollisionObject>();
  t.object->setCollisionShape(t.shape.get());
  t.object->setWorldTransform(b.rb.getWorldTransform() * t.local);
  t.object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                              btCollisionObject::CF_NO_CONTACT_RESPONSE);
  t.object->setUserPointer(&t);
  t.object->setUserIndex(kColliderOwner);
  t.object->forceActivationState(b.rb.isActive() ? ACTIVE_TAG : ISLAND_SLEEPING);
}

btVector3 Simulation::BuildShape(BodyState& b, const btTransform& objectPose, btScalar mass) {
  const btTransform toObject = objectPose.inverse();
  for (auto* list : {&b.solids, &b.triggers})
    for (ColliderState* m : *list) {
      const Collider& c = m->component;
      const Transform& t = c.transform();
      c.MakeShape(t.LossyScale(), m->shape);
      m->local = toObject * btTransform(ToBt(t.Rotation()), ToBt(t.TransformPoint(c.center)));
    }
  b.rb.setCollisionShape(nullptr);
  b.compound.reset();
  b.offset.setIdentity();
  btVector3 inertia(0, 0, 0);
  const size_t n = b.solids.size();
  if (n == 0) {
    b.rb.setCollisionShape(&empty_);
    inertia.setValue(mass / 10, mass / 10, mass / 10);  // a ball of radius 0.5
  } else if (n == 1) {
    ColliderState& only = *b.solids[0];
    b.offset = only.local;
    only.local.setIdentity();
    only.shape->calculateLocalInertia(mass, inertia);
    b.rb.setCollisionShape(only.shape.get());
  } else {
    b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(n));
    masses_.clear();
    btScalar volume = 0;
    for (ColliderState* m : b.solids) {
      b.compound->addChildShape(m->local, m->shape.get());
      masses_.push_back(Volume(*m->shape));
      volume += masses_.back();
    }
    for (btScalar& share : masses_)
      share = volume > 0 ? mass * share / volume : mass / static_cast<btScalar>(n);
    btTransform principal;
    b.compound->calculatePrincipalAxisTransform(masses_.data(), principal, inertia);
    const btTransform toPrincipal = principal.inverse();
    for (size_t i = 0; i < n; ++i) {
      b.solids[i]->local = toPrincipal * b.solids[i]->local;
      b.compound->updateChildTransform(static_cast<int>(i), b.solids[i]->local, i + 1 == n);
    }
    b.offset = principal;
    b.rb.setCollisionShape(b.compound.get());
  }
  b.offsetInverse = b.offset.inverse();
  for (ColliderState* t : b.triggers) t->local = b.offsetInverse * t->local;
  return inertia;
}

void Simulation::Collect(Object& o, const Rigidbody& owner, std::vector<ColliderState*>& out) {
  if (&o != &owner.object())
    if (const Rigidbody* nested = o.GetComponent<Rigidbody>(); nested && nested->ActiveAndEnabled())
      return;  // that subtree is the nested body's
  for (const auto& component : o.Components())
    if (auto* c = dynamic_cast<Collider*>(component.get()); c && c->ActiveAndEnabled())
      out.push_back(c->state_.get());
  for (const Transform* child : o.transform().Children())
    if (child->object().ActiveInHierarchy()) Collect(child->object(), owner, out);
}

Rigidbody* Simulation::OwnerOf(const Collider& c) {
  for (const Transform* t = &c.transform(); t; t = t->Parent())
    if (Rigidbody* r = t->object().GetComponent<Rigidbody>(); r && r->ActiveAndEnabled()) return r;
  return nullptr;
}

// ---------------------------------------------------------------- moving

void Simulation::RescaleKinematic() {
  // Backwards: a rebuild takes the body out of this list.
  for (size_t i = kinematic_.size(); i-- > 0;)
    if (BodyState& b = *kinematic_[i]; b.component.transform().LossyScale() != b.builtScale)
      Rejoin(b);
}

void Simulation::ApplyMoves() {
  for (const Ref<Rigidbody>& ref : moves_) {
    Rigidbody* r = ref.Get();
    if (!r) continue;
    BodyState& b = *r->state_;
    b.moveQueued = false;
    if (!b.sim || b.kinematic) continue;  // a kinematic body takes its move in DriveKinematic
    const btTransform pose = TakeMove(b) * b.offset;
    b.rb.setWorldTransform(pose);
    b.rb.setInterpolationWorldTransform(pose);
    PlaceTriggers(b, pose);
    b.rb.activate(true);
    NoteAwake(b);
  }
  moves_.clear();
}

void Simulation::DriveKinematic() {
  for (BodyState* b : kinematic_) {
    b->motion.target = TakeMove(*b) * b->offset;
    PlaceTriggers(*b, b->motion.target);
  }
}

void Simulation::PlaceTriggers(const BodyState& b, const btTransform& bodyPose) {
  for (ColliderState* t : b.triggers) t->object->setWorldTransform(bodyPose * t->local);
}

void Simulation::WriteBack() {
  if (!awakeSorted_) {
    std::sort(awake_.begin(), awake_.end(),
              [](const BodyState* x, const BodyState* y) { return x->depth < y->depth; });
    awakeSorted_ = true;
  }
  for (BodyState* b : awake_) {
    const btTransform& pose = b->rb.getWorldTransform();
    const btTransform objectPose = pose * b->offsetInverse;
    b->component.transform().SetPositionAndRotation(ToVec(objectPose.getOrigin()),
                                                    ToQuat(objectPose.getRotation()));
    PlaceTriggers(*b, pose);
    if (pose.getOrigin().y() < killDepth_) fallen_.emplace_back(&b->component);
    if (b->rb.isActive()) continue;
    // Fell asleep: its triggers sleep too, with bounds where the body came to rest.
    b->awake = false;
    b->velocityBefore.setZero();
    for (ColliderState* t : b->triggers) {
      t->object->forceActivationState(ISLAND_SLEEPING);
      world_.updateSingleAabb(t->object.get());
    }
    if (b->joints.empty()) MakeDormant(b->dormant, true);
  }
  std::erase_if(awake_, [](const BodyState* b) { return !b->awake; });
}

void Simulation::NoteFrom(BodyState& b) {
  if (b.movedStep == step_) return;
  const Transform& t = b.component.transform();
  b.fromPosition = t.Position();
  b.fromRotation = t.Rotation();
  b.movedStep = step_;
  moved_.push_back(&b);
}

void Simulation::KeepMoved() {
  std::erase_if(moved_, [](BodyState* b) {
    const Transform& t = b->component.transform();
    if (t.Position() != b->fromPosition || t.Rotation() != b->fromRotation) return false;
    b->movedStep = 0;
    return true;
  });
}

void Simulation::PlaceDrawn(float phase) {
  if (placed_ || moved_.empty()) return;
  placed_ = true;
  std::sort(moved_.begin(), moved_.end(),
            [](const BodyState* x, const BodyState* y) { return x->depth < y->depth; });
  for (BodyState* b : moved_) {
    Transform& t = b->component.transform();
    b->heldPosition = t.Position();
    b->heldRotation = t.Rotation();
    t.SetPositionAndRotation(glm::mix(b->fromPosition, b->heldPosition, phase),
                             glm::slerp(b->fromRotation, b->heldRotation, phase));
  }
}

void Simulation::RestoreDrawn() {
  if (!placed_) return;
  placed_ = false;
  for (BodyState* b : moved_)
    b->component.transform().SetPositionAndRotation(b->heldPosition, b->heldRotation);
}

// ---------------------------------------------------------------- contacts

ColliderState* Simulation::ColliderOf(const btCollisionObject* o, int childIndex) {
  if (o->getUserIndex() == kColliderOwner) return static_cast<ColliderState*>(o->getUserPointer());
  const auto* b = static_cast<const BodyState*>(o->getUserPointer());
  if (b->solids.size() == 1) return b->solids[0];
  // A compound's contact points carry the index of the child shape.
  if (childIndex < 0 || static_cast<size_t>(childIndex) >= b->solids.size()) return nullptr;
  return b->solids[static_cast<size_t>(childIndex)];
}

void Simulation::FindNewContacts() {
  touching_.clear();
  const int manifolds = dispatcher_.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
    for (int j = 0, n = m->getNumContacts(); j < n; ++j) {
      const btManifoldPoint& p = m->getContactPoint(j);
      if (p.getDistance() > 0) continue;
      const ColliderState* a = ColliderOf(m->getBody0(), p.m_index0);
      const ColliderState* b = ColliderOf(m->getBody1(), p.m_index1);
      if (!a || !b) continue;
      const uint64_t key = PairKey(a->id, b->id);
      if (!touching_.empty() && touching_.back().key == key) continue;
      touching_.push_back({key, m, j});
    }
  }
  const auto byKey = [](const Touch& x, const Touch& y) { return x.key < y.key; };
  std::sort(touching_.begin(), touching_.end(), byKey);
  touching_.erase(std::unique(touching_.begin(), touching_.end(),
                              [](const Touch& x, const Touch& y) { return x.key == y.key; }),
                  touching_.end());
  auto last = previous_.begin();
  for (const Touch& t : touching_) {
    while (last != previous_.end() && last->key < t.key) ++last;
    if ((last == previous_.end() || last->key != t.key) && !HeldAt(t.key))
      fresh_.push_back(Describe(t));
  }
  std::swap(touching_, previous_);
  // Whether a held contact is over is asked where it matters (HeldAt); the sweep only frees
  // the slots of those that are, a few at each step.
  held_.Sweep(kHeldSweep, [this](const HeldContact& h) {
    return !StillHeld(h.a, h.idA) || !StillHeld(h.b, h.idB);
  });
}

bool Simulation::StillHeld(const Ref<Collider>& side, uint32_t id) const {
  const Collider* c = side.Get();
  if (!c || c->state_->id != id) return false;
  const BodyState* body = c->state_->body;
  return !body || body->dormant.link || step_ - body->dormant.leftStep < kHeldGraceSteps;
}

bool Simulation::HeldAt(uint64_t key) const {
  const HeldContact* h = held_.Find(key);
  return h && StillHeld(h->a, h->idA) && StillHeld(h->b, h->idB);
}

Simulation::Contact Simulation::Describe(const Touch& t) const {
  const btManifoldPoint& p = t.manifold->getContactPoint(t.point);
  ColliderState* a = ColliderOf(t.manifold->getBody0(), p.m_index0);
  ColliderState* b = ColliderOf(t.manifold->getBody1(), p.m_index1);
  Vec3 normal = ToVec(p.m_normalWorldOnB);
  if (a->id > b->id) {
    std::swap(a, b);
    normal = -normal;
  }
  const auto velocity = [](const ColliderState& c) {
    if (!c.body) return Vec3(0.0f);
    return ToVec(c.body->kinematic ? c.body->rb.getLinearVelocity() : c.body->velocityBefore);
  };
  return {&a->component,
          &b->component,
          a->id,
          b->id,
          ToVec((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * btScalar(0.5)),
          normal,
          velocity(*a),
          velocity(*b),
          a->trigger || b->trigger};
}

bool Simulation::Valid(const Contact& c) {
  const Collider* a = c.a.Get();
  const Collider* b = c.b.Get();
  return a && b && a->state_->id == c.idA && b->state_->id == c.idB;
}

void Simulation::Deliver(const Contact& c) {
  if (!Valid(c)) return;
  Collider& a = *c.a.Get();
  Collider& b = *c.b.Get();
  if (c.trigger) {
    if (Tell(a, c, [&](Component& x) { World::SendTriggerEnter(x, b); }))
      Tell(b, c, [&](Component& x) { World::SendTriggerEnter(x, a); });
    return;
  }
  const auto view = [&](Collider& other, const Vec3& normal, const Vec3& relative) {
    return Collision{
        &other.object(), &other.transform(), &other, other.AttachedRigidbody(), c.point, normal,
        relative};
  };
  const Collision forA = view(b, c.normal, c.velocityA - c.velocityB);
  if (!Tell(a, c, [&](Component& x) { World::SendCollisionBegin(x, forA); })) return;
  const Collision forB = view(a, -c.normal, c.velocityB - c.velocityA);
  Tell(b, c, [&](Component& x) { World::SendCollisionBegin(x, forB); });
}

template <class Send>
bool Simulation::Tell(Collider& self, const Contact& c, const Send& send) {
  Object& own = self.object();
  if (!TellObject(own, c, send)) return false;
  const Rigidbody* body = self.AttachedRigidbody();
  return !body || &body->object() == &own || TellObject(body->object(), c, send);
}

template <class Send>
bool Simulation::TellObject(Object& o, const Contact& c, const Send& send) {
  // Index loop: a callback may add components.
  for (size_t i = 0; i < o.Components().size(); ++i) {
    Component& x = *o.Components()[i];
    if (!x.ActiveAndEnabled()) continue;
    send(x);
    if (!Valid(c)) return false;
  }
  return true;
}

// ---------------------------------------------------------------- dormancy

bool Simulation::MakeDormant(Dormant& d, bool inWorld) {
  btVector3 min, max;
  if (const ColliderState* c = d.collider)
    c->object->getCollisionShape()->getAabb(c->object->getWorldTransform(), min, max);
  else
    BodyBounds(*d.body, d.body->rb.getWorldTransform(), min, max);
  const btVector3 reach = (max - min) * btScalar(0.5);
  // Also keeps out bounds that are not numbers.
  if (!(reach.x() <= kDormantReach && reach.y() <= kDormantReach && reach.z() <= kDormantReach))
    return false;
  d.min = min;
  d.max = max;
  if (dormantCount_ >= buckets_.size() * kPerBucket) Rehash(buckets_.size() * 4);
  Link(d);
  if (dormantCount_++ == 0) {
    dormantMin_ = min;
    dormantMax_ = max;
  } else {
    dormantMin_.setMin(min);
    dormantMax_.setMax(max);
  }
  d.nearStep = step_;
  d.parked = !inWorld;
  if (inWorld) unparked_.push_back(&d);
  return true;
}

void Simulation::Link(Dormant& d) {
  Dormant*& head = buckets_[BucketOf(d, buckets_.size())];
  d.next = head;
  if (head) head->link = &d.next;
  head = &d;
  d.link = &head;
}

void Simulation::Rehash(size_t buckets) {
  std::vector<Dormant*> old(buckets, nullptr);
  old.swap(buckets_);
  for (Dormant* head : old)
    while (Dormant* d = head) {
      head = d->next;
      Link(*d);
    }
}

void Simulation::Rouse(Dormant& d) {
  if (!d.link) return;
  if (d.parked) Unpark(d);
  Unlink(d);
  d.leftStep = step_;
  --dormantCount_;
  std::erase(unparked_, &d);
}

void Simulation::Forget(Dormant& d) {
  if (d.link) {
    Unlink(d);
    d.leftStep = step_;
    --dormantCount_;
    if (!d.parked) std::erase(unparked_, &d);
    d.parked = false;
  }
}

void Simulation::Hold(const Dormant& d) {
  const auto hold = [&](uint32_t id) {
    for (const Touch& t : previous_) {
      if (static_cast<uint32_t>(t.key) != id && static_cast<uint32_t>(t.key >> 32) != id) continue;
      const btManifoldPoint& p = t.manifold->getContactPoint(t.point);
      ColliderState* a = ColliderOf(t.manifold->getBody0(), p.m_index0);
      ColliderState* b = ColliderOf(t.manifold->getBody1(), p.m_index1);
      held_.Put({t.key, &a->component, &b->component, a->id, b->id});
    }
  };
  if (const ColliderState* c = d.collider) {
    hold(c->id);
    return;
  }
  for (auto* list : {&d.body->solids, &d.body->triggers})
    for (const ColliderState* m : *list) hold(m->id);
}

void Simulation::Park(Dormant& d) {
  d.parked = true;
  if (ColliderState* c = d.collider) {
    Remove(c->object.get());
    return;
  }
  BodyState& b = *d.body;
  for (ColliderState* t : b.triggers) Remove(t->object.get());
  Remove(&b.rb);
}

void Simulation::Unpark(Dormant& d) {
  d.parked = false;
  d.nearStep = step_;
  unparked_.push_back(&d);
  if (ColliderState* c = d.collider) {
    world_.addCollisionObject(c->object.get(), c->trigger ? kTrigger : kStatic,
                              c->trigger ? kTriggerMask : kStaticMask);
    return;
  }
  BodyState& b = *d.body;
  // Takes the world's gravity of now, should it have changed while parked.
  world_.addRigidBody(&b.rb, kDynamic, kDynamicMask);
  for (ColliderState* t : b.triggers)
    world_.addCollisionObject(t->object.get(), kTrigger, kTriggerMask);
}

void Simulation::WakeNearMovers() {
  if (dormantCount_ == 0) return;
  const auto margin = [](const BodyState& b) {
    return std::min(kMaxMargin,
                    kNearMargin + b.rb.getLinearVelocity().length() * kLookAheadSeconds);
  };
  btVector3 min, max;
  for (BodyState* b : awake_) {
    BodyBounds(*b, b->rb.getWorldTransform(), min, max);
    WakeNear(min, max, margin(*b));
  }
  for (BodyState* b : kinematic_) {
    // From where it is to where it goes this step.
    btVector3 toMin, toMax;
    BodyBounds(*b, b->rb.getWorldTransform(), min, max);
    BodyBounds(*b, b->motion.target, toMin, toMax);
    min.setMin(toMin);
    max.setMax(toMax);
    WakeNear(min, max, margin(*b));
  }
}

void Simulation::WakeNear(btVector3 min, btVector3 max, btScalar margin) {
  const btVector3 grow(margin, margin, margin);
  min -= grow;
  max += grow;
  // A dormant thing that overlaps the box has its centre within reach of it, and inside the
  // bounds of all that went dormant.
  const btVector3 reach(kDormantReach, kDormantReach, kDormantReach);
  btVector3 lo = min - reach;
  btVector3 hi = max + reach;
  lo.setMax(dormantMin_);
  hi.setMin(dormantMax_);
  if (lo.x() > hi.x() || lo.y() > hi.y() || lo.z() > hi.z()) return;
  const auto visit = [&](Dormant* d) {
    for (; d; d = d->next) {
      if (d->min.x() > max.x() || d->max.x() < min.x() || d->min.y() > max.y() ||
          d->max.y() < min.y() || d->min.z() > max.z() || d->max.z() < min.z())
        continue;
      d->nearStep = step_;
      if (d->parked) Unpark(*d);
    }
  };
  const int x0 = CellOf(lo.x()), x1 = CellOf(hi.x());
  const int y0 = CellOf(lo.y()), y1 = CellOf(hi.y());
  const int z0 = CellOf(lo.z()), z1 = CellOf(hi.z());
  const double cells = double(x1 - x0 + 1) * double(y1 - y0 + 1) * double(z1 - z0 + 1);
  if (cells >= double(buckets_.size())) {
    for (Dormant* head : buckets_) visit(head);
    return;
  }
  for (int x = x0; x <= x1; ++x)
    for (int y = y0; y <= y1; ++y)
      for (int z = z0; z <= z1; ++z) visit(buckets_[Bucket(x, y, z, buckets_.size())]);
}

void Simulation::ParkIdle() {
  const auto idle = [this](const Dormant& d) { return step_ - d.nearStep > kIdleSteps; };
  // All contacts first: taking an object out of the world frees its contact manifolds.
  for (const Dormant* d : unparked_)
    if (idle(*d)) Hold(*d);
  for (size_t i = unparked_.size(); i-- > 0;) {
    Dormant& d = *unparked_[i];
    if (!idle(d)) continue;
    Park(d);
    unparked_[i] = unparked_.back();
    unparked_.pop_back();
  }
}

// ---------------------------------------------------------------- joints

void Simulation::FormJoint(Joint& j) {
  JointState& s = *j.state_;
  s.queued = false;
  if (!j.ActiveAndEnabled() || s.inWorld) return;
  Rigidbody* own = j.GetComponent<Rigidbody>();
  Rigidbody* other = j.connectedBody.Get();
  if (!own || own == other) {
    Log::Warning("Joint on '" + j.object().Path() +
                 "' needs a Rigidbody on its object and a connectedBody on another object");
    return;
  }
  if (s.own.Get() != own) {
    if (Rigidbody* old = s.own.Get()) std::erase(old->state_->joints, &j);
    own->state_->joints.push_back(&j);
    s.own = own;
  }
  if (s.other.Get() != other) {
    if (Rigidbody* old = s.other.Get()) std::erase(old->state_->joints, &j);
    if (other) other->state_->joints.push_back(&j);
    s.other = other;
  }
  BodyState& a = *own->state_;
  BodyState* b = other ? other->state_.get() : nullptr;
  if (!a.sim || (b && !b->sim)) return;  // forms when both bodies are in
  // Bodies with joints are never dormant: the constraint needs them in the world.
  Rouse(a.dormant);
  if (b) Rouse(b->dormant);
  if (s.framesKnown && s.toWorld != !other) return;  // its connected body is gone
  if (!s.framesKnown) {
    const btTransform ownPose = PoseOf(own->transform());
    btVector3 axis = ToBt(j.axis);
    axis = axis.fuzzyZero() ? btVector3(1, 0, 0) : axis.normalized();
    // Bullet's hinge turns about the frame's Z axis, its cone twists about X.
    const btVector3 base = j.type == JointType::Hinge ? btVector3(0, 0, 1) : btVector3(1, 0, 0);
    s.frameOwn = btTransform(shortestArcQuat(base, axis),
                             ownPose.invXform(ToBt(own->transform().TransformPoint(j.anchor))));
    const btTransform inWorld = ownPose * s.frameOwn;
    s.frameOther = other ? PoseOf(other->transform()).inverse() * inWorld : inWorld;
    s.toWorld = !other;
    s.framesKnown = true;
  }
  MakeConstraint(s.constraint, j, a.rb, b ? b->rb : btTypedConstraint::getFixedBody(),
                 a.offsetInverse * s.frameOwn, b ? b->offsetInverse * s.frameOther : s.frameOther);
  world_.addConstraint(s.constraint.get(), !j.enableCollision);
  s.inWorld = true;
}

void Simulation::RemoveConstraint(JointState& s) {
  if (!s.inWorld) return;
  world_.removeConstraint(s.constraint.get());
  s.inWorld = false;
}

void Simulation::Unregister(Joint& j) {
  JointState& s = *j.state_;
  for (Ref<Rigidbody>* body : {&s.own, &s.other}) {
    if (Rigidbody* r = body->Get()) std::erase(r->state_->joints, &j);
    *body = nullptr;
  }
}

}  // namespace engine::physics_detail
