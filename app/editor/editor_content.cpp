/*
 * Turns the editor's settings file into an EditorContent and derives two documents with it: a
 * fresh level, made by loading the base level and deleting the instances the settings rule out,
 * and a copy of the edited level with some objects shifted along z for playing. Read failures come
 * back as nullopt with the reason in `why`. The play copy is plain JSON, so the edited level and
 * its undo history stay as they were.
 */
#include "app/editor/editor_content.h"

namespace editor {

std::optional<EditorContent> LoadEditorContent(const std::filesystem::path& contentRoot,
                                               std::string& why) {
  const std::filesystem::path file = contentRoot / "editor/editor.json";
  const auto json = ReadJsonFile(file, why);
  if (!json) return std::nullopt;
  // at() throws on a missing key and get() on a wrong type, both as Json::exception, so the one
  // catch below turns either into a reason that names the file.
  try {
    const Json& j = *json;
    EditorContent c;
    for (const Json& e : j.at("palette"))
      c.palette.push_back({e.at("label").get<std::string>(), e.at("template").get<std::string>()});
    c.snapping.laneX = j.at("lanes").get<std::vector<double>>();
    c.snapping.grid = j.at("grid").get<double>();
    c.snapping.angle = j.at("angle").get<double>();
    c.track.finish = j.at("track").at("finish").get<std::string>();
    for (const Json& piece : j.at("track").at("pieces")) {
      c.track.pieces.push_back({piece.at("object").get<std::string>(),
                                piece.at("from").get<double>(), piece.at("beyond").get<double>(),
                                piece.at("lengths").get<std::vector<std::string>>()});
      // A pointer that does not parse is this file's fault, found here rather than on a stretch.
      for (const std::string& pointer : c.track.pieces.back().lengths)
        (void)Json::json_pointer(pointer);
    }
    c.newLevelFrom = j.at("newLevel").at("from").get<std::string>();
    c.newLevelRemove = j.at("newLevel").at("remove").get<std::vector<std::string>>();
    c.playFrom = j.at("playFrom").get<std::vector<std::string>>();
    c.fixed = j.at("fixed").get<std::vector<std::string>>();
    return c;
  } catch (const Json::exception& e) {
    why = file.string() + ": " + e.what();
    return std::nullopt;
  }
}

std::optional<LevelDocument> NewLevel(const EditorContent& content,
                                      const std::filesystem::path& contentRoot, std::string& why) {
  auto level = LevelDocument::Load(contentRoot / content.newLevelFrom, why);
  if (!level) return std::nullopt;
  std::vector<size_t> items;
  for (size_t i = 0; i < level->ObjectCount(); ++i) {
    const std::string t = level->TemplateOf(i);
    for (const std::string& prefix : content.newLevelRemove)
      if (!t.empty() && t.starts_with(prefix)) items.push_back(i);
  }
  // Delete acts on the selection. An index listed twice, because two prefixes match it, is reduced
  // to one by Select.
  level->Select(items);
  level->Delete();
  // A new level: nothing to undo back into the base.
  return LevelDocument::FromText(level->Text());
}

Json PlayableFrom(const LevelDocument& level, const EditorContent& content, double z) {
  Json doc = level.Document();
  const auto runner = level.Find("Runner");
  if (!runner) return doc;
  // One shift for all listed objects keeps their spacing: with the runner at z 2 and a spot at 50,
  // dz is 48 and a camera at -6 goes to 42.
  const double dz = z - level.PositionOf(*runner).z;
  for (const std::string& name : content.playFrom) {
    const auto i = level.Find(name);
    if (!i) continue;
    Json& p = doc["objects"][*i]["position"];
    if (p.is_array() && p.size() == 3 && p[2].is_number()) p[2] = p[2].get<double>() + dz;
  }
  return doc;
}

}  // namespace editor
