// A block's two ends picked in the view: the first click takes a port of a track, the second
// ends the block at the far end of the piece it lands on, along the shortest path that crosses
// no other block. The path search is the back end's; failures leave nothing picked. The search
// names the port through which the path leaves its last track, so the port of the winning path
// is already the far end of the clicked piece.

export interface PortReference {
  track: number;
  port: number;
}

/** [track id, path id] steps of a path, as `find_track_path` answers. */
export type PathSteps = [number, number][];

export type FindPath = (from: PortReference, to: PortReference) => Promise<PathSteps>;

export interface BlockPickContext {
  /** The block of each track, by track id. */
  trackToBlock: Record<string, unknown>;
  /** The block being redefined: its own tracks do not block the way. */
  editingBlockId: number | null;
  /** The ports of a placed track, in definition order. */
  portsOf: (trackId: number) => number[];
  findPath: FindPath;
}

function inOtherBlock(trackId: number, context: BlockPickContext): boolean {
  const block = context.trackToBlock[String(trackId)];
  return typeof block === 'number' && block !== context.editingBlockId;
}

/** The first end, or null when the track lies in another block. */
export function firstBlockEnd(clicked: PortReference, context: BlockPickContext): PortReference | null {
  return inOtherBlock(clicked.track, context) ? null : clicked;
}

interface Candidate {
  port: number;
  steps: PathSteps;
}

/** For each port of the piece, the path from `first` to it; those through other blocks, or failing, are left out. */
async function candidatePaths(first: PortReference, trackId: number, context: BlockPickContext): Promise<Candidate[]> {
  const found: Candidate[] = [];
  for (const port of context.portsOf(trackId)) {
    try {
      const steps = await context.findPath(first, { track: trackId, port });
      if (steps.some(([track]) => inOtherBlock(track, context))) continue;
      found.push({ port, steps });
    } catch {
      // No way through this port.
    }
  }
  return found;
}

function shortest(candidates: Candidate[]): Candidate | null {
  let best: Candidate | null = null;
  for (const c of candidates) if (!best || c.steps.length < best.steps.length) best = c;
  return best;
}

/** The block's boundaries after the second click, or null when the click does not end it. */
export async function secondBlockEnd(
  first: PortReference,
  clicked: PortReference,
  context: BlockPickContext,
): Promise<{ from: PortReference; to: PortReference } | null> {
  if (clicked.track === first.track) {
    return clicked.port === first.port ? null : { from: first, to: clicked };
  }
  const winner = shortest(await candidatePaths(first, clicked.track, context));
  if (!winner) return null;
  return { from: first, to: { track: clicked.track, port: winner.port } };
}

const distinctTracks = (steps: PathSteps) => [...new Set(steps.map(([track]) => track))];

/** The tracks drawn as the new block while picking. */
export async function blockPreviewTracks(
  state: { first: PortReference | null; boundaries: { from: PortReference; to: PortReference } | null; hovered: number | null; hoveredIsTurnout: boolean },
  context: BlockPickContext,
): Promise<number[]> {
  const { first, boundaries, hovered } = state;
  if (boundaries) {
    try {
      const steps = await context.findPath(boundaries.from, boundaries.to);
      return [...new Set([...distinctTracks(steps), boundaries.to.track])];
    } catch {
      return [...new Set([boundaries.from.track, boundaries.to.track])];
    }
  }
  if (!first) return hovered !== null && !state.hoveredIsTurnout ? [hovered] : [];
  if (hovered === null || hovered === first.track) return [first.track];
  const candidates = await candidatePaths(first, hovered, context);
  let best: number[] | null = null;
  for (const c of candidates) {
    const tracks = [...new Set([...distinctTracks(c.steps), hovered])];
    if (!best || tracks.length < best.length) best = tracks;
  }
  return best ?? [first.track];
}

/** The default name of a new block: the base, a space and the last four digits of the time. */
export function newBlockName(base: string, nowMs: number): string {
  return `${base} ${String(Math.floor(nowMs)).slice(-4)}`;
}
