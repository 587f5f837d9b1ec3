/*
 * Holds the codec code that needs no template parameter: wording for faults, checked number and
 * name reading, and the codecs for colours and templates. A value of the wrong shape goes through
 * ExpectedFault to ReadContext::Fault, and the colour or template being read keeps what it had.
 * ReadNumbers and ReadName do the shape checks for the header's vector, rotation, reference and
 * asset codecs too.
 */
#include "platform/content/value_codec.h"

#include <cstdio>

#include "platform/core/world.h"

namespace engine {

std::string DescribeJson(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return j.get<bool>() ? "true" : "false";
    case Json::value_t::string: {
      std::string s = j.get<std::string>();
      if (s.size() > 40) s = s.substr(0, 40) + "...";
      return "the string \"" + s + "\"";
    }
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
      return "the number " + j.dump();
    case Json::value_t::array:
      return "a list of " + std::to_string(j.size());
    case Json::value_t::object:
      return "an object";
    // Binary and discarded values end here.
    default:
      return "a value";
  }
}

std::optional<int64_t> WholeNumber(const Json& j) {
  // Tested first because is_number_integer is true for unsigned values as well. A file's 3 is held
  // as unsigned, -3 as signed and 3.0 as a float; each gives a whole number, while 2.5 gives none.
  if (j.is_number_unsigned()) {
    if (j.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
      return std::nullopt;
    return static_cast<int64_t>(j.get<uint64_t>());
  }
  if (j.is_number_integer()) return j.get<int64_t>();
  // 2^63 as a double: the first value past what int64_t holds.
  if (j.is_number_float() && std::trunc(j.get<double>()) == j.get<double>() &&
      std::abs(j.get<double>()) < 9223372036854775808.0)
    return static_cast<int64_t>(j.get<double>());
  return std::nullopt;
}

void ExpectedFault(const Json& j, std::string_view expected, ReadContext& ctx) {
  ctx.Fault("found " + DescribeJson(j) + ", expected " + std::string(expected));
}

// The caller's out needs room for maxCount floats, and those past the list's end keep their
// values. A failure can leave out partly written: [1, "a", 2] sets out[0] and returns false, so
// callers read into a scratch array and copy on true.
bool ReadNumbers(const Json& j, size_t minCount, size_t maxCount, float* out,
                 std::string_view expected, ReadContext& ctx) {
  if (!j.is_array() || j.size() < minCount || j.size() > maxCount) {
    ExpectedFault(j, expected, ctx);
    return false;
  }
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) {
      ExpectedFault(j, expected, ctx);
      return false;
    }
    out[i] = j[i].get<float>();
  }
  return true;
}

namespace {
// Two digits make one channel: "#FF8000" gives 255, 128 and 0, and alpha stays at its preset 255.
// The colour is written only once every digit has parsed.
bool ParseHexColor(const std::string& s, Color& out) {
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
  unsigned v[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < (s.size() - 1) / 2; ++i) {
    unsigned byte = 0;
    for (size_t k = 0; k < 2; ++k) {
      const char c = s[1 + i * 2 + k];
      byte <<= 4;
      if (c >= '0' && c <= '9')
        byte |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f')
        byte |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        byte |= static_cast<unsigned>(c - 'A' + 10);
      else
        return false;
    }
    v[i] = byte;
  }
  out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
  return true;
}
}  // namespace

void ValueCodec<Color>::Read(const Json& j, Color& out, ReadContext& ctx) {
  if (j.is_string()) {
    if (!ParseHexColor(j.get<std::string>(), out)) ExpectedFault(j, Expected(), ctx);
    return;
  }
  // The last 1 is the alpha of a list with three numbers.
  float v[4] = {1, 1, 1, 1};
  if (ReadNumbers(j, 3, 4, v, Expected(), ctx)) out = {v[0], v[1], v[2], v[3]};
}

Json ValueCodec<Color>::Write(const Color& c) {
  auto byte = [](float f) {
    const float clamped = f < 0 ? 0 : f > 1 ? 1 : f;
    // Adding 0.5 rounds to the nearest byte, so 128 / 255 comes back as 128 even if the product
    // falls just short of it.
    return static_cast<unsigned>(clamped * 255.0f + 0.5f);
  };
  // Holds '#', eight digits and the terminator; the clamp keeps each channel within two digits.
  char text[10];
  std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
  return std::string(text);
}

// Null is the way to say "no reference"; an empty string is a fault, so an empty name with a true
// result can only mean null.
bool ReadName(const Json& j, std::string_view expected, ReadContext& ctx, std::string& name) {
  name.clear();
  if (j.is_null()) return true;
  if (j.is_string() && !j.get<std::string>().empty()) {
    name = j.get<std::string>();
    return true;
  }
  ExpectedFault(j, expected, ctx);
  return false;
}

void ValueCodec<const Template*>::Read(const Json& j, const Template*& out, ReadContext& ctx) {
  std::string path;
  if (!ReadName(j, Expected(), ctx, path)) return;
  // TemplateAt has already reported a path it can't resolve, so its nullptr is stored without a
  // second fault.
  out = path.empty() ? nullptr : ctx.TemplateAt(path);
}

Json ValueCodec<const Template*>::Write(const Template* t) {
  if (!t) return nullptr;
  return t->Name();
}

Json NumbersSchema(size_t n) {
  return {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", n}, {"maxItems", n}};
}

// Null is allowed because ReadName accepts it.
Json ReferenceSchema(const std::string& kind) {
  return {{"type", Json::array({"string", "null"})}, {"x-reference", kind}};
}

// The pattern needs ^ and $ because JSON Schema patterns otherwise match anywhere in the string.
Json ValueCodec<Color>::Schema() {
  return {{"anyOf",
           Json::array({{{"type", "string"}, {"pattern", "^#([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$"}},
                        {{"type", "array"},
                         {"items", {{"type", "number"}, {"minimum", 0}, {"maximum", 1}}},
                         {"minItems", 3},
                         {"maxItems", 4}}})}};
}

}  // namespace engine
