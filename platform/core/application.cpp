/*
 * Maps each RuntimePlatform to a fixed name, returned as a view of a string literal, so it stays
 * valid for the whole run.
 */
#include "platform/core/application.h"

namespace engine {

std::string_view RuntimePlatformName(RuntimePlatform platform) {
  switch (platform) {
    case RuntimePlatform::LinuxPlayer:
      return "LinuxPlayer";
    case RuntimePlatform::WindowsPlayer:
      return "WindowsPlayer";
    case RuntimePlatform::OSXPlayer:
      return "OSXPlayer";
    case RuntimePlatform::Android:
      return "Android";
    case RuntimePlatform::IPhonePlayer:
      return "IPhonePlayer";
    case RuntimePlatform::WebGLPlayer:
      return "WebGLPlayer";
  }
  // Reached only by a value that matches no enumerator.
  return "LinuxPlayer";
}

}  // namespace engine
