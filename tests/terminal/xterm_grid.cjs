// Feeds byte streams to @xterm/headless and prints each final screen, cell by
// cell, in the notation the terminal's reference test compares against.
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

function grid(term) {
  const buffer = term.buffer.active;
  const rows = [];
  for (let y = 0; y < term.rows; y++) {
    const line = buffer.getLine(buffer.viewportY + y);
    const cells = [];
    for (let x = 0; x < term.cols; x++) {
      const cell = line.getCell(x);
      const flags = (cell.isBold() ? 'b' : '') + (cell.isItalic() ? 'i' : '') + (cell.isUnderline() ? 'u' : '') +
                    (cell.isInverse() ? 'r' : '') + (cell.isStrikethrough() ? 's' : '');
      cells.push([cell.getChars(), cell.getWidth(), flags, colour(cell, 'fg'), colour(cell, 'bg')].join('|'));
    }
    rows.push(cells);
  }
  // After the last column the cursor waits to wrap; both engines keep it in
  // that column, only this one counts it one further.
  return { rows, cursor: [Math.min(buffer.cursorX, term.cols - 1), buffer.cursorY] };
}

let input = '';
process.stdin.on('data', (chunk) => { input += chunk; });
process.stdin.on('end', async () => {
  const cases = JSON.parse(input);
  const results = [];
  for (const c of cases) {
    const term = new Terminal({ cols: c.cols, rows: c.rows, allowProposedApi: true, scrollback: 100 });
    // Today's widths, in which emoji take two columns as the engine counts them.
    term.loadAddon(new Unicode11Addon());
    term.unicode.activeVersion = '11';
    await new Promise((resolve) => term.write(Buffer.from(c.bytes, 'base64'), resolve));
    results.push(grid(term));
    term.dispose();
  }
  process.stdout.write(JSON.stringify(results));
});
