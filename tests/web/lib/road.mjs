// The road of a bot session, from its message trace: what a build must agree on with the
// desktop build for the same seed. Screen positions (5 UpdateUIPos) depend on the screen's
// size and the finale's gauge (8 Cost) on the moment of the press, so those are left out;
// every other message is compared in order, with its payload: every pickup and its points,
// every coin, the gate, the judge's growth, the board, each in the same frame of its walk.
// (The browser's C library rounds some float functions a last bit apart, which moves positions
// by as much, not yet a trigger by a frame.)
const SCREEN_DEPENDENT = new Set([5, 8]);

export function parseTrace(text, where) {
  const lines = text.split('\n').filter((line) => line.trim() !== '');
  return lines.map((line, index) => {
    try {
      return JSON.parse(line);
    } catch (error) {
      throw new Error(`${where}: line ${index + 1} is not JSON: ${line.slice(0, 120)}`);
    }
  });
}

export function road(messages) {
  const out = [];
  let walkStart = null;
  for (const message of messages) {
    if (message.code === 102) walkStart = message.frame;
    if (SCREEN_DEPENDENT.has(message.code)) continue;
    const walkFrame = walkStart === null ? null : message.frame - walkStart;
    out.push({
      code: message.code,
      name: message.name,
      payload: JSON.stringify(message.payload),
      walkFrame,
    });
    if (message.code === 7) walkStart = null;
  }
  return out;
}

const show = (step) =>
  step ? `${step.code} ${step.name} ${step.payload}` +
    (step.walkFrame === null ? '' : ` at walk frame ${step.walkFrame}`) : '(nothing)';

// null when the roads agree, else a message naming the first difference.
export function compareRoads(web, desktop) {
  const n = Math.max(web.length, desktop.length);
  for (let i = 0; i < n; i++) {
    const a = web[i], b = desktop[i];
    if (!a || !b || a.code !== b.code || a.payload !== b.payload || a.walkFrame !== b.walkFrame)
      return `step ${i + 1} of the road differs: web ${show(a)}, desktop ${show(b)} ` +
        `(web ${web.length} steps, desktop ${desktop.length})`;
  }
  return null;
}

// The largest difference between the walk frames of the same steps, and how many differ.
export function frameDrift(web, desktop) {
  let most = 0, differing = 0;
  for (let i = 0; i < Math.min(web.length, desktop.length); i++) {
    const a = web[i].walkFrame, b = desktop[i].walkFrame;
    if (a === null || b === null || a === b) continue;
    differing += 1;
    most = Math.max(most, Math.abs(a - b));
  }
  return { most, differing };
}

// Screen x of the runner (UpdateUIPos payloads) after the first message with `code`.
export function runnerXs(messages) {
  return messages
    .filter((m) => m.code === 5 && m.payload && m.payload.type === 'vec2')
    .map((m) => ({ frame: m.frame, x: m.payload.value[0] }));
}
