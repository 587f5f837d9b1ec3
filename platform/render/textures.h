// GL textures of the pictures the scene and the UI draw, each uploaded once (with mipmaps) the
// first time it is drawn and kept while the renderer lives. Pictures are immutable, so a
// picture's address names its texture; a reloaded file is a new picture.
#pragma once

#include <epoxy/gl.h>

#include <unordered_map>

#include "platform/assets/image_asset.h"

namespace engine {

class Textures {
 public:
  Textures() = default;
  ~Textures();
  Textures(const Textures&) = delete;
  Textures& operator=(const Textures&) = delete;

  GLuint Get(const ImageAsset& image);

 private:
  std::unordered_map<const ImageAsset*, GLuint> textures_;
};

}  // namespace engine
