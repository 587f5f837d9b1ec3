/*
 * Composes runner levels from weighted patterns and keeps those a bot can finish. GenerateLevels
 * asks ComposeLevel for a document, has the content library check it, lets FinishedByBot play it
 * in a child process, and only then saves the file. When the check, the bot or the save turns a
 * level down, the next attempt number changes the random sequence and another variation is tried.
 * The level's position in the series sets its difficulty by interpolating the ranges read from
 * patterns.json. Failure reasons travel back through the why string.
 */
#include "app/level_generator.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <map>

#include "app/autoplay.h"
#include "app/editor/editor_content.h"
#include "platform/audio/audio_device.h"
#include "platform/host/host.h"

namespace app {

namespace {

using editor::Json;

// splitmix64: the same numbers from the same seed on every machine and library.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  // The top 53 bits fill a double's precision exactly, so the result is at least 0 and always
  // below 1.
  double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
  // n must not be 0, as the modulo would then divide by zero.
  size_t Below(size_t n) { return static_cast<size_t>(Next() % n); }

 private:
  uint64_t state_;
};

struct Item {
  std::string kind;  // match, wrong, maybe, or a key of "templates" (coin, hazard)
  int lane = 0;      // -1, 0, 1: left, middle, right
  double z = 0;
  Json scale;  // the placed object's "scale" when given (a barrier's width)
};

struct Pattern {
  std::string name;
  double weight = 1;
  bool hazard = false;  // weighed by the curve's hazard density
  double length = 0;
  std::vector<Item> items;
};

// The parsed patterns.json. Each curve entry holds the value for the first level and the value for
// the last; start is the z of the first pattern, and finishGap is the stretch kept free before the
// finish.
struct Patterns {
  std::vector<std::string> characters;
  std::map<std::string, std::string> templates;
  double start = 10, finishGap = 10;
  std::map<std::string, std::pair<double, double>> curve;
  std::vector<Pattern> patterns;
};

// Required keys are read with at(), which throws when they are missing, and one catch turns this
// or a wrong type into why plus an empty result. Optional keys fall back to the defaults given to
// value().
std::optional<Patterns> LoadPatterns(const std::filesystem::path& contentRoot, std::string& why) {
  const std::filesystem::path file = contentRoot / "editor/patterns.json";
  const auto json = editor::ReadJsonFile(file, why);
  if (!json) return std::nullopt;
  try {
    const Json& j = *json;
    Patterns p;
    p.characters = j.at("characters").get<std::vector<std::string>>();
    for (const auto& [key, value] : j.at("templates").items())
      p.templates[key] = value.get<std::string>();
    p.start = j.at("start").get<double>();
    p.finishGap = j.at("finishGap").get<double>();
    // All four ranges are demanded here, so ComposeLevel can look them up with at() without a
    // missing key.
    for (const char* key : {"finish", "gap", "wrong", "hazards"}) {
      const Json& range = j.at("curve").at(key);
      p.curve[key] = {range.at(0).get<double>(), range.at(1).get<double>()};
    }
    for (const Json& e : j.at("patterns")) {
      Pattern pattern{e.at("name").get<std::string>(),
                      e.value("weight", 1.0),
                      e.value("hazard", false),
                      e.value("length", 0.0),
                      {}};
      for (const Json& i : e.at("items"))
        pattern.items.push_back({i.at("kind").get<std::string>(), i.at("lane").get<int>(),
                                 i.value("z", 0.0), i.value("scale", Json())});
      // Items of one row (one z) are told apart by the runner's stage as the row is reached.
      std::stable_sort(pattern.items.begin(), pattern.items.end(),
                       [](const Item& a, const Item& b) { return a.z < b.z; });
      p.patterns.push_back(std::move(pattern));
    }
    // A wrong character is drawn from the kinds other than the current one, so with a single kind
    // there would be nothing to draw from and Below would get 0.
    if (p.characters.size() < 2) throw std::invalid_argument("characters: two kinds at least");
    return p;
  } catch (const std::exception& e) {
    why = file.string() + ": " + e.what();
    return std::nullopt;
  }
}

// A pattern with even one kind that is neither a character word nor a listed template is left out
// whole. This is what lets ComposeLevel call templates.at(item.kind) without a throw.
bool Usable(const Pattern& pattern, const Patterns& p) {
  return std::all_of(pattern.items.begin(), pattern.items.end(), [&](const Item& i) {
    return i.kind == "match" || i.kind == "wrong" || i.kind == "maybe" ||
           p.templates.contains(i.kind);
  });
}

// A file outside the content root still needs a name the library can know it by, so it gets one
// under scenes/.
std::string RelativeName(const std::filesystem::path& contentRoot,
                         const std::filesystem::path& file) {
  return editor::ContentRelativePath(contentRoot, file)
      .value_or("scenes/" + file.filename().string());
}

}  // namespace

// The same content, index, count, seed and attempt give the same level, because every choice comes
// from one Random seeded with these numbers.
std::optional<editor::LevelDocument> ComposeLevel(const std::filesystem::path& contentRoot,
                                                  int index, int count, unsigned seed, int attempt,
                                                  std::string& why) {
  const auto patterns = LoadPatterns(contentRoot, why);
  if (!patterns) return std::nullopt;
  const auto content = editor::LoadEditorContent(contentRoot, why);
  if (!content) return std::nullopt;
  auto level = editor::NewLevel(*content, contentRoot, why);
  if (!level) return std::nullopt;
  const std::vector<double>& lanes = content->snapping.laneX;
  if (lanes.size() != 3) {
    why = "the generator needs three lanes, editor.json has " + std::to_string(lanes.size());
    return std::nullopt;
  }

  // Runs from 0 for the first level to 1 for the last. With a count of 5, index 2 gives 0.5, so a
  // gap range of 12 to 6 yields 9. A single level takes the start of each range and avoids
  // dividing by zero.
  const double t = count > 1 ? static_cast<double>(index) / (count - 1) : 0.0;
  const auto on = [&](const char* key) {
    const auto [a, b] = patterns->curve.at(key);
    return a + (b - a) * t;
  };
  const double finish = std::round(on("finish"));
  const double gap = on("gap"), wrong = on("wrong"), hazards = on("hazards");
  // The finish, and the track, ground and rails long enough to reach past it, before anything
  // is placed: what stands beyond the base level's finish moves with it.
  why = level->StretchTo(finish, content->track);
  if (!why.empty()) return std::nullopt;

  // These pointers refer into patterns, which stays unchanged until the function returns. usable
  // and weights are filled together and share indices.
  std::vector<const Pattern*> usable;
  std::vector<double> weights;
  for (const Pattern& pattern : patterns->patterns) {
    // The curve's hazard value scales only hazard patterns; at 0 it removes them from the draw.
    const double w = pattern.weight * (pattern.hazard ? hazards : 1.0);
    if (w > 0 && Usable(pattern, *patterns)) {
      usable.push_back(&pattern);
      weights.push_back(w);
    }
  }
  if (usable.empty()) {
    why = "no pattern can be placed with the templates patterns.json names";
    return std::nullopt;
  }
  double total = 0;
  for (double w : weights) total += w;

  Random random(static_cast<uint64_t>(seed) * 1000003u + static_cast<uint64_t>(index) * 7919u +
                static_cast<uint64_t>(attempt));
  level->Snap() = {.grid = 0, .lanes = false, .laneX = lanes};
  const size_t kinds = patterns->characters.size();
  size_t stage = 0;
  double z = patterns->start;
  for (;;) {
    // Weighted draw: with weights 1 and 3 and a pick of 2.5, the first weight is subtracted,
    // leaving 1.5, and the second pattern is chosen. The bound on chosen makes the last pattern
    // take whatever rounding leaves over.
    double pick = random.Unit() * total;
    size_t chosen = 0;
    while (chosen + 1 < usable.size() && pick >= weights[chosen]) pick -= weights[chosen++];
    const Pattern& pattern = *usable[chosen];
    // The first drawn pattern that does not fit ends the level; no shorter one is tried. With the
    // finish at 200 and a finishGap of 10, a length of 15 at z 176 would reach 191, past 190, and
    // stops the loop.
    if (z + pattern.length > finish - patterns->finishGap) break;
    // One sign for the whole pattern swaps left and right together, keeping its shape; the middle
    // lane stays put.
    const int mirror = random.Below(2) ? -1 : 1;
    for (size_t i = 0; i < pattern.items.size();) {
      // One row: its matching characters are of the stage the runner has when it gets there.
      size_t end = i;
      // The stage moves on only after the whole row is placed, so two matching characters side by
      // side are of the same kind and advance it once.
      bool matched = false;
      while (end < pattern.items.size() && pattern.items[end].z == pattern.items[i].z) ++end;
      for (; i < end; ++i) {
        const Item& item = pattern.items[i];
        std::string templatePath;
        std::string base = "Character";
        // The short circuit draws a random number only for "maybe" items, so changing an item's
        // kind shifts every later choice in the level.
        const bool isWrong =
            item.kind == "wrong" || (item.kind == "maybe" && random.Unit() < wrong);
        if (item.kind == "match" || item.kind == "maybe") {
          templatePath =
              patterns->characters[isWrong ? (stage + 1 + random.Below(kinds - 1)) % kinds : stage];
          matched = matched || !isWrong;
        } else if (item.kind == "wrong") {
          // Adding 1 to kinds - 1 steps round the ring never lands on the current stage. With 3
          // kinds and stage 2, the sums are 3 or 4, giving kinds 0 or 1.
          templatePath = patterns->characters[(stage + 1 + random.Below(kinds - 1)) % kinds];
        } else {
          templatePath = patterns->templates.at(item.kind);
          base.clear();
        }
        // The clamp keeps lane + 1 within 0 to 2 whatever the JSON says, matching the three lanes
        // checked above.
        const int lane = std::clamp(item.lane * mirror, -1, 1);
        const size_t placed = level->Place(
            templatePath, {lanes[static_cast<size_t>(lane + 1)], 0, z + item.z}, 0, base);
        if (!item.scale.is_null()) {
          Json o = level->ObjectAt(placed);
          o["scale"] = item.scale;
          level->Replace(placed, o);
        }
      }
      // The last kind is kept once reached, so later matches in the level are all of that kind.
      if (matched) stage = std::min(stage + 1, kinds - 1);
    }
    // Rounds the next start to half units: 17.3 becomes 17.5.
    z = std::round((z + pattern.length + gap) * 2) / 2;
  }

  return editor::LevelDocument::FromText(level->Text());
}

// Plays the document in a forked child, so a crash there cannot take the generator down, and the
// child's exit code carries the verdict: 0 finished, 3 out of time, 4 not loadable. The parent
// waits for it and removes the save folder afterwards.
bool FinishedByBot(const std::filesystem::path& contentRoot, const std::string& relativePath,
                   const Json& document, double seconds, std::string& why) {
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  std::string dirTemplate = (base / "runner-generate-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so dirTemplate holds the real folder name from
  // here on.
  if (!::mkdtemp(dirTemplate.data())) {
    why = "cannot make a save folder for the bot";
    return false;
  }
  const std::filesystem::path saveDir = dirTemplate;
  // Text still buffered at the fork would be copied into the child and could be printed twice.
  std::cout.flush();
  std::cerr.flush();
  const pid_t child = ::fork();
  if (child < 0) {
    std::filesystem::remove_all(saveDir);
    why = "cannot start the bot's game";
    return false;
  }
  if (child == 0) {
    // The level is the first of the build list, which a fresh save plays first.
    engine::ContentLibrary library(contentRoot);
    // The document is handed over in memory because its file is not written until the bot has
    // finished.
    library.ProvideScene(relativePath, document);
    std::vector<engine::SceneEntry> list = library.LoadBuildList();
    auto entry = library.LoadSceneEntry(relativePath);
    // The child leaves through _exit, which skips the exit handlers and static destructors it
    // inherited from the parent.
    if (!entry || list.size() < 2) ::_exit(4);
    list[1] = std::move(*entry);
    engine::Host host({.saveDir = saveDir});
    host.world().Service<engine::Resources>().Library(&library);
    host.world().Service<engine::AudioDevice>().Open(engine::AudioOutput::Null);
    host.Start(std::move(list));
    AutoplayBot bot(host);
    const long frames = host.FramesFor(seconds);
    for (long i = 0; i < frames; ++i) {
      bot.Step();
      host.Frame();
      // The save folder is new for each run, so LevelNumber starts from the default 1, and
      // reaching 2 means this level was completed.
      if (host.prefs().GetInt("LevelNumber", 1) >= 2) ::_exit(0);
    }
    ::_exit(3);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  std::filesystem::remove_all(saveDir);
  // A child killed by a signal has no exit code; -1 sends it to the "ended abnormally" message.
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (code == 0) return true;
  why = code == 3   ? "the bot did not reach the finish in " + std::to_string(seconds) + " s"
        : code == 4 ? "the level cannot be loaded as the game's first level"
                    : "the bot's game ended abnormally";
  return false;
}

// Returns 0 when every level was made and, where needed, registered, otherwise 2. A level that
// runs out of variations does not stop the ones after it.
int GenerateLevels(const std::filesystem::path& contentRoot, const GeneratorOptions& options) {
  std::error_code error;
  std::filesystem::create_directories(options.outDir, error);
  engine::ContentLibrary library(contentRoot);
  int failed = 0;
  for (int i = 0; i < options.count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "generated_%02d.json", i + 1);
    const std::filesystem::path file = options.outDir / name;
    const std::string relative = RelativeName(contentRoot, file);
    std::string why;
    bool written = false;
    constexpr int kAttempts = 3;
    for (int attempt = 0; attempt < kAttempts && !written; ++attempt) {
      auto level = ComposeLevel(contentRoot, i, options.count, options.seed, attempt, why);
      if (!level) {
        std::cerr << "runner: " << why << "\n";
        // A composing failure ends the whole run instead of trying another variation; levels saved
        // earlier stay on disk.
        return 2;
      }
      // The check runs before the bot, so a faulty scene does not cost a whole played game.
      const std::vector<std::string> faults = library.CheckScene(relative, level->Document());
      if (!faults.empty()) {
        why = faults.front();
        continue;
      }
      if (!FinishedByBot(contentRoot, relative, level->Document(), options.botSeconds, why))
        continue;
      const editor::SaveResult saved = level->Save(file, library, relative);
      if (!saved.written) {
        why = saved.writeError;
        continue;
      }
      written = true;
      std::cout << file.string() << ": " << level->ObjectCount() << " objects, finished by the bot"
                << (attempt > 0 ? " (variation " + std::to_string(attempt) + ")" : "") << "\n";
    }
    if (!written) {
      std::cerr << "runner: " << relative << " not made after " << kAttempts
                << " variations: " << why << "\n";
      ++failed;
      continue;
    }
    // Only a file inside the content root is registered. A failure here counts against the run
    // although the level file itself is already written.
    if (editor::ContentRelativePath(contentRoot, file))
      if (std::string fault = editor::RegisterLevel(contentRoot, relative); !fault.empty()) {
        std::cerr << "runner: " << fault << "\n";
        ++failed;
      }
  }
  return failed ? 2 : 0;
}

}  // namespace app
