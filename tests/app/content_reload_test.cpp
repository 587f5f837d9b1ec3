// Hot reload while a headless game runs: a changed scene, template or model is seen after the
// frame's end with the store kept; a broken one prints its fault line once and leaves the game
// as it was. The shipped game comes back from a changed level and plays on.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "app/autoplay.h"
#include "app/content_reload.h"
#include "app/state_dump.h"
#include "game/game_types.h"
#include "game/gameplay/collectible_character.h"
#include "platform/audio/audio_device.h"
#include "platform/content/engine_types.h"
#include "platform/host/host.h"
#include "platform/render/mesh_renderer.h"
#include "tests/support/art_files.h"
#include "tests/support/game_test.h"
#include "tests/support/temp_dir.h"

namespace {

class ContentReloadTest : public ::testing::Test {
 protected:
  ContentReloadTest() {
    engine::RegisterEngineTypes(engine::Registry::Global());
    Write("build.json", R"({"scenes": ["scenes/a.json"]})");
    Write("scenes/a.json", Scene("A"));
    Write("resources/Thing.json", Thing("Thing1"));
    const std::vector<uint8_t> glb = testing_support::QuadModel().Glb();
    Write("models/m.glb", std::string(glb.begin(), glb.end()));
    library_ = std::make_unique<engine::ContentLibrary>(content_.path());
    auto list = library_->LoadBuildList();
    EXPECT_EQ(library_->Faults(), std::vector<std::string>{});
    host_ = std::make_unique<engine::Host>(engine::HostOptions{.saveDir = save_.path()});
    host_->world().Service<engine::Resources>().Library(library_.get());
    host_->Start(std::move(list));
    reload_ = std::make_unique<app::ContentReload>(host_->world(), *library_, out_);
  }
  ~ContentReloadTest() override { host_.reset(); }

  static std::string Scene(const std::string& name) {
    return R"({"objects": [{"name": ")" + name + R"("}, {"template": "Thing"}]})";
  }
  static std::string Thing(const std::string& name) {
    return R"({"name": ")" + name +
           R"(", "components": [{"type": "MeshRenderer", "model": "models/m.glb"}]})";
  }

  // Written with a later time than the file had, as an editor saving a second later would.
  void Write(const std::string& relative, const std::string& text) {
    const auto file = content_.path() / relative;
    std::filesystem::create_directories(file.parent_path());
    const bool existed = std::filesystem::exists(file);
    const auto before = existed ? std::filesystem::last_write_time(file)
                                : std::filesystem::file_time_type::clock::now();
    std::ofstream(file, std::ios::binary) << text;
    if (existed) std::filesystem::last_write_time(file, before + std::chrono::seconds(2));
  }

  engine::World& World() { return host_->world(); }
  const engine::Model* ModelOf(const char* name) {
    engine::Object* o = World().Find(name);
    return o ? o->GetComponent<engine::MeshRenderer>()->model : nullptr;
  }

  testing_support::TempDir content_, save_;
  std::ostringstream out_;
  std::unique_ptr<engine::ContentLibrary> library_;
  std::unique_ptr<engine::Host> host_;
  // Made after the host's world, it is kept until the test's end (the host goes first).
  std::unique_ptr<app::ContentReload> reload_;
};

TEST_F(ContentReloadTest, AChangedSceneRestartsTheGameWithTheStoreKept) {
  host_->prefs().SetInt("LevelNumber", 4);
  host_->RunFrames(3);
  ASSERT_NE(World().Find("A"), nullptr);
  // Made by the old content and kept across scene loads, as the game's managers are.
  World().MarkSurviveLoads(*World().Find("Thing1"));
  EXPECT_EQ(reload_->Reloads(), 0);

  Write("scenes/a.json", Scene("B"));
  Write("resources/Thing.json", Thing("Thing2"));
  host_->RunFrames(2);
  EXPECT_EQ(World().Find("A"), nullptr);
  EXPECT_NE(World().Find("B"), nullptr);
  EXPECT_EQ(World().Find("Thing1"), nullptr);
  EXPECT_NE(World().Find("Thing2"), nullptr);
  EXPECT_EQ(World().ObjectCount(), 2u);
  EXPECT_EQ(reload_->Reloads(), 1);
  EXPECT_EQ(host_->prefs().GetInt("LevelNumber", 0), 4);
  EXPECT_NE(out_.str().find("runner: resources/Thing.json changed; content reloaded, the game "
                            "starts again"),
            std::string::npos)
      << out_.str();
}

TEST_F(ContentReloadTest, ABrokenFilePrintsItsLineOnceAndTheGameGoesOnAsItWas) {
  struct Case {
    const char* what;
    const char* file;
    std::string text;
    const char* line;  // the fault line it prints
  };
  const Case cases[] = {
      {"a scene that is not JSON", "scenes/a.json", R"({"objects": [)", "scenes/a.json: "},
      {"a template naming an unknown component", "resources/Thing.json",
       R"({"name": "Thing1", "components": [{"type": "Nope"}]})",
       "resources/Thing.json:/components/0/type: "},
      {"a model with bad magic", "models/m.glb", "glTX garbage",
       "resources/Thing.json:/components/0/model: models/m.glb: not a binary glTF file (bad "
       "magic)"},
  };
  host_->RunFrames(2);
  int reloads = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    out_.str("");
    engine::Object* a = World().Find("A");
    const engine::Model* model = ModelOf("Thing1");
    ASSERT_TRUE(a && model);
    std::ifstream in(content_.path() / c.file, std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), {});
    in.close();

    Write(c.file, c.text);
    host_->RunFrames(5);
    EXPECT_EQ(World().Find("A"), a);
    EXPECT_EQ(ModelOf("Thing1"), model);
    EXPECT_EQ(model->meshes.size(), 1u);
    EXPECT_EQ(reload_->Reloads(), reloads);
    const std::string printed = out_.str();
    EXPECT_EQ(printed.find(c.line), 0u) << printed;
    EXPECT_NE(printed.find("the content has faults, the game goes on as it was"), std::string::npos)
        << printed;
    // Once for the change, not again each frame.
    EXPECT_EQ(printed.find(c.line, 1), std::string::npos) << printed;

    // Put right, the file is the next change: the scene restarts from new content.
    Write(c.file, good);
    host_->RunFrames(2);
    EXPECT_EQ(reload_->Reloads(), ++reloads);
    EXPECT_NE(ModelOf("Thing1"), nullptr);
    EXPECT_NE(ModelOf("Thing1"), model);
  }
}

// The shipped game from a copy of its content, watched: a changed level brings the game back at
// that level's main menu from the new file, and the bot then plays it to its end.
class ShippedReloadTest : public testing_support::GameTest {};

TEST_F(ShippedReloadTest, TheGameComesBackFromAChangedLevelAndPlaysIt) {
  testing_support::TempDir copy;
  std::filesystem::copy(RUNNER_CONTENT_DIR, copy.path(), std::filesystem::copy_options::recursive);
  engine::RegisterEngineTypes(engine::Registry::Global());
  game::RegisterGameTypes(engine::Registry::Global());
  library = std::make_unique<engine::ContentLibrary>(copy.path());
  std::vector<engine::SceneEntry> list = library->LoadBuildList();
  ASSERT_EQ(library->Faults(), std::vector<std::string>{});
  MakeHost();
  world().Service<engine::Resources>().Library(library.get());
  world().Service<engine::AudioDevice>().Open(engine::AudioOutput::Null);
  Start(std::move(list));
  std::ostringstream out;
  app::ContentReload reload(world(), *library, out);
  host().RunSeconds(1);
  ASSERT_EQ(world().LoadedSceneIndex(), 1);

  // The level's first character becomes one of kind 3.
  const auto level = copy.path() / "scenes/level1.json";
  std::ifstream in(level);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  in.close();
  const std::string first = R"("template": "Characters/Character_0",
   "name": "Character 0")";
  ASSERT_NE(text.find(first), std::string::npos);
  const std::string kind3 = R"("template": "Characters/Character_3")";
  text.replace(text.find(first), kind3.size(), kind3);
  const auto before = std::filesystem::last_write_time(level);
  std::ofstream(level) << text;
  std::filesystem::last_write_time(level, before + std::chrono::seconds(2));
  host().RunSeconds(1);
  EXPECT_EQ(reload.Reloads(), 1) << out.str();
  EXPECT_EQ(world().LoadedSceneIndex(), 1);
  const engine::Object* changed = world().Find("Character 0");
  ASSERT_NE(changed, nullptr);
  EXPECT_EQ(changed->GetComponent<game::CollectibleCharacter>()->CharacterTypeCode, 3);
  EXPECT_EQ(app::StateDump(host())["screens"], nlohmann::json::array({"MainMenu"}));

  app::AutoplayBot bot(host());
  for (int frame = 0; frame < 60 * 90 && host().prefs().GetInt("LevelNumber", 1) == 1; ++frame) {
    bot.Step();
    host().Frame();
  }
  EXPECT_EQ(host().prefs().GetInt("LevelNumber", 1), 2);
  EXPECT_EQ(Errors(), std::vector<std::string>{});
  StopHost();  // before the reload, whose step the world holds
}

}  // namespace
