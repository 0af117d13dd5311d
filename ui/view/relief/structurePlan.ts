// What is built for each group: per segment its choice, and for tunnels the portals at the
// group's open ends, taken from the mouths the corridor carved or put at the end.
import type { Mouth } from './corridor';
import type { StructureSizes } from './reliefOptions';
import { builds, segmentChoice, type StructureGroup, type StructureSegment } from './structures';
import { deckOutline, frames, portalAtMouth, portalQuad, type PortalPlace } from './structureMeshes';

const JOIN_MM = 1.5;

interface End {
  segment: StructureSegment;
  at: { x: number; y: number; z: number };
  /** Pointing out of the structure. */
  angle: number;
}

function endsOf(s: StructureSegment): End[] {
  const n = s.samples.length;
  if (n < 2) return [];
  const a = s.samples[0]!;
  const a1 = s.samples[1]!;
  const b = s.samples[n - 1]!;
  const b1 = s.samples[n - 2]!;
  return [
    { segment: s, at: a, angle: Math.atan2(a.y - a1.y, a.x - a1.x) },
    { segment: s, at: b, angle: Math.atan2(b.y - b1.y, b.x - b1.x) },
  ];
}

/** The ends of a group that no other segment's end meets. */
export function openEnds(group: StructureGroup): End[] {
  const all = group.segments.flatMap(endsOf);
  return all.filter((e) => !all.some((o) => o !== e && o.segment !== e.segment && Math.hypot(o.at.x - e.at.x, o.at.y - e.at.y, o.at.z - e.at.z) <= JOIN_MM));
}

/** Portals of a tunnel group chosen "Tunnel" at each open end. */
export function groupPortals(group: StructureGroup, mouths: readonly Mouth[], stored: Readonly<Record<string, unknown>> | null, sizes: StructureSizes): PortalPlace[] {
  const ends = openEnds(group).filter((e) => segmentChoice(group, e.segment, stored) === 'Tunnel');
  const used = new Set<Mouth>();
  const halfOpening = sizes.portalOpening / 2;
  return ends.map((end) => {
    const reach = Math.max(2 * sizes.portalDepth, halfOpening + sizes.portalDepth);
    const distance = (m: Mouth) => Math.hypot(m.x - end.at.x, m.y - end.at.y);
    const nearest = mouths.filter((m) => !used.has(m) && distance(m) <= reach).sort((a, b) => distance(a) - distance(b))[0];
    const mouth = nearest ?? mouths.find((m) => !used.has(m) && ends.every((other) => other === end || distance(m) < Math.hypot(m.x - other.at.x, m.y - other.at.y)) && distance(m) <= 4 * reach);
    if (mouth) {
      used.add(mouth);
      return portalAtMouth(mouth, sizes.portalSetback);
    }
    return { ...end.at, angle: end.angle, top: sizes.portalHeight + sizes.portalFrame, openings: [{ offset: 0, halfOpening }] };
  });
}

/** Whether anything is built for the group (a deck or a portal). */
export function groupBuilt(group: StructureGroup, stored: Readonly<Record<string, unknown>> | null): boolean {
  return group.segments.some((s) => builds(group.kind, segmentChoice(group, s, stored)));
}

/** A group as a selection holds it. */
export function structureItem(group: StructureGroup) {
  return { key: group.key, kind: group.kind, tracks: group.tracks, auto: group.auto };
}

/**
 * The outlines a group is drawn, picked and box-selected by (mm): its portal quads when it is a
 * tunnel with portals, else the deck outline of every segment, built or not.
 */
export function groupOutlines(group: StructureGroup, portals: readonly PortalPlace[], sizes: StructureSizes): [number, number, number][][] {
  if (group.kind === 'tunnel' && portals.length > 0) return portals.map((p) => portalQuad(p, sizes.portalFrame));
  return group.segments.map((s) => deckOutline(frames(s.samples), sizes.deckWidth));
}
