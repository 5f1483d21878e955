// Linked before the unit tests' program: it sees only the environment
// emscripten hands it, and GoogleTest takes its shard from node's.
Module.preRun = [() => {
  for (const name of ["GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX"]) {
    if (process.env[name] !== undefined) {
      ENV[name] = process.env[name];
    }
  }
}];
