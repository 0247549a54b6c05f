// Drives the running app through "tavrin --mcp" with the MCP TypeScript SDK's
// own client: the handshake, the tool list, and the calls an agent makes on a
// day's work, each reply checked.
// Usage: node mcp_sdk_app_client.mjs <tavrin executable>; needs TAVRIN_TEST_PEERS
// and the app's environment (its data folder) in its own.
import assert from 'node:assert/strict';

const sdk = `${process.env.TAVRIN_TEST_PEERS}/@modelcontextprotocol/sdk/dist/esm`;
const { Client } = await import(`${sdk}/client/index.js`);
const { StdioClientTransport } = await import(`${sdk}/client/stdio.js`);

const client = new Client({ name: 'sdk-agent', version: '1.0.0' });

// Calls a tool that must succeed and gives its reply's JSON.
async function call(name, args = {}) {
    const reply = await client.callTool({ name, arguments: args });
    assert.equal(reply.isError, false, `${name}: ${reply.content?.[0]?.text}`);
    return JSON.parse(reply.content[0].text);
}

try {
    await client.connect(new StdioClientTransport({
        command: process.argv[2],
        args: ['--mcp'],
        env: process.env,
        stderr: 'ignore',
    }));
    assert.deepEqual(client.getServerVersion(), { name: 'tavrin', version: '4.0' });
    const { tools } = await client.listTools();
    assert.equal(tools.length, 29);

    const project = await call('create_project', { name: 'Agent Work', stage: 'building' });
    assert.equal(project.name, 'Agent Work');
    assert.equal(project.isComplete, false);

    // By name: the bridge turns it into the project's id.
    const first = await call('create_task', { project: 'agent work', title: 'Write the parser' });
    const second = await call('create_task', { project: project.id, title: 'Test the parser', column: 'doing' });
    assert.equal(first.column, 'todo');
    assert.equal(second.column, 'doing');
    const listed = await call('list_tasks', { project: 'Agent Work' });
    assert.deepEqual(listed.map((task) => task.title).sort(), ['Test the parser', 'Write the parser']);

    const moved = await call('move_task', { task: first.id, column: 'review' });
    assert.equal(moved.column, 'review');
    const planned = await call('plan_task', { task: 'Test the parser', day: 'today' });
    assert.equal(planned.plannedFor.length, 1);

    const running = await call('start_timer', { task: first.id });
    assert.equal(running.running, true);
    assert.equal(running.taskId, first.id);
    const stopped = await call('stop_timer');
    assert.equal(stopped.running, false);

    const logged = await call('log_time', { project: 'Agent Work', minutes: 45, note: 'pairing' });
    assert.equal(logged.today.find((day) => day.project === 'Agent Work')?.minutes, 45);

    // Undo takes back the last change of this client: the logged time.
    const undone = await call('undo_last');
    assert.equal(typeof undone.undone, 'string');
    const status = await call('timer_status');
    assert.equal(status.today.find((day) => day.project === 'Agent Work'), undefined);

    const refused = await client.callTool({ name: 'move_task', arguments: { task: 'No such task', column: 'done' } });
    assert.equal(refused.isError, true);
    console.log('ok');
} finally {
    await client.close();
}
