// A language server that keeps its documents the way the servers built on the
// protocol's own node libraries keep them, and answers a hover with the whole
// text it holds of the document (as a JSON string, so no blank is trimmed
// away): the reference for the client's changes.
// node text_echo_server.mjs <node_modules folder> <text document sync kind>
import { createRequire } from 'node:module';
import { join } from 'node:path';

const [peers, syncKind] = process.argv.slice(2);
const require = createRequire(join(peers, 'resolve-from-here.js'));
const { createConnection, TextDocuments } = require('vscode-languageserver/node');
const { TextDocument } = require('vscode-languageserver-textdocument');

const connection = createConnection(process.stdin, process.stdout);
const documents = new TextDocuments(TextDocument);
connection.onInitialize(() => ({
  capabilities: { textDocumentSync: Number(syncKind), hoverProvider: true },
}));
connection.onHover(({ textDocument }) => ({
  contents: { kind: 'plaintext', value: JSON.stringify(documents.get(textDocument.uri)?.getText() ?? null) },
}));
documents.listen(connection);
connection.listen();
