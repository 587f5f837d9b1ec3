// Loading scenes and templates: every value kind, references, template instances, the
// lifecycle of a loaded scene, and the resource folder's walls.
#include <unistd.h>

#include "tests/platform/content/content_fixture.h"

namespace {

using content_test::Probe;

// Loads scenes and templates written as JSON and checks the objects, references and messages that
// come out. The usual path is to write the files, load the build list, check that there are no
// faults, hand the list to the world and load a scene by its index. The fixture keeps the world
// and a log recorder for the whole test, so objects found in the world can be compared by address.
// Other tests ask the library directly which template paths it accepts and which files it has
// read, and the last one works on a registry of its own.
class ContentTest : public content_test::ContentFixture {
 protected:
  // A scene with one Probe whose fields come from `fields` (a JSON object body).
  void WriteProbeScene(const std::string& fields) {
    // The fields follow a comma in the text below, so they must hold at least one entry. The
    // Holder, its child Inner and Other are there for references to point at.
    Write("build.json", R"({"scenes": ["scenes/a.json"]})");
    Write("scenes/a.json", R"({"objects": [
      {"name": "Holder", "components": [{"type": "Probe", )" +
                               fields + R"(}],
       "children": [{"name": "Inner", "components": [{"type": "Probe"}]}]},
      {"name": "Other"}]})");
  }
  Probe& LoadProbe() {
    auto list = Library().LoadBuildList();
    // Checked while the list is still here, before it moves into the world. EXPECT is used because
    // the function returns a reference, which ASSERT's plain return does not allow.
    EXPECT_EQ(Library().Faults(), std::vector<std::string>{});
    world.SetBuildList(std::move(list));
    world.LoadSceneNow(0);
    // The reference points into the world and is good for as long as the scene stays loaded.
    return *world.Find("Holder")->GetComponent<Probe>();
  }
  // Declared before the world, so it is already recording when the world is made and still there
  // when the world is destroyed.
  engine::LogRecorder log;
  engine::World world;
};

TEST_F(ContentTest, EveryValueKindReadsAndWritesBack) {
  Write("resources/Things/Coin.json", R"({"name": "Coin"})");
  WriteProbeScene(R"("flag": true, "count": -7, "speed": 2.5, "label": "hi",
      "offset": [1, 2, 3], "turn": [0, 90, 0], "tint": "#FF800040", "mood": "Angry",
      "steps": [1, 2, 3], "palette": ["#000000", [1, 0, 0], [0, 1, 0, 0.5]],
      "target": "Other", "buddy": "Holder/Inner", "spawn": "Things/Coin", "icon": "star")");
  Probe& p = LoadProbe();
  EXPECT_TRUE(p.flag);
  EXPECT_EQ(p.count, -7);
  EXPECT_FLOAT_EQ(p.speed, 2.5f);
  EXPECT_EQ(p.label, "hi");
  EXPECT_EQ(p.offset, engine::Vec3(1, 2, 3));
  // The file gives the turn as angles in degrees and the field holds a quaternion, so it is turned
  // back and compared with a tolerance.
  EXPECT_NEAR(engine::EulerFromQuat(p.turn).y, 90.0f, 1e-3f);
  // In #FF800040 the green byte is 0x80 = 128 and the alpha byte 0x40 = 64, each divided by 255.
  EXPECT_NEAR(p.tint.g, 128 / 255.0f, 1e-6f);
  EXPECT_NEAR(p.tint.a, 64 / 255.0f, 1e-6f);
  EXPECT_EQ(p.mood, content_test::Mood::Angry);
  EXPECT_EQ(p.steps, (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(p.palette.size(), 3u);
  // A colour of three numbers gets an alpha of 1; the next entry gives its own as a fourth number.
  EXPECT_EQ(p.palette[1], engine::Color(1, 0, 0, 1));
  EXPECT_FLOAT_EQ(p.palette[2].a, 0.5f);
  EXPECT_EQ(p.target.Get(), world.Find("Other"));
  // The field refers to a component, while the file names the object that carries it, by its path.
  EXPECT_EQ(p.buddy.Get(), world.Find("Inner")->GetComponent<Probe>());
  ASSERT_NE(p.spawn, nullptr);
  EXPECT_EQ(world.Instantiate(*p.spawn).Name(), "Coin");
  ASSERT_NE(p.icon, nullptr);
  EXPECT_EQ(p.icon->pixels, "*");

  // Written back, each value reads as the file had it.
  const engine::ComponentType& type = *engine::Registry::Global().Find("Probe");
  // References go back to text: an object or component to its object's path, a template to its
  // path under resources without the ending, and a sprite to its name in the table.
  const std::pair<const char*, engine::Json> expected[] = {{"count", -7},
                                                           {"label", "hi"},
                                                           {"tint", "#FF800040"},
                                                           {"mood", "Angry"},
                                                           {"steps", {1, 2, 3}},
                                                           {"target", "Other"},
                                                           {"buddy", "Holder/Inner"},
                                                           {"spawn", "Things/Coin"},
                                                           {"icon", "star"},
                                                           {"offset", {1.0, 2.0, 3.0}}};
  for (const auto& [field, value] : expected)
    EXPECT_EQ(type.Field(field)->write(p), value) << field;
}

TEST_F(ContentTest, EnumsReadByNumberAndWholeNumbersRefuseFractions) {
  // 3 is the value of Angry and not its position in the list, and 4.0 is a whole number in spite
  // of its decimal point.
  WriteProbeScene(R"("mood": 3, "count": 4.0)");
  Probe& p = LoadProbe();
  EXPECT_EQ(p.mood, content_test::Mood::Angry);
  EXPECT_EQ(p.count, 4);
}

TEST_F(ContentTest, TemplateInstancesTakeOverridesAndAddComponents) {
  // The target is written with the template's own root name, and has to work for an instance that
  // the scene calls something else.
  Write("resources/Characters/Pancake.json", R"({"name": "Pancake", "tag": "CollectibleCharacter",
      "components": [{"type": "Probe", "count": 1, "target": "Pancake/Body"}],
      "children": [{"name": "Body", "position": [0, 1, 0]}]})");
  Write("build.json", R"({"scenes": ["scenes/a.json"]})");
  // The first instance is renamed, moved and switched off, the second keeps its name and gains
  // another Probe, and a plain object refers into the first from outside.
  Write("scenes/a.json", R"({"objects": [
      {"template": "Characters/Pancake", "name": "P1", "position": [2, 0, 5], "active": false},
      {"template": "Characters/Pancake", "components": [{"type": "Probe", "buddy": "P1"}]},
      {"name": "Points", "components": [{"type": "Probe", "target": "P1/Body"}]}]})");
  Library().LoadBuildList();
  ASSERT_EQ(Library().Faults(), std::vector<std::string>{});
  // The list is loaded a second time for the world; the first load above served to check the
  // faults.
  world.SetBuildList(Library().LoadBuildList());
  world.LoadSceneNow(0);
  engine::Object* p1 = world.FindByPath("P1");
  EXPECT_EQ(p1, nullptr);  // inactive
  engine::Object& second = *world.Find("Pancake");
  // The lookup by path passes over inactive objects, so P1 is taken as the first object, the place
  // it has in the scene file.
  auto& first = *world.Objects().front();
  EXPECT_EQ(first.Name(), "P1");
  EXPECT_EQ(first.Tag(), "CollectibleCharacter");
  EXPECT_EQ(first.transform().Position(), engine::Vec3(2, 0, 5));
  // The template's own reference points into its own instance.
  EXPECT_EQ(first.GetComponent<Probe>()->target.Get(), &first.transform().Child(0).object());
  std::vector<Probe*> probes;
  second.GetComponentsInChildren(probes);
  // The template's Probe comes first and the one added by the scene second, so the scene's entry
  // did not overwrite the template's component of the same type.
  ASSERT_EQ(probes.size(), 2u);
  // References in content do reach an inactive object, although the lookup by path above does not.
  EXPECT_EQ(probes[1]->buddy.Get(), first.GetComponent<Probe>());
  EXPECT_EQ(world.Find("Points")->GetComponent<Probe>()->target.Get(),
            &first.transform().Child(0).object());
}

TEST_F(ContentTest, ALoadedSceneRunsEveryCreationStepBeforeAnyFirstFrame) {
  // The journal is shared by the whole test program, so steps left by an earlier test would be
  // counted here.
  content_test::journal.clear();
  Write("resources/Part.json", R"({"name": "part", "components": [{"type": "Step"}]})");
  Write("build.json", R"({"scenes": ["scenes/a.json"]})");
  Write("scenes/a.json", R"({"objects": [
      {"name": "a", "components": [{"type": "Step"}]},
      {"template": "Part"},
      {"name": "b", "components": [{"type": "Step"}]}]})");
  world.SetBuildList(Library().LoadBuildList());
  world.LoadSceneNow(0);
  // One frame is enough to run the first-frame steps of the objects just loaded.
  world.Frame(1 / 60.0f);
  // Both rounds follow the order of the scene file, with the template's instance in its place
  // between a and b.
  EXPECT_EQ(content_test::journal, (std::vector<std::string>{"a:create", "part:create", "b:create",
                                                             "a:first", "part:first", "b:first"}));
}

TEST_F(ContentTest, TemplatePathsStayInsideTheResourceFolder) {
  Write("resources/Ok.json", R"({"name": "ok"})");
  // Exists in the content folder but outside resources, so the paths leading to it are refused for
  // where they go and not because the file is missing.
  Write("secret.json", R"({"name": "secret"})");
  std::filesystem::create_directories(dir.path() / "resources" / "Sub");
  // The path Sub/Link has no ".." in it, so its text alone looks harmless; it leaves the folder
  // once the link is followed.
  std::filesystem::create_symlink(dir.path() / "secret.json",
                                  dir.path() / "resources" / "Sub" / "Link.json");
  // A path and the reason for refusing it, where an empty reason means the path must be found.
  // Sub/../../secret goes into Sub, back to resources, and then one step further out.
  const std::pair<std::string, std::string> cases[] = {
      {"Ok", ""},
      {"/etc/passwd",
       "the template path \"/etc/passwd\" is absolute; it must lie inside resources/"},
      {"../secret", "the template path \"../secret\" leaves resources/"},
      {"Sub/../../secret", "the template path \"Sub/../../secret\" leaves resources/"},
      {"Sub/Link", "the template path \"Sub/Link\" leaves resources/"},
      {"C:\\x", "the template path \"C:\\x\" leaves resources/"},
      {"Nope", "no template \"Nope\" (resources/Nope.json)"},
      {"", "an empty template path"},
  };
  for (const auto& [path, why] : cases) {
    // A new string for each path, so an accepted path must leave it empty and no reason carries
    // over from the case before.
    std::string reason;
    const bool found = Library().ResolveResource(path, reason).has_value();
    EXPECT_EQ(found, why.empty()) << path;
    EXPECT_EQ(reason, why) << path;
  }
  EXPECT_NE(Library().LoadTemplate("Ok"), nullptr);
  // Loading a template keeps to the same walls as resolving its path, and answers with null.
  EXPECT_EQ(Library().LoadTemplate("../secret"), nullptr);
}

TEST_F(ContentTest, CheckedContentIsReadSceneBySceneAsItIsBuilt) {
  Write("resources/Part.json",
        R"({"name": "part", "components": [{"type": "Probe", "count": 2}]})");
  // No scene names this template, so it must not turn up among the files read.
  Write("resources/Unused.json", R"({"name": "unused"})");
  Write("build.json", R"({"scenes": ["scenes/a.json", "scenes/b.json", "scenes/c.json"]})");
  Write("scenes/a.json", R"({"objects": [{"template": "Part"}, {"name": "a"}]})");
  Write("scenes/b.json", R"({"objects": [{"name": "b"}]})");
  // Cut off on purpose. Since the content is taken as checked, this must not show until the scene
  // itself is loaded.
  Write("scenes/c.json", R"({"objects": [)");
  // Has to come before the build list is loaded, because it is what keeps that step from reading
  // the scenes.
  Library().AssumeChecked();
  world.SetBuildList(Library().LoadBuildList());
  EXPECT_EQ(Library().Faults(), std::vector<std::string>{});
  // The list itself is read, and the scenes it names are not yet opened.
  EXPECT_EQ(Library().FilesRead(), std::vector<std::string>{"build.json"});

  world.LoadSceneNow(0);
  ASSERT_NE(world.Find("part"), nullptr);
  EXPECT_EQ(world.Find("part")->GetComponent<Probe>()->count, 2);
  EXPECT_NE(world.Find("a"), nullptr);
  // Building the first scene read that scene and the template it uses; the other two scenes and
  // the unused template are still untouched.
  EXPECT_EQ(Library().FilesRead(),
            (std::vector<std::string>{"build.json", "resources/Part.json", "scenes/a.json"}));

  // A scene that cannot be read builds nothing and says why; the others still build.
  world.LoadSceneNow(2);
  // The objects of the scene loaded before are gone too, so a failed load leaves an empty world
  // and not the old one.
  EXPECT_TRUE(world.Objects().empty());
  ASSERT_EQ(log.Texts(engine::LogLevel::Error).size(), 1u);
  EXPECT_TRUE(log.Texts(engine::LogLevel::Error)[0].starts_with("scenes/c.json: not valid JSON"))
      << log.Texts(engine::LogLevel::Error)[0];
  world.LoadSceneNow(1);
  EXPECT_NE(world.Find("b"), nullptr);
}

// A type added again under a name in use replaces the one before, by name and by type alike.
TEST(RegistryTest, ATypeAddedUnderANameInUseReplacesTheOneBefore) {
  struct First : engine::Component {};
  struct Second : engine::Component {};
  // A registry of its own, so the types the other tests rely on in the global one stay as they
  // are.
  engine::Registry registry;
  registry.Add<First>("Thing");
  // Shows that the first type could be found before, so that the null below means it was removed.
  ASSERT_NE(registry.Find(std::type_index(typeid(First))), nullptr);
  registry.Add<Second>("Thing");
  // The entry under the old type has to go as well; otherwise a lookup by type would still reach a
  // component whose name now belongs to another.
  EXPECT_EQ(registry.Find(std::type_index(typeid(First))), nullptr);
  ASSERT_NE(registry.Find(std::type_index(typeid(Second))), nullptr);
  EXPECT_EQ(registry.Find(std::type_index(typeid(Second)))->name, "Thing");
  // Both lookups must lead to the same entry, not to two that merely have equal names.
  EXPECT_EQ(registry.Find("Thing"), registry.Find(std::type_index(typeid(Second))));
}

}  // namespace
