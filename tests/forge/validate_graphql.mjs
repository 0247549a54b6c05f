// Checks GraphQL documents against GitHub's published schema.
// node validate_graphql.mjs <node_modules folder> <document file>...
// Prints every problem as "<file>: <message>" and exits 1 when there is any.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';

const [peers, ...files] = process.argv.slice(2);
const require = createRequire(join(peers, 'resolve-from-here.js'));
const { buildSchema, parse, validate } = require('graphql');
// The published schema defines a few fields twice; that is its own matter,
// not the documents'.
const schema = buildSchema(readFileSync(join(peers, '@octokit/graphql-schema/schema.graphql'), 'utf8'), {
  assumeValidSDL: true,
});

let problems = 0;
for (const file of files) {
  let errors;
  try {
    errors = validate(schema, parse(readFileSync(file, 'utf8')));
  } catch (error) {
    errors = [error];
  }
  for (const error of errors) {
    console.error(`${file}: ${error.message}`);
    problems += 1;
  }
}
process.exit(problems === 0 ? 0 : 1);
