// The physics layer on the game's runner track: a kinematic capsule runner weaving at 8 units/s
// through N sleeping capsule characters 2 units apart, each with a trigger sphere child, and
// knocking away with an impulse every character it hits.
//
//   TrackRun/N    five seconds of play, one physics step a frame: time per frame
//   TrackIdle/N   the same track before the runner sets off: what sleeping characters cost
//
// Both report the heap allocations per frame, which should be none once the track is running.
#include <benchmark/benchmark.h>

#include "bench/allocation_counter.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace {

constexpr float kStep = 1.0f / 50.0f;
constexpr int kLanes = 3;
constexpr float kSpacing = 2.0f;
constexpr float kRunnerSpeed = 8.0f;
constexpr int kRunFrames = 250;
// Frames before timing starts: the first contacts fill the reusable buffers.
constexpr int kWarmFrames = 25;

// What the game's runner does on contact: a character it hits is untagged and flung away.
class Knocker : public engine::Component {
 public:
  int hits = 0;
  int entries = 0;

 protected:
  void OnCollisionBegin(const engine::Collision& c) override {
    if (!c.gameObject->CompareTag("CollectibleCharacter") || !c.rigidbody) return;
    c.gameObject->Tag("Untagged");
    c.rigidbody->AddForce(
        (c.transform->Position() - transform().Position()) * 2.0f * c.rigidbody->mass,
        engine::ForceMode::Impulse);
    ++hits;
  }
  void OnTriggerEnter(engine::Collider&) override { ++entries; }
};

engine::CapsuleCollider& Upright(engine::Object& o) {
  auto& capsule = o.AddComponent<engine::CapsuleCollider>();
  capsule.center = {0, 0.9f, 0};
  capsule.radius = 0.3f;
  capsule.height = 1.8f;
  return capsule;
}

class Track {
 public:
  explicit Track(int characters) {
    const float length = static_cast<float>(characters / kLanes + 1) * kSpacing;
    engine::Object& ground = world_.CreateObject("ground");
    ground.transform().Position({0, -0.5f, length / 2});
    ground.AddComponent<engine::BoxCollider>().size = {20, 1, length + 20};
    for (int i = 0; i < characters; ++i) {
      engine::Object& c = world_.CreateObject("character");
      c.Tag("CollectibleCharacter");
      c.transform().Position({static_cast<float>(i % kLanes - 1) * kSpacing, 0,
                              static_cast<float>(i / kLanes) * kSpacing});
      Upright(c);
      c.AddComponent<engine::Rigidbody>().startAsleep = true;
      engine::Object& sensor = world_.CreateObject("sensor", &c.transform());
      sensor.transform().LocalPosition({0, 0.9f, 0});
      auto& sphere = sensor.AddComponent<engine::SphereCollider>();
      sphere.radius = 0.8f;
      sphere.isTrigger = true;
    }
    engine::Object& runner = world_.CreateObject("runner");
    runner.Tag("Player");
    runner.transform().Position({0, 0, -3});
    Upright(runner);
    runner_ = &runner.AddComponent<engine::Rigidbody>();
    runner_->isKinematic = true;
    knocker_ = &runner.AddComponent<Knocker>();
    world_.Frame(kStep);  // everything joins
  }

  void Run(int frame) {
    const float t = static_cast<float>(frame) * kStep;
    runner_->MovePosition({2.5f * std::sin(t * 1.5f), 0, -3 + kRunnerSpeed * t});
    world_.Frame(kStep);
  }
  void Idle() { world_.Frame(kStep); }
  const Knocker& knocker() const { return *knocker_; }

 private:
  engine::World world_;
  engine::Rigidbody* runner_ = nullptr;
  Knocker* knocker_ = nullptr;
};

void TrackRun(benchmark::State& state) {
  const int characters = static_cast<int>(state.range(0));
  long allocated = 0;
  int hits = 0;
  int entries = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto track = std::make_unique<Track>(characters);
    for (int frame = 0; frame < kWarmFrames; ++frame) track->Run(frame);
    const long before = bench::Allocations();
    state.ResumeTiming();
    for (int frame = kWarmFrames; frame < kRunFrames; ++frame) track->Run(frame);
    state.PauseTiming();
    allocated += bench::Allocations() - before;
    hits = track->knocker().hits;
    entries = track->knocker().entries;
    track.reset();
    state.ResumeTiming();
  }
  const double frames = static_cast<double>(state.iterations()) * (kRunFrames - kWarmFrames);
  state.counters["frame"] =
      benchmark::Counter(kRunFrames - kWarmFrames, benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
  state.counters["allocs/frame"] = static_cast<double>(allocated) / frames;
  state.counters["hits"] = hits;
  state.counters["entries"] = entries;
}

void TrackIdle(benchmark::State& state) {
  Track track(static_cast<int>(state.range(0)));
  for (int frame = 0; frame < 150; ++frame) track.Idle();  // Bullet settles its trees
  const long before = bench::Allocations();
  for (auto _ : state) track.Idle();
  state.counters["frame"] = benchmark::Counter(
      1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["allocs/frame"] =
      static_cast<double>(bench::Allocations() - before) / static_cast<double>(state.iterations());
}

BENCHMARK(TrackRun)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(TrackIdle)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
