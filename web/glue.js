// The page's side of the game's save. The save folder /save lives in IndexedDB: it is read into
// the page's file system before main() starts (so the store opens with the player's values and
// the first frame already sees them), and written back after each commit of the store that
// changed something (the store calls Module.persistSave).
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  addRunDependency('runner-save');
  FS.syncfs(true, function (error) {
    if (error) console.warn('runner: the save could not be read from IndexedDB: ' + error);
    removeRunDependency('runner-save');
  });
});

// One write-back at a time. A commit made while one is under way is written by the next one, so
// closing the tab loses at most the last commit. savesWritten counts the finished write-backs;
// saveSettled() tells that every commit so far is in IndexedDB.
Module['savesWritten'] = 0;
(function () {
  var writing = false;
  var again = false;
  Module['saveSettled'] = function () {
    return !writing && !again;
  };
  Module['persistSave'] = function () {
    if (writing) {
      again = true;
      return;
    }
    writing = true;
    FS.syncfs(false, function (error) {
      writing = false;
      if (error) console.warn('runner: the save could not be written to IndexedDB: ' + error);
      else Module['savesWritten']++;
      if (again) {
        again = false;
        Module['persistSave']();
      }
    });
  };
})();
