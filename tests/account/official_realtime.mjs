// Drives the stand-in's realtime service with the service's official
// JavaScript client, one over the channel protocol's JSON form "1.0.0" and
// one over the client's default "2.0.0": joins, row changes written through
// the row tables (another user's deletions too, by key, and row filters),
// broadcasts both ways between the two clients, presence, and the private
// channel a user may join and the one it may not. Needs node's WebSocket (node --experimental-websocket on node 20).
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
const client = async (token, vsn) => {
  const realtime = new RealtimeClient(endpoint, {
    params: { apikey: seed.anonKey }, ...(vsn ? { vsn } : {}), accessToken: async () => token,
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

const computer = await client(seed.token, '1.0.0');
const phone = await client(seed.token);
const changes = [];
const entries = [];
const filtered = [];
const heard = [];
const heardBack = [];
const onComputer = computer
  .channel('tavrin', { config: { presence: { key: 'computer' }, broadcast: { self: false } } })
  .on('postgres_changes', { event: '*', schema: 'tavrbench', table: 'tasks' }, (change) => changes.push(change))
  .on('postgres_changes', { event: '*', schema: 'tavrbench', table: 'time_entries' }, (change) => entries.push(change))
  .on('broadcast', { event: 'hello' }, (message) => heard.push(message))
  .on('presence', { event: 'sync' }, () => {});
const onPhone = phone
  .channel('tavrin', { config: { presence: { key: 'phone' } } })
  .on('postgres_changes', { event: 'INSERT', schema: 'tavrbench', table: 'tasks', filter: 'title=eq.Filtered' },
      (change) => filtered.push(change))
  .on('broadcast', { event: 'hello back' }, (message) => heardBack.push(message));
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
  const back = await onComputer.send({ type: 'broadcast', event: 'hello back', payload: { n: 2 } });
  expect('broadcast back is sent', back === 'ok', back);
  const answer = await eventually('the broadcast back arrives', () => heardBack[0]);
  expect('broadcast back keeps its event and payload', answer?.event === 'hello back' && answer?.payload?.n === 2, answer);
}

// Row changes: another user's row never reaches this user; this user's
// insert and update arrive with their rows.
{
  const notYours = task('Not yours');
  const theirs = await rows(seed.otherToken).from('tasks').insert(notYours);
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
  expect('an update carries only the old key', JSON.stringify(update?.old) === JSON.stringify({ id: mine.id }), update);

  // Row security cannot check a deleted row, so every subscriber hears of
  // every user's deletions, by key alone.
  const removed = await rows(seed.otherToken).from('tasks').delete().eq('id', notYours.id);
  expect("another user's delete", removed.status === 204, removed);
  const deletion = await eventually("another user's deletion arrives", () => changes.find((c) => c.eventType === 'DELETE'));
  expect('a deletion carries only the key', JSON.stringify(deletion?.old) === JSON.stringify({ id: notYours.id }), deletion);

  // A row filter lets through only the rows it matches.
  await rows(seed.token).from('tasks').insert([task('Unfiltered'), task('Filtered')]);
  const match = await eventually('the filtered insert arrives', () => filtered[0]);
  const last = task('Barrier');
  await rows(seed.token).from('tasks').insert(last);
  await eventually('the barrier arrives', () => changes.find((c) => c.new?.title === 'Barrier'));
  expect('a row filter', match?.new?.title === 'Filtered' && filtered.length === 1, filtered);

  // With full replica identity an update carries the whole old row; a
  // deletion from a table with row security still only the key.
  const entry = {
    id: randomUUID(), project_name: 'Kiln', note: 'before', created_at: new Date().toISOString(),
    updated_at: new Date().toISOString(),
  };
  await rows(seed.token).from('time_entries').insert(entry);
  await rows(seed.token).from('time_entries').update({ note: 'after' }).eq('id', entry.id);
  await rows(seed.token).from('time_entries').delete().eq('id', entry.id);
  const entryUpdate = await eventually('the entry update arrives', () => entries.find((c) => c.eventType === 'UPDATE'));
  expect('a full old row', entryUpdate?.old?.note === 'before' && entryUpdate?.new?.note === 'after', entryUpdate);
  const entryDeletion = await eventually('the entry deletion arrives', () => entries.find((c) => c.eventType === 'DELETE'));
  expect('a deletion under row security keeps only the key',
         JSON.stringify(entryDeletion?.old) === JSON.stringify({ id: entry.id }), entryDeletion);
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
