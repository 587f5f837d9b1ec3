// A content folder written file by file in a temporary directory, and test components that
// hold one field of every value kind.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/content/content_library.h"
#include "platform/core/log.h"
#include "tests/support/temp_dir.h"

namespace content_test {

// Gives content tests a temporary folder to fill, a library that reads it, and components to load
// into. The fixture's constructor registers the types, Write adds files, and Library() makes the
// library on its first call, which later calls share until a test resets it. Step components
// report into one global journal that nothing here clears, so a test that reads it must empty it
// first. Mood skips from 0 to 3 so that reading an enum by value differs from reading it by
// position.
enum class Mood { Calm = 0, Angry = 3 };

struct Sprite {
  std::string pixels;
};

class Probe : public engine::Component {
 public:
  bool flag = false;
  int count = 0;
  float speed = 0;
  std::string label;
  engine::Vec3 offset{0};
  engine::Quat turn = engine::kIdentityQuat;
  engine::Color tint;
  Mood mood = Mood::Calm;
  std::vector<int> steps;
  std::vector<engine::Color> palette;
  engine::Ref<engine::Object> target;
  engine::Ref<Probe> buddy;
  // This and the icon stay null unless the content names a template or a sprite.
  const engine::Template* spawn = nullptr;
  const Sprite* icon = nullptr;

  // These names are the keys a scene file uses for the fields, so renaming one breaks the JSON
  // written in the tests.
  static void Describe(engine::TypeDescriptor<Probe>& d) {
    d.Field("flag", &Probe::flag)
        .Field("count", &Probe::count)
        .Field("speed", &Probe::speed)
        .Field("label", &Probe::label)
        .Field("offset", &Probe::offset)
        .Field("turn", &Probe::turn)
        .Field("tint", &Probe::tint)
        .Field("mood", &Probe::mood)
        .Field("steps", &Probe::steps)
        .Field("palette", &Probe::palette)
        .Field("target", &Probe::target)
        .Field("buddy", &Probe::buddy)
        .Field("spawn", &Probe::spawn)
        .Field("icon", &Probe::icon);
  }
};

// Inline, so that test files including this header share one journal.
inline std::vector<std::string> journal;

// Records its creation and first-frame steps.
class Step : public engine::Component {
 protected:
  void OnCreate() override { journal.push_back(object().Name() + ":create"); }
  void OnFirstFrame() override { journal.push_back(object().Name() + ":first"); }
};

inline void RegisterTestTypes() {
  // Static because the table is given its address, which must stay valid after this function
  // returns.
  static const Sprite star{"*"};
  engine::RegisterEnum<Mood>({{"Calm", Mood::Calm}, {"Angry", Mood::Angry}});
  engine::AssetTable<Sprite>::kind = "sprite";
  engine::AssetTable<Sprite>::Add("star", &star);
  engine::Registry::Global().Add<Probe>("Probe");
  engine::Registry::Global().Add<Step>("Step");
}

class ContentFixture : public ::testing::Test {
 protected:
  ContentFixture() { RegisterTestTypes(); }
  void Write(const std::string& relative, const std::string& text) {
    const auto file = dir.path() / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }
  engine::ContentLibrary& Library() {
    // Made on first use rather than in the constructor, so a test can drop the library and get a
    // new one over the same folder.
    if (!library) library = std::make_unique<engine::ContentLibrary>(dir.path());
    return *library;
  }
  std::vector<std::string> CheckAll() {
    Library().CheckAll();
    return Library().Faults();
  }

  // Declared before the library, so it is destroyed after it and the folder outlasts its reader.
  testing_support::TempDir dir;
  std::unique_ptr<engine::ContentLibrary> library;
};

}  // namespace content_test
