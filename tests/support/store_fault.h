// Faults injected under the store through an SQLite VFS that wraps the system's own and is made
// the default, so every connection opened after it sees them. In a test program call
// InjectStoreFault; a program run by a test gets the same VFS from libstore_fault_preload.so in
// LD_PRELOAD, set by RUNNER_STORE_FAULT="KIND AFTER COUNT": once AFTER write transactions of the
// process have passed, the next COUNT write tries fail, and the ones after them pass again.
#pragma once

namespace testing_support {

enum class StoreFault {
  None,
  Busy,      // another program holds the write lock
  Full,      // the disk is full
  IoError,   // the device fails writes
  ReadOnly,  // the file system refuses writes
};

// From now on every write try fails with this fault (None: none does).
void InjectStoreFault(StoreFault fault);
// Write tries begun in this process so far, failed or not.
long StoreWriteTries();
// The same from a text "KIND FROM TO" (busy, full, ioerr or readonly); false when it is not one.
bool InjectStoreFaultFrom(const char* text);

}  // namespace testing_support
