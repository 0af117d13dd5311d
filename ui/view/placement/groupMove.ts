// A rigid move of the selected tracks: the pivot they turn about, their poses during the drag,
// the snap of the whole group onto a free port, and the ports they join where they come to rest.
import { Vector3 } from 'three';

import type { PlacedTrack, ViewCatalogue } from '../geometry';
import { SCENE_PER_MM } from '../scene';
import { facing, snapToFreePort, turned, worldPortPose, wrapAngle, type Connection, type FreePort, type PortReference } from './snapping';

const DEG = Math.PI / 180;

export interface GroupPose {
  /** Scene units, z = 0. */
  position: Vector3;
  /** Radians. */
  rotation: number;
}

export interface GroupTransform {
  translation: Vector3;
  rotation: number;
}

/** The mean of the tracks' positions and mean port altitudes, in scene units. */
export function groupPivot(tracks: readonly PlacedTrack[], catalogue: ViewCatalogue): Vector3 {
  const pivot = new Vector3();
  if (tracks.length === 0) return pivot;
  for (const track of tracks) {
    const ports = catalogue.definitions?.[String(track.definition)]?.ports ?? [];
    const altitude = ports.length === 0 ? 0 : ports.reduce((sum, p) => sum + (track.port_altitudes?.[String(p)] ?? 0), 0) / ports.length;
    pivot.add(new Vector3(track.position.x * SCENE_PER_MM, track.position.y * SCENE_PER_MM, altitude * SCENE_PER_MM));
  }
  return pivot.divideScalar(tracks.length);
}

export function rememberPose(track: PlacedTrack): GroupPose {
  return { position: new Vector3(track.position.x * SCENE_PER_MM, track.position.y * SCENE_PER_MM, 0), rotation: track.rotation * DEG };
}

/** A remembered pose carried by the drag: turned about the pivot, then moved. */
export function movedPose(pose: GroupPose, pivot: Vector3, { translation, rotation }: GroupTransform): GroupPose {
  const offset = new Vector3(pose.position.x - pivot.x, pose.position.y - pivot.y, 0);
  const moved = turned(offset, rotation);
  return { position: new Vector3(pivot.x + translation.x + moved.x, pivot.y + translation.y + moved.y, 0), rotation: pose.rotation + rotation };
}

/** A track as it stands at a pose (mm and degrees, as stored). */
export function trackAt(track: PlacedTrack, pose: GroupPose): PlacedTrack {
  return { ...track, position: { x: pose.position.x / SCENE_PER_MM, y: pose.position.y / SCENE_PER_MM }, rotation: pose.rotation / DEG };
}

const key = (pr: PortReference) => `${pr.track}:${pr.port}`;

function portsUsedWithin(connections: readonly Connection[]): Set<string> {
  const used = new Set<string>();
  for (const [a, b] of connections) {
    used.add(key(a));
    used.add(key(b));
  }
  return used;
}

export interface GroupSnap extends GroupTransform {
  target: FreePort;
}

/**
 * The transform that brings the group's nearest loose port (within 40 mm, in three dimensions)
 * face to face with a free port of the rest of the layout; null when none is that close.
 */
export function snapGroup(
  selected: readonly { track: PlacedTrack; remembered: GroupPose }[],
  pivot: Vector3,
  transform: GroupTransform,
  targets: readonly FreePort[],
  catalogue: ViewCatalogue,
  within: readonly Connection[],
): GroupSnap | null {
  const used = portsUsedWithin(within);
  let best: { dist: number; snap: GroupSnap } | null = null;
  for (const { track, remembered } of selected) {
    const pose = movedPose(remembered, pivot, transform);
    const loose = (catalogue.definitions?.[String(track.definition)]?.ports ?? []).filter((p) => !used.has(key({ track: track.id, port: p })));
    const snap = snapToFreePort(loose, pose.position, pose.rotation, targets, catalogue, track, 40, false);
    if (!snap || (best && snap.dist >= best.dist)) continue;
    const rotation = wrapAngle(snap.rotation - remembered.rotation);
    const offset = turned(new Vector3(remembered.position.x - pivot.x, remembered.position.y - pivot.y, 0), rotation);
    const translation = new Vector3(snap.pos.x - pivot.x - offset.x, snap.pos.y - pivot.y - offset.y, 0);
    best = { dist: snap.dist, snap: { translation, rotation, target: snap.target } };
  }
  return best?.snap ?? null;
}

/**
 * The links made where the moved tracks came to rest: a loose port within 5 mm of a free port of
 * the rest of the layout, heading at it within 45°.
 */
export function groupEndLinks(
  moved: readonly PlacedTrack[],
  targets: readonly FreePort[],
  catalogue: ViewCatalogue,
  within: readonly Connection[],
): { a: PortReference; b: PortReference }[] {
  const used = portsUsedWithin(within);
  const taken = new Set<string>();
  const links: { a: PortReference; b: PortReference }[] = [];
  for (const track of moved) {
    for (const port of catalogue.definitions?.[String(track.definition)]?.ports ?? []) {
      const own = { track: track.id, port };
      if (used.has(key(own))) continue;
      const pose = worldPortPose(track, port, catalogue);
      if (!pose) continue;
      const meeting = targets.find(
        (f) => !taken.has(key(f.pr)) && f.worldPos.distanceTo(pose.position) <= 5 * SCENE_PER_MM && facing(pose.rotation, f.worldRot),
      );
      if (!meeting) continue;
      taken.add(key(meeting.pr));
      links.push({ a: meeting.pr, b: own });
    }
  }
  return links;
}
