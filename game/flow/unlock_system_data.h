// The designer's list of unlockable items, in unlock order: how many level steps fill each one,
// and its outline and coloured pictures (sprite names). Content keeps it on the M_Data object.
#pragma once

#include <string>
#include <vector>

#include "platform/content/registry.h"

namespace game {

// An item with nothing set still passes the count check in UnlockSystemData, since the default of
// 1 is the smallest count allowed.
struct UnlockAssets {
  int UnlockLevelCount = 1;
  std::string UnlockStrokeSprite;
  std::string UnlockColourfulSprite;
};

struct UnlockSystemData : engine::Component {
  // The member hides the type of the same name inside this struct, so the type is written with
  // game:: in front.
  std::vector<game::UnlockAssets> UnlockAssets;

  static void Describe(engine::TypeDescriptor<UnlockSystemData>& d) {
    // The list must hold an item and each count must be 1 or more: counts 3 and 1 pass, while 3
    // and 0 are faulted.
    d.Field("UnlockAssets", &UnlockSystemData::UnlockAssets)
        .Validate([](const UnlockSystemData& data, engine::ReadContext& ctx) {
          if (data.UnlockAssets.empty()) ctx.Fault("UnlockAssets needs at least one item");
          for (const auto& item : data.UnlockAssets)
            if (item.UnlockLevelCount < 1) ctx.Fault("every UnlockLevelCount must be at least 1");
        });
  }
};

}  // namespace game

// An item in a file: {"UnlockLevelCount": 3, "UnlockStrokeSprite": "...", "UnlockColourfulSprite":
// "..."}.
template <>
struct engine::ValueCodec<game::UnlockAssets> {
  static std::string_view Expected() {
    return "an item {\"UnlockLevelCount\", \"UnlockStrokeSprite\", \"UnlockColourfulSprite\"}";
  }
  static void Read(const Json& j, game::UnlockAssets& out, ReadContext& ctx) {
    // Accepts exactly the three keys. Once all three are known to be present, a size other than 3
    // means an extra key, so a stray key is refused rather than ignored. On a refusal out keeps
    // the values it came with.
    if (!j.is_object() || !j.contains("UnlockLevelCount") || !j.contains("UnlockStrokeSprite") ||
        !j.contains("UnlockColourfulSprite") || j.size() != 3) {
      ExpectedFault(j, Expected(), ctx);
      return;
    }
    // The range of the count is not tested here; that is left to the Validate step of
    // UnlockSystemData.
    ValueCodec<int>::Read(j["UnlockLevelCount"], out.UnlockLevelCount, ctx);
    ValueCodec<std::string>::Read(j["UnlockStrokeSprite"], out.UnlockStrokeSprite, ctx);
    ValueCodec<std::string>::Read(j["UnlockColourfulSprite"], out.UnlockColourfulSprite, ctx);
  }
  // Writes the same three keys that Read demands, so a written item has the shape Read accepts.
  static Json Write(const game::UnlockAssets& a) {
    return {{"UnlockLevelCount", a.UnlockLevelCount},
            {"UnlockStrokeSprite", a.UnlockStrokeSprite},
            {"UnlockColourfulSprite", a.UnlockColourfulSprite}};
  }
  // Must change together with Read and Write: the required list and the ban on additional
  // properties mirror the key and size tests in Read.
  static Json Schema() {
    return {{"type", "object"},
            {"properties",
             {{"UnlockLevelCount", ValueCodec<int>::Schema()},
              {"UnlockStrokeSprite", ValueCodec<std::string>::Schema()},
              {"UnlockColourfulSprite", ValueCodec<std::string>::Schema()}}},
            {"required", {"UnlockLevelCount", "UnlockStrokeSprite", "UnlockColourfulSprite"}},
            {"additionalProperties", false}};
  }
};
