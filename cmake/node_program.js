// Linked before the programs built for node (--pre-js), so that they look to
// themselves as the native ones do. Their name, argv[0], is the native
// program's, without the ".js" that node runs. And emscripten's NODERAWFS
// takes the three standard streams for terminals whatever they are, while
// the demo player shows its progress only on a terminal: once the file
// system has made them, each stream is one only when node says so.
if (typeof process !== 'undefined' && process.argv.length > 1) {
  Module['thisProgram'] = process.argv[1].replace(/\.js$/, '');
}
Module['onRuntimeInitialized'] = function () {
  var tty = require('tty');
  for (var fd = 0; fd < 3; ++fd) {
    if (FS.streams[fd]) {
      FS.streams[fd].tty = tty.isatty(fd);
    }
  }
};
// The renderer's path is chosen by GRIDCASTER_INSTRUCTIONS as in the native
// programs, and emscripten's environment holds none of node's own.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  if (process.env.GRIDCASTER_INSTRUCTIONS !== undefined) {
    ENV['GRIDCASTER_INSTRUCTIONS'] = process.env.GRIDCASTER_INSTRUCTIONS;
  }
});
