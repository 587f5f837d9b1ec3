/*
 * Puts a forwarding layer between SQLite and the system VFS that counts write transactions and
 * makes chosen ones fail. Install registers the layer as the default, and Open places a FaultFile
 * in front of the system's own file object. Taking the write lock runs BeginTry, which decides
 * whether this try fails; releasing it runs EndTry, which counts the try if it did not. Busy shows
 * up at the lock itself, the other faults at each Write until the lock is released. Everything
 * else is passed straight on.
 */
#include "tests/support/store_fault.h"

#include <sqlite3.h>

#include <climits>
#include <cstdio>
#include <cstring>

namespace testing_support {
namespace {

struct State {
  StoreFault fault = StoreFault::None;
  long after = 0;        // write transactions that pass before the fault starts
  long count = 0;        // write tries that fail from then on
  long tries = 0;        // write tries begun in this process
  long passed = 0;       // write transactions ended without a fault
  bool open = false;     // a write try is under way
  bool failing = false;  // and it is one that fails
};
// One state serves all files, because the lock is taken on the database while the writes may go to
// its journal or WAL, which are separate file objects.
State state;

// A write try begins: WAL's write lock, or the rollback journal's reserved lock.
int BeginTry() {
  ++state.tries;
  state.open = true;
  // Decided once per try. With after 2 and count 1, two transactions pass, the third try fails and
  // uses up the count, and the fourth passes. Failed tries leave passed alone, so it is count that
  // ends the fault.
  state.failing = state.fault != StoreFault::None && state.passed >= state.after && state.count > 0;
  if (state.failing) --state.count;
  // Only Busy refuses the lock. For the other kinds the lock is granted and the failing flag waits
  // for WriteFault.
  return state.failing && state.fault == StoreFault::Busy ? SQLITE_BUSY : SQLITE_OK;
}

// Runs on every release, also when no write try is open, as when a reader unlocks; the open flag
// keeps those, and a second unlock, from being counted. A rollback counts as passed just like a
// commit.
void EndTry() {
  if (state.open && !state.failing) ++state.passed;
  state.open = state.failing = false;
}

int WriteFault() {
  if (!state.failing) return SQLITE_OK;
  switch (state.fault) {
    case StoreFault::Full:
      return SQLITE_FULL;
    case StoreFault::IoError:
      return SQLITE_IOERR_WRITE;
    case StoreFault::ReadOnly:
      return SQLITE_READONLY;
    default:
      // Busy ends up here: it was already reported when the lock was asked for.
      return SQLITE_OK;
  }
}

// SQLite sees only base, which must stay the first member so that its sqlite3_file pointer can be
// cast back to FaultFile.
struct FaultFile {
  sqlite3_file base;
  sqlite3_file* real;
};

sqlite3_file* Real(sqlite3_file* file) {
  return reinterpret_cast<FaultFile*>(file)->real;
}

int Close(sqlite3_file* f) {
  return Real(f)->pMethods->xClose(Real(f));
}
int Read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
  return Real(f)->pMethods->xRead(Real(f), buffer, amount, offset);
}
// The only file operation that reports the full, I/O and read-only faults; nothing reaches the
// real file then. Truncate and Sync go through even in a failing try.
int Write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
  if (const int rc = WriteFault()) return rc;
  return Real(f)->pMethods->xWrite(Real(f), buffer, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) {
  return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
  return Real(f)->pMethods->xFileSize(Real(f), size);
}
int Lock(sqlite3_file* f, int level) {
  // Reserved is where a rollback-journal write begins. Later steps up to exclusive belong to the
  // same try and are not counted again.
  if (level == SQLITE_LOCK_RESERVED)
    if (const int rc = BeginTry()) return rc;
  return Real(f)->pMethods->xLock(Real(f), level);
}
int Unlock(sqlite3_file* f, int level) {
  if (level < SQLITE_LOCK_RESERVED) EndTry();
  return Real(f)->pMethods->xUnlock(Real(f), level);
}
int CheckReservedLock(sqlite3_file* f, int* out) {
  return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
  return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int SectorSize(sqlite3_file* f) {
  return Real(f)->pMethods->xSectorSize(Real(f));
}
int DeviceCharacteristics(sqlite3_file* f) {
  return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
  // Slot 0 of the WAL index's locks is the write lock.
  if (offset == 0 && (flags & SQLITE_SHM_EXCLUSIVE)) {
    // The try ends whatever became of it. After a full disk, for example, the release clears the
    // failing flag and leaves passed unchanged.
    if (flags & SQLITE_SHM_UNLOCK) {
      EndTry();
    } else if (const int rc = BeginTry()) {
      // Returns before the real lock is asked for, so a refused try holds nothing.
      return rc;
    }
  }
  return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) {
  Real(f)->pMethods->xShmBarrier(Real(f));
}
int ShmUnmap(sqlite3_file* f, int deleteFlag) {
  return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
}
int Fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
  return Real(f)->pMethods->xFetch(Real(f), offset, amount, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
  return Real(f)->pMethods->xUnfetch(Real(f), offset, page);
}

// Filled by position, so the order must match sqlite3_io_methods. Version 3 tells SQLite that the
// table reaches as far as xFetch and xUnfetch.
const sqlite3_io_methods kMethods = {
    3,
    Close,
    Read,
    Write,
    Truncate,
    Sync,
    FileSize,
    Lock,
    Unlock,
    CheckReservedLock,
    FileControl,
    SectorSize,
    DeviceCharacteristics,
    ShmMap,
    ShmLock,
    ShmBarrier,
    ShmUnmap,
    Fetch,
    Unfetch,
};

sqlite3_vfs* System(sqlite3_vfs* vfs) {
  return static_cast<sqlite3_vfs*>(vfs->pAppData);
}

int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  auto* wrapper = reinterpret_cast<FaultFile*>(file);
  // The system's file object lives directly behind the wrapper, in the extra room that Install
  // asks for through szOsFile.
  wrapper->real = reinterpret_cast<sqlite3_file*>(wrapper + 1);
  const int rc = System(vfs)->xOpen(System(vfs), name, wrapper->real, flags, outFlags);
  // SQLite calls xClose whenever pMethods is set, even after a failed open, so the wrapper has
  // methods exactly when the real file has them.
  wrapper->base.pMethods = wrapper->real->pMethods ? &kMethods : nullptr;
  return rc;
}
int Delete(sqlite3_vfs* vfs, const char* name, int syncDir) {
  return System(vfs)->xDelete(System(vfs), name, syncDir);
}
int Access(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
  return System(vfs)->xAccess(System(vfs), name, flags, out);
}
int FullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
  return System(vfs)->xFullPathname(System(vfs), name, size, out);
}
void* DlOpen(sqlite3_vfs* vfs, const char* name) {
  return System(vfs)->xDlOpen(System(vfs), name);
}
void DlError(sqlite3_vfs* vfs, int size, char* out) {
  System(vfs)->xDlError(System(vfs), size, out);
}
void (*DlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) {
  return System(vfs)->xDlSym(System(vfs), handle, symbol);
}
void DlClose(sqlite3_vfs* vfs, void* handle) {
  System(vfs)->xDlClose(System(vfs), handle);
}
int Randomness(sqlite3_vfs* vfs, int size, char* out) {
  return System(vfs)->xRandomness(System(vfs), size, out);
}
int Sleep(sqlite3_vfs* vfs, int microseconds) {
  return System(vfs)->xSleep(System(vfs), microseconds);
}
int CurrentTime(sqlite3_vfs* vfs, double* out) {
  return System(vfs)->xCurrentTime(System(vfs), out);
}
int GetLastError(sqlite3_vfs* vfs, int size, char* out) {
  return System(vfs)->xGetLastError(System(vfs), size, out);
}
int CurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
  return System(vfs)->xCurrentTimeInt64(System(vfs), out);
}

void Install() {
  static sqlite3_vfs vfs;
  // A set name marks the VFS as registered. Going on would find this VFS as the default and make
  // it forward to itself.
  if (vfs.zName) return;
  sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
  // Version 2 covers the methods up to xCurrentTimeInt64.
  vfs.iVersion = 2;
  vfs.szOsFile = static_cast<int>(sizeof(FaultFile)) + system->szOsFile;
  vfs.mxPathname = system->mxPathname;
  vfs.zName = "store_fault";
  vfs.pAppData = system;
  vfs.xOpen = Open;
  vfs.xDelete = Delete;
  vfs.xAccess = Access;
  vfs.xFullPathname = FullPathname;
  vfs.xDlOpen = DlOpen;
  vfs.xDlError = DlError;
  vfs.xDlSym = DlSym;
  vfs.xDlClose = DlClose;
  vfs.xRandomness = Randomness;
  vfs.xSleep = Sleep;
  vfs.xCurrentTime = CurrentTime;
  vfs.xGetLastError = GetLastError;
  vfs.xCurrentTimeInt64 = CurrentTimeInt64;
  sqlite3_vfs_register(&vfs, 1);
}

}  // namespace

void InjectStoreFault(StoreFault fault) {
  Install();
  state.fault = fault;
  // Starting from the present count makes the fault due at the next write try.
  state.after = state.passed;
  state.count = LONG_MAX;
}

long StoreWriteTries() {
  return state.tries;
}

bool InjectStoreFaultFrom(const char* text) {
  // "KIND AFTER COUNT"
  static const struct {
    const char* name;
    StoreFault fault;
  } kKinds[] = {{"busy", StoreFault::Busy},
                {"full", StoreFault::Full},
                {"ioerr", StoreFault::IoError},
                {"readonly", StoreFault::ReadOnly}};
  // Fifteen characters and the terminator fill the buffer exactly.
  char kind[16] = {};
  long after = 0, count = 0;
  if (std::sscanf(text, "%15s %ld %ld", kind, &after, &count) != 3) return false;
  for (const auto& k : kKinds) {
    if (std::strcmp(k.name, kind) != 0) continue;
    InjectStoreFault(k.fault);
    // Set after InjectStoreFault, which overwrites both. Here after counts from the start of the
    // process, not from this call: "busy 2 3" lets two transactions pass, refuses the next three
    // tries and then lets writes through again.
    state.after = after;
    state.count = count;
    return true;
  }
  return false;
}

}  // namespace testing_support
