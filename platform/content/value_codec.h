// How each kind of designer value is read from and written to a content file. A field of a
// type without a codec does not compile, so every registered field is loadable.
//
// Values: bool, int, float, string, vectors [x, y, z], rotations as Euler degrees [x, y, z],
// colours ("#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] in 0..1), enums by name or number, lists,
// references to an object or a component by path from the file's root ("Runner/Body"),
// templates by resource path, and named assets.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/ref.h"
#include "platform/math/color.h"
#include "platform/math/math.h"

namespace engine {

class Template;
using Json = nlohmann::ordered_json;

// A reference asked for by a value, resolved once every object of the file exists.
struct ReferenceRequest {
  std::string path;
  // What the path must name, for messages: "an object" or "a Rigidbody".
  std::string wanted;
  // For component references: whether a component is of the wanted type.
  std::function<bool(const Component&)> fits;
  // Receives the object and (for component references) the component.
  std::function<void(Object*, Component*)> assign;
};

// Reads another file a file names (a .gltf's buffers), by its path in the content folder; false
// with the reason in `why`.
using AssetFileReader =
    std::function<bool(const std::string& path, std::vector<uint8_t>& bytes, std::string& why)>;

// How a kind of asset is read from a file in the content folder ("models/runner.glb"): the file
// endings it takes, and the decoder, which gives nullptr with the reason in `why`; for content
// checked when it was packaged (ContentLibrary::AssumeChecked) a decoder may be given that
// leaves its work for the asset's first use.
struct AssetLoader {
  using Decode = std::function<std::shared_ptr<const void>(
      const std::string& path, std::span<const uint8_t> bytes, const AssetFileReader& readFile,
      std::string& why)>;
  std::vector<std::string> extensions;
  Decode decode;
  Decode decodeChecked = {};
  bool Takes(std::string_view path) const {
    for (const std::string& e : extensions)
      if (path.size() > e.size() && path.ends_with(e)) return true;
    return false;
  }
};

// What a codec can ask of the loader while it reads a value.
class ReadContext {
 public:
  virtual ~ReadContext() = default;
  // Reports a fault at the value being read: "found X, expected Y" and the like.
  virtual void Fault(std::string message) = 0;
  virtual void Reference(ReferenceRequest request) = 0;
  // The template at a resource path, or nullptr after reporting why.
  virtual const Template* TemplateAt(std::string_view resourcePath) = 0;
  // Reads element i of a list with the location moved into it.
  virtual void Element(size_t index, const std::function<void()>& read) = 0;
  // The asset in a file of the content folder, decoded once and kept while the content is;
  // nullptr after reporting why (missing, outside the folder, corrupt).
  virtual const void* AssetFile(const AssetLoader& loader, const std::string& path) = 0;
};

// A path or name that names something else: an object, a component type, a template, an asset.
Json ReferenceSchema(const std::string& kind);

// "a string", "a number"... for what a file holds.
std::string DescribeJson(const Json& j);
// The registered name of a component type, or its C++ name.
std::string ComponentTypeName(std::type_index type);

void ExpectedFault(const Json& j, std::string_view expected, ReadContext& ctx);

// Reads a value JSON holds as is, when the file has the right kind.
template <class V>
void ReadPlain(const Json& j, bool rightKind, V& out, std::string_view expected, ReadContext& ctx) {
  if (rightKind)
    out = j.get<V>();
  else
    ExpectedFault(j, expected, ctx);
}

// A name or path: true with `name` set, true with it empty for null, false after a fault.
bool ReadName(const Json& j, std::string_view expected, ReadContext& ctx, std::string& name);

template <class V, class Enable = void>
struct ValueCodec;

template <>
struct ValueCodec<bool> {
  static std::string_view Expected() { return "a boolean"; }
  static void Read(const Json& j, bool& out, ReadContext& ctx) {
    ReadPlain(j, j.is_boolean(), out, Expected(), ctx);
  }
  static Json Write(bool v) { return v; }
  static Json Schema() { return {{"type", "boolean"}}; }
};

// The whole number JSON holds, when it has one a 64-bit integer can hold (a huge unsigned one
// must not wrap around to a small negative).
std::optional<int64_t> WholeNumber(const Json& j);

template <>
struct ValueCodec<int> {
  static std::string_view Expected() { return "a whole number"; }
  static void Read(const Json& j, int& out, ReadContext& ctx) {
    const std::optional<int64_t> v = WholeNumber(j);
    if (v && *v >= std::numeric_limits<int>::min() && *v <= std::numeric_limits<int>::max())
      out = static_cast<int>(*v);
    else if (j.is_number())
      ctx.Fault(
          "the number is out of range, expected a whole number from -2147483648 to "
          "2147483647");
    else
      ExpectedFault(j, Expected(), ctx);
  }
  static Json Write(int v) { return v; }
  static Json Schema() {
    return {{"type", "integer"},
            {"minimum", std::numeric_limits<int>::min()},
            {"maximum", std::numeric_limits<int>::max()}};
  }
};

template <>
struct ValueCodec<float> {
  static std::string_view Expected() { return "a number"; }
  static void Read(const Json& j, float& out, ReadContext& ctx) {
    if (j.is_number() && std::abs(j.get<double>()) > std::numeric_limits<float>::max())
      ctx.Fault("the number is out of range, expected a number of at most 3.4e38 either way");
    else
      ReadPlain(j, j.is_number(), out, Expected(), ctx);
  }
  static Json Write(float v) { return v; }
  static Json Schema() { return {{"type", "number"}}; }
};

template <>
struct ValueCodec<std::string> {
  static std::string_view Expected() { return "a string"; }
  static void Read(const Json& j, std::string& out, ReadContext& ctx) {
    ReadPlain(j, j.is_string(), out, Expected(), ctx);
  }
  static Json Write(const std::string& v) { return v; }
  static Json Schema() { return {{"type", "string"}}; }
};

// The schema of a list of n numbers.
Json NumbersSchema(size_t n);

// Reads n numbers from an array into out; false after reporting a fault.
bool ReadNumbers(const Json& j, size_t minCount, size_t maxCount, float* out,
                 std::string_view expected, ReadContext& ctx);

template <>
struct ValueCodec<Vec2> {
  static std::string_view Expected() { return "a vector [x, y]"; }
  static void Read(const Json& j, Vec2& out, ReadContext& ctx) {
    float v[2];
    if (ReadNumbers(j, 2, 2, v, Expected(), ctx)) out = {v[0], v[1]};
  }
  static Json Write(const Vec2& v) { return Json::array({v.x, v.y}); }
  static Json Schema() { return NumbersSchema(2); }
};

template <>
struct ValueCodec<Vec3> {
  static std::string_view Expected() { return "a vector [x, y, z]"; }
  static void Read(const Json& j, Vec3& out, ReadContext& ctx) {
    float v[3];
    if (ReadNumbers(j, 3, 3, v, Expected(), ctx)) out = {v[0], v[1], v[2]};
  }
  static Json Write(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
  static Json Schema() { return NumbersSchema(3); }
};

template <>
struct ValueCodec<Vec4> {
  static std::string_view Expected() { return "a vector [x, y, z, w]"; }
  static void Read(const Json& j, Vec4& out, ReadContext& ctx) {
    float v[4];
    if (ReadNumbers(j, 4, 4, v, Expected(), ctx)) out = {v[0], v[1], v[2], v[3]};
  }
  static Json Write(const Vec4& v) { return Json::array({v.x, v.y, v.z, v.w}); }
  static Json Schema() { return NumbersSchema(4); }
};

template <>
struct ValueCodec<Quat> {
  static std::string_view Expected() { return "Euler angles in degrees [x, y, z]"; }
  static void Read(const Json& j, Quat& out, ReadContext& ctx) {
    float v[3];
    if (ReadNumbers(j, 3, 3, v, Expected(), ctx)) out = QuatFromEuler({v[0], v[1], v[2]});
  }
  static Json Write(const Quat& q) { return ValueCodec<Vec3>::Write(EulerFromQuat(q)); }
  static Json Schema() { return NumbersSchema(3); }
};

template <>
struct ValueCodec<Color> {
  static std::string_view Expected() {
    return "a colour (\"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a])";
  }
  static void Read(const Json& j, Color& out, ReadContext& ctx);
  static Json Write(const Color& c);
  static Json Schema();
};

// Names of an enum's values, registered once with Registry-side helpers (RegisterEnum).
template <class E>
struct EnumNames {
  static inline std::vector<std::pair<std::string, E>> values;
};

template <class E>
void RegisterEnum(std::initializer_list<std::pair<const char*, E>> values) {
  EnumNames<E>::values.clear();
  for (const auto& [name, value] : values) EnumNames<E>::values.emplace_back(name, value);
}

template <class E>
struct ValueCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static std::string Expected() {
    std::string names;
    for (const auto& [name, value] : EnumNames<E>::values)
      names += (names.empty() ? "" : ", ") + name;
    return "one of " + names;
  }
  static void Read(const Json& j, E& out, ReadContext& ctx) {
    for (const auto& [name, value] : EnumNames<E>::values) {
      if ((j.is_string() && j.get<std::string>() == name) ||
          WholeNumber(j) == static_cast<int64_t>(static_cast<std::underlying_type_t<E>>(value))) {
        out = value;
        return;
      }
    }
    ExpectedFault(j, Expected(), ctx);
  }
  static Json Write(E v) {
    for (const auto& [name, value] : EnumNames<E>::values)
      if (value == v) return name;
    return static_cast<std::underlying_type_t<E>>(v);
  }
  static Json Schema() {
    Json names = Json::array(), numbers = Json::array();
    for (const auto& [name, value] : EnumNames<E>::values) {
      names.push_back(name);
      numbers.push_back(static_cast<int64_t>(static_cast<std::underlying_type_t<E>>(value)));
    }
    return {{"anyOf", Json::array({{{"enum", names}}, {{"enum", numbers}}})}};
  }
};

template <class V>
struct ValueCodec<std::vector<V>> {
  static std::string Expected() { return "a list of " + std::string(ValueCodec<V>::Expected()); }
  static void Read(const Json& j, std::vector<V>& out, ReadContext& ctx) {
    if (!j.is_array()) {
      ExpectedFault(j, Expected(), ctx);
      return;
    }
    out.clear();
    out.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i)
      ctx.Element(i, [&, i] { ValueCodec<V>::Read(j[i], out[i], ctx); });
  }
  static Json Write(const std::vector<V>& v) {
    Json a = Json::array();
    for (const V& e : v) a.push_back(ValueCodec<V>::Write(e));
    return a;
  }
  static Json Schema() { return {{"type", "array"}, {"items", ValueCodec<V>::Schema()}}; }
};

// A reference to an object (Ref<Object>) or to a component of type T on the object at a path.
template <class T>
struct ValueCodec<Ref<T>> {
  static std::string Expected() {
    if constexpr (std::is_same_v<T, Object>)
      return "a path to an object";
    else
      return "a path to an object with a " + ComponentTypeName(typeid(T));
  }
  static void Read(const Json& j, Ref<T>& out, ReadContext& ctx) {
    ReferenceRequest request;
    if (!ReadName(j, Expected(), ctx, request.path)) return;
    out = nullptr;
    if (request.path.empty()) return;
    if constexpr (std::is_same_v<T, Object>) {
      request.wanted = "an object";
      request.assign = [&out](Object* o, Component*) { out = o; };
    } else {
      request.wanted = "an object with a " + ComponentTypeName(typeid(T));
      request.fits = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
      request.assign = [&out](Object*, Component* c) { out = dynamic_cast<T*>(c); };
    }
    ctx.Reference(std::move(request));
  }
  static Json Write(const Ref<T>& r) {
    if (!r) return nullptr;
    if constexpr (std::is_same_v<T, Object>)
      return r->Path();
    else
      return r->object().Path();
  }
  static Json Schema() {
    if constexpr (std::is_same_v<T, Object>)
      return ReferenceSchema("object");
    else
      return ReferenceSchema(ComponentTypeName(typeid(T)));
  }
};

template <>
struct ValueCodec<const Template*> {
  static std::string_view Expected() { return "a template path"; }
  static void Read(const Json& j, const Template*& out, ReadContext& ctx);
  static Json Write(const Template* t);
  static Json Schema() { return ReferenceSchema("template"); }
};

// Named assets of type T (sprites, clips, animation clips...) registered at start-up, and the
// files a kind of asset may also be read from: a value that names no registered asset but a
// file with one of the loader's endings is read from that file.
template <class T>
struct AssetTable {
  static inline std::string kind = "asset";
  static inline std::map<std::string, const T*, std::less<>> byName;
  static inline AssetLoader loader;
  // The file each asset read from one came from, for writing it back.
  static inline std::map<const T*, std::string> files;
  static void Add(std::string name, const T* asset) { byName[std::move(name)] = asset; }
  static const T* Find(std::string_view name) {
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
  }
};

template <class T>
struct ValueCodec<const T*, std::enable_if_t<!std::is_same_v<T, Template>>> {
  static std::string Expected() {
    std::string files;
    for (const std::string& e : AssetTable<T>::loader.extensions)
      files += (files.empty() ? "" : " or ") + e;
    if (files.empty()) return "the name of a " + AssetTable<T>::kind;
    if (AssetTable<T>::byName.empty()) return "the path of a " + files + " file";
    return "the name of a " + AssetTable<T>::kind + " or the path of a " + files + " file";
  }
  static void Read(const Json& j, const T*& out, ReadContext& ctx) {
    std::string name;
    if (!ReadName(j, Expected(), ctx, name)) return;
    out = name.empty() ? nullptr : AssetTable<T>::Find(name);
    if (out || name.empty()) return;
    if (AssetTable<T>::loader.Takes(name)) {
      out = static_cast<const T*>(ctx.AssetFile(AssetTable<T>::loader, name));
      if (out) AssetTable<T>::files[out] = name;
      return;
    }
    ctx.Fault("no " + AssetTable<T>::kind + " named \"" + name + "\"" +
              (AssetTable<T>::loader.extensions.empty() ? "" : ", expected " + Expected()));
  }
  static Json Write(const T* asset) {
    for (const auto& [name, a] : AssetTable<T>::byName)
      if (a == asset) return name;
    if (auto it = AssetTable<T>::files.find(asset); it != AssetTable<T>::files.end())
      return it->second;
    return nullptr;
  }
  static Json Schema() {
    Json schema = ReferenceSchema(AssetTable<T>::kind);
    Json ways = Json::array();
    Json names = Json::array({nullptr});
    for (const auto& [name, asset] : AssetTable<T>::byName) names.push_back(name);
    ways.push_back({{"enum", names}});
    for (const std::string& e : AssetTable<T>::loader.extensions)
      ways.push_back({{"type", "string"}, {"pattern", "\\" + e + "$"}});
    schema["anyOf"] = ways;
    return schema;
  }
};

}  // namespace engine
