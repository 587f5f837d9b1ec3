// A JSON Schema (draft 2020-12) of the content format, made from the component registry: the
// files' shapes (build list, scene, object), every component type with its fields, each field's
// value type and, for references, what they name ("x-reference": an object, a component type,
// a template, or an asset kind with the files it may be read from). Editors that read JSON
// Schema complete and check content files with it; `runner --print-schema` writes it and
// content/schema.json is kept equal to it.
#pragma once

#include "platform/content/registry.h"

namespace engine {

Json ContentSchema(const Registry& registry);

}  // namespace engine
