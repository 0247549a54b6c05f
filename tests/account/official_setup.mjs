// What the scripts that drive the stand-in with the official clients share:
// their two arguments (the node_modules folder of the test peers and the JSON
// of what the test seeded), a require over those peers, and the tally of
// broken expectations that decides the exit status.
import { createRequire } from 'node:module';
import { join } from 'node:path';

const [peers, seedText] = process.argv.slice(2);
export const seed = JSON.parse(seedText);
export const require = createRequire(join(peers, 'resolve-from-here.js'));

let problems = 0;
export function expect(what, condition, detail) {
  if (!condition) {
    console.error(`${what}: ${JSON.stringify(detail)}`);
    problems += 1;
  }
}
export function finish() {
  process.exit(problems === 0 ? 0 : 1);
}
