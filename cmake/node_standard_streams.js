// Linked before the demo player built for node (--pre-js). emscripten's
// NODERAWFS takes the three standard streams for terminals whatever they
// are, and the player shows its progress only on a terminal: once the file
// system has made them, each stream is one only when node says so.
Module['onRuntimeInitialized'] = function () {
  var tty = require('tty');
  for (var fd = 0; fd < 3; ++fd) {
    if (FS.streams[fd]) {
      FS.streams[fd].tty = tty.isatty(fd);
    }
  }
};
