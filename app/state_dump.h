// The state of a run as JSON, for --dump-state and for tests and bots that read a run back.
#pragma once

#include <nlohmann/json.hpp>

#include "platform/host/host.h"

namespace app {

nlohmann::ordered_json StateDump(engine::Host& host);

}  // namespace app
