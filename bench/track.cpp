// The runner track, timed against a peer engine on the same work: a kinematic capsule runner
// weaving at 8 units/s through N sleeping capsule characters 2 units apart, each with a trigger
// sphere; the runner's contact knocks a character away with an impulse; a finish box ends the
// run. 60 Hz, one physics step a frame, nothing drawn.
//
//   track [--n N] [--raw] [--idle] [--progress] [--frames F]   (N also from the environment as
//                                                                PEER_N)
//
// --idle: the runner and the finish are lifted 4 units, so the runner passes over every
// character and touches none: what characters that nobody touches cost, by N.
// --frames F: stops after F frames (reason=frames), to time the build of a big level alone.
//
// By default the track is built from our scene objects and components (Rigidbody, colliders,
// triggers, contact callbacks in components) and run by the headless host, frame by frame, as
// the game runs. --raw steps the same bodies and shapes in Bullet alone, with the cheapest
// contact bookkeeping that still finds what the track needs: the floor of this stack.
//
// Geometry (shared with the peer's scenario so the figures compare):
//  * heights are tip to tip; character i stands at x = -4 + 8 u_i, y = 0.8, z = 2 i + 1 with
//    u_i from the LCG s = s * 1664525 + 1013904223 (mod 2^32), u = s / 2^32, s0 = 12345;
//  * runner centre at frame k (t = k / 60): (3 sin t, 0.9, 8 t);
//  * ground 20 x 1 x L (L = 2 N) with its top at y = 0; finish box half extents (10, 1, 0.5)
//    centred at (0, 1, L + 0.5).
//
// Knocked characters that leave the 20-wide ground fall; on our engine layer they leave the
// world below the physics layer's kill depth (removed = how many), in the raw run and in the
// peer's scenario they fall for ever.
//
// Prints a result line with the outcome (hits, triggers, awake, moved, fallen) and then the
// summary line "N=<n> frames=<f> wall_s=<w> per_frame_us=<p> startup_ms=<s> rss_mb=<r>":
// per_frame_us is the median interval between frame starts, startup_ms runs from the launch
// (PEER_LAUNCH_MS, epoch milliseconds, else the process start) to the end of the first frame,
// by when every body is in the physics world; first_tenth_us and last_tenth_us are the median
// frame intervals of the run's first and last tenth, to show whether its cost stays flat (a
// median, as a frame the machine's load stretched says nothing of the run's own cost; the means
// are printed beside them), and tenths_us the median of every tenth in turn (the first holds
// the ramp-up: knocked characters roll for many seconds before they sleep, so their number
// grows from none to its steady level in the run's first half minute or so).
// Heap allocations are counted over 1,000 frames
// after the first 60 (fewer when the run is shorter): C++ allocations, and the requests Bullet's
// heap makes to the system (both runs use the physics layer's heap for Bullet).
#include <btBulletDynamicsCommon.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/allocation_counter.h"
#include "platform/core/world.h"
#include "platform/host/host.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr float kRunSpeed = 8.0f;
constexpr float kWeaveAmp = 3.0f;
constexpr float kImpulseScale = 5.0f;
constexpr float kCharMass = 1.0f;
constexpr float kRunnerRadius = 0.4f;
constexpr float kRunnerHeight = 1.8f;
constexpr float kCharRadius = 0.35f;
constexpr float kCharHeight = 1.6f;
constexpr float kTriggerRadius = 1.0f;
constexpr float kSpacing = 2.0f;
constexpr float kGroundWidth = 20.0f;
constexpr float kGroundHeight = 1.0f;
constexpr uint32_t kLcgSeed = 12345;
// The peer engine's default damping for its bodies; both of our runs use it so that outcomes
// (how far a knocked character rolls) stay comparable.
constexpr float kDamping = 0.1f;
// --idle lifts the runner's path and the finish this high above the track.
constexpr float kIdleLift = 4.0f;
constexpr int kWarmFrames = 60;
constexpr int kCountedFrames = 1000;

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

struct Options {
  int n = 50;
  bool raw = false;
  bool idle = false;
  bool progress = false;
  long frames = 0;  // 0: until the finish
  // Added to the height of the runner's path and of the finish.
  float Lift() const { return idle ? kIdleLift : 0.0f; }
};

std::optional<Options> Parse(int argc, char** argv) {
  Options o;
  if (const char* env = std::getenv("PEER_N"); env && *env) o.n = std::atoi(env);
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--raw") {
      o.raw = true;
    } else if (a == "--progress") {
      o.progress = true;
    } else if (a == "--idle") {
      o.idle = true;
    } else if (a == "--frames" && i + 1 < argc) {
      o.frames = std::atol(argv[++i]);
    } else if (a == "--n" && i + 1 < argc) {
      o.n = std::atoi(argv[++i]);
    } else if (a.starts_with("--n=")) {
      o.n = std::atoi(argv[i] + 4);
    } else {
      std::fprintf(stderr, "usage: track [--n N] [--raw] [--idle] [--progress] [--frames F]\n");
      return std::nullopt;
    }
  }
  if (o.n < 1) {
    std::fprintf(stderr, "track: N must be at least 1\n");
    return std::nullopt;
  }
  return o;
}

// Milliseconds since the launcher's timestamp, else since this process started (10 ms grain).
double SinceLaunchMs() {
  if (const char* launch = std::getenv("PEER_LAUNCH_MS"); launch && *launch) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const double nowMs =
        static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
    return nowMs - std::strtod(launch, nullptr);
  }
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // Field 22 (start time in clock ticks after boot) counts from the field after ")".
  size_t at = text.rfind(')');
  if (at == std::string::npos) return -1;
  const char* p = text.c_str() + at + 2;
  for (int field = 3; field < 22 && *p; ++field)
    p = std::strchr(p, ' ') ? std::strchr(p, ' ') + 1 : "";
  const double startS = std::strtod(p, nullptr) / static_cast<double>(sysconf(_SC_CLK_TCK));
  timespec boot{};
  clock_gettime(CLOCK_BOOTTIME, &boot);
  return (static_cast<double>(boot.tv_sec) + static_cast<double>(boot.tv_nsec) / 1e9 - startS) *
         1e3;
}

struct Lcg {
  uint32_t s = kLcgSeed;
  float Next() {
    s = s * 1664525u + 1013904223u;
    return static_cast<float>(static_cast<double>(s) / 4294967296.0);
  }
};

btVector3 CharacterStart(int i, Lcg& lcg) {
  return {-4.0f + 8.0f * lcg.Next(), kCharHeight * 0.5f,
          kSpacing * static_cast<float>(i) + kSpacing * 0.5f};
}

btVector3 RunnerAt(long frame, float lift) {
  const double t = static_cast<double>(frame) * kFrameSeconds;
  return {static_cast<float>(kWeaveAmp * std::sin(t)), kRunnerHeight * 0.5f + lift,
          static_cast<float>(kRunSpeed * t)};
}

// What both runs report, whichever layer did the work.
struct Outcome {
  long frames = 0;
  int hits = 0;
  int triggers = 0;
  bool finished = false;
  int awakeFrame2 = -1;
  int awakeEnd = 0;
  int moved = 0;
  int fallen = 0;
  // Taken out of the world below the kill depth (the engine run only).
  long removed = 0;
  float runnerZ = 0;
};

// The frame clock and counters around either run's frame call.
class Meter {
 public:
  explicit Meter(long maxFrames) { intervals_.reserve(static_cast<size_t>(maxFrames) + 2); }

  // Call at the start of every frame.
  void FrameStart(long framesDone) {
    const Clock::time_point now = Clock::now();
    if (framesDone == 0)
      first_ = now;
    else
      intervals_.push_back(std::chrono::duration<double, std::micro>(now - last_).count());
    last_ = now;
    if (framesDone == kWarmFrames) Mark();
    if (framesDone == kWarmFrames + kCountedFrames) Stop(framesDone);
  }
  void FirstFrameDone() { startupMs_ = SinceLaunchMs(); }
  void End(long framesDone) {
    if (!stopped_ && marked_) Stop(framesDone);
  }

  double MedianUs() const { return Median(intervals_.begin(), intervals_.end()); }
  // The median and the mean interval over the tenth of the run that starts at this fraction.
  double TenthMedianUs(double from) const {
    const auto [begin, end] = Tenth(from);
    return Median(begin, end);
  }
  double TenthMeanUs(double from) const {
    const auto [begin, end] = Tenth(from);
    return begin == end ? 0 : std::accumulate(begin, end, 0.0) / static_cast<double>(end - begin);
  }
  double MeanUs() const {
    return intervals_.empty() ? 0
                              : std::chrono::duration<double, std::micro>(last_ - first_).count() /
                                    static_cast<double>(intervals_.size());
  }
  double LoopS() const { return std::chrono::duration<double>(last_ - first_).count(); }
  double StartupMs() const { return startupMs_; }
  long AllocFrames() const { return allocFrames_; }
  double AllocsPerFrame() const { return PerFrame(allocs_); }
  double PhysicsHeapPerFrame() const { return PerFrame(physicsHeap_); }

 private:
  void Mark() {
    marked_ = true;
    allocs_ = bench::Allocations();
    physicsHeap_ = engine::PhysicsWorld::HeapRequests();
    markFrame_ = kWarmFrames;
  }
  void Stop(long framesDone) {
    stopped_ = true;
    allocs_ = bench::Allocations() - allocs_;
    physicsHeap_ = engine::PhysicsWorld::HeapRequests() - physicsHeap_;
    allocFrames_ = framesDone - markFrame_;
  }
  using Span = std::vector<double>::const_iterator;
  std::pair<Span, Span> Tenth(double from) const {
    const size_t n = intervals_.size(), tenth = std::max<size_t>(1, n / 10);
    if (n == 0) return {intervals_.end(), intervals_.end()};
    const size_t begin = std::min(n - tenth, static_cast<size_t>(from * static_cast<double>(n)));
    return {intervals_.begin() + static_cast<std::ptrdiff_t>(begin),
            intervals_.begin() + static_cast<std::ptrdiff_t>(begin + tenth)};
  }
  static double Median(Span begin, Span end) {
    if (begin == end) return 0;
    std::vector<double> sorted(begin, end);
    std::sort(sorted.begin(), sorted.end());
    const size_t m = sorted.size();
    return m % 2 ? sorted[m / 2] : 0.5 * (sorted[m / 2 - 1] + sorted[m / 2]);
  }
  double PerFrame(long count) const {
    return allocFrames_ > 0 ? static_cast<double>(count) / static_cast<double>(allocFrames_) : -1;
  }

  std::vector<double> intervals_;
  Clock::time_point first_, last_;
  double startupMs_ = -1;
  bool marked_ = false, stopped_ = false;
  long markFrame_ = 0, allocFrames_ = 0;
  long allocs_ = 0, physicsHeap_ = 0;
};

long MaxFrames(const Options& o) {
  if (o.frames > 0) return o.frames - 1;
  // A generous cap so a broken run cannot go on for ever.
  return static_cast<long>(static_cast<float>(o.n) * kSpacing / kRunSpeed * 60.0f) + 600;
}

long ProgressEvery(int n) {
  return std::max(1L, static_cast<long>(static_cast<float>(n) * kSpacing / kRunSpeed * 6.0f));
}

// With --progress, a line on stderr every so many frames: the mean frame time since the last.
class Progress {
 public:
  Progress(bool on, int n) : on_(on), every_(ProgressEvery(n)) {}
  template <class CountAwake>
  void After(long done, const CountAwake& awake, int hits) {
    if (!on_ || done % every_ != 0) return;
    const Clock::time_point now = Clock::now();
    std::fprintf(stderr, "TRACK_PROGRESS frame=%ld window_mean_us=%.1f awake=%d hits=%d\n", done,
                 std::chrono::duration<double, std::micro>(now - window_).count() /
                     static_cast<double>(every_),
                 awake(), hits);
    window_ = Clock::now();
  }

 private:
  bool on_;
  long every_;
  Clock::time_point window_ = Clock::now();
};

// ---------------------------------------------------------------- on the engine layer

engine::Vec3 ToVec(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}

// A standing character: the runner's contact knocks it away, the runner entering its sensor
// is counted.
class TrackCharacter : public engine::Component {
 public:
  Outcome* outcome = nullptr;

 protected:
  void OnCollisionBegin(const engine::Collision& c) override {
    if (!c.gameObject->CompareTag("Player") || !body_) return;
    ++outcome->hits;
    const engine::Vec3 dir = glm::normalize(transform().Position() - c.transform->Position());
    body_->AddForce(dir * body_->mass * kImpulseScale, engine::ForceMode::Impulse);
  }
  void OnTriggerEnter(engine::Collider& other) override {
    if (other.object().CompareTag("Player")) ++outcome->triggers;
  }
  void OnCreate() override { body_ = GetComponent<engine::Rigidbody>(); }

 private:
  engine::Rigidbody* body_ = nullptr;
};

// The runner: placed on its path before every physics step; the finish ends the run.
class TrackRunner : public engine::Component {
 public:
  Outcome* outcome = nullptr;
  float lift = 0;

 protected:
  void OnCreate() override { body_ = GetComponent<engine::Rigidbody>(); }
  void OnFixedStep() override {
    if (outcome->finished) return;
    ++outcome->frames;
    body_->MovePosition(ToVec(RunnerAt(outcome->frames, lift)));
  }
  void OnTriggerEnter(engine::Collider& other) override {
    if (other.object().CompareTag("Finish")) outcome->finished = true;
  }

 private:
  engine::Rigidbody* body_ = nullptr;
};

struct Placed {
  engine::Ref<engine::Rigidbody> body;
  engine::Vec3 start;
};

void BuildTrack(engine::World& world, const Options& o, Outcome& outcome,
                std::vector<Placed>& placed) {
  const int n = o.n;
  const float length = static_cast<float>(n) * kSpacing;
  engine::Object& ground = world.CreateObject("Ground");
  ground.transform().Position({0, -kGroundHeight * 0.5f, length * 0.5f});
  ground.AddComponent<engine::BoxCollider>().size = {kGroundWidth, kGroundHeight, length};

  engine::Object& runner = world.CreateObject("Runner");
  runner.Tag("Player");
  runner.transform().Position({0, kRunnerHeight * 0.5f + o.Lift(), 0});
  auto& runnerShape = runner.AddComponent<engine::CapsuleCollider>();
  runnerShape.radius = kRunnerRadius;
  runnerShape.height = kRunnerHeight;
  runner.AddComponent<engine::Rigidbody>().isKinematic = true;
  auto& driver = runner.AddComponent<TrackRunner>();
  driver.outcome = &outcome;
  driver.lift = o.Lift();

  Lcg lcg;
  placed.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    engine::Object& c = world.CreateObject("Character");
    c.Tag("CollectibleCharacter");
    const engine::Vec3 start = ToVec(CharacterStart(i, lcg));
    c.transform().Position(start);
    auto& capsule = c.AddComponent<engine::CapsuleCollider>();
    capsule.radius = kCharRadius;
    capsule.height = kCharHeight;
    auto& body = c.AddComponent<engine::Rigidbody>();
    body.mass = kCharMass;
    body.startAsleep = true;
    body.linearDamping = kDamping;
    body.angularDamping = kDamping;
    c.AddComponent<TrackCharacter>().outcome = &outcome;
    engine::Object& sensor = world.CreateObject("Sensor", &c.transform());
    auto& sphere = sensor.AddComponent<engine::SphereCollider>();
    sphere.radius = kTriggerRadius;
    sphere.isTrigger = true;
    placed.push_back({&body, start});
  }

  engine::Object& finish = world.CreateObject("Finish");
  finish.Tag("Finish");
  finish.transform().Position({0, 1.0f + o.Lift(), length + 0.5f});
  auto& box = finish.AddComponent<engine::BoxCollider>();
  box.size = {kGroundWidth, 2.0f, 1.0f};
  box.isTrigger = true;
}

int CountAwake(const std::vector<Placed>& placed) {
  int awake = 0;
  for (const Placed& p : placed)
    if (const engine::Rigidbody* b = p.body.Get(); b && b->ActiveAndEnabled() && !b->IsSleeping())
      ++awake;
  return awake;
}

void RunEngine(const Options& o, Outcome& outcome, Meter& meter, double& buildMs) {
  const std::filesystem::path save =
      std::filesystem::temp_directory_path() / ("track-bench-" + std::to_string(getpid()));
  {
    engine::HostOptions options;
    options.saveDir = save;
    options.frameTime = static_cast<float>(kFrameSeconds);
    engine::Host host(options);
    std::vector<Placed> placed;
    const Clock::time_point buildStart = Clock::now();
    host.world().time().FixedDeltaTime(static_cast<float>(kFrameSeconds));
    host.Start({{"Track", [&](engine::World& w) { BuildTrack(w, o, outcome, placed); }}});
    const double loadMs = Ms(Clock::now() - buildStart);

    const long maxFrames = MaxFrames(o);
    Progress progress(o.progress, o.n);
    long done = 0;
    while (!outcome.finished && outcome.frames <= maxFrames) {
      meter.FrameStart(done);
      const Clock::time_point frameStart = Clock::now();
      host.Frame();
      ++done;
      if (done == 1) {
        // The first physics step takes every body into the physics world.
        buildMs = loadMs + Ms(Clock::now() - frameStart);
        meter.FirstFrameDone();
      }
      if (done == 2) outcome.awakeFrame2 = CountAwake(placed);
      progress.After(
          done, [&] { return CountAwake(placed); }, outcome.hits);
    }
    meter.FrameStart(done);
    meter.End(done);
    // The runner counts physics steps: any other count means a frame did not step exactly once.
    if (outcome.frames != done) {
      std::fprintf(stderr, "track: %ld physics steps in %ld frames\n", outcome.frames, done);
      outcome.finished = false;
    }
    outcome.awakeEnd = CountAwake(placed);
    for (const Placed& p : placed) {
      const engine::Rigidbody* b = p.body.Get();
      if (!b) continue;
      const engine::Vec3 at = b->Position();
      if (glm::length(at - p.start) > 0.1f) ++outcome.moved;
      if (at.y < -2.0f) ++outcome.fallen;
    }
    if (engine::Object* runner = host.world().Find("Runner"))
      outcome.runnerZ = runner->transform().Position().z;
    outcome.removed = host.world().Service<engine::PhysicsWorld>().Fallen();
  }
  std::error_code ignored;
  std::filesystem::remove_all(save, ignored);
}

// ---------------------------------------------------------------- Bullet alone

enum RawKind : int { kRawCharacter = 1, kRawTrigger = 2, kRawFinish = 3 };
enum RawGroup : int { kGround = 1, kRunner = 2, kChar = 4, kTrig = 8, kFinish = 16 };

struct RawCharacter;

// Bullet tells the motion state of an awake body where it went: the trigger follows it there,
// and a sleeping body costs nothing.
class FollowingState : public btMotionState {
 public:
  FollowingState(RawCharacter& owner, const btTransform& start) : owner_(owner), pose_(start) {}
  void getWorldTransform(btTransform& pose) const override { pose = pose_; }
  void setWorldTransform(const btTransform& pose) override;

 private:
  RawCharacter& owner_;
  btTransform pose_;
};

struct RawCharacter {
  RawCharacter(btCollisionShape& shape, btCollisionShape& sphere, const btVector3& inertia,
               const btVector3& at, btCollisionWorld& world)
      : start(at),
        motion(*this, btTransform(btQuaternion::getIdentity(), at)),
        body(btRigidBody::btRigidBodyConstructionInfo(kCharMass, &motion, &shape, inertia)),
        world(world) {
    body.setUserIndex(kRawCharacter);
    body.setDamping(kDamping, kDamping);
    trigger.setCollisionShape(&sphere);
    trigger.setWorldTransform(body.getWorldTransform());
    trigger.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                              btCollisionObject::CF_NO_CONTACT_RESPONSE);
    trigger.setUserIndex(kRawTrigger);
  }
  btVector3 start;
  FollowingState motion;
  btRigidBody body;
  btCollisionObject trigger;
  btCollisionWorld& world;
};

void FollowingState::setWorldTransform(const btTransform& pose) {
  pose_ = pose;
  owner_.trigger.setWorldTransform(pose);
  owner_.world.updateSingleAabb(&owner_.trigger);
}

class DrivenState : public btMotionState {
 public:
  void getWorldTransform(btTransform& pose) const override { pose = target; }
  void setWorldTransform(const btTransform&) override {}
  btTransform target = btTransform::getIdentity();
};

class RawTrack {
 public:
  RawTrack(int n, float lift) : lift_(lift) {
    const float length = static_cast<float>(n) * kSpacing;
    world_.setGravity(btVector3(0, btScalar(-9.81), 0));
    world_.setForceUpdateAllAabbs(false);

    groundShape_ = std::make_unique<btBoxShape>(
        btVector3(kGroundWidth * 0.5f, kGroundHeight * 0.5f, length * 0.5f));
    ground_.setCollisionShape(groundShape_.get());
    ground_.setWorldTransform(btTransform(btQuaternion::getIdentity(),
                                          btVector3(0, -kGroundHeight * 0.5f, length * 0.5f)));
    ground_.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    world_.addCollisionObject(&ground_, kGround, kChar);
    // As a static rigid body would be: Bullet tests only pairs with one side awake.
    ground_.forceActivationState(ISLAND_SLEEPING);

    runner_.setUserIndex(0);
    runner_.setCollisionFlags(runner_.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    runnerState_.target.setOrigin(btVector3(0, kRunnerHeight * 0.5f + lift, 0));
    runner_.setWorldTransform(runnerState_.target);
    world_.addRigidBody(&runner_, kRunner, kChar | kTrig | kFinish);
    // After it enters: entering sends a body of mass 0 to sleep.
    runner_.forceActivationState(DISABLE_DEACTIVATION);

    btVector3 inertia(0, 0, 0);
    charShape_.calculateLocalInertia(kCharMass, inertia);
    Lcg lcg;
    chars_.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      chars_.push_back(std::make_unique<RawCharacter>(charShape_, triggerShape_, inertia,
                                                      CharacterStart(i, lcg), world_));
      RawCharacter& c = *chars_.back();
      world_.addRigidBody(&c.body, kChar, kGround | kRunner | kChar);
      c.body.forceActivationState(ISLAND_SLEEPING);
      world_.addCollisionObject(&c.trigger, kTrig, kRunner);
      c.trigger.forceActivationState(ISLAND_SLEEPING);
    }

    finish_.setCollisionShape(&finishShape_);
    finish_.setWorldTransform(
        btTransform(btQuaternion::getIdentity(), btVector3(0, 1.0f + lift, length + 0.5f)));
    finish_.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                              btCollisionObject::CF_NO_CONTACT_RESPONSE);
    finish_.setUserIndex(kRawFinish);
    world_.addCollisionObject(&finish_, kFinish, kRunner);
    finish_.forceActivationState(ISLAND_SLEEPING);

    touching_.reserve(256);
    previous_.reserve(256);
  }

  ~RawTrack() {
    world_.removeCollisionObject(&finish_);
    for (auto& c : chars_) {
      world_.removeCollisionObject(&c->trigger);
      world_.removeRigidBody(&c->body);
    }
    world_.removeRigidBody(&runner_);
    world_.removeCollisionObject(&ground_);
  }

  void Frame(Outcome& outcome) {
    ++outcome.frames;
    runnerState_.target.setOrigin(RunnerAt(outcome.frames, lift_));
    world_.stepSimulation(static_cast<btScalar>(kFrameSeconds), 0);
    Contacts(outcome);
  }

  int CountAwake() const {
    int awake = 0;
    for (const auto& c : chars_)
      if (c->body.getActivationState() != ISLAND_SLEEPING) ++awake;
    return awake;
  }

  void Finish(Outcome& outcome) const {
    outcome.awakeEnd = CountAwake();
    for (const auto& c : chars_) {
      const btVector3& at = c->body.getWorldTransform().getOrigin();
      if (at.distance(c->start) > 0.1f) ++outcome.moved;
      if (at.y() < -2.0f) ++outcome.fallen;
    }
    outcome.runnerZ = runner_.getWorldTransform().getOrigin().z();
  }

 private:
  // The runner's pairs that touch now; a pair not touching at the last step has just begun.
  void Contacts(Outcome& outcome) {
    touching_.clear();
    const int manifolds = dispatcher_.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
      btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
      const btCollisionObject* other;
      if (m->getBody0() == &runner_)
        other = m->getBody1();
      else if (m->getBody1() == &runner_)
        other = m->getBody0();
      else
        continue;
      for (int j = 0, points = m->getNumContacts(); j < points; ++j)
        if (m->getContactPoint(j).getDistance() <= 0) {
          touching_.push_back(other);
          break;
        }
    }
    std::sort(touching_.begin(), touching_.end());
    auto last = previous_.begin();
    for (const btCollisionObject* o : touching_) {
      while (last != previous_.end() && *last < o) ++last;
      if (last != previous_.end() && *last == o) continue;
      Begin(const_cast<btCollisionObject*>(o), outcome);
    }
    std::swap(touching_, previous_);
  }

  void Begin(btCollisionObject* o, Outcome& outcome) {
    switch (o->getUserIndex()) {
      case kRawCharacter: {
        ++outcome.hits;
        btRigidBody* body = btRigidBody::upcast(o);
        const btVector3 dir =
            (body->getWorldTransform().getOrigin() - runner_.getWorldTransform().getOrigin())
                .normalized();
        body->activate(true);
        body->applyCentralImpulse(dir * kCharMass * kImpulseScale);
        break;
      }
      case kRawTrigger:
        ++outcome.triggers;
        break;
      case kRawFinish:
        outcome.finished = true;
        break;
      default:
        break;
    }
  }

  float lift_;
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_{&config_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};

  std::unique_ptr<btBoxShape> groundShape_;
  btCapsuleShape charShape_{kCharRadius, kCharHeight - 2 * kCharRadius};
  btCapsuleShape runnerShape_{kRunnerRadius, kRunnerHeight - 2 * kRunnerRadius};
  btSphereShape triggerShape_{kTriggerRadius};
  btBoxShape finishShape_{btVector3(kGroundWidth * 0.5f, 1.0f, 0.5f)};
  btCollisionObject ground_;
  btCollisionObject finish_;
  DrivenState runnerState_;
  btRigidBody runner_{btRigidBody::btRigidBodyConstructionInfo(0, &runnerState_, &runnerShape_)};
  std::vector<std::unique_ptr<RawCharacter>> chars_;
  std::vector<const btCollisionObject*> touching_;
  std::vector<const btCollisionObject*> previous_;
};

void RunRaw(const Options& o, Outcome& outcome, Meter& meter, double& buildMs) {
  const Clock::time_point buildStart = Clock::now();
  RawTrack track(o.n, o.Lift());
  buildMs = Ms(Clock::now() - buildStart);
  const long maxFrames = MaxFrames(o);
  Progress progress(o.progress, o.n);
  long done = 0;
  while (!outcome.finished && outcome.frames <= maxFrames) {
    meter.FrameStart(done);
    track.Frame(outcome);
    ++done;
    if (done == 1) meter.FirstFrameDone();
    if (done == 2) outcome.awakeFrame2 = track.CountAwake();
    progress.After(
        done, [&] { return track.CountAwake(); }, outcome.hits);
  }
  meter.FrameStart(done);
  meter.End(done);
  track.Finish(outcome);
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> o = Parse(argc, argv);
  if (!o) return 2;
  Outcome outcome;
  Meter meter(MaxFrames(*o));
  double buildMs = 0;
  if (o->raw)
    RunRaw(*o, outcome, meter, buildMs);
  else
    RunEngine(*o, outcome, meter, buildMs);

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double rssMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
  const double wallS = SinceLaunchMs() / 1e3;
  const double median = meter.MedianUs();
  const double first = meter.TenthMedianUs(0.0), last = meter.TenthMedianUs(0.9);
  const bool stopped = !outcome.finished && o->frames > 0 && outcome.frames >= o->frames;
  std::string tenths;
  for (int t = 0; t < 10; ++t)
    tenths += (t ? "," : "") + std::to_string(std::lround(meter.TenthMedianUs(t / 10.0)));
  std::printf(
      "TRACK_RESULT reason=%s n=%d frames=%ld loop_s=%.3f median_frame_us=%.1f "
      "mean_frame_us=%.1f startup_ms=%.0f ready_ms=%.1f build_ms=%.1f hits=%d triggers=%d "
      "awake_frame2=%d awake_end=%d moved=%d fallen=%d removed=%ld runner_z=%.2f physics=%s "
      "idle=%d first_tenth_us=%.1f last_tenth_us=%.1f last_over_first=%.3f "
      "first_tenth_mean_us=%.1f last_tenth_mean_us=%.1f tenths_us=%s "
      "allocs_per_frame=%.3f physics_heap_per_frame=%.3f alloc_frames=%ld rss_mb=%.1f\n",
      outcome.finished ? "finish" : (stopped ? "frames" : "timeout"), o->n, outcome.frames,
      meter.LoopS(), median, meter.MeanUs(), meter.StartupMs(), buildMs, buildMs, outcome.hits,
      outcome.triggers, outcome.awakeFrame2, outcome.awakeEnd, outcome.moved, outcome.fallen,
      outcome.removed, outcome.runnerZ, o->raw ? "raw" : "engine", o->idle ? 1 : 0, first, last,
      first > 0 ? last / first : 0.0, meter.TenthMeanUs(0.0), meter.TenthMeanUs(0.9),
      tenths.c_str(), meter.AllocsPerFrame(), meter.PhysicsHeapPerFrame(), meter.AllocFrames(),
      rssMb);
  std::printf("N=%d frames=%ld wall_s=%.2f per_frame_us=%.1f startup_ms=%.0f rss_mb=%.1f\n", o->n,
              outcome.frames, wallS, median, meter.StartupMs(), rssMb);
  return outcome.finished || stopped ? 0 : 1;
}
