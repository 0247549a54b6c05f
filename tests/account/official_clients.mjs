// Drives the hosted account's stand-in with the service's official JavaScript
// clients, through every route shape the app's own client uses, and checks
// that each gets the answer those clients expect from the real service.
// node official_clients.mjs <node_modules folder> <JSON of the seeded accounts>
// Prints each broken expectation and exits 1 when there is any.
import { expect, finish, require, seed } from './official_setup.mjs';

const { AuthClient } = require('@supabase/auth-js');
const { PostgrestClient } = require('@supabase/postgrest-js');

const auth = () =>
  new AuthClient({
    url: `${seed.url}auth/v1`,
    headers: { apikey: seed.anonKey },
    persistSession: false,
    autoRefreshToken: false,
  });
const rows = (token, schema = 'tavrbench') =>
  new PostgrestClient(`${seed.url}rest/v1`, {
    headers: { apikey: seed.anonKey, Authorization: `Bearer ${token}` },
    schema,
  });
const claims = (token) => JSON.parse(Buffer.from(token.split('.')[1], 'base64url').toString());

// Password grant, its refusal, the user, and rotating refresh tokens.
const plain = auth();
{
  const { error } = await plain.signInWithPassword({ email: seed.plain.email, password: 'not the password' });
  expect('wrong password', error?.status === 400 && /credentials/i.test(error?.message), error);
}
const signedIn = await plain.signInWithPassword({ email: seed.plain.email, password: seed.plain.password });
const session = signedIn.data.session;
expect('password grant', !signedIn.error && signedIn.data.user?.id === seed.plain.userID, signedIn.error);
expect('session lifetime', session?.expires_in === 3600 && session?.token_type === 'bearer', session);
{
  const { data, error } = await plain.getUser(session.access_token);
  expect('read the user', !error && data.user?.email === seed.plain.email, error);
}
{
  const { data, error } = await plain.refreshSession({ refresh_token: session.refresh_token });
  expect('refresh grant', !error && data.session?.refresh_token !== session.refresh_token, error);
  const again = await auth().refreshSession({ refresh_token: session.refresh_token });
  expect('used refresh token', again.error?.status === 400, again.error);
}

// The second factor: a session of level aal1 until a code is verified.
{
  const client = auth();
  const { error } = await client.signInWithPassword({ email: seed.mfa.email, password: seed.mfa.password });
  expect('sign-in with a factor', !error, error);
  const level = await client.mfa.getAuthenticatorAssuranceLevel();
  expect('level before the code', level.data?.currentLevel === 'aal1' && level.data?.nextLevel === 'aal2', level);
  const wrong = await client.mfa.challenge({ factorId: seed.mfa.factorID });
  expect('challenge', !wrong.error && wrong.data?.id, wrong.error);
  const refused = await client.mfa.verify({
    factorId: seed.mfa.factorID,
    challengeId: wrong.data.id,
    code: seed.mfa.code === '000000' ? '111111' : '000000',
  });
  expect('wrong code', refused.error?.status === 422, refused.error);
  const challenge = await client.mfa.challenge({ factorId: seed.mfa.factorID });
  const verified = await client.mfa.verify({
    factorId: seed.mfa.factorID,
    challengeId: challenge.data.id,
    code: seed.mfa.code,
  });
  expect('right code', !verified.error && claims(verified.data.access_token).aal === 'aal2', verified.error);
}

// The row tables, as the signed-in user.
const db = rows(session.access_token);
{
  const packages = Array.from({ length: 1200 }, (_, i) => ({
    package_name: `package-${String(i).padStart(4, '0')}`,
    registry: 'npm',
    projects: ['app'],
  }));
  packages[0].package_name = 'c++';
  const { status, error, data } = await db.from('tavrin_packages').insert(packages);
  expect('insert, minimal return', status === 201 && !error && data === null, { status, error });
  const duplicate = await db.from('tavrin_packages').insert({ package_name: 'c++', registry: 'npm' });
  expect('duplicate insert', duplicate.status === 409 && duplicate.error?.code === '23505', duplicate);
}
{
  const first = await db.from('tavrin_packages').select('*', { count: 'exact' }).order('id').range(0, 999);
  expect('first page', first.data?.length === 1000 && first.count === 1200, { ...first, data: first.data?.length });
  const second = await db.from('tavrin_packages').select('*').order('id').range(1000, 1999);
  expect('last page', second.data?.length === 200 && second.data[0].id > first.data[999].id, second.error);
  const whole = await db.from('tavrin_packages').select('*').limit(5000);
  expect('one-request read', whole.data?.length === 1200 && whole.count === null, whole.error);
  const plus = await db.from('tavrin_packages').select('*').eq('package_name', 'c++');
  expect('a plus sign in a filter', plus.data?.length === 1 && plus.data[0].projects[0] === 'app', plus);
}
{
  const { data } = await db.from('tavrin_packages').select('id').eq('package_name', 'package-0001');
  const id = data[0].id;
  const patched = await db.from('tavrin_packages').update({ skipped_version: '2.0.0', homepage: null }).eq('id', id);
  expect('update by id', patched.status === 204 && !patched.error, patched);
  const read = await db.from('tavrin_packages').select('*').eq('id', id).single();
  expect('updated row', read.data?.skipped_version === '2.0.0' && read.data?.homepage === null, read);
  const cleared = await db.from('tavrin_packages').update({ skipped_version: null }).eq('id', id);
  const after = await db.from('tavrin_packages').select('skipped_version').eq('id', id).single();
  expect('null clears', cleared.status === 204 && after.data?.skipped_version === null, after);
  const removed = await db.from('tavrin_packages').delete().eq('id', id);
  const gone = await db.from('tavrin_packages').select('*').eq('id', id);
  expect('delete by id', removed.status === 204 && gone.data?.length === 0, removed);
}
{
  const lockfile = { repo: 'github:acme/app', registry: 'npm', lockfile: 'package-lock.json' };
  await db.from('tavrin_lockfiles').upsert(lockfile, { onConflict: 'user_id,repo,registry' });
  const upserted = await db
    .from('tavrin_lockfiles')
    .upsert({ ...lockfile, runtime: { node: '20' } }, { onConflict: 'user_id,repo,registry' });
  const read = await db.from('tavrin_lockfiles').select('*').order('repo').order('registry');
  expect('upsert', upserted.status === 201 && read.data?.length === 1 && read.data[0].runtime.node === '20', read);
}
{
  const made = await db.from('tavrin_profile').insert({ id: seed.plain.userID.toUpperCase() });
  const patched = await db
    .from('tavrin_profile')
    .update({ scan_repos: ['github:acme/app'] })
    .eq('id', seed.plain.userID);
  const read = await db.from('tavrin_profile').select('*');
  expect('profile', made.status === 201 && patched.status === 204 && read.data?.[0]?.scan_repos?.[0] === 'github:acme/app', read);
}

// The bench's synced tables: a push body fills the keys some rows lack with
// null, a repeated push replaces the rows it names, the backend stamps each
// row's receipt, and deletions go by lists of ids.
{
  const ids = ['6F1C2D3E-0000-4000-8000-00000000000A', '6F1C2D3E-0000-4000-8000-00000000000B'];
  const task = (id, title, extra = {}) => ({
    id, title, note: '', board_column: 'todo', priority: 'medium', sort_index: 1.5, is_unseen: false,
    created_at: '2026-03-04T05:06:07.089Z', updated_at: '2026-03-04T05:06:07.089Z', ...extra,
  });
  const first = await db
    .from('tasks')
    .upsert([task(ids[0], 'Glaze', { project_id: ids[1], due: '2026-03-05T00:00:00.000Z' }), task(ids[1], 'Fire')],
            { onConflict: 'id' });
  expect('push of synced rows', first.status === 201 && !first.error, first);
  const again = await db.from('tasks').upsert([task(ids[0], 'Glaze twice')], { onConflict: 'id' });
  // Without a conflict target the table's primary key is the one.
  const byKey = await db.from('tasks').upsert([task(ids[1], 'Fire again')]);
  const read = await db.from('tasks').select('*').order('id');
  expect('a repeated push replaces', again.status === 201 && byKey.status === 201 && read.data?.length === 2 &&
         read.data[0].title === 'Glaze twice' && read.data[1].title === 'Fire again', read);
  expect('receipt and dates', typeof read.data?.[0]?.received_at === 'string' &&
         new Date(read.data[0].created_at).toISOString() === '2026-03-04T05:06:07.089Z' &&
         read.data[1].project_id === null && read.data[0].sort_index === 1.5, read.data);
  const tombstone = { table_name: 'tasks', record_id: ids[1], deleted_at: '2026-03-04T05:06:08.000Z' };
  const logged = await db.from('tombstones').upsert([tombstone], { onConflict: 'record_id' });
  const removed = await db.from('tasks').delete().in('id', ids);
  const left = await db.from('tasks').select('id');
  const tombstones = await db.from('tombstones').select('*');
  expect('deletions', logged.status === 201 && removed.status === 204 && left.data?.length === 0 &&
         tombstones.data?.[0]?.record_id === ids[1].toLowerCase(), { logged, removed, left, tombstones });
}

// Row security: another user sees and changes none of these rows.
{
  const other = await auth().signInWithPassword({ email: seed.mfa.email, password: seed.mfa.password });
  const theirs = rows(other.data.session.access_token);
  const seen = await theirs.from('tavrin_packages').select('*', { count: 'exact' });
  expect('rows of another user', seen.data?.length === 0 && seen.count === 0, seen.error);
  const forged = await theirs.from('tavrin_packages').insert({ user_id: seed.plain.userID, package_name: 'x' });
  expect('insert for another user', forged.status === 403 && forged.error?.code === '42501', forged);
}

// Stale and forged tokens, and the schema headers.
for (const [what, token] of [
  ['expired token', seed.expiredToken],
  ['forged token', seed.forgedToken],
]) {
  const refused = await rows(token).from('tavrin_packages').select('*');
  expect(what, refused.status === 401 && refused.error?.code === 'PGRST301', refused);
}
{
  const wrongSchema = await rows(session.access_token, 'elsewhere').from('tavrin_packages').select('*');
  expect('unknown schema', wrongSchema.status === 406 && wrongSchema.error?.code === 'PGRST106', wrongSchema);
}

finish();
