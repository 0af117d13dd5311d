// Runs of joined tracks that stand for a different length on the real layout than on screen
// (a hidden staging loop drawn short, say), and where the view labels each run. Pure.
import { drawnCurve, toPlan, type PlacedTrack, type ViewCatalogue } from '../geometry';
import { pathLength, type PiecePath } from '../../state/levelHelpers';
import type { PlanPoint3, PortReference } from './designChecks';

export interface RealLengthChain {
  /** In walking order. */
  trackIds: number[];
  /** Drawn length, mm. */
  screen: number;
  real: number;
  ratio: number;
}

/** The ratios of two joined tracks belong to one run when they differ by at most 0.1 % of the larger. */
const RATIO_TOLERANCE = 0.001;

interface Member {
  track: PlacedTrack;
  path: PiecePath;
  screen: number;
  real: number;
  ratio: number;
}

function memberOf(track: PlacedTrack, catalogue: ViewCatalogue): Member | null {
  const real = track.real_length ?? 0;
  if (!(real > 0)) return null;
  const definition = catalogue.definitions?.[String(track.definition)];
  if (!definition || definition.track_type === 'Turnout' || definition.paths?.length !== 1) return null;
  const path = catalogue.paths?.[`${track.definition}_${definition.paths[0]}`];
  if (!path) return null;
  const screen = pathLength(track, path);
  if (!(screen > 1e-9)) return null;
  return { track, path, screen, real, ratio: real / screen };
}

const linked = (a: Member, b: Member) => Math.abs(a.ratio - b.ratio) <= RATIO_TOLERANCE * Math.max(a.ratio, b.ratio);

interface Link {
  to: number;
  /** The port of this track that the link leaves by, and the port of the other that it enters. */
  port: number;
  toPort: number;
}

interface WalkedChain {
  members: Member[];
  /** Whether each member is walked from its from port to its to port. */
  forward: boolean[];
}

/** The chains of the layout, each with its members in walking order and the way each is walked. */
function walkChains(tracks: readonly PlacedTrack[], catalogue: ViewCatalogue, connections: readonly (readonly [PortReference, PortReference])[]) {
  const members = new Map<number, Member>();
  for (const track of tracks) {
    const member = memberOf(track, catalogue);
    if (member) members.set(track.id, member);
  }
  const links = new Map<number, Link[]>();
  const add = (from: PortReference, to: PortReference) => {
    const list = links.get(from.track) ?? [];
    if (!list.some((l) => l.to === to.track)) list.push({ to: to.track, port: from.port, toPort: to.port });
    links.set(from.track, list);
  };
  for (const [a, b] of connections) {
    const ma = members.get(a.track);
    const mb = members.get(b.track);
    if (!ma || !mb || a.track === b.track || !linked(ma, mb)) continue;
    add(a, b);
    add(b, a);
  }
  const neighbours = (id: number) => links.get(id) ?? [];
  const used = new Set<number>();
  const group = (id: number): number[] => {
    const seen = new Set([id]);
    const queue = [id];
    while (queue.length > 0) {
      for (const link of neighbours(queue.pop() as number)) {
        if (seen.has(link.to) || used.has(link.to)) continue;
        seen.add(link.to);
        queue.push(link.to);
      }
    }
    return [...seen].sort((a, b) => a - b);
  };
  const chains: WalkedChain[] = [];
  for (const id of [...members.keys()].sort((a, b) => a - b)) {
    if (used.has(id)) continue;
    let at: number | undefined = group(id).find((g) => neighbours(g).length <= 1) ?? id;
    const walked: Member[] = [];
    const forward: boolean[] = [];
    let entered: number | null = null;
    while (at !== undefined) {
      used.add(at);
      const member = members.get(at) as Member;
      walked.push(member);
      const next: Link | undefined = neighbours(at).find((l) => !used.has(l.to));
      // Walked from its from port, unless entered by its to port or (the first) left by its from port.
      forward.push(entered !== null ? entered !== member.path.to_port : next?.port !== member.path.from_port);
      entered = next ? next.toPort : null;
      at = next?.to;
    }
    chains.push({ members: walked, forward });
  }
  return chains;
}

const summary = (members: Member[]): RealLengthChain => {
  const screen = members.reduce((sum, m) => sum + m.screen, 0);
  const real = members.reduce((sum, m) => sum + m.real, 0);
  return { trackIds: members.map((m) => m.track.id), screen, real, ratio: real / screen };
};

export function realLengthChains(
  tracks: readonly PlacedTrack[],
  catalogue: ViewCatalogue,
  connections: readonly (readonly [PortReference, PortReference])[],
): RealLengthChain[] {
  return walkChains(tracks, catalogue, connections).map((c) => summary(c.members));
}

export interface ChainLabelPlace {
  /** The point beside the chain, mm. */
  at: PlanPoint3;
  /** Unit vector in plan from the chain towards the label. */
  side: { x: number; y: number };
}

export interface PlacedChain extends RealLengthChain {
  place: ChainLabelPlace | null;
}

/** Undecided sides within this distance (mm) of the chain's centre go to +y (+x when vertical). */
const SIDE_EPS = 0.001;

/**
 * Each chain with its label's place: halfway along the chain, pushed sideways by `push` mm on
 * the side away from the chain's centre (the mean of its tracks' midpoints, weighted by length).
 */
export function placedChains(
  tracks: readonly PlacedTrack[],
  catalogue: ViewCatalogue,
  connections: readonly (readonly [PortReference, PortReference])[],
  push: number,
): PlacedChain[] {
  return walkChains(tracks, catalogue, connections).map((walked) => {
    const chain = summary(walked.members);
    return { ...chain, place: labelPlace(walked, catalogue, chain.screen, push) };
  });
}

function labelPlace({ members, forward }: WalkedChain, catalogue: ViewCatalogue, screen: number, push: number): ChainLabelPlace | null {
  const curves = members.map((m) => drawnCurve(m.track, m.path.id, catalogue));
  if (curves.some((c) => !c)) return null;
  let cx = 0;
  let cy = 0;
  for (const [i, m] of members.entries()) {
    const mid = toPlan(m.track, (curves[i] as NonNullable<(typeof curves)[number]>).getPoint(0.5));
    cx += mid.x * m.screen;
    cy += mid.y * m.screen;
  }
  cx /= screen;
  cy /= screen;
  // The track where half the chain's length falls, and how far along it in walking order.
  let remaining = screen / 2;
  let k = 0;
  while (k < members.length - 1 && remaining > (members[k] as Member).screen) {
    remaining -= (members[k] as Member).screen;
    k += 1;
  }
  const member = members[k] as Member;
  const curve = curves[k] as NonNullable<(typeof curves)[number]>;
  const along = Math.min(1, Math.max(0, remaining / member.screen));
  const u = forward[k] ? along : 1 - along;
  const point = toPlan(member.track, curve.getPoint(u));
  const local = curve.getTangent(u);
  const r = (member.track.rotation * Math.PI) / 180;
  const sign = forward[k] ? 1 : -1;
  const tx = (local.x * Math.cos(r) - local.y * Math.sin(r)) * sign;
  const ty = (local.x * Math.sin(r) + local.y * Math.cos(r)) * sign;
  const length = Math.hypot(tx, ty) || 1;
  let nx = -ty / length;
  let ny = tx / length;
  const away = (point.x - cx) * nx + (point.y - cy) * ny;
  const vertical = Math.abs(ny) < 1e-9;
  const flip = Math.abs(away) > SIDE_EPS ? away < 0 : vertical ? nx < 0 : ny < 0;
  if (flip) {
    nx = -nx;
    ny = -ny;
  }
  return { at: { x: point.x + nx * push, y: point.y + ny * push, z: point.z }, side: { x: nx, y: ny } };
}

/** Used by the label, so that its corner sits at the point on the chosen side. */
export const labelOffsetPercent = (side: { x: number; y: number }) => ({ x: -50 + 50 * side.x, y: -50 - 50 * side.y });
