/*
 * Reads scenes and templates from JSON into descriptions, checks their values, and builds live
 * objects from them. A file is parsed, read into ObjectDescs by DescReader, then checked by
 * reading its fields into throwaway components; InstanceContext later reads the same fields into
 * real components and wires references last. Faults found while loading do not stop the work: they
 * collect in one shared list, and a file is judged by whether that list grew while it was read.
 * Descriptions, templates and assets are cached and pointed to from elsewhere, so cached entries
 * must stay at their addresses.
 */
#include "platform/content/content_library.h"

#include <algorithm>
#include <array>
#include <fstream>

#include "platform/core/log.h"

namespace engine {

namespace {

// Escapes a key as one step of a JSON Pointer: "a/b~c" becomes "a~1b~0c". Going character by
// character keeps the "~" of an added "~1" from being escaped again.
std::string EscapePointer(std::string_view key) {
  std::string out;
  for (char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

// Splits at each slash and keeps empty parts: "a//b" gives "a", "" and "b", and "" gives one empty
// part. The parts are views into path, so its text must outlive them.
std::vector<std::string_view> SplitPath(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t slash = path.find('/', start);
    const size_t end = slash == std::string_view::npos ? path.size() : slash;
    parts.push_back(path.substr(start, end - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return parts;
}

// Where a value stands while it is read; faults carry it.
class Location {
 public:
  explicit Location(std::string base) : pointer_(std::move(base)) {}
  const std::string& Pointer() const { return pointer_; }
  template <class F>
  void Within(std::string_view step, F&& f) {
    // The old length is all that is needed to step back out, so calls can nest: inside "/points",
    // steps "2" and "0" give "/points/2/0", then each cuts off its own step. The step is added
    // unescaped, which suits the list indexes passed here.
    const size_t size = pointer_.size();
    pointer_ += "/";
    pointer_ += step;
    f();
    pointer_.resize(size);
  }

 private:
  std::string pointer_;
};

}  // namespace

// One cached template. The function inside built refers to this entry, and instance descriptions
// point at root, so the entry lives on the heap and must not be moved or copied.
struct ContentLibrary::TemplateEntry {
  std::string file;
  ObjectDesc root;
  std::unique_ptr<Template> built;
  // True from the entry's creation until its file has been read and checked. Meeting it as true
  // while reading a "template" key means the file is nested in itself.
  bool loading = true;
  bool ok = false;
};

// ---------------------------------------------------------------- reading descriptions

class DescReader {
 public:
  DescReader(ContentLibrary& library, std::string file)
      : library_(library), file_(std::move(file)) {}

  // Fills out from one JSON object and, through itself, from its children. After a fault it goes
  // on to the next key, so one pass lists as many faults as it can; the result is false if there
  // was at least one.
  bool Object(const Json& j, const std::string& pointer, ObjectDesc& out) {
    out.pointer = pointer;
    if (!j.is_object()) return Fault(pointer, "found " + DescribeJson(j) + ", expected an object");
    bool ok = true;
    for (const auto& [key, value] : j.items()) {
      const std::string at = pointer + "/" + EscapePointer(key);
      if (key == "name") {
        if (!value.is_string())
          ok = Fault(at, "found " + DescribeJson(value) + ", expected a string");
        else if (value.get_ref<const std::string&>().find('\0') != std::string::npos)
          ok = Fault(at, "the name holds a NUL byte");
        else
          out.name = value.get<std::string>();
      } else if (key == "tag") {
        if (value.is_string())
          out.tag = value.get<std::string>();
        else
          ok = Fault(at, "found " + DescribeJson(value) + ", expected a string");
      } else if (key == "active") {
        if (value.is_boolean())
          out.active = value.get<bool>();
        else
          ok = Fault(at, "found " + DescribeJson(value) + ", expected a boolean");
      } else if (key == "position" || key == "rotation" || key == "scale") {
        std::optional<Vec3>& slot = key == "position"   ? out.position
                                    : key == "rotation" ? out.rotation
                                                        : out.scale;
        // The call stands left of &&, so it runs and reports its own fault even when ok is already
        // false.
        ok = Vector(value, at, slot) && ok;
      } else if (key == "components") {
        ok = Components(value, at, out.components) && ok;
      } else if (key == "children") {
        if (!value.is_array()) {
          ok = Fault(at, "found " + DescribeJson(value) + ", expected a list of objects");
          continue;
        }
        // Sized before the loop so that each child is filled in place by the nested call.
        out.children.resize(value.size());
        for (size_t i = 0; i < value.size(); ++i)
          ok = Object(value[i], at + "/" + std::to_string(i), out.children[i]) && ok;
      } else if (key == "template") {
        if (!value.is_string()) {
          ok = Fault(at, "found " + DescribeJson(value) + ", expected a template path");
          continue;
        }
        // Checked before the path reaches the file system, where a C string would end at the NUL
        // and name a different file.
        if (value.get_ref<const std::string&>().find('\0') != std::string::npos) {
          ok = Fault(at, "the template path holds a NUL byte");
          continue;
        }
        std::string why;
        // Asked before TemplateFor, which returns only null for a bad path; here the reason is
        // kept and reported at the place that named the template.
        if (!library_.ResolveResource(value.get<std::string>(), why)) {
          ok = Fault(at, why);
          continue;
        }
        // This may read the other file, which may in turn read more. If A holds an instance of B
        // and B one of A, the inner request finds A's entry still loading, and the chain ends here
        // with a fault instead of endless recursion.
        auto* entry = library_.TemplateFor(value.get<std::string>());
        if (entry && entry->loading) {
          ok = Fault(at, "the template \"" + value.get<std::string>() + "\" contains itself");
          continue;
        }
        if (!entry || !entry->ok) {
          ok = false;  // the template's own faults are listed with its file
          continue;
        }
        // The two serve different stages: Build instantiates from instanceOf, while path lookups
        // and checks read the template's description through templateRoot without making objects.
        out.instanceOf = entry->built.get();
        out.templateRoot = &entry->root;
      } else {
        ok = Fault(at, "unknown key \"" + key +
                           "\", expected name, tag, active, position, rotation, scale, "
                           "components, children or template");
      }
    }
    // An instance may leave out its name, since it then takes that of the template's root.
    if (!j.contains("name") && !j.contains("template"))
      ok = Fault(pointer, "the object has no \"name\"");
    return ok;
  }

 private:
  bool Fault(const std::string& pointer, const std::string& message) {
    library_.Fault(file_, pointer, message);
    return false;
  }

  // Accepts whole numbers as well as fractions. On a fault out stays unset, and an unset value
  // differs from zero: Build applies only what is set, so a template's own position survives in an
  // instance that gives none.
  bool Vector(const Json& j, const std::string& at, std::optional<Vec3>& out) {
    if (j.is_array() && j.size() == 3 &&
        std::all_of(j.begin(), j.end(), [](const Json& e) { return e.is_number(); })) {
      out = Vec3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
      return true;
    }
    return Fault(at, "found " + DescribeJson(j) + ", expected a vector [x, y, z]");
  }

  bool Components(const Json& j, const std::string& at, std::vector<ComponentDesc>& out) {
    if (!j.is_array())
      return Fault(at, "found " + DescribeJson(j) + ", expected a list of components");
    bool ok = true;
    for (size_t i = 0; i < j.size(); ++i) {
      // Built from the place in the file, not from out.size(), so pointers stay right after a
      // faulty component has been skipped.
      const std::string cat = at + "/" + std::to_string(i);
      const Json& c = j[i];
      if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
        ok = Fault(cat, "found " + DescribeJson(c) + ", expected a component {\"type\": ...}");
        continue;
      }
      const std::string typeName = c["type"].get<std::string>();
      const ComponentType* type = library_.registry_->Find(typeName);
      if (!type) {
        ok = Fault(cat + "/type", "unknown component type \"" + typeName + "\"");
        continue;
      }
      // The component's whole JSON object is handed over, "type" included, which is why the loops
      // that read fields pass over that key.
      out.push_back({type, c, cat});
    }
    return ok;
  }

  ContentLibrary& library_;
  std::string file_;
};

// ---------------------------------------------------------------- checking values

// Resolves "A/B/C" against a file's top-level objects. Template instances expose the
// template's tree below them.
class DescPath {
 public:
  // Either object is set and fault is empty, or object is null and fault says why.
  struct Found {
    const ObjectDesc* object = nullptr;
    std::string fault;
  };

  // Walks one level per part. For "Track/Gate" exactly one root must be named "Track", and exactly
  // one of its children "Gate". It works on descriptions, so it can run before an object exists.
  static Found Resolve(const std::vector<const ObjectDesc*>& roots, std::string_view path) {
    const auto parts = SplitPath(path);
    std::vector<const ObjectDesc*> candidates = roots;
    const ObjectDesc* current = nullptr;
    std::string walked;
    for (std::string_view part : parts) {
      const ObjectDesc* match = nullptr;
      int matches = 0;
      // Counts the matches instead of stopping at the first, because two siblings of one name
      // would leave it unclear which is meant.
      for (const ObjectDesc* c : candidates)
        if (NameOf(*c) == part) {
          match = c;
          ++matches;
        }
      // Kept for the message: with two objects named B under A, the path "A/B/C" is reported as
      // ambiguous at "A/B".
      walked += (walked.empty() ? "" : "/") + std::string(part);
      if (matches == 0) return {nullptr, "no object at \"" + std::string(path) + "\""};
      if (matches > 1)
        return {nullptr,
                "the path \"" + std::string(path) + "\" is ambiguous: " + std::to_string(matches) +
                    " objects are named \"" + std::string(part) + "\" at \"" + walked + "\""};
      current = match;
      candidates = ChildrenOf(*current);
    }
    return {current, ""};
  }

  // The name an object will have: its own, or its template root's.
  static std::string_view NameOf(const ObjectDesc& d);
  static std::vector<const ObjectDesc*> ChildrenOf(const ObjectDesc& d);
  static std::vector<const ComponentDesc*> ComponentsOf(const ObjectDesc& d);
};

// Follows the same rule as Build, which renames an instance only when its own name is not empty.
// The two must agree, or paths that pass the check would fail on live objects.
std::string_view DescPath::NameOf(const ObjectDesc& d) {
  if (d.templateRoot && d.name.empty()) return d.templateRoot->name;
  return d.name;
}

namespace {
// The template's entries first, then the instance's own.
template <class T>
std::vector<const T*> Joined(const std::vector<T>* fromTemplate, const std::vector<T>& own) {
  // Points at the elements of both lists, so the result holds only while neither list changes. The
  // order matches Build, which instantiates the template before adding the instance's own
  // components and children.
  std::vector<const T*> out;
  if (fromTemplate)
    for (const T& e : *fromTemplate) out.push_back(&e);
  for (const T& e : own) out.push_back(&e);
  return out;
}
}  // namespace

std::vector<const ObjectDesc*> DescPath::ChildrenOf(const ObjectDesc& d) {
  return Joined(d.templateRoot ? &d.templateRoot->children : nullptr, d.children);
}

std::vector<const ComponentDesc*> DescPath::ComponentsOf(const ObjectDesc& d) {
  return Joined(d.templateRoot ? &d.templateRoot->components : nullptr, d.components);
}

// Reads every field into a detached instance, so values are checked without side effects, and
// checks references against the file's descriptions.
class CheckContext : public ReadContext {
 public:
  CheckContext(ContentLibrary& library, std::string file, std::vector<const ObjectDesc*> roots)
      : library_(library), file_(std::move(file)), roots_(std::move(roots)), at_("") {}

  void Fault(std::string message) override { library_.Fault(file_, at_.Pointer(), message); }

  // Can be settled at once, because the descriptions of the whole file have been read by now. It
  // only checks: request.assign is not called, so a reference field of the scratch component is
  // not set from here.
  void Reference(ReferenceRequest request) override {
    const DescPath::Found found = DescPath::Resolve(roots_, request.path);
    if (!found.object) {
      Fault(found.fault + ", expected " + request.wanted);
      return;
    }
    // Without a test the reference wants just an object, and one was found.
    if (!request.fits) return;
    // The test takes a component, and none is live yet, so a default-made one of each described
    // type stands in.
    for (const ComponentDesc* c : DescPath::ComponentsOf(*found.object))
      if (request.fits(Prototype(*c->type))) return;
    Fault("the object at \"" + request.path + "\" has no component of the kind wanted, expected " +
          request.wanted);
  }

  // Accepts a template that is still loading, so a template's field may name the template itself.
  // One that loaded with faults gives null without a new fault here, as its own are already listed
  // under its file.
  const Template* TemplateAt(std::string_view resourcePath) override {
    std::string why;
    if (!library_.ResolveResource(resourcePath, why)) {
      Fault(why);
      return nullptr;
    }
    auto* entry = library_.TemplateFor(resourcePath);
    return entry && (entry->ok || entry->loading) ? entry->built.get() : nullptr;
  }

  // Adds the index to the location while the element is read, so a fault in a list's third element
  // ends in "/2".
  void Element(size_t index, const std::function<void()>& read) override {
    at_.Within(std::to_string(index), read);
  }

  const void* AssetFile(const AssetLoader& loader, const std::string& path) override {
    std::string why;
    const void* asset = library_.LoadAsset(loader, path, why);
    if (!asset) Fault(why);
    return asset;
  }

  Location& At() { return at_; }

  // Makes one default component per type on first use and keeps it for the life of this context.
  // No fields are read into it, so it answers for its type and not for a particular description.
  const Component& Prototype(const ComponentType& type) {
    auto& p = prototypes_[&type];
    if (!p) p = type.make();
    return *p;
  }

 private:
  ContentLibrary& library_;
  std::string file_;
  std::vector<const ObjectDesc*> roots_;
  Location at_;
  std::map<const ComponentType*, std::unique_ptr<Component>> prototypes_;
};

// Checks the components an object lists itself, then its children. What an instance gets from its
// template is not visited again, since it was checked with the template's own file.
void ContentLibrary::CheckObject(CheckContext& ctx, const ObjectDesc& desc) {
  for (const ComponentDesc& c : desc.components) {
    std::unique_ptr<Component> scratch = c.type->make();
    for (const auto& [key, value] : c.fields.items()) {
      if (key == "type") continue;
      const std::string at = c.pointer + "/" + EscapePointer(key);
      const FieldInfo* field = c.type->Field(key);
      // Set before the field is looked at, so both an unknown field and a fault raised inside its
      // reader carry this place.
      ctx.At() = Location(at);
      if (!field) {
        ctx.Fault("unknown field \"" + key + "\" of " + c.type->name +
                  " (its fields: " + c.type->FieldNames() + ")");
        continue;
      }
      field->read(*scratch, value, ctx);
    }
    // Runs after the loop, when the given fields have been read, and with the location moved back
    // from the last field to the component.
    if (c.type->validate) {
      ctx.At() = Location(c.pointer);
      c.type->validate(*scratch, ctx);
    }
  }
  for (const ObjectDesc& child : desc.children) CheckObject(ctx, child);
}

// The roots serve twice: as the objects to check, and as the tree in which references are looked
// up. A template passes its single root, so its references cannot reach objects of the scene that
// uses it.
void ContentLibrary::Check(const std::string& file, const std::vector<const ObjectDesc*>& roots) {
  CheckContext ctx(*this, file, roots);
  for (const ObjectDesc* root : roots) CheckObject(ctx, *root);
}

// ---------------------------------------------------------------- instancing

// Applies field values to live components and wires references once the file's objects exist.
class InstanceContext : public ReadContext {
 public:
  InstanceContext(ContentLibrary& library, std::string file)
      : library_(library), file_(std::move(file)) {}

  // Goes to the log and not to the library's list, so a fault met while building does not count
  // against a file being loaded.
  void Fault(std::string message) override {
    Log::Error("Content " + file_ + ":" + pointer_ + ": " + message);
  }
  // Only noted here, because the target may be a later sibling that does not exist yet. The
  // pointer is stored too, as pointer_ will have moved on by the time Resolve reports a problem.
  void Reference(ReferenceRequest request) override {
    pending_.push_back({std::move(request), pointer_});
  }
  const Template* TemplateAt(std::string_view resourcePath) override {
    auto* entry = library_.TemplateFor(resourcePath);
    if (!entry || !entry->ok) {
      Fault("no usable template \"" + std::string(resourcePath) + "\"");
      return nullptr;
    }
    return entry->built.get();
  }
  // The index is not added to the location here, so a fault in a list element is logged at its
  // field.
  void Element(size_t, const std::function<void()>& read) override { read(); }
  const void* AssetFile(const AssetLoader& loader, const std::string& path) override {
    std::string why;
    const void* asset = library_.LoadAsset(loader, path, why);
    if (!asset) Fault(why);
    return asset;
  }

  // Makes the object, applies what the description sets, then adds components and children.
  // References stay pending, so the caller must call Resolve with the roots once they are all
  // built.
  Object& Build(World& world, const ObjectDesc& desc, Transform* parent) {
    Object* o = nullptr;
    if (desc.instanceOf) {
      o = &world.Instantiate(*desc.instanceOf, parent);
      // With no name of its own the instance keeps the one the template gave it.
      if (!desc.name.empty()) o->Name(desc.name);
    } else {
      o = &world.CreateObject(desc.name, parent);
    }
    if (desc.tag) o->Tag(*desc.tag);
    Transform& t = o->transform();
    if (desc.position) t.LocalPosition(*desc.position);
    if (desc.rotation) t.LocalEulerAngles(*desc.rotation);
    if (desc.scale) t.LocalScale(*desc.scale);
    for (const ComponentDesc& c : desc.components) {
      Component& component = c.type->add(*o);
      for (const auto& [key, value] : c.fields.items()) {
        if (key == "type") continue;
        // An unknown field is passed over in silence here; reporting it is CheckObject's part.
        if (const FieldInfo* field = c.type->Field(key)) {
          pointer_ = c.pointer + "/" + EscapePointer(key);
          field->read(component, value, *this);
        }
      }
    }
    for (const ObjectDesc& child : desc.children) Build(world, child, &t);
    // Applied only when given, so an instance without "active" keeps the state its template set.
    if (desc.active) o->SetActive(*desc.active);
    return *o;
  }

  // Wires the noted references in the order they were read. One that fails is logged and left
  // unassigned, and the rest still go ahead.
  void Resolve(const std::vector<Object*>& roots) {
    for (auto& [request, pointer] : pending_) {
      pointer_ = pointer;
      Object* target = Find(roots, request.path);
      if (!target) {
        Fault("no object at \"" + request.path + "\"");
        continue;
      }
      Component* component = nullptr;
      if (request.fits) {
        // If several components fit, the first in the object's order is taken.
        for (const auto& c : target->Components())
          if (request.fits(*c)) {
            component = c.get();
            break;
          }
        if (!component) {
          Fault("the object at \"" + request.path + "\" lacks " + request.wanted);
          continue;
        }
      }
      // The component is null when the request had no test, meaning that the object alone was
      // wanted.
      request.assign(target, component);
    }
    // Emptied so that another call would not assign the same references again.
    pending_.clear();
  }

 private:
  // For "Gate/Left/Lamp" it looks for a root named "Gate" and asks its transform for "Left/Lamp".
  // If that root lacks the rest of the path, the search goes on to further roots of the same name.
  static Object* Find(const std::vector<Object*>& roots, std::string_view path) {
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (Object* root : roots) {
      if (root->Name() != first) continue;
      if (slash == std::string_view::npos) return root;
      if (Transform* t = root->transform().Find(path.substr(slash + 1))) return &t->object();
    }
    return nullptr;
  }

  ContentLibrary& library_;
  std::string file_;
  std::string pointer_;
  std::vector<std::pair<ReferenceRequest, std::string>> pending_;
};

// ---------------------------------------------------------------- the library

namespace {

// Thrown while parsing a file that nests deeper than kMaxJsonDepth.
struct TooDeep {
  std::string pointer;
};

}  // namespace

// Parses with a callback that follows the parser's position. This is what allows a repeated key to
// be reported: the parser by itself would keep one value and say nothing. A repeated key is a
// fault but does not stop the parse, while too much depth does.
Json ContentLibrary::ParseChecked(const std::string& text, const std::string& shown) {
  // Where the parser stands: one entry for each list or object it is in.
  struct Level {
    bool object;
    // The key whose value is being read. It stays set while deeper levels are open, so they can be
    // named through it.
    std::string key;
    size_t index = 0;                                 // in a list: the element's
    std::map<std::string, size_t, std::less<>> keys;  // in an object: each key's place
  };
  std::vector<Level> levels;
  // Names the place reached through the first count levels: an object at key "objects" holding a
  // list at index 2 gives "/objects/2". Leaving out the last level names the container itself.
  const auto pointer = [&levels](size_t count) {
    std::string p;
    for (size_t i = 0; i < count; ++i)
      p +=
          "/" + (levels[i].object ? EscapePointer(levels[i].key) : std::to_string(levels[i].index));
    return p;
  };
  // Called when a value is complete. In a list the next element then has the following index; in
  // an object the next key event sets the place instead.
  const auto next = [&levels] {
    if (!levels.empty() && !levels.back().object) ++levels.back().index;
  };
  return Json::parse(text, [&](int, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
      case Json::parse_event_t::array_start:
        // Bounded before anything recursive walks the document.
        if (levels.size() >= kMaxJsonDepth) throw TooDeep{pointer(levels.size())};
        levels.push_back({event == Json::parse_event_t::object_start, {}, 0, {}});
        break;
      case Json::parse_event_t::key: {
        Level& level = levels.back();
        level.key = parsed.get<std::string>();
        const size_t place = level.keys.size() + 1;
        if (const auto [it, added] = level.keys.emplace(level.key, place); !added)
          Fault(shown, pointer(levels.size() - 1),
                "the key \"" + level.key + "\" is given twice (keys " + std::to_string(it->second) +
                    " and " + std::to_string(place) + " of the object)");
        break;
      }
      case Json::parse_event_t::object_end:
      case Json::parse_event_t::array_end:
        // The closed level goes first, so that next() counts the finished list or object as one
        // element of the list around it.
        levels.pop_back();
        next();
        break;
      case Json::parse_event_t::value:
        next();
        break;
    }
    // True tells the parser to keep the value; the callback watches but drops nothing.
    return true;
  });
}

// Keeps a pointer to the registry, which must therefore outlive the library.
ContentLibrary::ContentLibrary(std::filesystem::path root, const Registry& registry)
    : root_(std::move(root)), registry_(&registry) {}

// Defined here, where TemplateEntry is complete, as destroying the unique_ptrs that hold the
// entries requires.
ContentLibrary::~ContentLibrary() = default;

// Gives "build.json:/scenes/1: no scene file ..." with a pointer, and "build.json: cannot read the
// file" without one.
void ContentLibrary::Fault(const std::string& file, const std::string& pointer,
                           const std::string& message) {
  faults_.push_back(file + (pointer.empty() ? "" : ":" + pointer) + ": " + message);
}

std::optional<Json> ContentLibrary::ReadJson(const std::filesystem::path& file,
                                             const std::string& shown) {
  // Counts attempts, so a file that cannot be opened is included.
  ++files_;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    Fault(shown, "", "cannot read the file");
    return std::nullopt;
  }
  // In blocks: a stream's characters one at a time were most of the start in a page.
  std::string text;
  std::array<char, 16384> block;
  // The last, partly filled block makes read fail but still leaves its bytes, hence the test of
  // gcount. A file of 20000 bytes comes as 16384 and then 3616, and the next round, with a count
  // of 0, ends the loop.
  while (in.read(block.data(), block.size()) || in.gcount() > 0)
    text.append(block.data(), static_cast<size_t>(in.gcount()));
  try {
    return ParseChecked(text, shown);
  } catch (const TooDeep& deep) {
    Fault(shown, deep.pointer,
          "nested deeper than " + std::to_string(kMaxJsonDepth) + " lists and objects");
    return std::nullopt;
  } catch (const Json::exception& e) {
    // nlohmann's texts read "[json.exception.parse_error.101] parse error at line 1, ..." and,
    // for a number too large for a double, "[json.exception.out_of_range.406] number ...".
    std::string what = e.what();
    if (const size_t at = what.find("] "); at != std::string::npos) what = what.substr(at + 2);
    constexpr std::string_view kParse = "parse error ";
    Fault(shown, "",
          what.starts_with(kParse) ? "not valid JSON " + what.substr(kParse.size())
                                   : "not valid JSON: " + what);
    return std::nullopt;
  }
}

namespace {

// Whether path, its links resolved, lies inside folder (its links resolved too).
bool Inside(const std::filesystem::path& folder, const std::filesystem::path& path) {
  // The weak form also accepts a path whose last parts do not exist, so a missing file can still
  // be judged by where it would lie.
  const std::filesystem::path in = std::filesystem::weakly_canonical(folder);
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(path);
  // Compares whole path parts, not characters: "/data/content2" does not count as inside
  // "/data/content", though the text begins the same. The folder itself does count as inside.
  return std::mismatch(in.begin(), in.end(), resolved.begin(), resolved.end()).first == in.end();
}

}  // namespace

// Turns a template path such as "ui/button" into the file resources/ui/button.json. On failure the
// result is empty and why holds the reason; no fault is recorded, so the caller decides where it
// belongs.
std::optional<std::filesystem::path> ContentLibrary::ResolveResource(std::string_view path,
                                                                     std::string& why) const {
  // Only successes are remembered, so a template that was missing is looked for again at the next
  // request.
  if (auto it = resolved_.find(path); it != resolved_.end()) return it->second;
  const std::string shown(path);
  // Must come first, because path.front() below may not be called on an empty view.
  if (path.empty()) {
    why = "an empty template path";
    return std::nullopt;
  }
  const std::filesystem::path p(shown);
  // The leading slash and backslash are tested separately because is_absolute() follows the rules
  // of the platform it runs on.
  if (p.is_absolute() || path.front() == '/' || path.front() == '\\') {
    why = "the template path \"" + shown + "\" is absolute; it must lie inside resources/";
    return std::nullopt;
  }
  for (std::string_view part : SplitPath(path)) {
    // The test is for a whole part, so "a..b" is allowed and "a/../b" is not. Backslashes and
    // colons are refused on each platform, since on Windows they can separate parts or name a
    // drive.
    if (part == ".." || part.find('\\') != std::string_view::npos ||
        part.find(':') != std::string_view::npos) {
      why = "the template path \"" + shown + "\" leaves resources/";
      return std::nullopt;
    }
  }
  // The extension is appended, not replaced, so "level.1" names level.1.json. Links are resolved
  // here too, and the check that follows catches one that points out of the folder.
  const std::filesystem::path file =
      std::filesystem::weakly_canonical(root_ / "resources" / (shown + ".json"));
  if (!Inside(root_ / "resources", file)) {
    why = "the template path \"" + shown + "\" leaves resources/";
    return std::nullopt;
  }
  if (!std::filesystem::is_regular_file(file)) {
    why = "no template \"" + shown + "\" (resources/" + shown + ".json)";
    return std::nullopt;
  }
  resolved_.emplace(shown, file);
  return file;
}

// Reads a file named relative to the content folder. On false, why is set and bytes must not be
// used; an empty file succeeds with no bytes.
bool ContentLibrary::ReadContentFile(const std::string& path, std::vector<uint8_t>& bytes,
                                     std::string& why) const {
  const std::filesystem::path p(path);
  // The empty test stands first so that front() is not called on an empty string.
  bool leaves = path.empty() || p.is_absolute() || path.front() == '/' || path.front() == '\\';
  for (std::string_view part : SplitPath(path))
    leaves = leaves || part == ".." || part.find('\\') != std::string_view::npos ||
             part.find(':') != std::string_view::npos;
  const std::filesystem::path root = std::filesystem::weakly_canonical(root_);
  const std::filesystem::path file = std::filesystem::weakly_canonical(root / p);
  // Also through links: what the path finally names must lie in the folder.
  const auto [end, _] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
  if (leaves || end != root.end()) {
    why = "the path \"" + path + "\" leaves the content folder";
    return false;
  }
  std::error_code error;
  // The form with an error code is used so that a missing file leads to the message below and not
  // to an exception.
  const auto size = std::filesystem::file_size(file, error);
  if (error || !std::filesystem::is_regular_file(file)) {
    why = "no file \"" + path + "\" in the content folder";
    return false;
  }
  // Tested before the buffer is sized, so an oversized file costs no memory. The shift by 20 turns
  // bytes into MiB for the message.
  if (size > kMaxAssetFileBytes) {
    why = path + ": " + std::to_string(size) + " bytes, more than the " +
          std::to_string(kMaxAssetFileBytes >> 20) + " MiB an asset file may have";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  bytes.resize(size);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    why = path + ": cannot read the file";
    return false;
  }
  return true;
}

// Returns the decoded asset for a path, which the cache goes on owning, or null with why set.
// Failures are cached as well: a second request for a broken file gives the same reason without
// reading it again.
const void* ContentLibrary::LoadAsset(const AssetLoader& loader, const std::string& path,
                                      std::string& why) {
  auto it = assets_.find(path);
  if (it == assets_.end()) {
    AssetEntry entry;
    std::vector<uint8_t> bytes;
    ++files_;
    if (ReadContentFile(path, bytes, entry.why)) {
      const AssetFileReader readPart = [this](const std::string& part, std::vector<uint8_t>& out,
                                              std::string& partWhy) {
        // Noted so that FilesRead can list the further files an asset draws on, such as parts its
        // own file names.
        assetParts_.push_back(part);
        return ReadContentFile(part, out, partWhy);
      };
      std::string decodeWhy;
      // The loader's decodeChecked is used only when the content is taken as already checked and
      // the loader has one; otherwise decode does the work.
      const AssetLoader::Decode& decode =
          assumeChecked_ && loader.decodeChecked ? loader.decodeChecked : loader.decode;
      entry.asset = decode(path, bytes, readPart, decodeWhy);
      if (!entry.asset) entry.why = path + ": " + decodeWhy;
    }
    it = assets_.emplace(path, std::move(entry)).first;
  }
  // Set on success too, when it is empty, so a reason left in the caller's string from before is
  // cleared.
  why = it->second.why;
  return it->second.asset.get();
}

// Lists what was asked for, including files that turned out faulty. One file may be both an asset
// and a part of another, so repeats are dropped, and sorting comes first because unique removes
// only neighbours.
std::vector<std::string> ContentLibrary::FilesRead() const {
  std::vector<std::string> files = assetParts_;
  for (const auto& [path, entry] : assets_) files.push_back(path);
  for (const auto& [path, scene] : scenes_) files.push_back(path);
  for (const auto& [path, entry] : templates_) files.push_back(entry->file);
  files.push_back("build.json");
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  return files;
}

// Returns the cached entry or reads the file to make one. The entry may be faulty or still
// loading, so callers must look at ok and loading; null means that the path did not resolve.
ContentLibrary::TemplateEntry* ContentLibrary::TemplateFor(std::string_view resourcePath) {
  if (auto it = templates_.find(resourcePath); it != templates_.end()) return it->second.get();
  std::string why;
  const auto file = ResolveResource(resourcePath, why);
  if (!file) return nullptr;
  auto entry = std::make_unique<TemplateEntry>();
  // Stays valid after the entry moves into the map and while nested loads add more, because the
  // map holds a pointer and the entry itself stays in place.
  TemplateEntry& e = *entry;
  e.file = "resources/" + std::string(resourcePath) + ".json";
  templates_.emplace(std::string(resourcePath), std::move(entry));
  // Made first, so a template may name itself in a field (a spawner of copies).
  ContentLibrary* library = this;
  e.built = std::make_unique<Template>(std::string(resourcePath),
                                       [library, &e](World& world, Transform* parent) -> Object& {
                                         // Each copy gets a context of its own, so its references
                                         // resolve within that copy and not in another one.
                                         InstanceContext ctx(*library, e.file);
                                         Object& root = ctx.Build(world, e.root, parent);
                                         ctx.Resolve({&root});
                                         return root;
                                       });
  // Faults of templates first loaded during this read are counted too, so a template that pulls in
  // a faulty one is not ok either.
  const size_t faultsBefore = faults_.size();
  if (auto json = ReadJson(*file, e.file)) {
    DescReader reader(*this, e.file);
    reader.Object(*json, "", e.root);
    // Values are checked even where the structure had faults, so every fault is listed at once.
    if (!assumeChecked_) Check(e.file, {&e.root});
  }
  // Cleared only after Check, which relies on the flag to let the template's fields name the
  // template itself.
  e.loading = false;
  e.ok = faults_.size() == faultsBefore;
  return &e;
}

// For users who want a ready template: gives null for a faulty one, where TemplateFor would return
// its entry.
const Template* ContentLibrary::LoadTemplate(std::string_view resourcePath) {
  // Templates asked for again (a track's thousands of characters) skip the path checks.
  if (auto it = templates_.find(resourcePath); it != templates_.end())
    return it->second->ok ? it->second->built.get() : nullptr;
  std::string why;
  if (!ResolveResource(resourcePath, why)) {
    // Added without a file or pointer, since the request came from code and not from a place in a
    // content file.
    faults_.push_back(why);
    return nullptr;
  }
  TemplateEntry* e = TemplateFor(resourcePath);
  return e && e->ok ? e->built.get() : nullptr;
}

// Fills scene from a parsed document, whether from disk or handed in. It returns nothing: callers
// compare the number of faults before and after.
void ContentLibrary::ReadScene(const Json& json, SceneDesc& scene) {
  const std::string& file = scene.file;
  if (!json.is_object() || !json.contains("objects") || !json["objects"].is_array()) {
    Fault(file, "", "found " + DescribeJson(json) + ", expected {\"objects\": [...]}");
    return;
  }
  DescReader reader(*this, file);
  const Json& objects = json["objects"];
  // Sized once, before pointers to the elements are collected below, as growing the list would
  // leave them dangling.
  scene.objects.resize(objects.size());
  for (size_t i = 0; i < objects.size(); ++i)
    reader.Object(objects[i], "/objects/" + std::to_string(i), scene.objects[i]);
  std::vector<const ObjectDesc*> roots;
  for (const ObjectDesc& o : scene.objects) roots.push_back(&o);
  if (!assumeChecked_) Check(file, roots);
  // Each object, its templates' included, as the scene will make them; counted without recursion.
  size_t made = 0;
  // Stops one past the limit, so templates that multiply through nesting cannot make the count run
  // long. With a limit of 3, a scene of five objects ends the loop at 4, which is enough for the
  // test below.
  for (std::vector<const ObjectDesc*> open = roots; !open.empty() && made <= kMaxSceneObjects;) {
    const ObjectDesc* o = open.back();
    open.pop_back();
    ++made;
    for (const ObjectDesc* child : DescPath::ChildrenOf(*o)) open.push_back(child);
  }
  if (made > kMaxSceneObjects)
    Fault(file, "",
          "the scene makes more than " + std::to_string(kMaxSceneObjects) +
              " objects (templates' objects included), the most a scene may hold");
}

const ContentLibrary::SceneDesc* ContentLibrary::LoadScene(const std::string& relativePath) {
  if (auto it = scenes_.find(relativePath); it != scenes_.end()) return it->second.get();
  auto scene = std::make_unique<SceneDesc>();
  scene->file = relativePath;
  const size_t faultsBefore = faults_.size();
  // A document given through ProvideScene takes the place of the file on disk, which is then not
  // read.
  if (auto provided = providedScenes_.find(relativePath); provided != providedScenes_.end())
    ReadScene(provided->second, *scene);
  else if (auto json = ReadJson(root_ / relativePath, relativePath))
    ReadScene(*json, *scene);
  // Taken before the next line gives the scene to the cache; the description stays at the same
  // address, so the pointer remains good.
  const SceneDesc* result = faults_.size() == faultsBefore ? scene.get() : nullptr;
  scenes_.emplace(relativePath, std::move(scene));
  return result;
}

// Reads the document just as a scene load would, then hands back the faults this added and cuts
// the shared list to its former length. The description is local, so a scene cached under the same
// path is left as it was.
std::vector<std::string> ContentLibrary::CheckScene(const std::string& relativePath,
                                                    const Json& document) {
  const size_t faultsBefore = faults_.size();
  SceneDesc scene;
  scene.file = relativePath;
  ReadScene(document, scene);
  std::vector<std::string> found(faults_.begin() + static_cast<long>(faultsBefore), faults_.end());
  faults_.resize(faultsBefore);
  return found;
}

void ContentLibrary::ProvideScene(const std::string& relativePath, Json document) {
  // Dropped so that the next load reads the new document. This destroys the old description, so no
  // ScenePieces made from it may still be working.
  scenes_.erase(relativePath);
  providedScenes_[relativePath] = std::move(document);
}

// A scene file's root objects one at a time, for a load spread over frames.
class ContentLibrary::ScenePieces final : public SceneBuilder {
 public:
  ScenePieces(ContentLibrary& library, const SceneDesc& scene)
      : ctx_(library, scene.file), scene_(scene) {}
  // Builds one root per call and returns true once all exist; the number built so far is also the
  // index of the next. A scene of three roots is done on the third call, an empty one on the
  // first.
  bool Step(World& world) override {
    if (roots_.size() < scene_.objects.size())
      roots_.push_back(&ctx_.Build(world, scene_.objects[roots_.size()], nullptr));
    return roots_.size() == scene_.objects.size();
  }
  // Waits for the last root because a reference may lead from one root to another. The context is
  // a member so that references noted in earlier frames are still held.
  void Finish(World&) override { ctx_.Resolve(roots_); }

 private:
  InstanceContext ctx_;
  const SceneDesc& scene_;
  std::vector<Object*> roots_;
};

// Reads build.json and makes an entry for each usable scene, in the order given. A bad path is
// recorded as a fault and skipped, so the others are still looked at.
std::vector<SceneEntry> ContentLibrary::LoadBuildList() {
  std::vector<SceneEntry> list;
  auto json = ReadJson(root_ / "build.json", "build.json");
  if (!json) return list;
  if (!json->is_object() || !json->contains("scenes") || !(*json)["scenes"].is_array()) {
    Fault("build.json", "", "found " + DescribeJson(*json) + ", expected {\"scenes\": [...]}");
    return list;
  }
  const Json& scenes = (*json)["scenes"];
  for (size_t i = 0; i < scenes.size(); ++i) {
    const std::string at = "/scenes/" + std::to_string(i);
    if (!scenes[i].is_string()) {
      Fault("build.json", at, "found " + DescribeJson(scenes[i]) + ", expected a scene file path");
      continue;
    }
    const std::string path = scenes[i].get<std::string>();
    std::string why;
    if (path.find('\0') != std::string::npos) {
      Fault("build.json", at, "the scene path holds a NUL byte");
      continue;
    }
    // Refuses ".." anywhere in the text, even within a name, and then resolves links to see where
    // the path really ends.
    if (path.find("..") != std::string::npos || std::filesystem::path(path).is_absolute() ||
        !Inside(root_, root_ / path)) {
      Fault("build.json", at, "the scene path \"" + path + "\" leaves the content folder");
      continue;
    }
    // A provided scene needs no file on disk.
    if (!providedScenes_.contains(path) && !std::filesystem::is_regular_file(root_ / path)) {
      Fault("build.json", at, "no scene file \"" + path + "\"");
      continue;
    }
    if (auto entry = LoadSceneEntry(path)) list.push_back(std::move(*entry));
  }
  return list;
}

// Gives something to build in each case: when the scene cannot be had, an empty description,
// static so that the reference outlives the call. Faults this load added are logged, as a build
// has no caller to hand them to.
const ContentLibrary::SceneDesc& ContentLibrary::SceneToBuild(const std::string& relativePath) {
  static const SceneDesc kNothing;
  const size_t faultsBefore = faults_.size();
  const SceneDesc* scene = LoadScene(relativePath);
  for (size_t i = faultsBefore; i < faults_.size(); ++i) Log::Error(faults_[i]);
  return scene ? *scene : kNothing;
}

// An entry offers two ways to build the scene, in one go or root by root. Both hold a pointer to
// the library, which must outlive the entry.
std::optional<SceneEntry> ContentLibrary::LoadSceneEntry(const std::string& relativePath) {
  // Read now, so that a fault refuses the entry; checked content waits for the first build.
  if (!assumeChecked_ && !LoadScene(relativePath)) return std::nullopt;
  ContentLibrary* library = this;
  return SceneEntry{relativePath,
                    [library, relativePath](World& world) {
                      // Looked up at each build and not captured, so a document provided since the
                      // entry was made is the one that gets built.
                      const SceneDesc& scene = library->SceneToBuild(relativePath);
                      InstanceContext ctx(*library, scene.file);
                      std::vector<Object*> roots;
                      for (const ObjectDesc& o : scene.objects)
                        roots.push_back(&ctx.Build(world, o, nullptr));
                      // After the loop, so that a reference in the first root can reach an object
                      // in the last.
                      ctx.Resolve(roots);
                    },
                    [library, relativePath] {
                      return std::make_unique<ScenePieces>(*library,
                                                           library->SceneToBuild(relativePath));
                    }};
}

// Loads the listed scenes and then the templates under resources/, so templates that no scene uses
// are checked as well. The content rules come last.
void ContentLibrary::CheckAll() {
  const std::vector<SceneEntry> list = LoadBuildList();
  const std::filesystem::path resources = root_ / "resources";
  if (std::filesystem::is_directory(resources)) {
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(resources)) {
      if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
      std::filesystem::path rel = std::filesystem::relative(entry.path(), resources);
      // Brings the file to the form content uses, so that both share one cache entry:
      // resources/ui/button.json becomes "ui/button", with forward slashes on each platform.
      rel.replace_extension();
      paths.push_back(rel.generic_string());
    }
    // Directory order is unspecified; sorting lists the faults in the same order each time.
    std::sort(paths.begin(), paths.end());
    for (const std::string& p : paths) TemplateFor(p);
  }
  // The rules read values the files' own checks have passed: a faulty file would only make
  // them repeat its fault in other words.
  if (!faults_.empty() || list.empty()) return;
  // The first scene in the build list is the startup scene, and the rules look at its objects.
  const SceneDesc* startup = LoadScene(list.front().name);
  const ContentView view(*this, startup->file, startup->objects, list.size());
  for (const auto& [name, rule] : registry_->ContentRules()) rule(view);
}

// ---------------------------------------------------------------- the view of content rules

ContentView::ContentView(ContentLibrary& library, const std::string& file,
                         const std::vector<ObjectDesc>& objects, size_t sceneCount)
    : library_(library), file_(file), sceneCount_(sceneCount) {
  // Points into the caller's list, which must stay unchanged while the view is in use.
  for (const ObjectDesc& o : objects) roots_.push_back(&o);
}

const ObjectDesc* ContentView::FindActive(std::string_view name) const {
  return FirstActive([name](const ObjectDesc& o) { return DescPath::NameOf(o) == name; });
}

const ObjectDesc* ContentView::FindActiveWith(std::string_view typeName) const {
  return FirstActive([&](const ObjectDesc& o) { return ComponentOf(o, typeName) != nullptr; });
}

// Returns the first match in the order the objects are written, a parent before its children, or
// null if there is none.
const ObjectDesc* ContentView::FirstActive(
    const std::function<bool(const ObjectDesc&)>& match) const {
  // Depth first with an explicit stack: nesting is bounded by the parser, not by this walk.
  std::vector<const ObjectDesc*> open(roots_.rbegin(), roots_.rend());
  while (!open.empty()) {
    const ObjectDesc* o = open.back();
    open.pop_back();
    // The instance's own value wins over its template's, and with neither the object is active. An
    // instance that says true is visited even if its template's root says false.
    const std::optional<bool> active = o->active         ? o->active
                                       : o->templateRoot ? o->templateRoot->active
                                                         : std::nullopt;
    // The children are not pushed either, so an inactive object hides its whole subtree.
    if (!active.value_or(true)) continue;
    if (match(*o)) return o;
    const std::vector<const ObjectDesc*> children = DescPath::ChildrenOf(*o);
    // Pushed in reverse so that the first child is popped next: children A and B go on as B, A.
    open.insert(open.end(), children.rbegin(), children.rend());
  }
  return nullptr;
}

// Null covers both a missing object and an ambiguous path; the reason is dropped.
const ObjectDesc* ContentView::Resolve(std::string_view path) const {
  return DescPath::Resolve(roots_, path).object;
}

// Compares the exact type name. With several of one type the first is returned, and a template's
// components come before the instance's own.
const ComponentDesc* ContentView::ComponentOf(const ObjectDesc& object,
                                              std::string_view typeName) const {
  for (const ComponentDesc* c : DescPath::ComponentsOf(object))
    if (c->type->name == typeName) return c;
  return nullptr;
}

// Gives a rule a detached component with the described values, owned by the caller. References are
// checked against the view's roots but not assigned, so a rule should look up their targets with
// Resolve.
std::unique_ptr<Component> ContentView::Read(const ComponentDesc& desc) const {
  std::unique_ptr<Component> component = desc.type->make();
  CheckContext ctx(library_, file_, roots_);
  for (const auto& [key, value] : desc.fields.items())
    if (const FieldInfo* field = desc.type->Field(key)) field->read(*component, value, ctx);
  return component;
}

// Loads the template if need be, so faults in its file may be added to the list. A template with
// faults counts as absent.
bool ContentView::HasTemplate(std::string_view resourcePath) const {
  std::string why;
  if (!library_.ResolveResource(resourcePath, why)) return false;
  const ContentLibrary::TemplateEntry* entry = library_.TemplateFor(resourcePath);
  return entry && entry->ok;
}

void ContentView::Fault(const std::string& pointer, const std::string& message) const {
  library_.Fault(file_, pointer, message);
}

// Looks among the provided templates first, which works without a library, and then asks the
// library.
const Template* Resources::Load(std::string_view resourcePath) {
  if (auto it = provided_.find(resourcePath); it != provided_.end()) return it->second;
  if (!library_) {
    Log::Error("No content library: cannot load \"" + std::string(resourcePath) + "\"");
    return nullptr;
  }
  // Marks where this call's faults begin, so that only new ones are logged. A faulty template
  // asked for again adds none and returns null quietly.
  const size_t before = library_->Faults().size();
  const Template* t = library_->LoadTemplate(resourcePath);
  for (size_t i = before; i < library_->Faults().size(); ++i) Log::Error(library_->Faults()[i]);
  return t;
}

}  // namespace engine
