/*
 * Uploads a picture as an RGBA texture on first request and returns the stored texture name
 * afterwards. Get binds a texture only while making it, so callers bind the result themselves. The
 * destructor deletes the textures and needs the GL context current.
 */
#include "platform/render/textures.h"

namespace engine {

Textures::~Textures() {
  for (const auto& [image, texture] : textures_) glDeleteTextures(1, &texture);
}

GLuint Textures::Get(const ImageAsset& image) {
  if (auto it = textures_.find(&image); it != textures_.end()) return it->second;
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               image.rgba.data());
  // Must follow the upload of the base level; the minifying filter below reads these mipmaps.
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Clamped: UI pictures and nine-slice borders must not bleed in from the opposite edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  textures_.emplace(&image, texture);
  return texture;
}

}  // namespace engine
