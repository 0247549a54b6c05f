// Feeds byte streams to @xterm/headless and prints each final screen, cell by
// cell, in the notation the terminal's reference test compares against: the
// lines scrolled off the top, the grid, the cursor and the modes the input
// depends on. A case may resize the grid and write more after each resize.
// Usage: node xterm_grid.cjs <node_modules folder>   (cases as JSON on stdin)
const path = require('path');
const { Terminal } = require(path.join(process.argv[2], '@xterm/headless'));
const { Unicode11Addon } = require(path.join(process.argv[2], '@xterm/addon-unicode11'));

function colour(cell, which) {
  const isDefault = which === 'fg' ? cell.isFgDefault() : cell.isBgDefault();
  if (isDefault) return 'd';
  const value = which === 'fg' ? cell.getFgColor() : cell.getBgColor();
  const palette = which === 'fg' ? cell.isFgPalette() : cell.isBgPalette();
  return palette ? 'p' + value : 'r' + value.toString(16).padStart(6, '0');
}

function line(term, y) {
  const bufferLine = term.buffer.active.getLine(y);
  const cells = [];
  for (let x = 0; x < term.cols; x++) {
    const cell = bufferLine.getCell(x);
    const flags = (cell.isBold() ? 'b' : '') + (cell.isItalic() ? 'i' : '') + (cell.isUnderline() ? 'u' : '') +
                  (cell.isInverse() ? 'r' : '') + (cell.isStrikethrough() ? 's' : '');
    cells.push([cell.getChars(), cell.getWidth(), flags, colour(cell, 'fg'), colour(cell, 'bg')].join('|'));
  }
  return cells;
}

const mouseModes = { none: 'off', x10: 'click', vt200: 'click', drag: 'drag', any: 'motion' };

function grid(term) {
  const buffer = term.buffer.active;
  const rows = [];
  for (let y = 0; y < term.rows; y++) rows.push(line(term, buffer.viewportY + y));
  const scrollback = [];
  for (let y = 0; y < buffer.baseY; y++) scrollback.push(line(term, y));
  // After the last column the cursor waits to wrap; both engines keep it in
  // that column, only this one counts it one further.
  return {
    rows,
    scrollback,
    cursor: [Math.min(buffer.cursorX, term.cols - 1), buffer.cursorY],
    modes: {
      mouse: mouseModes[term.modes.mouseTrackingMode],
      alternateScreen: buffer.type === 'alternate',
      // Not in the public interface; the test skips the check without it.
      cursorVisible: term._core?.coreService ? !term._core.coreService.isCursorHidden : null,
    },
  };
}

function write(term, base64) {
  return new Promise((resolve) => term.write(Buffer.from(base64, 'base64'), resolve));
}

let input = '';
process.stdin.on('data', (chunk) => { input += chunk; });
process.stdin.on('end', async () => {
  const cases = JSON.parse(input);
  const results = [];
  for (const c of cases) {
    // The cursor's line is laid out again on a resize too, as the
    // multiplexers do it.
    const term = new Terminal({ cols: c.cols, rows: c.rows, allowProposedApi: true, scrollback: c.scrollback,
                                reflowCursorLine: true });
    // Today's widths, in which emoji take two columns as the engine counts them.
    term.loadAddon(new Unicode11Addon());
    term.unicode.activeVersion = '11';
    await write(term, c.bytes);
    for (const step of c.steps) {
      term.resize(step.cols, step.rows);
      await write(term, step.bytes);
    }
    results.push(grid(term));
    term.dispose();
  }
  process.stdout.write(JSON.stringify(results));
});
