// Inside platform/physics only: Bullet's own heap. Everything Bullet allocates (broadphase
// proxies and tree nodes, contact and solver arrays, island lists) goes through free lists of
// sizes, cut from a few large arenas, and what Bullet frees is handed back to it, so a level
// that keeps running does not ask the system for memory. Installed before main; left out of
// sanitizer builds, so that they check Bullet's memory as they check ours.
#pragma once

namespace engine::physics_detail {

// Times Bullet's heap has asked the system for memory since the program started.
long BulletHeapRequests();

}  // namespace engine::physics_detail
