// Drives the hosted account's stand-in with the service's official JavaScript
// clients, through every route shape the app's own client uses and the
// common calls of those clients (auth, row tables, storage), and checks that
// each gets the answer those clients expect from the real service.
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
  // Two renewals that crossed: the used token, within the reuse interval,
  // answers with the session's current token.
  const again = await auth().refreshSession({ refresh_token: session.refresh_token });
  expect('used refresh token within the reuse interval', !again.error &&
         again.data.session?.refresh_token === data.session?.refresh_token, again.error);
  // The parent of the session's current token answers with that token
  // however long after, as the reply to its renewal may have been lost.
  const retried = await auth().refreshSession({ refresh_token: seed.usedRefresh.used });
  expect("the current token's parent after the interval", !retried.error &&
         retried.data.session?.refresh_token === seed.usedRefresh.current, retried.error);
  // An older token, long after, looks stolen: its reuse ends the whole session.
  const stale = await auth().refreshSession({ refresh_token: seed.usedRefresh.older });
  expect('an older refresh token after the interval', stale.error?.status === 400 &&
         stale.error?.code === 'refresh_token_already_used', stale.error);
  const current = await auth().refreshSession({ refresh_token: seed.usedRefresh.current });
  expect("the stale reuse revoked the session's current token", current.error?.status === 400, current.error);
}
{
  // Signing out ends the session's refresh tokens, and only with a token.
  const leaving = auth();
  const { data } = await leaving.signInWithPassword({ email: seed.plain.email, password: seed.plain.password });
  const { error } = await leaving.signOut({ scope: 'local' });
  expect('sign-out', !error, error);
  const after = await auth().refreshSession({ refresh_token: data.session.refresh_token });
  expect('refresh after sign-out', after.error?.status === 400 && after.error?.code === 'refresh_token_not_found',
         after.error);
}
{
  // The routes for nobody signed in answer as documented, never with a token error.
  const made = await auth().signUp({ email: 'new@example.com', password: 'a new password' });
  expect('sign-up', !made.error && made.data.user?.email === 'new@example.com' && made.data.session?.access_token, made.error);
  const taken = await auth().signUp({ email: seed.plain.email, password: 'a new password' });
  expect('sign-up of a taken address', taken.error?.status === 422 && taken.error?.code === 'user_already_exists',
         taken.error);
  const recovered = await auth().resetPasswordForEmail(seed.plain.email);
  expect('recovery mail', !recovered.error, recovered.error);
  const changing = auth();
  await changing.signInWithPassword({ email: 'new@example.com', password: 'a new password' });
  const changed = await changing.updateUser({ password: 'another password' });
  expect('password change', !changed.error && changed.data.user?.email === 'new@example.com', changed.error);
  const back = await auth().signInWithPassword({ email: 'new@example.com', password: 'another password' });
  expect('the new password signs in', !back.error, back.error);
  const enrolled = await changing.mfa.enroll({ factorType: 'totp', friendlyName: 'phone' });
  expect('factor enrolment', !enrolled.error && enrolled.data?.type === 'totp' &&
         /^otpauth:\/\/totp\//.test(enrolled.data?.totp?.uri), enrolled.error);
  const factors = await changing.mfa.listFactors();
  expect('an unverified factor is listed', !factors.error && factors.data?.all?.length === 1 &&
         factors.data.totp.length === 0, factors);
  const byPhone = await changing.mfa.enroll({ factorType: 'phone', phone: '+15555550100' });
  expect('phone factors are not enabled', byPhone.error?.status === 422 &&
         byPhone.error?.code === 'mfa_phone_enroll_not_enabled', byPhone.error);
  const dropped = await changing.mfa.unenroll({ factorId: enrolled.data?.id });
  expect('factor removal', !dropped.error && dropped.data?.id === enrolled.data?.id, dropped.error);
}
{
  // The gateway tells a missing key from a wrong one.
  for (const [what, headers, message] of [
    ['no API key', {}, 'No API key found in request'],
    ['a wrong API key', { apikey: 'nope' }, 'Invalid API key'],
  ]) {
    const answer = await fetch(`${seed.url}rest/v1/tasks`, { headers });
    const body = await answer.json();
    expect(what, answer.status === 401 && body.message === message, body);
  }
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
            { onConflict: 'id' })
    .select('id,received_at');
  // Asked for them, the push's answer is the receipts the backend stamped, in
  // the columns named and no other.
  const stamped = first.data?.map((row) => Object.keys(row).sort().join(','));
  expect('push of synced rows', first.status === 201 && !first.error && first.data?.length === 2 &&
         stamped.every((keys) => keys === 'id,received_at') &&
         first.data.every((row) => !Number.isNaN(Date.parse(row.received_at))), first);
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

// Writes: the columns of every row, an empty insert, the returned rows as
// one object, the deleted rows, and a conflict target that is no unique key.
{
  const ids = ['6F1C2D3E-0000-4000-8000-00000000001A', '6F1C2D3E-0000-4000-8000-00000000001B'];
  const entry = (id, extra = {}) => ({
    id, project_name: 'Kiln', note: '', created_at: '2026-03-04T05:06:07.089Z',
    updated_at: '2026-03-04T05:06:07.089Z', ...extra,
  });
  const mixed = await db.from('time_entries').insert([entry(ids[0]), entry(ids[1], { task_id: ids[0] })]);
  const read = await db.from('time_entries').select('id,task_id').in('id', ids).order('id');
  expect("a later row's extra column", mixed.status === 201 && read.data?.[1]?.task_id === ids[0].toLowerCase(), read);
  const none = await db.from('time_entries').insert([]).select();
  expect('an empty insert', none.status === 201 && Array.isArray(none.data) && none.data.length === 0, none);
  const one = await db.from('time_entries').insert(entry('6F1C2D3E-0000-4000-8000-00000000001C')).select().single();
  expect('insert returning one object', one.status === 201 && one.data?.project_name === 'Kiln' && !Array.isArray(one.data), one);
  const pair = ['6F1C2D3E-0000-4000-8000-00000000001D', '6F1C2D3E-0000-4000-8000-00000000001E'];
  const twoAsOne = await db.from('time_entries').insert(pair.map((id) => entry(id))).select().single();
  const undone = await db.from('time_entries').select('id').in('id', pair);
  expect('two rows as one object undo the insert', twoAsOne.status === 406 && twoAsOne.error?.code === 'PGRST116' &&
         undone.data?.length === 0, { twoAsOne, undone });
  const deleted = await db.from('time_entries').delete().in('id', ids).select('id');
  expect('delete returning the deleted rows', deleted.status === 200 && deleted.data?.length === 2, deleted);
  const notUnique = await db.from('time_entries').upsert(entry(ids[0]), { onConflict: 'note' });
  expect('upsert on a column that is no unique key', notUnique.status === 400 && notUnique.error?.code === '42P10', notUnique);
}

// Reads: negated filters, "is" and "in" inside "or", "*" in a pattern,
// aliases and casts, a range past the end, an embed with no relationship,
// text as CSV, and the anonymous role.
{
  const names = ['alpha-one', 'alpha-two', 'beta'];
  await db.from('tavrin_projects').insert(names.map((name, i) => ({ name, repo: i === 2 ? null : `github:acme/${name}` })));
  const count = (result) => result.data?.length;
  const cases = [
    ['not.eq', db.from('tavrin_projects').select('name').not('name', 'eq', 'beta'), 2],
    ['not.in', db.from('tavrin_projects').select('name').not('name', 'in', '("alpha-one","beta")'), 1],
    ['not.is.null', db.from('tavrin_projects').select('name').not('repo', 'is', null), 2],
    ['is and in inside or', db.from('tavrin_projects').select('name').or('repo.is.null,name.in.(alpha-one)'), 2],
    ['like with *', db.from('tavrin_projects').select('name').like('name', 'alpha*'), 2],
    ['ilike with *', db.from('tavrin_projects').select('name').ilike('name', '*TWO'), 1],
    ['negated and inside or', db.from('tavrin_projects').select('name').or('name.eq.beta,not.and(repo.not.is.null,name.like.*two)'), 2],
  ];
  for (const [what, query, expected] of cases) {
    const result = await query;
    expect(what, !result.error && count(result) === expected, result);
  }
  const aliased = await db.from('tavrin_projects').select('title:name,made:created_at::text').eq('name', 'beta').single();
  expect('alias and cast', aliased.data?.title === 'beta' && typeof aliased.data?.made === 'string' &&
         aliased.data.name === undefined, aliased);
  const past = await db.from('tavrin_projects').select('*', { count: 'exact' }).range(10, 19);
  expect('a counted range past the end', past.status === 416 && past.error?.code === 'PGRST103', past);
  const embed = await db.from('tavrin_projects').select('name, tavrin_packages(*)');
  expect('an embed without a relationship', embed.status === 400 && embed.error?.code === 'PGRST200', embed);
  const csv = await db.from('tavrin_projects').select('name,repo').order('name').csv();
  expect('CSV', csv.data === 'name,repo\nalpha-one,github:acme/alpha-one\nalpha-two,github:acme/alpha-two\nbeta,', csv);
  const anonymous = new PostgrestClient(`${seed.url}rest/v1`, {
    headers: { apikey: seed.anonKey, Authorization: `Bearer ${seed.anonKey}` }, schema: 'tavrbench',
  });
  const seenByNobody = await anonymous.from('tavrin_projects').select('*');
  expect('the anonymous role sees no rows', seenByNobody.status === 200 && seenByNobody.data?.length === 0, seenByNobody);
  const writtenByNobody = await anonymous.from('tavrin_projects').insert({ name: 'x' });
  expect('the anonymous role writes no rows', writtenByNobody.status === 401 && writtenByNobody.error?.code === '42501',
         writtenByNobody);
}

// Storage: a form upload keeps the file alone; download, list, signed
// addresses; keys are decoded before they are checked.
{
  const { StorageClient } = require('@supabase/storage-js');
  const storage = new StorageClient(`${seed.url}storage/v1`, {
    apikey: seed.anonKey, Authorization: `Bearer ${session.access_token}`,
  });
  const bucket = storage.from('task-files');
  const key = `${seed.plain.userID}/note.txt`;
  const uploaded = await bucket.upload(key, new Blob(['hello'], { type: 'text/plain' }));
  expect('form upload', !uploaded.error && uploaded.data?.path === key, uploaded.error);
  const downloaded = await bucket.download(key);
  const text = downloaded.data ? await downloaded.data.text() : undefined;
  expect('download gives the file alone', !downloaded.error && text === 'hello', { error: downloaded.error, text });
  const listed = await bucket.list(seed.plain.userID);
  expect('list', !listed.error && listed.data?.length === 1 && listed.data[0].name === 'note.txt' &&
         listed.data[0].metadata?.size === 5 && listed.data[0].metadata?.mimetype === 'text/plain', listed);
  const top = await bucket.list();
  expect("list of the top level shows the user's folder", !top.error && top.data?.length === 1 &&
         top.data[0].name === seed.plain.userID && top.data[0].id === null, top);
  const signed = await bucket.createSignedUrl(key, 60);
  const fetched = signed.data ? await fetch(signed.data.signedUrl) : undefined;
  expect('signed address', !signed.error && fetched?.status === 200 && (await fetched.text()) === 'hello', signed.error);
  const several = await bucket.createSignedUrls([key, `${seed.plain.userID}/missing.txt`], 60);
  expect('signed addresses', !several.error && several.data?.[0]?.signedUrl && several.data?.[1]?.error &&
         several.data[1].signedUrl === null, several);
  const forged = signed.data ? await fetch(signed.data.signedUrl.replace('note.txt', 'other.txt')) : undefined;
  expect('a signed address for another key', forged?.status === 400, forged?.status);
  const sneaky = await fetch(`${seed.url}storage/v1/object/task-files/${seed.plain.userID}%2F..%2F${seed.mfa.userID}%2Fx`, {
    method: 'POST', headers: { apikey: seed.anonKey, Authorization: `Bearer ${session.access_token}` }, body: 'x',
  });
  expect('an encoded way out of the folder is refused', sneaky.status === 400 && (await sneaky.json()).statusCode === '403',
         sneaky.status);
  const encoded = await fetch(`${seed.url}storage/v1/object/task-files/${seed.plain.userID}%2Fencoded.txt`, {
    method: 'POST', headers: { apikey: seed.anonKey, Authorization: `Bearer ${session.access_token}` }, body: 'x',
  });
  const decoded = await bucket.download(`${seed.plain.userID}/encoded.txt`);
  expect('an encoded key is taken decoded', encoded.status === 200 && !decoded.error, { status: encoded.status, error: decoded.error });
}

// Row security: another user sees and changes none of these rows.
{
  const other = await auth().signInWithPassword({ email: seed.mfa.email, password: seed.mfa.password });
  const theirs = rows(other.data.session.access_token);
  const seen = await theirs.from('tavrin_packages').select('*', { count: 'exact' });
  expect('rows of another user', seen.data?.length === 0 && seen.count === 0, seen.error);
  const forged = await theirs.from('tavrin_packages').insert({ user_id: seed.plain.userID, package_name: 'x' });
  expect('insert for another user', forged.status === 403 && forged.error?.code === '42501', forged);

  // Nor any of the first user's objects in the bucket.
  const { StorageClient } = require('@supabase/storage-js');
  const bucketOf = (token) => new StorageClient(`${seed.url}storage/v1`, {
    apikey: seed.anonKey, Authorization: `Bearer ${token}`,
  }).from('task-files');
  const theirBucket = bucketOf(other.data.session.access_token);
  const key = `${seed.plain.userID}/note.txt`;
  const read = await theirBucket.download(key);
  expect("another user's object does not download", read.error && !read.data, read);
  const listed = await theirBucket.list(seed.plain.userID);
  const top = await theirBucket.list();
  expect("another user's objects are not listed", listed.data?.length === 0 && top.data?.length === 0, { listed, top });
  const overwritten = await theirBucket.upload(key, new Blob(['mine now']), { upsert: true });
  const removed = await theirBucket.remove([key]);
  expect("another user's object is neither replaced nor removed", overwritten.error && removed.data?.length === 0,
         { overwritten, removed });
  const kept = await bucketOf(session.access_token).download(key);
  expect('the object stays as its owner left it', kept.data && (await kept.data.text()) === 'hello', kept.error);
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
