/*
 * Holds a level as JSON and carries out the editor's operations on it, so keys the editor does not
 * know survive a load and a save. Operations work on a selection of object indices, which Select
 * keeps in range, sorted and unique. An operation first checks that it has something to do, then
 * calls Edit to store the objects and selection for undo, and only then changes anything; undo and
 * redo swap whole states between two stacks. Field changes and saves also go through the content
 * library's checks. The free functions at the end place a file within the content folder and list
 * a level in the build.
 */
#include "app/editor/level_document.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

namespace editor {

namespace {

// Values the editor computes are kept to a millionth, so a snapped 0.1 * 3 is written 0.3.
double Clean(double v) {
  const double r = std::round(v * 1e6) / 1e6;
  // -0.0 compares equal to 0, so this also turns a negative zero into a plain 0.0.
  return r == 0 ? 0.0 : r;
}

// Degrees in (-180, 180].
double Wrap(double degrees) {
  // fmod keeps the sign and leaves less than a full turn, so one correction is enough: 270 becomes
  // -90, and -180 becomes 180.
  double d = std::fmod(degrees, 360.0);
  if (d <= -180) d += 360;
  if (d > 180) d -= 360;
  return Clean(d);
}

// A computed value in place of `old`: whole numbers the file wrote as integers stay integers.
Json Like(const Json& old, double v) {
  const double clean = Clean(v);
  // An old 20 replaced by 25 is written 25, an old 20.0 gives 25.0, and 25.5 is a fraction either
  // way. The bound keeps the cast to long in range.
  return old.is_number_integer() && clean == std::round(clean) && std::abs(clean) < 1e15
             ? Json(static_cast<long>(clean))
             : Json(clean);
}

// Sets the z of an [x, y, z] in place.
void SetZ(Json& xyz, double z) {
  if (xyz.is_array() && xyz.size() == 3) xyz[2] = Like(xyz[2], z);
}

// No infinity nor NaN anywhere in it: a JSON file cannot hold them (a typed "inf").
bool Finite(const Json& j) {
  if (j.is_number_float()) return std::isfinite(j.get<double>());
  if (j.is_structured())
    return std::all_of(j.begin(), j.end(), [](const Json& e) { return Finite(e); });
  return true;
}

// Anything missing or not a number reads as 0, so callers can ask for a coordinate of a malformed
// position.
double Number(const Json& j, size_t i) {
  return j.is_array() && j.size() > i && j[i].is_number() ? j[i].get<double>() : 0.0;
}

// "Character 12" -> "Character"; "Characters/Character_3" -> "Character".
std::string StripNumber(std::string name) {
  while (!name.empty() && std::isdigit(static_cast<unsigned char>(name.back()))) name.pop_back();
  while (!name.empty() && (name.back() == ' ' || name.back() == '_')) name.pop_back();
  return name;
}

bool IsScene(const Json& doc) {
  return doc.is_object() && doc.contains("objects") && doc["objects"].is_array();
}

}  // namespace

// saved_ is the document as last loaded or written; Save replaces it only after a successful
// write.
LevelDocument::LevelDocument(Json doc, FileStyle style)
    : doc_(std::move(doc)), saved_(doc_), style_(style) {}

LevelDocument LevelDocument::FromText(const std::string& text) {
  // Throws on text that is not JSON, as the next line does for JSON that is no scene; Load reports
  // both through `why` instead.
  Json doc = Json::parse(text);
  if (!IsScene(doc)) throw std::invalid_argument("found no scene, expected {\"objects\": [...]}");
  return LevelDocument(std::move(doc), DetectStyle(text));
}

std::optional<LevelDocument> LevelDocument::Load(const std::filesystem::path& file,
                                                 std::string& why) {
  FileStyle style;
  auto doc = ReadJsonFile(file, why, &style);
  if (!doc) return std::nullopt;
  if (!IsScene(*doc)) {
    why = file.string() + ": found no scene, expected {\"objects\": [...]}";
    return std::nullopt;
  }
  return LevelDocument(std::move(*doc), style);
}

std::string LevelDocument::TemplateOf(size_t index) const {
  const Json& o = ObjectAt(index);
  return o.contains("template") && o["template"].is_string() ? o["template"].get<std::string>()
                                                             : std::string();
}

std::string LevelDocument::NameOf(size_t index) const {
  const Json& o = ObjectAt(index);
  if (o.contains("name") && o["name"].is_string()) return o["name"].get<std::string>();
  const std::string t = TemplateOf(index);
  // An unnamed instance goes by the last part of its template path. Without a slash rfind gives
  // npos, and npos + 1 wraps to 0, which keeps the whole path.
  return t.substr(t.rfind('/') + 1);
}

// Names need not be unique; the object earliest in the file wins.
std::optional<size_t> LevelDocument::Find(const std::string& name) const {
  for (size_t i = 0; i < ObjectCount(); ++i)
    if (NameOf(i) == name) return i;
  return std::nullopt;
}

Point LevelDocument::PositionOf(size_t index) const {
  const Json& o = ObjectAt(index);
  if (!o.contains("position")) return {};
  const Json& p = o["position"];
  return {Number(p, 0), Number(p, 1), Number(p, 2)};
}

double LevelDocument::YawOf(size_t index) const {
  const Json& o = ObjectAt(index);
  return o.contains("rotation") ? Number(o["rotation"], 1) : 0.0;
}

// The order matters to the other operations: Delete walks the selection from the back, and moves
// and turns take the front, the lowest index rather than the first one clicked, as their
// reference.
void LevelDocument::Select(std::vector<size_t> indices) {
  std::erase_if(indices, [&](size_t i) { return i >= ObjectCount(); });
  std::sort(indices.begin(), indices.end());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  selection_ = std::move(indices);
}

void LevelDocument::Toggle(size_t index) {
  std::vector<size_t> s = selection_;
  if (auto it = std::find(s.begin(), s.end(), index); it != s.end())
    s.erase(it);
  else
    s.push_back(index);
  Select(std::move(s));
}

void LevelDocument::SelectBox(double x0, double z0, double x1, double z1, bool add) {
  std::vector<size_t> s = add ? selection_ : std::vector<size_t>{};
  // The corners may come in any order, and objects exactly on an edge are inside.
  const auto [minX, maxX] = std::minmax(x0, x1);
  const auto [minZ, maxZ] = std::minmax(z0, z1);
  for (size_t i = 0; i < ObjectCount(); ++i) {
    if (!Pickable(i)) continue;
    const Point p = PositionOf(i);
    if (p.x >= minX && p.x <= maxX && p.z >= minZ && p.z <= maxZ) s.push_back(i);
  }
  Select(std::move(s));
}

bool LevelDocument::Pickable(size_t index) const {
  return ObjectAt(index).contains("position") &&
         std::find(fixed_.begin(), fixed_.end(), NameOf(index)) == fixed_.end();
}

// With lanes on, x goes to the nearest lane and the grid applies to z alone. For lanes -2, 0, 2 an
// x of 1.2 becomes 2, while 1 is equally near to 0 and 2 and keeps the earlier lane, 0. The height
// is never snapped.
Point LevelDocument::Snapped(Point p) const {
  const double grid = snapping_.grid;
  if (snapping_.lanes && !snapping_.laneX.empty()) {
    double best = snapping_.laneX.front();
    for (double lane : snapping_.laneX)
      if (std::abs(lane - p.x) < std::abs(best - p.x)) best = lane;
    p.x = best;
  } else if (grid > 0) {
    p.x = std::round(p.x / grid) * grid;
  }
  if (grid > 0) p.z = std::round(p.z / grid) * grid;
  return {Clean(p.x), p.y, Clean(p.z)};
}

double LevelDocument::SnappedYaw(double degrees) const {
  const double step = snapping_.angle;
  // With a step of 15, 52 degrees is 3.47 steps, rounds to 3 and gives 45.
  return Wrap(step > 0 ? std::round(degrees / step) * step : degrees);
}

// Call this before changing the objects, since it stores them as they are now. A new edit also
// drops the redo states, which no longer follow from the current one. Only the objects and the
// selection are stored, not the document's other keys.
void LevelDocument::Edit() {
  ++revision_;
  undo_.push_back({Objects(), selection_});
  redo_.clear();
}

// Leaves the height as it is. A position that is missing or not three long is replaced first, so
// the indexing below is valid.
void LevelDocument::SetPosition(Json& object, double x, double z) {
  if (!object.contains("position") || !object["position"].is_array() ||
      object["position"].size() != 3)
    object["position"] = Json::array({0.0, 0, 0.0});
  Json& p = object["position"];
  p[0] = Clean(x);
  p[2] = Clean(z);
}

// Takes one more than the highest number in use and does not fill gaps: with "Character 0" and
// "Character 4" present the result is "Character 5". Names such as "Character 3b" do not count.
std::string LevelDocument::FreeName(const std::string& base) const {
  long next = 0;
  const std::string prefix = base + " ";
  for (size_t i = 0; i < ObjectCount(); ++i) {
    const std::string name = NameOf(i);
    if (!name.starts_with(prefix)) continue;
    const std::string rest = name.substr(prefix.size());
    if (rest.empty() || !std::all_of(rest.begin(), rest.end(), [](char c) {
          return std::isdigit(static_cast<unsigned char>(c));
        }))
      continue;
    next = std::max(next, std::stol(rest) + 1);
  }
  return prefix + std::to_string(next);
}

size_t LevelDocument::Place(const std::string& templatePath, Point at, double yaw,
                            std::string base) {
  Edit();
  if (base.empty()) base = StripNumber(templatePath.substr(templatePath.rfind('/') + 1));
  const Point p = Snapped(at);
  Json o = Json::object();
  o["template"] = templatePath;
  o["name"] = FreeName(base);
  // A whole height is written as an integer, 1 rather than 1.0; another one, such as 0.25, stays a
  // fraction.
  o["position"] = Json::array(
      {Clean(p.x), at.y == std::round(at.y) ? Json(static_cast<long>(at.y)) : Json(Clean(at.y)),
       Clean(p.z)});
  // The yaw is wrapped but not snapped here. One that comes to 0, such as 360, leaves the rotation
  // key out.
  if (Wrap(yaw) != 0) o["rotation"] = Json::array({0, Wrap(yaw), 0});
  Objects().push_back(std::move(o));
  selection_ = {ObjectCount() - 1};
  return ObjectCount() - 1;
}

void LevelDocument::Move(double dx, double dz) {
  if (selection_.empty()) return;
  const Point first = PositionOf(selection_.front());
  MoveTo(first.x + dx, first.z + dz);
}

void LevelDocument::MoveTo(double x, double z) {
  if (selection_.empty() || !std::isfinite(x) || !std::isfinite(z)) return;
  const Point first = PositionOf(selection_.front());
  // Only the first object is snapped; the others get the same displacement, which keeps the
  // group's shape. With lanes -2, 0, 2, a first object at x 0 sent to 1.8 lands on 2, and one at
  // 1.5 goes to 3.5. `first` is read before the loop because the loop moves that object too.
  const Point to = Snapped({x, first.y, z});
  Edit();
  for (size_t i : selection_) {
    const Point p = PositionOf(i);
    SetPosition(Objects()[i], p.x + to.x - first.x, p.z + to.z - first.z);
  }
}

void LevelDocument::Rotate(double degrees) {
  if (selection_.empty()) return;
  Edit();
  for (size_t i : selection_) {
    Json& o = Objects()[i];
    // The turn is added as given, without snapping; TurnTo does the snapping before it calls this.
    const double yaw = Wrap(YawOf(i) + degrees);
    if (!o.contains("rotation") || !o["rotation"].is_array() || o["rotation"].size() != 3)
      o["rotation"] = Json::array({0, 0, 0});
    o["rotation"][1] = yaw;
  }
}

void LevelDocument::TurnTo(double yaw, bool free) {
  if (selection_.empty() || !std::isfinite(yaw)) return;
  // The target yaw is turned into a relative turn: with a step of 15 and the first object at 30,
  // asking for 92 snaps to 90 and turns each selected object by 60. A turn of 0 adds no undo
  // state.
  const double turn = Wrap((free ? Wrap(yaw) : SnappedYaw(yaw)) - YawOf(selection_.front()));
  if (turn != 0) Rotate(turn);
}

void LevelDocument::Delete() {
  if (selection_.empty()) return;
  Edit();
  // Erasing shifts later indices down, so it goes from the highest to the lowest: with 2 and 5
  // selected, removing 5 first leaves 2 valid.
  for (auto it = selection_.rbegin(); it != selection_.rend(); ++it)
    Objects().erase(static_cast<size_t>(*it));
  selection_.clear();
}

void LevelDocument::Copy() {
  if (selection_.empty()) return;
  clipboard_.clear();
  const Point first = PositionOf(selection_.front());
  for (size_t i : selection_) {
    Json o = ObjectAt(i);
    const Point p = PositionOf(i);
    // The clipboard holds x and z relative to the first object, which itself sits at 0, 0; Paste
    // adds the target to them. Heights stay absolute.
    SetPosition(o, p.x - first.x, p.z - first.z);
    clipboard_.push_back(std::move(o));
  }
}

void LevelDocument::Paste(Point at) {
  if (clipboard_.empty()) return;
  Edit();
  const Point to = Snapped(at);
  std::vector<size_t> pasted;
  for (const Json& copied : clipboard_) {
    Json o = copied;
    const Point offset{Number(o["position"], 0), 0, Number(o["position"], 2)};
    SetPosition(o, to.x + offset.x, to.z + offset.z);
    // Named after the original, numbered after every object already there (pasted ones too).
    const std::string base = o.contains("name") && o["name"].is_string()
                                 ? StripNumber(o["name"].get<std::string>())
                                 : "";
    if (!base.empty()) o["name"] = FreeName(base);
    Objects().push_back(std::move(o));
    pasted.push_back(ObjectCount() - 1);
  }
  // New objects are appended, so these indices are already ascending and unique, as Select would
  // leave them.
  selection_ = std::move(pasted);
}

void LevelDocument::Replace(size_t index, Json object) {
  // An unchanged object adds no undo state.
  if (index >= ObjectCount() || ObjectAt(index) == object) return;
  Edit();
  Objects()[index] = std::move(object);
}

// Works on a copy of the object and reaches Replace only when every test has passed, so a refused
// change leaves the document and the undo history alone. No `value` means the key is removed.
// Returns the reason for a refusal, or an empty string.
std::string LevelDocument::Set(size_t index, const std::string& pointer, std::optional<Json> value,
                               engine::ContentLibrary& library, const std::string& relativePath) {
  if (index >= ObjectCount()) return "no object " + std::to_string(index) + " in the level";
  if (value && !Finite(*value)) return "a file holds finite numbers only";
  Json object = ObjectAt(index);
  try {
    const Json::json_pointer at(pointer);
    if (at.empty()) return "a field's pointer, not the whole object";
    const Json::json_pointer parent = at.parent_pointer();
    if (!object.contains(parent)) return "the object has no " + parent.to_string();
    const Json& holder = object[parent];
    const std::string& last = at.back();
    if (!value) {
      if (!holder.is_object() || !holder.contains(last)) return "the object has no " + pointer;
      object[parent].erase(last);
    } else if (holder.is_array()) {
      // An array element can be replaced but not added. The digit test also refuses "-", which in
      // a JSON pointer means the place after the last element, and the length limit keeps stoul in
      // range.
      if (last.empty() || last.size() > 6 ||
          !std::all_of(last.begin(), last.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }) ||
          std::stoul(last) >= holder.size())
        return pointer + " is past the end of " + parent.to_string();
    } else if (!holder.is_object()) {
      return parent.to_string() + " holds no fields";
    }
    // In an object the key may be new: this is how a field still at its default gets its first
    // value in the file.
    if (value) object[at] = std::move(*value);
  } catch (const Json::exception& e) {
    return "\"" + pointer + "\" names no field: " + e.what();
  }
  Json candidate = doc_;
  candidate["objects"][index] = object;
  // Only a fault the level did not have before blocks the change, so a level with other faults can
  // still be repaired one field at a time.
  const std::vector<std::string> before = library.CheckScene(relativePath, doc_);
  for (const std::string& fault : library.CheckScene(relativePath, candidate))
    if (std::find(before.begin(), before.end(), fault) == before.end()) return fault;
  Replace(index, std::move(object));
  return {};
}

std::optional<size_t> LevelDocument::FinishOf(const Track& track) const {
  for (size_t i = 0; i < ObjectCount(); ++i)
    if (TemplateOf(i) == track.finish) return i;
  return std::nullopt;
}

// Moves the finish, shifts what stands at or beyond it and refits the track pieces, all as one
// undo step. Returns the reason when it cannot, or an empty string.
std::string LevelDocument::StretchTo(double finishZ, const Track& track) {
  const std::optional<size_t> finish = FinishOf(track);
  if (!finish) return "the level has no " + track.finish;
  const auto runner = Find("Runner");
  // The start is the runner's z, or 0 in a level without one.
  const double start = runner ? PositionOf(*runner).z : 0.0;
  const double to = Clean(finishZ), from = PositionOf(*finish).z;
  if (!std::isfinite(to) || to <= start)
    return "the finish must stay ahead of the start (z " +
           FormatContent(Json(start), {.indent = 0}) + ")";
  if (to == from) return {};
  Edit();
  const auto isPiece = [&](size_t i) {
    return std::any_of(track.pieces.begin(), track.pieces.end(),
                       [&](const TrackPiece& piece) { return piece.object == NameOf(i); });
  };
  for (size_t i = 0; i < ObjectCount(); ++i) {
    const Point p = PositionOf(i);
    // For a finish going from 100 to 120, an object at 110 goes to 130 and one at 90 stays. The
    // finish and the pieces are skipped, as they are set separately below.
    if (i == *finish || isPiece(i) || !ObjectAt(i).contains("position") || p.z < from) continue;
    SetZ(Objects()[i]["position"], p.z + to - from);
  }
  Json& finishObject = Objects()[*finish];
  if (!finishObject.contains("position")) finishObject["position"] = Json::array({0, 0, 0});
  SetZ(finishObject["position"], to);
  for (const TrackPiece& piece : track.pieces) {
    const auto i = Find(piece.object);
    if (!i) continue;
    Json& o = Objects()[*i];
    // A piece spans from `from` to `beyond` past the finish and is positioned by its middle. With
    // from -10, beyond 20 and the finish at 100 it covers -10 to 120: centre 55, length 130.
    if (o.contains("position")) SetZ(o["position"], (piece.from + to + piece.beyond) / 2);
    for (const std::string& pointer : piece.lengths) {
      const Json::json_pointer at(pointer);
      // The test comes first because indexing a missing pointer would create the field.
      if (o.contains(at)) SetZ(o[at], to + piece.beyond - piece.from);
    }
  }
  return {};
}

// Undo and redo are the same exchange in opposite directions: the current state goes onto `to`,
// the last of `from` takes its place. The revision rises both ways, since the objects change
// either way.
bool LevelDocument::Step(std::vector<State>& from, std::vector<State>& to) {
  if (from.empty()) return false;
  ++revision_;
  to.push_back({Objects(), selection_});
  Objects() = std::move(from.back().objects);
  selection_ = std::move(from.back().selection);
  from.pop_back();
  return true;
}

bool LevelDocument::Undo() {
  return Step(undo_, redo_);
}

bool LevelDocument::Redo() {
  return Step(redo_, undo_);
}

SaveResult LevelDocument::Save(const std::filesystem::path& file, engine::ContentLibrary& library,
                               const std::string& relativePath) {
  SaveResult result;
  result.faults = library.CheckScene(relativePath, doc_);
  if (!result.faults.empty()) {
    // "scenes/level5.json:/objects/12/components/0/Force: ..." names object 12.
    for (const std::string& fault : result.faults) {
      const size_t at = fault.find(":/objects/");
      if (at == std::string::npos) continue;
      // 10 is the length of ":/objects/"; strtoul then reads the digits and stops at the next
      // slash. The first fault that names an existing object selects it, without an undo state.
      const size_t index = std::strtoul(fault.c_str() + at + 10, nullptr, 10);
      if (index < ObjectCount()) {
        result.faultObject = index;
        selection_ = {index};
        break;
      }
    }
    return result;
  }
  result.writeError = WriteFileSafely(file, Text());
  result.written = result.writeError.empty();
  if (result.written) saved_ = doc_;
  return result;
}

std::optional<std::string> ContentRelativePath(const std::filesystem::path& contentRoot,
                                               const std::filesystem::path& file) {
  std::error_code error;
  const auto root = std::filesystem::weakly_canonical(contentRoot, error);
  const auto full = std::filesystem::weakly_canonical(file, error);
  // Compares whole path components, so a folder "content2" does not count as lying in "content".
  // The paths are made canonical first, which resolves ".." and links even when the file does not
  // exist yet.
  const auto [end, _] = std::mismatch(root.begin(), root.end(), full.begin(), full.end());
  if (end == root.end()) return std::filesystem::relative(full, root, error).generic_string();
  return std::nullopt;
}

std::string RegisterLevel(const std::filesystem::path& contentRoot,
                          const std::string& relativePath) {
  const std::filesystem::path buildFile = contentRoot / "build.json";
  std::string why;
  FileStyle buildStyle, startupStyle;
  auto build = ReadJsonFile(buildFile, why, &buildStyle);
  if (!build) return why;
  // The first scene has to be a string because its file is opened below as the startup scene.
  if (!build->is_object() || !build->contains("scenes") || !(*build)["scenes"].is_array() ||
      (*build)["scenes"].empty() || !(*build)["scenes"][0].is_string())
    return buildFile.string() + ": expected {\"scenes\": [...]}";
  Json& scenes = (*build)["scenes"];
  if (std::find(scenes.begin(), scenes.end(), Json(relativePath)) != scenes.end()) return {};
  // Taken before the new level is added, to recognise a loader that counted every scene until now.
  const long before = static_cast<long>(scenes.size());
  scenes.push_back(relativePath);
  if (std::string fault = WriteFileSafely(buildFile, FormatContent(*build, buildStyle));
      !fault.empty())
    return fault;

  // The loader cycles through TotalSceneCount scenes; one that counted all of them counts the
  // new one too.
  const std::filesystem::path startupFile = contentRoot / scenes[0].get<std::string>();
  auto startup = ReadJsonFile(startupFile, why, &startupStyle);
  if (!startup) return why;
  bool raised = false;
  std::function<void(Json&)> visit = [&](Json& j) {
    if (j.is_object()) {
      // With 5 scenes listed before, a count of 5 becomes 6; a loader set to 3 covers only some of
      // them on purpose or otherwise, and keeps its 3.
      if (j.value("type", "") == "M_LevelLoader" && j.contains("TotalSceneCount") &&
          j["TotalSceneCount"] == before) {
        j["TotalSceneCount"] = before + 1;
        raised = true;
      }
      for (auto& [key, value] : j.items()) visit(value);
    } else if (j.is_array()) {
      for (Json& e : j) visit(e);
    }
  };
  visit(*startup);
  // The startup scene is rewritten only when a count in it changed.
  if (!raised) return {};
  return WriteFileSafely(startupFile, FormatContent(*startup, startupStyle));
}

}  // namespace editor
