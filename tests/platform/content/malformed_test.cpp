// Broken content files: each fault is one line naming the file, the JSON location, what was
// found and what was expected; every fault of a file is listed, and nothing crashes.
#include "tests/platform/content/content_fixture.h"

namespace {

// One row of the table: a scene and the lines the check must give for it. They are compared as a
// whole list, so a missing, extra or reordered line fails.
struct Case {
  const char* what;
  // Pasted in unparsed as the value of "objects", so it need not be a list or even valid JSON: one
  // row gives an object here, another a list that breaks off.
  const char* scene;  // the objects list of scenes/a.json
  // An empty list means that the scene must be accepted, as for the reference to "p/Leaf".
  std::vector<std::string> faults;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// With it a failed row is printed by its title and not as raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.what;
}

class MalformedTest : public content_test::ContentFixture,
                      public ::testing::WithParamInterface<Case> {};

TEST_P(MalformedTest, GivesExactlyTheseLines) {
  // The child gives "p/Leaf" something to find: the path is resolved inside the instance named
  // "p", although the scene's own text has no "Leaf" object.
  Write("resources/Part.json", R"({"name": "Part", "children": [{"name": "Leaf"}]})");
  Write("build.json", R"({"scenes": ["scenes/a.json"]})");
  // The wrapper counts in the reported columns: the text before the scene takes 12 characters and
  // the cut-off list of the "not JSON" row takes 14, so the closing brace added here stands at
  // column 27, where that row expects the error.
  Write("scenes/a.json", std::string(R"({"objects": )") + GetParam().scene + "}");
  EXPECT_EQ(CheckAll(), GetParam().faults);
}

// Indexes in a location count from 0. In the row with every fault, those of the objects themselves
// come first, down to /objects/1, and those of component fields follow, though they belong to
// /objects/0. A misspelt key gives two lines there: "nam" is unknown, and the object is then
// without a "name".
const Case kCases[] = {
    {"wrong value type",
     R"([{"name": "a", "components": [{"type": "Probe", "speed": "fast"}]}])",
     {"scenes/a.json:/objects/0/components/0/speed: found the string \"fast\", expected a number"}},
    {"unknown component",
     R"([{"name": "a", "components": [{"type": "Prob"}]}])",
     {"scenes/a.json:/objects/0/components/0/type: unknown component type \"Prob\""}},
    {"unknown field",
     R"([{"name": "a", "components": [{"type": "Step", "speed": 1}]}])",
     {"scenes/a.json:/objects/0/components/0/speed: unknown field \"speed\" of Step (its fields: "
      "none)"}},
    {"dangling reference",
     R"([{"name": "a", "components": [{"type": "Probe", "target": "b/c"}]}, {"name": "b"}])",
     {"scenes/a.json:/objects/0/components/0/target: no object at \"b/c\", expected an object"}},
    {"reference to an object without the component",
     R"([{"name": "a", "components": [{"type": "Probe", "buddy": "b"}]}, {"name": "b"}])",
     {"scenes/a.json:/objects/0/components/0/buddy: the object at \"b\" has no component of the "
      "kind wanted, expected an object with a Probe"}},
    {"ambiguous path",
     R"([{"name": "a", "components": [{"type": "Probe", "target": "b"}]}, {"name": "b"},
         {"name": "b"}])",
     {"scenes/a.json:/objects/0/components/0/target: the path \"b\" is ambiguous: 2 objects are "
      "named \"b\" at \"b\", expected an object"}},
    {"reference into a template instance",
     R"([{"name": "a", "components": [{"type": "Probe", "target": "p/Leaf"}]},
         {"template": "Part", "name": "p"}])",
     {}},
    {"missing template",
     R"([{"template": "Gone"}])",
     {"scenes/a.json:/objects/0/template: no template \"Gone\" (resources/Gone.json)"}},
    {"template field outside the resources",
     R"([{"name": "a", "components": [{"type": "Probe", "spawn": "../build"}]}])",
     {"scenes/a.json:/objects/0/components/0/spawn: the template path \"../build\" leaves "
      "resources/"}},
    {"every fault of a file, in one pass",
     R"([{"name": 1, "active": "yes", "components": [{"type": "Probe", "steps": [1, "x"],
         "mood": "Sad", "tint": "#12345", "icon": "moon", "offset": [1, 2]}]}, {"nam": "b"}])",
     {"scenes/a.json:/objects/0/name: found the number 1, expected a string",
      "scenes/a.json:/objects/0/active: found the string \"yes\", expected a boolean",
      "scenes/a.json:/objects/1/nam: unknown key \"nam\", expected name, tag, active, position, "
      "rotation, scale, components, children or template",
      "scenes/a.json:/objects/1: the object has no \"name\"",
      "scenes/a.json:/objects/0/components/0/steps/1: found the string \"x\", expected a whole "
      "number",
      "scenes/a.json:/objects/0/components/0/mood: found the string \"Sad\", expected one of "
      "Calm, Angry",
      "scenes/a.json:/objects/0/components/0/tint: found the string \"#12345\", expected a colour "
      "(\"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a])",
      "scenes/a.json:/objects/0/components/0/icon: no sprite named \"moon\"",
      "scenes/a.json:/objects/0/components/0/offset: found a list of 2, expected a vector [x, y, "
      "z]"}},
    {"not JSON",
     R"([{"name": "a",)",
     {"scenes/a.json: not valid JSON at line 1, column 27: syntax error while parsing object key - "
      "unexpected '}'; expected string literal"}},
    // Found by the content fuzzer: the parser throws a different exception for this one.
    {"a number too large for a double",
     R"([{"name": "a", "position": [0, 0, 1e999]}])",
     {"scenes/a.json: not valid JSON: number overflow parsing '1e999'"}},
    {"not a list of objects",
     R"({"name": "a"})",
     {"scenes/a.json: found an object, expected {\"objects\": [...]}"}},
};

INSTANTIATE_TEST_SUITE_P(Faults, MalformedTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           // The title becomes the end of the test's name, where GoogleTest takes
                           // letters, digits and underscores: "not JSON" turns into "not_JSON".
                           // Two titles must still differ after this, as duplicate names are
                           // refused.
                           std::string name;
                           // The cast matters where char is signed: std::isalnum is undefined for
                           // a negative value other than EOF.
                           for (const char* c = info.param.what; *c; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

using LoaderTest = content_test::ContentFixture;

// No scene uses the template and no build list is written, so this also shows that templates are
// checked on their own and that a missing build.json does not end the check.
TEST_F(LoaderTest, ATemplateThatContainsItselfIsRefused) {
  Write("resources/Loop.json", R"({"name": "loop", "children": [{"template": "Loop"}]})");
  EXPECT_EQ(
      CheckAll(),
      (std::vector<std::string>{
          "build.json: cannot read the file",
          "resources/Loop.json:/children/0/template: the template \"Loop\" contains itself"}));
}

TEST_F(LoaderTest, ABuildListSceneOutsideTheContentFolderIsRefused) {
  Write("scenes/a.json", R"({"objects": []})");
  // The third path starts inside the folder, but goes one step down and two up, so it ends in the
  // same place as the second. A look at its first characters alone would let it through.
  Write("build.json", R"({"scenes": ["scenes/a.json", "../a.json", "scenes/../../a.json"]})");
  EXPECT_EQ(CheckAll(),
            (std::vector<std::string>{
                "build.json:/scenes/1: the scene path \"../a.json\" leaves the content folder",
                "build.json:/scenes/2: the scene path \"scenes/../../a.json\" leaves the content "
                "folder"}));
}

// Counted as the scene would make them: a template of 1000 objects, instanced just often enough.
TEST_F(LoaderTest, AScenePastTheMostObjectsIsRefusedAndOneAtItIsNot) {
  // The root counts too: 1 + 999 children make 1000.
  std::string big = R"({"name": "Big", "children": [)";
  for (int i = 0; i < 999; ++i) big += std::string(i ? ", " : "") + R"({"name": "c"})";
  Write("resources/Big.json", big + "]}");
  Write("build.json", R"({"scenes": ["scenes/a.json"]})");
  // The extra objects start with a comma, so at least one instance has to come before them for the
  // text to stay valid JSON.
  const auto scene = [](size_t instances, size_t more) {
    std::string text = R"({"objects": [)";
    for (size_t i = 0; i < instances; ++i)
      text += std::string(i ? ", " : "") + R"({"template": "Big"})";
    for (size_t i = 0; i < more; ++i) text += R"(, {"name": "x"})";
    return text + "]}";
  };
  // 250 instances of 1000 objects make exactly 250000, the limit named in the message below; one
  // plain object more then makes 250001.
  Write("scenes/a.json", scene(engine::kMaxSceneObjects / 1000, 0));
  EXPECT_EQ(CheckAll(), std::vector<std::string>{});
  Write("scenes/a.json", scene(engine::kMaxSceneObjects / 1000, 1));
  // The scene file has changed since the first check, so the library that check used is dropped.
  library.reset();
  EXPECT_EQ(CheckAll(), (std::vector<std::string>{
                            "scenes/a.json: the scene makes more than 250000 objects (templates' "
                            "objects included), the most a scene may hold"}));
}

TEST_F(LoaderTest, GarbageNeverCrashesTheLoader) {
  const char* inputs[] = {"",
                          "null",
                          "[]",
                          "{\"objects\": 3}",
                          "{\"objects\": [null, 1, []]}",
                          "{\"objects\": [{\"name\": \"a\", \"children\": {}}]}",
                          "{\"objects\": [{\"name\": \"a\", \"components\": [1, {\"type\": 2}]}]}",
                          "\xff\xfe\x00garbage"};
  // One good entry among a number, a path out of the folder and a scene that this test does not
  // write, so the loader meets bad entries beside each of the inputs.
  Write("build.json", R"({"scenes": ["scenes/a.json", 7, "../x.json", "scenes/none.json"]})");
  for (const char* text : inputs) {
    Write("scenes/a.json", text);
    library.reset();
    EXPECT_FALSE(CheckAll().empty()) << text;
  }
}

}  // namespace
