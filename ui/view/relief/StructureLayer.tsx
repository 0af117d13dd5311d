// Bridges and tunnel portals where the tracks leave the ground: found again when the relief's
// statuses or mouths move, drawn per segment by its choice, every structure's pieces merged into
// one mesh per material. The view's pointer picks them by the outlines published here, built or
// not, as it picks scenery objects.
import { Line } from '@react-three/drei';
import { useContext, useEffect, useMemo, useRef } from 'react';
import { BufferAttribute, BufferGeometry, DoubleSide, FrontSide } from 'three';

import { useEditState } from '../../state/edit/EditProvider';
import { shareStructure } from '../../state/sharing';
import { SCENE_PER_MM } from '../scene';
import { outlineStyle } from '../scenery/outlines';
import { mergePieces, type PlacedPiece } from '../scenery/sceneryPieces';
import { ViewOptionsContext } from '../tracks/ViewOptions';
import type { Mouth } from './corridor';
import { useRelief, type ReliefState } from './ReliefProvider';
import type { StructureSizes } from './reliefOptions';
import { useShownStructures } from './shownStructures';
import { groupBuilt, groupOutlines, groupPortals, structureItem } from './structurePlan';
import {
  archGeometry,
  archShape,
  frameAt,
  frames,
  lineLength,
  portalGeometry,
  portalQuad,
  stripGeometry,
  supportBox,
  supportMatrix,
  supportPlaces,
  type Frame,
  type PortalPlace,
} from './structureMeshes';
import { segmentChoice, structureGroups, type GroundProbe, type StructureGroup, type StructureSegment } from './structures';

const S = SCENE_PER_MM;
const PIERS = '#a7a59f';
const MASONRY = '#9b8d78';
const DARK = '#141414';
const UNBUILT = '#9ca3af';

function probeOf(relief: ReliefState): GroundProbe {
  const model = relief.model;
  if (!model) return { relief: () => null, shaped: () => 0, water: () => null };
  return {
    relief: (x, y) => (model.covers(x, y) ? model.sampleRelief(x, y) : null),
    shaped: (x, y) => model.sample(x, y),
    water: (x, y, r) => model.waterAt(x, y, r),
  };
}

/** A group as the page's automation and the inspector read it. */
export function structureSummary(group: StructureGroup, stored: Readonly<Record<string, unknown>> | null) {
  return {
    key: group.key,
    kind: group.kind,
    tracks: group.tracks,
    auto: group.auto,
    height: group.height,
    choices: group.segments.map((s) => segmentChoice(group, s, stored)),
  };
}

interface GroupPlan {
  group: StructureGroup;
  built: boolean;
  portals: PortalPlace[];
  outlines: [number, number, number][][];
}

export function StructureLayer() {
  const relief = useRelief();
  const shown = useEditState((s) => s.isSceneryShown);
  // Found again after every edit of the tracks, but kept as the same objects while equal: the
  // structures' geometry is built again only when one of them changed.
  const lastGroups = useRef<StructureGroup[]>([]);
  const groups = useMemo(
    () => {
      lastGroups.current = shareStructure(lastGroups.current, relief && shown ? structureGroups(relief.lines, probeOf(relief), relief.sizes) : []);
      return lastGroups.current;
    },
    // The version tells when the statuses or the mouths moved.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [relief?.model, relief?.lines, relief?.sizes, relief?.version, shown],
  );
  const lastMouths = useRef<readonly Mouth[] | undefined>(undefined);
  lastMouths.current = shareStructure(lastMouths.current, relief?.model?.corridor.mouths);
  const mouths = lastMouths.current;
  const stored = relief?.choices ?? null;
  const sizes = relief?.sizes;
  const plans = useMemo(
    (): GroupPlan[] =>
      sizes
        ? groups.map((group) => {
            const portals = group.kind === 'tunnel' ? groupPortals(group, mouths ?? [], stored, sizes) : [];
            return { group, built: groupBuilt(group, stored), portals, outlines: groupOutlines(group, portals, sizes) };
          })
        : [],
    [groups, mouths, stored, sizes],
  );
  useEffect(() => {
    useShownStructures.getState().publish(plans.map((p) => ({ item: structureItem(p.group), outlines: p.outlines })));
  }, [plans]);
  useEffect(() => () => useShownStructures.getState().publish([]), []);
  useEffect(() => {
    const automation = globalThis as { __velmoraStructures?: () => unknown };
    automation.__velmoraStructures = () => groups.map((g) => structureSummary(g, relief?.choices ?? null));
  }, [groups, relief?.choices]);
  const merged = useMemo(() => (sizes ? mergedStructures(plans, stored, sizes) : null), [plans, stored, sizes]);
  useEffect(() => () => merged?.forEach((g) => g?.dispose()), [merged]);
  if (!relief || plans.length === 0) return null;
  const [solid, masonry, dark] = merged ?? [];
  return (
    <group name="structures">
      {solid ? (
        <mesh name="structure-solid" geometry={solid} castShadow receiveShadow raycast={() => null}>
          <meshStandardMaterial vertexColors roughness={0.9} side={FrontSide} />
        </mesh>
      ) : null}
      {masonry ? (
        <mesh name="structure-masonry" geometry={masonry} castShadow receiveShadow raycast={() => null}>
          <meshStandardMaterial vertexColors roughness={0.9} side={DoubleSide} />
        </mesh>
      ) : null}
      {dark ? (
        <mesh name="structure-dark" geometry={dark} raycast={() => null}>
          <meshBasicMaterial vertexColors side={DoubleSide} />
        </mesh>
      ) : null}
      {plans.map((p) => (
        <StructureItem key={p.group.key} plan={p} />
      ))}
      <StructureOutlines plans={plans} />
    </group>
  );
}

type Pieces = { solid: PlacedPiece[]; masonry: PlacedPiece[]; dark: PlacedPiece[] };

/** Every structure's pieces, by material: shaded strips and supports, masonry, the dark backs. */
function mergedStructures(plans: readonly GroupPlan[], choices: ReliefState['choices'], sizes: StructureSizes): (BufferGeometry | null)[] {
  const pieces: Pieces = { solid: [], masonry: [], dark: [] };
  for (const { group, portals } of plans) {
    if (group.kind === 'bridge') {
      for (const s of group.segments) {
        const choice = segmentChoice(group, s, choices);
        if (choice === 'Piers' || choice === 'Viaduct') bridgePieces(s, choice === 'Viaduct', sizes, pieces);
      }
    } else {
      for (const p of portals) portalPieces(p, sizes, pieces);
    }
  }
  return [mergePieces(pieces.solid), mergePieces(pieces.masonry), mergePieces(pieces.dark)];
}

/** A structure's group, named for the page's automation: its outline is drawn with the others'. */
function StructureItem({ plan }: { plan: GroupPlan }) {
  return <group name={`structure-${plan.group.key}`} userData={{ built: plan.built }} />;
}

type OutlineState = 'selected' | 'hovered' | 'unbuilt';

const OUTLINE_STYLE: Record<OutlineState, { width: number; opacity: number }> = {
  selected: { width: 2.5, opacity: 1 },
  hovered: { width: 1.5, opacity: 1 },
  unbuilt: { width: 1.5, opacity: 0.7 },
};

/** The outlines by how they are drawn: their state, and dashed for a structure not built. */
function outlineLines(plans: readonly GroupPlan[], selected: ReadonlySet<string>, hovered: string | null, editing: boolean) {
  const lines = new Map<string, { state: OutlineState; dashed: boolean; points: [number, number, number][] }>();
  for (const { group, built, outlines } of plans) {
    const state: OutlineState | null = selected.has(group.key) ? 'selected' : hovered === group.key ? 'hovered' : editing && !built ? 'unbuilt' : null;
    if (!state) continue;
    const key = `${state}-${built}`;
    const line = lines.get(key) ?? { state, dashed: !built, points: [] };
    for (const outline of outlines) {
      const points = outline.map(([x, y, z]) => [x * S, y * S, z * S + 0.003] as [number, number, number]);
      for (let i = 1; i < points.length; i += 1) line.points.push(points[i - 1]!, points[i]!);
    }
    lines.set(key, line);
  }
  return [...lines.entries()];
}

/** Every structure's outline in one line per state: selected, hovered, or not built (in Edit mode). */
function StructureOutlines({ plans }: { plans: readonly GroupPlan[] }) {
  const selectedList = useEditState((s) => s.selectedStructures);
  const hovered = useEditState((s) => s.hoveredStructureKey);
  const editing = useEditState((s) => s.appMode === 'Edit');
  // The theme's selection colour, as the scenery objects' outlines have it.
  const chosen = outlineStyle('selected', useContext(ViewOptionsContext)?.isLightMode ?? true).color;
  const lines = useMemo(() => outlineLines(plans, new Set(selectedList.map((x) => x.key)), hovered, editing), [plans, selectedList, hovered, editing]);
  return (
    <>
      {lines.map(([key, line]) =>
        line.points.length < 2 ? null : (
          <Line
            key={key}
            name={`structure-outline-${line.state}`}
            segments
            points={line.points}
            color={line.state === 'unbuilt' ? UNBUILT : chosen}
            lineWidth={OUTLINE_STYLE[line.state].width}
            transparent
            opacity={OUTLINE_STYLE[line.state].opacity}
            dashed={line.dashed}
            dashSize={0.05}
            gapSize={0.04}
            depthTest={false}
            renderOrder={30}
            raycast={() => null}
          />
        ),
      )}
    </>
  );
}

/** A bridge segment: its deck and parapets, its supports and, for a viaduct, its arched walls. */
function bridgePieces(segment: StructureSegment, viaduct: boolean, sizes: StructureSizes, out: Pieces): void {
  const colour = viaduct ? MASONRY : PIERS;
  const line = frames(segment.samples);
  const { deckWidth: w, deckThickness: t, parapetHeight: h, parapetThickness: p } = sizes;
  const white = '#ffffff';
  out.solid.push({ geometry: stripGeometry(line, 0, w, -t, 0, colour, 0.55), color: white });
  out.solid.push({ geometry: stripGeometry(line, w / 2 - p / 2, p, 0, h, colour), color: white });
  out.solid.push({ geometry: stripGeometry(line, -(w / 2 - p / 2), p, 0, h, colour), color: white });
  const length = lineLength(line);
  const places = supportPlaces(length, viaduct ? sizes.viaductSpan : sizes.pierSpacing);
  const supports = places.map((at) => frameAt(line, at)).filter((f) => f.z - t - f.ground > t / 2);
  const pierLength = viaduct ? sizes.viaductPierLength : sizes.pierLength;
  const box = supports.length > 0 ? supportBox(colour) : null;
  for (const f of supports) if (box) out.solid.push({ geometry: box, color: white, matrix: supportMatrix(f, f.z - t, pierLength, viaduct ? w : 0.7 * w) });
  if (viaduct) for (const geometry of archWalls(line, [0, ...places, length], sizes)) out.masonry.push({ geometry, color: MASONRY });
}

function archWalls(line: readonly Frame[], places: number[], sizes: StructureSizes) {
  const out = [];
  const t = sizes.deckThickness;
  for (let k = 1; k < places.length; k += 1) {
    const a = frameAt(line, places[k - 1] as number);
    const b = frameAt(line, places[k] as number);
    const middle = frameAt(line, ((places[k - 1] as number) + (places[k] as number)) / 2);
    const width = Math.hypot(b.x - a.x, b.y - a.y);
    const ground = Math.min(a.ground, b.ground, middle.ground);
    const shape = archShape(width, sizes.viaductPierLength / 2, ground, Math.min(a.z, b.z) - t, t);
    if (shape) out.push(archGeometry(a, b, shape, sizes.deckWidth));
  }
  return out;
}

/** A portal: its masonry frame, shaded in its openings, and the dark back of its openings. */
function portalPieces(place: PortalPlace, sizes: StructureSizes, out: Pieces): void {
  out.masonry.push({ geometry: portalGeometry(place, sizes.portalFrame, sizes.portalHeight, sizes.portalDepth), color: MASONRY });
  const quad = portalQuad(place, sizes.portalFrame);
  const dx = -Math.cos(place.angle) * sizes.portalThickness;
  const dy = -Math.sin(place.angle) * sizes.portalThickness;
  const [a, b, c, d] = quad.slice(0, 4).map(([x, y, z]) => [(x + dx) * S, (y + dy) * S, z * S] as const);
  if (!a || !b || !c || !d) return;
  const back = new BufferGeometry();
  back.setAttribute('position', new BufferAttribute(new Float32Array([...a, ...b, ...c, ...a, ...c, ...d]), 3));
  out.dark.push({ geometry: back, color: DARK });
}
