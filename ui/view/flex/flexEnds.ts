// Which end of a flexible track stays put when it is bent to a radius, and the heading the track
// leaves that end by, in the track's own frame.
import type { FlexNode, PlacedTrack, PlanPoint, ViewCatalogue } from '../geometry';
import { portPose } from '../geometry';
import type { Connection, PortReference } from '../placement/snapping';

export interface FixedEnd {
  /** The last node is the fixed one: the shape is built from it and turned round. */
  reversed: boolean;
  start: PlanPoint;
  heading: number;
  bothEndsFixed: boolean;
}

const DEG = Math.PI / 180;

function mateOf(connections: readonly Connection[], own: PortReference): PortReference | null {
  for (const [a, b] of connections) {
    if (a.track === own.track && a.port === own.port) return b;
    if (b.track === own.track && b.port === own.port) return a;
  }
  return null;
}

function innerHeading(node: FlexNode, handle: PlanPoint | null | undefined, neighbour: FlexNode | undefined): number {
  const towards = handle && Math.hypot(handle.x - node.position.x, handle.y - node.position.y) >= 1e-6 ? handle : neighbour?.position;
  if (!towards) return 0;
  return Math.atan2(towards.y - node.position.y, towards.x - node.position.x);
}

/** The mating port's way out, turned into this track's frame: the way the track leaves it. */
function headingInto(track: PlacedTrack, mate: PortReference, tracks: readonly PlacedTrack[], catalogue: ViewCatalogue): number | null {
  const mating = tracks.find((t) => t.id === mate.track);
  const pose = mating ? portPose(mating, mate.port, catalogue) : null;
  return mating && pose ? mating.rotation * DEG + pose.rotation - track.rotation * DEG : null;
}

/** The heading a joined end of the track is held to; none when the port is free. */
export function matingHeading(
  track: PlacedTrack,
  port: number,
  connections: readonly Connection[],
  tracks: readonly PlacedTrack[],
  catalogue: ViewCatalogue,
): number | null {
  const mate = mateOf(connections, { track: track.id, port });
  return mate ? headingInto(track, mate, tracks, catalogue) : null;
}

export function fixedEnd(
  track: PlacedTrack,
  ports: readonly number[],
  connections: readonly Connection[],
  tracks: readonly PlacedTrack[],
  catalogue: ViewCatalogue,
  anchorPort: number | null,
): FixedEnd | null {
  const nodes = track.flexible_data?.path ?? [];
  if (nodes.length < 2) return null;
  const first = ports[0];
  const second = ports[1] ?? first;
  if (first === undefined || second === undefined) return null;
  const c0 = mateOf(connections, { track: track.id, port: first });
  const c1 = mateOf(connections, { track: track.id, port: second });
  const reversed = (!c0 && c1 !== null) || (!c0 && !c1 && anchorPort === first && first !== second);
  const mate = reversed ? c1 : c0;
  const node = (reversed ? nodes[nodes.length - 1] : nodes[0]) as FlexNode;
  let heading: number;
  const mated = mate ? headingInto(track, mate, tracks, catalogue) : null;
  if (mated !== null) heading = mated;
  else if (reversed) heading = innerHeading(node, node.left_handle, nodes[nodes.length - 2]);
  else heading = innerHeading(node, node.right_handle, nodes[1]);
  return { reversed, start: node.position, heading, bothEndsFixed: c0 !== null && c1 !== null && first !== second };
}

/** The nodes in the other order, each node's handles swapped to match. */
export function reversedNodes(nodes: readonly FlexNode[]): FlexNode[] {
  return [...nodes].reverse().map((n) => ({ position: n.position, left_handle: n.right_handle ?? null, right_handle: n.left_handle ?? null }));
}

const near = (a: PlanPoint | null | undefined, b: PlanPoint | null | undefined) =>
  (!a && !b) || (!!a && !!b && Math.abs(a.x - b.x) <= 0.01 && Math.abs(a.y - b.y) <= 0.01);

/** Whether the mirrored nodes are the ones sent: positions and handles within 0.01 mm. */
export function sameNodes(a: readonly FlexNode[] | undefined, b: readonly FlexNode[]): boolean {
  return (
    !!a &&
    a.length === b.length &&
    a.every((n, i) => near(n.position, b[i]?.position) && near(n.left_handle, b[i]?.left_handle) && near(n.right_handle, b[i]?.right_handle))
  );
}
