// Art read from files through the content: models, pictures and sounds named by fields, each
// decoded once. A missing, misplaced or broken file is one line naming the file that refers to
// it, the field, the art file and what is wrong with it.
#include <fstream>

#include "platform/animation/animator.h"
#include "platform/assets/model.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/sound_file.h"
#include "platform/content/engine_types.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/image.h"
#include "tests/platform/content/content_fixture.h"
#include "tests/support/art_files.h"

namespace {

using testing_support::GltfBuilder;

// Writes small models, pictures and sounds, with a scene that names them, into a temporary content
// folder and loads them through the content library, comparing the decoded art or the fault lines
// with what the bytes should give. A test first writes its files, then calls LoadInto, CheckAll or
// LoadAsset, which go through the one library the fixture holds. BrokenFileTest runs the same
// steps over a table of damaged inputs. The sound and shipped art tests use no content library:
// they hand bytes straight to the decoders, and the shipped ones check the geometry, skins and
// lengths that the game's own files must keep.
class AssetFilesTest : public content_test::ContentFixture {
 protected:
  // The base fixture has registered the test components by now, so the engine's own types join
  // them in the one global registry. This runs again for each test, which the registry allows: a
  // name added again replaces the entry before it.
  AssetFilesTest() { engine::RegisterEngineTypes(engine::Registry::Global()); }

  void WriteBytes(const std::string& relative, const std::vector<uint8_t>& bytes) {
    // The folders on the way are made first, since opening a stream for writing does not create
    // them.
    const auto file = dir.path() / relative;
    std::filesystem::create_directories(file.parent_path());
    // Binary mode keeps bytes that look like line ends unchanged. The stream is a temporary, so
    // the file is flushed and closed at the end of this statement, before a load can read it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  // A scene of one object with one component of these fields.
  void Scene(const std::string& component) {
    // One scene in the list, so LoadInto finds it at index 0.
    Write("build.json", R"({"scenes": ["scenes/a.json"]})");
    // The component text is spliced in unchanged and must be a complete JSON object with its
    // braces. It lands at /objects/0/components/0, the place the expected fault lines name.
    Write("scenes/a.json", R"({"objects": [{"name": "a", "components": [)" + component + "]}]}");
  }
  // Loads the scene into a world; the faults, if any.
  std::vector<std::string> LoadInto(engine::World& world) {
    // The faults are looked at before the list is used: after a failed load the list may hold no
    // scene, and at(0) would throw instead of letting the test show the reason. The scene is then
    // built straight into the world, without giving the world a build list.
    auto list = Library().LoadBuildList();
    if (!Library().Faults().empty()) return Library().Faults();
    list.at(0).build(world);
    return {};
  }
};

std::vector<uint8_t> Bytes(const std::string& s) {
  return {s.begin(), s.end()};
}

// A file that cannot be opened gives an empty vector rather than an error, so a wrong path shows
// up later as a decoder's refusal.
std::vector<uint8_t> FileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(AssetFilesTest, AModelFileIsDrawnByTheRendererThatNamesIt) {
  // The same model goes through both containers, binary and JSON text, and must come out equal.
  for (const char* file : {"models/quad.glb", "models/quad.gltf"}) {
    SCOPED_TRACE(file);
    const GltfBuilder quad = testing_support::QuadModel();
    // The ending picks the container, so the bytes written agree with the name the scene uses.
    WriteBytes(file, std::string(file).ends_with(".glb") ? quad.Glb() : Bytes(quad.Gltf()));
    Scene(std::string(R"({"type": "MeshRenderer", "model": ")") + file + R"(", "node": "Quad"})");
    engine::World world;
    ASSERT_EQ(LoadInto(world), std::vector<std::string>{});
    const auto* mesh = world.Find("a")->GetComponent<engine::MeshRenderer>();
    ASSERT_TRUE(mesh && mesh->model);
    ASSERT_EQ(mesh->model->meshes.size(), 1u);
    // A square of two triangles that share an edge: 4 corners, and 2 x 3 = 6 indices.
    const engine::ModelPrimitive& p = mesh->model->meshes[0].primitives[0];
    EXPECT_EQ(p.vertices.size(), 4u);
    EXPECT_EQ(p.indices.size(), 6u);
    EXPECT_EQ(mesh->model->materials[0].baseColor, (engine::Color{0.9f, 0.2f, 0.1f, 1.0f}));
    // The square lies flat in its own plane, so its bounds have no depth.
    EXPECT_EQ(mesh->LocalBounds().size, engine::Vec3(1, 1, 0));
    // The next pass then makes a new library over the rewritten scene instead of asking the one
    // that has already loaded the first file.
    library.reset();
  }
}

TEST_F(AssetFilesTest, OneFileNamedTwiceIsDecodedOnce) {
  WriteBytes("images/dot.png", testing_support::Png(1, 1, {255, 0, 0, 255}));
  Write("build.json", R"({"scenes": ["scenes/a.json"]})");
  Write("scenes/a.json", R"({"objects": [
      {"name": "a", "components": [{"type": "Image", "image": "images/dot.png"}]},
      {"name": "b", "components": [{"type": "Image", "image": "images/dot.png"}]}]})");
  engine::World world;
  ASSERT_EQ(LoadInto(world), std::vector<std::string>{});
  // Equal addresses are the proof that both components share one decoded picture; comparing pixels
  // would also pass for two separate copies.
  const auto* a = world.Find("a")->GetComponent<engine::Image>()->image;
  ASSERT_TRUE(a);
  EXPECT_EQ(a, world.Find("b")->GetComponent<engine::Image>()->image);
  // One pixel is four bytes: red, green, blue and alpha.
  EXPECT_EQ(a->rgba, (std::vector<uint8_t>{255, 0, 0, 255}));
}

TEST_F(AssetFilesTest, SoundFilesAreDecodedToMonoClipsAndNamedClipsStay) {
  // Stereo, left full and right silent: the mix is half of the left.
  WriteBytes("sounds/beep.wav", testing_support::Wav({20000, 0, -20000, 0}, 22050, 2));
  Write("build.json", R"({"scenes": ["scenes/a.json"]})");
  // The scene names no sound. It only gives the library something valid to load, and the clip is
  // then asked for directly.
  Write("scenes/a.json", R"({"objects": [{"name": "a", "components": [{"type": "Probe"}]}]})");
  Library().LoadBuildList();
  ASSERT_EQ(Library().Faults(), std::vector<std::string>{});
  std::string why;
  // The cast holds because the loader passed in belongs to the AudioClip table, so what comes back
  // is an AudioClip. The two types must be changed together.
  const auto* clip = static_cast<const engine::AudioClip*>(
      Library().LoadAsset(engine::AssetTable<engine::AudioClip>::loader, "sounds/beep.wav", why));
  ASSERT_TRUE(clip) << why;
  EXPECT_EQ(clip->SampleRate(), 22050);
  // Four interleaved values in two channels are two frames: (20000 + 0) / 2 = 10000 and (-20000 +
  // 0) / 2 = -10000. The rate stays that of the file.
  EXPECT_EQ(clip->Samples(), (std::vector<int16_t>{10000, -10000}));
  // The synthesized clips are still there by name for content that names no file.
  EXPECT_TRUE(engine::AssetTable<engine::AudioClip>::Find("pop1"));
}

// Content checked when it was packaged has its sounds decoded on their first play: a file
// broken after all is not refused at the load, and its first play is silence with its reason.
TEST_F(AssetFilesTest, ACheckedContentsSoundsAreDecodedOnTheirFirstPlay) {
  WriteBytes("sounds/beep.wav", testing_support::Wav({20000, 0, -20000, 0}, 22050, 2));
  // The right first four letters, with no Vorbis headers after them.
  WriteBytes("sounds/cut.ogg", Bytes("OggS and nothing more"));
  // Must come before the first load, since it is what puts off the decoding and so lets the broken
  // file through.
  Library().AssumeChecked();
  // Recording starts before the loads, so a message logged too early would be caught.
  engine::LogRecorder log;
  std::string why;
  const auto load = [&](const std::string& path) {
    return static_cast<const engine::AudioClip*>(
        Library().LoadAsset(engine::AssetTable<engine::AudioClip>::loader, path, why));
  };
  const engine::AudioClip* beep = load("sounds/beep.wav");
  const engine::AudioClip* cut = load("sounds/cut.ogg");
  // Both loads give a clip, the broken one too, because neither file has been decoded yet.
  ASSERT_TRUE(beep && cut) << why;
  // This has to stand before the first call of Samples(), which decodes the sound and logs the
  // failure.
  EXPECT_EQ(log.Lines().size(), 0u);
  EXPECT_EQ(beep->Samples(), (std::vector<int16_t>{10000, -10000}));
  EXPECT_EQ(beep->SampleRate(), 22050);
  // A failed decode leaves a clip that can still be used, with no samples in it, and one error
  // line naming the file.
  EXPECT_TRUE(cut->Samples().empty());
  EXPECT_EQ(log.Texts(engine::LogLevel::Error),
            std::vector<std::string>{"Audio: sounds/cut.ogg: no complete Vorbis headers (not "
                                     "Vorbis, cut short or corrupt)"});
}

TEST(SoundFileTest, EveryWavSampleFormatReadsTheSameSound) {
  // Silence, half of full scale both ways, and the largest positive sample.
  const std::vector<int16_t> samples = {0, 16384, -16384, 32767};
  auto wav8 = testing_support::Wav(samples, 8000, 1, 8);
  std::string why;
  const auto clip8 = engine::DecodeSound("s", wav8, why);
  const auto clip16 = engine::DecodeSound("s", testing_support::Wav(samples, 8000, 1), why);
  ASSERT_TRUE(clip8 && clip16) << why;
  ASSERT_EQ(clip8->Samples().size(), samples.size());
  for (size_t i = 0; i < samples.size(); ++i) {
    EXPECT_EQ(clip16->Samples()[i], samples[i]);
    // An 8-bit sample has 256 levels over the 65536 of a 16-bit one, so one level spans 256 units.
    // The limit of 260 allows an error of about one level, while the 16-bit file must match
    // exactly.
    EXPECT_NEAR(clip8->Samples()[i], samples[i], 260);
  }
}

TEST(SoundFileTest, ShippedOggFilesDecode) {
  const std::filesystem::path sounds = std::filesystem::path(RUNNER_CONTENT_DIR) / "sounds";
  int decoded = 0;
  for (const auto& entry : std::filesystem::directory_iterator(sounds)) {
    // Files of other kinds may lie in the same folder and are passed over.
    if (entry.path().extension() != ".ogg") continue;
    std::string why;
    const auto clip =
        engine::DecodeSound(entry.path().filename().string(), FileBytes(entry.path()), why);
    ASSERT_TRUE(clip) << entry.path().filename() << ": " << why;
    // A file that decodes to nearly nothing would otherwise count as good. The music loop is held
    // to 8 x 44100 = 352800 samples, which makes 88200 for each of its four bars.
    EXPECT_GT(clip->Length(), 0.02f);
    // The music loop holds its four bars to the sample, or it would skip or pause where it
    // starts again; every other sound is a short effect.
    if (entry.path().filename() == "music.ogg")
      EXPECT_EQ(clip->Samples().size(), 8u * 44100u);
    else
      EXPECT_LT(clip->Length(), 5.0f);
    ++decoded;
  }
  // Without this a folder holding no .ogg file would pass, because the loop would have checked
  // nothing.
  EXPECT_GT(decoded, 0);
}

TEST(ShippedArtTest, EveryFigureIsOneSkinOverTheSixPartsWithAClipForEachStateOfTheAnimator) {
  const std::filesystem::path models = std::filesystem::path(RUNNER_CONTENT_DIR) / "models";
  // Two kinds with four numbers each: stage_0.glb to stage_3.glb and character_0.glb to
  // character_3.glb.
  for (const char* kind : {"stage_", "character_"})
    for (int n = 0; n < 4; ++n) {
      const std::string file = kind + std::to_string(n) + ".glb";
      std::string why;
      // The reader for outside files is left empty, so these models have to carry their buffers
      // and pictures inside the .glb.
      const auto model = engine::DecodeModel(FileBytes(models / file), "models/" + file,
                                             engine::ModelFileReader(), why);
      ASSERT_TRUE(model) << why;
      // The parts' objects (the Animator's, the ragdoll's muscles) are the skin's joints.
      ASSERT_EQ(model->skins.size(), 1u) << file;
      std::vector<std::string> joints;
      // A skin lists its joints as node numbers, which are turned into names here. Vertices refer
      // to joints by their place in this list, so the comparison checks the order as well as the
      // names.
      for (const int j : model->skins[0].joints)
        joints.push_back(model->nodes[static_cast<size_t>(j)].name);
      EXPECT_EQ(joints, (std::vector<std::string>{"Body", "Head", "ArmL", "ArmR", "LegL", "LegR"}))
          << file;
      const engine::ModelNode* figure = model->FindNode("Figure");
      ASSERT_NE(figure, nullptr) << file;
      EXPECT_EQ(figure->skin, 0) << file;
      // A track's characters, most of them far down it, have a coarse version on the same skin.
      if (std::string(kind) == "character_") {
        // A node's coarse version is the number of another node, and a negative number means it
        // has none. The assertion must come before the number is used as an index.
        ASSERT_GE(figure->coarse, 0) << file;
        const engine::ModelNode& coarse = model->nodes[static_cast<size_t>(figure->coarse)];
        // With the same skin, the coarse mesh follows the joints that pose the fine one.
        EXPECT_EQ(coarse.skin, 0) << file;
        // Three indices make a triangle, summed over the primitives of the node's mesh.
        const auto triangles = [&](const engine::ModelNode& n) {
          size_t count = 0;
          for (const auto& p : model->meshes[static_cast<size_t>(n.mesh)].primitives)
            count += p.indices.size() / 3;
          return count;
        };
        // The coarse mesh must have fewer than two thirds of the fine one's triangles, written as
        // products so that no division rounds. For a figure of 300 triangles, 199 pass (597 < 600)
        // and 200 do not.
        EXPECT_LT(3 * triangles(coarse), 2 * triangles(*figure)) << file;
      }
      // The clips are looked up by the names the Animator itself gives its states, so renaming a
      // state or a clip on one side alone fails here.
      for (const auto state : {engine::Animator::State::Idle, engine::Animator::State::Walk,
                               engine::Animator::State::Win, engine::Animator::State::Lose})
        EXPECT_NE(model->FindClip(engine::Animator::StateName(state)), nullptr)
            << file << " " << engine::Animator::StateName(state);
    }
}

TEST(ShippedArtTest, CoinsAndShadowsAreCheapWhereALevelHoldsDozens) {
  const std::filesystem::path models = std::filesystem::path(RUNNER_CONTENT_DIR) / "models";
  std::string why;
  const auto load = [&](const char* file) {
    // EXPECT rather than ASSERT, because GoogleTest's ASSERT returns without a value and this
    // lambda returns the model. The callers assert on the result before they use it.
    auto model = engine::DecodeModel(FileBytes(models / file), std::string("models/") + file,
                                     engine::ModelFileReader(), why);
    EXPECT_TRUE(model) << why;
    return model;
  };
  const auto triangles = [](const engine::Model& m, const engine::ModelNode& n) {
    size_t count = 0;
    for (const auto& p : m.meshes[static_cast<size_t>(n.mesh)].primitives)
      count += p.indices.size() / 3;
    return count;
  };
  const auto coin = load("coin.glb");
  ASSERT_TRUE(coin);
  const engine::ModelNode* fine = coin->FindNode("Coin");
  ASSERT_NE(fine, nullptr);
  ASSERT_GE(fine->coarse, 0) << "a far coin draws as many triangles as a near one";
  const engine::ModelNode& far = coin->nodes[static_cast<size_t>(fine->coarse)];
  // The same limit as for the characters: fewer than two thirds of the fine triangles.
  EXPECT_LT(3 * triangles(*coin, far), 2 * triangles(*coin, *fine));
  // Both stand where the Spinner holds the coin.
  EXPECT_EQ(far.world, fine->world);

  // A shadow is one face up, drawn where the top of the flattened cylinder it replaced was.
  const auto shadow = load("shadow.glb");
  ASSERT_TRUE(shadow);
  const engine::ModelNode* disc = shadow->FindNode("Shadow");
  ASSERT_NE(disc, nullptr);
  // A flat polygon of n corners needs n - 2 triangles, so 12 of them are enough for an outline of
  // 14 corners.
  EXPECT_LE(triangles(*shadow, *disc), 12u);
  for (const auto& p : shadow->meshes[static_cast<size_t>(disc->mesh)].primitives)
    for (const engine::ModelVertex& v : p.vertices) {
      // The disc lies flat at height 1 with its normals pointing up. The distance below is taken
      // in x and z alone: a radius of 0.5, with a small allowance for rounding.
      EXPECT_FLOAT_EQ(v.position.y, 1.0f);
      EXPECT_FLOAT_EQ(v.normal.y, 1.0f);
      EXPECT_LE(glm::length(glm::vec2(v.position.x, v.position.z)), 0.5f + 1e-5f);
    }
}

// One damaged input and the start of the single fault line it must give.
struct BrokenCase {
  // Also becomes the test's name, with other characters than letters and digits turned into
  // underscores, so two cases must still differ after that.
  const char* what;
  // An empty string writes no file, for the cases where the path itself is at fault.
  const char* file;  // written into the content folder
  std::vector<uint8_t> bytes;
  // A piece of JSON that ends in the field's quoted key, without braces or value. The test adds
  // the path and closes the object, and takes the field's name from the end of this text.
  const char* field;  // the component naming it: {"type": ..., field: file}
  // Compared as a beginning, so a case may stop where the decoder's own words would follow.
  std::string fault;  // after "scenes/a.json:/objects/0/components/0/<field>: "
};

// GoogleTest finds this by the type of its argument and prints the case's description; without it,
// a failure would show the struct as raw bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) {
  *os << c.what;
}

// A good model with one change to its document.
std::vector<uint8_t> QuadGlbWith(const std::function<void(GltfBuilder&)>& change) {
  GltfBuilder b = testing_support::QuadModel();
  // The document is changed before it is packed, so the fault lies in what the document says and
  // not in the container around it.
  change(b);
  return b.Glb();
}

// The number of bytes kept must not exceed the size: resize would then add zeros instead of
// cutting.
std::vector<uint8_t> Truncated(std::vector<uint8_t> bytes, size_t keep) {
  bytes.resize(keep);
  return bytes;
}

// An input the art loaders' fuzzer found, without the byte that picked its loader.
std::vector<uint8_t> FuzzSeed(const char* name) {
  std::vector<uint8_t> bytes = FileBytes(std::filesystem::path(RUNNER_ASSET_SEEDS) / name);
  // Erasing from an empty vector is undefined, and a seed that could not be read arrives here
  // empty.
  if (!bytes.empty()) bytes.erase(bytes.begin());
  return bytes;
}

std::vector<uint8_t> Damaged(std::vector<uint8_t> bytes) {
  // Flips bits in eight bytes from the three-quarter point on, and leaves the length as it was:
  // 4000 bytes change at 3000 to 3007. The input needs at least 32 bytes for the eight to fit. An
  // Ogg page carries a checksum, so a page changed like this no longer matches its own.
  for (size_t i = bytes.size() * 3 / 4; i < bytes.size() * 3 / 4 + 8; ++i) bytes[i] ^= 0x5a;
  return bytes;
}

// GoogleTest calls this while it sets up the parameterized tests, before a fixture exists, so the
// cases can use free functions and shipped files but not the temporary folder.
std::vector<BrokenCase> BrokenCases() {
  // One Vorbis page of audio after its three header pages.
  const auto ogg = FileBytes(std::filesystem::path(RUNNER_CONTENT_DIR) / "sounds/coin.ogg");
  // This and the next two are valid files; the cases below cut them short.
  const auto quad = testing_support::QuadModel().Glb();
  const auto png = testing_support::Png(2, 2, std::vector<uint8_t>(16, 200));
  // 100 samples of two bytes make a data chunk of 200 bytes, so a file cut to 100 bytes in total
  // has to end inside that chunk.
  const auto wav = testing_support::Wav(std::vector<int16_t>(100, 1000), 8000, 1);
  // These three differ in the component and field that refer to the file, which decides the loader
  // and the field named in the fault.
  const char* mesh = R"("type": "MeshRenderer", "model")";
  const char* image = R"("type": "Image", "image")";
  const char* sound = R"("type": "M_Test_Sound", "clip")";
  // The sizes are picked to break one rule each. An accessor of 40 elements at 12 bytes needs 480
  // bytes where its view has 48, a side of 4097 pixels is one over the limit, and 8000 x 61
  // samples at 8000 a second last one second too long.
  return {
      {"a missing model", "", {}, mesh, "no file \"models/m.glb\" in the content folder"},
      {"a model path leaving the folder",
       "",
       {},
       mesh,
       "the path \"../m.glb\" leaves the content folder"},
      {"a model with bad magic", "models/m.glb", Bytes("glTX....garbage"), mesh,
       "models/m.glb: not a binary glTF file (bad magic)"},
      {"a truncated model", "models/m.glb", Truncated(quad, quad.size() / 2), mesh,
       "models/m.glb: "},
      {"a buffer view out of range of its buffer", "models/m.glb",
       QuadGlbWith([](GltfBuilder& b) { b.doc["bufferViews"][0]["byteLength"] = 4096; }), mesh,
       "models/m.glb: buffer view 0 is out of range of buffer 0 (140 bytes)"},
      {"an accessor past its buffer view", "models/m.glb",
       QuadGlbWith([](GltfBuilder& b) { b.doc["accessors"][1]["count"] = 40; }), mesh,
       "models/m.glb: accessor 1 reaches past its buffer view (480 of 48 bytes)"},
      {"an index past the vertices", "models/m.glb", QuadGlbWith([](GltfBuilder& b) {
         // The three vertex accessors shrink together, so their lengths still agree and the fault
         // is first met in the indices: vertices 0 and 1 are left, and an index names 2.
         for (int a : {0, 1, 2}) b.doc["accessors"][a]["count"] = 2;
       }),
       mesh, "models/m.glb: accessor 3 names vertex 2 of 2"},
      {"a vertex weighted to a joint its skin lacks", "models/m.glb",
       [] {
         GltfBuilder b = testing_support::BendingStrip();
         // One joint is left, with number 0, while vertices still name joint 1.
         b.doc["skins"][0]["joints"] = {1};
         // The matrices were made for the longer joint list, so they go too; the vertices' joint
         // number is then what remains wrong.
         b.doc["skins"][0].erase("inverseBindMatrices");
         return b.Glb();
       }(),
       mesh, "models/m.glb: mesh \"Strip\" names joint 1 of skin \"Bones\", which has 1"},
      {"a coarse version naming no node", "models/m.glb", QuadGlbWith([](GltfBuilder& b) {
         // The screen share of 0.1 is valid, so the unknown name is the fault reported.
         b.doc["nodes"][0]["extras"] = {{"coarse", "Gone"}, {"coarseBelow", 0.1}};
       }),
       mesh,
       "models/m.glb: node \"Quad\" names no coarse node of a mesh and the same skin as its own"},
      {"a coarse version for no part of the screen", "models/m.glb",
       QuadGlbWith([](GltfBuilder& b) {
         // A real node with the same mesh, so that the name can be found and the share of 2,
         // outside 0 to 1, is what fails.
         b.doc["nodes"].push_back({{"name", "Far"}, {"mesh", 0}});
         b.doc["nodes"][0]["extras"] = {{"coarse", "Far"}, {"coarseBelow", 2}};
       }),
       mesh, "models/m.glb: node \"Quad\" has no coarseBelow from 0 to 1"},
      {"a texture too large", "models/m.glb",
       testing_support::QuadModel({1, 1, 1, 1},
                                  testing_support::Png(4097, 1, std::vector<uint8_t>(4097 * 4)))
           .Glb(),
       mesh, "models/m.glb: image 0: the image is 4097x1 pixels, more than 4096 on a side"},
      {"a .gltf whose buffer file is missing", "models/m.gltf",
       Bytes(R"({"asset": {"version": "2.0"}, "buffers": [{"uri": "gone.bin", "byteLength": 4}]})"),
       mesh, "models/m.gltf: no file \"models/gone.bin\" in the content folder"},
      {"a .gltf whose buffer leaves the folder", "models/m.gltf",
       Bytes(
           R"({"asset": {"version": "2.0"}, "buffers": [{"uri": "../../x.bin", "byteLength": 4}]})"),
       mesh, "models/m.gltf: the path \"models/../../x.bin\" leaves the content folder"},
      {"a picture with bad magic", "images/i.png", Bytes("GIF89a......"), image,
       "images/i.png: not a PNG or JPEG image (bad magic)"},
      {"a truncated picture", "images/i.png", Truncated(png, 40), image,
       "images/i.png: unreadable image: "},
      {"a picture too large", "images/i.png",
       testing_support::Png(1, 5000, std::vector<uint8_t>(5000 * 4)), image,
       "images/i.png: the image is 1x5000 pixels, more than 4096 on a side"},
      {"a sound with bad magic", "sounds/s.ogg", Bytes("ID3 not a sound"), sound,
       "sounds/s.ogg: not a WAV or OGG Vorbis file (bad magic)"},
      {"an unreadable OGG", "sounds/s.ogg", Bytes("OggS\0\2 broken beyond repair"), sound,
       "sounds/s.ogg: no complete Vorbis headers (not Vorbis, cut short or corrupt)"},
      {"a truncated OGG", "sounds/s.ogg", Truncated(ogg, 200), sound,
       "sounds/s.ogg: no complete Vorbis headers (not Vorbis, cut short or corrupt)"},
      {"an OGG whose headers the fuzzer broke", "sounds/s.ogg", FuzzSeed("ogg-corrupt-headers"),
       sound, "sounds/s.ogg: no complete Vorbis headers (not Vorbis, cut short or corrupt)"},
      {"an OGG cut inside its audio", "sounds/s.ogg", Truncated(ogg, ogg.size() - 100), sound,
       "sounds/s.ogg: an OGG Vorbis stream without samples (its audio pages missing or damaged)"},
      {"an OGG with a damaged audio page", "sounds/s.ogg", Damaged(ogg), sound,
       "sounds/s.ogg: an OGG Vorbis stream without samples (its audio pages missing or damaged)"},
      {"a WAV chunk past the end", "sounds/s.wav", Truncated(wav, 100), sound,
       "sounds/s.wav: the WAV chunk \"data\" runs past the end of the file"},
      {"a WAV too long", "sounds/s.wav",
       testing_support::Wav(std::vector<int16_t>(8000 * 61), 8000, 1), sound,
       "sounds/s.wav: longer than 60 s"},
  };
}

// Gives the broken sounds a component whose field names a sound file, as the engine's MeshRenderer
// and Image do for models and pictures.
class M_Test_Sound : public engine::Component {
 public:
  const engine::AudioClip* clip = nullptr;
};

class BrokenFileTest : public AssetFilesTest, public ::testing::WithParamInterface<BrokenCase> {
 protected:
  BrokenFileTest() {
    // The field's name here must match the key in the sound cases' JSON. The registration is
    // repeated for each case and replaces the one before.
    engine::Registry::Global().Add<M_Test_Sound>("M_Test_Sound").Field("clip", &M_Test_Sound::clip);
  }
};

TEST_P(BrokenFileTest, GivesItsOneLine) {
  const BrokenCase& c = GetParam();
  // A case with a file names that file. One without a file names a path out of the folder if its
  // fault speaks of "../", and otherwise a model that was never written. The .gltf whose buffer
  // leaves the folder has "../" in its fault too, but takes the first branch.
  std::string path = *c.file                                    ? c.file
                     : c.fault.find("../") != std::string::npos ? "../m.glb"
                                                                : "models/m.glb";
  if (*c.file) WriteBytes(c.file, c.bytes);
  // Closes the JSON piece, for example {"type": "Image", "image": "images/i.png"}.
  Scene(std::string("{") + c.field + ": \"" + path + "\"}");
  const std::vector<std::string> faults = CheckAll();
  // The last space stands before the quoted key, so two characters on is the key without its
  // opening quote: from "type": "Image", "image" this leaves image and a closing quote, which is
  // dropped when the prefix is put together.
  const std::string field = std::string(c.field).substr(std::string(c.field).rfind(' ') + 2);
  // One broken file must give one fault, with no further faults following from it. The assertion
  // also guards the use of faults[0] below.
  ASSERT_EQ(faults.size(), 1u) << testing::PrintToString(faults);
  const std::string prefix =
      "scenes/a.json:/objects/0/components/0/" + field.substr(0, field.size() - 1) + ": ";
  EXPECT_TRUE(faults[0].starts_with(prefix + c.fault)) << faults[0];
  // A decoder's own message may follow the expected beginning, and it too must stay on the one
  // line.
  EXPECT_EQ(faults[0].find('\n'), std::string::npos) << faults[0];
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenFileTest, ::testing::ValuesIn(BrokenCases()),
                         [](const ::testing::TestParamInfo<BrokenCase>& info) {
                           // GoogleTest accepts letters, digits and underscores in these names, so
                           // "a missing model" becomes a_missing_model. The cast is needed because
                           // isalnum is undefined for negative char values.
                           std::string name;
                           for (const char* c = info.param.what; *c; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

}  // namespace
