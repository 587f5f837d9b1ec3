// A level scene as the editor holds it: the file's JSON itself, edited in place, so template
// references, fields the editor does not know and the order of keys all survive a save. The
// editor's operations (place, move, rotate, delete, copy and paste of a selection) each make one
// step of undo; positions snap to the track's lanes and a grid. Saving runs the content checks
// on the document first and writes a new file that is renamed over the old one, so a faulty
// level or a failed write never replaces a good file.
//
//   editor::LevelDocument level = editor::LevelDocument::Load(file, why).value();
//   level.Place("Characters/Character_1", {2, 0, 14});
//   level.Select({level.ObjectCount() - 1});
//   level.Move(0, 3);
//   level.Undo();
//   editor::SaveResult saved = level.Save(file, library, "scenes/level5.json");
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/editor/content_format.h"
#include "platform/content/content_library.h"

namespace editor {

struct Point {
  double x = 0, y = 0, z = 0;
};

// Where positions snap: x to the nearest lane (or to the grid with lanes off), z to the grid;
// where turns snap: the yaw to a multiple of the angle.
struct Snapping {
  double grid = 1.0;  // 0: no grid
  bool lanes = true;
  std::vector<double> laneX{-2, 0, 2};
  double angle = 15;  // degrees; 0: any yaw
};

// What a longer or shorter track changes: the finish (the first instance of this template), and
// the pieces (ground, track, rails) that run from z = `from` to `beyond` past the finish, their
// centre and lengths (the z of each [x, y, z] at these JSON pointers in the object) following it.
struct TrackPiece {
  std::string object;
  double from = 0, beyond = 0;
  std::vector<std::string> lengths;
};
struct Track {
  std::string finish;
  std::vector<TrackPiece> pieces;
};

struct SaveResult {
  bool written = false;
  // The content checks' faults; the file was not written.
  std::vector<std::string> faults;
  // The object of the first fault, selected in the document.
  std::optional<size_t> faultObject;
  // Why the file could not be written (the old file is left as it was).
  std::string writeError;
};

class LevelDocument {
 public:
  // A document of the scene text; throws std::exception when it is no JSON object with objects.
  static LevelDocument FromText(const std::string& text);
  // The file as a document, or nullopt with the reason in `why`.
  static std::optional<LevelDocument> Load(const std::filesystem::path& file, std::string& why);

  const Json& Document() const { return doc_; }
  const FileStyle& Style() const { return style_; }
  // The file's text as it would be saved.
  std::string Text() const { return FormatContent(doc_, style_); }

  // ---- the scene's top-level objects
  size_t ObjectCount() const { return Objects().size(); }
  const Json& ObjectAt(size_t index) const { return Objects()[index]; }
  // Its own name, else the last part of its template's path.
  std::string NameOf(size_t index) const;
  std::string TemplateOf(size_t index) const;
  // The first top-level object of that name.
  std::optional<size_t> Find(const std::string& name) const;
  Point PositionOf(size_t index) const;
  // The rotation about the vertical axis, degrees.
  double YawOf(size_t index) const;

  // ---- selection (sorted indices of top-level objects)
  const std::vector<size_t>& Selection() const { return selection_; }
  void Select(std::vector<size_t> indices);
  void Toggle(size_t index);
  // Objects of these names are not picked (Pickable) nor boxed: the track, the runner.
  void Fixed(std::vector<std::string> names) { fixed_ = std::move(names); }
  // Has a position of its own and is not fixed: what the mouse may pick and move.
  bool Pickable(size_t index) const;
  // Every pickable object whose position lies in the rectangle of the ground (x, z) given by two
  // corners, added to the selection or replacing it.
  void SelectBox(double x0, double z0, double x1, double z1, bool add);

  // ---- snapping
  Snapping& Snap() { return snapping_; }
  const Snapping& Snap() const { return snapping_; }
  Point Snapped(Point p) const;
  // In (-180, 180], on the angle step.
  double SnappedYaw(double degrees) const;

  // ---- edits, one step of undo each; those on the selection do nothing without one
  // A new instance of the template at the snapped point, named "<base> <n>" with the first
  // number above those the level has (base: the template's root name when empty). Selects it.
  size_t Place(const std::string& templatePath, Point at, double yaw = 0, std::string base = {});
  // Moves the selection by (dx, dz); its first object lands on a snapped point and the others
  // keep their offsets from it, so a pattern keeps its shape.
  void Move(double dx, double dz);
  void MoveTo(double x, double z);
  // Turns each selected object about the vertical axis.
  void Rotate(double degrees);
  // The first selected object turns to the yaw (snapped, unless `free`), the others by as much.
  void TurnTo(double yaw, bool free = false);
  void Delete();
  // Copies the selection (the clipboard is no edit); pastes it with its first object at the
  // snapped point, under new names, and selects the copies.
  void Copy();
  bool CanPaste() const { return !clipboard_.empty(); }
  void Paste(Point at);
  // Any change of an object's JSON (a designer's field edit), as one step of undo.
  void Replace(size_t index, Json object);
  // Sets the value at a JSON pointer into the object ("/components/0/color", "/name"), or
  // removes that key without a value (the field back to its default), when the content checks
  // find no fault that the level did not have already; else changes nothing and returns the
  // first new fault (or why the pointer names no field).
  std::string Set(size_t index, const std::string& pointer, std::optional<Json> value,
                  engine::ContentLibrary& library, const std::string& relativePath);

  // ---- the track's length
  // The finish (the first instance of its template), or nullopt when the level has none.
  std::optional<size_t> FinishOf(const Track& track) const;
  // Moves the finish to z, one step of undo: the pieces stretch or shrink to reach past it, and
  // what stands beyond the old finish (scenery) keeps its distance to it. Returns why not when
  // the level has no finish or z is not ahead of the runner's start; empty when done.
  std::string StretchTo(double finishZ, const Track& track);

  bool Undo();
  bool Redo();
  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  // Counts the changes of the objects (edits, undo, redo), for views that rebuild on change.
  uint64_t Revision() const { return revision_; }
  // Changed since it was loaded or last saved.
  bool Modified() const { return doc_ != saved_; }

  // Checks the document as the scene file at relativePath of the library's content folder and,
  // without faults, writes it to `file` (a new file renamed over the old).
  SaveResult Save(const std::filesystem::path& file, engine::ContentLibrary& library,
                  const std::string& relativePath);

 private:
  struct State {
    Json objects;
    std::vector<size_t> selection;
  };
  LevelDocument(Json doc, FileStyle style);
  const Json& Objects() const { return doc_["objects"]; }
  Json& Objects() { return doc_["objects"]; }
  // Records the state before an edit.
  void Edit();
  // Goes back to the last state of `from`, keeping the present one in `to`.
  bool Step(std::vector<State>& from, std::vector<State>& to);
  void SetPosition(Json& object, double x, double z);
  std::string FreeName(const std::string& base) const;

  Json doc_;
  Json saved_;
  FileStyle style_;
  std::vector<size_t> selection_;
  Snapping snapping_;
  std::vector<std::string> fixed_;
  uint64_t revision_ = 0;
  std::vector<State> undo_, redo_;
  // Copied objects with positions relative to the first.
  std::vector<Json> clipboard_;
};

// The path of a file relative to the content folder ("scenes/level5.json"), or nullopt when it
// lies outside it.
std::optional<std::string> ContentRelativePath(const std::filesystem::path& contentRoot,
                                               const std::filesystem::path& file);

// Makes the scene at relativePath playable: appended to build.json when missing, with the level
// loader's scene count in the start-up scene raised to match when it counted every scene. Both
// files keep their layout and are written safely. Returns the reason on failure, else empty.
std::string RegisterLevel(const std::filesystem::path& contentRoot,
                          const std::string& relativePath);

}  // namespace editor
