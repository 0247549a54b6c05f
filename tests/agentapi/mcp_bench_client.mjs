// Calls the tools of the routes that read attachments and upgrades, show
// things, hand tasks over and list the watched services with the MCP
// TypeScript SDK's own client, through the bridge to the real router.
// Usage: node mcp_bench_client.mjs <bench peer executable>; needs TAVRIN_TEST_PEERS.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const sdk = `${process.env.TAVRIN_TEST_PEERS}/@modelcontextprotocol/sdk/dist/esm`;
const { Client } = await import(`${sdk}/client/index.js`);
const { StdioClientTransport } = await import(`${sdk}/client/stdio.js`);

const data = mkdtempSync(join(tmpdir(), 'tavrin-mcp-'));
const client = new Client({ name: 'sdk-probe', version: '1.0.0' });

async function call(name, args) {
    const result = await client.callTool({ name, arguments: args });
    assert.equal(result.isError, false, `${name}: ${result.content[0].text}`);
    return JSON.parse(result.content[0].text);
}

try {
    await client.connect(new StdioClientTransport({
        command: process.argv[2],
        env: { ...process.env, XDG_DATA_HOME: data, TAVRIN_TEST_HOST: '1' },
        stderr: 'ignore',
    }));

    const upgrades = await call('list_upgrades', { project: 'forge' });
    assert.equal(upgrades.project, 'Forge');
    assert.equal(upgrades.batchCommand, 'npm install react@18.3.1');
    assert.equal(upgrades.batch[0].bump, 'major');

    const file = await call('read_attachment', { task: 'Glaze', name: 'kiln notes.txt' });
    assert.equal(file.text, 'Fire at 1240 degrees');
    assert.equal(file.name, 'kiln notes.txt');

    assert.deepEqual(await call('list_services', {}), { services: [] });
    assert.deepEqual(await call('show_in_tavrin', { view: 'week' }), { shown: 'the week' });

    const handed = await call('hand_to_agent', { task: 'Glaze' });
    assert.equal(handed.column, 'doing');
    assert.equal(handed.branchName, 'glaze-rim');

    const refused = await client.callTool({ name: 'read_attachment', arguments: { task: 'Glaze', name: 'plan.pdf' } });
    assert.equal(refused.isError, true);
    assert.match(refused.content[0].text, /has no attachment called 'plan\.pdf'\. It has: kiln notes\.txt\./);
    console.log('ok');
} finally {
    await client.close();
    rmSync(data, { recursive: true, force: true });
}
