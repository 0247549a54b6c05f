// Drives the running app through "tavrin --mcp" with the MCP TypeScript SDK's
// own client: the handshake, the tool list, and the calls an agent makes on a
// day's work, each reply checked.
// Every tool of the list is called, and the one route no tool reaches is asked
// directly, so that a hook the app's router lacks shows as its refusal.
// Usage: node mcp_sdk_app_client.mjs <tavrin executable>; needs TAVRIN_TEST_PEERS
// and the app's environment (its data folder) in its own.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';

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

// Calls a tool that must be refused and gives the refusal's text.
async function refused(name, args = {}) {
    const reply = await client.callTool({ name, arguments: args });
    assert.equal(reply.isError, true, `${name} was not refused: ${reply.content?.[0]?.text}`);
    return reply.content[0].text;
}

// Asks the app's local API directly, as the bridge would.
async function direct(method, path, body) {
    const endpoint = JSON.parse(readFileSync(
        `${process.env.XDG_DATA_HOME}/com.brindlecove.Tavrin/agent-endpoint.json`, 'utf8'));
    const reply = await fetch(`http://127.0.0.1:${endpoint.port}${path}`, {
        method,
        headers: { authorization: `Bearer ${endpoint.token}`, 'content-type': 'application/json' },
        body: body === undefined ? undefined : JSON.stringify(body),
    });
    return { status: reply.status, body: await reply.json() };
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

    assert.match(await refused('move_task', { task: 'No such task', column: 'done' }), /No such task/);

    // The rest of the tools, each through the app's router.
    const projects = await call('list_projects');
    assert.ok(projects.some((each) => each.id === project.id));
    await call('list_categories');
    await call('list_week');
    const edited = await call('update_task', { task: second.id, note: 'Cover the edge cases' });
    assert.equal(edited.note, 'Cover the edge cases');
    const unplanned = await call('unplan_task', { task: second.id });
    assert.deepEqual(unplanned.plannedFor, []);
    await call('list_changes');
    const services = await call('list_services');
    assert.deepEqual(services.services, []);
    assert.match(await refused('read_attachment', { task: second.id }), /has no attachments/);
    assert.match(await refused('list_upgrades', { project: project.id }), /has no repository/);
    assert.match(await refused('hand_to_agent', { task: second.id }), /repository/);
    const shown = await call('show_in_tavrin', { view: 'week' });
    assert.equal(typeof shown.shown, 'string');
    const renamed = await call('update_project', { project: project.id, name: 'Agent Work 2' });
    assert.equal(renamed.name, 'Agent Work 2');

    await call('log_time', { project: project.id, minutes: 30 });
    const entries = await call('list_time');
    assert.equal(entries.length, 1);
    const corrected = await call('update_time_entry', { entry: entries[0].id, minutes: 20 });
    assert.equal(corrected.minutes, 20);
    await call('delete_time_entry', { entry: entries[0].id });
    assert.deepEqual(await call('list_time'), []);

    // Hand-ins reach the app's own taker: a branch is asked for, and one
    // never handed over is not taken.
    assert.match(await refused('hand_in'), /Pass the branch you are working on/);
    assert.match(await refused('hand_in', { branch: 'never-handed' }), /wasn't handed over in Tavrin/);
    assert.equal((await direct('POST', '/v1/handins', {})).status, 400);
    assert.equal((await direct('POST', '/v1/handins', { branch: 'never-handed' })).status, 404);

    // The one route no tool calls.
    const patched = await direct('PATCH', `/v1/tasks/${first.id}`, { title: 'Write the lexer' });
    assert.equal(patched.status, 200, JSON.stringify(patched.body));
    assert.equal(patched.body.title, 'Write the lexer');

    await call('delete_task', { task: first.id });
    await call('complete_project', { project: project.id, closingNote: 'Done' });
    await call('delete_project', { project: project.id });
    console.log('ok');
} finally {
    await client.close();
}
