// Listeners set in content: a list of {"target": PATH, "method": NAME}, each calling an
// operation that the target object's component registered with TypeDescriptor::Method. They
// are added as persistent listeners, so code that clears its run-time listeners keeps them.
// Arguments of the list (a slider's value) are not passed on. A PATH starting with "/" names an
// object of the running world (another file's, such as a manager), found when the listener runs;
// other paths are from the file's root.
#pragma once

#include "platform/content/registry.h"
#include "platform/core/world.h"
#include "platform/ui/listener_list.h"

namespace engine {

template <class... Args>
struct ValueCodec<ListenerList<Args...>> {
  static std::string_view Expected() {
    return "a list of listeners [{\"target\": path, \"method\": name}]";
  }
  static void Read(const Json& j, ListenerList<Args...>& out, ReadContext& ctx) {
    if (!j.is_array()) {
      ExpectedFault(j, Expected(), ctx);
      return;
    }
    for (size_t i = 0; i < j.size(); ++i) {
      ctx.Element(i, [&, i] {
        const Json& e = j[i];
        if (!e.is_object() || !e.contains("target") || !e["target"].is_string() ||
            !e.contains("method") || !e["method"].is_string() || e.size() != 2) {
          ExpectedFault(e, "a listener {\"target\": path, \"method\": name}", ctx);
          return;
        }
        const std::string method = e["method"].get<std::string>();
        const std::string target = e["target"].get<std::string>();
        if (!target.empty() && target.front() == '/') {
          out.AddPersistentListener([path = target.substr(1), method](Args...) {
            World* world = World::Current();
            Object* o = world ? world->FindByPath(path) : nullptr;
            if (!o) return;
            for (const auto& c : o->Components())
              if (const auto* call = MethodOf(*c, method)) {
                (*call)(*c);
                return;
              }
          });
          return;
        }
        ReferenceRequest request;
        request.path = e["target"].get<std::string>();
        request.wanted = "an object with an operation \"" + method + "\"";
        request.fits = [method](const Component& c) { return MethodOf(c, method) != nullptr; };
        request.assign = [&out, method](Object*, Component* c) {
          out.AddPersistentListener([target = Ref<Component>(c), method](Args...) {
            if (Component* live = target.Get())
              if (const auto* call = MethodOf(*live, method)) (*call)(*live);
          });
        };
        ctx.Reference(std::move(request));
      });
    }
  }
  static Json Write(const ListenerList<Args...>& list) {
    return Json::array({Json{{"persistent", list.PersistentListenerCount()}}});
  }
  static Json Schema() {
    return {{"type", "array"},
            {"items",
             {{"type", "object"},
              {"properties",
               {{"target", {{"type", "string"}, {"x-reference", "object with the method"}}},
                {"method", {{"type", "string"}}}}},
              {"required", {"target", "method"}},
              {"additionalProperties", false}}}};
  }
};

}  // namespace engine
