// Scenes and templates as data: loads the JSON files under a content folder, checks every
// value against the component registry, and instances them into a world.
//
// Layout of a content folder:
//   build.json              {"scenes": ["scenes/startup.json", "scenes/level1.json", ...]}
//   scenes/*.json           {"objects": [object, ...]}
//   resources/**/*.json     one object: a template, named by its path without ".json"
// An object: {"name": "Runner", "tag": "Player", "active": true, "position": [x, y, z],
//   "rotation": [x, y, z] (Euler degrees), "scale": [x, y, z],
//   "components": [{"type": "Rigidbody", "mass": 1}, ...], "children": [object, ...]}
// or an instance of a template with some of those keys overridden:
//   {"template": "Characters/Pancake", "name": "Pancake 3", "position": [1, 0, 12]}
//
// Every fault is one line: the file, the JSON location, what was found and what was expected.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/registry.h"
#include "platform/core/world.h"

namespace engine {

struct ComponentDesc {
  const ComponentType* type = nullptr;
  Json fields;          // the component's object in the file, "type" included
  std::string pointer;  // where it stands in the file
};

struct ObjectDesc {
  std::string name;
  std::optional<std::string> tag;
  std::optional<bool> active;
  std::optional<Vec3> position, rotation, scale;
  std::vector<ComponentDesc> components;
  std::vector<ObjectDesc> children;
  // Set for an instance of a template: the keys above override the template's root, and its
  // components and children are added to the template's.
  const Template* instanceOf = nullptr;
  const ObjectDesc* templateRoot = nullptr;
  std::string pointer;
};

class ContentLibrary {
 public:
  explicit ContentLibrary(std::filesystem::path root,
                          const Registry& registry = Registry::Global());
  ~ContentLibrary();

  const std::filesystem::path& Root() const { return root_; }

  // The build list from build.json, its scenes loaded and checked. Faults go to Faults().
  std::vector<SceneEntry> LoadBuildList();
  // One scene file (or a provided document) loaded and checked, for a build list made by hand;
  // nullopt with its faults in Faults().
  std::optional<SceneEntry> LoadSceneEntry(const std::string& relativePath);
  // The template at a path below resources/ (without ".json"), loaded and checked once; nullptr
  // after reporting the fault when it is missing, broken or outside the resource folder.
  const Template* LoadTemplate(std::string_view resourcePath);
  // Checks the build list, every scene it names and every file under resources/.
  void CheckAll();
  // For content that was checked when it was packaged (the page's is, at its build): from now
  // on LoadBuildList reads no scene, each is read when it is first built, and scenes' and
  // templates' values are applied without being checked first (a fault there is logged as it
  // is applied). What is checked after this is not checked in full.
  void AssumeChecked() { assumeChecked_ = true; }
  // The faults of a scene document as if it were the file at relativePath (below the content
  // folder), without keeping it; the editor checks a level this way before saving it.
  std::vector<std::string> CheckScene(const std::string& relativePath, const Json& document);
  // A scene document that stands in for the file at relativePath from now on (an edited level
  // played before it is saved); the build list may name it even when no such file exists.
  // A document given again replaces the one loaded before, for the entries made before it too.
  void ProvideScene(const std::string& relativePath, Json document);
  // Files checked so far.
  size_t FileCount() const { return files_; }

  const std::vector<std::string>& Faults() const { return faults_; }
  void ClearFaults() { faults_.clear(); }

  // The resource file a template path names, or nullopt with the reason in `why`.
  std::optional<std::filesystem::path> ResolveResource(std::string_view resourcePath,
                                                       std::string& why) const;

  // Reads a file by its path in the content folder ("models/runner.glb"); a path that leaves
  // the folder, a missing file or one over kMaxAssetFileBytes is refused with the reason in why.
  bool ReadContentFile(const std::string& path, std::vector<uint8_t>& bytes,
                       std::string& why) const;
  // The asset in a file of the content folder, decoded once by the loader and kept as long as
  // the library; nullptr with the reason in why, which names the file.
  const void* LoadAsset(const AssetLoader& loader, const std::string& path, std::string& why);
  // Every content file read so far (scenes, templates, assets), relative to the root.
  std::vector<std::string> FilesRead() const;

 private:
  struct TemplateEntry;
  struct AssetEntry {
    std::shared_ptr<const void> asset;
    std::string why;
  };
  struct SceneDesc {
    std::string file;
    std::vector<ObjectDesc> objects;
  };
  class ScenePieces;
  friend class DescReader;
  friend class CheckContext;
  friend class ContentView;
  friend class InstanceContext;

  // Nesting deeper than this in a content file is refused while it is parsed.
  static constexpr size_t kMaxJsonDepth = 64;

  std::optional<Json> ReadJson(const std::filesystem::path& file, const std::string& shown);
  // Parses a file's text, listing each key given twice in one object; throws for nesting
  // deeper than kMaxJsonDepth and for text that is not JSON.
  Json ParseChecked(const std::string& text, const std::string& shown);
  void Fault(const std::string& file, const std::string& pointer, const std::string& message);
  const SceneDesc* LoadScene(const std::string& relativePath);
  // The scene a build list entry builds, read if it has not been; nothing, its faults logged,
  // when it cannot be read.
  const SceneDesc& SceneToBuild(const std::string& relativePath);
  void ReadScene(const Json& json, SceneDesc& scene);
  void Check(const std::string& file, const std::vector<const ObjectDesc*>& roots);
  void CheckObject(class CheckContext& ctx, const ObjectDesc& desc);
  TemplateEntry* TemplateFor(std::string_view resourcePath);

  std::filesystem::path root_;
  const Registry* registry_;
  std::map<std::string, std::unique_ptr<TemplateEntry>, std::less<>> templates_;
  std::map<std::string, std::unique_ptr<SceneDesc>, std::less<>> scenes_;
  std::map<std::string, Json, std::less<>> providedScenes_;
  // Template paths already found, with their files: every instance in a scene names its
  // template, and finding one asks the file system several times.
  mutable std::map<std::string, std::filesystem::path, std::less<>> resolved_;
  std::map<std::string, AssetEntry, std::less<>> assets_;
  // Files a loaded asset read besides its own (a .gltf's buffers).
  mutable std::vector<std::string> assetParts_;
  std::vector<std::string> faults_;
  size_t files_ = 0;
  bool assumeChecked_ = false;
};

// What a content rule (Registry::AddContentRule) sees: the start-up scene (build index 0) as
// its file describes it, and the size of the build list.
class ContentView {
 public:
  ContentView(ContentLibrary& library, const std::string& file,
              const std::vector<ObjectDesc>& objects, size_t sceneCount);

  size_t SceneCount() const { return sceneCount_; }
  // The first object of that name that is active with all its parents, as World::Find finds
  // it once the scene runs; nullptr when there is none.
  const ObjectDesc* FindActive(std::string_view name) const;
  // The first such object with a component of that type.
  const ObjectDesc* FindActiveWith(std::string_view typeName) const;
  // The object a reference path names from the scene's roots, or nullptr.
  const ObjectDesc* Resolve(std::string_view path) const;
  // The object's first component of that type (its template's included), or nullptr.
  const ComponentDesc* ComponentOf(const ObjectDesc& object, std::string_view typeName) const;
  // The component with its file's values read over the type's defaults; references stay unset
  // (read them from desc.fields and Resolve).
  std::unique_ptr<Component> Read(const ComponentDesc& desc) const;
  // Whether a template path names a template that loads.
  bool HasTemplate(std::string_view resourcePath) const;
  // A fault at a place in the start-up scene's file.
  void Fault(const std::string& pointer, const std::string& message) const;

 private:
  const ObjectDesc* FirstActive(const std::function<bool(const ObjectDesc&)>& match) const;

  ContentLibrary& library_;
  const std::string& file_;
  std::vector<const ObjectDesc*> roots_;
  size_t sceneCount_;
};

// A scene that makes more objects than this is refused: 100,000 characters of eight objects each
// take more than 1 GB standing still, 25,000 piled on one spot and knocked over play in less.
inline constexpr size_t kMaxSceneObjects = 250000;

// Asset files larger than this are refused before they are read.
inline constexpr size_t kMaxAssetFileBytes = 64u << 20;

// The content library as a service of the running world, for code that loads templates at
// run time (the screen manager).
class Resources : public WorldService {
 public:
  explicit Resources(World&) {}
  void Library(ContentLibrary* library) { library_ = library; }
  ContentLibrary* Library() const { return library_; }
  // A template made in code under a resource path; it wins over the library's file.
  void Provide(std::string resourcePath, const Template* made) {
    provided_[std::move(resourcePath)] = made;
  }
  // Logs the fault at error level and returns nullptr when the template cannot be had.
  const Template* Load(std::string_view resourcePath);

 private:
  ContentLibrary* library_ = nullptr;
  std::map<std::string, const Template*, std::less<>> provided_;
};

}  // namespace engine
