// The level editor's model and its edit scripts: files written as the shipped ones are, edits
// and their undo, checks before a save, and a new level found by the game.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <fstream>
#include <limits>
#include <sstream>

#include "app/editor/content_format.h"
#include "app/editor/edit_script.h"
#include "app/editor/editor_content.h"
#include "app/editor/inspector.h"
#include "app/editor/level_document.h"
#include "game/game_types.h"
#include "platform/content/engine_types.h"
#include "tests/support/temp_dir.h"

namespace {

using editor::Json;
using editor::LevelDocument;

// The success flag is dropped, so callers see only the text and judge a file by its content.
std::string Read(const std::filesystem::path& file) {
  bool ok = false;
  return editor::ReadFileText(file, ok);
}

// Binary mode keeps the bytes as given, which the exact text comparisons need. The stream is a
// temporary, closed at the end of the statement, so the file is complete before a program started
// next reads it.
void Write(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// Runs the program through the shell and returns its exit code, or -1 when the shell itself did
// not exit normally. The arguments are not quoted, so a path in them must hold no spaces. Each run
// overwrites errFile, so it holds the last run's messages only.
int RunProgram(const std::string& args, const std::filesystem::path& errFile) {
  const std::string command =
      std::string(RUNNER_PATH) + " " + args + " >/dev/null 2>" + errFile.string();
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const engine::Registry& Types() {
  // A static local is initialised once per process, so the types go into the global registry at
  // the first call, however many tests ask for them.
  static const bool registered = [] {
    engine::RegisterEngineTypes(engine::Registry::Global());
    game::RegisterGameTypes(engine::Registry::Global());
    return true;
  }();
  (void)registered;
  return engine::Registry::Global();
}

// A copy of the shipped content to edit.
class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy(RUNNER_CONTENT_DIR, content, std::filesystem::copy_options::recursive);
  }
  // Declared first because the two paths below are built from it, and members are initialised in
  // the order of their declaration.
  testing_support::TempDir dir;
  std::filesystem::path content = dir.path() / "content";
  std::filesystem::path err = dir.path() / "stderr.txt";
};

// Tests address these objects by index: 0 is "Level 9", 1 the sign, 2 "Character 0". The mix of 0
// and 0.0 is deliberate input: whole numbers and decimals must each come back as they were
// written. Some tests compare a file with this text byte for byte, so its layout counts too.
constexpr const char* kSmallLevel = R"({
 "objects": [
  {
   "name": "Level 9"
  },
  {
   "name": "Sign",
   "position": [
    0,
    0,
    5
   ],
   "components": [
    {
     "type": "MeshRenderer",
     "mesh": "Box",
     "color": "#FF0000"
    }
   ]
  },
  {
   "template": "Characters/Character_0",
   "name": "Character 0",
   "position": [
    0.0,
    0,
    10.0
   ]
  }
 ]
})";

// A decimal keeps its ".0", so 30.0 does not turn into the integer 30. The rows also fix where
// exponents begin: 0.0001 is still written out but 0.00001 is 1e-05, and 1234567890123456.0 is
// written out but 1e16 is not. An exponent has at least two digits.
TEST(ContentFormat, NumbersAreWrittenInTheirShortestExactForm) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"[0.1]", "[0.1]"},
      {"[30.0]", "[30.0]"},
      {"[-2.0]", "[-2.0]"},
      {"[-0.0]", "[-0.0]"},
      {"[15.852138088715527]", "[15.852138088715527]"},
      {"[0.0001]", "[0.0001]"},
      {"[0.00001]", "[1e-05]"},
      {"[1.5e-7]", "[1.5e-07]"},
      {"[1234567890123456.0]", "[1234567890123456.0]"},
      {"[1e16]", "[1e+16]"},
      {"[2.5e300]", "[2.5e+300]"},
      {"[7]", "[7]"},
      {"[-12]", "[-12]"},
  };
  for (const auto& c : cases) {
    std::string out = editor::FormatContent(Json::parse(c.in), {.indent = 0});
    // Line breaks are the layout's business, so they are taken out and only the number's own form
    // is compared.
    std::erase(out, '\n');
    EXPECT_EQ(out, c.out) << c.in;
  }
}

TEST(ContentFormat, StringsAndEmptyContainersAsTheFilesHaveThem) {
  const Json j = Json::parse(R"({"a": "tab\there \"q\" \\ é", "b": [], "c": {}})");
  EXPECT_EQ(editor::FormatContent(j, {.indent = 2}),
            "{\n  \"a\": \"tab\\there \\\"q\\\" \\\\ \\u00e9\",\n  \"b\": [],\n  \"c\": {}\n}");
  EXPECT_EQ(editor::FormatContent(j, {.indent = 1, .finalNewline = true, .rawUnicode = true}),
            "{\n \"a\": \"tab\\there \\\"q\\\" \\\\ é\",\n \"b\": [],\n \"c\": {}\n}\n");
}

TEST(ContentFormat, EveryShippedFileLoadsAndSavesUnchanged) {
  size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(RUNNER_CONTENT_DIR)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
    const std::string text = Read(entry.path());
    // The style is detected from the same text it is then used to write, so files with different
    // indents or endings can each come back byte for byte.
    EXPECT_EQ(editor::FormatContent(Json::parse(text), editor::DetectStyle(text)), text)
        << entry.path();
    ++files;
  }
  // Guards against a wrong or empty folder, where the loop would compare nothing and still
  // succeed.
  EXPECT_GT(files, 20u);
}

TEST_F(EditorTest, EveryShippedLevelSavedThroughTheEditorIsUnchanged) {
  engine::ContentLibrary library(content, Types());
  for (const auto& entry : std::filesystem::directory_iterator(content / "scenes")) {
    const std::string before = Read(entry.path());
    std::string why;
    auto level = LevelDocument::Load(entry.path(), why);
    ASSERT_TRUE(level) << why;
    // The last argument is the scene's name within the content, the form in which faults are
    // reported, while the first is where the file is written.
    const editor::SaveResult saved =
        level->Save(entry.path(), library, "scenes/" + entry.path().filename().string());
    // A save can fail in two ways, by the write itself or by the content checks, so the message
    // shows the write error and the first fault.
    EXPECT_TRUE(saved.written) << entry.path() << ": " << saved.writeError
                               << (saved.faults.empty() ? "" : saved.faults.front());
    EXPECT_EQ(Read(entry.path()), before) << entry.path();
  }
}

// Runs the script's lines on the level in the program's way, without the program; the fault
// line, or empty when every line ran.
std::string RunLines(LevelDocument& level, const std::string& lines,
                     engine::ContentLibrary& library) {
  // Snapping and track settings come from the shipped content, whatever copy the given library
  // reads.
  std::string why;
  const auto content = editor::LoadEditorContent(RUNNER_CONTENT_DIR, why);
  EXPECT_TRUE(content) << why;
  // This replaces the document's own snapping, so a script starts from the content's settings and
  // changes them only by its own lines, such as "angle 90".
  level.Snap() = content->snapping;
  const editor::EditScript script = editor::ParseEditScript(lines, "edit.txt");
  // The whole script is parsed before a line of it runs, so a parse fault returns here with the
  // level untouched.
  if (!script.faults.empty()) return script.faults.front();
  return editor::RunEditScript(
      script, "edit.txt",
      {level, "unused.json", library, "scenes/small.json", false, content->track});
}

// The content's angle step is 15 degrees: 50 goes to 45, and 200 goes to 195, which is kept as
// -165. An angle of 0 turns snapping off. In the last row the sign is first turned by 10,
// unsnapped; turning it to 90 is then a change of 80, and the character, starting at 0, gets the
// same 80.
TEST_F(EditorTest, TurnsSnapToTheAngleStepAndTheOthersTurnAsMuch) {
  engine::ContentLibrary library(content, Types());
  const struct {
    const char* lines;
    double character, sign;
  } cases[] = {
      {"select Character 0\nrotate-to 50", 45, 0},
      {"select Character 0\nrotate-to 50\nundo", 0, 0},
      {"select Character 0\nrotate-to 50\nundo\nredo", 45, 0},
      {"select Character 0\nrotate-to 200", -165, 0},
      {"angle 0\nselect Character 0\nrotate-to 33.3", 33.3, 0},
      {"angle 90\nselect Character 0\nrotate-to 50", 90, 0},
      // The first selected is the first in the level: the sign.
      {"select Sign\nrotate 10\nselect Character 0\nadd Sign\nrotate-to 90", 80, 90},
  };
  for (const auto& c : cases) {
    // Each row starts from a fresh level, so neither turns nor undo steps carry over from the row
    // before.
    LevelDocument level = LevelDocument::FromText(kSmallLevel);
    EXPECT_EQ(RunLines(level, c.lines, library), "") << c.lines;
    EXPECT_DOUBLE_EQ(level.YawOf(2), c.character) << c.lines;
    EXPECT_DOUBLE_EQ(level.YawOf(1), c.sign) << c.lines;
  }
}

// Pointers in the script are relative to the selected object, while faults give the place in the
// whole file: /components/0/mesh on the sign is reported as /objects/1/components/0/mesh. The
// value is the rest of the line and must be JSON, which is why a bare Sign 2 is refused and "Sign
// 2" in quotes is taken.
TEST_F(EditorTest, AFieldIsSetOnlyWhenTheChecksTakeIt) {
  engine::ContentLibrary library(content, Types());
  const struct {
    std::string line;
    const char* fault;  // empty: set
  } cases[] = {
      {R"(set /components/0/color "#00FF00")", ""},
      {R"(set /components/0/mesh "Sphere")", ""},
      {"set /position [1, 0, 2.5]", ""},
      {R"(set /name "Sign 2")", ""},
      {"set /components/0/mesh 12", "scenes/small.json:/objects/1/components/0/mesh"},
      {"set /components/0/colour 1", "colour"},
      {"set /position \"far\"", "scenes/small.json:/objects/1/position"},
      {"set /components/3/color 1", "the object has no /components/3"},
      {"set /position/5 1", "/position/5 is past the end of /position"},
      {"set /name Sign 2", "\"Sign 2\" is not a JSON value"},
      {"set /name " + std::string(20, '[') + "1" + std::string(20, ']'), "nested deeper"},
      {"unset /components/0/color", ""},
      {"unset /position", ""},
      {"unset /name", "scenes/small.json:/objects/1"},  // neither a name nor a template
      {"unset /components/0/castShadow", "the object has no /components/0/castShadow"},
      {"unset", "unset needs a field's pointer"},
  };
  for (const auto& c : cases) {
    LevelDocument level = LevelDocument::FromText(kSmallLevel);
    const std::string fault = RunLines(level, "select Sign\n" + c.line, library);
    if (*c.fault == 0) {
      EXPECT_EQ(fault, "") << c.line;
      const bool unset = c.line.starts_with("unset ");
      const size_t from = unset ? 6 : 4;
      // Cuts the pointer out of the line, after "set " (4 characters) or "unset " (6). An unset
      // line has no further space, so find gives npos and substr stops at the end of the line.
      const std::string pointer = c.line.substr(from, c.line.find(' ', from) - from);
      const Json::json_pointer at(pointer);
      // A removed field must be gone, not null. For a set field, the expected value starts after
      // "set ", the pointer and one space: in set /name "Sign 2" that is position 5 + 5 = 10.
      if (unset)
        EXPECT_FALSE(level.ObjectAt(1).contains(at)) << c.line;
      else
        EXPECT_EQ(level.ObjectAt(1)[at], Json::parse(c.line.substr(5 + pointer.size()))) << c.line;
      EXPECT_TRUE(level.CanUndo());
    } else {
      EXPECT_NE(fault.find(c.fault), std::string::npos) << c.line << "\n" << fault;
      // A refused edit must leave no trace: the text is that of a fresh level, and there is no
      // undo step that would do nothing.
      EXPECT_EQ(level.Text(), LevelDocument::FromText(kSmallLevel).Text()) << c.line;
      EXPECT_FALSE(level.CanUndo()) << c.line;
    }
  }
  // What a number box may give and no file can hold.
  LevelDocument level = LevelDocument::FromText(kSmallLevel);
  // JSON text has no form for infinity, so no script line can bring it in; the value is handed to
  // Set directly.
  EXPECT_EQ(level.Set(1, "/position", Json::array({0, 0, std::numeric_limits<double>::infinity()}),
                      library, "scenes/small.json"),
            "a file holds finite numbers only");
  EXPECT_FALSE(level.CanUndo());
}

// The track's near end stays put while its far end moves with the finish. With "stretch 10" the
// centre goes from 40 to 45 and the length from 100 to 110, so the near end is at 40 - 50 = 45 -
// 55 = -10. The tree at 82.5 lies beyond the finish at 70 and moves along; the character at 60
// lies before it and stays, even when the finish comes back to 45.
TEST_F(EditorTest, TheTrackStretchesWithTheFinishAndWhatLiesBeyondKeepsItsDistance) {
  constexpr const char* kTrackLevel = R"({"objects": [
    {"name": "Runner", "position": [0, 0.03, 0]},
    {"name": "Track", "position": [0, 0.005, 40.0], "scale": [6.6, 0.02, 100]},
    {"template": "Level/Finish", "position": [0, 0, 70]},
    {"template": "Characters/Character_0", "name": "Character 0", "position": [0.0, 0, 60.0]},
    {"name": "Tree", "position": [5.5, 0, 82.5]}]})";
  engine::ContentLibrary library(content, Types());
  const struct {
    const char* lines;
    double finish, track, length, character, tree;
    const char* fault;
  } cases[] = {
      {"stretch 10", 80, 45, 110, 60, 92.5, ""},
      {"stretch -25", 45, 27.5, 75, 60, 57.5, ""},
      {"stretch 10\nstretch 5\nundo", 80, 45, 110, 60, 92.5, ""},
      {"stretch -70", 70, 40, 100, 60, 82.5, "the finish must stay ahead of the start (z 0.0)"},
  };
  for (const auto& c : cases) {
    LevelDocument level = LevelDocument::FromText(kTrackLevel);
    const std::string fault = RunLines(level, c.lines, library);
    EXPECT_NE(fault.find(c.fault), std::string::npos) << c.lines << "\n" << fault;
    EXPECT_DOUBLE_EQ(level.PositionOf(2).z, c.finish) << c.lines;
    EXPECT_DOUBLE_EQ(level.PositionOf(1).z, c.track) << c.lines;
    EXPECT_DOUBLE_EQ(level.ObjectAt(1)["scale"][2].get<double>(), c.length) << c.lines;
    EXPECT_DOUBLE_EQ(level.PositionOf(3).z, c.character) << c.lines;
    EXPECT_DOUBLE_EQ(level.PositionOf(4).z, c.tree) << c.lines;
    // Stretched back, the level is as it was.
    if (*c.fault == 0) {
      // Undo returns false once no step is left, which ends the loop after however many stretches
      // the row made.
      while (level.Undo()) {
      }
      // Both sides go through Text(), so the hand-made layout of kTrackLevel does not matter.
      EXPECT_EQ(level.Text(), LevelDocument::FromText(kTrackLevel).Text());
    }
  }
  LevelDocument small = LevelDocument::FromText(kSmallLevel);
  EXPECT_EQ(RunLines(small, "stretch 10", library), "edit.txt:1: the level has no Level/Finish");
}

// A component the editor has never heard of: its fields come from its registration alone.
struct Sprinkler : engine::Component {
  // These initial values are the defaults the inspector has to show for a field that the object's
  // JSON leaves out.
  float Rate = 2;
  bool On = true;
  std::string Nozzle = "wide";
  // The registry learns the fields from here: the name given is the key in the content's JSON, and
  // the member's type decides the kind of field shown.
  static void Describe(engine::TypeDescriptor<Sprinkler>& d) {
    d.Field("Rate", &Sprinkler::Rate)
        .Field("On", &Sprinkler::On)
        .Field("Nozzle", &Sprinkler::Nozzle);
  }
};

TEST(Inspector, ShowsTheFieldsTheRegistryDescribesWithTheirDefaults) {
  // A registry of its own keeps Sprinkler out of the global one that the other tests share.
  engine::Registry registry;
  engine::RegisterEngineTypes(registry);
  registry.Add<Sprinkler>("Sprinkler");
  const editor::Inspector inspector(registry);
  // The object and its template both have a Sprinkler and give different fields of it, so a mix-up
  // of the two would show in the values below.
  const Json object = Json::parse(R"({"name": "Fountain", "position": [1, 0, 4],
      "components": [{"type": "Sprinkler", "Rate": 3.5}, {"type": "MeshRenderer", "mesh": "Box"}]})");
  const Json templateRoot = Json::parse(R"({"name": "Base", "scale": [2, 2, 2],
      "components": [{"type": "Sprinkler", "On": false}]})");
  const editor::ObjectView view = inspector.Inspect(object, &templateRoot);

  using Kind = editor::FieldView::Kind;
  // Finds a field by name. A missing one is recorded as a failure and an empty view is returned,
  // so the checks that follow can still run without reading past the end.
  const auto field = [](const std::vector<editor::FieldView>& fields, const std::string& name) {
    const auto it = std::find_if(fields.begin(), fields.end(),
                                 [&](const editor::FieldView& f) { return f.name == name; });
    EXPECT_NE(it, fields.end()) << name;
    return it == fields.end() ? editor::FieldView{} : *it;
  };
  const editor::FieldView position = field(view.fields, "position");
  EXPECT_EQ(position.kind, Kind::Numbers);
  EXPECT_EQ(position.count, 3u);
  EXPECT_TRUE(position.given);
  const editor::FieldView scale = field(view.fields, "scale");
  // "Given" means written in the object's own JSON; a value that comes from the template does not
  // count.
  EXPECT_FALSE(scale.given);
  EXPECT_EQ(scale.value, Json::parse("[2, 2, 2]"));  // the template's
  EXPECT_EQ(field(view.fields, "active").kind, Kind::Boolean);
  EXPECT_EQ(field(view.fields, "active").value, true);  // the content format's own default
  EXPECT_EQ(field(view.fields, "rotation").value, Json::parse("[0, 0, 0]"));

  // The template's components come first, then the object's own. The two Sprinklers are not merged
  // into one, hence three.
  ASSERT_EQ(view.components.size(), 3u);
  EXPECT_TRUE(view.components[0].fromTemplate);
  EXPECT_EQ(field(view.components[0].fields, "On").value, false);
  // A template's field has no place in this object's JSON, so it has no pointer through which it
  // could be set.
  EXPECT_EQ(field(view.components[0].fields, "On").pointer, "");
  const editor::ComponentView& own = view.components[1];
  EXPECT_FALSE(own.fromTemplate);
  const editor::FieldView rate = field(own.fields, "Rate");
  EXPECT_EQ(rate.kind, Kind::Number);
  EXPECT_EQ(rate.value, 3.5);
  // The pointer counts in the object's own component list, so it says 0 although this component is
  // second in the view.
  EXPECT_EQ(rate.pointer, "/components/0/Rate");
  const editor::FieldView on = field(own.fields, "On");
  EXPECT_EQ(on.kind, Kind::Boolean);
  EXPECT_FALSE(on.given);
  // This is the type's own default; the false in the template's Sprinkler does not reach the
  // object's.
  EXPECT_EQ(on.value, true);
  EXPECT_EQ(field(own.fields, "Nozzle").kind, Kind::Text);
  const editor::FieldView mesh = field(view.components[2].fields, "mesh");
  EXPECT_EQ(mesh.kind, Kind::Choice);
  EXPECT_NE(std::find(mesh.choices.begin(), mesh.choices.end(), "Sphere"), mesh.choices.end());
  EXPECT_EQ(field(view.components[2].fields, "color").kind, Kind::Text);
}

TEST_F(EditorTest, AScriptedEditGivesTheExpectedFileAndListsTheLevel) {
  const std::filesystem::path level = content / "scenes/small.json";
  Write(level, kSmallLevel);
  const std::filesystem::path script = dir.path() / "edit.txt";
  // Placed at 1.7, 20.4, Character 1 snaps to lane 2 and z 20; moving by 3.4 gives 23.4, snapped
  // to 23. The paste puts the copy of Character 0, the first selected, at 0, 30, which is 20
  // further on, so the other copy lands at 23 + 20 = 43 with its turn of 45 kept. A # inside
  // quotes belongs to the value; the one after it starts a comment.
  Write(script,
        "# a character placed, moved and turned; a pattern copied; the original deleted; a\n"
        "# field set\n"
        "place Characters/Character_1 1.7 20.4\n"
        "move 0 3.4\n"
        "undo\n"
        "redo\n"
        "rotate 90\n"
        "rotate-to 50  # snapped to 45\n"
        "undo\n"
        "redo\n"
        "select Character 0\n"
        "add Character 1\n"
        "copy\n"
        "paste -0.4 30\n"
        "select Character 0\n"
        "delete\n"
        "select Sign\n"
        "set /components/0/color \"#00FF00\" # green\n"
        "save\n");
  ASSERT_EQ(RunProgram("--content " + content.string() + " --edit " + level.string() +
                           " --edit-script " + script.string(),
                       err),
            0)
      << Read(err);
  // The sign's untouched whole numbers stay whole, while snapped positions are written as
  // decimals. The copies get the next free names, and deleting the original Character 0 leaves
  // them alone.
  EXPECT_EQ(Read(level), R"({
 "objects": [
  {
   "name": "Level 9"
  },
  {
   "name": "Sign",
   "position": [
    0,
    0,
    5
   ],
   "components": [
    {
     "type": "MeshRenderer",
     "mesh": "Box",
     "color": "#00FF00"
    }
   ]
  },
  {
   "template": "Characters/Character_1",
   "name": "Character 1",
   "position": [
    2.0,
    0,
    23.0
   ],
   "rotation": [
    0,
    45.0,
    0
   ]
  },
  {
   "template": "Characters/Character_0",
   "name": "Character 2",
   "position": [
    0.0,
    0,
    30.0
   ]
  },
  {
   "template": "Characters/Character_1",
   "name": "Character 3",
   "position": [
    2.0,
    0,
    43.0
   ],
   "rotation": [
    0,
    45.0,
    0
   ]
  }
 ]
})");
  // Saving also enters the scene at the end of the build list, which is how the game finds it.
  const Json build = Json::parse(Read(content / "build.json"));
  EXPECT_EQ(build["scenes"].back(), "scenes/small.json");
  EXPECT_NE(Read(content / "scenes/startup.json").find("\"TotalSceneCount\": 10"),
            std::string::npos);
}

TEST_F(EditorTest, UndoAndRedoRestoreTheObjectsAndTheSelection) {
  LevelDocument level = LevelDocument::FromText(kSmallLevel);
  const std::string original = level.Text();
  // The point snaps to x -2 and z 8, which the positions after the move build on.
  const size_t placed = level.Place("Characters/Character_2", {-1.2, 0, 7.6});
  EXPECT_EQ(level.Selection(), std::vector<size_t>{placed});
  level.Select({2, placed});
  level.Move(0.2, 5);  // the first selected lands on a lane and the grid; the other follows
  // Character 0 goes from 0, 10 to 0.2, 15 and snaps back to x 0, so the real move is 0, 5. The
  // placed one follows by exactly that, from z 8 to 13, and keeps its lane at -2.
  EXPECT_DOUBLE_EQ(level.PositionOf(2).z, 15);
  EXPECT_DOUBLE_EQ(level.PositionOf(placed).x, -2);
  EXPECT_DOUBLE_EQ(level.PositionOf(placed).z, 13);
  level.Delete();
  EXPECT_EQ(level.ObjectCount(), 2u);
  ASSERT_TRUE(level.Undo());
  // Undoing the delete brings back the selection as well as the objects, so the next command acts
  // on what it acted on before.
  EXPECT_EQ(level.Selection(), (std::vector<size_t>{2, placed}));
  ASSERT_TRUE(level.Undo());
  ASSERT_TRUE(level.Undo());
  // Placing, moving and deleting are three steps; the Select call between them is not one, so a
  // fourth undo finds nothing.
  EXPECT_FALSE(level.Undo());
  EXPECT_EQ(level.Text(), original);
  EXPECT_FALSE(level.Modified());
  ASSERT_TRUE(level.Redo());
  ASSERT_TRUE(level.Redo());
  ASSERT_TRUE(level.Redo());
  EXPECT_FALSE(level.Redo());
  EXPECT_EQ(level.ObjectCount(), 2u);
  // A new edit after an undo drops what could have been redone.
  level.Undo();
  // The undo above restored the two deleted objects and their selection, which gives this turn
  // something to act on.
  level.Rotate(45);
  EXPECT_FALSE(level.CanRedo());
}

// Lanes lie at x -2, 0 and 2, and a point outside them goes to the outermost, as -7 goes to -2.
// With lanes on, the grid acts on z only; with lanes off, it rounds x too, so 0.34 becomes 0.3 on
// a grid of 0.1. A grid of 0 leaves the point as it is.
TEST(LevelDocument, SnappingToLanesAndTheGrid) {
  LevelDocument level = LevelDocument::FromText(kSmallLevel);
  const struct {
    double grid;
    bool lanes;
    editor::Point in;
    double x, z;
  } cases[] = {
      {1, true, {0.9, 0, 3.4}, 0, 3},          {1, true, {1.1, 0, 3.6}, 2, 4},
      {0.5, true, {-7, 0, 3.3}, -2, 3.5},      {0.1, false, {0.34, 0, 0.29}, 0.3, 0.3},
      {0, false, {0.37, 0, 9.81}, 0.37, 9.81},
  };
  for (const auto& c : cases) {
    // The level is shared by the rows, so each sets both options and depends on nothing left by
    // the row before.
    level.Snap().grid = c.grid;
    level.Snap().lanes = c.lanes;
    const editor::Point p = level.Snapped(c.in);
    EXPECT_DOUBLE_EQ(p.x, c.x) << c.in.x << " grid " << c.grid;
    EXPECT_DOUBLE_EQ(p.z, c.z) << c.in.z << " grid " << c.grid;
  }
}

TEST_F(EditorTest, AFaultySaveKeepsTheOldFileAndSelectsTheObject) {
  const std::filesystem::path file = content / "scenes/small.json";
  Write(file, kSmallLevel);
  engine::ContentLibrary library(content, Types());
  LevelDocument level = LevelDocument::FromText(kSmallLevel);
  Json sign = level.ObjectAt(1);
  sign["components"][0]["mesh"] = 12;
  // Replace takes the object without the checks that Set makes, so the wrong mesh value gets as
  // far as the save.
  level.Replace(1, sign);
  // With the selection emptied, the sign can be selected afterwards only because the save did it.
  level.Select({});
  const editor::SaveResult saved = level.Save(file, library, "scenes/small.json");
  EXPECT_FALSE(saved.written);
  ASSERT_FALSE(saved.faults.empty());
  EXPECT_NE(saved.faults[0].find("scenes/small.json:/objects/1/components/0/mesh"),
            std::string::npos)
      << saved.faults[0];
  EXPECT_EQ(saved.faultObject, 1u);
  EXPECT_EQ(level.Selection(), std::vector<size_t>{1});
  EXPECT_EQ(Read(file), kSmallLevel);

  // The file cannot be replaced (a folder stands there): nothing is left behind.
  level.Undo();
  const std::filesystem::path blocked = content / "scenes/blocked.json";
  // The folder is given something inside, since an empty one could be replaced more easily than
  // one with content.
  std::filesystem::create_directories(blocked / "inside");
  // The undo above took the bad mesh out again, so this save gets past the checks and fails at the
  // write: it reports a write error.
  const editor::SaveResult refused = level.Save(blocked, library, "scenes/blocked.json");
  EXPECT_FALSE(refused.written);
  EXPECT_FALSE(refused.writeError.empty());
  EXPECT_TRUE(std::filesystem::is_directory(blocked / "inside"));
  for (const auto& entry : std::filesystem::directory_iterator(content / "scenes"))
    EXPECT_EQ(entry.path().filename().string().find(".new-"), std::string::npos) << entry.path();
}

TEST_F(EditorTest, AScriptWithAFaultStopsThereAndKeepsTheFile) {
  const std::filesystem::path level = content / "scenes/small.json";
  Write(level, kSmallLevel);
  const std::filesystem::path script = dir.path() / "edit.txt";
  const struct {
    const char* script;
    const char* fault;
  } cases[] = {
      {"select Nobody\nsave\n", "edit.txt:1: no object named \"Nobody\""},
      {"place Characters/Nobody 0 1\nsave\n", "edit.txt:1: no template \"Characters/Nobody\""},
      {"move 1\n", "edit.txt:1: move takes 2 numbers, found 1"},
      {"select-none\n\ndelete\n", "edit.txt:3: nothing is selected"},
      {"undo\n", "edit.txt:1: nothing to undo"},
      {"jump 3\n", "edit.txt:1: unknown command \"jump\""},
  };
  for (const auto& c : cases) {
    Write(script, c.script);
    EXPECT_EQ(RunProgram("--content " + content.string() + " --edit " + level.string() +
                             " --edit-script " + script.string(),
                         err),
              2)
        << c.script;
    EXPECT_NE(Read(err).find(c.fault), std::string::npos) << Read(err);
    // The level is written once before the loop; as each row has to leave it unchanged, the next
    // can use it again.
    EXPECT_EQ(Read(level), kSmallLevel);
  }
}

TEST_F(EditorTest, ANewLevelIsMadeSavedAndPlayedInTheGame) {
  const std::filesystem::path level = content / "scenes/level9.json";
  const std::filesystem::path script = dir.path() / "edit.txt";
  Write(script,
        "place Characters/Character_0 0 8\n"
        "place Characters/Character_1 0 16\n"
        "place Characters/Character_2 -2 24\n"
        "place Characters/Character_0 2 24\n"
        "save\n");
  ASSERT_EQ(RunProgram("--content " + content.string() + " --edit " + level.string() +
                           " --edit-script " + script.string(),
                       err),
            0)
      << Read(err);
  const Json build = Json::parse(Read(content / "build.json"));
  // A scene's number in the game is its position in this list, so the last position serves below
  // as the saved level number and as the scene expected in the dump.
  const size_t index = build["scenes"].size() - 1;
  EXPECT_EQ(build["scenes"][index], "scenes/level9.json");
  ASSERT_EQ(RunProgram("--content " + content.string() + " --check-content", err), 0) << Read(err);

  // A player whose next level is that one plays it to the finish.
  const std::filesystem::path save = dir.path() / "save";
  // SQLite creates a missing database file but not its folder.
  std::filesystem::create_directories(save);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((save / "prefs.db").c_str(), &db), SQLITE_OK);
  // The store is made by hand in the form the game reads, with one row that makes the new level
  // the player's next.
  const std::string sql =
      "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
      "INSERT INTO prefs VALUES('LevelNumber', " +
      std::to_string(index) + ");";
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  const std::filesystem::path dump = dir.path() / "state.json";
  // The runs share one save folder, so the second starts from the store the first left, and each
  // overwrites the state dump.
  const auto play = [&](const char* seconds) {
    return RunProgram("--content " + content.string() + " --headless --autoplay --seconds " +
                          seconds + " --save-dir " + save.string() + " --dump-state " +
                          dump.string(),
                      err);
  };
  ASSERT_EQ(play("2"), 0) << Read(err);
  // Two seconds are enough to show which scene the game opened; the longer run below is for
  // reaching the finish.
  EXPECT_EQ(Json::parse(Read(dump))["scene"], index);
  ASSERT_EQ(play("30"), 0) << Read(err);
  const Json state = Json::parse(Read(dump));
  bool finished = false;
  for (const Json& call : state["analytics"])
    if (call.value("call", "") == "finished" && call.value("completed", false)) finished = true;
  EXPECT_TRUE(finished) << state["analytics"].dump();
  // Completing the level must also have moved the stored level number past it.
  EXPECT_GT(state["store"]["LevelNumber"].get<int>(), static_cast<int>(index));
}

}  // namespace
