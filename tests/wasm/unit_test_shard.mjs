// Runs one of GoogleTest's shards of the unit tests built for WebAssembly
// under node, and then says what it ran from GoogleTest's JSON report: a
// test that captures standard output (to keep the game's lines out of the
// log) closes node's own descriptor behind it, so whatever the shard prints
// after that is lost, its failures too.
//   node unit_test_shard.mjs SHARD SHARDS unit_tests.js [GoogleTest options]
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const [shard, shards, program, ...options] = process.argv.slice(2);
const folder = mkdtempSync(join(tmpdir(), "gridcaster-shard-"));
const report = join(folder, "report.json");
const run = spawnSync(process.execPath, ["--no-experimental-fetch", program, `--gtest_output=json:${report}`, ...options], {
  stdio: "inherit",
  env: { ...process.env, GTEST_TOTAL_SHARDS: shards, GTEST_SHARD_INDEX: shard },
});
let status = run.status ?? 1;
try {
  const results = JSON.parse(readFileSync(report, "utf8"));
  const failed = [];
  for (const suite of results.testsuites) {
    for (const test of suite.testsuite) {
      for (const { failure } of test.failures ?? []) {
        failed.push(`${suite.name}.${test.name}:\n${failure}`);
      }
    }
  }
  console.log(`shard ${shard} of ${shards}: ${results.tests} tests, ${results.failures} failed`);
  for (const failure of failed) {
    console.log(`FAILED ${failure}`);
  }
  if (results.failures > 0) {
    status = 1;
  }
} catch (error) {
  console.log(`shard ${shard} of ${shards}: no report (${error.message})`);
  status = 1;
} finally {
  rmSync(folder, { recursive: true, force: true });
}
process.exit(status);
