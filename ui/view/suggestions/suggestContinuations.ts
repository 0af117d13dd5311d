// The catalogue pieces that can continue the layout from its free end, ranked: a piece that
// closes a loop first, then one that goes on the way the last one went, the piece laid last, the
// series' own pieces; pieces that would lie on another track come after the clean ones.
import { Vector3 } from 'three';

import { compareText, matchesQuery, normaliseSearchText, type CataloguePiece } from '../../state/catalogueSearch';
import type { PlacedTrack, ViewCatalogue } from '../geometry';
import { SCENE_PER_MM } from '../scene';
import { divergingPaths, turnoutPathRadius } from '../turnouts';
import { facing, mateToPort, turned, wrapAngle, type FreePort, type PortReference } from '../placement/snapping';

export type Turn = 'straight' | 'left' | 'right' | 'branch';
export type Reason = 'closes' | 'continues' | 'same';
export type Warning = 'overlaps' | 'off_baseboard' | 'edge_margin';

export interface Suggestion {
  defId: number;
  label: string;
  reference: string;
  ghostPortId: number;
  /** Scene units. */
  pos: Vector3;
  /** Radians. */
  rotation: number;
  /** mm, the anchor's. */
  altitude: number;
  closes: PortReference[];
  turn: Turn;
  reason: Reason | null;
  warning: Warning | null;
  flexible: boolean;
  score: number;
}

export interface SuggestionPiece extends CataloguePiece {
  ports?: number[];
  paths?: number[];
}

export interface SuggestionInput {
  anchor: PortReference;
  tracks: readonly PlacedTrack[];
  catalogue: ViewCatalogue & { definitions?: Record<string, SuggestionPiece> };
  /** The free ports of the shown tracks, the anchor among them. */
  free: readonly FreePort[];
  lastDefId: number | null;
  query: string;
  preferredDefId: number | null;
  preferredPortId: number | null;
  /** The overlap check: whether the piece's rails would lie on another track. */
  overlaps?: ((piece: PlacedTrack, ignore: ReadonlySet<number>, near: Vector3[]) => boolean) | null;
  /** The baseboard edge check: none without a baseboard. */
  edge?: ((piece: PlacedTrack) => 'off_baseboard' | 'edge_margin' | null) | null;
}

const DEG = Math.PI / 180;
const STRAIGHT_TOLERANCE = 0.5 * DEG;
const CLOSE_MM = 2;
const CLOSE_ANGLE = 2 * DEG;
const GOAL_MM = 1500;
const KEPT = 4;

interface PathLike {
  id: number;
  from_port: number;
  to_port: number;
  length: number;
}

function pathsOf(definition: SuggestionPiece, catalogue: ViewCatalogue): PathLike[] {
  return (definition.paths ?? []).flatMap((id) => {
    const path = catalogue.paths?.[`${definition.id}_${id}`];
    return path ? [path] : [];
  });
}

/** The path through a port, the non-diverging one first. */
function pathThrough(
  definition: SuggestionPiece,
  port: number,
  catalogue: ViewCatalogue,
  diverging = divergingPaths(definition, catalogue),
): PathLike | null {
  const through = pathsOf(definition, catalogue)
    .filter((p) => p.from_port === port || p.to_port === port)
    .sort((a, b) => Number(diverging.includes(a.id)) - Number(diverging.includes(b.id)));
  return through[0] ?? null;
}

/** What a piece is, whatever the layout: worked out once per catalogue, as it is asked for. */
interface PieceFacts {
  branch: boolean;
  diverging: number[];
  /** The reference in the search's terms. */
  searchReference: string;
  /** The piece's place in the reference order: equal for references that compare equal. */
  referenceRank: number;
  ports: { id: number; local: Vector3; rotation: number }[];
  /** By ghost port: the path through it and the way it turns. */
  through: Map<number, { path: PathLike | null; turn: Turn; radius: number | null }>;
}

interface CatalogueFacts {
  paths: ViewCatalogue['paths'];
  ports: ViewCatalogue['ports'];
  pieces: Map<number, PieceFacts>;
  ranks: Map<string, number> | null;
}

const factsByCatalogue = new WeakMap<object, CatalogueFacts>();

// The mirror replaces its tables rather than changing them, so a table seen before holds the same pieces.
function catalogueFacts(catalogue: ViewCatalogue): CatalogueFacts {
  const key = catalogue.definitions ?? EMPTY_TABLE;
  const known = factsByCatalogue.get(key);
  if (known && known.paths === catalogue.paths && known.ports === catalogue.ports) return known;
  const facts: CatalogueFacts = { paths: catalogue.paths, ports: catalogue.ports, pieces: new Map(), ranks: null };
  factsByCatalogue.set(key, facts);
  return facts;
}

const EMPTY_TABLE = {};

function referenceRanks(definitions: Record<string, SuggestionPiece>): Map<string, number> {
  const references = [...new Set(Object.values(definitions).map((d) => d.reference))].sort(compareText);
  const ranks = new Map<string, number>();
  let rank = 0;
  references.forEach((reference, i) => {
    if (i > 0 && compareText(references[i - 1] as string, reference) !== 0) rank += 1;
    ranks.set(reference, rank);
  });
  return ranks;
}

function pieceFacts(definition: SuggestionPiece, catalogue: ViewCatalogue, facts: CatalogueFacts): PieceFacts {
  const known = facts.pieces.get(definition.id);
  if (known) return known;
  facts.ranks ??= referenceRanks((catalogue.definitions ?? {}) as Record<string, SuggestionPiece>);
  const branch = isBranch(definition);
  const diverging = divergingPaths(definition, catalogue);
  const ports = (definition.ports ?? []).flatMap((id) => {
    const p = catalogue.ports?.[String(id)];
    return p ? [{ id, local: new Vector3(p.position.x * SCENE_PER_MM, p.position.y * SCENE_PER_MM, 0), rotation: p.rotation * DEG }] : [];
  });
  const through = new Map<number, { path: PathLike | null; turn: Turn; radius: number | null }>();
  for (const ghostPort of definition.ports ?? []) {
    const path = pathThrough(definition, ghostPort, catalogue, diverging);
    const turn: Turn = branch ? 'branch' : path ? turnOf(headingChange(ghostPort, otherEnd(path, ghostPort), catalogue)) : 'straight';
    through.set(ghostPort, { path, turn, radius: path ? turnoutPathRadius(definition, path.id, catalogue) : null });
  }
  const made: PieceFacts = {
    branch,
    diverging,
    searchReference: normaliseSearchText(definition.reference),
    referenceRank: facts.ranks.get(definition.reference) ?? 0,
    ports,
    through,
  };
  facts.pieces.set(definition.id, made);
  return made;
}

function turnOf(angle: number): Turn {
  if (Math.abs(angle) < STRAIGHT_TOLERANCE) return 'straight';
  return angle > 0 ? 'left' : 'right';
}

/** The heading change along a path from `from` to `to`, folded into (-π, π]. */
function headingChange(from: number, to: number, catalogue: ViewCatalogue): number {
  const a = catalogue.ports?.[String(from)];
  const b = catalogue.ports?.[String(to)];
  if (!a || !b) return 0;
  return wrapAngle(b.rotation * DEG - (a.rotation * DEG + Math.PI));
}

const otherEnd = (path: PathLike, port: number) => (path.from_port === port ? path.to_port : path.from_port);
const portKey = (p: PortReference) => `${p.track}:${p.port}`;
const isBranch = (d: SuggestionPiece) => d.track_type === 'Turnout' || (d.ports?.length ?? 0) > 2;

interface Ranked extends Suggestion {
  referenceRank: number;
  laid: number;
  lengthGap: number;
  /** Worked out only for the candidates walked when keeping the best. */
  signature: string;
  worldPorts: Vector3[];
  asked: boolean;
}

/** Step 4 of the order: rounded score, then how often laid, nearest length, reference, exact score, port. */
function compareRanked(a: Ranked, b: Ranked): number {
  return (
    Math.round(b.score) - Math.round(a.score) ||
    b.laid - a.laid ||
    a.lengthGap - b.lengthGap ||
    a.referenceRank - b.referenceRank ||
    b.score - a.score ||
    a.ghostPortId - b.ghostPortId
  );
}

export function suggestContinuations(input: SuggestionInput): Suggestion[] {
  const { anchor, tracks, catalogue, free, query } = input;
  const definitions = catalogue.definitions ?? {};
  const anchorTrack = tracks.find((t) => t.id === anchor.track);
  const anchorDef = anchorTrack ? definitions[String(anchorTrack.definition)] : undefined;
  const anchorFree = free.find((f) => f.pr.track === anchor.track && f.pr.port === anchor.port);
  if (!anchorTrack || !anchorDef || !anchorFree) return [];

  // Anchor facts.
  const anchorPath = pathThrough(anchorDef, anchor.port, catalogue);
  const anchorTurn = anchorPath ? turnOf(headingChange(otherEnd(anchorPath, anchor.port), anchor.port, catalogue)) : 'straight';
  const flexibleAnchor = (anchorTrack.flexible_data?.path?.length ?? 0) > 0;
  const anchorRadius = !flexibleAnchor && anchorPath ? turnoutPathRadius(anchorDef, anchorPath.id, catalogue) : null;
  const anchorLength = anchorTrack.flexible_data?.length ?? anchorPath?.length ?? 0;
  const altitude = Math.round((anchorFree.worldPos.z / SCENE_PER_MM) * 1000) / 1000;
  const outward = new Vector3(Math.cos(anchorFree.worldRot), Math.sin(anchorFree.worldRot), 0);
  const goal = nearestGoal(anchorFree, free, outward);
  const anchorToGoal = goal ? goal.worldPos.distanceTo(anchorFree.worldPos) : Infinity;
  const normalisedQuery = normaliseSearchText(query.trim());

  const laidCount = new Map<number, number>();
  for (const t of tracks) laidCount.set(t.definition, (laidCount.get(t.definition) ?? 0) + 1);

  const considered = consideredDefinitions(Object.values(definitions), anchorDef, input);
  const others = portGrid(free.filter((f) => portKey(f.pr) !== portKey(anchor)));
  const facts = catalogueFacts(catalogue);
  const asking = query.trim() !== '';
  const ranked: Ranked[] = [];
  for (const definition of considered) {
    const piece = pieceFacts(definition, catalogue, facts);
    const { branch } = piece;
    const searched = normalisedQuery !== '' && piece.searchReference.startsWith(normalisedQuery);
    const laid = laidCount.get(definition.id) ?? 0;
    for (const ghostPort of definition.ports ?? []) {
      const ghost = piece.ports.find((p) => p.id === ghostPort);
      if (!ghost) continue;
      const mated = mateToPort(ghost.local, ghost.rotation, anchorFree);
      const pos = mated.pos.setZ(0);
      const worldPorts = piece.ports.map(({ id, local, rotation }) => {
        const position = turned(local, mated.rotation).add(pos);
        position.z = altitude * SCENE_PER_MM;
        return { id, position, rotation: mated.rotation + rotation };
      });
      let score = 0;
      let reason: Reason | null = null;
      const closes: PortReference[] = [];
      for (const port of worldPorts) {
        if (port.id === ghostPort) continue;
        const meeting = others.find(
          port.position,
          (f) => f.worldPos.distanceTo(port.position) <= CLOSE_MM * SCENE_PER_MM && facing(port.rotation, f.worldRot, CLOSE_ANGLE),
        );
        if (!meeting) continue;
        closes.push(meeting.pr);
        score += 100;
        reason = 'closes';
      }
      const { path, turn, radius } = piece.through.get(ghostPort) ?? { path: null, turn: branch ? 'branch' : 'straight', radius: null };
      if (definition.id === anchorDef.id && !branch) {
        if (turn === anchorTurn) {
          score += 30;
          reason ??= 'continues';
        } else score += 4;
      } else if (!branch && anchorRadius !== null && Number.isFinite(anchorRadius) && turn === anchorTurn) {
        if (radius !== null && Math.abs(radius - anchorRadius) <= 0.5) score += 8;
      } else if (!branch && turn === 'straight' && anchorTurn === 'straight') {
        score += 6;
      }
      if (definition.id === input.lastDefId) {
        score += 15;
        reason ??= 'same';
      }
      if (branch) score -= definition.track_type === 'Turnout' ? 12 : 15;
      if (searched) score += 20;
      const preferred = definition.id === input.preferredDefId;
      if (preferred) score += ghostPort === input.preferredPortId ? 2000 : 1000;
      if (goal && path) {
        const far = worldPorts.find((p) => p.id === otherEnd(path, ghostPort));
        if (far && far.position.distanceTo(goal.worldPos) < anchorToGoal) score += 6;
      }
      ranked.push({
        defId: definition.id,
        label: definition.label,
        reference: definition.reference,
        referenceRank: piece.referenceRank,
        ghostPortId: ghostPort,
        pos,
        rotation: mated.rotation,
        altitude,
        closes,
        turn,
        reason,
        warning: null,
        flexible: definition.track_type === 'Flexible',
        score,
        laid,
        lengthGap: Math.abs((path?.length ?? 0) - anchorLength),
        signature: '',
        worldPorts: worldPorts.map((p) => p.position),
        asked: asking || preferred,
      });
    }
  }
  ranked.sort(compareRanked);
  return keepBest(ranked, input, anchorTrack, anchorFree);
}

/** Free ports by cells of the closing distance, so that a piece's port looks only at its neighbours. */
function portGrid(ports: readonly FreePort[]): { find(p: Vector3, test: (f: FreePort) => boolean): FreePort | undefined } {
  const cell = CLOSE_MM * SCENE_PER_MM;
  const cells = new Map<number, FreePort[]>();
  // Cells are a few millimetres: a layout spans far fewer than a million of them each way.
  const key = (x: number, y: number) => x * 2_097_152 + y;
  for (const f of ports) {
    const k = key(Math.floor(f.worldPos.x / cell), Math.floor(f.worldPos.y / cell));
    const list = cells.get(k);
    if (list) list.push(f);
    else cells.set(k, [f]);
  }
  return {
    /** The first port of the nine cells round p (row by row) that passes the test. */
    find(p, test) {
      const cx = Math.floor(p.x / cell);
      const cy = Math.floor(p.y / cell);
      for (let dx = -1; dx <= 1; dx += 1) {
        for (let dy = -1; dy <= 1; dy += 1) {
          const found = cells.get(key(cx + dx, cy + dy))?.find(test);
          if (found) return found;
        }
      }
      return undefined;
    },
  };
}

function consideredDefinitions(all: SuggestionPiece[], anchorDef: SuggestionPiece, input: SuggestionInput): SuggestionPiece[] {
  const sameFamily = all.filter((d) => d.vendor === anchorDef.vendor && (d.scale ?? null) === (anchorDef.scale ?? null));
  const query = input.query.trim();
  return sameFamily.filter((d) => {
    if (d.id === input.preferredDefId && matchesQuery(d, query)) return true;
    if (query) return matchesQuery(d, query);
    return d.id === input.lastDefId || (d.series ?? null) === (anchorDef.series ?? null);
  });
}

/** The nearest free port of another track within reach and in front of the anchor. */
function nearestGoal(anchor: FreePort, free: readonly FreePort[], outward: Vector3): FreePort | null {
  let best: FreePort | null = null;
  let bestDistance = Infinity;
  for (const f of free) {
    if (f.pr.track === anchor.pr.track) continue;
    const offset = f.worldPos.clone().sub(anchor.worldPos);
    const distance = offset.length();
    if (distance > GOAL_MM * SCENE_PER_MM || offset.dot(outward) <= 0) continue;
    if (distance < bestDistance) {
      best = f;
      bestDistance = distance;
    }
  }
  return best;
}

/** Walks the order keeping one suggestion per piece and shape; warned ones follow the clean ones. */
function keepBest(ranked: Ranked[], input: SuggestionInput, anchorTrack: PlacedTrack, anchorFree: FreePort): Suggestion[] {
  const clean: Ranked[] = [];
  const warned: Ranked[] = [];
  const signatures = new Set<string>();
  const pieces = new Set<number>();
  const searching = input.query.trim() !== '';
  for (const candidate of ranked) {
    if (!searching && clean.length + warned.length >= KEPT && !candidate.asked) break;
    // Walked in order: once four clean ones are kept, nothing later can come before them.
    if (clean.length >= KEPT) break;
    candidate.signature = signatureOf(candidate.worldPorts);
    if (signatures.has(candidate.signature) || pieces.has(candidate.defId)) continue;
    candidate.warning = warningOf(candidate, input, anchorTrack, anchorFree);
    const exactlyPreferred = candidate.defId === input.preferredDefId && candidate.ghostPortId === input.preferredPortId;
    (candidate.warning && !exactlyPreferred ? warned : clean).push(candidate);
    signatures.add(candidate.signature);
    pieces.add(candidate.defId);
  }
  return [...clean.sort(compareRanked), ...warned.sort(compareRanked)].slice(0, KEPT).map(strip);
}

/** The shape of a piece laid with its port `ghostPort` on the free port `target`. */
export function placementSignature(definition: SuggestionPiece, catalogue: ViewCatalogue, ghostPort: number, target: FreePort): string {
  const local = catalogue.ports?.[String(ghostPort)];
  if (!local) return `port ${ghostPort}`;
  const mated = mateToPort(new Vector3(local.position.x * SCENE_PER_MM, local.position.y * SCENE_PER_MM, 0), local.rotation * DEG, target);
  const points = (definition.ports ?? []).flatMap((id) => {
    const p = catalogue.ports?.[String(id)];
    return p ? [turned(new Vector3(p.position.x * SCENE_PER_MM, p.position.y * SCENE_PER_MM, 0), mated.rotation).add(mated.pos)] : [];
  });
  return signatureOf(points);
}

/** The piece's port positions rounded to whole millimetres, sorted: two placements of the same shape match. */
function signatureOf(points: readonly Vector3[]): string {
  return points
    .map((p) => `${Math.round(p.x / SCENE_PER_MM)},${Math.round(p.y / SCENE_PER_MM)}`)
    .sort()
    .join(';');
}

function warningOf(candidate: Ranked, input: SuggestionInput, anchorTrack: PlacedTrack, anchorFree: FreePort): Warning | null {
  const ports = input.catalogue.definitions?.[String(candidate.defId)]?.ports ?? [];
  // At the anchor's height: a piece drawn on the floor would miss a track it lies on up a ramp.
  const piece: PlacedTrack = {
    id: -1,
    definition: candidate.defId,
    position: { x: candidate.pos.x / SCENE_PER_MM, y: candidate.pos.y / SCENE_PER_MM },
    rotation: candidate.rotation / DEG,
    port_altitudes: Object.fromEntries(ports.map((id) => [String(id), candidate.altitude])),
  };
  const ignore = new Set([anchorTrack.id, ...candidate.closes.map((c) => c.track)]);
  const closing = input.free.filter((f) => candidate.closes.some((c) => portKey(c) === portKey(f.pr)));
  if (input.overlaps?.(piece, ignore, [anchorFree.worldPos, ...closing.map((f) => f.worldPos)])) return 'overlaps';
  return input.edge?.(piece) ?? null;
}

function strip(r: Ranked): Suggestion {
  return {
    defId: r.defId,
    label: r.label,
    reference: r.reference,
    ghostPortId: r.ghostPortId,
    pos: r.pos,
    rotation: r.rotation,
    altitude: r.altitude,
    closes: r.closes,
    turn: r.turn,
    reason: r.reason,
    warning: r.warning,
    flexible: r.flexible,
    score: r.score,
  };
}
