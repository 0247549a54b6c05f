// Drives the stand-in's realtime service with the service's official
// JavaScript client over the channel protocol's JSON form "1.0.0": joins,
// row changes written through the row tables, broadcasts between two
// clients, presence, and the private channel a user may join and the one it
// may not. Needs node's WebSocket (node --experimental-websocket on node 20).
// node official_realtime.mjs <node_modules folder> <JSON of the seeded users>
// Prints each broken expectation and exits 1 when there is any.
import { randomUUID } from 'node:crypto';
import { expect, finish, require, seed } from './official_setup.mjs';

const { RealtimeClient } = require('@supabase/realtime-js');
const { PostgrestClient } = require('@supabase/postgrest-js');

// A promise that settles when `test` holds, checked on every event; gives up
// after half a minute so a broken service fails the run instead of hanging it.
function eventually(what, test) {
  return new Promise((resolve) => {
    const started = Date.now();
    const look = () => {
      const value = test();
      if (value) return resolve(value);
      if (Date.now() - started > 30000) {
        expect(what, false, 'never happened');
        return resolve(undefined);
      }
      setImmediate(look);
    };
    look();
  });
}

const endpoint = `${seed.url.replace(/^http/, 'ws')}realtime/v1`;
// The token is set before any join, so the joins carry it.
const client = async (token) => {
  const realtime = new RealtimeClient(endpoint, {
    params: { apikey: seed.anonKey }, vsn: '1.0.0', accessToken: async () => token,
  });
  await realtime.setAuth();
  return realtime;
};
const subscribed = (channel) =>
  new Promise((resolve) => channel.subscribe((status, error) => resolve({ status, error: error?.message })));
const rows = (token) =>
  new PostgrestClient(`${seed.url}rest/v1`, {
    headers: { apikey: seed.anonKey, Authorization: `Bearer ${token}` },
    schema: 'tavrbench',
  });
const task = (title) => {
  const now = new Date().toISOString();
  return {
    id: randomUUID(), title, note: '', board_column: 'todo', priority: 'none', sort_index: 1,
    is_unseen: false, created_at: now, updated_at: now,
  };
};

const computer = await client(seed.token);
const phone = await client(seed.token);
const changes = [];
const heard = [];
const onComputer = computer
  .channel('tavrin', { config: { presence: { key: 'computer' }, broadcast: { self: false } } })
  .on('postgres_changes', { event: '*', schema: 'tavrbench', table: 'tasks' }, (change) => changes.push(change))
  .on('broadcast', { event: 'hello' }, (message) => heard.push(message))
  .on('presence', { event: 'sync' }, () => {});
const onPhone = phone.channel('tavrin', { config: { presence: { key: 'phone' } } });
{
  const joined = await subscribed(onComputer);
  expect('join with row changes, broadcast and presence', joined.status === 'SUBSCRIBED', joined);
  const phoneJoined = await subscribed(onPhone);
  expect('a second client joins the same channel', phoneJoined.status === 'SUBSCRIBED', phoneJoined);
}

// Presence: what the phone tracks shows in the computer's state.
{
  const tracked = await onPhone.track({ device: 'phone' });
  expect('track is acknowledged', tracked === 'ok', tracked);
  const state = await eventually('the phone appears in presence', () => onComputer.presenceState().phone);
  expect('presence carries the tracked state', state?.[0]?.device === 'phone', state);
}

// Broadcast: from the phone to the computer, with its own event and payload.
{
  const sent = await onPhone.send({ type: 'broadcast', event: 'hello', payload: { n: 1 } });
  expect('broadcast is sent', sent === 'ok', sent);
  const message = await eventually('the broadcast arrives', () => heard[0]);
  expect('broadcast keeps its event and payload', message?.event === 'hello' && message?.payload?.n === 1, message);
}

// Row changes: another user's row never reaches this user; this user's
// insert and update arrive with their rows.
{
  const theirs = await rows(seed.otherToken).from('tasks').insert(task('Not yours'));
  expect("another user's insert", theirs.status === 201, theirs);
  const mine = task('Ship it');
  const inserted = await rows(seed.token).from('tasks').insert(mine);
  expect('own insert', inserted.status === 201, inserted);
  const insert = await eventually('the insert arrives', () => changes.find((c) => c.eventType === 'INSERT'));
  expect('the insert names its table and row', insert?.schema === 'tavrbench' && insert?.table === 'tasks' &&
    insert?.new?.title === 'Ship it', insert);
  const updated = await rows(seed.token).from('tasks').update({ title: 'Shipped' }).eq('id', mine.id);
  expect('own update', updated.status === 204, updated);
  const update = await eventually('the update arrives', () => changes.find((c) => c.eventType === 'UPDATE'));
  expect('the update carries the new row', update?.new?.title === 'Shipped' && update?.new?.id === mine.id, update);
  expect("another user's row stays unseen", changes.every((c) => c.new?.title !== 'Not yours'), changes);
}

// Private channels: a user's own relay channel, and nobody else's.
{
  const own = await subscribed(computer.channel(`relay:${seed.userID}`, { config: { private: true } }));
  expect('own private channel', own.status === 'SUBSCRIBED', own);
  const foreign = await subscribed(computer.channel(`relay:${seed.otherID}`, { config: { private: true } }));
  expect("another user's private channel is refused", foreign.status === 'CHANNEL_ERROR', foreign);
}

await computer.removeAllChannels();
await phone.removeAllChannels();
computer.disconnect();
phone.disconnect();
finish();
