// Drives the MCP bridge peer with the MCP TypeScript SDK's own client: the
// handshake, the tool list and a tool call must all pass the SDK's checks.
// Usage: node mcp_sdk_client.mjs <bridge peer executable>; needs TAVRIN_TEST_PEERS.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const sdk = `${process.env.TAVRIN_TEST_PEERS}/@modelcontextprotocol/sdk/dist/esm`;
const { Client } = await import(`${sdk}/client/index.js`);
const { StdioClientTransport } = await import(`${sdk}/client/stdio.js`);

const data = mkdtempSync(join(tmpdir(), 'tavrin-mcp-'));
const bridge = () => new StdioClientTransport({
    command: process.argv[2],
    env: { ...process.env, XDG_DATA_HOME: data, TAVRIN_TEST_HOST: '1' },
    stderr: 'ignore',
});

// The SDK's transport alone, for a handshake with a chosen protocol version.
async function initializeWith(version) {
    const transport = bridge();
    const answered = new Promise((resolve) => { transport.onmessage = resolve; });
    await transport.start();
    await transport.send({
        jsonrpc: '2.0', id: 1, method: 'initialize',
        params: { protocolVersion: version, capabilities: {}, clientInfo: { name: 'sdk-probe', version: '1.0.0' } },
    });
    const reply = await answered;
    await transport.close();
    return reply.result.protocolVersion;
}

const client = new Client({ name: 'sdk-probe', version: '1.0.0' });
try {
    for (const version of ['2025-06-18', '2025-03-26', '2024-11-05'])
        assert.equal(await initializeWith(version), version);

    // The SDK's client asks for its own newest version and must accept the answer.
    await client.connect(bridge());
    assert.deepEqual(client.getServerVersion(), { name: 'tavrin', version: '4.0' });

    const { tools } = await client.listTools();
    assert.equal(tools.length, 29);
    assert.equal(tools[0].name, 'list_projects');
    assert.equal(tools[28].name, 'hand_in');

    const created = await client.callTool({ name: 'create_task', arguments: { project: 'Bench', title: 'From the SDK' } });
    assert.equal(created.isError, false);
    const reply = JSON.parse(created.content[0].text);
    assert.equal(reply.method, 'POST');
    assert.equal(reply.path, '/v1/tasks');
    assert.deepEqual(JSON.parse(reply.body), { project: 'Bench', title: 'From the SDK' });

    const listed = await client.callTool({ name: 'list_tasks', arguments: { project: 'bench' } });
    assert.equal(JSON.parse(listed.content[0].text).path, '/v1/projects/P1/tasks');

    await assert.rejects(client.callTool({ name: 'no_such_tool', arguments: {} }), /Unknown tool no_such_tool/);
    console.log('ok');
} finally {
    await client.close();
    rmSync(data, { recursive: true, force: true });
}
