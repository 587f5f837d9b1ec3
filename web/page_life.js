// The page's life around the game (the program pauses its own frames while the page is hidden):
// - sound: browsers hold sound back until the player touches or presses a key, and the event
//   that allows it is the touch's end (or a click, a key), not its start, so every such event
//   resumes the game's audio contexts until they run; a hidden page suspends them and showing
//   it again resumes them, if the player had let sound play;
// - the save: hiding the page (switching apps, locking the phone, leaving for another page
//   that may keep this one in the back-forward cache) writes it to IndexedDB now;
// - the screen: the first touch asks for full screen, held upright, where the browser allows
//   it and the game is not already running as an installed app; the strips a notch and a home
//   bar cover (env(safe-area-inset-*)) go to the game's layout whenever the page's size changes.
(function () {
  // emscripten's OpenAL keeps its contexts in AL.contexts, each with its Web Audio context.
  function audioContexts() {
    if (typeof AL === 'undefined' || !AL.contexts) return [];
    return Object.keys(AL.contexts)
      .map(function (id) {
        return AL.contexts[id] && AL.contexts[id].audioCtx;
      })
      .filter(Boolean);
  }
  var soundAllowed = false;
  function allowSound() {
    if (document.hidden) return;
    audioContexts().forEach(function (context) {
      if (context.state !== 'suspended') return;
      context.resume().then(
        function () {
          soundAllowed = true;
        },
        function () {},
      );
    });
  }
  ['touchend', 'pointerup', 'mousedown', 'keydown'].forEach(function (type) {
    window.addEventListener(type, allowSound, true);
  });

  function installed() {
    return ['standalone', 'fullscreen'].some(function (mode) {
      return window.matchMedia('(display-mode: ' + mode + ')').matches;
    });
  }
  var askedFullScreen = false;
  function fullScreen(event) {
    if (askedFullScreen || (event.pointerType && event.pointerType !== 'touch')) return;
    askedFullScreen = true;
    var root = document.documentElement;
    if (installed() || !document.fullscreenEnabled || !root.requestFullscreen) return;
    root.requestFullscreen({ navigationUI: 'hide' }).then(
      function () {
        if (screen.orientation && screen.orientation.lock)
          return screen.orientation.lock('portrait').catch(function () {});
      },
      function () {},
    );
  }
  window.addEventListener('pointerup', fullScreen, true);

  function hidden() {
    audioContexts().forEach(function (context) {
      if (context.state === 'running') context.suspend();
    });
    if (Module['persistSave'] && Module['calledRun']) Module['persistSave']();
  }
  document.addEventListener('visibilitychange', function () {
    if (document.hidden) hidden();
    else if (soundAllowed) allowSound();
  });
  window.addEventListener('pagehide', hidden);

  // The insets in CSS pixels, read from an element that takes them as its padding.
  var insets = document.createElement('div');
  insets.style.cssText =
    'position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;pointer-events:none;' +
    'padding-top:env(safe-area-inset-top);padding-bottom:env(safe-area-inset-bottom)';
  var sent = '';
  function safeArea() {
    var canvas = Module['canvas'];
    if (!Module['calledRun'] || !canvas || !canvas.clientHeight) return;
    if (!insets.isConnected) document.body.appendChild(insets);
    var style = getComputedStyle(insets);
    var scale = canvas.height / canvas.clientHeight;  // canvas pixels per CSS pixel
    var top = Math.round(parseFloat(style.paddingTop) * scale);
    var bottom = Math.round(parseFloat(style.paddingBottom) * scale);
    if (top + ',' + bottom === sent) return;
    sent = top + ',' + bottom;
    Module['ccall']('runner_safe_area', null, ['number', 'number'], [top, bottom]);
  }
  // Checked each half second as well: a canvas resized by the game, or insets that change
  // with the browser's bars, send no event of their own.
  window.addEventListener('resize', safeArea);
  setInterval(safeArea, 500);
})();
